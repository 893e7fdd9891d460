/*
 * Wraps the four plain combo fillers for the wx dialogs. Each one hands the combo the image list
 * through the wx view before any item is added. It then does the filling through the plain filler
 * and returns whatever that filler returns, so callers get the same result as from the plain
 * version.
 */
#include "editor/combo_fillers_wx.h"

namespace editor {

void FillLoggerTypeComboEx(vt::CDialogViewWx& view, int combo, wxImageList* images, int currentType,
                           std::span<const std::uint8_t, kLoggerTypeListSize> typeList,
                           bool includeExtraRows) {
    // The list is set before the plain filler adds its rows, so the list is already in place for
    // every item the filler adds.
    view.SetImageList(combo, images);
    FillLoggerTypeCombo(view, combo, currentType, typeList, includeExtraRows);
}

int FillBaudRateComboEx(vt::CDialogViewWx& view, int combo, wxImageList* images, int baudCode,
                        std::uint8_t loggerType, std::uint8_t connectionType, std::uint8_t dialMode) {
    view.SetImageList(combo, images);
    return FillBaudRateCombo(view, combo, baudCode, loggerType, connectionType, dialMode);
}

int FillChannelComboEx(vt::CDialogViewWx& view, int combo, wxImageList* images, int channel,
                       std::uint8_t loggerType, bool pairs, std::span<const std::uint8_t> enableMap) {
    view.SetImageList(combo, images);
    return FillChannelCombo(view, combo, channel, loggerType, pairs, enableMap);
}

int FillWeekdayComboEx(vt::CDialogViewWx& view, int combo, wxImageList* images, int index, bool extraItem) {
    view.SetImageList(combo, images);
    return FillWeekdayCombo(view, combo, index, extraItem);
}

}  // namespace editor
