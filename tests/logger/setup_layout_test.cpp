/*
 * Tests CSetupLayout, whose static functions read and write an information block according to a
 * logger type number. They cover folding channels onto slots, decoding the clock, recording mode,
 * channel kinds, integer and float scaling and the channel enable map, plus the bounds-checked
 * setup_bytes helpers. Blocks are built from zeros with a few bytes set, or from seeded random
 * bytes, and each table case pairs a type with the offsets expected to matter. Several tests pass
 * a span shorter than the block to check that reads past its end give zero and writes past it are
 * dropped. Some calls also take a LoggerSetupRecord, which certain types consult.
 */
#include "logger/setup_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/le_bytes.h"
#include "suite/channel_record.h"
#include "suite/logger_setup_record.h"

namespace {

// The whole information block, as callers pass it.
constexpr std::size_t kInfoBlockSize = 7928;
// The setup block alone. Byte 426 is the first byte of the extension, and tests set it to 1 to
// mark the extension valid.
constexpr std::size_t kSetupOnly = 426;

using Byte = std::pair<std::size_t, std::uint8_t>;

// A zero block of the given size with the listed bytes set; at() throws for an offset past the
// size, and a repeated offset keeps its last value.
std::vector<std::uint8_t> Block(std::initializer_list<Byte> bytes, std::size_t size = kInfoBlockSize) {
    std::vector<std::uint8_t> b(size, 0);
    for (auto [off, v] : bytes) b.at(off) = v;
    return b;
}

// Little-endian 16-bit write, low byte first.
void Put16(std::vector<std::uint8_t>& b, std::size_t off, std::uint16_t v) {
    b.at(off) = static_cast<std::uint8_t>(v);
    b.at(off + 1) = static_cast<std::uint8_t>(v >> 8);
}

// Copies the float's native bytes with no bounds check, so off + 4 must not exceed the size.
void PutFloat(std::vector<std::uint8_t>& b, std::size_t off, float v) {
    std::memcpy(b.data() + off, &v, sizeof v);
}

// Takes the engine by reference, so successive calls continue one sequence instead of repeating
// it.
std::vector<std::uint8_t> RandomBlock(std::mt19937& rng, std::size_t size = kInfoBlockSize) {
    std::vector<std::uint8_t> b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

TEST(SetupLayout, FoldChannelBySlotCount) {
    struct Case {
        int type, channel, slot;
    };
    // Four-slot types map channels 4 to 7 onto slots 0 to 3, and channel 9 onto 0. Type 59 keeps
    // channels 0 to 7 and puts channels 8 to 39 four to a slot, (12 − 8) / 4 = 1 and (39 − 8) / 4
    // = 7, while 40 gives 0. Sixteen-slot types give 0 for −1, 16 and 20.
    const Case cases[] = {
        {12, 6, 2},  {12, 3, 3},  {12, 9, 0}, {84, 7, 3}, {14, 5, 1},  {63, 6, 2},   // four slots
        {59, 13, 1}, {59, 40, 0}, {59, 7, 7}, {59, 8, 0}, {59, 39, 7}, {59, 12, 1},  // eight
        {1, 20, 0},  {1, 15, 15}, {11, 5, 5}, {73, 7, 7}, {57, 16, 0}, {1, -1, 0},   // sixteen
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSetupLayout::FoldChannel(c.type, c.channel), c.slot)
            << "type " << c.type << " channel " << c.channel;
}

TEST(SetupLayout, ClockFieldPerType) {
    // 14 March 2026 10:20:30 on the logger clock.
    const std::uint8_t time[6] = {30, 20, 10, 14, 3, 26};
    constexpr std::int64_t kSeconds = 1773483630;
    struct Case {
        int type;
        std::size_t offset;
    };
    // Types are grouped by where their six clock bytes start. Every offset holds the same second,
    // minute, hour, day, month and two-digit year, and each must decode to kSeconds.
    const Case cases[] = {
        {3, 89},  {50, 89}, {7, 12},  {8, 12},  {9, 12},  {49, 12}, {53, 12}, {10, 38}, {58, 38}, {61, 38},
        {62, 38}, {75, 38}, {77, 38}, {11, 46}, {15, 46}, {56, 46}, {63, 46}, {60, 46}, {65, 46}, {69, 46},
        {72, 46}, {73, 46}, {81, 46}, {82, 46}, {84, 46}, {59, 44}, {71, 16}, {1, 4},   {57, 4},  {70, 4},
    };
    for (const Case& c : cases) {
        // Every other byte is zero, so only the clock field can supply the result.
        auto block = Block({});
        std::memcpy(block.data() + c.offset, time, sizeof time);
        std::int64_t seconds = -1;
        EXPECT_TRUE(CSetupLayout::ReadClockSeconds(block, c.type, &seconds));
        EXPECT_EQ(seconds, kSeconds) << "type " << c.type;
    }
    // The seconds byte's flag bit does not count.
    auto flagged = Block({});
    std::memcpy(flagged.data() + 46, time, sizeof time);
    // Bit 7 of the seconds byte must be masked off before decoding.
    flagged[46] |= 0x80;
    std::int64_t seconds = 0;
    CSetupLayout::ReadClockSeconds(flagged, 12, &seconds);
    EXPECT_EQ(seconds, kSeconds);
}

TEST(SetupLayout, ClockAsPlainSeconds) {
    auto b55 = Block({});
    // Type 55 keeps its clock as a little-endian 32-bit count of seconds at offset 9, written here
    // in two 16-bit halves; type 64 keeps it at 8.
    Put16(b55, 9, 0x5678);
    Put16(b55, 11, 0x1234);
    auto b64 = Block({});
    Put16(b64, 8, 0xFFFF);
    Put16(b64, 10, 0xFFFF);
    std::int64_t seconds = 0;
    EXPECT_TRUE(CSetupLayout::ReadClockSeconds(b55, 55, &seconds));
    EXPECT_EQ(seconds, 0x12345678);
    EXPECT_TRUE(CSetupLayout::ReadClockSeconds(b64, 64, &seconds));
    // Read unsigned: all-ones gives 4294967295, not −1.
    EXPECT_EQ(seconds, 0xFFFFFFFFLL);  // unsigned
}

TEST(SetupLayout, ClockOutsideTheSpanIsRefused) {
    // Type 59's clock occupies bytes 44 to 49, so a 49-byte block is one byte short. The read must
    // fail and set seconds to 0 rather than leave −1.
    const auto block = Block({}, 49);  // type 59's clock would end at 50
    std::int64_t seconds = -1;
    EXPECT_FALSE(CSetupLayout::ReadClockSeconds(block, 59, &seconds));
    EXPECT_EQ(seconds, 0);
    // Type 55's clock at 9 needs 13 bytes, so 11 are refused.
    EXPECT_FALSE(
        CSetupLayout::ReadClockSeconds(std::span<const std::uint8_t>(block).first(11), 55, &seconds));
    // Type 1's clock ends at byte 9, well inside 49 bytes.
    EXPECT_TRUE(CSetupLayout::ReadClockSeconds(block, 1, &seconds));
}

TEST(SetupLayout, RecordingModePerType) {
    struct Case {
        const char* legend;
        int type;
        int selector;
        std::size_t offset;
        std::uint8_t value;
        int mode;
    };
    // Two-bit fields turn value 3 into 2 (type 3 with 0x07, type 84 with 0x0C). Types 56 and 63
    // take bits 0–1 for selectors 0 and 2 and bits 2–3 for selector 1. Types 14 and 15 read the
    // whole byte, with 4 giving 2. Type 71 gives 0 for 3, and types 7, 8, 9, 55 and 64 give 2
    // whatever the block holds.
    const Case cases[] = {
        {"3: byte 180, 3 clamps to 2", 3, 0, 180, 0x07, 2},
        {"50: byte 180", 50, 0, 180, 0xFD, 1},
        {"10: byte 196", 10, 0, 196, 0x02, 2},
        {"62: byte 196 low bits only", 62, 0, 196, 0xFC, 0},
        {"56 selector 0: bits 0-1", 56, 0, 270, 0x06, 2},
        {"56 selector 1: bits 2-3", 56, 1, 270, 0x06, 1},
        {"56 selector 2 reads bits 0-1", 56, 2, 270, 0x06, 2},
        {"63 as 56, not always 2", 63, 1, 270, 0x00, 0},
        {"84 selector 1", 84, 1, 270, 0x0C, 2},
        {"73 selector 0", 73, 0, 270, 0x0D, 1},
        {"14: byte 270 whole, 1", 14, 0, 270, 0x01, 1},
        {"15: byte 270 whole, 4 gives 2", 15, 0, 270, 0x04, 2},
        {"14: 0", 14, 1, 270, 0x00, 0},
        {"59 selector 0: byte 208", 59, 0, 208, 0x05, 1},
        {"59 selector 3: byte 1808", 59, 3, 1808, 0x03, 2},
        {"59 selector 1 ignores 208", 59, 1, 208, 0x01, 0},
        {"71: 2", 71, 0, 27, 2, 2},
        {"71: 1", 71, 0, 27, 1, 1},
        {"71: 3 gives 0", 71, 0, 27, 3, 0},
        {"75: byte 100", 75, 0, 100, 0x03, 2},
        {"77: byte 100", 77, 0, 100, 0x01, 1},
        {"7 always 2", 7, 0, 71, 0x00, 2},
        {"8 always 2", 8, 0, 71, 0x00, 2},
        {"9 always 2", 9, 0, 71, 0x00, 2},
        {"55 always 2", 55, 0, 71, 0x00, 2},
        {"64 always 2", 64, 0, 71, 0x00, 2},
        {"others: byte 71", 1, 0, 71, 0x41, 1},
        {"48: byte 71", 48, 0, 71, 0x02, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSetupLayout::GetRecordingMode(Block({{c.offset, c.value}}), c.type, c.selector), c.mode)
            << c.legend;

    // Past a setup block alone, type 59's second field is refused and reads as 0.
    EXPECT_EQ(CSetupLayout::GetRecordingMode(Block({{208, 2}}, kSetupOnly), 59, 1), 0);
}

// One channel-kind case: flag picks the normal (0) or alternative (1) set, bytes lists the only
// non-zero bytes of the block, and kind is the expected result.
struct KindCase {
    const char* legend;
    int type;
    int channel;
    int flag;
    std::vector<Byte> bytes;
    int kind;
};

// Same as Block but from a stored vector, since an initializer_list cannot be built from one at
// run time.
std::vector<std::uint8_t> BlockOf(const std::vector<Byte>& bytes) {
    auto b = Block({});
    for (auto [off, v] : bytes) b.at(off) = v;
    return b;
}

TEST(SetupLayout, ChannelKindPerType) {
    constexpr std::uint8_t kValid = 1;  // extension byte 0
    // For types such as 11, 12, 14, 56, 65 and 73, the kind comes from the type value at 282 +
    // slot. 1, 4 and 0 give 1, and 2, 3 and 6 give 0. 5 gives 0 without a valid extension;
    // otherwise it gives 2 or 3 by the bit of byte 535 indexed by the unfolded channel, and type
    // 81 gives 0 for 5. For types 10 and 61, a count at 257 and a group kind at 256 repeat 32
    // bytes on. Only group kind 1 gives 1, and a channel past every group gives 0.
    const KindCase cases[] = {
        {"3: bit 4 of 22 + s", 3, 2, 0, {{24, 0x10}}, 1},
        {"50: other bits", 50, 2, 0, {{24, 0xEF}}, 0},
        {"7 is 0", 7, 1, 0, {}, 0},
        {"9 is 0", 9, 0, 0, {}, 0},
        {"58 is 0", 58, 0, 0, {}, 0},
        {"71 is 0", 71, 0, 0, {}, 0},
        {"8 is 1", 8, 0, 0, {{71, 0xFF}}, 1},
        {"53 is 1", 53, 3, 0, {{71, 0xFF}}, 1},
        {"75 is 1", 75, 0, 0, {{71, 0xFF}}, 1},
        {"77 is 1", 77, 0, 0, {{71, 0xFF}}, 1},
        {"10: first group", 10, 1, 0, {{257, 2}, {289, 3}, {288, 1}}, 0},
        {"10: second group", 10, 2, 0, {{257, 2}, {289, 3}, {288, 1}}, 1},
        {"61: second group's last", 61, 4, 0, {{257, 2}, {289, 3}, {288, 1}}, 1},
        {"61: past every group", 61, 5, 0, {{257, 2}, {289, 3}, {288, 1}}, 0},
        {"62: group kind 2 is 0", 62, 0, 0, {{257, 1}, {256, 2}}, 0},
        {"12: nibble 1", 12, 1, 0, {{283, 0xF9}}, 1},
        {"12: nibble 2", 12, 1, 0, {{283, 0x02}}, 0},
        {"13: nibble 3", 13, 0, 0, {{282, 0x03}}, 0},
        {"56: nibble 6", 56, 3, 0, {{285, 0x06}}, 0},
        {"65: nibble 4", 65, 0, 0, {{282, 0x04}}, 1},
        {"11: nibble 0", 11, 0, 0, {}, 1},
        {"14: nibble 5, no extension", 14, 0, 0, {{282, 0x05}, {535, 0x01}}, 0},
        {"15: nibble 5, bit clear", 15, 0, 0, {{282, 0x05}, {426, kValid}, {535, 0xFE}}, 2},
        {"72: nibble 5, bit set", 72, 0, 0, {{282, 0x05}, {426, kValid}, {535, 0x01}}, 3},
        {"12: channel 5 folds to 1, bit 5", 12, 5, 0, {{283, 0x05}, {426, kValid}, {535, 0x20}}, 3},
        {"12: channel 1, bit 1 not bit 5", 12, 1, 0, {{283, 0x05}, {426, kValid}, {535, 0x20}}, 2},
        {"73: nibble 5", 73, 2, 0, {{284, 0x05}, {426, kValid}, {535, 0x04}}, 3},
        {"81: nibble 5 is 0", 81, 0, 0, {{282, 0x05}, {426, kValid}, {535, 0x01}}, 0},
        {"84: nibble 1", 84, 0, 0, {{282, 0x01}}, 1},
        {"82: nibble 7", 82, 0, 0, {{282, 0x07}}, 1},
        {"48: bit 6 clear", 48, 3, 0, {{71, 0xBF}}, 1},
        {"48: bit 6 set", 48, 0, 0, {{71, 0x40}}, 0},
        {"49: slot 0, byte 88", 49, 0, 0, {{88, 34}}, 1},
        {"49: slot 0 ignores 87", 49, 0, 0, {{87, 34}}, 0},
        {"49: slot 1, byte 87", 49, 1, 0, {{87, 34}}, 1},
        {"55: slot 0", 55, 0, 0, {}, 1},
        {"64: slot 1", 64, 1, 0, {}, 0},
        {"others: slot 0, bit 6", 1, 0, 0, {{71, 0x80}}, 1},
        {"others: slot 0, bit 6 set", 57, 0, 0, {{71, 0x40}}, 0},
        {"others: slot 2, bit 7", 57, 2, 0, {{71, 0x40}}, 1},
        {"others: slot 2, bit 7 set", 1, 2, 0, {{71, 0x80}}, 0},
        {"59: flag 0, nibble 3", 59, 1, 0, {{340, 0x03}, {1940, 0x01}}, 0},
        {"59: flag 1, nibble 1", 59, 1, 1, {{340, 0x03}, {1940, 0x01}}, 1},
        {"59: flag 1, nibble 6", 59, 9, 1, {{1856, 0x06}}, 0},
        {"59: nibble 2", 59, 0, 0, {{256, 0x02}}, 1},
        {"96 without a record", 96, 0, 0, {}, 1},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(CSetupLayout::GetChannelKind(c.type, BlockOf(c.bytes), c.channel, c.flag), c.kind)
            << c.legend;
}

// For these types the block is all zero and the kind comes from the channel record's sensorKind
// byte: 0 and 1 give 1, while 2, 6 and −1 (stored as 255) give 0.
TEST(SetupLayout, ChannelKindFromTheRecordsSensorKind) {
    const auto block = Block({});
    struct Case {
        int type;
        int channel;
        std::int8_t sensorKind;
        int kind;
    };
    const Case cases[] = {
        {96, 0, 0, 1}, {97, 2, 1, 1}, {99, 2, 2, 0}, {112, 15, -1, 0}, {113, 3, 1, 1}, {128, 1, 6, 0},
    };
    for (const Case& c : cases) {
        LoggerSetupRecord record;
        record.Channel(c.channel)[ChannelRecord::sensorKind] = static_cast<std::uint8_t>(c.sensorKind);
        EXPECT_EQ(CSetupLayout::GetChannelKind(c.type, block, c.channel, 0, &record), c.kind)
            << "type " << c.type << " sensor kind " << int{c.sensorKind};
    }
}

TEST(SetupLayout, SetChannelKindWritesTheTypeBits) {
    struct Case {
        const char* legend;
        int type;
        int channel;
        int kind;
        bool extensionValid;
        std::uint8_t before, after;          // byte 282 + slot
        std::uint8_t bitsBefore, bitsAfter;  // byte 535
    };
    // The low nibble at 282 + slot becomes 1 for kind 1, 5 for kinds 2 and 3, and 6 for anything
    // else, while the high nibble stays. Kind 3 sets and kind 2 clears the channel's bit in byte
    // 535, but only when byte 426 is 1. Types 84 and 82 write 6 for kinds 3 and 2, and type 81
    // writes 9 for kind 1.
    const Case cases[] = {
        {"kind 1", 12, 1, 1, true, 0xF6, 0xF1, 0x00, 0x00},
        {"kind 2 clears the bit", 12, 1, 2, true, 0x10, 0x15, 0xFF, 0xFD},
        {"kind 3 sets the bit", 65, 1, 3, true, 0x00, 0x05, 0x00, 0x02},
        {"kind 3, channel 5 folds, bit 5", 56, 5, 3, true, 0x01, 0x05, 0x00, 0x20},
        {"kind 3 without extension", 14, 1, 3, false, 0x01, 0x05, 0x00, 0x00},
        {"kind 0", 73, 1, 0, true, 0x01, 0x06, 0xFF, 0xFF},
        {"kind 7", 11, 1, 7, true, 0x01, 0x06, 0x00, 0x00},
        {"81 kind 1", 81, 1, 1, true, 0x0D, 0x09, 0x00, 0x00},
        {"84 kind 3 is 6", 84, 1, 3, true, 0x01, 0x06, 0x00, 0x00},
        {"82 kind 2 is 6", 82, 1, 2, true, 0x01, 0x06, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        auto block = Block({{283, c.before},
                            {535, c.bitsBefore},
                            {426, c.extensionValid ? std::uint8_t{1} : std::uint8_t{0}}});
        auto expected = block;
        expected[283] = c.after;
        expected[535] = c.bitsAfter;
        CSetupLayout::SetChannelKind(c.kind, c.type, block, c.channel);
        EXPECT_EQ(block, expected) << c.legend;
    }
    // Other types keep their block as it is.
    std::mt19937 rng(7);
    for (int type : {1, 3, 10, 48, 49, 55, 57, 58, 59, 71, 96}) {
        auto block = RandomBlock(rng);
        const auto before = block;
        for (int kind = 0; kind < 4; ++kind) CSetupLayout::SetChannelKind(kind, type, block, 1);
        EXPECT_EQ(block, before) << "type " << type;
    }
}

TEST(SetupLayout, ChannelKindRoundTripsThroughTheTypeBits) {
    // With the extension valid, every kind written for channels 0 to 7 must read back. This
    // includes channels 4 to 7, whose values fold into slots 0 to 3 but whose bits in byte 535 are
    // their own.
    for (int type : {11, 12, 13, 14, 15, 56, 60, 63, 65, 66, 67, 68, 69, 72, 73}) {
        for (int channel = 0; channel < 8; ++channel) {
            for (int kind = 0; kind < 4; ++kind) {
                auto block = Block({{426, 1}});
                CSetupLayout::SetChannelKind(kind, type, block, channel);
                EXPECT_EQ(CSetupLayout::GetChannelKind(type, block, channel, 0), kind)
                    << "type " << type << " channel " << channel << " kind " << kind;
            }
        }
    }
}

// A block whose 16-bit value at every even offset is offset + 1000 and at every odd offset
// something else, so that a read at the wrong offset shows.
std::vector<std::uint8_t> OffsetBlock() {
    std::vector<std::uint8_t> b(kInfoBlockSize, 0);
    for (std::size_t off = 0; off + 1 < b.size(); off += 2)
        Put16(b, off, static_cast<std::uint16_t>(off + 1000));
    return b;
}
// The 16-bit value OffsetBlock holds at an even offset.
std::uint16_t OffsetValue(std::size_t off) {
    return static_cast<std::uint16_t>(off + 1000);
}

// Outputs start at sentinel values, so any output the function leaves unwritten is visible.
struct Scaling {
    std::uint16_t n = 0xDEAD, d = 0xDEAD;
    std::int16_t o = 0x5EAD;
    float factor = -1.0f, offset = -1.0f;
};
// Passes every output pointer; in GetChannelScaling's argument order the record comes before flag.
Scaling ScalingOf(int type, std::span<const std::uint8_t> block, int channel, int flag,
                  const LoggerSetupRecord* record = nullptr) {
    Scaling s;
    CSetupLayout::GetChannelScaling(type, block, &s.n, &s.d, &s.o, &s.factor, &s.offset, channel, record,
                                    flag);
    return s;
}

TEST(SetupLayout, ScalingReadFromTheTypesFields) {
    struct Case {
        int type, channel, flag;
        std::size_t n, d, o;  // offsets; 0 = no offset field
    };
    // Types 96, 99, 112 and 128 read the denominator before the numerator. For type 12, channel 5
    // of the normal set reads the same words, 92 and 94, as channel 1 of the alternative set.
    const Case cases[] = {
        {3, 1, 0, 44, 46, 70},   {50, 3, 0, 52, 54, 74}, {7, 2, 0, 34, 36, 0},    {9, 0, 0, 34, 36, 0},
        {14, 1, 0, 76, 78, 0},   {15, 5, 1, 76, 78, 0},  {48, 3, 0, 16, 18, 0},   {58, 2, 0, 294, 296, 0},
        {96, 3, 0, 20, 18, 22},  {99, 0, 0, 20, 18, 22}, {112, 1, 0, 20, 18, 22}, {128, 0, 0, 20, 18, 22},
        {113, 2, 0, 22, 20, 24}, {1, 2, 0, 24, 26, 28},  {57, 15, 0, 76, 78, 54}, {12, 1, 0, 76, 78, 0},
        {12, 5, 0, 92, 94, 0},   {12, 1, 1, 92, 94, 0},  {84, 0, 0, 72, 74, 0},   {63, 6, 0, 96, 98, 0},
        {11, 1, 0, 76, 78, 0},   {66, 0, 0, 72, 74, 0},  {73, 3, 0, 84, 86, 0},
    };
    const auto block = OffsetBlock();
    for (const Case& c : cases) {
        const Scaling s = ScalingOf(c.type, block, c.channel, c.flag);
        const std::uint16_t o = c.o == 0 ? 0 : OffsetValue(c.o);
        EXPECT_EQ(s.n, OffsetValue(c.n)) << "type " << c.type << " channel " << c.channel;
        EXPECT_EQ(s.d, OffsetValue(c.d)) << "type " << c.type << " channel " << c.channel;
        EXPECT_EQ(static_cast<std::uint16_t>(s.o), o) << "type " << c.type << " channel " << c.channel;
        // The float factor and offset must equal n / d and o whenever the integer set is read.
        EXPECT_FLOAT_EQ(s.factor, static_cast<float>(s.n) / s.d);
        EXPECT_FLOAT_EQ(s.offset, s.o);
    }
}

TEST(SetupLayout, ScalingRulesOfSingleTypes) {
    struct Case {
        const char* legend;
        int type, channel, flag;
        std::vector<Byte> bytes;
        std::uint16_t n, d;
        std::int16_t o;
    };
    // Type 8 is fixed at 900/1 and type 71 at 1/1, whatever the bytes. Type 49 multiplies the
    // minutes in byte 20 by 60 (3 gives 180) unless bit 7 marks seconds (0x85 gives 5). For type
    // 11 with byte 54 = 7, a kind-0 channel gives 1/1 and a kind-1 channel its words at 76 and 78;
    // type 73 with 0x17 reads the words even for kind 0. Type 55 reads a signed offset at 27
    // (0xFFFE gives −2) with 10000/102.
    const Case cases[] = {
        {"8: fixed", 8, 0, 0, {{16, 7}, {18, 7}}, 900, 1, 0},
        {"8: fixed on every channel", 8, 15, 1, {}, 900, 1, 0},
        {"71: fixed", 71, 3, 0, {{16, 7}}, 1, 1, 0},
        {"10: interval for kind 1", 10, 0, 0, {{257, 1}, {256, 1}, {14, 5}, {15, 2}, {16, 20}}, 6589, 1, 0},
        {"61: 1 for kind 0", 61, 0, 0, {{257, 1}, {14, 5}, {15, 2}, {16, 20}}, 1, 1, 0},
        {"11: byte 54 = 7, kind 0", 11, 1, 0, {{54, 7}, {283, 6}, {76, 9}, {78, 4}}, 1, 1, 0},
        {"11: byte 54 = 7, kind 1", 11, 1, 0, {{54, 7}, {283, 1}, {76, 9}, {78, 4}}, 9, 4, 0},
        {"73: byte 54 = 0x17", 73, 1, 0, {{54, 0x17}, {283, 6}, {76, 9}, {78, 4}}, 9, 4, 0},
        {"66: kind 0 by its nibble", 66, 0, 0, {{54, 7}, {282, 2}, {72, 9}, {74, 4}}, 1, 1, 0},
        {"49: minutes", 49, 0, 0, {{20, 3}}, 180, 1, 0},
        {"49: seconds", 49, 1, 0, {{20, 0x85}}, 5, 1, 0},
        {"53: minutes", 53, 0, 0, {{20, 2}, {56, 'I'}}, 120, 1, 0},
        {"53: 'I' with byte 21", 53, 0, 0, {{20, 2}, {56, 'I'}, {21, 1}, {31, 5}, {33, 6}}, 5, 6, 0},
        {"55: channel 1", 55, 1, 0, {{27, 0xFE}, {28, 0xFF}}, 10000, 102, -2},
        {"64: channel 2", 64, 2, 0, {{40, 0x10}}, 10000, 102, 16},
        {"16-bit numerator wraps", 10, 0, 0, {{257, 1}, {256, 1}, {16, 19}}, 2864, 1, 0},
    };
    for (const Case& c : cases) {
        const Scaling s = ScalingOf(c.type, BlockOf(c.bytes), c.channel, c.flag);
        EXPECT_EQ(s.n, c.n) << c.legend;
        EXPECT_EQ(s.d, c.d) << c.legend;
        EXPECT_EQ(s.o, c.o) << c.legend;
    }
    // Type 8 whatever its block says, on every channel.
    std::mt19937 rng(8);
    const auto block = RandomBlock(rng);
    for (int channel = 0; channel < 16; ++channel) {
        const Scaling s = ScalingOf(8, block, channel, channel & 1);
        EXPECT_EQ(s.n, 900) << "channel " << channel;
        EXPECT_EQ(s.d, 1) << "channel " << channel;
        EXPECT_EQ(s.factor, 900.0f) << "channel " << channel;
    }
}

TEST(SetupLayout, Type49TakesTheRecordsRates) {
    LoggerSetupRecord record;
    // Record bytes 16 to 23 hold four 16-bit rates, 11 to 14, so each case shows which pair type
    // 49 took.
    vt::le::PutU16(record.Span(), 16, 11);
    vt::le::PutU16(record.Span(), 18, 12);
    vt::le::PutU16(record.Span(), 20, 13);
    vt::le::PutU16(record.Span(), 22, 14);
    struct Case {
        const char* legend;
        int channel;
        std::vector<Byte> bytes;
        bool withRecord;
        std::uint16_t n, d;
    };
    // 'I' with byte 21 set takes the pair at 16 and 18 on any channel, and 'R' or 'S' on slot 0
    // take the same pair. 'R' on slot 1 takes 20 and 22, but only when byte 87 is 18. Every other
    // case, including a null record, falls back to the minutes in byte 20 (2 gives 120/1).
    const Case cases[] = {
        {"'I' with byte 21", 3, {{20, 2}, {56, 'I'}, {21, 1}}, true, 11, 12},
        {"'I' without byte 21", 0, {{20, 2}, {56, 'I'}}, true, 120, 1},
        {"'R' slot 0", 0, {{20, 2}, {56, 'R'}}, true, 11, 12},
        {"'S' slot 0", 0, {{20, 2}, {56, 'S'}}, true, 11, 12},
        {"'S' slot 1", 1, {{20, 2}, {56, 'S'}, {87, 18}}, true, 120, 1},
        {"'R' slot 1, byte 87 = 18", 1, {{20, 2}, {56, 'R'}, {87, 18}}, true, 13, 14},
        {"'R' slot 1, other byte 87", 1, {{20, 2}, {56, 'R'}, {87, 17}}, true, 120, 1},
        {"'R' slot 0 without a record", 0, {{20, 2}, {56, 'R'}}, false, 120, 1},
    };
    for (const Case& c : cases) {
        const Scaling s = ScalingOf(49, BlockOf(c.bytes), c.channel, 0, c.withRecord ? &record : nullptr);
        EXPECT_EQ(s.n, c.n) << c.legend;
        EXPECT_EQ(s.d, c.d) << c.legend;
    }
}

TEST(SetupLayout, PipeDiameterGivesPulsesPerUnit) {
    struct Case {
        int type;
        std::size_t at;
        float diameter;
        std::uint16_t n;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases fit n = 1000000 / (π·d²/4), truncated: d = 10 gives an area of 78.54 and n =
    // 12732, and a negative diameter gives the same. Results above 65535 (d = 4 gives 79577),
    // division by zero, NaN and an overflowing square all give 0. The diameter float sits at 21
    // for type 55 and at 28 for type 64.
    const Case cases[] = {
        {55, 21, 100.0f, 127},  // 1000000 / 7853.98... truncated
        {64, 28, 100.0f, 127},   {55, 21, 10.0f, 12732},
        {55, 21, -10.0f, 12732}, {64, 28, 4.0f, 0},  // 79577: does not fit 16 bits
        {55, 21, 0.0f, 0},                           // infinite
        {55, 21, nan, 0},        {64, 28, 1e30f, 0},
    };
    for (const Case& c : cases) {
        auto block = Block({});
        PutFloat(block, c.at, c.diameter);
        const Scaling s = ScalingOf(c.type, block, 0, 0);
        EXPECT_EQ(s.n, c.n) << "type " << c.type << " diameter " << c.diameter;
        EXPECT_EQ(s.d, 1);
        EXPECT_EQ(s.o, 0);
    }
}

TEST(SetupLayout, FloatScalingOfType59AndTheShortSpan) {
    auto block = Block({});
    // Type 59 keeps a float factor and offset per slot, 84 bytes apart. The normal set is at 292 +
    // 84·slot and 300 + 84·slot, and the alternative set at 1892 and 1900 plus the same.
    PutFloat(block, 292 + 84, 2.5f);
    PutFloat(block, 300 + 84, -4.0f);
    PutFloat(block, 1892 + 84, 7.5f);
    PutFloat(block, 1900 + 84, 3.0f);
    const Scaling normal = ScalingOf(59, block, 1, 0);
    EXPECT_EQ(normal.factor, 2.5f);
    EXPECT_EQ(normal.offset, -4.0f);
    // Type 59 reports floats only; its integer outputs are 0.
    EXPECT_EQ(normal.n, 0);
    EXPECT_EQ(normal.d, 0);
    EXPECT_EQ(normal.o, 0);
    const Scaling alternative = ScalingOf(59, block, 12, 1);  // channel 12 folds to slot 1
    EXPECT_EQ(alternative.factor, 7.5f);
    EXPECT_EQ(alternative.offset, 3.0f);
    // Past the span the alternative set reads as 0; the normal set of slot 1 still lies inside.
    const std::span<const std::uint8_t> setupOnly = std::span<const std::uint8_t>(block).first(kSetupOnly);
    // Slot 1's alternative floats start at 1976, past 426 bytes, so they read as 0, while the
    // normal factor at 376 is still inside.
    EXPECT_EQ(ScalingOf(59, setupOnly, 1, 1).factor, 0.0f);
    EXPECT_EQ(ScalingOf(59, setupOnly, 1, 1).offset, 0.0f);
    EXPECT_EQ(ScalingOf(59, setupOnly, 1, 0).factor, 2.5f);
    // Without float outputs only the integer outputs are written, as 0.
    std::uint16_t n = 5, d = 5;
    std::int16_t o = 5;
    // Null float pointers are accepted and those outputs are skipped.
    CSetupLayout::GetChannelScaling(59, block, &n, &d, &o, nullptr, nullptr, 1, nullptr, 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(o, 0);
}

TEST(SetupLayout, FloatScalingWithoutADenominatorIsTheNumerator) {
    auto block = Block({});
    Put16(block, 16, 7);
    // For type 1 channel 0, the numerator is at 16, the denominator at 18 and the signed offset at
    // 24 (0xFFFD is −3). A zero denominator makes the factor the numerator alone, and a
    // denominator of 2 then gives 7 / 2 = 3.5.
    Put16(block, 24, 0xFFFD);
    const Scaling s = ScalingOf(1, block, 0, 0);
    EXPECT_EQ(s.factor, 7.0f);
    EXPECT_EQ(s.offset, -3.0f);
    Put16(block, 18, 2);
    EXPECT_EQ(ScalingOf(1, block, 0, 0).factor, 3.5f);
}

struct EnableCase {
    const char* legend;
    int type;
    int flag;
    std::vector<Byte> bytes;
    // Size of the output span the map must fill.
    std::size_t count;
    std::vector<int> enabled;  // the channels expected at 1
};

void ExpectEnableMap(const EnableCase& c) {
    // Prefilled with 7, so every entry, enabled or not, must be written as 0 or 1.
    std::vector<std::uint8_t> out(c.count, 7);
    std::vector<std::uint8_t> expected(c.count, 0);
    for (int j : c.enabled) expected.at(static_cast<std::size_t>(j)) = 1;
    const int n = CSetupLayout::GetChannelEnableMap(c.type, BlockOf(c.bytes), out, c.flag);
    EXPECT_EQ(out, expected) << c.legend;
    // The return value must count the enabled channels.
    EXPECT_EQ(n, static_cast<int>(c.enabled.size())) << c.legend;
}

TEST(SetupLayout, EnableMapPerType) {
    const std::vector<Byte> sevenPlus = {{22, 1}, {23, 1}, {24, 1}, {25, 1},
                                         {26, 1}, {27, 1}, {28, 1}, {29, 1}};
    // Type 3 reads byte 22 + j for only seven channels, and type 49 'R' enables two channels but
    // never past the output size. Types 12 and 84 read flag bytes 56 + 2·slot: bit 7 for the
    // normal set, bit 6 for the alternative, and bit 5 for the pair, four channels on for type 12
    // and every four up to the output size for type 84. Type 58 ignores the record for channel 8,
    // and the default layout reads bit 0 of bytes 2 and 3 only.
    const EnableCase cases[] = {
        {"49 'R' with 16", 49, 0, {{56, 'R'}}, 16, {0, 1}},
        {"49 'R' with 1", 49, 0, {{56, 'R'}}, 1, {0}},
        {"49 other", 49, 0, {{56, 'I'}}, 16, {0}},
        {"3: below 7", 3, 0, sevenPlus, 16, {0, 1, 2, 3, 4, 5, 6}},
        {"50: bit 0 only", 50, 0, {{22, 0xFE}, {23, 0x01}}, 16, {1}},
        {"4: channel 0", 4, 0, {{2, 0}}, 16, {0}},
        {"8: channel 0", 8, 1, {}, 16, {0}},
        {"53: channel 0", 53, 0, {}, 16, {0}},
        {"71: channel 0", 71, 0, {}, 4, {0}},
        {"55: two", 55, 0, {}, 16, {0, 1}},
        {"64: two", 64, 0, {}, 16, {0, 1}},
        {"10: words", 10, 0, {{258, 0x05}, {259, 0xFF}, {290, 0x02}}, 16, {0, 2, 9}},
        {"12: flag 0", 12, 0, {{56, 0x80}, {58, 0x20}, {60, 0xC0}, {62, 0x40}}, 8, {0, 2, 5}},
        {"12: flag 1", 12, 1, {{56, 0x80}, {58, 0x20}, {60, 0xC0}, {62, 0x40}}, 8, {2, 3}},
        {"84: pair bits repeat from 8", 84, 0, {{58, 0x20}}, 16, {5, 9, 13}},
        {"14: flag ignored", 14, 1, {{56, 0x80}, {58, 0x20}, {60, 0xC0}, {62, 0x40}}, 8, {0, 2, 5}},
        {"48: byte 2 only", 48, 0, {{2, 0x01}, {3, 0x01}}, 16, {0}},
        {"58: bit 7 every 18", 58, 0, {{257, 0x80}, {275 + 18 * 6, 0x80}, {257 + 18 * 8, 0x80}}, 16, {0, 7}},
        {"75: bit 7 of 46 + 2j", 75, 0, {{46, 0x80}, {76, 0x80}}, 16, {0, 15}},
        {"77: no limit on j", 77, 0, {{48, 0x80}, {47, 0x80}}, 16, {1}},
        {"others: two", 1, 0, {{2, 1}, {3, 1}, {4, 1}}, 16, {0, 1}},
        {"57: bit 0", 57, 0, {{2, 0xFE}, {3, 1}}, 16, {1}},
    };
    for (const EnableCase& c : cases) ExpectEnableMap(c);
}

TEST(SetupLayout, EnableMapOfType59ExtendsItsSlots) {
    // Slot 0 enabled with sub-channel bits 4 and 5; slot 1 has sub-channel bit 4 but is off.
    // Slot 7 is on, but its word's bit 8 is the mask of no channel.
    const std::vector<Byte> normal = {
        {289, 0x31}, {289 + 84, 0x10}, {289 + 84 * 7, 0x01}, {290 + 84 * 7, 0x01}};
    // Slot 0's sub-channel bits yield channels 8 and 9, and an output of 12 still holds them.
    const EnableCase cases[] = {
        {"flag 0", 59, 0, normal, 40, {0, 7, 8, 9}},
        {"flag 0, 12", 59, 0, normal, 12, {0, 7, 8, 9}},
        {"flag 1 takes its own slots", 59, 1, {{1889, 0x01}, {289, 0x30}}, 12, {0, 8, 9}},
        {"flag 1 slot off", 59, 1, {{289, 0x31}}, 12, {}},
    };
    for (const EnableCase& c : cases) ExpectEnableMap(c);
    // With only a setup block the alternative slots read as off.
    auto block = Block({{1889, 0x01}});
    std::vector<std::uint8_t> out(8, 7);
    // Byte 1889 lies past the 426-byte span, so the slot reads as off and the count is 0.
    EXPECT_EQ(
        CSetupLayout::GetChannelEnableMap(59, std::span<const std::uint8_t>(block).first(kSetupOnly), out, 1),
        0);
}

// Runs every operation of the layout for one type over a block and collects the results.
std::vector<std::int64_t> EveryResult(int type, const std::vector<std::uint8_t>& source,
                                      const LoggerSetupRecord& record) {
    // Flattens every result of every operation, including the bool from ReadClockSeconds, so two
    // types can be compared as one vector.
    std::vector<std::int64_t> r;
    std::int64_t seconds = 0;
    r.push_back(CSetupLayout::ReadClockSeconds(source, type, &seconds));
    r.push_back(seconds);
    for (int selector = 0; selector < 3; ++selector)
        r.push_back(CSetupLayout::GetRecordingMode(source, type, selector));
    for (int flag = 0; flag < 2; ++flag) {
        for (int c = 0; c < 20; ++c) {
            r.push_back(CSetupLayout::FoldChannel(type, c));
            r.push_back(CSetupLayout::GetChannelKind(type, source, c, flag));
            r.push_back(CSetupLayout::GetChannelKind(type, source, c, flag, &record));
            for (const LoggerSetupRecord* rec : {static_cast<const LoggerSetupRecord*>(nullptr), &record}) {
                Scaling s = ScalingOf(type, source, c, flag, rec);
                r.insert(r.end(), {s.n, s.d, s.o});
                std::int32_t bits[2];
                // Floats are compared by their bits, so NaN and signed zero must match exactly.
                std::memcpy(&bits[0], &s.factor, 4);
                std::memcpy(&bits[1], &s.offset, 4);
                r.insert(r.end(), {bits[0], bits[1]});
            }
        }
        std::vector<std::uint8_t> map(16);
        r.push_back(CSetupLayout::GetChannelEnableMap(type, source, map, flag));
        r.insert(r.end(), map.begin(), map.end());
    }
    for (int kind = 0; kind < 5; ++kind) {
        for (int c = 0; c < 8; ++c) {
            // Each write starts from a fresh copy. The first 540 bytes, which reach past the end
            // of the extension, are recorded.
            auto written = source;
            CSetupLayout::SetChannelKind(kind, type, written, c);
            r.insert(r.end(), written.begin(), written.begin() + 540);
        }
    }
    return r;
}

TEST(SetupLayout, Type63IsType56InEveryOperation) {
    std::mt19937 rng(63);
    for (int round = 0; round < 20; ++round) {
        auto block = RandomBlock(rng);
        // Alternating byte 426 covers both extension states.
        block[426] = static_cast<std::uint8_t>(round & 1);  // extension valid and not
        LoggerSetupRecord record;
        for (auto& x : record.bytes) x = static_cast<std::uint8_t>(rng());
        EXPECT_EQ(EveryResult(63, block, record), EveryResult(56, block, record)) << "round " << round;
    }
    // The comparison is not empty: type 56 differs from a type of another layout.
    auto block = RandomBlock(rng);
    LoggerSetupRecord record;
    // Another layout must give different results on the same bytes, so the equality above cannot
    // pass vacuously.
    EXPECT_NE(EveryResult(56, block, record), EveryResult(11, block, record));
}

TEST(SetupLayout, ReadsPastTheSpanGiveZeroAndWritesAreDropped) {
    const std::vector<std::uint8_t> b = {1, 2, 3};
    EXPECT_EQ(setup_bytes::U8(b, 2), 3);
    EXPECT_EQ(setup_bytes::U8(b, 3), 0);
    EXPECT_EQ(setup_bytes::U16(b, 1), 0x0302);
    EXPECT_EQ(setup_bytes::U16(b, 2), 0);  // straddles the end: refused whole
    // A 32-bit read needs four bytes, so three give 0.
    EXPECT_EQ(setup_bytes::U32(b, 0), 0u);
    // An offset of size_t's maximum must not wrap around when the width is added.
    EXPECT_EQ(setup_bytes::I16(b, std::numeric_limits<std::size_t>::max()), 0);
    EXPECT_FALSE(setup_bytes::Bit(b, 5, 0));
    auto w = b;
    // Writes that do not fit whole, whether straddling or past the end, leave every byte as it
    // was.
    setup_bytes::PutU16(w, 2, 0xFFFF);
    setup_bytes::PutU32(w, 0, 0xFFFFFFFF);
    setup_bytes::PutBit(w, 3, 0, true);
    EXPECT_EQ(w, b);
    // An in-range write is little-endian.
    setup_bytes::PutU16(w, 1, 0xAABB);
    EXPECT_EQ(w, (std::vector<std::uint8_t>{1, 0xBB, 0xAA}));
}

TEST(SetupLayout, AnEmptySpanReadsAsAZeroBlock) {
    // A default span has no data. Every reader must behave on it as on a full zero block, for
    // kind, scaling and the enable map, across these types.
    const std::span<const std::uint8_t> none;
    const auto zero = Block({});
    LoggerSetupRecord record;
    for (int type : {1, 3, 10, 12, 14, 49, 55, 59, 63, 71, 75, 96, 113}) {
        for (int c = 0; c < 16; ++c) {
            EXPECT_EQ(CSetupLayout::GetChannelKind(type, none, c, 1),
                      CSetupLayout::GetChannelKind(type, zero, c, 1));
            const Scaling a = ScalingOf(type, none, c, 1, &record), b = ScalingOf(type, zero, c, 1, &record);
            EXPECT_EQ(a.n, b.n);
            EXPECT_EQ(a.d, b.d);
            EXPECT_EQ(a.o, b.o);
        }
        std::vector<std::uint8_t> m1(16), m2(16);
        EXPECT_EQ(CSetupLayout::GetChannelEnableMap(type, none, m1, 0),
                  CSetupLayout::GetChannelEnableMap(type, zero, m2, 0));
        EXPECT_EQ(m1, m2) << "type " << type;
    }
}

}  // namespace
