// The program's application object: installs the real services, builds the word table,
// configuration and user session, then runs the start-up sequence with the main window, the
// splash and logon, the rights check and the logger database check. Nothing of the window
// system is built before the application starts.
#pragma once

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CProgramObjects;

namespace vt {
class ScopedServices;
class WxDialogUiServices;
class RealClock;
class RealSleeper;
}  // namespace vt

class CVantrelApp final : public wxApp {
public:
    CVantrelApp();
    ~CVantrelApp() override;

    // The command line as the program got it, its name first; kept for the logon arguments.
    static void SetArguments(std::vector<std::string> arguments);

    bool OnInit() override;
    int OnExit() override;

    CMainFrame* MainFrame() const { return frame_; }

private:
    std::unique_ptr<vt::WxDialogUiServices> ui_;
    std::unique_ptr<vt::RealClock> clock_;
    std::unique_ptr<vt::RealSleeper> sleeper_;
    std::unique_ptr<vt::ScopedServices> services_;
    std::unique_ptr<CProgramObjects> objects_;
    CMainFrame* frame_ = nullptr;
};
