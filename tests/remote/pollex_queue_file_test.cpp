/*
 * Tests the polling program's queue file: its path from a logger name, reading its header and
 * body, and the answers of Poll. Poll includes a 90-second watch of a state-9 value, which the
 * fake clock runs without waiting. The last tests cover the choice between the two data folders
 * when a request is added. QueueImage builds each image, and QueuePollTest writes it at the path
 * its queue object computes for logger "L1".
 */
#include "remote/pollex_queue_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "remote/pollex_request_file.h"
#include "suite/com_port_list.h"
#include "suite/logger_setup_record.h"
#include "suite/store_writer.h"
#include "suite/suite_config.h"
#include "support/scratch_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Q = CPollexQueueFile;

// Every byte not set from the arguments is 0x5A, so zero-filled bytes in a read buffer cannot be
// mistaken for file bytes. A smaller bodyBytes gives a file with a short body.
Bytes QueueImage(std::int16_t state, std::int32_t value, std::size_t bodyBytes = Q::kBodySize) {
    Bytes b(Q::kHeaderSize + bodyBytes, 0x5A);
    vt::le::PutI32(b, Q::kWatchedValue, value);
    vt::le::PutI16(b, Q::kQueueState, state);
    return b;
}

// Every non-alphanumeric character becomes '_', including '.' and '/', so "../x y" gives "___x_y"
// with either third argument.
TEST(PollexQueueFileTest, PathReplacesEveryNonAlphanumeric) {
    EXPECT_EQ(MakeQueueFilePath("North Hill-2", "data", true), "data/POLXNorth_Hill_2.PLS");
    // Without the replacement the name still cannot leave the folder.
    EXPECT_EQ(MakeQueueFilePath("../x y", "data", false), "data/POLX___x_y.PLS");
    EXPECT_EQ(Q("A-b", "q").Path(), "q/POLXA_b.PLS");
}

class QueuePollTest : public ::testing::Test {
protected:
    void Write(const Bytes& b) { vt_test::WriteFile(folder_.File("POLXL1.PLS"), b); }

    vt_test::ScratchFolder folder_;
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::ScopedServices services_{&clock_, &sleeper_, nullptr};
    Q queue_{"L1", folder_.Path().string()};
};

// The body pre-filled with 0xFF ends up holding the file's ten bytes and zeros from index 10 on. A
// 79-byte file is shorter than the header, so Read returns nullptr instead of the header pointer.
TEST_F(QueuePollTest, ReadZeroFillsAShortBodyAndRefusesAShortHeader) {
    Write(QueueImage(2, 7, 10));
    std::array<std::uint8_t, Q::kHeaderSize> head{};
    std::vector<std::uint8_t> body(Q::kBodySize, 0xFF);
    ASSERT_EQ(Q::Read(queue_.Path().c_str(), head.data(), body.data()), head.data());
    EXPECT_EQ(body[9], 0x5A);
    EXPECT_EQ(body[10], 0);
    EXPECT_EQ(body.back(), 0);
    Write(Bytes(79, 0));
    EXPECT_EQ(Q::Read(queue_.Path().c_str(), head.data(), nullptr), nullptr);
}

// Without a file the answer is idle. A plain state such as 2 is returned as it stands, and the
// header is copied out.
TEST_F(QueuePollTest, PollFollowsTheQueueState) {
    std::array<std::uint8_t, Q::kHeaderSize> head{};
    EXPECT_EQ(queue_.Poll(head.data(), nullptr), Q::kPollIdle) << "no file";
    Write(QueueImage(2, 7));
    EXPECT_EQ(queue_.Poll(head.data(), nullptr), 2);
    EXPECT_EQ(vt::le::I32(head, Q::kWatchedValue), 7);

    // State 9 is watched: first sight, a change, then no change for 90 seconds.
    Write(QueueImage(9, 100));
    EXPECT_EQ(queue_.Poll(nullptr, nullptr), Q::kPollWatching);
    clock_.Advance(60'000);
    Write(QueueImage(9, 101));
    EXPECT_EQ(queue_.Poll(nullptr, nullptr), Q::kPollMoving);
    // Still moving after 89999 ms because the value 101 is not the 100 first seen.
    clock_.Advance(89'999);
    EXPECT_EQ(queue_.Poll(nullptr, nullptr), Q::kPollMoving) << "still unlike the value first seen";
    Write(QueueImage(9, 100));
    clock_.Advance(89'999);
    EXPECT_EQ(queue_.Poll(nullptr, nullptr), Q::kPollWatching);
    // One more millisecond brings the wait to 90000 ms, and only then does the answer become
    // stuck.
    clock_.Advance(1);
    EXPECT_EQ(queue_.Poll(nullptr, nullptr), Q::kPollStuck);
    EXPECT_EQ(queue_.Poll(nullptr, nullptr), Q::kPollWatching) << "the watch starts again";

    // The file vanishes while watched: -1 until 90 seconds, then 4; then 0.
    std::filesystem::remove(queue_.Path());
    // The 0xFF fill shows that Poll zeroes the header even while it answers watching for a missing
    // file.
    std::fill(head.begin(), head.end(), 0xFF);
    EXPECT_EQ(queue_.Poll(head.data(), nullptr), Q::kPollWatching);
    EXPECT_EQ(head[0], 0) << "buffers zero-filled";
    clock_.Advance(90'000);
    EXPECT_EQ(queue_.Poll(nullptr, nullptr), Q::kPollStuck);
    EXPECT_EQ(queue_.Poll(nullptr, nullptr), Q::kPollIdle);
}

// Columns are the first and second folder's poll states and their watched values. With both at
// state 2, 1 against 2 picks the second folder and equal values keep the first.
TEST(PollexFolderChoiceTest, SecondFolderOnlyWhereTheRulesSayIt) {
    struct Case {
        int first, second;
        std::int32_t v1, v2;
        bool second_;
    };
    const Case cases[] = {
        {2, 2, 1, 2, true},  {2, 2, 2, 2, false},  {-1, -1, 5, 1, false}, {0, 2, 0, 0, true},
        {2, -1, 0, 0, true}, {4, 3, 0, 0, true},   {2, 0, 0, 0, false},   {1, -1, 0, 0, false},
        {4, 2, 9, 0, false}, {-1, 3, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreferSecondFolder(c.first, c.second, c.v1, c.v2), c.second_)
            << c.first << " " << c.second << " " << c.v1 << " " << c.v2;
}

// The whole choice: the logger's record names its queue files, and the polls decide.
TEST(PollexFolderChoiceTest, AddRequestWritesWhereThePollingProgramIsFree) {
    // Each folder gets an "allusers" subfolder, where the request file is written.
    vt_test::ScratchFolder first, second;
    first.Sub("allusers");
    second.Sub("allusers");
    LoggerSetupRecord record;
    const char name[] = "Pump 7";
    // sizeof copies the terminating NUL as well, so the stored polling name ends cleanly.
    std::memcpy(record.bytes.data() + LoggerSetupRecord::kPollingGroup + LoggerSetupRecord::kPollingName,
                name, sizeof name);
    rectest::StoreWriter()
        .Record("ZONE1LOC1", rectest::Bytes(record.bytes.begin(), record.bytes.end()))
        .Write(first.Path().string());
    // The database is read from the first folder, and the second folder is turned on in the
    // configuration.
    CSuiteConfig config(ComPortSources{first.Path().string(), "/nonexistent"});
    config.GetRecord().SetU8(SuiteConfigRecord::secondDataFolderUsed, 1);
    ASSERT_TRUE(config.GetRecord().SetText(SuiteConfigRecord::secondDataFolder, second.Path().string()));
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);

    PollexRequestFields f;
    f.type = PollexRequest::kTypeText;
    f.requestText = "ZONE1LOC1";
    f.telephone = "123";
    // No queue at the first folder, state 2 at the second: the second gets it.
    vt_test::WriteFile(second.File("POLXPump_7.PLS"), QueueImage(2, 0));
    CPollexRequestFile file(first.Path().string(), 0, 0, &config);
    ASSERT_EQ(file.AddRequest(f, true), 1);
    EXPECT_EQ(file.LastWrittenFolder(), second.Path().string());
    // Three polls of the first folder with a 50 ms sleep between each pair.
    EXPECT_EQ(sleeper.Sleeps(), (std::vector<std::int64_t>{50, 50}))
        << "the first folder's idle answer is polled three times";

    // Without the comparison, or for a logger the database does not know, the first folder.
    ASSERT_EQ(file.AddRequest(f, false), 1);
    EXPECT_EQ(file.LastWrittenFolder(), first.Path().string());
    f.requestText = "UNKNOWN";
    ASSERT_EQ(file.AddRequest(f, true), 1);
    EXPECT_EQ(file.LastWrittenFolder(), first.Path().string());
    // The request written by the first add is still in the second folder.
    EXPECT_TRUE(std::filesystem::exists(second.File("allusers/remoterequest.001")));
}

}  // namespace
