// The main window's status-bar clock and command tables, headless: the logger clock in each date
// format with the configuration's fixed offset, a new text only when the logger second moves,
// the tool tips of the help pane's width button and the greying by the user's rights.
#include "shell/frame_clock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services.h"
#include "shell/clock_config_fixture.h"
#include "shell/frame_commands.h"
#include "suite/records_test_support.h"
#include "suite/scoped_env.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "support/scratch_folder.h"

namespace {

class FrameClockTest : public ::testing::Test, protected vt_test::ClockConfigFixture {};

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

TEST(FrameCommandsTest, RightsGreyDownloadUploadAndSave) {
    struct Case {
        std::vector<std::uint8_t> flags;  // module 8 rights 0 to 3
        bool download, upload, save;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, false, false, false},
        {{0, 1, 0, 1}, true, false, true},
        {{1, 0, 1, 1}, false, true, false},
        {{0, 0, 0, 0}, true, true, true},
    };
    vt_test::ScratchFolder folder(vt_test::ScratchFolder::kEnter);
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);
    std::uint8_t user = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(user));
        std::vector<std::uint8_t> record(CUserSession::kRightsRecordSize, 0);
        std::copy(c.flags.begin(), c.flags.end(), record.begin() + CUserSession::kRightsTextSize);
        ASSERT_TRUE(records_test::AddRecord(folder / "vantrix.prf", 82, user, record));
        CUserSession session;
        ASSERT_EQ(session.LoadRights(folder.Path().c_str(), user), 1);
        const RightsGreying grey = GreyingFor(session);
        EXPECT_EQ(grey.download, c.download);
        EXPECT_EQ(grey.upload, c.upload);
        EXPECT_EQ(grey.save, c.save);
        ++user;
    }
}

}  // namespace
