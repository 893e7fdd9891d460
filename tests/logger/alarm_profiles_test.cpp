// Profile families, the display views and setters of the curves, their encoders, the day-type
// groups and the profile packet.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"

namespace {

TEST(ProfileFamily, ByTypeImageAndFlag) {
    LoggerInfoImage on, off, eightOff;
    on.block[LoggerInfoImage::kSetupFlags] = 0x01;
    // eightOff holds the 16-bit value 3 at byte 10 of the setup area; off is all zero and on sets
    // bit 0 of the flags byte.
    vt::le::PutU16(eightOff.SetupArea(), 10, 3);
    struct Case {
        int type;
        const LoggerInfoImage* image;
        int flag;
        int family;
    };
    // Types 1 and 52 give quarter-hour; 12 and 84 give hourly unless an image's flags byte has bit
    // 0 clear; 14 and 15 give eight-point except 15 with eightOff and a zero flag; 58 gives none.
    const std::vector<Case> cases = {
        {1, nullptr, 1, kProfileQuarterHour}, {52, &off, 0, kProfileQuarterHour},
        {12, nullptr, 1, kProfileHourly},     {84, &on, 1, kProfileHourly},
        {12, &off, 1, kProfileNone},          {14, &eightOff, 1, kProfileEightPoint},
        {15, &eightOff, 0, kProfileNone},     {15, &off, 0, kProfileEightPoint},
        {14, nullptr, 0, kProfileEightPoint}, {58, nullptr, 1, kProfileNone},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        EXPECT_EQ(GetProfileFamily(k.type, k.image, k.flag), k.family);
    }
    // The configuration asks with its own image and a nonzero flag.
    CAlarmConfig c;
    c.ApplyLoggerType(12, 0);
    // A freshly retyped 12 starts with flags byte 1, so the hourly family applies; clearing it
    // leaves no family and no profile band.
    EXPECT_EQ(c.GetProfileFamily(), kProfileHourly);
    c.Image().block[LoggerInfoImage::kSetupFlags] = 0;
    EXPECT_EQ(c.GetProfileFamily(), kProfileNone);
    EXPECT_EQ(c.GetProfileBand(0, 0, 0), nullptr);
    c.ApplyLoggerType(15, 0);
    vt::le::PutU16(c.Image().SetupArea(), 10, 3);
    // The same image gave none for type 15 with flag 0 above; the member passes a nonzero flag, so
    // it gives eight-point.
    EXPECT_EQ(c.GetProfileFamily(), kProfileEightPoint);
}

TEST(ProfileViews, BandsFollowTheFamilyAndDisplayUnits) {
    CAlarmConfig c;
    c.ApplyLoggerType(12, 0);
    ChannelUnits u = ChannelUnits::Engineering();
    u.SetFactor(2.0f);
    u.SetOffset(1.0f);
    c.SetChannelUnits(3, u);
    // Arguments are day type, channel, band, hour and display value; display 11 stores (11 - 1) /
    // 2 = 5.
    c.SetHourlyProfileValue(4, 3, 1, 23, 11.0f);  // engineering 5
    // GetUpperProfile returns stored engineering values, GetHourlyProfile(band, channel, day type)
    // display values: the untouched lower hour 23 shows 0 × 2 + 1 = 1.
    EXPECT_FLOAT_EQ(c.GetUpperProfile(4, 3)[23], 5.0f);
    EXPECT_FLOAT_EQ(c.GetHourlyProfile(1, 3, 4)[23], 11.0f);
    EXPECT_FLOAT_EQ(c.GetHourlyProfile(0, 3, 4)[23], 1.0f);
    // Day type 7 and band 2 are outside 0..6 and 0..1.
    EXPECT_EQ(c.GetHourlyProfile(0, 3, 7), nullptr);
    EXPECT_EQ(c.GetHourlyProfile(2, 3, 0), nullptr);
    // Out-of-range setters change nothing.
    c.SetHourlyProfileValue(7, 3, 0, 0, 99.0f);
    c.SetHourlyProfileValue(0, 3, 2, 0, 99.0f);
    c.SetHourlyProfileValue(0, 3, 0, 24, 99.0f);
    c.SetHourlyProfileValue(0, 16, 0, 0, 99.0f);
    // Only the 5 stored above may appear anywhere in any channel's curves.
    for (int ch = 0; ch < 16; ++ch)
        for (float v : c.GetHourlyProfilesRaw(ch)->values) EXPECT_TRUE(v == 0.0f || v == 5.0f);

    // Display 3 stores (3 - 1) / 2 = 1 at day type 6, the last point 95.
    c.SetQuarterHourProfileValue(6, 3, 95, 3.0f);
    EXPECT_FLOAT_EQ(c.GetQuarterHourProfile(3, 6)[95], 3.0f);
    EXPECT_EQ(c.GetQuarterHourProfile(3, -1), nullptr);
    // Eight-point values sit at day type × 16 + band × 8 + point: 2 × 16 + 7 = 39 holds 4, the
    // engineering value of display 9.
    c.SetEightPointProfileValue(2, 3, 0, 7, 9.0f);
    EXPECT_FLOAT_EQ(c.GetEightPointProfile(0, 3, 2)[7], 9.0f);
    EXPECT_FLOAT_EQ(c.GetEightPointProfilesRaw(3)->values[2 * 16 + 7], 4.0f);
    // The fill writes -2 as stored values; index 447 / 4 = 111 is the last of the 7 × 16.
    c.FillEightPointProfiles(3, -2.0f);
    EXPECT_FLOAT_EQ(c.GetEightPointProfilesRaw(3)->values[447 / 4], -2.0f);

    c.ApplyLoggerType(1, 0);
    // Quarter-hour loggers have one curve: both bands point at it.
    EXPECT_EQ(c.GetLowerProfile(6, 3), c.GetUpperProfile(6, 3));
    // These return stored values, so the 1 stored from display 3 reads 1.
    EXPECT_FLOAT_EQ(c.GetLowerProfile(6, 3)[95], 1.0f);
    // Exceedances take the full byte range, up to 255.
    c.SetLowerExceedance(3, 40);
    c.SetUpperExceedance(3, 255);
    EXPECT_EQ(c.GetLowerExceedance(3), 40);
    EXPECT_EQ(c.GetUpperExceedance(3), 255);
}

TEST(ProfileEncoders, ValuesAtTheirIndexesAndFailures) {
    CAlarmConfig c;
    c.ApplyLoggerType(12, 0);
    HourlyProfiles* h = c.GetHourlyProfilesRaw(2);
    // Index i is day type × 48 + band × 24 + hour, 336 values, each i - 100 fitting sixteen bits.
    for (int i = 0; i < 7 * 48; ++i) h->values[i] = static_cast<float>(i - 100);
    c.ResetRangeCheck();
    const std::int16_t* e = c.EncodeHourlyProfiles(2);
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 7 * 48; ++i) ASSERT_EQ(e[i], i - 100);
    EXPECT_EQ(c.RangeCheckPassed(), 1);
    // Day type 3, upper band, hour 5 set to 40000 fails the whole channel: nullptr, and the range
    // check is cleared.
    h->values[3 * 48 + 24 + 5] = 40000.0f;
    EXPECT_EQ(c.EncodeHourlyProfiles(2), nullptr);
    EXPECT_EQ(c.RangeCheckPassed(), 0);
    EXPECT_EQ(c.EncodeHourlyProfiles(16), nullptr);

    QuarterHourProfiles* q = c.GetQuarterHourProfilesRaw(1);
    q->values[6 * 96 + 95] = -7.0f;
    c.ResetRangeCheck();
    const std::int16_t* qe = c.EncodeQuarterHourProfiles(1);
    ASSERT_NE(qe, nullptr);
    EXPECT_EQ(qe[6 * 96 + 95], -7);
    // After a failure at day type 0 of point 10, the later points are still encoded.
    q->values[10] = 1e6f;
    q->values[11] = 77.0f;
    std::memset(const_cast<std::int16_t*>(qe), 0, 1344);
    EXPECT_EQ(c.EncodeQuarterHourProfiles(1), nullptr);
    EXPECT_EQ(qe[11], 77);
    EXPECT_EQ(qe[6 * 96 + 95], -7);
    EXPECT_EQ(c.EncodeQuarterHourProfiles(-1), nullptr);
}

TEST(DayTypeGroups, EqualHourlyCurvesShareAGroup) {
    CAlarmConfig c;
    c.ApplyLoggerType(12, 0);
    // All seven equal: one group.
    EXPECT_EQ(c.GetDayTypeGroupMask(0, 0), 0x7F);
    EXPECT_EQ(c.GetDayTypeGroupMask(0, 1), 0);
    std::array<std::uint8_t, 99> packet{};
    // The packet counts channel and group from 1, so (1, 2) asks for the second group of channel
    // 0, which does not exist.
    EXPECT_EQ(c.BuildProfilePacket(1, 2, packet), 0);

    // Day types 0, 2 and 5 equal, the rest different (by their upper band only for 3).
    HourlyProfiles* h = c.GetHourlyProfilesRaw(4);
    // Day types 1, 4 and 6 differ in the lower band and 3 in the upper, each at the hour equal to
    // its number.
    for (int d : {1, 3, 4, 6}) h->Band(d, d == 3 ? 1 : 0)[d] = static_cast<float>(d);
    c.BuildDayTypeGroups(4);
    // Each group's mask sits at the index of its first day type, zeros elsewhere;
    // GetDayTypeGroupMask counts only groups present, so its index 2 is the third group, 0x08, and
    // index 5 is past the five groups.
    EXPECT_EQ(c.GetDayTypeGroups(), (std::array<std::uint8_t, 7>{0x25, 0x02, 0, 0x08, 0x10, 0, 0x40}));
    EXPECT_EQ(c.GetDayTypeGroupMask(4, 2), 0x08);
    EXPECT_EQ(c.GetDayTypeGroupMask(4, 5), 0);
    // The smallest difference splits a group.
    h->Band(5, 0)[0] = 1e-30f;
    c.BuildDayTypeGroups(4);
    EXPECT_EQ(c.GetDayTypeGroups()[0], 0x05);
}

TEST(DayTypeGroups, ProfilePacketOfAGroup) {
    CAlarmConfig c;
    c.ApplyLoggerType(12, 0);
    HourlyProfiles* h = c.GetHourlyProfilesRaw(1);
    for (int d = 0; d < 7; ++d)
        for (int hour = 0; hour < 24; ++hour) {
            // Weekend day types 0 and 6 share one pair of curves, 1..5 another, so channel 1 has
            // two groups.
            const bool weekend = d == 0 || d == 6;
            h->Band(d, 0)[hour] = static_cast<float>(weekend ? -hour : hour);
            h->Band(d, 1)[hour] = static_cast<float>(weekend ? 1000 + hour : 500 + hour);
        }
    std::array<std::uint8_t, 99> packet{};
    // The packet is three header bytes, then 24 lower words from byte 3 and 24 upper words from
    // byte 51 (3 + 48), each little-endian; byte 2 is the group's mask, 0x3E for day types 1..5.
    ASSERT_EQ(c.BuildProfilePacket(2, 2, packet), 1);  // group 2: weekdays 1..5
    EXPECT_EQ(packet[0], 113);
    EXPECT_EQ(packet[1], 2);
    EXPECT_EQ(packet[2], 0x3E);
    for (int hour = 0; hour < 24; ++hour) {
        EXPECT_EQ(vt::le::I16(packet, 3 + 2 * hour), hour);
        EXPECT_EQ(vt::le::I16(packet, 51 + 2 * hour), 500 + hour);
    }
    ASSERT_EQ(c.BuildProfilePacket(2, 1, packet), 1);
    // Group 1 is day types 0 and 6, mask 0x41, whose lower values are -hour.
    EXPECT_EQ(packet[2], 0x41);
    EXPECT_EQ(vt::le::I16(packet, 3 + 2 * 5), -5);
    EXPECT_EQ(c.BuildProfilePacket(2, 3, packet), 0);
    EXPECT_EQ(c.BuildProfilePacket(0, 1, packet), 0);
    EXPECT_EQ(c.BuildProfilePacket(17, 1, packet), 0);
    // 40000 on day type 3 makes even the weekend group fail, although day 3 is not in it.
    h->Band(3, 1)[7] = 40000.0f;
    EXPECT_EQ(c.BuildProfilePacket(2, 1, packet), 0);
}

// A record of the alarm area: time code, minimum, maximum.
std::array<std::uint8_t, 10> Record(std::uint16_t code, float lo, float hi) {
    std::array<std::uint8_t, 10> r{};
    vt::le::PutU16(r, 0, code);
    vt::le::PutF32(r, 2, lo);
    vt::le::PutF32(r, 6, hi);
    return r;
}

TEST(EightPointRecords, PointOfTheTimeCode) {
    struct Case {
        std::uint16_t code;
        int point;
    };
    // The time code counts two seconds.
    for (const Case k : {Case{0, 0},
                         {5399, 0},
                         {5400, 0},
                         {10799, 0},
                         {10800, 1},
                         {48599, 7},
                         {48600, -1},
                         {0xFFFE, -1},
                         {0xFFFF, -1}}) {
        SCOPED_TRACE(k.code);
        // Codes below 10800 give point 0; above that each 5400 codes (three hours at two seconds a
        // count) is one point, so 48599 is point 7, while 48600 and above, the 0xFFFE and 0xFFFF
        // markers included, give -1.
        EXPECT_EQ(EightPointIndex(k.code), k.point);
    }
}

TEST(EightPointRecords, AccumulateAndFill) {
    std::array<float, 16> day{};
    // Indexes 0..7 are the lower band of the eight points, 8..15 the upper.
    day.fill(UNSET_PROFILE_VALUE);
    AccumulateEightPointRecord(Record(0xFFFF, 1, 2), day);
    for (float v : day) EXPECT_EQ(v, UNSET_PROFILE_VALUE);
    // A time past the day is ignored rather than written past the curve.
    AccumulateEightPointRecord(Record(60000, 1, 2), day);
    for (float v : day) EXPECT_EQ(v, UNSET_PROFILE_VALUE);
    // The first record for a point sets both sides; later ones keep the smaller lower and the
    // larger upper.
    AccumulateEightPointRecord(Record(10800, 5, 9), day);   // point 1
    AccumulateEightPointRecord(Record(12000, 3, 8), day);   // widens the lower side only
    AccumulateEightPointRecord(Record(13000, 6, 12), day);  // widens the upper side only
    EXPECT_EQ(day[1], 3.0f);
    EXPECT_EQ(day[9], 12.0f);
    // Unset points 2..7 take the last set point's values, point 1's 3 and 12.
    FillUnsetEightPoints(day);
    EXPECT_EQ(day[0], UNSET_PROFILE_VALUE);  // point 0 is never filled
    for (int k = 2; k < 8; ++k) {
        EXPECT_EQ(day[k], 3.0f) << k;
        EXPECT_EQ(day[8 + k], 12.0f) << k;
    }
}

}  // namespace
