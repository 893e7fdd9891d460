/*
 * Runs the start-up decisions through IStartupHost alone. LogOn drives the splash, the rights load
 * and the start-right check; RunStartup orders main window, logon and database check, allowing one
 * chooser, reload and recheck.
 */
#include "shell/startup.h"

#include <csignal>

#include "platform/services.h"
#include "shell/splash_dialog.h"
#include "suite/dialog_view.h"
#include "suite/word_table.h"

namespace {

// The splash and logon; false when the program must end.
bool LogOn(IStartupHost& host) {
    const int closeMillis =
        host.ShortSplash() ? CSplashDlg::kShortCloseMillis : CSplashDlg::kDefaultCloseMillis;
    const SplashOutcome splash = host.RunSplash(closeMillis);
    bool run = splash.result != vt::kIdCancel;
    if (run && splash.logonAsked) {
        // HasStartRight is asked only after LoadRights succeeded; either failure gets the refusal
        // box.
        if (host.LoadRights(splash.logonFolder, splash.userNumber) && host.HasStartRight()) {
            host.SaveLogonPath(splash.logonFolder);
            host.InitialiseUserDatabasePath();
        } else {
            vt::Ui().MessageBox(nullptr, WordText(kNoStartRightWord), WordText(kNoStartRightCaption),
                                vt::BoxIcon::Error, vt::BoxButtons::Ok);
            run = false;
        }
    }
    // Runs on every path, cancel and refusal included, before the result returns.
    host.ApplyUserRights();
    return run;
}

}  // namespace

StartupResult RunStartup(IStartupHost& host) {
    if (!host.CreateMainWindow()) return StartupResult::Exit;
    if (!LogOn(host)) return StartupResult::Exit;
    if (host.CheckDatabase()) return StartupResult::Run;
    if (host.ChooseDatabasePath() == 0) return StartupResult::Exit;
    host.ReloadConfiguration();
    return host.CheckDatabase() ? StartupResult::Run : StartupResult::Exit;
}

// A write past the file size limit then fails with an error instead of ending the process.
void IgnoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}
