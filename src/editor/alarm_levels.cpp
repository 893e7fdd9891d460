/*
 * Lists the levels and rate of change of each channel that can alarm, and runs a dialog that edits
 * one channel's values. Both the page and the dialog pass model values through
 * CShownValues::OfModel with the encoding taken from shown_. A double-click on the page calls
 * editChannel_ with the row's channel and refills the list when that call answers OK. The dialog
 * loads its four working values when it is built and shows them to six places at initialisation.
 * It checks each edit when the edit loses the focus and checks all of them again on OK, writing to
 * the model only after every check passes. Check reads and updates values_ and texts_ across all
 * these calls.
 */
#include "editor/alarm_levels.h"

#include <optional>
#include <string>
#include <vector>

#include "editor/editor_words.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/logger_type_table.h"
#include "suite/numeric_edit.h"
#include "suite/shared_helpers.h"

namespace {

// The four edits in the order OK checks them, with the words of their labels and the kind of
// value the upload sends of them.
struct LevelField {
    int edit;
    int label;
    // Also passed to CheckNumericText as the prefix of its message, so a refused text names its
    // field.
    int word;
    HeldValueKind kind;
};
// The index of each entry is also its index in values_ and texts_.
constexpr LevelField kFields[] = {
    {CAlarmLevelDlg::kUpperEdit, 1112, 898, HeldValueKind::Level},
    {CAlarmLevelDlg::kLowerEdit, 1113, 899, HeldValueKind::Level},
    {CAlarmLevelDlg::kNightEdit, 1114, 900, HeldValueKind::Level},
    {CAlarmLevelDlg::kRateEdit, 1115, 1037, HeldValueKind::RateOfChange},
};

// Pairs each control with the word the view puts on it; the four label pairs repeat the label and
// word of kFields.
constexpr vt::ControlWord kLevelWords[] = {
    {vt::kIdOk, 0}, {vt::kIdCancel, 1}, {1112, 898}, {1113, 899}, {1114, 900}, {1115, 1037},
};

// Column header words and widths in twelfths of the list's width, times ten.
constexpr int kColumnWords[] = {386, 794, 795, 796, 1038};
// The widths sum to 120 tenths, which is 12 twelfths, so the columns fill the list. For a 600-wide
// list, w is 50: the first column is 140 wide and each other column is 115, 600 in all.
constexpr int kColumnTenths[] = {28, 23, 23, 23, 23};

}  // namespace

CAlarmLevelsPage::CAlarmLevelsPage(CAlarmConfig& model, std::function<int(int)> editChannel,
                                   editor::CShownValues shown)
    : model_(model), editChannel_(std::move(editChannel)), shown_(std::move(shown)) {}

bool CAlarmLevelsPage::OnInitDialog(vt::IDialogView& view) {
    const double w = view.GetControlRect(kList).width / 12;
    std::vector<vt::ListColumn> columns;
    for (std::size_t c = 0; c < std::size(kColumnWords); ++c)
        columns.push_back({editor::Word(kColumnWords[c]), static_cast<int>(w * kColumnTenths[c] / 10.0)});
    view.SetColumns(kList, columns);
    FillList(view);
    return true;
}

// Rows cover channels 0 to n-1 of the logger type's row. Channels that cannot alarm or have no
// levels are skipped, so a row's place need not match its channel. The item data keeps the channel
// for OnCommand.
void CAlarmLevelsPage::FillList(vt::IDialogView& view) {
    view.ClearItems(kList);
    const int n = FindLoggerTypeRow(model_.GetLoggerType()).channels;
    // Fetched once and shared by every value of every row.
    const std::optional<UploadEncoding> encoding = shown_.Encoding();
    const auto shown = [&](int channel, HeldValueKind kind, float value) {
        return vt::CheckedFormat("%f",
                                 {editor::CShownValues::OfModel(model_, channel, kind, value, encoding)});
    };
    for (int i = 0; i < n; ++i) {
        if (!model_.CanChannelAlarm(i)) continue;
        const AlarmLevels* levels = model_.GetAlarmLevels(i);
        if (levels == nullptr) continue;
        const std::string label = model_.GetChannelLabel(i);
        // The channel is shown 1-based: channel 0 becomes "01 [label]".
        const int row = view.AddItem(kList, vt::CheckedFormat("%02d [%s]", {i + 1, label}), kRowImage, i);
        view.SetItemColumnText(kList, row, 1, shown(i, HeldValueKind::Level, levels->upper));
        view.SetItemColumnText(kList, row, 2, shown(i, HeldValueKind::Level, levels->lower));
        view.SetItemColumnText(kList, row, 3, shown(i, HeldValueKind::Level, levels->minimumNight));
        const float* rate = model_.GetRateOfChange(i);
        // The rate column stays empty when the model holds no rate for the channel.
        view.SetItemColumnText(
            kList, row, 4, rate != nullptr ? shown(i, HeldValueKind::RateOfChange, *rate) : std::string());
    }
}

void CAlarmLevelsPage::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control != kList || event != vt::ControlEvent::DoubleClicked) return;
    const int row = view.GetSelection(kList);
    // Nothing happens when no row is selected or no edit callback was given.
    if (row < 0 || !editChannel_) return;
    // The list is refilled only when the edit answers OK, so a cancelled edit leaves the rows as
    // they were.
    if (editChannel_(static_cast<int>(view.GetItemData(kList, row))) == vt::kIdOk) FillList(view);
}

CAlarmLevelDlg::CAlarmLevelDlg(CAlarmConfig& model, int channel, std::function<void()> onAccepted,
                               editor::CShownValues shown)
    : model_(model), channel_(channel), onAccepted_(std::move(onAccepted)), shown_(std::move(shown)) {
    const std::optional<UploadEncoding> encoding = shown_.Encoding();
    const auto held = [&](HeldValueKind kind, float value) {
        return editor::CShownValues::OfModel(model_, channel_, kind, value, encoding);
    };
    // With no levels, all four values stay 0. With levels, the rate starts at 0 and is replaced
    // only when the model has a rate.
    if (const AlarmLevels* levels = model_.GetAlarmLevels(channel_))
        values_ = {held(HeldValueKind::Level, levels->upper), held(HeldValueKind::Level, levels->lower),
                   held(HeldValueKind::Level, levels->minimumNight), 0.0f};
    if (const float* rate = model_.GetRateOfChange(channel_))
        values_[3] = held(HeldValueKind::RateOfChange, *rate);
}

std::span<const vt::ControlWord> CAlarmLevelDlg::ControlWords() const {
    return kLevelWords;
}

int CAlarmLevelDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

bool CAlarmLevelDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(vt::kDialogCaption, editor::Word(kTitleWord));
    view.SetText(kGroup, vt::CheckedFormat(editor::Word(kGroupWord), {channel_ + 1}));
    for (std::size_t f = 0; f < std::size(kFields); ++f) {
        // texts_ records what was shown, so that Check can tell an edit the user left alone.
        texts_[f] = FormatFixed6(values_[f]);
        view.SetText(kFields[f].edit, texts_[f]);
    }
    return true;
}

bool CAlarmLevelDlg::Check(vt::IDialogView& view, int field) {
    const LevelField& f = kFields[field];
    const auto at = static_cast<std::size_t>(field);
    const std::string text = view.GetText(f.edit);
    const std::string format = editor::Word(kMessageWord);
    const std::string prefix = editor::Word(f.word);
    float typed = values_[at];
    // The bounds are plus and minus kLimit. typed starts at the working value and receives the
    // number taken from the text.
    const NumericEditCheck result =
        CheckNumericText(text, kLimit, -kLimit, true, true, &typed, format.c_str(), prefix.c_str());
    if (result.accepted) {
        // The text shown is the working value to six places: taken again, it must not replace
        // the value, which may lie a float step from what those six places read back as.
        if (text == texts_[at]) return true;
        // The number typed becomes the value the logger will hold.
        values_[at] = shown_.OfTyped(model_, channel_, f.kind, typed);
        // Reformatting happens only when the conversion moved the value; otherwise the user's own
        // text is kept.
        texts_[at] = values_[at] != typed ? FormatFixed6(values_[at]) : text;
        if (texts_[at] != text) view.SetText(f.edit, texts_[at]);
        return true;
    }
    // A refused text may come with a text to put back, which is also recorded as the last one
    // shown.
    if (result.writeBack) {
        texts_[at] = *result.writeBack;
        view.SetText(f.edit, texts_[at]);
    }
    if (result.message) ShowErrorBox(view.Owner(), "%s", result.message->c_str());
    return false;
}

void CAlarmLevelDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (event != vt::ControlEvent::FocusLost) return;
    // The result is not used here because a refusal already showed its message.
    for (int f = 0; f < static_cast<int>(std::size(kFields)); ++f)
        if (kFields[f].edit == control) Check(view, f);
}

void CAlarmLevelDlg::OnOK(vt::IDialogView& view) {
    // Enter fires OK before the edit loses the focus: every edit is checked again, in order.
    for (int f = 0; f < static_cast<int>(std::size(kFields)); ++f)
        if (!Check(view, f)) return;
    // Reached only when all four checks passed; a refusal returns above with the model untouched
    // and the dialog still open.
    model_.SetAlarmLevelsDisplay(channel_, values_[0], values_[1], values_[2]);
    model_.SetRateOfChangeDisplay(channel_, values_[3]);
    // Runs before the dialog ends, so the page refreshes from values already stored.
    if (onAccepted_) onAccepted_();
    view.EndDialog(vt::kIdOk);
}
