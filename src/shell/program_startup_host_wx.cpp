/*
 * Implements each IStartupHost step by forwarding it to the program objects, the main window or
 * the suite libraries. The main window is written through the caller's frame reference, so the
 * caller sees it as soon as it is made and sees null again if building it fails. Steps that need a
 * window cope with its absence: the splash then runs without an owner, and ApplyUserRights does
 * nothing.
 */
#include "shell/program_startup_host_wx.h"

#include <wx/app.h>

#include "editor/alarm_editor_dlg.h"
#include "editor/profile_import_wx.h"
#include "editor/profile_page_wx.h"
#include "editor/profile_pages.h"
#include "shell/frame_commands.h"
#include "shell/frame_flows_wx.h"
#include "shell/main_frame_wnd.h"
#include "shell/program_objects.h"
#include "shell/splash_dialog.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "suitelibs/suite_libraries.h"

namespace {
// The right of this program's module that lets a user run it.
constexpr int kStartRight = 3;
}  // namespace

CProgramStartupHost::CProgramStartupHost(CProgramObjects& objects, CMainFrame*& frame,
                                         std::vector<std::string> arguments)
    : objects_(objects), frame_(frame), arguments_(std::move(arguments)) {}

std::string CProgramStartupHost::Word(int number) const {
    return objects_.Words().GetWordString(number);
}

bool CProgramStartupHost::CreateMainWindow() {
    // The new frame goes straight into the caller's pointer; when it was not fully built it is
    // destroyed through wx and the pointer is set back to null, so the caller never keeps a
    // half-built window.
    frame_ = new CMainFrame;
    if (!frame_->Created()) {
        frame_->Destroy();
        frame_ = nullptr;
        return false;
    }
    editor::FlowRunners runners;
    runners.runEditor = editor::RunAlarmEditor;
    // The frame keeps these flows for its lifetime; the alarm editor is the only runner set here.
    frame_->AdoptFlows(std::make_unique<CFrameFlows>(*frame_, std::move(runners)));
    // The editor shows the profile page of the logger's family, its buttons running the import
    // and copy dialogs over the editor's own model.
    CMainFrame* frame = frame_;
    editor::RegisterProfilePageWindows();
    editor::RegisterProfilePages(frame->Images(), [frame](CAlarmConfig& model) {
        return editor::MakeProfileImportActionsWx(model, frame->Images(),
                                                  static_cast<wxWindow*>(frame->Owner()));
    });
    // The frame becomes the top window and is shown and painted at once, before any later start-up
    // step runs.
    wxTheApp->SetTopWindow(frame_);
    frame_->Show();
    frame_->Update();
    return true;
}

bool CProgramStartupHost::ShortSplash() const {
    // Any nonzero byte in the record's short-splash field counts as set.
    return objects_.Config().GetRecord().U8(SuiteConfigRecord::shortSplash) != 0;
}

SplashOutcome CProgramStartupHost::RunSplash(int closeMillis) {
    CSplashDlg splash(Word(kCompanyWord), Word(kProgramNameWord), GetVersionText(), objects_.Session());
    splash.SetLogonPath(std::string(objects_.Config().GetRecord().Text(SuiteConfigRecord::logonPath)));
    splash.SetCloseTime(closeMillis);
    splash.SetCommandLine(arguments_);
    // Without a main window the splash runs with no owner.
    const int result = splash.RunStartup(frame_ ? frame_->Owner() : nullptr);
    return {result, splash.IsLogonAsked(), splash.GetLogonPath(), splash.GetUserNumber()};
}

bool CProgramStartupHost::LoadRights(const std::string& folder, int userNumber) {
    // Only the session's status 1 counts as success; every other code is a failure.
    return objects_.Session().LoadRights(folder.c_str(), userNumber) == 1;
}

bool CProgramStartupHost::HasStartRight() const {
    return objects_.Session().HasRight(CUserSession::kThisModule, kStartRight) == 1;
}

void CProgramStartupHost::SaveLogonPath(const std::string& folder) {
    objects_.Config().SaveLogonPath(folder.c_str(), nullptr);
}

void CProgramStartupHost::InitialiseUserDatabasePath() {
    AmbrelDLLInitialiseUserDatabasePath(&objects_.Session(), &objects_.Config());
}

void CProgramStartupHost::ApplyUserRights() {
    if (frame_) frame_->ApplyUserRights();
}

bool CProgramStartupHost::CheckDatabase() {
    return objects_.Config().CheckDatabaseVersion(nullptr);
}

int CProgramStartupHost::ChooseDatabasePath() {
    // Answers the library's status unchanged.
    return AmbrelDLLDisplayDatabasePath(&objects_.Config(), objects_.Session().GetRightsTable(nullptr), 0);
}

void CProgramStartupHost::ReloadConfiguration() {
    objects_.Config().Load();
}
