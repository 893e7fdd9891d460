// Types 14 and 15: the setup area and the run state converted into the common setup block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "info_capture_files.h"
#include "logger/logger_info.h"
#include "platform/le_bytes.h"

namespace infotest {
namespace {

// Setup area.
constexpr std::size_t kSaValues = 18;
// The pairs are two bytes each (kind, then code) from here. Their two floats lie 8 bytes apart
// from kSaValues, so pair 3's code is at 97 and its q value at 18 + 24 + 4 = 46.
constexpr std::size_t kSaPairs = 90;
// RunState writes the logging interval here. In ScalingRanges the low 16 bits of this value become
// the numerator of counting code 9.
constexpr std::size_t kSaFirstTime = 106;
// RunState writes the time of the first record here. The wrap count is measured from it.
constexpr std::size_t kSaSecondTime = 110;
constexpr std::size_t kSaCodes = 224;
// Bit 7 of this byte lets the pairs' raw values reach the extension ranges. Without it the ranges
// keep what the sensor setting left.
constexpr std::size_t kSaFlags = 754;
// Four 11-byte channel parameter records start here. The two more records are in the status area.
constexpr std::size_t kSaParameters = 1296;
// Setup block.
constexpr std::size_t kChannelFlags = 56;  // + 2c
constexpr int kEnableBit = 7;
constexpr int kPairEnableBit = 5;
constexpr int kPairKindBit = 4;
// Channel c's numerator is at 72 + 4c and its denominator at 74 + 4c. For example, channel 2's
// numerator is at 80.
constexpr std::size_t kNumerator = 72;  // + 4c, the denominator 2 further
// One 16-bit word per channel: channel c at 104 + 2c, and its second word at 112 + 2c.
constexpr std::size_t kFirstSensorWord = 104;
constexpr std::size_t kSecondSensorWord = 112;
// One byte per channel, whose low nibble holds the channel type.
constexpr std::size_t kChannelType = 282;
// Channel c's first raw value is at 503 + 4c and its second 16 bytes further. Channel 1 therefore
// uses 507 and 523.
constexpr std::size_t kExtRangeA = 426 + 77;  // + 4c

// One channel pair as the setup area stores it. p and q default to 0 for cases that only need the
// kind and code.
struct Pair {
    std::uint8_t kind;
    std::uint8_t code;
    float p = 0, q = 0;
};

// A memory logger whose setup area holds the pairs and the code list.
struct MemoryLogger {
    CLoggerInfo info;

    // Pair i goes into both the kind/code table and the value table. The code list is copied as
    // given. The eight characters at setup area byte 2 give the zone id "AB12" and the location id
    // "007" that ScalingRanges expects after conversion.
    explicit MemoryLogger(const std::vector<Pair>& pairs, const std::vector<std::uint8_t>& codes) {
        auto sa = info.Image().SetupArea();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            sa[kSaPairs + 2 * i] = pairs[i].kind;
            sa[kSaPairs + 2 * i + 1] = pairs[i].code;
            vt::le::PutF32(sa, kSaValues + 8 * i, pairs[i].p);
            vt::le::PutF32(sa, kSaValues + 8 * i + 4, pairs[i].q);
        }
        std::copy(codes.begin(), codes.end(), sa.begin() + kSaCodes);
        std::memcpy(sa.data() + 2, "AB12007_", 8);
    }
    std::span<std::uint8_t> Sa() { return info.Image().SetupArea(); }
    std::span<std::uint8_t> Rs() { return info.Image().RunState(); }
    std::span<std::uint8_t> Block() { return info.Image().Block(); }
    // Reads one bit of channel's flag byte in the converted block, at kChannelFlags + 2 × channel.
    bool Flag(int channel, int bit) const {
        return (info.Image().block[kChannelFlags + 2 * static_cast<std::size_t>(channel)] >> bit) & 1;
    }
    std::uint16_t U16(std::size_t at) { return vt::le::U16(Block(), at); }
    std::uint32_t U32(std::size_t at) { return vt::le::U32(Block(), at); }
    // Channel's extension record, where the parameter records, ranges and totals land.
    std::span<std::uint8_t> Ext(int channel) {
        return info.Image().ExtensionRecord(static_cast<std::size_t>(channel));
    }
};

// Every pair here has kind 0. No channel is enabled, but the sensor words are still filled in.
TEST(SetupAreaConversion, PairKindsZeroLeaveChannelsDisabledButSetSensorWords) {
    MemoryLogger m({{0, 1, 1.5f, 2.0f}, {0, 2, 0.25f, 0.5f}, {0, 9, 3.0f, 4.0f}, {0, 5, 7.0f, 8.0f}},
                   {1, 2, 9, 5});
    // A return of 1 means the conversion worked, and the logger type passed in becomes the
    // logger's type.
    ASSERT_EQ(m.info.ConvertSetupArea(14), 1);
    // The slot order is the code list, padded with zeros to eight slots.
    EXPECT_EQ(m.info.SlotOrder(), (std::array<std::uint8_t, 8>{1, 2, 9, 5, 0, 0, 0, 0}));
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(m.Flag(c, kEnableBit));
        EXPECT_FALSE(m.Flag(c, kPairEnableBit));
        EXPECT_EQ(m.U16(kSecondSensorWord + 2 * c), 0);
        EXPECT_EQ(m.U16(kNumerator + 4 * c + 2), 1);
    }
    // p of a plain code is stored in thousandths and p of a counting code in tenths: 1.5 gives
    // 1500, 0.25 gives 250, and code 9's 3.0 gives 30.
    EXPECT_EQ(m.U16(kFirstSensorWord + 0), 1500);  // a plain channel in thousandths
    EXPECT_EQ(m.U16(kFirstSensorWord + 2), 250);
    EXPECT_EQ(m.U16(kFirstSensorWord + 4), 30);  // a counting channel in tenths
    // Channel types from the code table: 6, 6, 1, 5.
    EXPECT_EQ(m.Block()[kChannelType + 0] & 0x0F, 6);
    EXPECT_EQ(m.Block()[kChannelType + 2] & 0x0F, 1);
    EXPECT_EQ(m.Block()[kChannelType + 3] & 0x0F, 5);
    EXPECT_EQ(m.info.GetLoggerType(), 14);
    // A successful conversion also marks the image valid and sets bit 0 of the setup extension.
    EXPECT_EQ(m.info.Image().valid, 1u);
    EXPECT_EQ(m.info.Image().SetupExtension()[0] & 1, 1);
}

// Kinds 3 and 2 both set the pair enable bit of their channel, and only kind 3 sets the pair kind
// bit. Neither sets the channel enable bit.
TEST(SetupAreaConversion, PairsEnableThePairFlagOfTheirChannel) {
    struct Case {
        const char* legend;
        std::uint8_t kind;
        bool pairKind;
    };
    for (const Case& c : {Case{"kind 3", 3, true}, Case{"kind 2", 2, false}}) {
        SCOPED_TRACE(c.legend);
        // Code 9 at pair 0 sits in slot 1 (paired codes keep no slot of their own).
        MemoryLogger m({{c.kind, 9}}, {1, 9});
        ASSERT_EQ(m.info.ConvertSetupArea(15), 1);
        // With the code list {1, 9}, code 9 is found in slot 1, so its flags are checked on
        // channel 1 and channel 0 stays clear.
        EXPECT_EQ(m.info.FindChannelSlot(m.Sa(), 9, nullptr), 1);
        EXPECT_TRUE(m.Flag(1, kPairEnableBit));
        EXPECT_EQ(m.Flag(1, kPairKindBit), c.pairKind);
        EXPECT_FALSE(m.Flag(1, kEnableBit));
        EXPECT_FALSE(m.Flag(0, kPairEnableBit));
        EXPECT_EQ(m.info.GetLoggerType(), 15);
    }
}

// Only kinds 1 and 4 enable a channel. An 'I' or 'R' at position i of the code list cancels pair
// i, and a code 0 among the first pairs leaves its channel disabled.
TEST(SetupAreaConversion, EnablesOnlyActiveUnmarkedChannels) {
    struct Case {
        const char* legend;
        std::vector<Pair> pairs;
        std::vector<std::uint8_t> codes;
        std::array<bool, 4> enabled;
    };
    const std::vector<Case> cases = {
        {"pair kinds 1 and 4 enable their channels",
         {{1, 9}, {4, 10}, {0, 11}},
         {},
         {true, true, false, false}},
        {"an input mark in the code list skips its pair",
         {{1, 9}, {1, 10}},
         {'I'},
         {false, true, false, false}},
        {"a relay mark as well", {{1, 9}, {1, 10}}, {0, 'R'}, {true, false, false, false}},
        // Code 0 of the first pairs empties its channel: the slot it finds is not enabled.
        {"code 0 among the first pairs makes its channel inactive",
         {{1, 0}, {1, 9}},
         {},
         {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        MemoryLogger m(c.pairs, c.codes);
        ASSERT_EQ(m.info.ConvertSetupArea(14), 1);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(m.Flag(ch, kEnableBit), c.enabled[ch]) << ch;
    }
}

TEST(SetupAreaConversion, ScalingRangesAndParameterRecords) {
    MemoryLogger m({{1, 9}, {1, 5}, {1, 1}, {1, 66}}, {});
    auto sa = m.Sa();
    // The low half, 0x2345, becomes counting code 9's numerator; code 1 on channel 2 keeps the
    // numerator 1.
    vt::le::PutU32(sa, kSaFirstTime, 0x00012345);
    // Pair 1's raw value bytes. With bit 7 of the flags byte set, they are copied as they stand
    // into channel 1's two ranges.
    vt::le::PutU32(sa, kSaValues + 8, 0xAABBCCDD);  // pair 1's raw values: the range of code 5
    vt::le::PutU32(sa, kSaValues + 12, 0x11223344);
    sa[kSaFlags] = 0x80;
    // Record byte 0 goes to extension byte 16, bytes 1–4 to 0–3, bytes 5–8 to 4–7, and bytes 9 and
    // 10 to 17 and 18.
    const std::uint8_t record9[11] = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::copy(std::begin(record9), std::end(record9), sa.begin() + kSaParameters);
    const std::uint8_t record66[11] = {8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // Code 66 takes the first of the status area's records rather than one of the setup area's.
    std::copy(std::begin(record66), std::end(record66), m.info.Image().StatusArea().begin() + 1640);
    // Setup area word 0 comes out unchanged at block byte 290.
    vt::le::PutU16(sa, 0, 0x4321);
    ASSERT_EQ(m.info.ConvertSetupArea(14), 1);

    EXPECT_EQ(m.U16(kNumerator + 0), 0x2345);  // counting code 9: the low half of the interval
    EXPECT_EQ(m.U16(kNumerator + 8), 1);       // code 1
    EXPECT_EQ(m.U32(kExtRangeA + 4), 0xAABBCCDDu);
    EXPECT_EQ(m.U32(kExtRangeA + 4 + 16), 0x11223344u);
    for (int c : {0, 3}) {
        SCOPED_TRACE(c);
        const std::uint8_t* r = c == 0 ? record9 : record66;
        auto ext = m.Ext(c);
        EXPECT_EQ(ext[16], r[0]);
        EXPECT_EQ(vt::le::U32(ext, 0), vt::le::U32(std::span<const std::uint8_t>(r, 11), 1));
        EXPECT_EQ(vt::le::U32(ext, 4), vt::le::U32(std::span<const std::uint8_t>(r, 11), 5));
        EXPECT_EQ(ext[17], r[9]);
        EXPECT_EQ(ext[18], r[10]);
    }
    EXPECT_EQ(m.U16(290), 0x4321);
    // The eight site id bytes split into a four-character zone and a three-character location. The
    // eight bytes at block 38 start with the underscore that ended them in the setup area.
    EXPECT_STREQ(m.info.GetZoneId(), "AB12");
    EXPECT_STREQ(m.info.GetLocationId(), "007");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Block().data()) + 38, 8), "_AB12007");

    // Without the range flag the range stays as the sensor setting left it.
    MemoryLogger n({{1, 9}, {1, 5}}, {});
    // Pair 1's raw values are set as before, but the flags byte is left clear.
    vt::le::PutU32(n.Sa(), kSaValues + 8, 0xAABBCCDD);
    ASSERT_EQ(n.info.ConvertSetupArea(14), 1);
    EXPECT_NE(n.U32(kExtRangeA + 4), 0xAABBCCDDu);
}

// Each counting code takes the channel parameter record of its own place: one of the four of
// the setup area or one of the two of the status area; other codes take none.
TEST(SetupAreaConversion, ParameterRecordOfEachCode) {
    // The status area's two parameter records start at this offset, 11 bytes each.
    constexpr std::size_t kStParameters = 1640;
    constexpr int kNone = -1;
    // Codes 9–12 and 13, 15, 16 share the setup area's records; 66 and 67 take the status area's
    // two.
    const struct {
        std::uint8_t code;
        int record;  // 0..3 the setup area's, 4 and 5 the status area's
    } cases[] = {{9, 0},  {13, 0}, {10, 1}, {15, 1},    {11, 2},   {16, 2},
                 {12, 3}, {66, 4}, {67, 5}, {1, kNone}, {5, kNone}};
    // The extension record of the channel after a conversion, with or without the six
    // records, the bytes of record r counting up from 16 (r + 1).
    const auto converted = [&](std::uint8_t code, bool records) {
        // A single kind-1 pair, so the code under test is always on channel 0.
        MemoryLogger m({{1, code}}, {});
        for (int r = 0; records && r < 6; ++r) {
            // Record r starts at 1296 + 11r in the setup area for r below 4, and at 1640 + 11(r −
            // 4) in the status area otherwise.
            const auto place = r < 4 ? m.Sa().subspan(kSaParameters + 11 * static_cast<std::size_t>(r), 11)
                                     : m.info.Image().StatusArea().subspan(
                                           kStParameters + 11 * static_cast<std::size_t>(r - 4), 11);
            // Byte i of record r is 16(r + 1) + i, so record 2 reads 48, 49 … 58 and each record
            // can be told apart.
            for (std::size_t i = 0; i < place.size(); ++i)
                place[i] = static_cast<std::uint8_t>(16 * (r + 1) + i);
        }
        EXPECT_EQ(m.info.ConvertSetupArea(14), 1);
        const auto ext = m.Ext(0);
        return std::vector<std::uint8_t>(ext.begin(), ext.end());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const std::vector<std::uint8_t> ext = converted(c.code, true);
        if (c.record == kNone) {
            // A code without a record must give the same extension whether or not the six records
            // are present.
            EXPECT_EQ(ext, converted(c.code, false)) << "a record was taken";
            continue;
        }
        // For code 10 (record 1) the first byte is 32. Byte 16 should be 32, bytes 0–3 should be
        // 33–36, bytes 4–7 should be 37–40, and bytes 17 and 18 should be 41 and 42.
        const auto first = static_cast<std::uint8_t>(16 * (c.record + 1));
        EXPECT_EQ(ext[16], first);
        // Four bytes counting up from b, little-endian.
        const auto counting = [](unsigned b) { return b | (b + 1) << 8 | (b + 2) << 16 | (b + 3) << 24; };
        EXPECT_EQ(vt::le::U32(ext, 0), counting(first + 1u));
        EXPECT_EQ(vt::le::U32(ext, 4), counting(first + 5u));
        EXPECT_EQ(ext[17], first + 9);
        EXPECT_EQ(ext[18], first + 10);
    }
}

// The first four of "a/..b7x." become "A___": letters are upper-cased and '/' and '.' turn into
// '_'. The next three become "B7X".
TEST(SetupAreaConversion, SiteIdMarksNeverReachTheIds) {
    MemoryLogger m({}, {});
    std::memcpy(m.Sa().data() + 2, "a/..b7x.", 8);
    ASSERT_EQ(m.info.ConvertSetupArea(14), 1);
    EXPECT_STREQ(m.info.GetZoneId(), "A___");
    EXPECT_STREQ(m.info.GetLocationId(), "B7X");
}

// A memory read either converts the whole setup area or leaves the logger as it was.
TEST(SetupAreaConversion, ReadFromMemoryRepliesOrNotAtAll) {
    CaptureRig rig;
    MemoryLogger m({{1, 9}}, {9});
    const Bytes area(m.Sa().begin(), m.Sa().end());
    CLoggerInfo fresh;
    const auto before = fresh.Image().block;
    // Only the first 1500 bytes of the area are answered, so the read comes up short.
    const std::string shortFile =
        rig.Capture(MemoryCapture(Bytes(area.begin(), area.begin() + 1500)), "short.dec");
    EXPECT_EQ(fresh.ReadSetupArea(rig.link, 14, shortFile.c_str()), 0);
    // The failed read left the block's first 536 bytes, the logger type 1 and the missing zone id
    // untouched.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 536, fresh.Image().block.begin()));
    EXPECT_EQ(fresh.GetLoggerType(), 1);
    EXPECT_EQ(fresh.GetZoneId(), nullptr);

    const std::string file = rig.Capture(MemoryCapture(area), "setup.dec");
    // The complete replies are read and converted at once: the pair's code 9 is in place and
    // channel 0 is enabled.
    EXPECT_EQ(fresh.ReadSetupArea(rig.link, 14, file.c_str()), 1);
    EXPECT_EQ(fresh.Image().SetupArea()[kSaPairs + 1], 9);
    EXPECT_TRUE((fresh.Image().block[kChannelFlags] >> kEnableBit) & 1);
    EXPECT_EQ(fresh.Image().valid, 1u);
}

// The run state: a logger whose setup area has been converted.
struct RunState : MemoryLogger {
    // Codes 10 and 2 on channels 0 and 1, a 60 s interval and a first record at 1000. The
    // conversion runs before each run state test.
    RunState() : MemoryLogger({{1, 10}, {1, 2}}, {10, 2}) {
        vt::le::PutU32(Sa(), kSaFirstTime, 60);     // interval
        vt::le::PutU32(Sa(), kSaSecondTime, 1000);  // first record
        EXPECT_EQ(info.ConvertSetupArea(14), 1);
    }
};

TEST(RunStateConversion, ClockTimesAndCounters) {
    RunState m;
    auto rs = m.Rs();
    // Offset 0 is the logger clock, which goes to block 46 as a logger time.
    vt::le::PutU32(rs, 0, 1'700'000'000);
    // Offset 16 gives block bytes 156–158 as seconds, minutes and hours. Byte 2 gets bit 7 set and
    // the seconds in its low bits.
    vt::le::PutU32(rs, 16, 1'700'003'723);  // 22:35:23
    vt::le::PutU32(rs, 4, 100);
    // The span at offset 8 ends the memory: 100 + 50 − 1 gives 149 at block 140.
    vt::le::PutU32(rs, 8, 50);
    vt::le::PutU32(rs, 12, 777);
    // Code 2's counter lands at block 148 + 2 because code 2 sits in slot 1.
    vt::le::PutU16(rs, 38 + 4, 0x1234);       // counter of value slot 1 (code 2)
    // These totals land at bytes 8 and 12 of channel 0's extension record, where code 10 sits.
    vt::le::PutU32(rs, 192 + 8, 0xCAFEF00D);  // totals of value slot 1 (code 10)
    vt::le::PutU32(rs, 196 + 8, 0x0BADBEEF);
    m.info.ApplyRunState();

    LoggerTime clock;
    CSiteIdCodec::SecondsToLoggerTime(1'700'000'000, &clock);
    EXPECT_EQ(LoggerTime::FromBytes(m.Block(), 46), clock);
    LoggerTime set;
    CSiteIdCodec::SecondsToLoggerTime(1'700'003'723, &set);
    EXPECT_EQ(m.Block()[156], set.seconds);
    EXPECT_EQ(m.Block()[157], set.minutes);
    EXPECT_EQ(m.Block()[158], set.hours);
    EXPECT_EQ(m.Block()[2] & 0x80, 0x80);  // the clock flag
    EXPECT_EQ(m.Block()[2] & 0x7F, set.seconds & 0x7F);
    EXPECT_EQ(m.U32(136), 100u);
    EXPECT_EQ(m.U32(140), 149u);
    EXPECT_EQ(m.U32(144), 777u);
    EXPECT_EQ(m.U16(148 + 2), 0x1234);  // code 2 sits in slot 1
    EXPECT_EQ(vt::le::U32(m.Ext(0), 8), 0xCAFEF00Du);
    EXPECT_EQ(vt::le::U32(m.Ext(0), 12), 0x0BADBEEFu);
}

// Block byte 23 takes the low 15 bits of run state offset 70 only when they exceed both 40 and run
// state byte 68; otherwise it takes byte 68. Examples: 0x8032 gives 50, 0x802D (45) gives 60
// because 45 is below 60, and 0x8028 (40) gives 10. Mode byte 76 is copied to block 270, except 3
// becomes 1.
TEST(RunStateConversion, IntervalAndModeBytes) {
    struct Case {
        const char* legend;
        std::uint8_t rs68;
        std::uint16_t rs70;
        std::uint8_t mode;
        std::uint8_t interval;
        std::uint8_t modeAfter;
    };
    const std::vector<Case> cases = {
        {"the wide interval when above 40 and the byte", 10, 0x8032, 0, 50, 0},
        {"not above 40", 10, 30, 0, 10, 0},
        {"not above the byte", 60, 0x802D, 0, 60, 0},
        {"40 is not above 40", 10, 40, 0, 10, 0},
        {"41 is", 10, 41, 0, 41, 0},
        {"bit 15 is no part of the interval", 10, 0x8028, 0, 10, 0},
        {"mode 3 is stored as 1", 10, 0, 3, 10, 1},
        {"mode 2 kept", 10, 0, 2, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        RunState m;
        m.Rs()[68] = c.rs68;
        vt::le::PutU16(m.Rs(), 70, c.rs70);
        m.Rs()[76] = c.mode;
        m.info.ApplyRunState();
        EXPECT_EQ(m.Block()[23], c.interval);
        EXPECT_EQ(m.Block()[270], c.modeAfter);
    }
}

// (1600 − 1000) / 60 = 10 records per pair, 30 for three pairs. The expected counts fit (30 − 1) /
// span with bit 15 set when that is not zero: 29/7 = 4 gives 0x8004, 29/10 = 2 gives 0x8002, and
// 29/40 = 0 gives 0.
TEST(RunStateConversion, WrapCountOfAWrappingMemory) {
    struct Case {
        const char* legend;
        std::uint32_t interval;  // SA 106
        std::uint32_t clock;     // RS 0
        std::uint32_t span;      // RS 8
        std::uint8_t mode;
        std::uint16_t count;  // the 16-bit value at 202, its top bit the wrap flag
    };
    // Three pairs in use (two in the setup area, one in the status area): from 1000 to 1600 at
    // 60 s are 10 records a pair, 30 in all.
    const std::vector<Case> cases = {
        {"30 over 7: four laps, a remainder", 60, 1600, 7, 2, 0x8004},
        {"30 over 10: three laps, none left", 60, 1600, 10, 2, 0x8002},
        {"30 over 40: no lap", 60, 1600, 40, 2, 0},
        {"not a wrapping memory", 60, 1600, 7, 0, 0},
        {"clock before the first record", 60, 999, 7, 2, 0},
        {"interval 0 is skipped", 0, 1600, 7, 2, 0},
        {"an empty memory span is skipped", 60, 1600, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        RunState m;
        vt::le::PutU32(m.Sa(), kSaFirstTime, c.interval);
        // This status area byte brings a third pair into use, on top of the setup area's two.
        m.info.Image().StatusArea()[1088 + 6] = 1;
        vt::le::PutU32(m.Rs(), 0, c.clock);
        vt::le::PutU32(m.Rs(), 4, 500);
        vt::le::PutU32(m.Rs(), 8, c.span);
        m.Rs()[76] = c.mode;
        m.info.ApplyRunState();
        EXPECT_EQ(m.U16(202), c.count);
        // Block 140 is start + span − 1 in every case, even when the wrap count is skipped. A span
        // of 0 gives 499.
        EXPECT_EQ(m.U32(140), 500 + c.span - 1);
    }
}

TEST(RunStateConversion, ReadFailureChangesNothing) {
    CaptureRig rig;
    RunState m;
    const auto before = m.info.Image().block;
    // 200 answered bytes are not enough for the run state, so the read returns 0.
    const std::string shortFile = rig.Capture(MemoryCapture(Bytes(200, 9)), "short.dec");
    EXPECT_EQ(m.info.ReadRunState(rig.link, 14, shortFile.c_str()), 0);
    // A failed run state read leaves the block's first 536 bytes as the conversion left them.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 536, m.info.Image().block.begin()));

    Bytes rs(234, 0);
    rs[68] = 33;
    const std::string file = rig.Capture(MemoryCapture(rs), "rs.dec");
    // A full 234-byte run state is applied. With offset 70 at zero, byte 68's 33 becomes the
    // interval at block 23.
    EXPECT_EQ(m.info.ReadRunState(rig.link, 14, file.c_str()), 1);
    EXPECT_EQ(m.Block()[23], 33);
}

}  // namespace
}  // namespace infotest
