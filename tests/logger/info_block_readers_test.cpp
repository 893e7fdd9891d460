// The reply blocks read from capture files: binary address ranges for the binary-protocol
// loggers, Intel HEX records with their end record for the others.
#include "logger/info_block_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "info_capture_files.h"
#include "logger/logger_info.h"

namespace infotest {
namespace {

// Fills n bytes with i * 11 + seed, cut to a byte, so that a block shifted, cut short or mixed
// with another fails the comparison. For example, n = 3 and seed 1 gives 1, 12, 23, and index 24
// gives 265, stored as 9. A different seed gives different contents at the same length.
Bytes Pattern(std::size_t n, unsigned seed = 1) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 11 + seed);
    return b;
}

// A type 12 setup block with or without the binary flag.
Bytes SetupBlock(bool binary) {
    // Every byte except the flags byte stays zero, so the readers' choice between a binary range
    // and HEX records rests on that one byte.
    Bytes b(LoggerInfoImage::kSetupBlockSize, 0);
    b[LoggerInfoImage::kSetupFlags] = binary ? 0x01 : 0x00;
    return b;
}

using Reader = std::function<InfoBlock(CLoggerLink&, int, std::span<const std::uint8_t>, const char*)>;

TEST(InfoBlockReaders, BinaryLoggersAnswerExactRangesOthersRecords) {
    struct Case {
        const char* name;
        Reader read;
        std::size_t size;
    };
    // Each reader with the exact block size it must return. The level reader is wrapped in a
    // lambda that fixes the channel count at 2, so it fits the common Reader signature.
    const std::vector<Case> cases = {
        {"telephone", ReadTelephoneBlock, 256},
        {"alarm table", ReadAlarmTableBlock, 64},
        {"exceedance", ReadExceedanceBlock, 128},
        {"min/max", ReadMinMaxBlock, 256},
        {"occurrence", ReadOccurrenceBlock, 80},
        {"level, two channels",
         [](CLoggerLink& l, int t, std::span<const std::uint8_t> s, const char* f) {
             return ReadLevelBlock(l, t, 2, s, f);
         },
         24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new rig with its own scratch folder, so the files of one reader never
        // reach the next.
        CaptureRig rig;
        const Bytes data = Pattern(c.size);
        const Bytes binary = SetupBlock(true), ascii = SetupBlock(false);
        // Binary: the range from its first byte, exactly the block.
        const std::string range = rig.Capture(BlockCapture(data), "range.dec");
        // Type 12 with the binary flag reads the range capture as exactly the block.
        EXPECT_EQ(c.read(rig.link, 12, binary, range.c_str()), InfoBlock(data));
        // The same file is refused when the setup block says ASCII, so the flag, not the file,
        // chooses the format.
        EXPECT_EQ(c.read(rig.link, 12, ascii, range.c_str()), std::nullopt);
        Bytes longer = data;
        longer.push_back(0x55);
        const std::string tooLong = rig.Capture(BlockCapture(longer), "long.dec");
        // One byte past the block size is refused, so the range must match the size exactly.
        EXPECT_EQ(c.read(rig.link, 12, binary, tooLong.c_str()), std::nullopt);
        // Records: the end record is required.
        const std::string records = rig.Capture(HexCapture(data), "records.dec");
        EXPECT_EQ(c.read(rig.link, 12, ascii, records.c_str()), InfoBlock(data));
        // Type 1 reads the records even though its setup flag says binary, so in these cases the
        // flag only counts for type 12.
        EXPECT_EQ(c.read(rig.link, 1, binary, records.c_str()), InfoBlock(data));
        // A binary type 12 refuses the HEX records, although the data is complete.
        EXPECT_EQ(c.read(rig.link, 12, binary, records.c_str()), std::nullopt);
        const std::string noEnd = rig.Capture(HexCapture(data, false), "noend.dec");
        // The records hold all the data but have no end record, and that alone gets them refused.
        EXPECT_EQ(c.read(rig.link, 12, ascii, noEnd.c_str()), std::nullopt);
        const std::string shortRecords = rig.Capture(HexCapture(Pattern(c.size - 1)), "short.dec");
        // One byte short of the size is refused, even with the end record present.
        EXPECT_EQ(c.read(rig.link, 12, ascii, shortRecords.c_str()), std::nullopt);
        // A name with no file behind it gives no block.
        EXPECT_EQ(c.read(rig.link, 12, ascii, "missing.dec"), std::nullopt);
    }
}

// The expected sizes show that type 56 and type 10 take 12 bytes per channel (56 × 2 is 24, 10 ×
// 16 is 192). The other listed types take 48 bytes whatever the count, even 0. The counts -1 and
// 256 are refused.
TEST(InfoBlockReaders, LevelBlockSizeByTypeAndCount) {
    struct Case {
        int type;
        int count;
        std::size_t size;  // 0: refused
    };
    const std::vector<Case> cases = {
        {56, 2, 24}, {56, 1, 12}, {13, 2, 48},   {67, 1, 48}, {68, 16, 48},
        {69, 0, 48}, {72, 3, 48}, {10, 16, 192}, {56, -1, 0}, {56, 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " x " + std::to_string(c.count));
        CaptureRig rig;
        // Refused cases still get a 12-byte capture, so their refusal comes from the count and not
        // from missing data.
        const Bytes data = Pattern(c.size == 0 ? 12 : c.size);
        const std::string file = rig.Capture(HexCapture(data));
        // An empty setup span, with none of these types being 12, sends every case down the HEX
        // record path.
        const InfoBlock got = ReadLevelBlock(rig.link, c.type, c.count, {}, file.c_str());
        if (c.size == 0) {
            EXPECT_EQ(got, std::nullopt);
        } else {
            EXPECT_EQ(got, InfoBlock(data));
        }
    }
}

TEST(InfoBlockReaders, CommentBlockFallsBackToTheShortComment) {
    CaptureRig rig;
    const Bytes full = Pattern(144);
    const std::string whole = rig.Capture(HexCapture(full), "whole.dec");
    EXPECT_EQ(ReadCommentBlock(rig.link, 1, {}, whole.c_str()), InfoBlock(full));

    // Only the short comment: a 144-byte block whose long comment is empty.
    const Bytes part = Pattern(16, 7);
    const std::string shortOnly = rig.Capture(HexCapture(part), "short.dec");
    // Only the first 16 bytes are answered. The reader still returns a full 144-byte block, with
    // the 16 bytes at its head.
    const InfoBlock got = ReadCommentBlock(rig.link, 1, {}, shortOnly.c_str());
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), 144u);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), got->begin()));
    EXPECT_TRUE(std::all_of(got->begin() + 16, got->end(), [](std::uint8_t b) { return b == 0; }));

    // Less than the short comment, or more than it and less than the whole block (the block's
    // last records lost on the line): no comment is read.
    for (const std::size_t answered : {10u, 17u, 100u, 143u}) {
        // 10 is short of the 16-byte short comment, and 17, 100 and 143 are partial blocks. Only
        // 16 and 144 bytes are accepted.
        SCOPED_TRACE(answered);
        const std::string file = rig.Capture(HexCapture(Pattern(answered, 7)), "part.dec");
        EXPECT_EQ(ReadCommentBlock(rig.link, 1, {}, file.c_str()), std::nullopt);
    }

    // Binary loggers: the exact range, no fallback.
    const Bytes binary = SetupBlock(true);
    const std::string range = rig.Capture(BlockCapture(full), "range.dec");
    EXPECT_EQ(ReadCommentBlock(rig.link, 12, binary, range.c_str()), InfoBlock(full));
    const std::string shortRange = rig.Capture(BlockCapture(Pattern(16)), "shortrange.dec");
    // A 16-byte range is refused: binary type 12 loggers get no short-comment fallback.
    EXPECT_EQ(ReadCommentBlock(rig.link, 12, binary, shortRange.c_str()), std::nullopt);
}

TEST(InfoBlockReaders, FixedReaders) {
    CaptureRig rig;
    const Bytes diff = Pattern(32);
    // The differential block is read from binary records and must be exactly 32 bytes; 33 is
    // refused.
    EXPECT_EQ(ReadDifferentialBlock(rig.link, rig.Capture(BlockCapture(diff), "d.dec").c_str()),
              InfoBlock(diff));
    EXPECT_EQ(ReadDifferentialBlock(rig.link, rig.Capture(BlockCapture(Pattern(33)), "d2.dec").c_str()),
              std::nullopt);

    const Bytes quarter = Pattern(1344);
    // The quarter-hour block comes from HEX records of 1344 bytes and, like the others, needs the
    // end record.
    EXPECT_EQ(CLoggerInfo::ReadQuarterHourBlock(rig.link, rig.Capture(HexCapture(quarter), "q.dec").c_str()),
              InfoBlock(quarter));
    EXPECT_EQ(CLoggerInfo::ReadQuarterHourBlock(rig.link,
                                                rig.Capture(HexCapture(quarter, false), "q2.dec").c_str()),
              std::nullopt);

    const Bytes hourly = Pattern(2 * 672);
    const std::string h = rig.Capture(BlockCapture(hourly), "h.dec");
    // The hourly profile is sized by its channel count, 672 bytes each. With 2 channels the 1344
    // bytes match, while 1 channel (672) and -2 are refused.
    EXPECT_EQ(CLoggerInfo::ReadHourlyProfileBlock(rig.link, 2, h.c_str()), InfoBlock(hourly));
    EXPECT_EQ(CLoggerInfo::ReadHourlyProfileBlock(rig.link, 1, h.c_str()), std::nullopt);
    EXPECT_EQ(CLoggerInfo::ReadHourlyProfileBlock(rig.link, -2, h.c_str()), std::nullopt);
}

}  // namespace
}  // namespace infotest
