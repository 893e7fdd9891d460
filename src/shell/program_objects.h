// The three long-lived service objects of the running program: the word table, the suite
// configuration and the user session. They are built once at start-up and published through
// the program's globals; they go in the order word table, configuration, session.
#pragma once

#include <memory>

class CWordTable;
class CSuiteConfig;
class CUserSession;

// The message that the program's log gives once, at start, when its own English word file is
// missing or damaged beside it (the built-in English texts then stand in for it).
inline constexpr int kOwnWordFileMissingWord = 2400;

class CProgramObjects {
public:
    // Loads the program's word lists (this may change the current folder to the program's own
    // folder) and its own list, built in and from beside the program (its log says when the
    // English file is missing there), reads "corvane.cfg" of the working folder and starts an
    // empty session that asks for a logon.
    CProgramObjects();
    ~CProgramObjects();
    CProgramObjects(const CProgramObjects&) = delete;
    CProgramObjects& operator=(const CProgramObjects&) = delete;

    CWordTable& Words() { return *words_; }
    CSuiteConfig& Config() { return *config_; }
    CUserSession& Session() { return *session_; }

private:
    std::unique_ptr<CWordTable> words_;
    std::unique_ptr<CSuiteConfig> config_;
    std::unique_ptr<CUserSession> session_;
};
