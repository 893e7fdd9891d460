// Reply blocks decoded into the alarm configuration: the repair rules of each setter, the type
// 14/15 rebuild from the memory areas, a whole download read from capture files, and encode →
// decode round trips of the blocks an upload sends back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "info_capture_files.h"
#include "link/logger_protocol.h"
#include "logger/alarm_config.h"
#include "logger/info_block_readers.h"
#include "platform/le_bytes.h"

namespace {

using infotest::BlockCapture;
using infotest::Bytes;
using infotest::CaptureRig;
using infotest::HexCapture;

std::string SlotText(const CAlarmConfig& c, int slot) {
    return std::string(c.GetTelephoneSlot(slot)->bytes.data(), 16);
}

// Builds a slot from exactly sixteen bytes of text; each literal passed has sixteen characters.
std::array<std::uint8_t, 16> Slot(const char* text) {
    std::array<std::uint8_t, 16> s{};
    std::memcpy(s.data(), text, 16);
    return s;
}

TEST(TelephoneReplies, SlotsAreCleanedBehindTheirCr) {
    struct Case {
        const char* raw;
        const char* stored;
    };
    // Anything after the first CR turns to spaces; a slot not starting with upper-case ATD, or
    // whose dial part holds ';' or a line feed, becomes all spaces; one without a CR is kept as
    // read.
    const std::vector<Case> cases = {
        {"ATD0123\rxyz\r9999", "ATD0123\r        "}, {"ATX0123\r        ", "                "},
        {"atd0123\r        ", "                "},   {"ATD012345678901\r", "ATD012345678901\r"},
        {"ATD0123456789012", "ATD0123456789012"},   // no CR: kept as read
        {"ATD01;H\r        ", "                "},  // not a dial string: never sent back
        {"ATD01\n3\r       ", "                "},
    };
    CAlarmConfig c;
    c.ApplyLoggerType(12, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.raw);
        c.SetTelephoneSlotRaw(15, Slot(k.raw));
        EXPECT_EQ(SlotText(c, 15), k.stored);
    }
    // Slots 16 and -1 are out of range: nothing is written, and slots 0..14 stay blank.
    c.SetTelephoneSlotRaw(16, Slot("ATD1\r           "));
    c.SetTelephoneSlotRaw(-1, Slot("ATD1\r           "));
    for (int s = 0; s < 15; ++s) EXPECT_EQ(SlotText(c, s), std::string(16, ' '));
}

// An alarm table with one entry set, the rest valid and enabled.
std::array<std::uint8_t, 64> TableWith(int index, std::array<std::uint8_t, 4> entry) {
    // Every entry other than the one given is enabled on channel 1 (0x81), with telephone 3 and
    // type 1 (0x31), persistence 2 and out-of 3.
    std::array<std::uint8_t, 64> t{};
    for (int i = 0; i < 16; ++i) {
        t[i * 4] = 0x81;
        t[i * 4 + 1] = 0x31;
        t[i * 4 + 2] = 2;
        t[i * 4 + 3] = 3;
    }
    std::copy(entry.begin(), entry.end(), t.begin() + index * 4);
    return t;
}

TEST(AlarmTableReplies, EachFieldIsRepairedAndTheEntryDisabledWhereItMust) {
    struct Case {
        const char* legend;
        int type;
        bool pairs;
        std::array<std::uint8_t, 4> raw;
        std::array<std::uint8_t, 4> stored;
        int loggerChannel;  // as the report names it, from 0
    };
    // A type out of range becomes 6 and disables the entry (0x85 to 0x05, 0x20 to 0x26); a channel
    // past the logger's count clears all of byte 0, except in the pair layout where bits 3-6 stay
    // and bit 7 drops (0xCE to 0x48); a second channel past the count clears bits 3-5 only (0xA9
    // to 0x81); persistence 0 or 33 becomes 1, out-of 40 becomes 1.
    const std::vector<Case> cases = {
        {"type 0: reset to 6 and disabled", 58, false, {0x85, 0x20, 2, 3}, {0x05, 0x26, 2, 3}, 5},
        {"type 11: outside 1..10", 58, false, {0x85, 0x2B, 2, 3}, {0x05, 0x26, 2, 3}, 5},
        {"eight-channel logger, channel 5, out-of 40", 58, false, {0x05, 0x0B, 0, 40}, {0x05, 0x06, 1, 1}, 5},
        {"wide channel 9 of 8", 58, false, {0xC9, 0x01, 2, 3}, {0x00, 0x01, 2, 3}, 0x49},
        {"narrow channel 6 of 4 with pairs keeps bits 3-7",
         12,
         true,
         {0xCE, 0x11, 2, 3},
         {0x48, 0x11, 2, 3},
         6},
        {"second channel 5 of 4 cleared, still enabled", 12, true, {0xA9, 0x11, 2, 3}, {0x81, 0x11, 2, 3}, 1},
        {"type 14: telephone nibble cleared", 14, false, {0x81, 0xF2, 2, 3}, {0x81, 0x02, 2, 3}, 1},
        {"type 14: narrow channel 5 of 4", 14, false, {0xCD, 0x02, 2, 3}, {0x00, 0x02, 2, 3}, 5},
        {"persistence 33", 58, false, {0x81, 0x01, 33, 32}, {0x01, 0x01, 1, 32}, 1},
        {"valid entry untouched", 58, false, {0x87, 0xFA, 32, 1}, {0x87, 0xFA, 32, 1}, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        CAlarmConfig c;
        c.ApplyLoggerType(k.type, 0);
        if (k.pairs) {
            c.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
            SetChannelPairsFlag(1, k.type, &c.Image());
        }
        const auto table = TableWith(7, k.raw);
        c.SetAlarmTableRaw(table);
        EXPECT_EQ(c.GetAlarmEntry(7)->bytes, k.stored);
        // Neighbouring entry 6 stays enabled: repairs touch only the bad entry.
        EXPECT_EQ(c.GetAlarmEntry(6)->bytes[0] & 0x80, 0x80);
        // The table as read stays available.
        EXPECT_EQ(c.GetLoggerAlarmType(7), k.raw[1] & 0x0F);
        // The report channel comes from byte 0 as read, before repair: the wide 7-bit field on
        // type 58 (0xC9 gives 0x49), the narrow 3-bit field where it applies (0xCE gives 6).
        EXPECT_EQ(c.GetLoggerAlarmChannel(7), k.loggerChannel);
    }
}

TEST(LevelReplies, BinaryRateOrQuarterHourExceedances) {
    std::array<std::uint8_t, 12> rec{};
    // Bytes 0-5 are upper, lower and night as 16-bit words; bytes 6-7 are the rate as one 16-bit
    // word when binary, else the lower and upper exceedances.
    vt::le::PutI16(rec, 0, 300);
    vt::le::PutI16(rec, 2, -20);
    vt::le::PutI16(rec, 4, 7);
    rec[6] = 40;
    rec[7] = 0x01;  // as a 16-bit rate: 0x0128 = 296
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        CAlarmConfig c;
        c.ApplyLoggerType(12, 0);
        *c.GetRateOfChange(2) = 5.0f;
        c.SetLevelsRaw(2, rec, binary);
        EXPECT_EQ(c.GetAlarmLevels(2)->upper, 300.0f);
        EXPECT_EQ(c.GetAlarmLevels(2)->lower, -20.0f);
        EXPECT_EQ(c.GetAlarmLevels(2)->minimumNight, 7.0f);
        // Non-binary records leave the rate as it was (5); binary ones leave the exceedances at 0.
        EXPECT_EQ(*c.GetRateOfChange(2), binary ? 296.0f : 5.0f);
        EXPECT_EQ(c.GetLowerExceedance(2), binary ? 0 : 40);
        EXPECT_EQ(c.GetUpperExceedance(2), binary ? 0 : 1);
    }
}

TEST(LevelReplies, TheBlockSetterStopsAtTheBlocksOwnChannels) {
    CAlarmConfig c;
    c.ApplyLoggerType(58, 0);
    Bytes block(3 * 12, 0);
    // Records are twelve bytes per channel, so the 36-byte block holds three channels.
    for (int ch = 0; ch < 3; ++ch) vt::le::PutI16(block, ch * 12, static_cast<std::int16_t>(100 + ch));
    // The session asks for 8 channels, the block holds 3: only those are read.
    c.SetLevelBlockRaw(block, 8, 0);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(c.GetAlarmLevels(ch)->upper, 100.0f + ch);
    for (int ch = 3; ch < 16; ++ch) EXPECT_EQ(c.GetAlarmLevels(ch)->upper, 0.0f);
    // Asking for two channels reads two, and an empty block reads none, so channel 2 keeps 102.
    c.SetLevelBlockRaw(block, 2, 0);
    c.SetLevelBlockRaw({}, 16, 0);
    EXPECT_EQ(c.GetAlarmLevels(2)->upper, 102.0f);
}

TEST(CommentReplies, BothCommentsEndInsideTheirFields) {
    CAlarmConfig c;
    // The 144 bytes are the 16-byte short field and the 128-byte long one; with no terminator in
    // the data each is cut one byte short of its field.
    Bytes block(144, 'x');
    c.SetCommentBlockRaw(block);
    EXPECT_EQ(std::string(c.GetShortComment()), std::string(15, 'x'));
    EXPECT_EQ(std::string(c.GetLongComment()), std::string(127, 'x'));
}

// A type 14/15 alarm record in the setup area.
struct RecordSpec {
    // Fields follow PutRecord's byte order: floats little-endian at 4, 8, 12, 16 and 20, counts at
    // 28.
    std::uint8_t channels;
    std::uint8_t profile;
    std::uint16_t kinds;
    float lower, upper, night, rate, differential;
    std::uint8_t counts;
};

void PutRecord(CAlarmConfig& c, int i, const RecordSpec& r) {
    std::span<std::uint8_t> a = c.Image().SetupAreaAlarmRecord(static_cast<std::size_t>(i));
    a[0] = r.channels;
    a[1] = r.profile;
    vt::le::PutU16(a, 2, r.kinds);
    vt::le::PutF32(a, 4, r.lower);
    vt::le::PutF32(a, 8, r.upper);
    vt::le::PutF32(a, 12, r.night);
    vt::le::PutF32(a, 16, r.rate);
    vt::le::PutF32(a, 20, r.differential);
    a[28] = r.counts;
}

TEST(MemoryLoggerSetup, AlarmTypeOfTheKindFlags) {
    struct Case {
        std::uint16_t kinds;
        int type;
        bool enabled;
    };
    // Bit 0 gives 4, bit 1 gives 5, both give 6, 0x04 gives 7, 0x08 10, 0x10 8, 0x20 9, 0x40 11,
    // 0x80 12; 0x100 gives 3 over the other bits and 0x80 wins over 0x10; with none of these bits
    // the type is 6 and the entry disabled.
    const std::vector<Case> cases = {
        {0x0000, 6, false}, {0x0001, 4, true},  {0x0002, 5, true},  {0x0003, 6, true},  {0x0004, 7, true},
        {0x0008, 10, true}, {0x0010, 8, true},  {0x0020, 9, true},  {0x0040, 11, true}, {0x0080, 12, true},
        {0x0103, 3, true},  {0x0090, 12, true}, {0x0200, 6, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kinds);
        CAlarmConfig c;
        c.ApplyLoggerType(14, 0);
        c.Image().SetupArea()[1575] = 0xFF;
        PutRecord(c, 0, {0x00, 0, k.kinds, 0, 0, 0, 0, 0, 0x00});
        EXPECT_EQ(c.LoadFromLoggerSetup(), 1);
        EXPECT_EQ(c.GetAlarmType(0), k.type);
        EXPECT_EQ(c.IsAlarmEnabled(0), k.enabled ? 1 : 0);
    }
}

TEST(MemoryLoggerSetup, EntriesLevelsProfilesAndComment) {
    CAlarmConfig c;
    c.ApplyLoggerType(15, 0);
    std::memcpy(c.Image().block.data() + 120, "site comment xyz", 16);
    // Channels byte 0x52 gives channel 2 and second channel 5, and counts 0x31 give persistence 4
    // and out-of 2: the entry becomes {0xAA, 4, 4, 2}.
    PutRecord(c, 0, {0x52, 0, 0x0001, 1.5f, 9.5f, 0.5f, 2.0f, 3.0f, 0x31});  // level alarm on channel 2
    PutRecord(c, 1, {0x03, 0, 0x0000, 7, 7, 7, 7, 7, 0x00});                 // disabled: no levels
    PutRecord(c, 2, {0x01, 2, 0x0100, 0, 0, 0, 0, 0, 0x00});                 // profile block 2, channel 1
    PutRecord(c, 3, {0x02, 7, 0x0100, 0, 0, 0, 0, 0, 0x00});                 // block 7 does not exist
    std::span<std::uint8_t> area = c.Image().SetupArea();
    // Bit 1 of byte 1574 marks ProfileAlarmBlock(1) in use, the block that record 2's profile
    // number 2 names.
    area[1574] = 0x02;
    area[1575] = 0;
    std::span<std::uint8_t> block = c.Image().ProfileAlarmBlock(1);
    std::fill(block.begin(), block.end(), std::uint8_t{0xFF});  // every record empty
    // Each day type has 80 bytes of eight 10-byte records: time code, then lower and upper floats.
    const auto put = [&](int d, int k, std::uint16_t code, float lo, float hi) {
        std::span<std::uint8_t> r = block.subspan(d * 80 + k * 10, 10);
        vt::le::PutU16(r, 0, code);
        vt::le::PutF32(r, 2, lo);
        vt::le::PutF32(r, 6, hi);
    };
    put(0, 0, 0, 1.0f, 2.0f);        // point 0
    put(0, 1, 10800, 3.0f, 4.0f);    // point 1
    put(0, 2, 60000, 99.0f, 99.0f);  // past the day: ignored
    put(3, 0, 12000, -1.0f, 1.0f);   // point 1 of day type 3

    ASSERT_EQ(c.LoadFromLoggerSetup(), 1);
    EXPECT_EQ(c.GetAlarmEntry(0)->bytes, (std::array<std::uint8_t, 4>{0x82 | 0x28, 4, 4, 2}));
    // Levels and rate go to the record's channel 2, while the differential level stays on entry 0.
    EXPECT_FLOAT_EQ(c.GetAlarmLevels(2)->lower, 1.5f);
    EXPECT_FLOAT_EQ(c.GetAlarmLevels(2)->upper, 9.5f);
    EXPECT_FLOAT_EQ(c.GetAlarmLevels(2)->minimumNight, 0.5f);
    EXPECT_FLOAT_EQ(*c.GetRateOfChange(2), 2.0f);
    EXPECT_FLOAT_EQ(*c.GetDifferentialLevel(0), 3.0f);
    // The disabled record loads no levels: channel 3's rate and entry 1's differential stay 0.
    EXPECT_EQ(*c.GetRateOfChange(3), 0.0f);
    EXPECT_EQ(*c.GetDifferentialLevel(1), 0.0f);
    EXPECT_EQ(c.GetAlarmType(2), 3);

    const EightPointProfiles* p = c.GetEightPointProfilesRaw(1);
    const float* lo0 = p->Band(0, 0);
    const float* hi0 = p->Band(0, 1);
    EXPECT_EQ(lo0[0], 1.0f);
    EXPECT_EQ(hi0[0], 2.0f);
    for (int k = 1; k < 8; ++k) {
        EXPECT_EQ(lo0[k], 3.0f) << k;  // points 2..7 take point 1's values
        EXPECT_EQ(hi0[k], 4.0f) << k;
    }
    EXPECT_EQ(p->Band(3, 0)[0], UNSET_PROFILE_VALUE);  // point 0 stays unset
    EXPECT_EQ(p->Band(3, 0)[1], -1.0f);
    EXPECT_EQ(p->Band(3, 1)[7], 1.0f);
    // A channel without a profile alarm keeps its reset curves.
    for (float v : c.GetEightPointProfilesRaw(2)->values) EXPECT_EQ(v, 0.0f);
    // The comment taken from block byte 120 is cut to fifteen characters.
    EXPECT_STREQ(c.GetShortComment(), "site comment xy");

    // A profile block not marked in use is not read.
    area[1574] = 0x01;
    ASSERT_EQ(c.LoadFromLoggerSetup(), 1);
    for (float v : c.GetEightPointProfilesRaw(1)->values) EXPECT_EQ(v, 0.0f);
}

// A whole download of a binary-protocol logger (type 12, four channels) read from the capture
// files each request leaves, decoded into a configuration and compared field by field.
TEST(DownloadFromCaptures, BinaryLoggerWholeDownload) {
    CaptureRig rig;
    CAlarmConfig c;
    c.ApplyLoggerType(12, 0);
    c.Image().block[LoggerInfoImage::kSetupFlags] = 0x01;  // binary protocol, hourly profiles
    std::span<const std::uint8_t> setup = c.Image().SetupBlock();
    ASSERT_TRUE(LoggerUsesBinaryProtocol(12, setup));
    const int channels = c.Image().ChannelCount();
    ASSERT_EQ(channels, 4);

    Bytes phones(256, ' ');
    // Slot 3 carries junk behind its CR, which the decoder turns into spaces.
    std::memcpy(phones.data() + 16 * 3, "ATD5551234\rjunk!", 16);
    Bytes levels(48, 0);
    for (int ch = 0; ch < 4; ++ch) {
        vt::le::PutI16(levels, ch * 12 + 0, static_cast<std::int16_t>(1000 + ch));
        vt::le::PutI16(levels, ch * 12 + 2, static_cast<std::int16_t>(-10 - ch));
        vt::le::PutI16(levels, ch * 12 + 4, static_cast<std::int16_t>(50));
        // In the binary protocol bytes 6-7 are the rate, ch × 3.
        vt::le::PutI16(levels, ch * 12 + 6, static_cast<std::int16_t>(ch * 3));
    }
    Bytes comments(144, 0);
    std::memcpy(comments.data(), "Reservoir east", 14);
    // The long comment starts at byte 16 and keeps its CR.
    std::memcpy(comments.data() + 16, "Checked\rtwice", 13);
    Bytes table(64, 0);
    for (int i = 0; i < 16; ++i) {
        table[i * 4] = static_cast<std::uint8_t>(0x80 | (i % 4));
        // Entry i: channel i % 4, telephone i in the upper nibble, type 1 + i % 10, persistence 1,
        // out-of 1 + i.
        table[i * 4 + 1] = static_cast<std::uint8_t>((i << 4) | (1 + i % 10));
        table[i * 4 + 2] = 1;
        table[i * 4 + 3] = static_cast<std::uint8_t>(1 + i);
    }
    // Channel 6 does not exist on four channels, so entry 5 is cleared to channel 0 and disabled.
    table[5 * 4] = 0x86;  // channel 6 of 4: repaired
    Bytes exceed(128);
    for (std::size_t i = 0; i < exceed.size(); ++i) exceed[i] = static_cast<std::uint8_t>(i);
    Bytes minmax(256, 0);
    // Day index 2 (bytes 16-23): minimum -300, and time byte 8 gives 02:00.
    vt::le::PutI16(minmax, 8 * 2, -300);
    minmax[8 * 2 + 6] = 8;
    Bytes occurrences(80, 0xEE);
    // Occurrence index 0 is bytes 16 and 17: 4 gives 01:00, 12 gives 03:00.
    occurrences[16] = 4;
    occurrences[17] = 12;
    Bytes differential(32, 0);
    for (int i = 0; i < 16; ++i) vt::le::PutI16(differential, 2 * i, static_cast<std::int16_t>(i * -7));
    // Each channel has 672 bytes, 336 words, word i holding ch × 1000 + i - 200 with i = day type
    // × 48 + band × 24 + hour.
    Bytes hourly(672 * 4, 0);
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 336; ++i)
            vt::le::PutI16(hourly, 672 * ch + 2 * i, static_cast<std::int16_t>(ch * 1000 + i - 200));

    // Each reader is given the capture file of its own block, named per block.
    const auto read = [&](const Bytes& data, const char* name) {
        return rig.Capture(BlockCapture(data), name);
    };
    const InfoBlock phoneBlock = ReadTelephoneBlock(rig.link, 12, setup, read(phones, "t.dec").c_str());
    const InfoBlock levelBlock = ReadLevelBlock(rig.link, 12, channels, setup, read(levels, "l.dec").c_str());
    const InfoBlock commentBlock = ReadCommentBlock(rig.link, 12, setup, read(comments, "c.dec").c_str());
    const InfoBlock tableBlock = ReadAlarmTableBlock(rig.link, 12, setup, read(table, "a.dec").c_str());
    const InfoBlock exceedBlock = ReadExceedanceBlock(rig.link, 12, setup, read(exceed, "e.dec").c_str());
    const InfoBlock minmaxBlock = ReadMinMaxBlock(rig.link, 12, setup, read(minmax, "m.dec").c_str());
    const InfoBlock occBlock = ReadOccurrenceBlock(rig.link, 12, setup, read(occurrences, "o.dec").c_str());
    const InfoBlock diffBlock = ReadDifferentialBlock(rig.link, read(differential, "d.dec").c_str());
    const auto hourlyBlock =
        CLoggerInfo::ReadHourlyProfileBlock(rig.link, channels, read(hourly, "h.dec").c_str());
    for (const InfoBlock* b : {&phoneBlock, &levelBlock, &commentBlock, &tableBlock, &exceedBlock,
                               &minmaxBlock, &occBlock, &diffBlock, &hourlyBlock})
        ASSERT_TRUE(b->has_value());

    // The level setter must be told whether bytes 6-7 hold the rate or the exceedances, so the
    // protocol is taken from the setup block.
    const int binary = LoggerUsesBinaryProtocol(c.GetLoggerType(), setup) ? 1 : 0;
    c.SetTelephoneBlockRaw(*phoneBlock);
    c.SetLevelBlockRaw(*levelBlock, channels, binary);
    c.SetCommentBlockRaw(*commentBlock);
    c.SetAlarmTableRaw(std::span<const std::uint8_t>(*tableBlock).first<64>());
    c.SetExceedancesRaw(std::span<const std::uint8_t>(*exceedBlock).first<128>());
    c.SetMinMaxRaw(1, std::span<const std::uint8_t>(*minmaxBlock).first<256>());
    c.SetOccurrencesRaw(1, std::span<const std::uint8_t>(*occBlock).first<80>());
    c.SetDifferentialBlockRaw(*diffBlock);
    c.SetHourlyProfileBlockRaw(*hourlyBlock, channels);

    EXPECT_STREQ(c.GetTelephoneNumber(3), "5551234");
    EXPECT_EQ(SlotText(c, 3), "ATD5551234\r     ");
    EXPECT_EQ(SlotText(c, 4), std::string(16, ' '));
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(c.GetAlarmLevels(ch)->upper, 1000.0f + ch);
        EXPECT_EQ(c.GetAlarmLevels(ch)->lower, -10.0f - ch);
        EXPECT_EQ(c.GetAlarmLevels(ch)->minimumNight, 50.0f);
        EXPECT_EQ(*c.GetRateOfChange(ch), 3.0f * ch);
        for (int d = 0; d < 7; ++d)
            for (int b = 0; b < 2; ++b)
                for (int h = 0; h < 24; ++h)
                    ASSERT_EQ(c.GetHourlyProfilesRaw(ch)->Band(d, b)[h],
                              ch * 1000 + d * 48 + b * 24 + h - 200);
    }
    EXPECT_STREQ(c.GetShortComment(), "Reservoir east");
    EXPECT_STREQ(c.GetLongComment(), "Checked\rtwice");
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.IsAlarmEnabled(i), i == 5 ? 0 : 1);
        EXPECT_EQ(c.GetAlarmChannel(i, 0), i == 5 ? 0 : i % 4);
        EXPECT_EQ(c.GetAlarmType(i), 1 + i % 10);
        EXPECT_EQ(c.GetAlarmTelephone(i), i);
        EXPECT_EQ(c.GetAlarmOutOf(i), 1 + i);
        // The differential level converts with the entry's channel.
        EXPECT_EQ(*c.GetDifferentialLevel(i), -7.0f * i);
    }
    EXPECT_EQ(std::memcmp(c.GetExceedance(0), exceed.data(), 128), 0);
    EXPECT_EQ(c.GetMinMaxEntry(1, 2)->values[0], -300.0f);
    EXPECT_EQ(c.GetMinMaxEntry(1, 2)->firstHours, 2);
    EXPECT_EQ(c.GetOccurrenceTimes(1, 0)->startHours, 1);
    EXPECT_EQ(c.GetOccurrenceTimes(1, 0)->endHours, 3);
}

// An ASCII logger (type 1) answers Intel HEX records; its levels carry the quarter-hour
// exceedance settings and its profiles come one channel at a time.
TEST(DownloadFromCaptures, AsciiLoggerLevelsAndQuarterHourProfiles) {
    CaptureRig rig;
    CAlarmConfig c;
    c.ApplyLoggerType(1, 0);
    std::span<const std::uint8_t> setup = c.Image().SetupBlock();
    const int channels = c.Image().ChannelCount();
    Bytes levels(12 * channels, 0);
    for (int ch = 0; ch < channels; ++ch) {
        vt::le::PutI16(levels, ch * 12, static_cast<std::int16_t>(77 + ch));
        // An ASCII logger's bytes 6 and 7 are the lower and upper exceedances.
        levels[ch * 12 + 6] = static_cast<std::uint8_t>(10 + ch);
        levels[ch * 12 + 7] = static_cast<std::uint8_t>(90 + ch);
    }
    const InfoBlock lv =
        ReadLevelBlock(rig.link, 1, channels, setup, rig.Capture(HexCapture(levels), "l.dec").c_str());
    ASSERT_TRUE(lv.has_value());
    c.SetLevelBlockRaw(*lv, channels, LoggerUsesBinaryProtocol(1, setup) ? 1 : 0);
    for (int ch = 0; ch < channels; ++ch) {
        EXPECT_EQ(c.GetAlarmLevels(ch)->upper, 77.0f + ch);
        EXPECT_EQ(c.GetLowerExceedance(ch), 10 + ch);
        EXPECT_EQ(c.GetUpperExceedance(ch), 90 + ch);
    }
    for (int ch = 0; ch < channels; ++ch) {
        Bytes q(1344, 0);
        // Word i is day type × 96 + point, scaled by ch + 1 so each channel's curve differs.
        for (int i = 0; i < 672; ++i) vt::le::PutI16(q, 2 * i, static_cast<std::int16_t>(i * (ch + 1)));
        const auto block =
            CLoggerInfo::ReadQuarterHourBlock(rig.link, rig.Capture(HexCapture(q), "q.dec").c_str());
        ASSERT_TRUE(block.has_value());
        c.SetQuarterHourProfilesRaw(ch, std::span<const std::uint8_t>(*block).first<1344>());
    }
    for (int ch = 0; ch < channels; ++ch)
        for (int d = 0; d < 7; ++d)
            for (int p = 0; p < 96; ++p)
                ASSERT_EQ(c.GetLowerProfile(d, ch)[p], static_cast<float>((d * 96 + p) * (ch + 1)));
}

// What the encoders give back decodes to the values they started from.
TEST(RoundTrips, EncodedBlocksDecodeToTheSameValues) {
    CAlarmConfig c;
    c.ApplyLoggerType(12, 0);
    CAlarmConfig back;
    back.ApplyLoggerType(12, 0);
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        *c.GetAlarmLevels(ch) = {1000.0f + ch, -32768.0f, 32767.0f};
        *c.GetRateOfChange(ch) = -5.0f * ch;
        // Lower -32768 and night 32767 sit at the 16-bit limits and must still survive the trip.
        const std::int16_t* w = c.EncodeAlarmLevels(ch);
        ASSERT_NE(w, nullptr);
        std::array<std::uint8_t, 12> rec{};
        // Only the first eight bytes carry words; decoding with binary 1 reads word 3 back as the
        // rate.
        std::memcpy(rec.data(), w, 8);
        back.SetLevelsRaw(ch, rec, 1);
        EXPECT_EQ(back.GetAlarmLevels(ch)->upper, c.GetAlarmLevels(ch)->upper);
        EXPECT_EQ(back.GetAlarmLevels(ch)->lower, c.GetAlarmLevels(ch)->lower);
        EXPECT_EQ(back.GetAlarmLevels(ch)->minimumNight, c.GetAlarmLevels(ch)->minimumNight);
        EXPECT_EQ(*back.GetRateOfChange(ch), *c.GetRateOfChange(ch));

        HourlyProfiles* h = c.GetHourlyProfilesRaw(ch);
        // (i × 97) % 2000 - 1000 spreads the values over -1000..999.
        for (int i = 0; i < 336; ++i) h->values[i] = static_cast<float>((i * 97) % 2000 - 1000);
        const std::int16_t* he = c.EncodeHourlyProfiles(ch);
        ASSERT_NE(he, nullptr);
        std::array<std::uint8_t, 672> hb{};
        std::memcpy(hb.data(), he, 672);
        back.SetHourlyProfilesRaw(ch, hb);
        EXPECT_EQ(back.GetHourlyProfilesRaw(ch)->values, h->values);

        QuarterHourProfiles* q = c.GetQuarterHourProfilesRaw(ch);
        for (int i = 0; i < 672; ++i) q->values[i] = static_cast<float>(i - 336 * ch);
        const std::int16_t* qe = c.EncodeQuarterHourProfiles(ch);
        ASSERT_NE(qe, nullptr);
        std::array<std::uint8_t, 1344> qb{};
        std::memcpy(qb.data(), qe, 1344);
        back.SetQuarterHourProfilesRaw(ch, qb);
        EXPECT_EQ(back.GetQuarterHourProfilesRaw(ch)->values, q->values);
    }
    for (int i = 0; i < 16; ++i) {
        *c.GetDifferentialLevel(i) = static_cast<float>(i * 1000 - 8000);
        // The entries are still fresh, so the narrow channel is 0 and the encoded word is the
        // value itself.
        const std::int16_t* d = c.EncodeDifferentialLevel(i, c.GetAlarmChannel(i, 1));
        ASSERT_NE(d, nullptr);
        std::uint8_t raw[2];
        std::memcpy(raw, d, 2);
        back.SetDifferentialLevelRaw(i, 0, raw);
        EXPECT_EQ(*back.GetDifferentialLevel(i), *c.GetDifferentialLevel(i));
    }
    // Telephone slots and the alarm table go back to the logger as they are held.
    c.SetTelephoneNumber(2, "0123 456,#");
    back.SetTelephoneSlotRaw(
        2, std::span<const std::uint8_t, 16>(
               reinterpret_cast<const std::uint8_t*>(c.GetTelephoneSlot(2)->bytes.data()), 16));
    EXPECT_STREQ(back.GetTelephoneNumber(2), "0123 456,#");
    for (int i = 0; i < 16; ++i) {
        c.SetAlarmEnabled(i, 1);
        c.SetAlarmChannel(i, i % 4, 0);
        c.SetAlarmType(i, 1 + i % 10);
        c.SetAlarmTelephone(i, 15 - i);
        c.SetAlarmPersistence(i, 1 + i);
        c.SetAlarmOutOf(i, 32 - i);
    }
    std::array<std::uint8_t, 64> table{};
    // The sixteen four-byte entries lie back to back, so 64 bytes from entry 0 make the whole
    // table.
    std::memcpy(table.data(), c.GetAlarmEntry(0), 64);
    back.SetAlarmTableRaw(table);
    // Every field is in range (persistence up to 16, out-of from 17), so nothing is repaired on
    // the way back.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back.GetAlarmEntry(i)->bytes, c.GetAlarmEntry(i)->bytes) << i;
}

}  // namespace
