// Dialog 195, shown before every upload: confirms the link (connection method, baud rate,
// numbers, or for the internet the command target and the FTP site) and chooses what is
// written to the logger. The logger type is shown but not changed. Works on copies of the
// caller's session record and upload options and writes both back only on OK.
#pragma once

#include <functional>
#include <optional>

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
    // What OK says while remote programming lacks where the command goes or which logger it is
    // for (words of the program's own list).
    static constexpr int kNoDestinationWord = 2300;
    static constexpr int kNoLoggerNumberWord = 2301;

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
    // An input that remote programming cannot go without: the word that names it and the
    // control the user gives it with.
    struct MissingInput {
        int word;
        int control;
    };
    // The first such input the copy lacks for its connection, in the order the dialog shows
    // them; none when the upload can go.
    std::optional<MissingInput> FindMissingInput(const vt::IDialogView& view) const;
    void SelectFtpSite(vt::IDialogView& view);

    SessionRecord* callerSession_;
    UploadOptions* callerOptions_;
    UploadOptions options_;
    bool profilesAvailable_;
    std::function<int()> selectFtpSite_;
};
