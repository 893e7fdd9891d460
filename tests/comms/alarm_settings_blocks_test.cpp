// The settings blocks, binary records and type 14/15 memory records built from an alarm
// configuration, byte for byte.
#include "comms/alarm_settings_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A configuration of `type` whose values convert unscaled (no data read from a logger).
struct Config {
    // ApplyLoggerType with 0 as its second argument sets up the configuration for `type`.
    explicit Config(int type) { c.ApplyLoggerType(type, 0); }
    CAlarmConfig c;
};

// A channel-pair configuration of type 56: narrow channel field and the channel option.
struct PairsConfig : Config {
    PairsConfig() : Config(56) {
        // Writing 21 at the layout marker and setting the channel-pairs flag selects the narrow
        // channel field that the entry tests rely on.
        c.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
        SetChannelPairsFlag(1, 56, &c.Image());
    }
};

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// Joins byte pieces so golden blocks can be written as header bytes plus padded text.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void SetLevels(CAlarmConfig& c, int channel, float upper, float lower, float night) {
    *c.GetAlarmLevels(channel) = AlarmLevels{upper, lower, night};
}

// Channel 0 holds levels 100, -20 and 5; channel 1 holds 300, 0 and -1. Each becomes a
// little-endian 16-bit value: 100 is 0x64,0 and -20 is 0xEC,0xFF.
TEST(LevelBlock, GoldenBytesForSerialAndRemote) {
    Config cfg(1);  // two channels
    SetLevels(cfg.c, 0, 100, -20, 5);
    SetLevels(cfg.c, 1, 300, 0, -1);

    Bytes serial{0xEE};  // bytes already in the buffer stay in front
    // The length returned (16) counts only the appended bytes, not the 0xEE already in the buffer.
    EXPECT_EQ(BuildLevelBlock(cfg.c, 2, serial), 16);
    EXPECT_EQ(serial, (Bytes{0xEE, 5, 1, 0x64, 0, 0xEC, 0xFF, 5, 0, 2, 0x2C, 1, 0, 0, 0xFF, 0xFF, 255}));

    // Remote programming scales for the sample rate.
    Bytes remote;
    // With a sample rate of 2, every level doubles: 100 becomes 200 (0xC8,0), -20 becomes -40
    // (0xD8,0xFF), and 300 becomes 600 (0x58,2).
    EXPECT_EQ(BuildRemoteLevelBlock(cfg.c, 2, 2, remote), 16);
    EXPECT_EQ(remote, (Bytes{5, 1, 0xC8, 0, 0xD8, 0xFF, 10, 0, 2, 0x58, 2, 0, 0, 0xFE, 0xFF, 255}));
}

TEST(LevelBlock, SixteenChannelsEndByteOnlyOverTheSerialLink) {
    Config cfg(61);  // sixteen channels
    for (int c = 0; c < 16; ++c) SetLevels(cfg.c, c, 1, 2, 3);
    Bytes serial, remote;
    // The serial block is 114 = 1 + 16 * 7 + 1 bytes. Each channel takes seven bytes, so the
    // sixteenth channel's number sits at 1 + 7 * 15.
    EXPECT_EQ(BuildLevelBlock(cfg.c, 16, serial), 114);
    EXPECT_EQ(serial.back(), 255);
    EXPECT_EQ(serial[1 + 7 * 15], 16);
    // The remote form of sixteen channels is one byte shorter, with no closing 255.
    EXPECT_EQ(BuildRemoteLevelBlock(cfg.c, 16, 1, remote), 113);
    EXPECT_EQ(remote[1 + 7 * 15], 16);
    EXPECT_EQ((Bytes(remote.end() - 2, remote.end())), (Bytes{3, 0})) << "ends with the last night level";
    // A count past the table is held to sixteen channels.
    Bytes capped;
    EXPECT_EQ(BuildLevelBlock(cfg.c, 40, capped), 114);
}

TEST(LevelBlock, ALevelThatDoesNotFitRefusesTheBlock) {
    Config cfg(1);
    // 40000 is past the largest 16-bit signed value, so both builders return -1 and append
    // nothing.
    SetLevels(cfg.c, 1, 40000, 0, 0);
    Bytes out{1, 2};
    EXPECT_EQ(BuildLevelBlock(cfg.c, 2, out), -1);
    EXPECT_EQ(out, (Bytes{1, 2})) << "nothing appended";
    EXPECT_EQ(cfg.c.RangeCheckPassed(), 0);
    EXPECT_EQ(BuildRemoteLevelBlock(cfg.c, 2, 1, out), -1);
    EXPECT_EQ(out, (Bytes{1, 2}));
    // The next build starts with a clean range record.
    SetLevels(cfg.c, 1, 4, 0, 0);
    EXPECT_EQ(BuildLevelBlock(cfg.c, 2, out), 16);
    EXPECT_EQ(cfg.c.RangeCheckPassed(), 1);
}

TEST(ExceedanceBlock, GoldenBytes) {
    Config cfg(1);
    cfg.c.SetLowerExceedance(0, 3);
    cfg.c.SetUpperExceedance(0, 250);
    cfg.c.SetUpperExceedance(1, 7);
    Bytes out;
    // The block is 1 + 2 * 7 + 1 = 16 bytes. Each channel's seven bytes start with its 1-based
    // number, then its lower and upper exceedance (3 and 250 for channel 1; 0 and 7 for channel
    // 2).
    EXPECT_EQ(BuildExceedanceBlock(cfg.c, 2, out), 16);
    EXPECT_EQ(out, (Bytes{2, 1, 3, 250, 1, 0, 1, 0, 2, 0, 7, 1, 0, 1, 0, 255}));
}

TEST(TelephoneBlock, ThreeLayouts) {
    Config cfg(1);
    ASSERT_TRUE(cfg.c.SetTelephoneNumber(0, "0123"));
    ASSERT_TRUE(cfg.c.SetTelephoneNumber(2, "77"));
    ASSERT_TRUE(cfg.c.SetTelephoneNumber(8, "555"));
    ASSERT_TRUE(cfg.c.SetTelephoneNumber(15, "999"));
    // Each number is stored as ATD, the digits and a carriage return, padded with spaces to 16
    // bytes.
    const Bytes s0 = Text("ATD0123\r        "), s2 = Text("ATD77\r          "),
                s8 = Text("ATD555\r         "), s15 = Text("ATD999\r         "),
                none = Text(std::string(16, ' '));
    // A slot that was never set holds 16 spaces.
    ASSERT_EQ(Bytes(cfg.c.GetTelephoneSlot(1)->bytes.begin(), cfg.c.GetTelephoneSlot(1)->bytes.end()), none);

    Bytes narrow;
    // In the narrow layout, group 1 is slots 8..15, numbered 9..16. Each record is a one-byte
    // number plus 16 bytes, so the block is 2 + 8 * 17 - 1 + 1 = 138 bytes.
    EXPECT_EQ(BuildTelephoneBlock(cfg.c, TelephoneLayout::Narrow, 1, narrow), 138);
    EXPECT_EQ(narrow, Cat({{4, 9},
                           s8,
                           {10},
                           none,
                           {11},
                           none,
                           {12},
                           none,
                           {13},
                           none,
                           {14},
                           none,
                           {15},
                           none,
                           {16},
                           s15,
                           {255}}));

    Bytes wide;
    // The wide layout's group 0 covers slots 0..7. Its 146 bytes are eight 16-byte numbers plus
    // two-byte record markers and the end.
    EXPECT_EQ(BuildTelephoneBlock(cfg.c, TelephoneLayout::Wide, 0, wide), 146);
    EXPECT_EQ(wide, Cat({{4, 1},
                         s0,
                         {0, 2},
                         none,
                         {0, 3},
                         s2,
                         {0, 4},
                         none,
                         {0, 5},
                         none,
                         {0, 6},
                         none,
                         {0, 7},
                         none,
                         {0, 8},
                         none,
                         {0, 255}}));

    Bytes sms;
    // The short layout holds only the first three slots: 56 bytes.
    EXPECT_EQ(BuildTelephoneBlock(cfg.c, TelephoneLayout::Short, 0, sms), 56);
    EXPECT_EQ(sms, Cat({{4, 1}, s0, {0, 2}, none, {0, 3}, s2, {0, 255}}));

    Bytes refused;
    // The wide layout has no group 2, so the call appends nothing.
    EXPECT_EQ(BuildTelephoneBlock(cfg.c, TelephoneLayout::Wide, 2, refused), -1);
    EXPECT_TRUE(refused.empty());
}

TEST(AlarmEntryBlock, SerialRemoteAndAllOffForms) {
    PairsConfig cfg;
    CAlarmConfig& c = cfg.c;
    c.SetAlarmChannel(0, 2, CAlarmConfig::kNarrowMode);
    c.SetAlarmSecondChannel(0, 3);
    c.SetChannelOption(0, 0);
    c.SetAlarmTelephone(0, 5);
    c.SetAlarmType(0, 8);
    c.SetAlarmPersistence(0, 3);
    c.SetAlarmOutOf(0, 4);
    c.SetAlarmEnabled(0, 1);
    // Entry 15: second channel 7 wraps to 0 in its three bits.
    c.SetAlarmChannel(15, 7, CAlarmConfig::kNarrowMode);
    c.SetAlarmSecondChannel(15, 7);
    c.SetAlarmEnabled(15, 1);

    Bytes serial;
    // The serial form is 1 + 16 * 5 + 1 = 82 bytes, one five-byte entry per alarm. Entry 0 starts
    // with 0x81: the enabled bit 0x80 with entry number 1.
    EXPECT_EQ(BuildAlarmEntryBlock(c, BlockTarget::Serial, false, serial), 82);
    EXPECT_EQ(Bytes(serial.begin(), serial.begin() + 11),
              (Bytes{6, 0x81, 0x63, 0x58, 3, 4, 2, 0x09, 6, 1, 1}));
    // Entry 16 is enabled, so its first byte is 0x90.
    EXPECT_EQ(Bytes(serial.end() - 6, serial.end()), (Bytes{0x90, 0x00, 6, 1, 1, 255}));

    Bytes off;
    EXPECT_EQ(BuildAlarmEntryBlock(c, BlockTarget::Serial, true, off), 82);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(off[1 + 5 * i], i + 1) << "no entry enabled in the all-off form";
    Bytes expectedOff = serial;
    // The all-off form differs from the normal form only by clearing bit 7 of each entry's first
    // byte.
    for (int i = 0; i < 16; ++i) expectedOff[1 + 5 * i] &= 0x7F;
    EXPECT_EQ(off, expectedOff) << "the rest as in the normal form";

    Bytes remote;
    // Over remote programming, the entry block is shorter (37 bytes) and leaves out the pair
    // fields.
    EXPECT_EQ(BuildAlarmEntryBlock(c, BlockTarget::Remote, false, remote), 37);
    EXPECT_EQ(Bytes(remote.begin(), remote.begin() + 6), (Bytes{6, 0x81, 3, 0x58, 3, 4}))
        << "no second channel or option bits";
    EXPECT_EQ(remote[31], 7);
    EXPECT_EQ(remote.back(), 255);
}

TEST(AlarmEntryBlock, WideChannelField) {
    Config cfg(61);
    cfg.c.SetAlarmChannel(2, 12, 0);
    Bytes out;
    EXPECT_EQ(BuildAlarmEntryBlock(cfg.c, BlockTarget::Serial, false, out), 82);
    // On a type-61 logger, channel 12 is written 1-based as 13 in entry 2's second byte.
    EXPECT_EQ(out[1 + 5 * 2 + 1], 13);
}

TEST(CommentBlocks, ShortCommentPaddedOnlyForRemoteProgramming) {
    Config cfg(1);
    std::array<std::uint8_t, 16> raw{'A', 'B', 'C', 'D', 'E'};
    cfg.c.SetShortCommentRaw(raw);
    Bytes serial, remote;
    EXPECT_EQ(BuildShortCommentBlock(cfg.c, BlockTarget::Serial, serial), 17);
    // Both forms are a 7 byte and 16 comment bytes. The serial form keeps the zeros after the
    // text, and the remote form turns them into spaces.
    EXPECT_EQ(serial, Cat({{7}, Text("ABCDE"), Bytes(11, 0)}));
    EXPECT_EQ(BuildShortCommentBlock(cfg.c, BlockTarget::Remote, remote), 17);
    EXPECT_EQ(remote, Cat({{7}, Text("ABCDE"), Bytes(11, ' ')}));

    std::array<std::uint8_t, 128> longRaw{};
    std::memcpy(longRaw.data(), "long text", 9);
    longRaw[126] = 'Z';
    cfg.c.SetLongCommentRaw(longRaw);
    Bytes longBlock;
    EXPECT_EQ(BuildLongCommentBlock(cfg.c, longBlock), 129);
    // The long comment goes out as an 8 byte and all 128 raw bytes, including the Z at 126.
    EXPECT_EQ(longBlock, Cat({{8}, Bytes(longRaw.begin(), longRaw.end())}));
}

TEST(QuarterHourBlock, OneDayOfOneChannel) {
    Config cfg(1);
    QuarterHourProfiles& p = *cfg.c.GetQuarterHourProfilesRaw(1);
    p.values[2 * QuarterHourProfiles::kPoints + 0] = 10;
    p.values[2 * QuarterHourProfiles::kPoints + 95] = -2;
    p.values[3 * QuarterHourProfiles::kPoints + 0] = 77;  // another day type
    Bytes out;
    // Channel and day are 1-based here: channel 2 reads profile set 1, and day 3 reads day row 2.
    // The 201 bytes are a 9-byte header and 96 little-endian 16-bit values, so -2 lands as
    // 0xFE,0xFF in the last two bytes.
    EXPECT_EQ(BuildQuarterHourBlock(cfg.c, 2, 3, out), 201);
    Bytes expected = {1, 2, 3, 0, 0, 0, 0, 0, 0};
    expected.resize(201, 0);
    expected[9] = 10;
    expected[199] = 0xFE;
    expected[200] = 0xFF;
    EXPECT_EQ(out, expected);

    // One value of the channel out of range refuses every day of it.
    p.values[6 * QuarterHourProfiles::kPoints + 40] = 1e6f;
    Bytes refused;
    EXPECT_EQ(BuildQuarterHourBlock(cfg.c, 2, 3, refused), -1);
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(cfg.c.RangeCheckPassed(), 0);
    EXPECT_EQ(BuildQuarterHourBlock(cfg.c, 1, 3, refused), 201) << "the other channel still fits";
    // Channel must be 1..16 and day 1..7; each case here is just outside.
    for (auto [channel, day] : {std::pair{0, 1}, {17, 1}, {1, 0}, {1, 8}})
        EXPECT_EQ(BuildQuarterHourBlock(cfg.c, channel, day, refused), -1) << channel << "/" << day;
}

TEST(BinaryRecords, RateOfChangeAndDifferentialLevels) {
    PairsConfig cfg;
    *cfg.c.GetRateOfChange(0) = 12;
    *cfg.c.GetRateOfChange(1) = -2;
    Bytes rates;
    EXPECT_EQ(AppendRateOfChangeRecords(cfg.c, 2, rates), 8);
    // Each rate record is four bytes: 0x90, the 0-based channel and a little-endian 16-bit value,
    // so -2 becomes 0xFE,0xFF.
    EXPECT_EQ(rates, (Bytes{0x90, 0, 12, 0, 0x90, 1, 0xFE, 0xFF}));

    *cfg.c.GetDifferentialLevel(0) = 5;
    *cfg.c.GetDifferentialLevel(15) = 300;
    Bytes diffs;
    // Differential records always cover 16 channels, 4 bytes each, and 300 becomes 0x2C,1.
    EXPECT_EQ(AppendDifferentialRecords(cfg.c, diffs), 64);
    EXPECT_EQ(Bytes(diffs.begin(), diffs.begin() + 8), (Bytes{0x77, 0, 5, 0, 0x77, 1, 0, 0}));
    EXPECT_EQ(Bytes(diffs.end() - 4, diffs.end()), (Bytes{0x77, 15, 0x2C, 1}));

    *cfg.c.GetRateOfChange(1) = 1e6f;
    *cfg.c.GetDifferentialLevel(3) = -1e6f;
    Bytes refused;
    EXPECT_EQ(AppendRateOfChangeRecords(cfg.c, 2, refused), -1);
    EXPECT_EQ(AppendDifferentialRecords(cfg.c, refused), -1);
    // A value out of range stops either builder before it appends anything.
    EXPECT_TRUE(refused.empty());
}

TEST(BinaryRecords, ProfilePacketsPerChannelAndDayTypeGroup) {
    Config cfg(56);
    // Channel 0: day type 0 differs from the others (two groups); channel 1: all alike.
    cfg.c.GetHourlyProfilesRaw(0)->Band(0, 0)[5] = 9;
    std::vector<ProfilePacket> packets;
    const int channels[] = {0, 1};
    // Each channel's day types are grouped by equal hourly profiles. Channel 0 splits into day
    // type 0 (mask 0x01) and day types 1..6 (mask 0x7E); channel 1 is one group (0x7F). Byte 1 is
    // the 1-based channel.
    EXPECT_EQ(CollectProfilePackets(cfg.c, channels, packets), 3);
    ASSERT_EQ(packets.size(), 3u);
    const std::pair<int, int> channelAndMask[] = {{1, 0x01}, {1, 0x7E}, {2, 0x7F}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(packets[i][0], 113) << i;
        EXPECT_EQ(packets[i][1], channelAndMask[i].first) << i;
        EXPECT_EQ(packets[i][2], channelAndMask[i].second) << i;
    }
    // Values are 16-bit little-endian after a three-byte header, so hour 5 is at 3 + 2 * 5.
    EXPECT_EQ(vt::le::I16(packets[0], 3 + 2 * 5), 9) << "hour 5 of the lower band of day type 0";

    cfg.c.GetHourlyProfilesRaw(1)->Band(4, 1)[0] = 1e6f;
    std::vector<ProfilePacket> refused;
    EXPECT_EQ(CollectProfilePackets(cfg.c, channels, refused), -1);
    EXPECT_TRUE(refused.empty());
}

// Memory records of a type 14 logger.
struct MemoryConfig : Config {
    // Entry 0 gets alarm type 3, which names a profile area. Entries 1 and 2 get type 8, one
    // disabled and one enabled, to exercise the condition codes.
    MemoryConfig() : Config(14) {
        c.SetAlarmChannel(0, 2, CAlarmConfig::kNarrowMode);
        c.SetAlarmSecondChannel(0, 1);
        c.SetAlarmType(0, 3);
        c.SetAlarmEnabled(0, 1);
        c.SetAlarmPersistence(0, 3);
        c.SetAlarmOutOf(0, 4);
        SetLevels(c, 2, 2.5f, 1.5f, 0.5f);
        *c.GetRateOfChange(2) = 0.25f;
        *c.GetDifferentialLevel(0) = -1.0f;
        c.SetAlarmType(1, 8);
        c.SetAlarmEnabled(1, 0);
        c.SetAlarmType(2, 8);
        c.SetAlarmEnabled(2, 1);
        // Bytes 30 and 31 of a record are the logger's own.
        c.Image().SetupAreaAlarmRecord(0)[30] = 0xAB;
        c.Image().SetupAreaAlarmRecord(0)[31] = 0xCD;
    }
};

TEST(MemoryAlarmRecords, GoldenRecordWrittenIntoTheImage) {
    MemoryConfig cfg;
    Bytes out;
    // Six records of 32 bytes are built and each one is also written into the setup area. The
    // 0xAB,0xCD written into the image before the build come out unchanged at bytes 30 and 31.
    EXPECT_EQ(BuildMemoryAlarmRecords(cfg.c, out), 6 * 32);
    // Bytes 2..3 hold condition 256 for type 3. As little-endian floats: bytes 4..7 are 1.5, 8..11
    // are 2.5, 12..15 are 0.5, 16..19 are the 0.25 rate, and 20..23 are the -1 differential. Byte
    // 28 is 0x23, from persistence 3 and out-of 4.
    const Bytes record0 = {0x12, 1, 0x00, 0x01, 0, 0, 0xC0, 0x3F, 0, 0, 0x20, 0x40, 0,    0, 0x00, 0x3F,
                           0,    0, 0x80, 0x3E, 0, 0, 0x80, 0xBF, 0, 0, 0,    0,    0x23, 0, 0xAB, 0xCD};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), record0);
    const auto image0 = cfg.c.Image().SetupAreaAlarmRecord(0);
    EXPECT_EQ(Bytes(image0.begin(), image0.end()), record0) << "the image holds what is sent";
    EXPECT_EQ(vt::le::U16(out, 32 + 2), 0) << "a disabled entry has no condition";
    EXPECT_EQ(vt::le::U16(out, 64 + 2), 16) << "type 8";
    EXPECT_EQ(out[32 + 1], 0) << "only type 3 names its profile area";
}

TEST(MemoryAlarmRecords, ConditionCodesByAlarmType) {
    const std::pair<int, int> cases[] = {{3, 256}, {4, 1},     {5, 2},   {6, 3},    {7, 4}, {8, 16},
                                         {9, 32},  {10, 8},    {11, 64}, {12, 128}, {1, 0}, {2, 0},
                                         {13, 0},  {0x88, 16}, {0, 0},   {-1, 0}};
    // Types 3..12 each map to their own code, and 0x88 maps as 8 does. Types 1, 2, 13, 0 and -1
    // have no condition.
    for (auto [type, code] : cases) EXPECT_EQ(AlarmConditionCode(type), code) << type;
}

TEST(MemoryAlarmRecords, CountsAreLimitedToOneToSixteenInTheirNibbles) {
    struct Case {
        int persistence, outOf;
        std::uint8_t packed;
        int readPersistence, readOutOf;
    };
    const Case cases[] = {
        {1, 1, 0x00, 1, 1},      {3, 4, 0x23, 3, 4}, {16, 16, 0xFF, 16, 16},
        {3, 16, 0x2F, 3, 16},  // out-of 16 must not spill into the persistence nibble
        {16, 1, 0xF0, 16, 1},    {0, 0, 0x00, 1, 1}, {17, 200, 0xFF, 16, 16},
        {255, 32, 0xFF, 16, 16},
    };
    for (const Case& t : cases) {
        MemoryConfig cfg;
        cfg.c.SetAlarmPersistence(0, t.persistence);
        cfg.c.SetAlarmOutOf(0, t.outOf);
        Bytes out;
        BuildMemoryAlarmRecords(cfg.c, out);
        EXPECT_EQ(out[28], t.packed) << t.persistence << "/" << t.outOf;
        // Read back as a download of the logger's setup would.
        cfg.c.LoadFromLoggerSetup();
        EXPECT_EQ(cfg.c.GetAlarmPersistence(0), t.readPersistence) << t.persistence << "/" << t.outOf;
        EXPECT_EQ(cfg.c.GetAlarmOutOf(0), t.readOutOf) << t.persistence << "/" << t.outOf;
    }
}

TEST(EightPointArea, FilledFromTheProfilesOnlyForProfileAlarms) {
    MemoryConfig cfg;
    EightPointProfiles& p = *cfg.c.GetEightPointProfilesRaw(2);
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 8; ++k) {
            p.Band(d, 0)[k] = static_cast<float>(d * 10 + k);
            p.Band(d, 1)[k] = static_cast<float>(100 + d * 10 + k);
        }
    auto other = cfg.c.Image().ProfileAlarmBlock(1);
    std::fill(other.begin(), other.end(), 0x5A);

    std::span<const std::uint8_t> area = PrepareEightPointArea(cfg.c, 0);
    // The area is 7 day types * 80 bytes, and each day type has 8 slots of 10 bytes: a 16-bit
    // time, then lower and upper floats.
    ASSERT_EQ(area.size(), 560u);
    const std::size_t at = 80 * 1 + 10 * 2;  // day type 1, slot 3
    // Slot index 2 ends at 3 * 3 h = 32400 s, stored in 2-second units as 16200. Its values are
    // day 1 * 10 + 2 = 12 and 112.
    EXPECT_EQ(vt::le::U16(area, at), 16200) << "three hours a slot, in units of 2 seconds";
    EXPECT_EQ(vt::le::F32(area, at + 2), 12.0f);
    EXPECT_EQ(vt::le::F32(area, at + 6), 112.0f);
    // The last slot of day type 6 ends at 24 h, 43200 in 2-second units; its upper value is 100 +
    // 67.
    EXPECT_EQ(vt::le::U16(area, 80 * 6 + 10 * 7), 43200);
    EXPECT_EQ(vt::le::F32(area, 80 * 6 + 10 * 7 + 6), 167.0f);
    EXPECT_EQ(area.data(), cfg.c.Image().ProfileAlarmBlock(0).data()) << "filled in the image";

    std::span<const std::uint8_t> kept = PrepareEightPointArea(cfg.c, 1);
    EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](std::uint8_t b) { return b == 0x5A; }))
        << "another alarm type is sent as the image holds it";
    // Only entries 0..5 exist, so 6 and -1 give an empty span.
    EXPECT_TRUE(PrepareEightPointArea(cfg.c, 6).empty());
    EXPECT_TRUE(PrepareEightPointArea(cfg.c, -1).empty());
}

TEST(MemoryWriteRecords, CommandBufferRecordsInOrder) {
    MemoryConfig cfg;
    Bytes out;
    const int length = AppendMemorySettingsRecords(cfg.c, out);
    // Each write record is a 6-byte header (0x93, a four-byte little-endian address, a one-byte
    // length) followed by its data. The total is six 32-byte alarm records, 6 * 7 profile areas of
    // 80 bytes and a final 2-byte setup flag.
    EXPECT_EQ(length, 6 * (6 + 32) + 6 * 7 * (6 + 80) + (6 + 2));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0x93, 0x00, 0xFB, 0x43, 0x00, 32}));
    EXPECT_EQ(Bytes(out.begin() + 6 * 38, out.begin() + 6 * 38 + 6),
              (Bytes{0x93, 0x00, 0x20, 0x00, 0x60, 80}));
    // This skips the six alarm records plus entry 0's seven areas and two of entry 1's. The
    // address advances 80 per area, giving 0x60002000 + 720 = 0x600022D0.
    const std::size_t entry1Day2 = 6 * 38 + (7 + 2) * 86;  // 0x60002000 + 80 * 9
    EXPECT_EQ(Bytes(out.begin() + entry1Day2, out.begin() + entry1Day2 + 6),
              (Bytes{0x93, 0xD0, 0x22, 0x00, 0x60, 80}));
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), (Bytes{0x93, 0x26, 0xFE, 0x43, 0x00, 2, 63, 1}))
        << "the setup flag last";
    const auto record5 = cfg.c.Image().SetupAreaAlarmRecord(5);
    EXPECT_EQ(Bytes(out.begin() + 5 * 38 + 6, out.begin() + 6 * 38), Bytes(record5.begin(), record5.end()));

    Bytes big(256, 1), refused;
    // The length field is one byte, so 256 data bytes are refused with nothing appended, while 255
    // give 6 + 255 = 261.
    EXPECT_EQ(AppendMemoryWriteRecord(0x1000, big, refused), -1);
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(AppendMemoryWriteRecord(0x1000, Bytes(255, 1), refused), 261);
}

}  // namespace
