/*
 * Checks the logger setup record helpers against fixed little-endian byte offsets.
 * SetSetupRecordDefaults fills a new record with defaults. LoadSetupRecordDefaults takes a stored
 * record from defloctn.cfg in place of those defaults, but only when the stored record has the
 * full record size. SanitiseChannelRecord resets a channel's sensor options that are invalid for
 * its kind, using field offsets that depend on the kind. FixUpLoggerSetup repairs out-of-range
 * settings of a whole record. CheckFields lets each test list the expected fields as a table.
 */
#include "suite/logger_setup_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "records_test_support.h"
#include "suite/logger_setup_upgrade.h"

namespace {

namespace le = vt::le;
using R = LoggerSetupRecord;

// Every test starts from the same shared defaults. The table cases copy them and change single
// members.
LoggerSetupDefaults TestDefaults() {
    return records_test::TestSetupDefaults();
}

// One field to check. value serves the numeric kinds, and a double holds every int16 and int32
// value here exactly. text and width are used only by 's'.
struct Expect {
    const char* legend;
    std::size_t offset;
    char kind;  // 'b' byte, 'h' int16, 'i' int32, 'f' float32, 's' text of the given field width
    double value;
    const char* text = nullptr;
    std::size_t width = 0;
};

// Each field is read by its kind at its offset. Floats are compared with EXPECT_FLOAT_EQ, so
// rounding within a few units in the last place still passes.
void CheckFields(std::span<const std::uint8_t> b, std::initializer_list<Expect> expects) {
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.legend);
        switch (e.kind) {
            case 'b': EXPECT_EQ(b[e.offset], e.value); break;
            case 'h': EXPECT_EQ(le::I16(b, e.offset), e.value); break;
            case 'i': EXPECT_EQ(le::I32(b, e.offset), e.value); break;
            case 'f': EXPECT_FLOAT_EQ(le::F32(b, e.offset), static_cast<float>(e.value)); break;
            case 's': EXPECT_EQ(le::Text(b, e.offset, e.width), e.text); break;
        }
    }
}

TEST(LoggerSetupDefaultsTest, NewRecordCarriesTheDefaults) {
    R r;
    // Filling with 0xEE first makes any byte the defaults do not write show up, which is how byte
    // 9 is shown to be cleared.
    r.bytes.fill(0xEE);
    SetSetupRecordDefaults(r, TestDefaults());
    // Tomorrow's start is the next whole-day boundary after 1700003600. Integer division gives
    // 19675 days, plus one gives 19676, and 19676 * 86400 = 1700006400.
    const std::int32_t tomorrow = (1700003600 / 86400 + 1) * 86400;
    // Channel blocks are 90 bytes each from 348, so channel 15 starts at 348 + 1350. Name entries
    // are 32 bytes from 1788: 30 bytes of text and then an int16 unit. The units block uses
    // 38-byte entries from 2300. The blocks from 5604 are 296 bytes apart.
    CheckFields(r.bytes, {
                             {"type code", 0, 'b', 49},
                             {"logger id", 1, 's', 0, "       ", 8},
                             {"cleared byte 9", 9, 'b', 0},
                             {"baud code of the first port choice", 60, 'b', 4},
                             {"connection type", 61, 'b', 1},
                             {"setting 62", 62, 'i', 1},
                             {"setting 66", 66, 'i', 1},
                             {"value 70", 70, 'f', 0},
                             {"value 74", 74, 'f', 1.0},
                             {"start of tomorrow", 112, 'i', static_cast<double>(tomorrow)},
                             {"interval", 116, 'i', 86400},
                             {"first flag group", 252 + 15, 'b', 0},
                             {"second flag group", 268, 'b', 0},
                             {"fourth flag group", 300 + 15, 'b', 1},
                             {"channel 0 calibrated", 348, 'b', 1},
                             {"channel 0 sensor kind", 348 + 10, 'b', 2},
                             {"channel 0 scale", 348 + 12, 'f', 0.1},
                             {"channel 0 option mode", 348 + 62, 'i', 1},
                             {"channel 15 multiplier", 348 + 15 * 90 + 2, 'f', 1.0},
                             {"channel 15 scale", 348 + 15 * 90 + 12, 'f', 1.0},
                             {"channel 15 sensor kind", 348 + 15 * 90 + 10, 'b', 0},
                             {"channel 0 name", 1788, 's', 0, "Flow", 30},
                             {"channel 0 unit", 1788 + 30, 'h', 1},
                             {"channel 9 name", 1788 + 9 * 32, 's', 0, "Pressure", 30},
                             {"channel 9 unit", 1788 + 9 * 32 + 30, 'h', 2},
                             {"units block factor", 2300 + 5 * 38 + 30, 'f', 1.0},
                             {"units block offset", 2300 + 5 * 38 + 34, 'i', 0},
                             {"polling name", 5584, 's', 0, "New logger", 20},
                             {"block 0 at +252", 5604 + 252, 'i', 7200},
                             {"block 0 at +256", 5604 + 256, 'i', 10800},
                             {"block 1 at +252", 5604 + 296 + 252, 'i', 0},
                             {"setting 11578", 11578, 'h', 1},
                             {"setting 11580", 11580, 'h', 1},
                             {"first letter", 12322, 'b', 'A'},
                             {"second letter", 12323, 'b', 'W'},
                             {"interval 12332", 12332, 'i', 86400},
                             {"setting 12404", 12404, 'i', 7},
                             {"digits", 12457, 's', 0, "000", 3},
                             {"pipe size", 12460, 'f', 100.0},
                             {"digit 0", 12470, 'b', '0'},
                             {"digit 1", 12471, 'b', '1'},
                             {"last bytes", 12474, 'h', 0},
                         });
}

TEST(LoggerSetupDefaultsTest, DefaultFileReplacesTheDefaultsWhole) {
    // configFolder points at the scratch folder, so the load looks for defloctn.cfg there and
    // nowhere else.
    vt_test::ScratchFolder dir{vt_test::ScratchFolder::kEnter};
    LoggerSetupDefaults d = TestDefaults();
    d.configFolder = dir.Path();
    R built;
    SetSetupRecordDefaults(built, d);

    // The stored record has the full size but differs from the built defaults at byte 0 and byte
    // 12460. A whole copy can therefore be told apart from the defaults.
    std::vector<std::uint8_t> stored(R::kSize, 0);
    stored[0] = 61;
    stored[12460] = 0x42;
    // A record of another size is not a logger record.
    ASSERT_TRUE(records_test::AddRecord(dir.File("defloctn.cfg"), 112, 0, std::vector<std::uint8_t>(100, 7)));
    R r;
    LoadSetupRecordDefaults(r, d);
    EXPECT_EQ(r.bytes, built.bytes);

    // The file is removed first so that it holds only the full-size record.
    std::filesystem::remove(dir.File("defloctn.cfg"));
    ASSERT_TRUE(records_test::AddRecord(dir.File("defloctn.cfg"), 112, 0, stored));
    LoadSetupRecordDefaults(r, d);
    // The record equals the stored bytes everywhere. Nothing from the defaults is mixed in, and
    // the odd value at 12460 is not repaired by the load.
    EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), stored.begin()));
}

// Channel records for the sensor-option check: kind, the option mode field and the sign-rule
// byte of the kind's union, and what the check leaves.
TEST(SanitiseChannelRecordTest, OptionsMadeValidPerKind) {
    struct Case {
        const char* legend;
        std::uint8_t kind;
        std::size_t modeAt;
        std::int32_t mode;
        std::size_t signAt;
        std::uint8_t sign;
        bool kept;
    };
    // Where the fields lie depends on the kind. Kind 1 keeps its mode at 80 and its sign rule at
    // 89. Kinds 3 and 4 use 58 and 67. Every other kind uses 62 and 71. Mode values 0 and 2 and
    // sign rules 5 and 200 are the invalid inputs.
    const Case cases[] = {
        {"kind 1 valid", 1, 80, 1, 89, 4, true},
        {"kind 1 sign rule 5", 1, 80, 1, 89, 5, false},
        {"kind 1 mode 0", 1, 80, 0, 89, 0, false},
        {"kind 3 valid", 3, 58, 1, 67, 2, true},
        {"kind 4 mode 2", 4, 58, 2, 67, 0, false},
        {"kind 0 valid", 0, 62, 1, 71, 3, true},
        {"kind 6 sign rule 200", 6, 62, 1, 71, 200, false},
        {"kind 9 mode 0", 9, 62, 0, 71, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ChannelRecord ch;
        // A non-zero repeating pattern makes every byte the check clears show as 0, and every byte
        // it keeps show as unchanged.
        for (std::size_t i = 0; i < ch.bytes.size(); ++i)
            ch.bytes[i] = static_cast<std::uint8_t>(0xA0 + i % 7);
        ch.bytes[10] = c.kind;
        le::PutI32(ch.bytes, c.modeAt, c.mode);
        ch.bytes[c.signAt] = c.sign;
        // The kept kind 3 case also puts 1 at byte 62, so the whole record holds what a valid kind
        // 3 channel keeps.
        if (c.kind == 3 && c.kept) ch.bytes[62] = 1;
        const ChannelRecord before = ch;
        SanitiseChannelRecord(ch.Span());
        if (c.kept) {
            EXPECT_EQ(ch.bytes, before.bytes);
            continue;
        }
        // An invalid record is reset to mode 1 and sign rule 0, while the kind and the scaling
        // fields stay.
        EXPECT_EQ(le::I32(ch.bytes, c.modeAt), 1);
        EXPECT_EQ(ch.bytes[c.signAt], 0);
        EXPECT_EQ(ch.bytes[10], c.kind) << "the kind stays";
        EXPECT_EQ(ch.bytes[2], before.bytes[2]) << "scaling fields stay";
        // Kind 1 clears bytes 78 and 84 to 88 of its own layout and leaves byte 62, which belongs
        // to the other kinds' layout.
        if (c.kind == 1) {
            for (std::size_t at : {78, 84, 85, 86, 87, 88}) EXPECT_EQ(ch.bytes[at], 0) << at;
            EXPECT_EQ(ch.bytes[62], before.bytes[62]) << "another kind's field stays";
        } else if (c.kind == 4) {
            for (std::size_t at : {56, 63, 64, 65, 66}) EXPECT_EQ(ch.bytes[at], 0) << at;
            EXPECT_EQ(ch.bytes[62], 1);
            EXPECT_EQ(le::I32(ch.bytes, 68), 0);
        } else {
            // The remaining kinds clear 60 and 66 to 70, and byte 80 of kind 1's layout stays.
            for (std::size_t at : {60, 66, 67, 68, 69, 70}) EXPECT_EQ(ch.bytes[at], 0) << at;
            EXPECT_EQ(ch.bytes[80], before.bytes[80]) << "another kind's field stays";
        }
    }
}

TEST(SanitiseChannelRecordTest, KeptFullScaleGetsItsZeroSwitch) {
    ChannelRecord ch;
    ch.bytes[10] = 4;
    le::PutI32(ch.bytes, 58, 1);
    ch.bytes[62] = 0;
    ch.bytes[67] = 3;
    le::PutF32(ch.bytes, 68, 12.5f);
    SanitiseChannelRecord(ch.Span());
    EXPECT_EQ(ch.bytes[62], 1);
    EXPECT_EQ(le::I32(ch.bytes, 68), 0);
    EXPECT_EQ(ch.bytes[67], 3) << "the sign rule is kept";
}

TEST(FixUpLoggerSetupTest, RepairsTable) {
    struct Case {
        const char* legend;
        void (*prepare)(R&);
        // Each case sets its own default pipe size, so a replaced value (100 or 4) can be told
        // apart from a kept one.
        double pipeDefault;
        std::initializer_list<Expect> expects;
    };
    // A zero, negative or NaN pipe size becomes the default, while 250 stays.
    const Case cases[] = {
        {"pipe size 0 becomes the metric default",
         [](R& r) { le::PutF32(r.bytes, 12460, 0.0f); },
         100.0,
         {{"pipe", 12460, 'f', 100.0}}},
        {"negative pipe size becomes the US default",
         [](R& r) { le::PutF32(r.bytes, 12460, -3.0f); },
         4.0,
         {{"pipe", 12460, 'f', 4.0}}},
        {"NaN pipe size becomes the default",
         [](R& r) { le::PutF32(r.bytes, 12460, std::nanf("")); },
         4.0,
         {{"pipe", 12460, 'f', 4.0}}},
        {"positive pipe size stays",
         [](R& r) { le::PutF32(r.bytes, 12460, 250.0f); },
         4.0,
         {{"pipe", 12460, 'f', 250.0}}},
        {"baud code not allowed for a direct cable",
         [](R& r) {
             // With type 49, connection 0 and byte 109 at 0, baud code 5 is replaced by 2. The
             // next case keeps code 9 with connection 1.
             r.bytes[0] = 49;
             r.bytes[60] = 5;
             r.bytes[61] = 0;
             r.bytes[109] = 0;
         },
         100.0,
         {{"baud", 60, 'b', 2}}},
        {"allowed baud code stays",
         [](R& r) {
             r.bytes[0] = 49;
             r.bytes[60] = 9;
             r.bytes[61] = 1;
         },
         100.0,
         {{"baud", 60, 'b', 9}}},
        {"settings at least 1, digits set",
         [](R& r) {
             // The settings at 11578 and 11580 are raised to 1 when below 1, and zero digit bytes
             // become '0' and '1'.
             le::PutI16(r.bytes, 11578, -4);
             le::PutI16(r.bytes, 11580, 0);
             r.bytes[12470] = 0;
             r.bytes[12471] = 0;
         },
         100.0,
         {{"11578", 11578, 'h', 1},
          {"11580", 11580, 'h', 1},
          {"digit 0", 12470, 'b', '0'},
          {"digit 1", 12471, 'b', '1'}}},
        {"positive settings and digits stay",
         [](R& r) {
             le::PutI16(r.bytes, 11578, 9);
             r.bytes[12470] = '7';
         },
         100.0,
         {{"11578", 11578, 'h', 9}, {"digit 0", 12470, 'b', '7'}}},
        {"channel texts are terminated",
         [](R& r) { std::memset(r.bytes.data() + 10340, 'x', 16 * 41); },
         100.0,
         {{"text 0", 10340, 's', 0, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 41},
          {"text 15 end", 10340 + 15 * 41 + 40, 'b', 0}}},
        {"channel 0 options checked, channel 1 not",
         [](R& r) {
             // Channels 0 (at 348) and 1 (at 438 = 348 + 90) both hold kind 0 with the invalid
             // mode 5. The fix resets channel 0's mode to 1 and leaves channel 1's at 5.
             r.bytes[348 + 10] = 0;
             le::PutI32(r.bytes, 348 + 62, 5);
             r.bytes[438 + 10] = 0;
             le::PutI32(r.bytes, 438 + 62, 5);
         },
         100.0,
         {{"channel 0 mode", 348 + 62, 'i', 1}, {"channel 1 mode", 438 + 62, 'i', 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        LoggerSetupDefaults d = TestDefaults();
        d.defaultPipeSize = c.pipeDefault;
        R r;
        // Defaults come first so that every field not under test is valid. prepare then breaks
        // only the fields the case checks.
        SetSetupRecordDefaults(r, d);
        c.prepare(r);
        FixUpLoggerSetup(r, d);
        CheckFields(r.bytes, c.expects);
    }
}

}  // namespace
