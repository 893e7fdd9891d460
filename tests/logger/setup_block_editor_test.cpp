/*
 * Tests CSetupBlockEditor, which edits the setup block and its extension inside a 7928-byte
 * information block through storage bound at construction. The fixture installs a fake clock as a
 * service, fills the block with seeded random bytes and binds the editor to it. Tests must
 * therefore refill that same vector in place with Fill rather than assign a new one. Each test
 * calls editor setters, compares fixed byte ranges with hand-written expectations, and checks that
 * neighbouring bytes kept their earlier values, so a write at a wrong offset or width shows.
 */
#include "logger/setup_block_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "logger/setup_layout.h"
#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "suite/time_zone.h"

namespace {

// Size of the whole information block as callers hold it; only its first kSetupAndExtension bytes
// are expected to change.
constexpr std::size_t kInfoBlockSize = 7928;
// Setup block plus extension: DefaultBlock spans exactly these bytes, and
// FreshBlockOnTheLocalClock expects everything past them to stay as it was.
constexpr std::size_t kSetupAndExtension = 536;
// Offset where the extension starts; tests set its first byte to 1 to make the extension count as
// valid, and per-channel extension values sit at fixed distances from it.
constexpr std::size_t kExt = 426;

// A fixed seed gives the same bytes on every run, and random contents make a stray write or a
// missed zeroing unlikely to match the expectation by chance.
std::vector<std::uint8_t> RandomBlock(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> b(kInfoBlockSize);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// at() throws on an offset past the vector, so a wrong expected offset fails loudly instead of
// writing out of bounds.
void PutBytes(std::vector<std::uint8_t>& b, std::size_t off, std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t v : bytes) b.at(off++) = v;
}

// The fresh block written by hand from the field list: everything zero but the defaults.
std::vector<std::uint8_t> DefaultBlock(const char* siteId, std::initializer_list<std::uint8_t> now,
                                       std::initializer_list<std::uint8_t> dayEnd) {
    // Starts from zeros, so the init is expected to clear every byte it does not set to a default.
    std::vector<std::uint8_t> b(kSetupAndExtension, 0);
    // Six-byte date-times are second, minute, hour, day, month and two-digit year; the clock at
    // offset 2 and the fields at 8 and 14 hold 23:45:00 of the local day.
    PutBytes(b, 2, dayEnd);
    b[2] |= 0x80;  // clock flag
    PutBytes(b, 8, dayEnd);
    PutBytes(b, 14, dayEnd);
    // Three-byte times of day at 20 and 24, stored as second, minute, hour: {0, 15, 0} is fifteen
    // minutes past midnight.
    PutBytes(b, 20, {0, 15, 0});
    PutBytes(b, 24, {0, 15, 0});
    b[28] = b[29] = 0x80;
    std::memcpy(b.data() + 38, siteId, 8);
    // The current local time from the fake clock goes at offset 46.
    PutBytes(b, 46, now);
    // Per channel c: flag byte 0x03 at 56 + 2c, 16-bit numerator and denominator of 1 at 72 + 4c
    // and 88 + 4c, the 16-bit word 10 at 104 + 2c, type value 1 at 282 + c and scale code 3 at 412
    // + c.
    for (std::size_t c = 0; c < 4; ++c) {
        b[56 + 2 * c] = 0x03;
        PutBytes(b, 72 + 4 * c, {1, 0, 1, 0});
        PutBytes(b, 88 + 4 * c, {1, 0, 1, 0});
        PutBytes(b, 104 + 2 * c, {10, 0});
        b[282 + c] = 1;
        b[412 + c] = 3;
        // Two extension bytes per channel, in records 19 bytes apart that start just past the
        // extension's first byte.
        b[kExt + 1 + 19 * c + 16] = 255;
        b[kExt + 1 + 19 * c + 18] = 99;
    }
    PutBytes(b, 274, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
    b[kExt] = 1;
    return b;
}

// Members initialize in declaration order, so clock_ and services_ exist before the editor, and
// block_ exists before editor_ binds to its storage. That storage must never be reallocated
// afterwards.
class SetupBlockEditorTest : public ::testing::Test {
protected:
    // 14 March 2026 10:20:30 UTC.
    vt::FakeClock clock_{1773483630LL * 1000};
    // Installs the fake clock for the fixture's lifetime; the other two services stay empty.
    vt::ScopedServices services_{&clock_, nullptr, nullptr};
    std::vector<std::uint8_t> block_ = RandomBlock(3);
    CSetupBlockEditor editor_{block_};

    // Refills the bound block in place (the editor keeps a span of its storage).
    void Fill(const std::vector<std::uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), block_.begin());
    }

    // Copies n bytes starting at off for comparison; off + n must not exceed the block size.
    std::vector<std::uint8_t> Field(std::size_t off, std::size_t n) const {
        return {block_.begin() + static_cast<std::ptrdiff_t>(off),
                block_.begin() + static_cast<std::ptrdiff_t>(off + n)};
    }
};

TEST_F(SetupBlockEditorTest, FreshBlockOnTheLocalClock) {
    struct Case {
        const char* zone;
        const char* zoneId;
        const char* locationId;
        const char* siteId;
        std::initializer_list<std::uint8_t> now, dayEnd;
    };
    // The expected clock follows the zone: 10:20:30 UTC becomes 00:20:30 of the next day fourteen
    // hours ahead, and 03:20:30 under Los Angeles daylight time. The site id is '_', then the zone
    // id right-aligned to four characters with '_', then the location id right-aligned to three. A
    // null zone id or an empty location gives "_0000000".
    const Case cases[] = {
        {"UTC", "AB12", "XYZ", "_AB12XYZ", {30, 20, 10, 14, 3, 26}, {0, 45, 23, 14, 3, 26}},
        {"Etc/GMT-14", "7", "X", "____7__X", {30, 20, 0, 15, 3, 26}, {0, 45, 23, 15, 3, 26}},
        {"America/Los_Angeles", nullptr, "XYZ", "_0000000", {30, 20, 3, 14, 3, 26}, {0, 45, 23, 14, 3, 26}},
        {"UTC", "AB12", "", "_0000000", {30, 20, 10, 14, 3, 26}, {0, 45, 23, 14, 3, 26}},
    };
    for (const Case& c : cases) {
        vt_test::ScopedTimeZone zone(c.zone);
        // Resets to the same random bytes before each case, so any default the init fails to write
        // shows up.
        Fill(RandomBlock(5));
        const auto before = block_;
        editor_.InitSetupBlock(c.zoneId, c.locationId);
        EXPECT_EQ(Field(0, kSetupAndExtension), DefaultBlock(c.siteId, c.now, c.dayEnd))
            << c.zone << " " << c.siteId;
        // The rest of the information block is not the editor's.
        EXPECT_TRUE(std::equal(block_.begin() + kSetupAndExtension, block_.end(),
                               before.begin() + kSetupAndExtension));
    }
}

TEST_F(SetupBlockEditorTest, ClockKeepsItsFlag) {
    constexpr std::int64_t kTime = 1773483630;  // 2026-03-14 10:20:30
    // Bit 7 of the seconds byte at offset 2 is a flag that SetClock is expected to keep: set, the
    // result is 0x80 | 30; cleared just below, it is plain 31.
    block_[2] = 0x80;
    editor_.SetClock(kTime);
    EXPECT_EQ(Field(2, 6), (std::vector<std::uint8_t>{0x80 | 30, 20, 10, 14, 3, 26}));
    block_[2] = 0x7F;
    editor_.SetClock(kTime + 1);
    EXPECT_EQ(Field(2, 6), (std::vector<std::uint8_t>{31, 20, 10, 14, 3, 26}));

    // The flag's sense is inverted: argument 0 sets bit 7, while any non-zero value such as 5 or 1
    // clears it, and the seconds bits stay.
    editor_.SetClockFlag(0);
    EXPECT_EQ(block_[2], 0x80 | 31);
    editor_.SetClockFlag(5);
    EXPECT_EQ(block_[2], 31);
    editor_.SetClockFlag(1);
    EXPECT_EQ(block_[2], 31);
}

TEST_F(SetupBlockEditorTest, DateTimesAndTimesOfDay) {
    const auto before = block_;
    // Index 0 writes at offset 8 and index 2 at offset 14. 86400 + 3661 seconds is one day plus 1
    // h 1 min 1 s, giving second 1, minute 1, hour 1, day 2, month 1 and year 70.
    editor_.SetDateTime(0, 1773483630);
    editor_.SetDateTime(2, 86400 + 3661);
    EXPECT_EQ(Field(8, 6), (std::vector<std::uint8_t>{30, 20, 10, 14, 3, 26}));
    EXPECT_EQ(Field(14, 6), (std::vector<std::uint8_t>{1, 1, 1, 2, 1, 70}));
    EXPECT_EQ(Field(2, 6), std::vector<std::uint8_t>(before.begin() + 2, before.begin() + 8));

    // 3725 s is 1 h 2 min 5 s, stored as {5, 2, 1} at offset 20 for index 0; 86399 s, the last
    // second of a day, goes to 24 for index 1.
    editor_.SetTimeOfDay(3725, 0);
    editor_.SetTimeOfDay(86399, 1);
    EXPECT_EQ(Field(20, 3), (std::vector<std::uint8_t>{5, 2, 1}));
    EXPECT_EQ(Field(24, 3), (std::vector<std::uint8_t>{59, 59, 23}));
    // Each time of day is three bytes wide, so byte 23 between the two fields keeps its value.
    EXPECT_EQ(block_[23], before[23]);
}

TEST_F(SetupBlockEditorTest, ShortCommentFillsSixteenBytes) {
    struct Case {
        std::string text;
        std::string stored;  // the 16 bytes
    };
    // Text goes into bytes 120 to 135, padded with zeros and cut at 16 characters with no
    // terminator. An embedded NUL ends it, so "AB\0CD" stores only "AB".
    const Case cases[] = {
        {"Pump 3", std::string("Pump 3") + std::string(10, '\0')},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOP"},
        {std::string("AB\0CD", 5), std::string("AB") + std::string(14, '\0')},
    };
    for (const Case& c : cases) {
        Fill(RandomBlock(9));
        const std::uint8_t after = block_[136];
        editor_.SetShortComment(c.text);
        EXPECT_EQ(std::string(block_.begin() + 120, block_.begin() + 136), c.stored);
        EXPECT_EQ(block_[136], after);  // no terminator past the field
    }
}

TEST_F(SetupBlockEditorTest, LongCommentFieldByType) {
    const std::string text(200, 'c');
    struct Case {
        int type;
        std::size_t kept;
    };
    // Types 14, 12, 72 and 65 are expected to keep 95 characters, and types 11, 56, 84 and 66 to
    // keep 127. Each is followed by a zero byte at 298 + kept.
    const Case cases[] = {{14, 95}, {12, 95}, {72, 95}, {65, 95}, {11, 127}, {56, 127}, {84, 127}, {66, 127}};
    for (const Case& c : cases) {
        Fill(RandomBlock(11));
        const auto before = block_;
        editor_.SetLongComment(c.type, text);
        EXPECT_EQ(std::string(block_.begin() + 298, block_.begin() + 298 + c.kept), std::string(c.kept, 'c'))
            << "type " << c.type;
        EXPECT_EQ(block_[298 + c.kept], 0) << "type " << c.type;
        // The short field is followed by the channel scale values, which stay.
        EXPECT_TRUE(std::equal(block_.begin() + 299 + c.kept, block_.end(), before.begin() + 299 + c.kept))
            << "type " << c.type;
    }
    // A short text is padded with zeros through type 14's whole 96-byte field, which ends at
    // offset 393.
    editor_.SetLongComment(14, "Valve");
    EXPECT_EQ(std::string(block_.begin() + 298, block_.begin() + 394),
              std::string("Valve") + std::string(91, '\0'));
}

TEST_F(SetupBlockEditorTest, ChannelTypeNibble) {
    struct Case {
        int value;
        std::uint8_t stored;
    };
    // Values 1, 2, 3, 5 and 6 are stored; anything else, including 4, 7, 17 and −1, stores 0.
    // Channel 2's value is the low half of byte 284, and the high nibble 0xA must stay.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}, {4, 0}, {0, 0}, {7, 0}, {17, 0}, {-1, 0}};
    for (const Case& c : cases) {
        block_[284] = 0xAF;
        editor_.SetChannelType(2, c.value);
        EXPECT_EQ(block_[284], 0xA0 | c.stored) << "value " << c.value;
    }
}

TEST_F(SetupBlockEditorTest, ChannelFlagBits) {
    struct Case {
        const char* legend;
        void (*set)(CSetupBlockEditor&, bool);
        std::uint8_t bit;
    };
    // Byte 62 is channel 3's flag byte, 56 + 2·3. Each setter owns one bit, checked from an
    // all-zero and an all-one byte, so setting and clearing must touch only that bit. Pair kind 1
    // sets bit 4 and kind 2 clears it.
    const Case cases[] = {
        {"normal enable", [](CSetupBlockEditor& e, bool on) { e.SetChannelEnable(0, 3, on); }, 0x80},
        {"alternative enable", [](CSetupBlockEditor& e, bool on) { e.SetChannelEnable(2, 3, on); }, 0x40},
        {"pair enable", [](CSetupBlockEditor& e, bool on) { e.SetPairEnable(3, on); }, 0x20},
        {"pair kind 1", [](CSetupBlockEditor& e, bool on) { e.SetPairKind(3, on ? 1 : 2); }, 0x10},
    };
    for (const Case& c : cases) {
        block_[62] = 0x00;
        c.set(editor_, true);
        EXPECT_EQ(block_[62], c.bit) << c.legend;
        block_[62] = 0xFF;
        c.set(editor_, false);
        EXPECT_EQ(block_[62], 0xFF & ~c.bit) << c.legend;
    }
    // Pair kind 0 clears bit 4 as well.
    editor_.SetPairKind(3, 0);
    EXPECT_EQ(block_[62] & 0x10, 0);
}

TEST_F(SetupBlockEditorTest, ExtensionRangeAndScaleCode) {
    const auto before = block_;
    // Channel 1's range goes as two little-endian 32-bit words at kExt + 77 + 4c and kExt + 93 +
    // 4c.
    editor_.SetExtensionRange(1, 0x11223344, 0x55667788);
    EXPECT_EQ(vt::le::U32(block_, kExt + 81), 0x11223344u);
    EXPECT_EQ(vt::le::U32(block_, kExt + 97), 0x55667788u);

    // For these types, channel 3's code goes as a 32-bit word at 406 and the byte 7 at 412 + 3.
    // Fill restores the block before each type.
    for (int type : {12, 13, 14, 15, 65, 67, 68, 69, 72, 81, 82, 84}) {
        Fill(before);
        editor_.SetChannelScaleCode(type, 3, 0xA1B2C3D4, 7);
        EXPECT_EQ(vt::le::U32(block_, 406), 0xA1B2C3D4u) << "type " << type;
        EXPECT_EQ(block_[415], 7) << "type " << type;
    }
    for (int type : {11, 56, 63, 66, 73, 1}) {
        Fill(before);
        editor_.SetChannelScaleCode(type, 3, 0xA1B2C3D4, 7);
        EXPECT_EQ(block_, before) << "type " << type;
    }
}

TEST_F(SetupBlockEditorTest, ChannelSensorWords) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* legend;
        int kind;
        float p, q;
        std::uint16_t first, second;
    };
    // Kind 1 scales by 10 and rounds: 2.25 gives 23 and 7.0 gives 70. Kinds 3 and 0 scale by 1000:
    // 1.5 gives 1500, and 70 gives 70000, which wraps to 4464. Under kind 1 a first word of 0
    // becomes 1, even when 6553.6 · 10 wraps to 0. A NaN or too-large value leaves its word as
    // preset.
    const Case cases[] = {
        {"kind 1, 0.04 rounds to 0, given as 1", 1, 0.04f, 0.04f, 1, 0},
        {"kind 1, 2.25", 1, 2.25f, 7.0f, 23, 70},
        {"kind 1, 6553.6 is 0 in 16 bits", 1, 6553.6f, 0.0f, 1, 0},
        {"kind 3, 1.5", 3, 1.5f, 0.25f, 1500, 250},
        {"kind 0, 0.0004", 0, 0.0004f, 70.0f, 0, 4464},  // 70000 in 16 bits
        {"kind 3, negative", 3, -1.0f, 0.0f, static_cast<std::uint16_t>(-999), 0},
        {"not a number leaves the word", 3, nan, 1.0f, 0xBBAA, 1000},
        {"too large leaves the word", 1, 1e30f, 1.0f, 0xBBAA, 10},
    };
    for (const Case& c : cases) {
        // A zero block with the extension marked valid, and sentinel words at 108 and 116, channel
        // 2's two words, so an untouched word keeps its sentinel.
        Fill(std::vector<std::uint8_t>(kInfoBlockSize, 0));
        block_[kExt] = 1;
        vt::le::PutU16(block_, 108, 0xBBAA);
        vt::le::PutU16(block_, 116, 0xDDCC);
        editor_.SetChannelSensor(14, 2, c.kind, c.p, c.q);
        EXPECT_EQ(vt::le::U16(block_, 108), c.first) << c.legend;
        EXPECT_EQ(vt::le::U16(block_, 116), c.second) << c.legend;
        // The kind written for type 14 is expected to read back through type 65's layout.
        EXPECT_EQ(CSetupLayout::GetChannelKind(65, block_, 2, 0), c.kind) << c.legend;
        // The extension keeps the values themselves.
        EXPECT_EQ(std::memcmp(block_.data() + kExt + 85, &c.p, 4), 0) << c.legend;
        EXPECT_EQ(std::memcmp(block_.data() + kExt + 101, &c.q, 4), 0) << c.legend;
    }
}

TEST_F(SetupBlockEditorTest, ChannelSensorOfACountingChannelSetsOnlyItsKind) {
    Fill(std::vector<std::uint8_t>(kInfoBlockSize, 0));
    block_[kExt] = 1;
    // Channel 1's type bit in extension byte kExt + 109 is set and its value at 283 is 1. Kind 2
    // on type 12 is expected to write 5 and clear that bit, and nothing else: no words and no
    // extension floats.
    block_[kExt + 109] = 0x02;
    block_[283] = 0x01;
    auto expected = block_;
    expected[283] = 0x05;
    expected[kExt + 109] = 0x00;
    editor_.SetChannelSensor(12, 1, 2, 3.0f, 4.0f);
    EXPECT_EQ(block_, expected);
}

TEST_F(SetupBlockEditorTest, ChannelSensorWithoutAValidExtension) {
    Fill(std::vector<std::uint8_t>(kInfoBlockSize, 0));
    editor_.SetChannelSensor(84, 0, 1, 2.25f, 1.0f);
    // With byte kExt at zero the word is still written (2.25 gives 23 at 104), but the extension
    // floats stay zero.
    EXPECT_EQ(vt::le::U16(block_, 104), 23);
    EXPECT_EQ(vt::le::U32(block_, kExt + 77), 0u);
    EXPECT_EQ(vt::le::U32(block_, kExt + 93), 0u);
    // Types outside the binary-protocol list are left alone.
    for (int type : {11, 56, 63, 66, 73, 1}) {
        const auto before = block_;
        editor_.SetChannelSensor(type, 1, 3, 1.5f, 1.5f);
        EXPECT_EQ(block_, before) << "type " << type;
    }
}

TEST_F(SetupBlockEditorTest, PresetRecordingByType) {
    struct Case {
        int type;
        bool on;
        std::uint8_t flags;  // from 0x02 | 0x40
        std::vector<std::uint8_t> preset;
    };
    const std::vector<std::uint8_t> untouched = {9, 9, 9, 9};
    // Byte 55 starts at 0x42. Turning recording on for types 12, 65, 13, 14, 72, 68 and 84 is
    // expected to give 0x52, clearing bit 1 and setting bit 4; every other case only clears bit 1.
    // Only 12 and 65 ({0, 2, 3, 3}) and 13, 14, 72 and 68 ({0, 2, 2, 2}) also write the four bytes
    // at 286.
    const Case cases[] = {
        {12, true, 0x52, {0, 2, 3, 3}}, {65, true, 0x52, {0, 2, 3, 3}}, {13, true, 0x52, {0, 2, 2, 2}},
        {14, true, 0x52, {0, 2, 2, 2}}, {72, true, 0x52, {0, 2, 2, 2}}, {68, true, 0x52, {0, 2, 2, 2}},
        {84, true, 0x52, untouched},    {56, true, 0x40, untouched},    {12, false, 0x40, untouched},
        {81, true, 0x40, untouched},
    };
    for (const Case& c : cases) {
        block_[55] = 0x42;
        PutBytes(block_, 286, {9, 9, 9, 9});
        editor_.SetPresetRecording(c.type, c.on);
        EXPECT_EQ(block_[55], c.flags) << "type " << c.type << " on " << c.on;
        EXPECT_EQ(Field(286, 4), c.preset) << "type " << c.type << " on " << c.on;
    }
}

TEST(SetupBlockEditor, WritesPastAShortSpanAreDropped) {
    vt::FakeClock clock;
    vt::ScopedServices services(&clock, nullptr, nullptr);
    std::vector<std::uint8_t> memory(kSetupAndExtension, 0xEE);
    // The editor sees only the first 426 bytes of a 536-byte buffer filled with 0xEE: the setup
    // block without its extension.
    std::span<std::uint8_t> setupOnly = std::span<std::uint8_t>(memory).first(kExt);
    CSetupBlockEditor editor(setupOnly);
    editor.InitSetupBlock("AB12", "XYZ");
    editor.SetExtensionRange(0, 1, 2);
    editor.SetChannelSensor(12, 0, 3, 1.0f, 1.0f);
    // Byte 3 is the minute of the day-end clock, 45.
    EXPECT_EQ(memory[3], 45);  // the block itself was written
    EXPECT_TRUE(std::all_of(memory.begin() + kExt, memory.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

}  // namespace
