/*
 * Finds the suite's sibling programs under the configured working folder and starts them through
 * the given process starter, passing on the session's user. With launch false it only checks
 * whether the program is found, which the main frame uses to enable Start-menu items.
 */
#include "shell/launcher.h"

#include "platform/path.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"

// config and starter are kept as references, so both must outlive the launcher.
CLauncher::CLauncher(const CSuiteConfig& config, const CUserSession* session, vt::IProcessStarter& starter)
    : config_(config), session_(session), starter_(starter) {}

int CLauncher::LaunchSibling(int word, bool launch) {
    const LaunchRow* match = nullptr;
    // Every row is scanned without stopping, so the last row with the word wins. The word is
    // compared after narrowing to 16 bits.
    for (const LaunchRow& row : kLaunchTable)
        if (row.word == static_cast<std::int16_t>(word)) match = &row;
    if (match == nullptr) return 0;
    return LaunchProgram(match->executable, match->subFolder, launch);
}

std::string CLauncher::Folder(const char* subFolder) const {
    return vt::path::Join(config_.GetWorkingFolder(), subFolder);
}

std::string CLauncher::FindProgram(const char* executable, const char* subFolder) const {
    std::string found = vt::path::FindCaseInsensitive(vt::path::Join(Folder(subFolder), executable));
    // A directory with the program's name counts as not found.
    return found.empty() || vt::path::IsDirectory(found) ? std::string() : found;
}

std::vector<std::string> CLauncher::Arguments(const std::string& program) const {
    // The program's path fills the first two arguments.
    std::vector<std::string> args{program, program};
    const char* name = session_ ? session_->GetUserName() : nullptr;
    const char* password = session_ ? session_->GetPassword() : nullptr;
    if (name != nullptr && password != nullptr) {
        args.push_back(std::string("username=") + name);
        args.push_back(std::string("password=") + password);
    }
    return args;
}

int CLauncher::LaunchProgram(const char* executable, const char* subFolder, bool launch) {
    const std::string program = FindProgram(executable, subFolder);
    if (program.empty()) return 0;
    if (!launch) return 1;
    // The program starts in the folder it was found in, which may be spelt with other capitals
    // than the table's.
    return starter_.Start(Arguments(program), vt::path::Folder(program)) ? 1 : 0;
}
