#include "shell/program_objects.h"

#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"

CProgramObjects::CProgramObjects() {
    words_ = std::make_unique<CWordTable>();
    words_->LoadWordFiles(kProgramWordLists);
    words_->LoadOwnWordFile();
    g_wordTable = words_.get();
    config_ = std::make_unique<CSuiteConfig>();
    config_->Load();
    g_suiteConfig = config_.get();
    session_ = std::make_unique<CUserSession>();
    session_->SetLogonRequired(1);
    g_userSession = session_.get();
}

CProgramObjects::~CProgramObjects() {
    g_wordTable = nullptr;
    words_.reset();
    g_suiteConfig = nullptr;
    config_.reset();
    g_userSession = nullptr;
    session_.reset();
}
