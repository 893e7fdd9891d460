// The connection's requests as the loggers of each command set answer them: each row starts
// one request operation for a logger type and reads back what the simulated logger of that
// type sends for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/exchange_fixture.h"
#include "e2e/settings_blocks.h"
#include "loggersim/logger_image.h"

namespace e2e {
namespace {

// Time-out handed to every Exchange below, together with the simulated logger's arguments and the
// value 1.
constexpr int kTimeout = 2;

Bytes InfoBlock(bool binary) {
    Bytes b(7928, 0);
    b[55] = binary ? 0x01 : 0x00;
    return b;
}

// Chooses how the reply is read out of the decoded capture: as records for the ASCII and plain
// sets, as an address range of blocks for the binary sets.
enum class Reader { kRecords, kBlocks };

// One table row: `name` becomes the test name, `type` goes to the simulator as --type, `start`
// begins the request on the connection and returns the result that Finish waits on, `expected`
// builds the reply from a logger image of that type, and `reader` picks the capture reader.
struct CommandCase {
    const char* name;
    int type;
    std::function<int(CLoggerConnection&)> start;
    std::function<Bytes(sim::LoggerImage&)> expected;
    Reader reader;
};

// Names the instantiated tests after the row, so every row's name must be unique and usable as a
// gtest test name.
std::string CaseName(const testing::TestParamInfo<CommandCase>& info) {
    return info.param.name;
}

// Reads exactly `n` bytes through the chosen reader into a buffer of that size. The status goes to
// `*rc` and `extra` is dropped. The buffer comes back whatever the status, so callers check `rc`
// themselves.
Bytes ReadBack(LinkHost& link, Reader reader, int n, int* rc) {
    Bytes got(static_cast<std::size_t>(n));
    std::int32_t extra = 0;
    *rc = reader == Reader::kRecords
              ? link.ReadCaptureRecords(got.data(), n, true)
              : link.ReadCaptureAddressRange(got.data(), n, true, nullptr, false, nullptr, 0, &extra);
    return got;
}

class CommandSet : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandSet, LoggerAnswersTheRequest) {
    const CommandCase& c = GetParam();
    Exchange ex({"--type", std::to_string(c.type)}, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    // Arm comes before the request is started. Every request in this file is armed the same way
    // before Finish runs it to its end, within a limit of 20000.
    ex.Link().Arm();
    ASSERT_EQ(ex.Finish(c.start(ex.Link()), 20000), LINK_OK);
    // The expected bytes come from a fresh default image of the same type as the simulator was
    // started with, so the comparison holds only while the simulator answers from those defaults.
    sim::LoggerImage img = sim::LoggerImage::Defaults(c.type);
    const Bytes expected = c.expected(img);
    // An empty expectation would turn the read below into a zero-length comparison that passes
    // trivially.
    ASSERT_FALSE(expected.empty());
    int rc = -1;
    EXPECT_EQ(ReadBack(ex.Link(), c.reader, static_cast<int>(expected.size()), &rc), expected);
    EXPECT_EQ(rc, 0);
}

// Thin wrappers that keep the table's lambdas short. The letter and digit or parameter bytes are
// the ones the simulated logger is asked for.
Bytes Ascii(sim::LoggerImage& img, char letter, int digit = 0) {
    return img.AsciiRead(letter, digit);
}
Bytes Binary(sim::LoggerImage& img, char letter, Bytes params = {}) {
    return img.BinaryRead(letter, params);
}

// Built once, before the tests run. The table's lambdas use them as globals, without capturing
// them.
const Bytes kAsciiBlock = InfoBlock(false);
const Bytes kBinaryBlock = InfoBlock(true);
using R = Reader;
using C = CLoggerConnection;

// Rows pair a request with the reply letter it should produce. MinMax with 2 expects 'M' with
// digit 2, and profile 7 expects 'p' with 7. Binary profile 3 is expected as parameter byte 0x04.
// Requests that need no information block pass an empty one.
INSTANTIATE_TEST_SUITE_P(
    Requests, CommandSet,
    testing::Values(
        CommandCase{"Ascii10Telephone", 1, [](C& l) { return l.RequestTelephoneBlock(1, kAsciiBlock); },
                    [](auto& i) { return Ascii(i, 'T'); }, R::kRecords},
        CommandCase{"Ascii10MinMax", 2, [](C& l) { return l.RequestMinMaxBlock(2, 2); },
                    [](auto& i) { return Ascii(i, 'M', 2); }, R::kRecords},
        CommandCase{"Ascii20Levels", 3, [](C& l) { return l.RequestLevelBlock(3, kAsciiBlock); },
                    [](auto& i) { return Ascii(i, 'R'); }, R::kRecords},
        CommandCase{"Ascii20Profile", 50, [](C& l) { return l.RequestProfileBlock(50, 7, kAsciiBlock); },
                    [](auto& i) { return Ascii(i, 'p', 7); }, R::kRecords},
        CommandCase{"Ascii50Info", 49,
                    [](C& l) { return l.RequestInfoBlock(49, kAsciiBlock, false, 0, false); },
                    [](auto& i) { return Ascii(i, 'h'); }, R::kRecords},
        CommandCase{"Ascii40Info", 53,
                    [](C& l) { return l.RequestInfoBlock(53, kAsciiBlock, false, 0, false); },
                    [](auto& i) { return Ascii(i, 'h'); }, R::kRecords},
        CommandCase{"Plain10Info", 57, [](C& l) { return l.RequestInfoBlock(57, {}, false, 0, false); },
                    [](auto& i) { return Ascii(i, 'H'); }, R::kRecords},
        CommandCase{"Ascii10Unacknowledged", 145,
                    [](C& l) { return l.RequestInfoBlock(145, {}, false, 0, false); },
                    [](auto& i) { return Ascii(i, 'H'); }, R::kRecords},
        CommandCase{"BinaryTelephone", 56, [](C& l) { return l.RequestTelephoneBlock(56, kBinaryBlock); },
                    [](auto& i) { return Binary(i, 'T'); }, R::kBlocks},
        CommandCase{"BinaryProfile", 56, [](C& l) { return l.RequestProfileBlock(56, 3, kBinaryBlock); },
                    [](auto& i) { return Binary(i, 'P', {0x04}); }, R::kBlocks},
        CommandCase{"BinaryInfo", 66, [](C& l) { return l.RequestInfoBlock(66, {}, false, 0, false); },
                    [](auto& i) { return Binary(i, 'H'); }, R::kBlocks},
        CommandCase{"Binary10Info", 10, [](C& l) { return l.RequestInfoBlock(10, {}, false, 0, false); },
                    [](auto& i) { return Binary(i, 'H'); }, R::kBlocks},
        CommandCase{"Binary71Comment", 71, [](C& l) { return l.RequestCommentBlock(71, {}); },
                    [](auto& i) { return Binary(i, 'C'); }, R::kBlocks},
        CommandCase{"Binary75Unacknowledged", 75,
                    [](C& l) { return l.RequestInfoBlock(75, {}, false, 0, false); },
                    [](auto& i) { return Binary(i, 'h'); }, R::kBlocks},
        CommandCase{"Binary58Info", 58, [](C& l) { return l.RequestInfoBlock(58, {}, false, 0, false); },
                    [](auto& i) { return Binary(i, 'H'); }, R::kBlocks},
        CommandCase{"Binary81Info", 81, [](C& l) { return l.RequestInfoBlock(81, {}, false, 0, false); },
                    [](auto& i) { return Binary(i, 'h'); }, R::kBlocks}),
    CaseName);

// The ASCII upload: "Z" with the blocks, the closing command, then the comment read back.
TEST(CommandSetWrites, AsciiUploadIsClosedAndReadBack) {
    // Runs the whole upload once for type 1 and once for type 3. SCOPED_TRACE tags any failure
    // with the type that produced it.
    for (const int type : {1, 3}) {
        SCOPED_TRACE(type);
        Exchange ex({"--type", std::to_string(type)}, 1, kTimeout);
        ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
        const Bytes blocks = CommentBlocks("NORTH TANK", "inlet main");
        ex.Link().Arm();
        // The type is narrowed to one byte for the write and for the closing command; both values
        // used here fit.
        ASSERT_EQ(ex.Finish(ex.Link().WriteSettingsBlock(static_cast<std::uint8_t>(type), blocks), 20000),
                  LINK_OK);
        ex.Link().Arm();
        EXPECT_EQ(ex.Finish(ex.Link().SendUploadEnd(static_cast<std::uint8_t>(type)), 20000), LINK_OK);
        if (type == 3) continue;  // the "20" set has no comment block to read
        ex.Link().Arm();
        // Reached only for type 1, so the comment request is made for type 1 with the ASCII
        // information block.
        ASSERT_EQ(ex.Finish(ex.Link().RequestCommentBlock(1, kAsciiBlock), 20000), LINK_OK);
        int rc = -1;
        // Reads back 144 bytes of the comment block and checks only its first 10, where the short
        // comment starts.
        const Bytes got = ReadBack(ex.Link(), Reader::kRecords, 144, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(std::string(got.begin(), got.begin() + 10), "NORTH TANK");
    }
}

// The binary upload: "W" with a block-write frame, then the comment read back.
TEST(CommandSetWrites, BinaryBlockWriteIsReadBack) {
    Exchange ex({"--type", "56"}, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    const Bytes payload = CommentBlocks("SOUTH \x10\x16", "long");
    std::vector<std::uint8_t> frame;
    // The frame is built in three steps that share `pos` and `count`: begin, append the payload
    // with its stuffing, then finish. Finish reports where the finished frame starts and how long
    // it is.
    std::int32_t pos = CLoggerLink::BeginBinaryFrame(frame, 2500);
    std::int32_t count = 0, start = 0, length = 0;
    CLoggerLink::AppendStuffedBytes(frame, &pos, payload.data(), static_cast<std::int32_t>(payload.size()),
                                    &count);
    ASSERT_TRUE(CLoggerLink::FinishBinaryFrame(frame, pos, count, &start, &length, false));
    ex.Link().Arm();
    // Only the span reported by FinishBinaryFrame is written, not the whole buffer.
    const std::span<const std::uint8_t> written(frame.data() + start, static_cast<std::size_t>(length));
    ASSERT_EQ(ex.Finish(ex.Link().WriteBinaryBlock(written), 20000), LINK_OK);
    ex.Link().Arm();
    ASSERT_EQ(ex.Finish(ex.Link().RequestCommentBlock(56, kBinaryBlock), 20000), LINK_OK);
    int rc = -1;
    const Bytes got = ReadBack(ex.Link(), Reader::kBlocks, 144, &rc);
    EXPECT_EQ(rc, 0);
    // The DLE and SYN bytes are stuffed in the frame, yet they must come back unescaped within the
    // first 8 bytes.
    EXPECT_EQ(std::string(got.begin(), got.begin() + 8), "SOUTH \x10\x16");
}

}  // namespace
}  // namespace e2e
