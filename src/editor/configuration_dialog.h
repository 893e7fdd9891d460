// Dialog 193: the site, logger type and link of a download, and what it reads from the logger,
// or whether to enter new or load stored parameters without a link. Works on copies of the
// caller's session record and download options and writes both back only on OK; one object
// serves the whole download flow, so a second run starts from where the first left the copies.
#pragma once

#include "editor/link_dialog.h"

class CConfigurationDlg final : public editor::CLinkDialog {
public:
    enum : int {
        kOptionsGroup = 1108,
        kLoadRadio = 1203,
        kDownloadRadio = 1204,
        kLevelsBox = 1041,
        kProfilesBox = 1042,
        kProfileCombo = 1146,
        kReportLabel = 1205,
        kExceedancesBox = 1076,
        kOccurrencesBox = 1077,
        kMinMaxBox = 1078,
    };

    CConfigurationDlg(editor::LinkDialogSetup setup, SessionRecord* session, DownloadOptions* options,
                      editor::SiteTexts site, const char* caption = nullptr);

    const char* TemplateName() const override { return "dialog193"; }

    const DownloadOptions& Options() const { return options_; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    // The channel count that a change of logger type in this dialog sets.
    static std::int32_t ChannelCountOf(int loggerType);

protected:
    bool ForUpload() const override { return false; }
    void UpdateOptionControls(vt::IDialogView& view) override;

private:
    void OnTypeChanged(vt::IDialogView& view);

    SessionRecord* callerSession_;
    DownloadOptions* callerOptions_;
    DownloadOptions options_;
};
