// The program's start-up after the word table, configuration and user session exist: main
// window, splash and logon, the rights check, the logon path, then the logger database check.
// Every step reaches the program through IStartupHost, so the decisions run headless; any
// failure on the road ends the program before its event loop runs.
#pragma once

#include <string>

// What the start-up splash and logon dialog gave back.
struct SplashOutcome {
    int result = 0;  // the dialog's end: IDOK 1, IDCANCEL 2
    bool logonAsked = false;
    std::string logonFolder;
    int userNumber = 0;
};

class IStartupHost {
public:
    virtual ~IStartupHost() = default;
    // Builds and shows the main window; false when it could not be created.
    virtual bool CreateMainWindow() = 0;
    // Whether the configuration asks for the short splash.
    virtual bool ShortSplash() const = 0;
    // Runs the start-up splash and logon modally; it closes by itself after `closeMillis`
    // when no logon is asked.
    virtual SplashOutcome RunSplash(int closeMillis) = 0;
    // Loads the logged-on user's rights; false when none could be read.
    virtual bool LoadRights(const std::string& folder, int userNumber) = 0;
    // The right to run this program (module 8, right 3) of the loaded rights.
    virtual bool HasStartRight() const = 0;
    virtual void SaveLogonPath(const std::string& folder) = 0;
    virtual void InitialiseUserDatabasePath() = 0;
    // Greys what the user's rights forbid in the main window.
    virtual void ApplyUserRights() = 0;
    // Reads the logger database's index: true when this program reads it.
    virtual bool CheckDatabase() = 0;
    // The configuration library's database-path chooser: nonzero when a new path was stored.
    virtual int ChooseDatabasePath() = 0;
    virtual void ReloadConfiguration() = 0;
};

enum class StartupResult { Run, Exit };

// The words of the box that refuses a user without the right to run this program.
inline constexpr int kNoStartRightWord = 747;
inline constexpr int kNoStartRightCaption = 746;

// Runs the start-up in its fixed order. A user whose rights cannot be read or who lacks the
// start right gets the refusal box (through the UI services, without owner); a cancelled logon
// or a database that stays unreadable ends the program silently. After the chooser stored a
// new database path the configuration is reloaded and the database checked again: the program
// runs only on a database it can read.
StartupResult RunStartup(IStartupHost& host);
