/*
 * Sets up the real clock, sleeper and dialog UI services, loads image handlers and dialog
 * templates, then hands the program objects, the frame pointer and the stored command line to
 * RunStartup, tearing down the frame when start-up says Exit.
 */
#include "shell/vantrel_app_wx.h"

#include <wx/image.h>

#include "platform/services.h"
#include "shell/main_frame_wnd.h"
#include "shell/program_objects.h"
#include "shell/program_startup_host_wx.h"
#include "shell/startup.h"
#include "suite/dialog_view_wx.h"

namespace {

std::vector<std::string>& Arguments() {
    // A function-local static, so the static SetArguments can fill it without any CVantrelApp.
    static std::vector<std::string> arguments;
    return arguments;
}

}  // namespace

CVantrelApp::CVantrelApp() = default;

CVantrelApp::~CVantrelApp() = default;

void CVantrelApp::SetArguments(std::vector<std::string> arguments) {
    Arguments() = std::move(arguments);
}

bool CVantrelApp::OnInit() {
    ui_ = std::make_unique<vt::WxDialogUiServices>();
    clock_ = std::make_unique<vt::RealClock>();
    sleeper_ = std::make_unique<vt::RealSleeper>();
    // Holds raw pointers to the three members above; being declared after them, services_ is
    // destroyed before they are.
    services_ = std::make_unique<vt::ScopedServices>(clock_.get(), sleeper_.get(), ui_.get());
    wxInitAllImageHandlers();
    vt::LoadDialogTemplates();

    objects_ = std::make_unique<CProgramObjects>();
    CProgramStartupHost host(*objects_, frame_, Arguments());
    if (RunStartup(host) == StartupResult::Run) return true;
    // Returning false from OnInit ends the application; a frame created before the failure is
    // destroyed first.
    if (frame_ != nullptr) {
        frame_->Destroy();
        frame_ = nullptr;
    }
    return false;
}

int CVantrelApp::OnExit() {
    return wxApp::OnExit();
}
