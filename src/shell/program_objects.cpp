#include "shell/program_objects.h"

#include <cstdio>

#include "shell/own_words_built_in.h"
#include "suite/checked_format.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"

CProgramObjects::CProgramObjects() {
    words_ = std::make_unique<CWordTable>();
    words_->LoadWordFiles(kProgramWordLists);
    const CWordTable::OwnListLoad own = words_->LoadOwnWordFile(BuiltInOwnWords());
    // The program reads right without the file, but an installation that lost it is worth
    // knowing of: the log (its standard error) says so once, at start.
    if (own.english != CWordTable::kLoaded) {
        const std::string text =
            vt::CheckedFormat(words_->GetWord(kOwnWordFileMissingWord), {own.englishPath});
        std::fprintf(stderr, "vantrel: %s\n", text.c_str());
    }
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
