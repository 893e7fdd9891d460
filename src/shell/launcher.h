// Starts the suite's other programs, found beside this one in the working folder of the suite
// configuration, and passes the logged-on user on. The same search decides which Start-menu
// items are available.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/process.h"

class CSuiteConfig;
class CUserSession;

struct LaunchRow {
    const char* executable;
    const char* subFolder;  // "" for the working folder itself
    std::int16_t word;      // the word that names the program
};

// A later row with the same word wins: words 138 and 146 select rows 10 and 11.
inline constexpr std::array<LaunchRow, 17> kLaunchTable = {{
    {"SEBRIK32.EXE", "", 139},
    {"CVDOKMAR.EXE", "", 136},
    {"FERRIXDIAL.EXE", "", 137},
    {"GLIMOR.EXE", "", 141},
    {"NUVESKA.EXE", "", 142},
    {"POLLX32.EXE", "", 138},
    {"WARDEX32.EXE", "", 146},
    {"KOSPEN32.EXE", "", 144},
    {"ORMEL32.EXE", "", 149},
    {"NAPLIX.EXE", "", 148},
    {"POLLEX.EXE", "", 138},
    {"WARDEX.EXE", "", 146},
    {"QUIBON.EXE", "", 590},
    {"SEMBRIN.EXE", "", 591},
    {"ULVASK32.EXE", "", 592},
    {"VANTREL.EXE", "", 593},
    {"kexnorv.exe", "mirrel", 781},
}};

// The Start-menu commands and the word of each item.
struct StartMenuItem {
    int command;
    int word;
};
inline constexpr std::array<StartMenuItem, 8> kStartMenu = {{
    {32790, 136},
    {32791, 137},
    {32792, 141},
    {32793, 138},
    {32796, 591},
    {32794, 146},
    {32795, 148},
    {32806, 781},
}};

class CLauncher {
public:
    // The configuration gives the working folder; the session the user passed on. Both are the
    // program's globals unless given.
    CLauncher(const CSuiteConfig& config, const CUserSession* session,
              vt::IProcessStarter& starter = vt::RealProcessStarter());

    // 1 when the program named by `word` was found (and, with `launch`, started), else 0.
    int LaunchSibling(int word, bool launch);
    int LaunchProgram(const char* executable, const char* subFolder, bool launch);

    // The full path of a row's program when it exists, else empty.
    std::string FindProgram(const char* executable, const char* subFolder) const;
    // The arguments a program is started with: its own path, then the user name and the
    // password when the session holds both.
    std::vector<std::string> Arguments(const std::string& program) const;

private:
    std::string Folder(const char* subFolder) const;

    const CSuiteConfig& config_;
    const CUserSession* session_;
    vt::IProcessStarter& starter_;
};
