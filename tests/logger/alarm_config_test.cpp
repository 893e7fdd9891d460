// The alarm configuration's entries, telephone slots, comments, levels and their encoders,
// report data, re-typing and copying.
#include "logger/alarm_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "info_capture_files.h"
#include "platform/le_bytes.h"
#include "suite/date_formatter.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A configuration of `type` whose values convert unscaled (no data read from a logger).
struct Config {
    // Retyping with a keep argument of 0 leaves the image marked unread (valid 0), which later
    // tests rely on when they expect defaults that come from the type alone.
    explicit Config(int type) { c.ApplyLoggerType(type, 0); }
    CAlarmConfig c;
};

TEST(AlarmEntries, FieldsByModeAndRepairOfTheSetters) {
    Config cfg(12);
    CAlarmConfig& c = cfg.c;
    // A fresh entry reads {0, 6, 1, 1}: byte 0 (enable bit 7 and channel bits) clear, type 6 in
    // the low nibble of byte 1 with telephone 0 above it, then persistence 1 and out-of 1.
    AlarmEntry* e = c.GetAlarmEntry(3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->bytes, (std::array<std::uint8_t, 4>{0, 6, 1, 1}));

    // With every bit of byte 0 set, the getters show how the byte is split: the narrow channel is
    // bits 0-2 (7), the wide channel bits 0-6 (0x7F), the second channel bits 3-5 (7), and the
    // option reads 0 because bit 6 set means option 0.
    e->bytes[0] = 0xFF;
    EXPECT_EQ(c.GetAlarmChannel(3, 1), 7);
    EXPECT_EQ(c.GetAlarmChannel(3, 0), 0x7F);
    EXPECT_EQ(c.GetAlarmSecondChannel(3), 7);
    EXPECT_EQ(c.GetChannelOption(3), 0);
    c.SetAlarmChannel(3, 0x0A, 1);  // narrow: keeps bits 3-7
    EXPECT_EQ(e->bytes[0], 0xFA);
    c.SetAlarmChannel(3, 0x85, 0);  // wide: keeps bit 7 only
    EXPECT_EQ(e->bytes[0], 0x85);
    // The second channel keeps only three bits: 9 & 7 = 1 goes into bits 3-5, so 0x85 | 0x08 =
    // 0x8D.
    c.SetAlarmSecondChannel(3, 9);
    EXPECT_EQ(e->bytes[0], 0x8D);
    // The option is held inverted in bit 6: option 0 sets it (0x8D becomes 0xCD), option 1 clears
    // it again, and disabling then clears bit 7, leaving 0x0D.
    c.SetChannelOption(3, 0);
    EXPECT_EQ(e->bytes[0], 0xCD);
    c.SetChannelOption(3, 1);
    c.SetAlarmEnabled(3, 0);
    EXPECT_EQ(e->bytes[0], 0x0D);
    EXPECT_EQ(c.IsAlarmEnabled(3), 0);

    struct TypeCase {
        int given, stored;
    };
    // SetAlarmType writes only the low nibble of byte 1 and keeps the telephone nibble 0x50; any
    // type outside 1..12, including 0 and negatives, is stored as 7.
    for (const TypeCase t : {TypeCase{0, 7}, {13, 7}, {12, 12}, {1, 1}, {-1, 7}}) {
        e->bytes[1] = 0x50;
        c.SetAlarmType(3, t.given);
        EXPECT_EQ(e->bytes[1], 0x50 | t.stored) << t.given;
    }
    // The telephone goes to the upper nibble and leaves the type nibble alone, which still holds
    // the 7 left by the last loop case.
    c.SetAlarmTelephone(3, 9);
    EXPECT_EQ(c.GetAlarmTelephone(3), 9);
    EXPECT_EQ(e->bytes[1] & 0x0F, 7);
    c.SetAlarmPersistence(3, 5);
    c.SetAlarmOutOf(3, 8);
    EXPECT_EQ(c.GetAlarmPersistence(3), 5);
    EXPECT_EQ(c.GetAlarmOutOf(3), 8);
    // No alarm table has been read from a logger yet, so the as-read type and channel both report
    // -1.
    EXPECT_EQ(c.GetLoggerAlarmType(3), -1);
    EXPECT_EQ(c.GetLoggerAlarmChannel(3), -1);
}

TEST(AlarmEntries, TypeNamesAndChannelLabel) {
    CWordTable table;
    // The table is sized past the highest word looked up (1053); each word's text is "w" and its
    // number, so a returned name shows which word was chosen.
    vt_test::SizeEmptyTable(table, 1100);
    for (int w : {60, 814, 815, 816, 817, 818, 819, 820, 1023, 1024, 1038, 1052, 1053}) {
        const std::string text = "w" + std::to_string(w);
        table.SetWord(text.c_str(), static_cast<int>(text.size()), w);
    }
    g_wordTable = &table;
    const std::vector<std::pair<int, const char*>> names = {
        {1, "w814"},   {6, "w819"},   {7, "w820"}, {8, "w1023"}, {9, "w1024"}, {10, "w1038"},
        {11, "w1052"}, {12, "w1053"}, {0, "w820"}, {13, "w820"}, {-4, "w820"},
    };
    // Types 1 to 7 take words 813 + type, types 8 to 12 their own words, and any type outside
    // 1..12 falls back to type 7's word 820.
    for (const auto& [type, word] : names) EXPECT_EQ(GetAlarmTypeName(type), word) << type;
    Config cfg(12);
    cfg.c.Channels().Name(2)->SetUnitCode(1);
    ChannelUnits u = ChannelUnits::Engineering();
    u.SetName("m3/h");
    cfg.c.SetChannelUnits(2, u);
    // The label joins the word picked by the channel's unit code, a space-dash-space, and the
    // units' name.
    EXPECT_STREQ(cfg.c.GetChannelLabel(2), "w60 - m3/h");
    // g_wordTable points at a table local to this test; clearing it keeps later tests from
    // reaching the destroyed table.
    g_wordTable = nullptr;
}

TEST(AlarmEntries, IndexesOutsideTheTableAreRefused) {
    Config cfg(12);
    CAlarmConfig& c = cfg.c;
    // -1, 16 (one past the last entry) and 1000 must be refused by every getter, setter and
    // encoder: getters answer 0, an empty string or nullptr, and SetTelephoneNumber answers false.
    for (int bad : {-1, 16, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(c.GetAlarmEntry(bad), nullptr);
        c.SetAlarmEnabled(bad, 1);
        c.SetAlarmChannel(bad, 3, 0);
        c.SetAlarmType(bad, 3);
        c.SetAlarmTelephone(bad, 3);
        c.SetAlarmPersistence(bad, 3);
        c.SetAlarmOutOf(bad, 3);
        EXPECT_EQ(c.IsAlarmEnabled(bad), 0);
        EXPECT_EQ(c.GetAlarmType(bad), 0);
        EXPECT_EQ(c.GetTelephoneSlot(bad), nullptr);
        EXPECT_STREQ(c.GetTelephoneNumber(bad), "");
        EXPECT_FALSE(c.SetTelephoneNumber(bad, "123"));
        EXPECT_EQ(c.GetAlarmLevels(bad), nullptr);
        EXPECT_EQ(c.GetRateOfChange(bad), nullptr);
        EXPECT_EQ(c.GetDifferentialLevel(bad), nullptr);
        EXPECT_EQ(c.GetAlarmLevelsDisplay(bad), nullptr);
        EXPECT_EQ(c.EncodeAlarmLevels(bad), nullptr);
        EXPECT_EQ(c.EncodeDifferentialLevel(bad, 0), nullptr);
    }
    // Nothing above touched a real entry.
    for (int i = 0; i < CAlarmConfig::kEntries; ++i)
        EXPECT_EQ(c.GetAlarmEntry(i)->bytes, (std::array<std::uint8_t, 4>{0, 6, 1, 1}));
    // 32 lies past the end of the exceedance table and -1 before its start, so both give nullptr.
    EXPECT_EQ(c.GetExceedance(32), nullptr);
    EXPECT_EQ(c.GetExceedance(-1), nullptr);
}

TEST(AlarmEntries, MemoryLoggersHaveSixEntriesAndNoTelephones) {
    Config cfg(14);
    CAlarmConfig& c = cfg.c;
    // Type 14 is a six-entry logger, against sixteen for type 12.
    EXPECT_EQ(c.GetAlarmCount(), 6);
    // 0xA4 puts telephone 10 in the upper nibble; a six-entry logger has no telephones, so the
    // getter answers 0 and also clears that nibble in the held byte, leaving 0x04.
    c.GetAlarmEntry(2)->bytes[1] = 0xA4;
    EXPECT_EQ(c.GetAlarmTelephone(2), 0);
    EXPECT_EQ(c.GetAlarmEntry(2)->bytes[1], 0x04);
    Config sixteen(12);
    EXPECT_EQ(sixteen.c.GetAlarmCount(), 16);
}

TEST(TypeHelpers, FlagsOfTheSetupByte) {
    LoggerInfoImage image;
    // Marker 21 is the channel-pair layout, and flags byte 0x08 carries the pair flag: clearing
    // the pair flag below leaves 0x00.
    image.block[LoggerInfoImage::kLayoutMarker] = 21;
    image.block[LoggerInfoImage::kSetupFlags] = 0x08;
    struct Case {
        int type;
        int pairs, narrow, option, type10, sixteen;
    };
    // Types 12 and 84 read the pair flag and use the narrow channel field and the option bit; 14
    // and 15 use the narrow field without pairs and support type 10 with six entries; 1 and 58 use
    // none of these and have sixteen entries.
    for (const Case k : {Case{12, 1, 1, 1, 0, 1},
                         {84, 1, 1, 1, 0, 1},
                         {14, 0, 1, 0, 1, 0},
                         {15, 0, 1, 0, 1, 0},
                         {1, 0, 0, 0, 0, 1},
                         {58, 0, 0, 0, 0, 1}}) {
        SCOPED_TRACE(k.type);
        EXPECT_EQ(HasChannelPairsFlag(k.type, &image), k.pairs);
        EXPECT_EQ(UsesNarrowChannelField(k.type, &image), k.narrow);
        EXPECT_EQ(UsesChannelOption(k.type, &image), k.option);
        EXPECT_EQ(SupportsAlarmType10(k.type, &image), k.type10);
        EXPECT_EQ(HasSixteenAlarms(k.type), k.sixteen);
        EXPECT_EQ(IsSixAlarmLogger(k.type), 1 - k.sixteen);
    }
    // The pair flag counts only in the channel-pair layout; without an image nothing is set.
    image.block[LoggerInfoImage::kLayoutMarker] = 20;
    EXPECT_EQ(HasChannelPairsFlag(12, &image), 0);
    EXPECT_EQ(HasChannelPairsFlag(12, nullptr), 0);
    // Clearing the flag for type 12 removes bit 0x08 only, the byte becoming 0x00.
    SetChannelPairsFlag(0, 12, &image);
    EXPECT_EQ(image.block[LoggerInfoImage::kSetupFlags], 0x00);
    SetAlarmType10Flag(1, 84, &image);  // 84 has no type-10 flag
    EXPECT_EQ(image.block[LoggerInfoImage::kSetupFlags], 0x00);
    // Type 83 takes the type-10 flag where 84 does not; after it and the type-1 pair call the byte
    // ends as 0x40.
    SetAlarmType10Flag(1, 83, &image);
    EXPECT_EQ(SupportsAlarmType10(83, &image), 1);
    SetChannelPairsFlag(1, 1, &image);
    EXPECT_EQ(image.block[LoggerInfoImage::kSetupFlags], 0x40);
}

// The pair flag set on an image that no logger filled brings the channel-pair layout with it, so
// that it counts; a logger's own image keeps its layout, and the flag only counts in that one.
TEST(TypeHelpers, PairFlagOnABlankImageTakesEffect) {
    struct Case {
        const char* legend;
        std::uint32_t valid;
        std::uint8_t marker;
        int type;
        int flag;
        std::uint8_t markerAfter;
        int pairs;
    };
    // A blank image (valid 0, marker 0) gets marker 21 when the flag is set for a type that has it
    // (56), but keeps 0 when the flag is cleared or the type (52) has none; a logger's image
    // (valid 1) keeps its marker, so marker 20 leaves the flag without effect.
    const Case cases[] = {
        {"new configuration", 0, 0, 56, 1, 21, 1},
        {"new configuration, flag cleared", 0, 0, 56, 0, 0, 0},
        {"new configuration, type without the flag", 0, 0, 52, 1, 0, 0},
        {"logger without the pair layout", 1, 20, 56, 1, 20, 0},
        {"logger with the pair layout", 1, 21, 12, 1, 21, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        LoggerInfoImage image;
        image.valid = k.valid;
        image.block[LoggerInfoImage::kLayoutMarker] = k.marker;
        SetChannelPairsFlag(k.flag, k.type, &image);
        EXPECT_EQ(image.block[LoggerInfoImage::kLayoutMarker], k.markerAfter);
        EXPECT_EQ(HasChannelPairsFlag(k.type, &image), k.pairs);
        // For these types the narrow channel field is used exactly when the pair flag counts.
        EXPECT_EQ(UsesNarrowChannelField(k.type, &image), k.pairs);
    }
}

TEST(Telephones, DialStringsOfTheSlots) {
    Config cfg(12);
    CAlarmConfig& c = cfg.c;
    // A fresh slot is sixteen spaces, and a slot without ATD has an empty number.
    EXPECT_EQ(std::string(c.GetTelephoneSlot(0)->bytes.data(), 16), std::string(16, ' '));
    EXPECT_STREQ(c.GetTelephoneNumber(0), "");

    struct Case {
        const char* text;
        bool accepted;
        const char* slot;
        const char* number;
    };
    // A slot holds "ATD", at most twelve dial characters and a CR, padded with spaces to sixteen
    // bytes: "012345678901234" has fifteen characters, so the slot keeps 012345678901 and the
    // number reads back the same twelve.
    const std::vector<Case> cases = {
        {"012345678901234", true, "ATD012345678901\r", "012345678901"},
        {"", true, "ATD\r            ", ""},
        {"0,9W123#*", true, "ATD0,9W123#*\r   ", "0,9W123#*"},
        {"12;ATH", false, "ATD\r            ", ""},  // refused: the slot keeps its earlier number
        {"12\r34", false, "ATD\r            ", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(c.SetTelephoneNumber(5, k.text), k.accepted);
        // A refused number (one holding ';' or a CR) leaves the slot as it was, so only accepted
        // cases compare the slot.
        if (!k.accepted) continue;
        EXPECT_EQ(std::string(c.GetTelephoneSlot(5)->bytes.data(), 16), k.slot);
        EXPECT_STREQ(c.GetTelephoneNumber(5), k.number);
    }
    // After both refusals the slot still holds the last number accepted.
    EXPECT_EQ(std::string(c.GetTelephoneSlot(5)->bytes.data(), 16), "ATD0,9W123#*\r   ");
    // A slot that does not begin with ATD has no number.
    std::memcpy(c.GetTelephoneSlot(6)->bytes.data(), "ATX0123\r        ", 16);
    EXPECT_STREQ(c.GetTelephoneNumber(6), "");
    // Twelve characters without a CR end after the twelfth.
    std::memcpy(c.GetTelephoneSlot(7)->bytes.data(), "ATD0123456789999", 16);
    // The thirteen characters after ATD are cut at twelve: 0123456789999 reads as 012345678999.
    EXPECT_STREQ(c.GetTelephoneNumber(7), "012345678999");
}

TEST(Comments, LongCommentTextAndSerialPrefix) {
    Config cfg(1);
    CAlarmConfig& c = cfg.c;
    // Eighteen characters plus 200 'x' are cut to 127, byte 127 staying the terminator; the CR LF
    // is kept as given.
    c.SetLongCommentText((std::string("line one\r\nline two") + std::string(200, 'x')).c_str());
    EXPECT_EQ(std::strlen(c.GetLongComment()), 127u);
    EXPECT_EQ(c.GetLongComment()[127], 0);
    char back[300] = {};
    c.GetLongCommentText(back, sizeof back);
    EXPECT_EQ(std::string(back).substr(0, 18), "line one\r\nline two");

    struct Case {
        const char* before;
        int result;
        const char* after;
    };
    // The prefix is the serial number in four digits and a comma. Other text is shifted right by
    // five and cut so byte 15 stays 0, keeping "0291," and ten characters; text already starting
    // "0291," returns 0 unchanged; other four digits and a comma are overwritten in place, also
    // returning 0; "12x4," is no prefix, so the whole text is shifted.
    const std::vector<Case> cases = {
        {"ABCDEFGHIJKLMNO", 1, "0291,ABCDEFGHIJ"},  // shifted: the last byte stays the terminator
        {"", 1, "0291,"},
        {"0291,pump", 0, "0291,pump"},
        {"1234,pump", 0, "0291,pump"},
        {"12x4,pump", 1, "0291,12x4,pump"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.before);
        // The serial number is the first two image bytes read little-endian, with bit 15 masked
        // off.
        c.Image().block[0] = 0x23;
        c.Image().block[1] = 0x81;  // 0x8123 & 0x7FFF = 291
        std::memset(c.GetShortComment(), 0, 16);
        std::memcpy(c.GetShortComment(), k.before, std::strlen(k.before));
        EXPECT_EQ(c.PrefixSerialNumber(), k.result);
        EXPECT_STREQ(c.GetShortComment(), k.after);
        EXPECT_EQ(c.GetShortComment()[15], 0);
    }
    // Other types are left alone.
    Config other(2);
    std::memcpy(other.c.GetShortComment(), "pump", 5);
    // Type 2 takes no serial prefix: the call answers 0 and the comment stays.
    EXPECT_EQ(other.c.PrefixSerialNumber(), 0);
    EXPECT_STREQ(other.c.GetShortComment(), "pump");
}

TEST(Levels, DisplayUnitsBothWays) {
    Config cfg(12);
    CAlarmConfig& c = cfg.c;
    ChannelUnits u = ChannelUnits::Engineering();
    u.SetFactor(10.0f);
    u.SetOffset(2.0f);
    // Channel 1 displays engineering × 10 + 2, so display values 102, 52 and 22 store 10, 5 and 2.
    c.SetChannelUnits(1, u);
    c.SetAlarmLevelsDisplay(1, 102.0f, 52.0f, 22.0f);
    EXPECT_FLOAT_EQ(c.GetAlarmLevels(1)->upper, 10.0f);
    EXPECT_FLOAT_EQ(c.GetAlarmLevels(1)->lower, 5.0f);
    EXPECT_FLOAT_EQ(c.GetAlarmLevels(1)->minimumNight, 2.0f);
    const AlarmLevels* shown = c.GetAlarmLevelsDisplay(1);
    EXPECT_FLOAT_EQ(shown->upper, 102.0f);
    EXPECT_FLOAT_EQ(shown->lower, 52.0f);
    // The rate converts through the same factor and offset: (12 - 2) / 10 = 1.
    c.SetRateOfChangeDisplay(1, 12.0f);
    EXPECT_FLOAT_EQ(*c.GetRateOfChange(1), 1.0f);
    EXPECT_FLOAT_EQ(*c.GetRateOfChangeDisplay(1), 12.0f);
    // The differential level converts with the channel given, not the entry's number.
    c.SetDifferentialLevelDisplay(9, 1, 42.0f);
    // Entry 9's level goes through channel 1's units, (42 - 2) / 10 = 4; read through channel 0,
    // which has no units set here, it shows 4 unchanged.
    EXPECT_FLOAT_EQ(*c.GetDifferentialLevel(9), 4.0f);
    EXPECT_FLOAT_EQ(*c.GetDifferentialLevelDisplay(9, 1), 42.0f);
    EXPECT_FLOAT_EQ(*c.GetDifferentialLevelDisplay(9, 0), 4.0f);
    // One result buffer per kind: a second call overwrites the first.
    c.SetAlarmLevelsDisplay(2, 7.0f, 6.0f, 5.0f);
    const AlarmLevels* first = c.GetAlarmLevelsDisplay(1);
    const AlarmLevels* second = c.GetAlarmLevelsDisplay(2);
    // Both pointers are the same buffer, which now shows entry 2's upper level 7.
    EXPECT_EQ(first, second);
    EXPECT_FLOAT_EQ(first->upper, 7.0f);
}

TEST(Levels, EncodersStopAtTheFirstValueThatDoesNotFit) {
    struct Case {
        const char* legend;
        float upper, lower, night, rate;
        bool fits;
        std::array<std::int16_t, 4> words;  // words expected (when they fit or stay unwritten)
    };
    // Values are truncated toward zero, so 32767.9 and -32768.5 still fit. The expected words show
    // lower is encoded first: when it fails, 32768 is left in word 1 wrapped to -32768 and upper,
    // night and rate are never written. A failing rate is written wrapped too: -40000 + 65536 =
    // 25536.
    const std::vector<Case> cases = {
        {"all fit", 100.0f, -50.0f, 32767.9f, -32768.5f, true, {100, -50, 32767, -32768}},
        {"lower too large: nothing else written", 1.0f, 32768.0f, 2.0f, 3.0f, false, {-1, -32768, -1, -1}},
        {"rate too small", 1.0f, 2.0f, 3.0f, -40000.0f, false, {1, 2, 3, 25536}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        Config cfg(12);
        CAlarmConfig& c = cfg.c;
        *c.GetAlarmLevels(0) = {k.upper, k.lower, k.night};
        *c.GetRateOfChange(0) = k.rate;
        // Mark the buffer so that unwritten words show.
        const std::int16_t* buffer = c.EncodeAlarmLevels(1);
        ASSERT_NE(buffer, nullptr);
        // Eight bytes cover the four words: upper, lower, night and rate.
        std::memset(const_cast<std::int16_t*>(buffer), 0xFF, 8);
        // RangeCheckPassed stays 0 once any range-checked encoding after this reset has failed.
        c.ResetRangeCheck();
        const std::int16_t* r = c.EncodeAlarmLevels(0);
        EXPECT_EQ(r != nullptr, k.fits);
        EXPECT_EQ(c.RangeCheckPassed(), k.fits ? 1 : 0);
        for (int w = 0; w < 4; ++w) EXPECT_EQ(buffer[w], k.words[w]) << w;
    }
}

TEST(Levels, DifferentialAndScaledEncoders) {
    Config cfg(12);
    CAlarmConfig& c = cfg.c;
    *c.GetDifferentialLevel(4) = -123.0f;
    c.ResetRangeCheck();
    const std::int16_t* d = c.EncodeDifferentialLevel(4, 0);
    ASSERT_NE(d, nullptr);
    // -123 fits in sixteen bits and comes back as is; 1e9 does not, so nullptr comes back and the
    // range check is cleared.
    EXPECT_EQ(*d, -123);
    *c.GetDifferentialLevel(4) = 1e9f;
    EXPECT_EQ(c.EncodeDifferentialLevel(4, 0), nullptr);
    EXPECT_EQ(c.RangeCheckPassed(), 0);

    // The scaled form multiplies a kind-0 factor and leaves the range check alone.
    c.ResetRangeCheck();
    *c.GetAlarmLevels(0) = {30.0f, 10.0f, 20.0f};
    // The words are the levels times the factor in the order upper, lower, night; 1e7 does not
    // fit, giving nullptr while RangeCheckPassed stays 1.
    const std::int16_t* s = c.EncodeAlarmLevelsFor(0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], 30);
    EXPECT_EQ(s[1], 10);
    EXPECT_EQ(s[2], 20);
    *c.GetAlarmLevels(0) = {1e7f, 10.0f, 20.0f};
    EXPECT_EQ(c.EncodeAlarmLevelsFor(0, 1), nullptr);
    EXPECT_EQ(c.RangeCheckPassed(), 1);
}

TEST(ReportData, MinMaxAndOccurrenceTimes) {
    Config cfg(12);
    CAlarmConfig& c = cfg.c;
    // The table holds one 8-byte record per day index: three little-endian 16-bit values, then two
    // time bytes counting quarter hours.
    std::array<std::uint8_t, CAlarmConfig::kMinMaxTableSize> table{};
    // Day 3: values -5, 7, 300, times 4 (01:00:00) and 95 (23:45:00).
    const std::uint8_t rec[8] = {0xFB, 0xFF, 7, 0, 0x2C, 0x01, 4, 95};
    std::memcpy(table.data() + 3 * 8, rec, 8);
    c.SetMinMaxRaw(2, table);
    const MinMaxResult* m = c.GetMinMaxEntry(2, 3);
    EXPECT_FLOAT_EQ(m->values[0], -5.0f);
    EXPECT_FLOAT_EQ(m->values[1], 7.0f);
    EXPECT_FLOAT_EQ(m->values[2], 300.0f);
    EXPECT_EQ(m->firstHours, 1);
    EXPECT_EQ(m->firstMinutes, 0);
    EXPECT_EQ(m->secondHours, 23);
    EXPECT_EQ(m->secondMinutes, 45);
    // Index 32 is past the 256-byte table (32 × 8) and gives a zeroed result.
    m = c.GetMinMaxEntry(2, 32);
    EXPECT_EQ(m->values[0], 0.0f);
    EXPECT_EQ(m->secondHours, 0);

    std::array<std::uint8_t, CAlarmConfig::kOccurrenceBlockSize> occ{};
    // The two bytes at 16 + 2n are index n's start and end, each in quarter hours.
    occ[16 + 2 * 5] = 1;      // 00:15:00
    occ[16 + 2 * 5 + 1] = 6;  // 01:30:00
    c.SetOccurrencesRaw(2, occ);
    const OccurrenceResult* o = c.GetOccurrenceTimes(2, 5);
    EXPECT_EQ(o->startMinutes, 15);
    EXPECT_EQ(o->endHours, 1);
    EXPECT_EQ(o->endMinutes, 30);
    // An index outside the table keeps the previous result.
    o = c.GetOccurrenceTimes(2, 32);
    // 16 + 2 × 32 = 80 is the end of the 80-byte block, so nothing is read and the previous times
    // remain.
    EXPECT_EQ(o->endMinutes, 30);
}

TEST(ReportData, ReportDateCountsBackFromTheLoggerClock) {
    Config cfg(55);  // recording mode 2, clock in seconds at 9
    CAlarmConfig& c = cfg.c;
    // The logger clock is written as seconds at byte 9, one hour into the first day of a month.
    vt::le::PutU32(c.Image().Block(), 9,
                   static_cast<std::uint32_t>(CDateFormatter::DateToSeconds(2026, 3, 1) + 3600));
    std::string text = "old";
    c.FormatReportDate(2, text);
    EXPECT_EQ(text, "");  // no data read from a logger
    c.Image().valid = 1;
    // With a valid image, index 2 gives the day two before the clock's day, counted back across
    // the month end, and index 0 the clock's own day.
    c.FormatReportDate(2, text);
    std::string expected;
    CDateFormatter::FormatDateParts(2026, 2, 27, expected, 0);
    EXPECT_EQ(text, expected);
    c.FormatReportDate(0, text);
    CDateFormatter::FormatDateParts(2026, 3, 1, expected, 0);
    EXPECT_EQ(text, expected);
}

TEST(Channels, WhichChannelsCanAlarm) {
    struct Case {
        int type;
        bool valid;
        std::uint8_t nibble;     // channel-type nibble of every channel
        std::array<int, 6> can;  // channels 0..5
    };
    // Type 12 has four channels: with no data read all four can alarm; with data read a
    // channel-type nibble of 5 allows it and 4 forbids it; type 83's 0x17 counts as 7; type 58
    // allows channels 0..5.
    const std::vector<Case> cases = {
        {12, false, 0, {1, 1, 1, 1, 0, 0}},
        {12, true, 5, {1, 1, 1, 1, 0, 0}},
        {12, true, 4, {0, 0, 0, 0, 0, 0}},
        {83, true, 0x17, {1, 1, 1, 1, 0, 0}},  // only the low nibble counts
        {58, true, 0, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        Config cfg(k.type);
        cfg.c.Image().valid = k.valid ? 1 : 0;
        // Bytes 282 onward hold one channel-type byte per channel, all sixteen set alike here.
        for (int ch = 0; ch < 16; ++ch) cfg.c.Image().block[282 + ch] = k.nibble;
        for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(cfg.c.CanChannelAlarm(ch), k.can[ch]) << ch;
    }
    Config two(1);
    // Type 1 has two channels, so channel 1 is enabled and channels 2 and -1 are not.
    EXPECT_EQ(two.c.IsChannelEnabled(1), 1);  // no data read: every channel of the type
    EXPECT_EQ(two.c.IsChannelEnabled(2), 0);
    EXPECT_EQ(two.c.IsChannelEnabled(-1), 0);
}

TEST(Life, ResetAndApplyLoggerType) {
    Config cfg(12);
    CAlarmConfig& c = cfg.c;
    c.Image().block[100] = 9;
    c.SetAlarmEnabled(0, 1);
    c.SetTelephoneNumber(0, "123");
    *c.GetRateOfChange(3) = 5.0f;
    c.SetHourlyProfileValue(2, 3, 1, 4, 8.0f);
    std::strcpy(c.GetShortComment(), "short");
    // Re-typing without keep clears the image but not the alarm data; the flag byte of an
    // hourly type starts with hourly profiles on.
    c.ApplyLoggerType(56, 0);
    // The byte set before retyping is cleared with the rest of the image.
    EXPECT_EQ(c.Image().block[100], 0);
    EXPECT_EQ(c.Image().block[LoggerInfoImage::kSetupFlags], 1);
    EXPECT_EQ(c.Image().valid, 0u);
    EXPECT_EQ(c.IsAlarmEnabled(0), 1);
    // Type 58 has no hourly profiles, so its flags byte starts at 0.
    c.ApplyLoggerType(58, 0);
    EXPECT_EQ(c.Image().block[LoggerInfoImage::kSetupFlags], 0);
    // With keep the block stays and counts as read from the logger.
    c.Image().block[100] = 9;
    // Keep 1 leaves the block and the flags byte (0 from type 58) as they were, marks the image
    // valid and still changes the type.
    c.ApplyLoggerType(56, 1);
    EXPECT_EQ(c.Image().block[100], 9);
    EXPECT_EQ(c.Image().block[LoggerInfoImage::kSetupFlags], 0);
    EXPECT_EQ(c.Image().valid, 1u);
    EXPECT_EQ(c.GetLoggerType(), 56);
    // ResetConfiguration clears what retyping kept: entries, telephones, rates, profiles and
    // comments.
    c.ResetConfiguration();
    EXPECT_EQ(c.IsAlarmEnabled(0), 0);
    EXPECT_STREQ(c.GetTelephoneNumber(0), "");
    EXPECT_EQ(*c.GetRateOfChange(3), 0.0f);
    // Index 2 × 48 + 24 + 4 = 124 is day type 2, upper band (the second 24), hour 4: the value set
    // above.
    EXPECT_EQ(c.GetHourlyProfilesRaw(3)->values[2 * 48 + 24 + 4], 0.0f);
    EXPECT_STREQ(c.GetShortComment(), "");
}

TEST(Life, CopyFromTakesAllButNumberGroupsAndRangeCheck) {
    Config a(12), b(58);
    a.c.SetAlarmType(2, 9);
    a.c.SetTelephoneNumber(1, "555");
    *a.c.GetAlarmLevels(4) = {1, 2, 3};
    a.c.SetQuarterHourProfileValue(6, 5, 95, 4.5f);
    std::array<std::uint8_t, 64> table{};
    // The all-zero table read over the entries repairs entry 2's type 0 to 6, overwriting the 9
    // just set, and is held as the logger's table.
    a.c.SetAlarmTableRaw(table);
    a.c.SetStoredConfigNumber(7);
    b.c.SetStoredConfigNumber(3);
    b.c.ResetRangeCheck();
    a.c.GetChannelLabel(0);
    // CopyFrom brings over type, entries, held table, telephones, levels and profiles, but b keeps
    // its own stored config number 3.
    b.c.CopyFrom(a.c);
    EXPECT_EQ(b.c.GetLoggerType(), 12);
    EXPECT_EQ(b.c.GetAlarmType(2), 6);  // the table read over it was repaired
    EXPECT_EQ(b.c.GetLoggerAlarmType(2), 0);
    EXPECT_STREQ(b.c.GetTelephoneNumber(1), "555");
    EXPECT_FLOAT_EQ(b.c.GetAlarmLevels(4)->minimumNight, 3.0f);
    EXPECT_FLOAT_EQ(b.c.GetQuarterHourProfilesRaw(5)->values[6 * 96 + 95], 4.5f);
    EXPECT_EQ(b.c.GetStoredConfigNumber(), 3);
    // A source without a table drops the copy's.
    Config fresh(12);
    b.c.CopyFrom(fresh.c);
    EXPECT_FALSE(b.c.HasLoggerAlarmTable());
}

TEST(Life, IdentifyLoggerRetypesOnlyANewLoggerAfterAGoodRead) {
    using infotest::CaptureRig;
    using infotest::HexCapture;
    // A type 1 information block: serial number 1234 → zone "__12", location "_34".
    Bytes info(74, 0);
    // Bytes 0-1 are the serial number little-endian: 0x04D2 = 1234.
    info[0] = 0xD2;
    info[1] = 0x04;
    struct Case {
        const char* legend;
        const char* zone;
        const char* location;
        bool good;
        bool reset;
    };
    // Zone and location that match the serial number keep the configuration; none held, or a
    // different zone or location, resets it (entry 0 disabled). A failed read returns 0, resets
    // nothing and leaves the image invalid.
    const std::vector<Case> cases = {
        {"no location held", nullptr, nullptr, true, true},
        {"same logger", "__12", "_34", true, false},
        {"other location", "__12", "_35", true, true},
        {"other zone", "__13", "_34", true, true},
        {"failed read, no location held", nullptr, nullptr, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        CaptureRig rig;
        CAlarmConfig c;
        c.ApplyLoggerType(2, 0);
        c.SetSite(k.zone, nullptr, k.location, nullptr);
        c.SetAlarmEnabled(0, 1);
        const std::string file = rig.Capture(k.good ? HexCapture(info) : HexCapture(info, false));
        EXPECT_EQ(c.IdentifyLogger(rig.link, 1, 1, file.c_str()), k.good ? 1 : 0);
        EXPECT_EQ(c.IsAlarmEnabled(0), k.reset ? 0 : 1);
        EXPECT_EQ(c.Image().valid, k.good ? 1u : 0u);
        // The type asked for, 1, is applied in every case, the failed read included.
        EXPECT_EQ(c.GetLoggerType(), 1);
    }
}

TEST(Life, IdentifyLoggerTypesWithWhatTheReadFound) {
    using infotest::CaptureRig;
    CaptureRig rig;
    CAlarmConfig c;
    // Asked as type 14, the firmware says type 15.
    const std::string file = rig.Capture({138, 0x06, 2, 1, 0, 0});
    EXPECT_EQ(c.IdentifyLogger(rig.link, 14, 1, file.c_str()), 1);
    EXPECT_EQ(c.GetLoggerType(), 15);
    // Type 15 is a six-entry logger, so the count follows the type the read found.
    EXPECT_EQ(c.GetAlarmCount(), 6);
}

}  // namespace
