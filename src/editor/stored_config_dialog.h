// Dialog 228: the number (1 to 10) under which the current alarm configuration is saved as a
// stored configuration of its site, and the comment saved with it. The comments of the site's
// stored configurations are shown as numbers are chosen; OK takes the number and the comment
// and gives the number to the model. Saving is the caller's: an existing number is overwritten
// without a question.
#pragma once

#include <string>

#include "logger/stored_alarm_config.h"
#include "suite/dialog_logic.h"

class CAlarmConfig;

class CStoredConfigDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kNumberCombo = 1150,
        kCommentEdit = 1149,
        kFileLabel = 1151,
        kCommentLabel = 1152,
    };
    static constexpr int kTitleWord = 852;

    // `dataFolder` (null: the configuration's) holds the site folders whose comments are listed.
    explicit CStoredConfigDlg(CAlarmConfig& model, const char* dataFolder = nullptr);

    const char* TemplateName() const override { return "dialog228"; }
    std::span<const vt::ControlWord> ControlWords() const override;

    // Runs the dialog modally over `owner`; IDOK (1) or IDCANCEL (2).
    int DoModal(void* owner);

    // After IDOK: the chosen number and the comment typed or kept.
    int GetNumber() const { return number_; }
    const std::string& GetComment() const { return comment_; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

private:
    // Takes the selected item's number and shows its comment.
    void TakeSelectedNumber(vt::IDialogView& view);

    CAlarmConfig& model_;
    std::string dataFolder_;
    bool hasDataFolder_ = false;
    int number_ = 1;
    std::string comment_;
    StoredConfigList comments_;
};
