// The start-up's steps on the program's own objects and windows: the main window, the splash
// and logon dialog, the user session's rights, the configuration and the configuration
// library's database-path chooser.
#pragma once

#include <string>
#include <vector>

#include "shell/startup.h"

class CMainFrame;
class CProgramObjects;

class CProgramStartupHost final : public IStartupHost {
public:
    // `frame` receives the main window once it is created. `arguments` is the command line,
    // the program's name first, for the logon arguments.
    CProgramStartupHost(CProgramObjects& objects, CMainFrame*& frame, std::vector<std::string> arguments);

    bool CreateMainWindow() override;
    bool ShortSplash() const override;
    SplashOutcome RunSplash(int closeMillis) override;
    bool LoadRights(const std::string& folder, int userNumber) override;
    bool HasStartRight() const override;
    void SaveLogonPath(const std::string& folder) override;
    void InitialiseUserDatabasePath() override;
    void ApplyUserRights() override;
    bool CheckDatabase() override;
    int ChooseDatabasePath() override;
    void ReloadConfiguration() override;

private:
    std::string Word(int number) const;

    CProgramObjects& objects_;
    CMainFrame*& frame_;
    std::vector<std::string> arguments_;
};
