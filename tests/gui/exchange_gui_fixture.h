// The common ground of the exchange dialogs' GUI tests: numbered words, a scratch folder with
// its ports folder, a session record for a cable link at 115200, and the options and model the
// session works on.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/scratch_folder.h"

namespace vt_test {

template <typename Options>
class ExchangeGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        NumberedWordTable(words, 1200);
        g_wordTable = &words;
        std::filesystem::create_directory(folder / "ports");
        record.connectionType = 1;
        record.channelCount = 2;
        record.baudRate = 115200;
        record.crMode = 1;
    }
    void TearDown() override { g_wordTable = nullptr; }

    ScratchFolder folder{ScratchFolder::kEnter};
    CWordTable words;
    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    SessionRecord record;
    Options options;
    CAlarmConfig model;
};

}  // namespace vt_test
