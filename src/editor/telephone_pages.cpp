/*
 * Builds three editor views over the same alarm model. The telephone page lists one row per slot.
 * A double-click on a row runs the number dialog through the caller's `editSlot` callback and
 * refills the list only when that dialog ends with OK. The number dialog trims the typed text and,
 * on OK, writes it to the model only if it is short enough and the model accepts it. The comments
 * page writes both comment edits back to the model on every text change.
 */
#include "editor/telephone_pages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "editor/editor_words.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/shared_helpers.h"

namespace {

constexpr vt::ControlWord kNumberWords[] = {
    {vt::kIdOk, 0},
    {vt::kIdCancel, 1},
    {CTelephoneNumberDlg::kPhoneBookButton, 601},
    {CTelephoneNumberDlg::kLabel, 903},
    {CTelephoneNumberDlg::kNote, 994},
};

constexpr vt::ControlWord kCommentWords[] = {
    {CCommentsPage::kShortLabel, 905},
    {CCommentsPage::kLongLabel, 906},
};

// The edit's text without white space at either end.
std::string Stripped(std::string text) {
    // Only space, tab, CR and LF count as blanks. For example, "  0123 \n" becomes "0123": the
    // trailing blanks are popped first, then the leading ones are erased.
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.pop_back();
    const auto first = std::find_if_not(text.begin(), text.end(), [&](char c) { return blank(c); });
    text.erase(text.begin(), first);
    return text;
}

// The first selected row of a list (-1: none).
int FirstSelected(const vt::IDialogView& view, int list) {
    return view.GetSelection(list);
}

}  // namespace

CTelephonePage::CTelephonePage(CAlarmConfig& model, std::function<int(int)> editSlot)
    : model_(model), editSlot_(std::move(editSlot)) {}

bool CTelephonePage::OnInitDialog(vt::IDialogView& view) {
    // The list width is split in twelfths, with the slot column at 2/12 and the number column at
    // 8/12. A 240-pixel list gives w = 20, so the columns are 40 and 160 pixels wide.
    const int w = view.GetControlRect(kList).width / 12;
    const vt::ListColumn columns[] = {{editor::Word(kSlotWord), 2 * w}, {editor::Word(kNumberWord), 8 * w}};
    view.SetColumns(kList, columns);
    FillList(view);
    return true;
}

void CTelephonePage::FillList(vt::IDialogView& view) {
    view.ClearItems(kList);
    for (int slot = 0; slot < CAlarmConfig::kSlots; ++slot) {
        // Slot 0 is labelled "01", and so on, and each row's item data is its zero-based slot.
        const int row = view.AddItem(kList, vt::CheckedFormat("%02d", {slot + 1}), kRowImage, slot);
        view.SetItemColumnText(kList, row, 1, model_.GetTelephoneNumber(slot));
    }
}

void CTelephonePage::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control != kList || event != vt::ControlEvent::DoubleClicked) return;
    const int row = FirstSelected(view, kList);
    if (row < 0 || !editSlot_) return;
    // The list is rebuilt only when the number dialog ends with OK, so a cancelled edit leaves it
    // untouched.
    if (editSlot_(row) == vt::kIdOk) FillList(view);
}

CTelephoneNumberDlg::CTelephoneNumberDlg(CAlarmConfig& model, int slot,
                                         std::function<std::optional<std::string>()> pickFromBook,
                                         std::function<void()> onAccepted)
    : model_(model),
      slot_(slot),
      pickFromBook_(std::move(pickFromBook)),
      onAccepted_(std::move(onAccepted)) {}

std::span<const vt::ControlWord> CTelephoneNumberDlg::ControlWords() const {
    return kNumberWords;
}

int CTelephoneNumberDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

bool CTelephoneNumberDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(vt::kDialogCaption, editor::Word(kTitleWord));
    // The group caption shows the slot one-based, matching the list rows.
    view.SetText(kGroup, vt::CheckedFormat(editor::Word(kGroupWord), {slot_ + 1}));
    number_ = model_.GetTelephoneNumber(slot_);
    // The limit applies only to typing; a number from the phone book can be longer.
    view.SetTextLimit(kNumberEdit, kMaxNumber);
    view.SetText(kNumberEdit, number_);
    return true;
}

void CTelephoneNumberDlg::TakeNumber(vt::IDialogView& view) {
    number_ = Stripped(view.GetText(kNumberEdit));
    view.SetText(kNumberEdit, number_);
}

void CTelephoneNumberDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    // Leaving the edit shows the number without its surrounding white space.
    if (control == kNumberEdit && event == vt::ControlEvent::FocusLost) return TakeNumber(view);
    if (control != kPhoneBookButton || event != vt::ControlEvent::Clicked || !pickFromBook_) return;
    if (auto chosen = pickFromBook_()) {
        // Shown whole even when longer than the edit takes, so that OK refuses it.
        number_ = *chosen;
        view.SetText(kNumberEdit, number_);
    }
}

void CTelephoneNumberDlg::OnOK(vt::IDialogView& view) {
    // Trimmed first, so blanks around the number neither count toward its length nor reach the
    // model.
    TakeNumber(view);
    // A number from the phone book can be longer than the edit lets the user type. Only dial
    // characters reach the logger's slot: the model refuses any other, and so does this dialog.
    if (number_.size() > static_cast<std::size_t>(kMaxNumber) ||
        !model_.SetTelephoneNumber(slot_, number_.c_str())) {
        ShowErrorBox(view.Owner(), "%s", editor::Word(kBadNumberWord).c_str());
        return;
    }
    // The caller's refresh runs before the dialog closes, and only after the model took the
    // number.
    if (onAccepted_) onAccepted_();
    view.EndDialog(vt::kIdOk);
}

std::span<const vt::ControlWord> CCommentsPage::ControlWords() const {
    return kCommentWords;
}

bool CCommentsPage::OnInitDialog(vt::IDialogView& view) {
    ShowComments(view);
    return true;
}

void CCommentsPage::ShowComments(vt::IDialogView& view) {
    const char* shortComment = model_.GetShortComment();
    // strnlen stops at the field's size, so a field filled to its end without a zero is still read
    // only within it.
    view.SetText(kShortEdit,
                 std::string(shortComment, ::strnlen(shortComment, CAlarmConfig::kShortCommentSize)));
    view.SetTextLimit(kShortEdit, kShortLimit);
    std::array<char, 260> longText{};
    model_.GetLongCommentText(longText.data(), static_cast<int>(longText.size()));
    view.SetText(kLongEdit, longText.data());
    // The long comment is shown only for loggers with sixteen alarms; otherwise its label and edit
    // are hidden.
    const bool sixteen = HasSixteenAlarms(model_.GetLoggerType(), &model_.Image()) != 0;
    view.Show(kLongLabel, sixteen);
    view.Show(kLongEdit, sixteen);
}

void CCommentsPage::TakeComments(vt::IDialogView& view) {
    // Zero-filled, so the bytes after the text that reach the model's field are zeros.
    std::array<std::uint8_t, 30> shortBuffer{};
    const std::string shortText = view.GetText(kShortEdit);
    // At most one byte fewer than the buffer is copied, so at least one trailing zero remains.
    std::copy_n(shortText.begin(), std::min<std::size_t>(shortText.size(), shortBuffer.size() - 1),
                shortBuffer.begin());
    model_.SetShortCommentRaw(std::span<const std::uint8_t, CAlarmConfig::kShortCommentSize>(
        shortBuffer.data(), CAlarmConfig::kShortCommentSize));
    std::string longText = view.GetText(kLongEdit);
    // The long text is cut to 299 characters before it goes to the model.
    if (longText.size() > 299) longText.resize(299);
    model_.SetLongCommentText(longText.c_str());
}

void CCommentsPage::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    // Each keystroke in either edit writes both comments, so the model always follows the page.
    if ((control == kShortEdit || control == kLongEdit) && event == vt::ControlEvent::TextChanged)
        TakeComments(view);
}
