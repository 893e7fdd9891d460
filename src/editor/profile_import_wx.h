// The wx side of the profile imports: the start-date picker of the data import bound to its
// control in the generic view, and the profile page's actions served by the wx dialogs.
#pragma once

#include <wx/window.h>

#include "editor/profile_import_actions.h"
#include "editor/profile_import_dialog.h"

namespace editor {

// Makes a CDateTimePickerWx over the view's picker control; null for a view that is not wx.
CDataProfileImportDlg::PickerFactory WxPickerFactory();

}  // namespace editor

namespace editor {

// The profile page's import and copy actions over `owner`: the wx date picker and a file-open
// dialog for the ASCII import.
ProfilePageActions MakeProfileImportActionsWx(CAlarmConfig& model, const CTypeImageList* images,
                                              wxWindow* owner);

}  // namespace editor
