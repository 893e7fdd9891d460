/*
 * Fills the combo boxes that the editor's dialogs share and selects the value given. Each filler
 * clears the combo and adds items whose item data identifies the value: the type code, baud code,
 * channel position or connection code, or 0 for weekdays and percentages. It then selects by data
 * through SelectByData or by position through SelectIndex, and both leave nothing selected when
 * the value is absent. The logger type table decides what the baud, channel and connection fillers
 * list, through each type's allowed kinds, channel count and offered kinds.
 */
#include "editor/combo_fillers.h"

#include <string>

#include "editor/editor_words.h"
#include "logger/connection_choice.h"
#include "suite/checked_format.h"
#include "suite/logger_type_table.h"
#include "suite/suite_config.h"

namespace editor {

namespace {

// Rows that may be chosen from the type list; the others appear only as the current type.
struct RowRange {
    int first;
    int last;
};
// Both ends of each range are inclusive. Rows 38, 46 and 47, and rows past 51, are listed only
// when they hold the current type, and rows 48 to 51 only with includeExtraRows.
constexpr RowRange kChoosableRows[] = {{1, 37}, {39, 45}};
constexpr RowRange kExtraRows = {48, 51};

bool InRange(int row, RowRange range) {
    return row >= range.first && row <= range.last;
}

// The connection methods in the order offered: list code, name word and the kind bit of the
// logger type's offered kinds that makes the method available.
struct ConnectionMethod {
    int code;
    int word;
    std::uint16_t offeredKind;
};
// The array order is the item order. Modem dial (3) and pager (4) share the dialled kind, so one
// offered bit lists both.
constexpr ConnectionMethod kConnectionMethods[] = {
    {6, 668, kKindType4},   {1, 393, kKindDirect}, {2, 394, kKindType2}, {3, 395, kKindDialled},
    {4, 396, kKindDialled}, {5, 595, kKindSms},    {7, 748, kKindType5}, {8, 763, kKindInternet},
    {9, 780, kKindType7},   {0, 392, kKindCable},
};
constexpr int kSmsCode = 5;
constexpr int kModemCode = 3;
constexpr int kPagerCode = 4;
constexpr int kInternetCode = 8;
constexpr int kExtraCode = 9;

// The logger type whose methods carry the second word after their names.
constexpr std::uint8_t kQualifiedMethodsType = 64;
constexpr int kMethodQualifierWord = 652;

constexpr int kChannelWord = 126;
constexpr int kWeekdayWords[] = {308, 309, 310, 311, 312, 313, 314};
constexpr int kExtraWeekdayWord = 317;

// Selects the item whose data is `data`; answers its index or -1 (nothing selected).
int SelectByData(vt::IDialogView& view, int combo, std::intptr_t data) {
    const int count = view.GetItemCount(combo);
    // The first item with matching data wins, so later duplicates are never selected.
    for (int i = 0; i < count; ++i) {
        if (view.GetItemData(combo, i) == data) {
            view.SetSelection(combo, i);
            return i;
        }
    }
    // Setting -1 also clears any selection left from an earlier fill.
    view.SetSelection(combo, -1);
    return -1;
}

// Selects `index` when the combo has it, else nothing.
void SelectIndex(vt::IDialogView& view, int combo, int index) {
    view.SetSelection(combo, index >= 0 && index < view.GetItemCount(combo) ? index : -1);
}

}  // namespace

void FillLoggerTypeCombo(vt::IDialogView& view, int combo, int currentType,
                         std::span<const std::uint8_t, kLoggerTypeListSize> typeList, bool includeExtraRows) {
    view.ClearItems(combo);
    for (int i = 0; i < kLoggerTypeRowCount; ++i) {
        const LoggerTypeRow& row = GetLoggerTypeRow(i);
        bool choosable = false;
        for (RowRange range : kChoosableRows) choosable = choosable || InRange(i, range);
        choosable = choosable || (includeExtraRows && InRange(i, kExtraRows));
        // The configuration has to answer exactly 1; with no configuration only the current type's
        // rows are added.
        const bool listed = choosable && g_suiteConfig != nullptr &&
                            g_suiteConfig->IsLoggerTypeListed(row.typeCode, typeList.data()) == 1;
        // A row of the current type is added even when it is not open to a choice, so the current
        // value can always be shown.
        if (row.typeCode != currentType && !listed) continue;
        view.AddItem(combo, Word(row.nameWord), GetLoggerTypeImage(row.typeCode, true), row.typeCode);
    }
    SelectByData(view, combo, currentType);
}

int FillBaudRateCombo(vt::IDialogView& view, int combo, int baudCode, std::uint8_t loggerType,
                      std::uint8_t connectionType, std::uint8_t dialMode) {
    std::uint16_t kind = 0;
    // A code outside the signed byte's range is no code: it asks for the default as -1 does.
    const std::int8_t given = baudCode >= -128 && baudCode <= 127 ? static_cast<std::int8_t>(baudCode) : -1;
    // SelectAllowedBaudCode also sets `kind`, and that mask decides which baud codes are listed
    // below.
    const int code = SelectAllowedBaudCode(given, &kind, loggerType, connectionType, dialMode);
    const LoggerTypeRow& row = FindLoggerTypeRow(loggerType);
    view.ClearItems(combo);
    for (int c = 0; c < kBaudCodeCount; ++c) {
        if ((row.allowedKinds[c] & kind) == 0) continue;
        view.AddItem(combo, std::to_string(BaudCodeToRate(c)), kBaudImage, c);
    }
    // The answered code is selected only if it is among the listed items; otherwise nothing is
    // selected.
    SelectByData(view, combo, code);
    return code;
}

int FillChannelCombo(vt::IDialogView& view, int combo, int channel, std::uint8_t loggerType, bool pairs,
                     std::span<const std::uint8_t> enableMap) {
    const int n = FindLoggerTypeRow(loggerType).channels;
    // With n = 4 and pairs there are 8 positions; positions 4 to 7 get the suffixes "(P01)" to
    // "(P04)".
    const int positions = pairs ? 2 * n : n;
    const std::string format = Word(kChannelWord);
    view.ClearItems(combo);
    for (int p = 0; p < positions; ++p) {
        // Positions beyond the end of the map stay listed, so an empty map lists them all.
        if (static_cast<std::size_t>(p) < enableMap.size() && enableMap[p] == 0) continue;
        std::string text = vt::CheckedFormat(format, {p + 1});
        if (p >= n) text += vt::CheckedFormat(" (P%02d)", {p - n + 1});
        view.AddItem(combo, text, kChannelImage, p);
    }
    if (SelectByData(view, combo, channel) >= 0) return channel;
    if (view.GetItemCount(combo) == 0) return kNoChannel;
    view.SetSelection(combo, 0);
    // The fallback answers the item data of the first listed item, which is its position.
    return static_cast<int>(view.GetItemData(combo, 0));
}

ConnectionMethodsListed FillConnectionTypeCombo(vt::IDialogView& view, int combo, std::uint8_t loggerType,
                                                std::uint8_t& connectionType, std::uint8_t& dialMode) {
    ConnectionMethodsListed listed;
    // Both bytes are folded into one code to match the item data; the chosen code is decoded back
    // into them at the end.
    const int wanted = EncodeConnectionChoice(connectionType, dialMode);
    const std::uint16_t offered = FindLoggerTypeRow(loggerType).offeredKinds;
    const std::string qualifier =
        loggerType == kQualifiedMethodsType ? Word(kMethodQualifierWord) : std::string();
    view.ClearItems(combo);
    for (const ConnectionMethod& method : kConnectionMethods) {
        if ((offered & method.offeredKind) == 0) continue;
        std::string text = Word(method.word);
        if (loggerType == kQualifiedMethodsType) text += " (" + qualifier + ")";
        view.AddItem(combo, text, -1, method.code);
        listed.sms = listed.sms || method.code == kSmsCode;
        // The modem group counts both modem dial and pager.
        listed.modem = listed.modem || method.code == kModemCode || method.code == kPagerCode;
        listed.internet = listed.internet || method.code == kInternetCode;
        listed.extra = listed.extra || method.code == kExtraCode;
    }
    int chosen = wanted;
    // When the wanted method is not offered the first item is taken; with no items at all, chosen
    // stays the wanted code.
    if (SelectByData(view, combo, wanted) < 0 && view.GetItemCount(combo) > 0) {
        view.SetSelection(combo, 0);
        chosen = static_cast<int>(view.GetItemData(combo, 0));
    }
    DecodeConnectionChoice(chosen, &connectionType, &dialMode);
    return listed;
}

int FillWeekdayCombo(vt::IDialogView& view, int combo, int index, bool extraItem) {
    view.ClearItems(combo);
    // All items carry data 0, so the selection is by index; index 7 exists only with extraItem.
    for (int word : kWeekdayWords) view.AddItem(combo, Word(word), kWeekdayImage, 0);
    if (extraItem) view.AddItem(combo, Word(kExtraWeekdayWord), kWeekdayImage, 0);
    SelectIndex(view, combo, index);
    // The index is answered even when the combo has no such item and nothing got selected.
    return index;
}

int FillPercentCombo(vt::IDialogView& view, int combo, int value, int first, int last) {
    view.ClearItems(combo);
    for (int v = first; v <= last; ++v) view.AddItem(combo, std::to_string(v) + "%", -1, 0);
    // The index is the value less `first`: first = 10 and value = 25 select item 15. The value is
    // answered even when it is out of range.
    SelectIndex(view, combo, value - first);
    return value;
}

}  // namespace editor
