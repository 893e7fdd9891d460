// Dialog 195, shown before every upload: confirms the link (connection method, baud rate,
// numbers, or for the internet the command target and the FTP site) and chooses what is
// written to the logger. The logger type is shown but not changed. Works on copies of the
// caller's session record and upload options and writes both back only on OK.
#pragma once

#include <functional>

#include "editor/link_dialog.h"

class CUploadOptionsDlg final : public editor::CLinkDialog {
public:
    enum : int {
        kFtpButton = 1210,
        kOptionsGroup = 1111,
        kLevelsBox = 1038,
        kProfilesBox = 1039,
        kProfileCombo = 1147,
    };
    static constexpr int kTitleWord = 892;

    // `profilesAvailable`: the editor holds profiles that could be written. `selectFtpSite`
    // answers the chosen row of the FTP site list or a negative number (empty: the
    // configuration library's chooser).
    CUploadOptionsDlg(editor::LinkDialogSetup setup, SessionRecord* session, UploadOptions* options,
                      bool profilesAvailable, editor::SiteTexts site, const char* caption = nullptr,
                      std::function<int()> selectFtpSite = {});

    const char* TemplateName() const override { return "dialog195"; }

    const UploadOptions& Options() const { return options_; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

protected:
    bool ForUpload() const override { return true; }
    void UpdateOptionControls(vt::IDialogView& view) override;

private:
    void SelectFtpSite(vt::IDialogView& view);

    SessionRecord* callerSession_;
    UploadOptions* callerOptions_;
    UploadOptions options_;
    bool profilesAvailable_;
    std::function<int()> selectFtpSite_;
};
