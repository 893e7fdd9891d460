// Escaped memory exchanges end to end: the 1662-byte status area read in four parts, and a
// memory write read back, each clean and under every scripted fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/exchange_fixture.h"
#include "e2e/fault_case.h"
#include "loggersim/logger_image.h"

namespace e2e {
namespace {

constexpr int kTimeout = 1;
constexpr int kStatusAreaSize = 1662;

Bytes ExpectedStatusArea() {
    sim::Bytes out;
    sim::LoggerImage::Defaults(14).ReadMemory(LOGGER_STATUS_AREA_ADDR, kStatusAreaSize, out);
    return out;
}

class MemoryRead : public testing::TestWithParam<FaultCase> {};

TEST_P(MemoryRead, EndsWithItsResult) {
    const FaultCase& c = GetParam();
    Exchange ex(Joined({"--type", "14"}, c.simArgs), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    ex.Link().Arm();
    EXPECT_EQ(ex.Finish(ex.Link().RequestStatusArea(14), c.maxMs), c.result);
    Bytes got(kStatusAreaSize);
    const int rc = ex.Link().ReadCaptureBlocks(got.data(), kStatusAreaSize);
    ExpectCapture(c, rc, got, ExpectedStatusArea());
    if (c.dataIntact) {
        EXPECT_EQ(ex.Link().MemoryPartsSent(), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MemoryRead,
    testing::Values(FaultCase{"Clean", {}, LINK_OK, true, 5000},
                    // A bad reply ends the transfer: no further part is asked for.
                    FaultCase{"BadCheck", Faults({"bad-check:2"}), LINK_CHECKSUM_ERROR, false, 5000},
                    // A reply sent twice: the copy is drained, never taken as the next part's reply
                    // (at 9600 too: MemoryExchange.RepeatedReplyAt9600).
                    FaultCase{"RepeatReply", Faults({"repeat-record:1:0"}), LINK_OK, true, 5000},
                    FaultCase{"MissingReply", Faults({"missing-block:3"}), LINK_TIMEOUT, false, 5000},
                    FaultCase{"Noise", Faults({"noise:1:0"}), LINK_OK, true, 5000},
                    FaultCase{"Nuls", Faults({"nul:1:0"}), LINK_OK, true, 5000},
                    // An ESC at the end of one read, the complemented byte in the next.
                    FaultCase{"SplitEscape", Faults({"split-escape:1:4"}), LINK_OK, true, 6000},
                    FaultCase{"SlowBytes", Faults({"slow-bytes:2"}), LINK_TIMEOUT, false, 10000},
                    FaultCase{"Silence", Faults({"silence"}), LINK_TIMEOUT, false, 4000}),
    CaseName);

// At 9600 baud each 500-byte reply takes half a second to arrive.
TEST(MemoryExchange, ReadAt9600) {
    Exchange ex({"--type", "14"}, 1, kTimeout, 9600);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    ex.Link().Arm();
    ASSERT_EQ(ex.Finish(ex.Link().RequestStatusArea(14), 8000), LINK_OK);
    Bytes got(kStatusAreaSize);
    ASSERT_EQ(ex.Link().ReadCaptureBlocks(got.data(), kStatusAreaSize), 0);
    EXPECT_EQ(got, ExpectedStatusArea());
}

// The same at 9600, where each reply and its copy take half a second each: the copy is drained
// once the reply is in, never taken as the next part's reply.
TEST(MemoryExchange, RepeatedReplyAt9600) {
    Exchange ex({"--type", "14", "--fault", "repeat-record:1:0"}, 1, kTimeout, 9600);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    ex.Link().Arm();
    ASSERT_EQ(ex.Finish(ex.Link().RequestStatusArea(14), 12000), LINK_OK);
    EXPECT_EQ(ex.Link().MemoryPartsSent(), 4);
    Bytes got(kStatusAreaSize);
    ASSERT_EQ(ex.Link().ReadCaptureBlocks(got.data(), kStatusAreaSize), 0);
    EXPECT_EQ(got, ExpectedStatusArea());
}

// The logger's first reply trickles in, a byte every 5 ms (2.5 s for the frame): starting the
// read must return while it still arrives, the ticks taking it in piece by piece, not one call
// reading until the line falls silent.
TEST(MemoryExchange, StartReturnsWhileTheReplyStillArrives) {
    Exchange ex({"--type", "14", "--fault", "slow-bytes:1", "--slow-byte-ms", "5"}, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    ex.Link().Arm();
    const int started = ex.Link().RequestStatusArea(14);
    EXPECT_EQ(ex.Link().CurrentState(), STATE_MEMORY_REPLY)
        << "the reply was read whole before the start returned";
    EXPECT_EQ(ex.Finish(started, 8000), LINK_OK);
    Bytes got(kStatusAreaSize);
    EXPECT_EQ(ex.Link().ReadCaptureBlocks(got.data(), kStatusAreaSize), 0);
}

TEST(MemoryExchange, WriteIsReadBack) {
    Exchange ex({"--type", "15"}, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    // Bytes that must be escaped (LF, CR, ESC), at an address whose low byte is LF as well.
    const Bytes record = {0x01, 0x0A, 0x0D, 0x1B, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0x41};
    ex.Link().Arm();
    ASSERT_EQ(
        ex.Finish(ex.Link().SendMemoryCommand(CLoggerConnection::kMemWrite, record.data(),
                                              static_cast<std::int32_t>(record.size()), 0x43FB0A, 1, 100),
                  5000),
        LINK_OK);
    ex.Link().Arm();
    ASSERT_EQ(ex.Finish(ex.Link().RequestAlarmArea(15, 0, 0x43FB0A, 12, 0), 5000), LINK_OK);
    Bytes got(12);
    ASSERT_EQ(ex.Link().ReadCaptureBlocks(got.data(), 12), 0);
    EXPECT_EQ(got, record);
}

TEST(MemoryExchange, WriteWithABadReplyFails) {
    Exchange ex({"--type", "15", "--fault", "bad-check"}, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    const Bytes record(32, 0x55);
    ex.Link().Arm();
    EXPECT_EQ(ex.Finish(ex.Link().SendMemoryCommand(CLoggerConnection::kMemWrite, record.data(), 32, 0x43FB00,
                                                    1, 100),
                        5000),
              LINK_CHECKSUM_ERROR);
}

}  // namespace
}  // namespace e2e
