/*
 * Runs the offsets dialog that widens imported bands. Fixed offsets start at a tenth of the data
 * maximum and percentages at 10. It shows the data range beside the moved lower and upper ranges,
 * and two radios switch between fixed and percentage mode. Each edit is checked when it loses
 * focus, and all four again on OK. After OK the caller moves values through ApplyLower and
 * ApplyUpper.
 */
#include "editor/profile_import_offsets_dialog.h"

#include <iterator>

#include "editor/editor_words.h"
#include "platform/services.h"
#include "suite/numeric_edit.h"
#include "suite/shared_helpers.h"

namespace {

constexpr vt::ControlWord kWords[] = {
    {vt::kDialogCaption, CProfileOffsetsDlg::kCaptionWord},
    {1191, 997},
    {1192, 998},
    {1194, 999},
    {1193, 1000},
    {1196, 1001},
    {1197, 1002},
    {1195, 1003},
    {CProfileOffsetsDlg::kFixedRadio, 1004},
    {CProfileOffsetsDlg::kPercentRadio, 1005},
    {1198, CProfileOffsetsDlg::kUpperPrefixWord},
    {1199, CProfileOffsetsDlg::kLowerPrefixWord},
    {vt::kIdOk, 0},
    {vt::kIdCancel, 1},
};

// The edit of each offset and the word that names its band in a refusal.
struct OffsetEdit {
    int edit;
    int prefixWord;
};
// The table is indexed by Field, so kEdits[f] is the edit of offsets_[f]; its order must match
// that enum.
constexpr OffsetEdit kEdits[] = {
    {CProfileOffsetsDlg::kLowerFixedEdit, CProfileOffsetsDlg::kLowerPrefixWord},
    {CProfileOffsetsDlg::kUpperFixedEdit, CProfileOffsetsDlg::kUpperPrefixWord},
    {CProfileOffsetsDlg::kLowerPercentEdit, CProfileOffsetsDlg::kLowerPrefixWord},
    {CProfileOffsetsDlg::kUpperPercentEdit, CProfileOffsetsDlg::kUpperPrefixWord},
};

constexpr float kStartPercent = 10.0f;
constexpr float kStartFixedShare = 0.1f;

}  // namespace

CProfileOffsetsDlg::CProfileOffsetsDlg(float dataMinimum, float dataMaximum)
    : minimum_(dataMinimum),
      maximum_(dataMaximum),
      offsets_{kStartFixedShare * dataMaximum, kStartFixedShare * dataMaximum, kStartPercent, kStartPercent} {
}

std::span<const vt::ControlWord> CProfileOffsetsDlg::ControlWords() const {
    return kWords;
}

int CProfileOffsetsDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

float CProfileOffsetsDlg::ApplyLower(float v) const {
    // In percentage mode 10 lowers 200 to 180; in fixed mode an offset of 5 lowers it to 195.
    if (mode_ == OffsetMode::Percentage) return v - v * offsets_[kLowerPercent] * 0.01f;
    return v - offsets_[kLowerFixed];
}

float CProfileOffsetsDlg::ApplyUpper(float v) const {
    if (mode_ == OffsetMode::Percentage) return v + v * offsets_[kUpperPercent] * 0.01f;
    return v + offsets_[kUpperFixed];
}

bool CProfileOffsetsDlg::OnInitDialog(vt::IDialogView& view) {
    for (int f = 0; f < kFieldCount; ++f)
        view.SetText(kEdits[f].edit, FormatFixed6(offsets_[static_cast<std::size_t>(f)]));
    UpdateMode(view);
    return true;
}

void CProfileOffsetsDlg::UpdateMode(vt::IDialogView& view) {
    const bool fixed = mode_ == OffsetMode::Fixed;
    view.Enable(kLowerFixedEdit, fixed);
    view.Enable(kUpperFixedEdit, fixed);
    view.Enable(kLowerPercentEdit, !fixed);
    view.Enable(kUpperPercentEdit, !fixed);
    view.SetCheck(kFixedRadio, fixed);
    view.SetCheck(kPercentRadio, !fixed);
    // The summary is refreshed here because ApplyLower and ApplyUpper read the mode.
    UpdateSummary(view);
}

void CProfileOffsetsDlg::UpdateSummary(vt::IDialogView& view) {
    view.SetText(kActualMinText, FormatFixed6(minimum_));
    view.SetText(kActualMaxText, FormatFixed6(maximum_));
    view.SetText(kLowerMinText, FormatFixed6(ApplyLower(minimum_)));
    view.SetText(kLowerMaxText, FormatFixed6(ApplyLower(maximum_)));
    view.SetText(kUpperMinText, FormatFixed6(ApplyUpper(minimum_)));
    view.SetText(kUpperMaxText, FormatFixed6(ApplyUpper(maximum_)));
}

bool CProfileOffsetsDlg::Check(vt::IDialogView& view, int field) {
    const OffsetEdit& e = kEdits[field];
    const std::string format = editor::Word(kMessageWord);
    const std::string prefix = editor::Word(e.prefixWord);
    const NumericEditCheck result =
        CheckNumericText(view.GetText(e.edit), kLimit, -kLimit, true, true,
                         &offsets_[static_cast<std::size_t>(field)], format.c_str(), prefix.c_str());
    if (result.accepted) return true;
    // A refusal may put a corrected text back into the edit and may report a message.
    if (result.writeBack) view.SetText(e.edit, *result.writeBack);
    if (result.message) ShowErrorBox(view.Owner(), "%s", result.message->c_str());
    return false;
}

void CProfileOffsetsDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (event == vt::ControlEvent::Clicked && (control == kFixedRadio || control == kPercentRadio)) {
        mode_ = control == kFixedRadio ? OffsetMode::Fixed : OffsetMode::Percentage;
        UpdateMode(view);
        return;
    }
    if (event != vt::ControlEvent::FocusLost) return;
    // Only a focus loss on one of the four edits checks that field and refreshes the moved ranges.
    for (int f = 0; f < kFieldCount; ++f) {
        if (kEdits[f].edit != control) continue;
        Check(view, f);
        UpdateSummary(view);
    }
}

void CProfileOffsetsDlg::OnOK(vt::IDialogView& view) {
    // Enter fires OK before an edit loses the focus: every offset is checked here too.
    for (int f = 0; f < kFieldCount; ++f) {
        // The first refused field stops OK and leaves the dialog open; the summary then shows the
        // offsets as they stand.
        if (!Check(view, f)) {
            UpdateSummary(view);
            return;
        }
    }
    view.EndDialog(vt::kIdOk);
}
