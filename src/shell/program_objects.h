// The three long-lived service objects of the running program: the word table, the suite
// configuration and the user session. They are built once at start-up and published through
// the program's globals; they go in the order word table, configuration, session.
#pragma once

#include <memory>

class CWordTable;
class CSuiteConfig;
class CUserSession;

class CProgramObjects {
public:
    // Loads the program's word lists (this may change the current folder to the program's own
    // folder), reads "corvane.cfg" of the working folder and starts an empty session that asks
    // for a logon.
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
