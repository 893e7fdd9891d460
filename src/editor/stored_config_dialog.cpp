/*
 * Lets the user choose the number under which the current alarm configuration is stored, and shows
 * the saved comment for each number as it is chosen. The comments are read once when the dialog
 * opens. Each combo item carries its number as item data, and that number indexes the comment
 * list. Changes reach the model only on OK.
 */
#include "editor/stored_config_dialog.h"

#include <string>

#include "editor/editor_words.h"
#include "logger/alarm_config.h"
#include "platform/services.h"

namespace {

// Pairs the two label controls with the word numbers that supply their text.
constexpr vt::ControlWord kWords[] = {
    {CStoredConfigDlg::kFileLabel, 129},
    {CStoredConfigDlg::kCommentLabel, 156},
};

}  // namespace

CStoredConfigDlg::CStoredConfigDlg(CAlarmConfig& model, const char* dataFolder)
    : model_(model), hasDataFolder_(dataFolder != nullptr), number_(model.GetStoredConfigNumber()) {
    if (dataFolder != nullptr) dataFolder_ = dataFolder;
}

std::span<const vt::ControlWord> CStoredConfigDlg::ControlWords() const {
    return kWords;
}

int CStoredConfigDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

bool CStoredConfigDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(vt::kDialogCaption,
                 editor::Word(kTitleWord) + "  " + model_.GetZoneId() + model_.GetLocationId());
    comments_ = ListStoredConfigs(model_, hasDataFolder_ ? dataFolder_.c_str() : nullptr);
    view.ClearItems(kNumberCombo);
    // If the model's number is not in the range, the first item stays selected.
    int chosen = 0;
    for (int n = stored_config::kFirstNumber; n <= stored_config::kLastNumber; ++n) {
        const int index = view.AddItem(kNumberCombo, std::to_string(n), -1, n);
        if (n == number_) chosen = index;
    }
    view.SetSelection(kNumberCombo, chosen);
    TakeSelectedNumber(view);
    return true;
}

void CStoredConfigDlg::TakeSelectedNumber(vt::IDialogView& view) {
    const int selected = view.GetSelection(kNumberCombo);
    // With no selection, the previous number and comment are kept.
    if (selected < 0) return;
    number_ = static_cast<int>(view.GetItemData(kNumberCombo, selected));
    const auto& comment = comments_[static_cast<std::size_t>(number_ - stored_config::kFirstNumber)];
    // A number with no stored configuration shows an empty comment.
    view.SetText(kCommentEdit, comment.value_or(std::string()));
}

void CStoredConfigDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control == kNumberCombo && event == vt::ControlEvent::SelectionChanged) TakeSelectedNumber(view);
}

void CStoredConfigDlg::OnOK(vt::IDialogView& view) {
    // The comment is read from the edit, so it may be the stored comment as shown or the user's
    // edited text.
    comment_ = view.GetText(kCommentEdit);
    model_.SetStoredConfigNumber(number_);
    view.EndDialog(vt::kIdOk);
}
