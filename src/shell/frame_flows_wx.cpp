/*
 * Builds the editor's alarm flows over the main window's model, session record, options, images
 * and office names, with the window as the owner.
 */
#include "shell/frame_flows_wx.h"

#include "comms/comms_dlg.h"
#include "shell/main_frame_wnd.h"
#include "suite/user_session.h"

namespace {

editor::FlowRunners WithScreenRunners(editor::FlowRunners runners) {
    // An empty exchange runner is given one that shows the exchange dialog over the owner, which
    // it casts to a window.
    if (!runners.runExchange)
        runners.runExchange = [](void* owner, CCommsDlg& dialog) {
            return RunCommsDialogWx(static_cast<wxWindow*>(owner), dialog);
        };
    return runners;
}

}  // namespace

CFrameFlows::CFrameFlows(CMainFrame& frame, editor::FlowRunners runners)
    : flows_({frame.Model(), frame.GetSessionRecord(), frame.GetDownloadOptions(), frame.GetUploadOptions()},
             WithScreenRunners(std::move(runners)), g_userSession, nullptr, frame.Owner()) {
    flows_.SetServices(frame.Images(), &frame.OfficeNames());
}
