// Fillers of the extended combo boxes that the editor's dialogs share: logger types, baud
// rates, channels, connection methods, weekdays and percentages. Each filler empties the combo,
// adds its items in order (text, image code of the logger-type image list, item data) and
// selects the item of the value it was given. The combos are reached through a dialog view by
// control number; the variants that also hand the combo the image list are in
// combo_fillers_wx.h.
#pragma once

#include <cstdint>
#include <span>

#include "suite/dialog_view.h"

namespace editor {

// Image codes of the items.
inline constexpr int kBaudImage = 26;
inline constexpr int kChannelImage = 23;
inline constexpr int kWeekdayImage = 65;

// Answered by the channel filler when no position is listed.
inline constexpr int kNoChannel = 255;

inline constexpr std::size_t kLoggerTypeListSize = 104;

// Logger types: every row whose type is `currentType`, and the rows open to a choice whose
// type the list marks with 1 (rows 48 to 51 only with `includeExtraRows`). Item data is the
// type code. The list positions of the types are the program configuration's (g_suiteConfig);
// without one only the current type is listed.
void FillLoggerTypeCombo(vt::IDialogView& view, int combo, int currentType,
                         std::span<const std::uint8_t, kLoggerTypeListSize> typeList, bool includeExtraRows);

// The baud rates the logger type allows for the connection; item data is the baud code.
// Answers the code that is selected: `baudCode` when allowed, else the connection kind's
// default (a negative code asks for the default).
int FillBaudRateCombo(vt::IDialogView& view, int combo, int baudCode, std::uint8_t loggerType,
                      std::uint8_t connectionType, std::uint8_t dialMode);

// The logger type's channels (positions 0 to n - 1, with `pairs` also the pair positions n to
// 2n - 1), less those the enable map switches off (a byte of 0; a position past the map's end
// stays listed). Item data is the position. Answers the selected position: `channel` when
// listed, else the first listed one (selected), or kNoChannel when nothing is listed.
int FillChannelCombo(vt::IDialogView& view, int combo, int channel, std::uint8_t loggerType, bool pairs,
                     std::span<const std::uint8_t> enableMap = {});

// Which groups of connection methods the connection filler offered.
struct ConnectionMethodsListed {
    bool sms = false;
    bool modem = false;  // modem dial or pager
    bool internet = false;
    bool extra = false;  // connection type 7
};

// The connection methods the logger type offers; item data is the connection code. The method
// of `connectionType` and `dialMode` is selected, or the first offered one when the type does
// not offer it; the selected method is written back into both.
ConnectionMethodsListed FillConnectionTypeCombo(vt::IDialogView& view, int combo, std::uint8_t loggerType,
                                                std::uint8_t& connectionType, std::uint8_t& dialMode);

// The seven weekdays, and with `extraItem` one more item; selects `index` and answers it.
int FillWeekdayCombo(vt::IDialogView& view, int combo, int index, bool extraItem);

// "v%" for v from `first` to `last`; selects `value` and answers it.
int FillPercentCombo(vt::IDialogView& view, int combo, int value, int first, int last);

}  // namespace editor
