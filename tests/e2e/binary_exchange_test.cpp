// Binary block exchanges end to end: a download acknowledged block by block, and the "W"
// block write read back, each clean and under every scripted fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/exchange_fixture.h"
#include "e2e/fault_case.h"
#include "e2e/settings_blocks.h"
#include "loggersim/logger_image.h"

namespace e2e {
namespace {

constexpr int kTimeout = 1;

// The stream of data bytes in the decoded capture, checked to be exactly n bytes long.
Bytes ReadStream(LinkHost& link, int n, int* rc) {
    Bytes data(static_cast<std::size_t>(n));
    std::int32_t extra = 0;
    *rc = link.ReadCaptureAddressRange(data.data(), n, true, nullptr, false, nullptr, 0, &extra);
    return data;
}

// Size of the decoded file after a download of `total` bytes in the blocks of the case's
// --block-size (100 unless the case sets it): one record a block and one for the end block.
std::uintmax_t StoredSize(const std::vector<std::string>& simArgs, int total) {
    int blockSize = 100;
    for (std::size_t i = 0; i + 1 < simArgs.size(); ++i)
        if (simArgs[i] == "--block-size") blockSize = std::stoi(simArgs[i + 1]);
    std::uintmax_t size = 264;
    for (int at = 0; at < total; at += blockSize) size += std::min(blockSize, total - at) > 255 ? 8201 : 264;
    return size;
}

class BinaryDownload : public testing::TestWithParam<FaultCase> {};

// The information block of a type 56 logger: a 12-byte head and 426 bytes, with bytes that
// need DLE escaping, in blocks of 100 (five data blocks and the end block).
TEST_P(BinaryDownload, EndsWithItsResult) {
    const FaultCase& c = GetParam();
    Exchange ex(Joined({"--type", "56", "--block-size", "100"}, c.simArgs), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = BinaryRead('H', {0x00}, kTimeout);
    EXPECT_EQ(ex.Run(r.Get(), c.maxMs), c.result);
    const Bytes expected = sim::LoggerImage::Defaults(56).BinaryRead('H', {});
    ASSERT_EQ(expected.size(), 438u);
    int rc = -1;
    const Bytes got = ReadStream(ex.Link(), 438, &rc);
    ExpectCapture(c, rc, got, expected);
    if (c.dataIntact) {
        // Each block stored once, the end block too: 264-byte records, 8201 for a long block.
        EXPECT_EQ(std::filesystem::file_size(ex.Link().DecodedFileName()), StoredSize(c.simArgs, 438));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BinaryDownload,
    testing::Values(
        FaultCase{"Clean", {}, LINK_OK, true, 5000},
        FaultCase{"LongBlocks", {"--block-size", "300"}, LINK_OK, true, 5000},
        // NAK for the block's address; the logger sends it again.
        FaultCase{"BadCheck", Faults({"bad-check:2"}), LINK_OK, true, 5000},
        // Every block spoilt, and the logger sends it again after every NAK: the link refuses it
        // four times and ends.
        FaultCase{"BadCheckForEver", Faults({"bad-check:1:0", "stubborn"}), LINK_CHECKSUM_ERROR, false, 4000},
        // Sent twice: ACK for the expected address, stored once; the next block clears the result.
        FaultCase{"RepeatBlock", Faults({"repeat-record:2"}), LINK_OK, true, 5000},
        FaultCase{"RepeatLastBlock", Faults({"repeat-record:5"}), LINK_OK, true, 5000},
        // A gap after two good blocks: NAK for the expected address, the logger goes back to it.
        FaultCase{"MissingBlock", Faults({"missing-block:3"}), LINK_OK, true, 5000},
        // The logger sends block 2 for ever, whatever the answer, and sooner than the link's
        // time-out of silence: each copy is acknowledged again until the link has taken as many
        // as it allows, then the request ends.
        FaultCase{"StuckBlock", Joined(Faults({"stuck:2"}), {"--ack-timeout", "300"}), LINK_DUPLICATE_BLOCK,
                  false, 4000},
        // The whole reply again from its first block where the end block should come: that
        // block is taken where the stream has reached, the block after it is refused, and the
        // logger, refused, gives up: the sequence error stays.
        FaultCase{"Replay", Faults({"replay"}), LINK_SEQUENCE_ERROR, false, 5000},
        FaultCase{"Noise", Faults({"noise:1:0"}), LINK_OK, true, 5000},
        FaultCase{"Nuls", Faults({"nul:1:0"}), LINK_OK, true, 5000},
        // A DLE at the end of one read, the byte it escapes in the next.
        FaultCase{"SplitEscape", Faults({"split-escape:1:3"}), LINK_OK, true, 6000},
        FaultCase{"SlowBytes", Faults({"slow-bytes:2"}), LINK_TIMEOUT, false, 10000},
        // Every block trickles in a byte every 3 ms, over many reads and ticks, well within the guard.
        FaultCase{"Trickle", Joined(Faults({"slow-bytes:1:0"}), {"--slow-byte-ms", "3"}), LINK_OK, true,
                  8000},
        FaultCase{"Silence", Faults({"silence"}), LINK_TIMEOUT, false, 4000}),
    CaseName);

// After a cancel every block is answered with NAK; the third acknowledgement ends the request.
TEST(BinaryExchange, CancelEndsTheDownload) {
    Exchange ex({"--type", "56", "--block-size", "40"}, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = BinaryRead('H', {0x00}, kTimeout);
    EXPECT_EQ(ex.Run(r.Get(), 4000, 4), LINK_CANCELLED);
    int rc = -1;
    ReadStream(ex.Link(), 438, &rc);
    EXPECT_NE(rc, 0);
}

// At 9600 baud a block of 250 bytes takes a quarter of a second: frames arrive over several
// reads and ticks.
TEST(BinaryExchange, DownloadAt9600) {
    Exchange ex({"--type", "56", "--block-size", "250"}, 1, kTimeout, 9600);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = BinaryRead('H', {0x00}, kTimeout);
    ASSERT_EQ(ex.Run(r.Get(), 6000), LINK_OK);
    int rc = -1;
    EXPECT_EQ(ReadStream(ex.Link(), 438, &rc), sim::LoggerImage::Defaults(56).BinaryRead('H', {}));
    EXPECT_EQ(rc, 0);
}

TEST(BinaryExchange, WWriteIsReadBack) {
    Exchange ex({"--type", "56"}, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    // Text with bytes the frame must escape (0x10, 0x16) in the payload.
    Request w = BinaryWrite(CommentBlocks("RESERVOIR \x10\x16 N", "long comment"), kTimeout, 100);
    ASSERT_EQ(ex.Run(w.Get(), 10000), LINK_OK);

    Request r = BinaryRead('C', {}, kTimeout);
    ASSERT_EQ(ex.Run(r.Get(), 5000), LINK_OK);
    int rc = -1;
    const Bytes got = ReadStream(ex.Link(), 144, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::string(got.begin(), got.begin() + 16), "RESERVOIR \x10\x16 N  ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data()) + 16), "long comment");
}

class BinaryWriteFault : public testing::TestWithParam<FaultCase> {};

TEST_P(BinaryWriteFault, EndsWithItsResult) {
    const FaultCase& c = GetParam();
    Exchange ex(Joined({"--type", "56"}, c.simArgs), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request w = BinaryWrite(CommentBlocks("X", "Y"), kTimeout, 100);
    EXPECT_EQ(ex.Run(w.Get(), c.maxMs), c.result);
}

INSTANTIATE_TEST_SUITE_P(Faults, BinaryWriteFault,
                         testing::Values(
                             // The logger refuses the frame: NAK stays the result when no ACK follows.
                             FaultCase{"Nak", Faults({"nak"}), LINK_NAK, false, 10000},
                             FaultCase{"Silence", Faults({"silence"}), LINK_TIMEOUT, false, 6000}),
                         CaseName);

}  // namespace
}  // namespace e2e
