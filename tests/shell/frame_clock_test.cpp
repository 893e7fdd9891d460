// The main window's status-bar clock and command tables, headless: the logger clock in each date
// format with the configuration's fixed offset, a new text only when the logger second moves,
// the tool tips of the help pane's width button and the greying by the user's rights.
#include "shell/frame_clock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services.h"
#include "shell/frame_commands.h"
#include "suite/scoped_env.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "support/scratch_folder.h"

namespace {

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder / "sys");
        config.Load();
        config.GetRecord().SetU8(SuiteConfigRecord::dstRulesOn, 0);
        config.GetRecord().SetI32(SuiteConfigRecord::fixedClockOffset, 3600);
    }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    envtest::ScopedEnv zone{"TZ", "UTC0"};
    vt::FakeClock clock{1700000000LL * 1000};  // 14 November 2023 22:13:20 UTC
    // Retried file opens of the set-up wait on their own clock, not on the one the pane shows.
    vt::FakeClock waits;
    vt::FakeSleeper sleeper{&waits};
    vt::FakeUiServices ui;
    vt::ScopedServices services{&clock, &sleeper, &ui};
    CSuiteConfig config{ComPortSources{folder.Path().string(), folder / "sys"}};
};

TEST_F(FrameClockTest, ShowsTheLoggerClockInTheDateFormat) {
    struct Case {
        int dateFormat;
        const char* expected;
    };
    const Case cases[] = {
        {0, " 14/11/23  23:13:20"},
        {1, " 11/14/23  23:13:20"},
        {3, " 14/11/2023  23:13:20"},
        {5, " 2023/11/14  23:13:20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateFormat);
        config.GetRecord().SetU8(SuiteConfigRecord::dateFormat, static_cast<std::uint8_t>(c.dateFormat));
        CFrameClock frameClock(config);
        EXPECT_EQ(frameClock.Tick().value_or("none"), c.expected);
    }
}

TEST_F(FrameClockTest, ChangesOnlyWhenTheSecondMoves) {
    config.GetRecord().SetU8(SuiteConfigRecord::dateFormat, 3);
    CFrameClock frameClock(config);
    ASSERT_TRUE(frameClock.Tick().has_value());
    clock.Advance(500);
    EXPECT_FALSE(frameClock.Tick().has_value()) << "the second timer tick of the same second";
    clock.Advance(499);
    EXPECT_FALSE(frameClock.Tick().has_value());
    clock.Advance(1);
    EXPECT_EQ(frameClock.Tick().value_or("none"), " 14/11/2023  23:13:21");
    clock.Advance(60'000);
    EXPECT_EQ(frameClock.Tick().value_or("none"), " 14/11/2023  23:14:21");
}

TEST(FrameCommandsTest, ToolTipWords) {
    struct Case {
        int id;
        bool helpBar;
        bool widened;
        std::optional<int> word;
    };
    const Case cases[] = {
        {423, true, true, 732},
        {423, true, false, 731},
        {423, false, false, std::nullopt},
        {416, true, false, 728},
        {32785, false, false, 846},
        {32783, true, false, 871},
        {0, true, false, std::nullopt},
        {12345, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ToolTipWord(c.id, c.helpBar, c.widened), c.word);
    }
}

}  // namespace
