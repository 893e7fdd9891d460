// The program's main window with its flows and its own alarm editor, with the profile page of
// each logger family: what the GUI tests that walk a whole road from the main window drive.
#pragma once

#include <memory>
#include <utility>

#include "editor/alarm_editor_dlg.h"
#include "editor/alarm_flows.h"
#include "editor/profile_page_wx.h"
#include "editor/profile_pages.h"
#include "shell/frame_flows_wx.h"
#include "shell/main_frame_wnd.h"
#include "support/dialog_smoke.h"

namespace vt_test {

class EditorFrame {
public:
    // Creates, shows and waits for the main window; false when it could not be created.
    bool Open() {
        frame = new CMainFrame;
        if (!frame->Created()) return false;
        frame->Show();
        WaitUntilMapped(frame);
        PumpEvents();
        editor::RegisterProfilePageWindows();
        editor::RegisterProfilePages(frame->Images());
        editor::FlowRunners runners;
        runners.runEditor = editor::RunAlarmEditor;
        flows = std::make_unique<CFrameFlows>(*frame, std::move(runners));
        frame->SetFlows(flows.get());
        return true;
    }
    void Close() {
        if (frame) {
            frame->SetFlows(nullptr);
            frame->Destroy();
            frame = nullptr;
        }
        flows.reset();
        PumpEvents(3);
        editor::RegisterProfilePages(nullptr);
    }

    CMainFrame* frame = nullptr;
    std::unique_ptr<CFrameFlows> flows;
};

}  // namespace vt_test
