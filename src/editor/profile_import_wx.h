// The wx side of the profile imports: the start-date picker of the data import bound to its
// control in the generic view.
#pragma once

#include "editor/profile_import_dialog.h"

namespace editor {

// Makes a CDateTimePickerWx over the view's picker control; null for a view that is not wx.
CDataProfileImportDlg::PickerFactory WxPickerFactory();

}  // namespace editor
