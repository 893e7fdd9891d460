// The editor's flows as the main window runs them: the download, upload and save flows over
// the window's own model, session record and options, with the exchange sessions in the
// exchange dialog on screen and the window as the owner of every dialog and box.
#pragma once

#include "editor/alarm_flows.h"
#include "shell/frame_flows.h"

class CMainFrame;

class CFrameFlows final : public IFrameFlows {
public:
    // `runners` may leave the exchange runner empty (the exchange dialog on screen is used);
    // the alarm editor runs only when one is given.
    explicit CFrameFlows(CMainFrame& frame, editor::FlowRunners runners = {});

    void RunDownloadFlow() override { flows_.RunDownloadFlow(); }
    void RunUploadFlow(int profilesAvailable) override { flows_.RunUploadFlow(profilesAvailable != 0); }
    void SaveAlarmConfiguration() override { flows_.SaveAlarmConfiguration(); }
    void LoadSiteSettings(std::string_view dataFolder, const LocationChoice& choice) override {
        flows_.LoadSiteSettings(dataFolder, choice);
    }

    editor::CAlarmFlows& Flows() { return flows_; }

private:
    editor::CAlarmFlows flows_;
};
