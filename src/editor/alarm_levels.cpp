#include "editor/alarm_levels.h"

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

// The four edits in the order OK checks them, with the words of their labels.
struct LevelField {
    int edit;
    int label;
    int word;
};
constexpr LevelField kFields[] = {
    {CAlarmLevelDlg::kUpperEdit, 1112, 898},
    {CAlarmLevelDlg::kLowerEdit, 1113, 899},
    {CAlarmLevelDlg::kNightEdit, 1114, 900},
    {CAlarmLevelDlg::kRateEdit, 1115, 1037},
};

constexpr vt::ControlWord kLevelWords[] = {
    {vt::kIdOk, 0}, {vt::kIdCancel, 1}, {1112, 898}, {1113, 899}, {1114, 900}, {1115, 1037},
};

// Column header words and widths in twelfths of the list's width, times ten.
constexpr int kColumnWords[] = {386, 794, 795, 796, 1038};
constexpr int kColumnTenths[] = {28, 23, 23, 23, 23};

}  // namespace

CAlarmLevelsPage::CAlarmLevelsPage(CAlarmConfig& model, std::function<int(int)> editChannel)
    : model_(model), editChannel_(std::move(editChannel)) {}

bool CAlarmLevelsPage::OnInitDialog(vt::IDialogView& view) {
    const double w = view.GetControlRect(kList).width / 12;
    std::vector<vt::ListColumn> columns;
    for (std::size_t c = 0; c < std::size(kColumnWords); ++c)
        columns.push_back({editor::Word(kColumnWords[c]), static_cast<int>(w * kColumnTenths[c] / 10.0)});
    view.SetColumns(kList, columns);
    FillList(view);
    return true;
}

void CAlarmLevelsPage::FillList(vt::IDialogView& view) {
    view.ClearItems(kList);
    const int n = FindLoggerTypeRow(model_.GetLoggerType()).channels;
    for (int i = 0; i < n; ++i) {
        if (!model_.CanChannelAlarm(i)) continue;
        const AlarmLevels* levels = model_.GetAlarmLevelsDisplay(i);
        if (levels == nullptr) continue;
        const AlarmLevels shown = *levels;  // the display buffer is shared with the label's calls
        const std::string label = model_.GetChannelLabel(i);
        const int row = view.AddItem(kList, vt::CheckedFormat("%02d [%s]", {i + 1, label}), kRowImage, i);
        view.SetItemColumnText(kList, row, 1, vt::CheckedFormat("%f", {shown.upper}));
        view.SetItemColumnText(kList, row, 2, vt::CheckedFormat("%f", {shown.lower}));
        view.SetItemColumnText(kList, row, 3, vt::CheckedFormat("%f", {shown.minimumNight}));
        const float* rate = model_.GetRateOfChangeDisplay(i);
        view.SetItemColumnText(kList, row, 4,
                               rate != nullptr ? vt::CheckedFormat("%f", {*rate}) : std::string());
    }
}

void CAlarmLevelsPage::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control != kList || event != vt::ControlEvent::DoubleClicked) return;
    const int row = view.GetSelection(kList);
    if (row < 0 || !editChannel_) return;
    if (editChannel_(static_cast<int>(view.GetItemData(kList, row))) == vt::kIdOk) FillList(view);
}

CAlarmLevelDlg::CAlarmLevelDlg(CAlarmConfig& model, int channel, std::function<void()> onAccepted)
    : model_(model), channel_(channel), onAccepted_(std::move(onAccepted)) {
    if (const AlarmLevels* levels = model_.GetAlarmLevelsDisplay(channel_))
        values_ = {levels->upper, levels->lower, levels->minimumNight, 0.0f};
    if (const float* rate = model_.GetRateOfChangeDisplay(channel_)) values_[3] = *rate;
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
    for (std::size_t f = 0; f < std::size(kFields); ++f)
        view.SetText(kFields[f].edit, FormatFixed6(values_[f]));
    return true;
}

bool CAlarmLevelDlg::Check(vt::IDialogView& view, int field) {
    const LevelField& f = kFields[field];
    const std::string format = editor::Word(kMessageWord);
    const std::string prefix = editor::Word(f.word);
    const NumericEditCheck result =
        CheckNumericText(view.GetText(f.edit), kLimit, -kLimit, true, true,
                         &values_[static_cast<std::size_t>(field)], format.c_str(), prefix.c_str());
    if (result.accepted) return true;
    if (result.writeBack) view.SetText(f.edit, *result.writeBack);
    if (result.message) ShowErrorBox(view.Owner(), "%s", result.message->c_str());
    return false;
}

void CAlarmLevelDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (event != vt::ControlEvent::FocusLost) return;
    for (int f = 0; f < static_cast<int>(std::size(kFields)); ++f)
        if (kFields[f].edit == control) Check(view, f);
}

void CAlarmLevelDlg::OnOK(vt::IDialogView& view) {
    // Enter fires OK before the edit loses the focus: every edit is checked again, in order.
    for (int f = 0; f < static_cast<int>(std::size(kFields)); ++f)
        if (!Check(view, f)) return;
    model_.SetAlarmLevelsDisplay(channel_, values_[0], values_[1], values_[2]);
    model_.SetRateOfChangeDisplay(channel_, values_[3]);
    if (onAccepted_) onAccepted_();
    view.EndDialog(vt::kIdOk);
}
