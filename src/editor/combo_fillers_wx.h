// The combo fillers that first give the combo the logger-type image list, so that the items
// show their pictures; then they fill it as the plain fillers do.
#pragma once

#include <wx/imaglist.h>

#include <cstdint>
#include <span>

#include "editor/combo_fillers.h"
#include "suite/dialog_view_wx.h"

namespace editor {

void FillLoggerTypeComboEx(vt::CDialogViewWx& view, int combo, wxImageList* images, int currentType,
                           std::span<const std::uint8_t, kLoggerTypeListSize> typeList,
                           bool includeExtraRows);
int FillBaudRateComboEx(vt::CDialogViewWx& view, int combo, wxImageList* images, int baudCode,
                        std::uint8_t loggerType, std::uint8_t connectionType, std::uint8_t dialMode);
int FillChannelComboEx(vt::CDialogViewWx& view, int combo, wxImageList* images, int channel,
                       std::uint8_t loggerType, bool pairs, std::span<const std::uint8_t> enableMap = {});
int FillWeekdayComboEx(vt::CDialogViewWx& view, int combo, wxImageList* images, int index, bool extraItem);

}  // namespace editor
