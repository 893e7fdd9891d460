// The levels worked out again under the sample rate chosen for a remote upload, beside the
// values the editor showed with the proposed rate: which ones show otherwise, in the levels
// page's own text, and the question that lists them.
#include "editor/held_under_rate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "logger/alarm_config.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace {

using editor::HeldLevelChange;
using editor::LevelField;

// A type 12 logger (four channels, plain scaling) whose channel 2 holds the levels.
class HeldUnderRateTest : public ::testing::Test {
protected:
    void SetUp() override {
        model_.ApplyLoggerType(12, 0);
        model_.ResetConfiguration();
    }
    CAlarmConfig model_;
};

TEST_F(HeldUnderRateTest, EachLevelIsWorkedOutAgainUnderTheChosenRate) {
    const UploadEncoding proposed{UploadRoad::CommandFile, 900};
    struct Case {
        const char* legend;
        UploadEncoding chosen;
        float value;
        std::optional<std::string> held;  // none: shows as the editor showed it
    };
    const Case cases[] = {
        {"1 second", {UploadRoad::CommandFile, 1}, 7.77f, "7.000000"},
        {"1 second, lower level", {UploadRoad::CommandFile, 1}, 1.23f, "1.000000"},
        {"1 minute", {UploadRoad::CommandFile, 60}, 7.77f, "7.766667"},
        {"1 minute, lower level", {UploadRoad::CommandFile, 60}, 1.23f, "1.216667"},
        {"by SMS, 2 seconds", {UploadRoad::Sms, 2}, 7.77f, "7.500000"},
        {"the proposed rate", {UploadRoad::CommandFile, 900}, 7.77f, std::nullopt},
        {"5 minutes: the value is a step of it too", {UploadRoad::CommandFile, 300}, 7.77f, std::nullopt},
        {"a whole value at 1 second", {UploadRoad::CommandFile, 1}, 7.0f, std::nullopt},
        {"2 hours: beyond the logger's range, which the composition tells",
         {UploadRoad::CommandFile, 7200},
         7.77f,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        *model_.GetAlarmLevels(1) = {c.value, 0.0f, 0.0f};
        const std::vector<HeldLevelChange> changes = editor::LevelsHeldOtherwise(model_, proposed, c.chosen);
        if (!c.held) {
            EXPECT_EQ(changes, std::vector<HeldLevelChange>{});
            continue;
        }
        char shown[32];
        std::snprintf(shown, sizeof shown, "%f", static_cast<double>(c.value));
        EXPECT_EQ(changes, (std::vector<HeldLevelChange>{{1, LevelField::Upper, shown, *c.held}}));
    }
}

// What the editor showed is what it showed with its own encoding: over the cable a type 12
// logger whose information block was not read shows the levels as typed, and each field of each
// channel the levels page lists counts on its own.
TEST_F(HeldUnderRateTest, TheShownSideIsWhatTheEditorShowedForEveryFieldAndListedChannel) {
    for (int c = 0; c < 4; ++c) *model_.GetAlarmLevels(c) = {7.77f, 1.23f, 3.5f};
    const UploadEncoding oneSecond{UploadRoad::Sms, 1};
    const std::vector<HeldLevelChange> fromSerial =
        editor::LevelsHeldOtherwise(model_, UploadEncoding{UploadRoad::Serial, 0}, oneSecond);
    std::vector<HeldLevelChange> expected;
    for (int c = 0; c < 4; ++c) {
        expected.push_back({c, LevelField::Upper, "7.770000", "7.000000"});
        expected.push_back({c, LevelField::Lower, "1.230000", "1.000000"});
        expected.push_back({c, LevelField::MinimumNight, "3.500000", "3.000000"});
    }
    EXPECT_EQ(fromSerial, expected);
    EXPECT_EQ(editor::LevelsHeldOtherwise(model_, std::nullopt, oneSecond), expected);
    EXPECT_EQ(editor::LevelsHeldOtherwise(model_, oneSecond, oneSecond), std::vector<HeldLevelChange>{})
        << "the same rate: nothing to ask";
}

TEST_F(HeldUnderRateTest, TheQuestionListsEachLevelShownThenHeld) {
    CWordTable words;
    vt_test::SizeEmptyTable(words, kOwnWordList.first + kOwnWordList.count);
    for (const auto& [n, text] : {std::pair{2580, "Rate %s:"}, std::pair{2581, "Channel %d upper: %s -> %s"},
                                  std::pair{2582, "Channel %d lower: %s -> %s"},
                                  std::pair{2583, "Channel %d night: %s -> %s"}, std::pair{2584, "Go on?"}})
        words.SetWord(text, static_cast<int>(std::strlen(text)), n);
    g_wordTable = &words;
    const std::string text =
        editor::HeldLevelsQuestion("1 seconds", {{1, LevelField::Upper, "7.770000", "7.000000"},
                                                 {3, LevelField::MinimumNight, "3.500000", "3.000000"}});
    g_wordTable = nullptr;
    EXPECT_EQ(text,
              "Rate 1 seconds:\r\nChannel 2 upper: 7.770000 -> 7.000000\r\nChannel 4 night: 3.500000 -> "
              "3.000000\r\nGo on?");
}

}  // namespace
