/*
 * Dialog 246, which picks the day types to copy one day type's profile to. OnInitDialog names the
 * source day in the label and lists every other day type as an unchecked row whose item data is
 * its number. OnOK reads the checks back into flags_, and CopyCheckedDayTypes uses those flags
 * afterwards.
 */
#include "editor/copy_profile_dialog.h"

#include "editor/editor_words.h"
#include "platform/services.h"
#include "suite/checked_format.h"

namespace {

constexpr int kFirstDayWord = 308;
constexpr int kOtherDayWord = 314;

constexpr vt::ControlWord kWords[] = {
    {vt::kIdOk, 0},
    {vt::kIdCancel, 1},
};

}  // namespace

int GetDayTypeWordId(int dayType) {
    // Day type 3 gives 311; 6 or -1 gives 314.
    return dayType >= 0 && dayType <= 5 ? kFirstDayWord + dayType : kOtherDayWord;
}

CCopyProfileDlg::CCopyProfileDlg(int sourceDayType) : source_(sourceDayType) {}

std::span<const vt::ControlWord> CCopyProfileDlg::ControlWords() const {
    return kWords;
}

int CCopyProfileDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

bool CCopyProfileDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(vt::kDialogCaption, editor::Word(kCaptionWord));
    view.SetText(kLabel,
                 vt::CheckedFormat(editor::Word(kLabelWord), {editor::Word(GetDayTypeWordId(source_))}));
    SetupColumn(view);
    FillList(view);
    return true;
}

void CCopyProfileDlg::SetupColumn(vt::IDialogView& view) {
    // The division comes first: a 240-pixel list gives 240 / 12 * 11 = 220.
    const int width = view.GetControlRect(kDayList).width / 12 * 11;
    const vt::ListColumn column{std::string(), width};
    view.SetColumns(kDayList, std::span(&column, 1));
}

void CCopyProfileDlg::FillList(vt::IDialogView& view) {
    view.ClearItems(kDayList);
    for (int d = 0; d < kDayTypeCount; ++d) {
        // The source row is left out, so the list has kDayTypeCount - 1 rows.
        if (d == source_) continue;
        const int row = view.AddItem(kDayList, editor::Word(GetDayTypeWordId(d)), -1, d);
        view.SetItemChecked(kDayList, row, false);
    }
}

void CCopyProfileDlg::OnOK(vt::IDialogView& view) {
    // Cleared first, so any day type not in the list, the source among them, stays 0.
    flags_.fill(0);
    for (int row = 0; row < view.GetItemCount(kDayList); ++row) {
        // The item data is read back as the list control keeps it: a 16-bit day number.
        const auto d = static_cast<std::int16_t>(view.GetItemData(kDayList, row));
        // Data outside 0 to kDayTypeCount - 1 is skipped, so no flag is written outside the array.
        if (d < 0 || d >= kDayTypeCount) continue;
        flags_[static_cast<std::size_t>(d)] = view.IsItemChecked(kDayList, row) ? 1 : 0;
    }
    view.EndDialog(vt::kIdOk);
}
