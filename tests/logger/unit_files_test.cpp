#include "logger/unit_files.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "suite/records_test_support.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/scratch_folder.h"

namespace {

namespace le = vt::le;
namespace ur = unit_record;

struct NumberCase {
    const char* text;
    float value;
};
const NumberCase kNumberCases[] = {
    {"1,000", 1.0f},        // comma as point, trailing zeros, then an integer
    {"2.50", 2.5f},         // trailing zero dropped, decimal
    {"0,25", 0.25f},        // the comma is a decimal point
    {"100", 100.0f},        // no point: an integer, its zeros kept
    {"100.0", 100.0f},      // "100." then "100"
    {"-3", -3.0f},          //
    {"+4.5", 4.5f},         //
    {".5", 0.5f},           //
    {"1e3", 1.0f},          // no point: read as an integer, which stops at 'e'
    {"2.5e1", 25.0f},       // a decimal number may carry an exponent
    {"1,5,0", 1.5f},        // only the first comma is a point: "1.5,0" reads 1.5
    {"3.75kg", 3.75f},      // reading stops at what is no number
    {"abc", 0.0f},          //
    {"", 0.0f},             //
    {"inf", 0.0f},          // only digits and the point start a number
    {"nan.5", 0.0f},        //
    {"1.5e39", 0.0f},       // more than a float holds
    {"99999999999", 0.0f},  // more than an integer holds
    {"-0.001", -0.001f},    //
};

TEST(ParseUnitNumberTest, FullStopOrFirstCommaWhateverTheLocale) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr) << "run scripts/setup for the locale";
        for (const NumberCase& c : kNumberCases) EXPECT_FLOAT_EQ(ParseUnitNumber(c.text), c.value) << c.text;
    }
    std::setlocale(LC_NUMERIC, "C");
}

TEST(UnitLineTest, FieldsOfALine) {
    struct Case {
        const char* legend;
        const char* line;
        bool parsed;
        const char* name;
        float factor;
        int code;
        float offset;
    };
    const Case cases[] = {
        {"name, factor, code", "Litres 1,000 3", true, "Litres", 1.0f, 3, 0.0f},
        {"underscores are blanks, offset", "Cubic_metres\t0.001  3 5.5\r", true, "Cubic metres", 0.001f, 3,
         5.5f},
        {"negative code", "None 1 -1", true, "None", 1.0f, -1, 0.0f},
        {"the offset follows the code's digits", "Odd 2 7abc", true, "Odd", 2.0f, 7, 0.0f},
        {"two fields", "Litres 1", false, "", 0, 0, 0},
        {"code is no number", "Litres 1 x3", false, "", 0, 0, 0},
        {"code beyond an integer", "Litres 1 99999999999", false, "", 0, 0, 0},
        {"empty", "", false, "", 0, 0, 0},
        {"name cut at its field", "A_name_of_forty_characters_that_is_too_long 2 4", true,
         "A name of forty characters th", 2.0f, 4, 0.0f},
        {"number cut at its field", "N 1.0000000000000000000000000000000000000000009 5", true, "N", 1.0f, 5,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        UnitLine u;
        ASSERT_EQ(u.Parse(c.line), c.parsed);
        if (!c.parsed) continue;
        EXPECT_EQ(u.name, c.name);
        EXPECT_FLOAT_EQ(u.factor, c.factor);
        EXPECT_EQ(u.code, c.code);
        EXPECT_FLOAT_EQ(u.offset, c.offset);
    }
}

TEST(CUnitFilesTest, PathOfEachUnitsSetting) {
    CUnitFiles files("/suite/units");
    EXPECT_EQ(files.GetPath(0), "/suite/units/units.ltr");
    EXPECT_EQ(files.GetPath(1), "/suite/units/units.usg");
    EXPECT_EQ(files.GetPath(2), "/suite/units/units.img");
    EXPECT_EQ(files.GetPath(3), "/suite/units/units.ltr");
    EXPECT_EQ(files.GetPath(-1), "/suite/units/units.ltr");
    EXPECT_EQ(UnitRecordFileName("/suite/units", 123), "/suite/units/S0123001.SOR");
}

std::vector<std::uint8_t> UnitsBytes(const char* name, float factor, float offset) {
    ChannelUnits u;
    u.SetName(name);
    u.SetFactor(factor);
    u.SetOffset(offset);
    return {u.bytes.begin(), u.bytes.end()};
}

// A units folder for one case: the units text file and the unit record files it holds.
class UnitsFolder {
public:
    void WriteText(const std::string& text) const { vt_test::WriteFile(dir_.File("units.ltr"), text); }
    void AddRecord(int code, std::uint8_t tag, const std::vector<std::uint8_t>& data) const {
        ASSERT_TRUE(records_test::AddRecord(UnitRecordFileName(Path(), code), ur::kType, tag, data));
    }
    // Loads into units and an extra record that hold garbage before.
    ChannelUnits Load(int code, UnitExtraRecord* extra = nullptr) const {
        ChannelUnits u;
        u.SetName("garbage");
        UnitExtraRecord own;
        UnitExtraRecord& e = extra ? *extra : own;
        e.bytes.fill(0xEE);
        LoadChannelUnits(code, dir_.File("units.ltr"), Path(), u, e);
        return u;
    }
    std::string Path() const { return dir_.Path().string(); }

private:
    vt_test::ScratchFolder dir_;
};

void ExpectUnits(const ChannelUnits& u, const char* name, float factor, float offset) {
    EXPECT_EQ(u.Name(), name);
    EXPECT_FLOAT_EQ(u.Factor(), factor);
    EXPECT_FLOAT_EQ(u.Offset(), offset);
}

TEST(LoadChannelUnitsTest, MissingFilesGiveEngineeringUnits) {
    UnitsFolder units;
    UnitExtraRecord extra;
    ExpectUnits(units.Load(3, &extra), "", 1.0f, 0.0f);
    EXPECT_EQ(extra.bytes, UnitExtraRecord{}.bytes);
}

// A units folder that does not exist is no reason to retry an open (nor to log one).
TEST(LoadChannelUnitsTest, MissingFolderIsNotWaitedFor) {
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);
    vt_test::ScratchFolder work(vt_test::ScratchFolder::kEnter);
    const std::string missing = work.File("no/such/units");
    ChannelUnits u;
    UnitExtraRecord extra;
    LoadChannelUnits(3, missing + "/units.ltr", missing, u, extra);
    ExpectUnits(u, "", 1.0f, 0.0f);
    EXPECT_EQ(GetQuantityName(150, missing), "");
    EXPECT_TRUE(sleeper.Sleeps().empty());
    EXPECT_FALSE(std::filesystem::exists(work.File("FileErrors.txt")));
}

TEST(LoadChannelUnitsTest, TextLineOfTheCode) {
    UnitsFolder units;
    units.WriteText(
        "Cubic_metres 0.001 2\r\n"
        "short line\r\n"
        "Megalitres 0.000001 4 2.5\r\n"
        "Litres 1,000 3\r\n"
        "Gallons 0.22 3\r\n");
    ExpectUnits(units.Load(3), "Litres", 1.0f, 0.0f);  // the first line of the code
    ExpectUnits(units.Load(4), "Megalitres", 0.000001f, 2.5f);
    ExpectUnits(units.Load(5), "", 1.0f, 0.0f);
}

// Only the first 254 characters of a line are read; the rest of an overlong line is passed
// over, never read as a line of its own (here it would read as "xxxxx 9 3", a unit of code 3).
TEST(LoadChannelUnitsTest, OverlongLineIsCutNotSplit) {
    UnitsFolder units;
    const std::string overlong = "Long " + std::string(UnitLine::kMaxLine, 'x') + " 9 3";
    const std::string cutInOffset =
        "Kilolitres 0.001 8 " + std::string(UnitLine::kMaxLine - 19 - 4, ' ') + "1.59999";
    ASSERT_EQ(cutInOffset.size(), UnitLine::kMaxLine + 3);
    units.WriteText(overlong + "\n" + cutInOffset + "\nLitres 1,000 3\n");
    ExpectUnits(units.Load(3), "Litres", 1.0f, 0.0f);
    ExpectUnits(units.Load(8), "Kilolitres", 0.001f, 1.59f);  // the offset is cut with its line
}

TEST(LoadChannelUnitsTest, CodesOutsideZeroToNinetyNineReadOnlyTheRecordFile) {
    UnitsFolder units;
    units.WriteText("Litres 1 100\nLitres 1 -1\n");
    ExpectUnits(units.Load(100), "", 1.0f, 0.0f);
    ExpectUnits(units.Load(-1), "", 1.0f, 0.0f);
    units.AddRecord(150, ur::kDisplayUnits, UnitsBytes("Bar", 0.01f, 0.0f));
    ExpectUnits(units.Load(150), "Bar", 0.01f, 0.0f);
}

TEST(LoadChannelUnitsTest, DisplayRecordConfirmedByALaterLine) {
    UnitsFolder units;
    units.AddRecord(3, ur::kDisplayUnits, UnitsBytes("Mega litres", 0.001f, 0.0f));
    units.AddRecord(3, ur::kBaseUnits, UnitsBytes("Litres", 1.0f, 0.0f));
    std::vector<std::uint8_t> stored(UnitExtraRecord::kSize);
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(i + 1);
    units.AddRecord(3, ur::kExtra, stored);
    // The first line of the code is the base; the second confirms the display units.
    units.WriteText("Cubic_metres 1 3\nMega_litres 0.001 3\n");
    UnitExtraRecord extra;
    ExpectUnits(units.Load(3, &extra), "Mega litres", 0.001f, 0.0f);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), extra.bytes.begin()));
}

TEST(LoadChannelUnitsTest, UnconfirmedDisplayRecordFallsBackToTheBase) {
    struct Case {
        const char* legend;
        const char* baseName;  // of the record file's base record; null: none
        const char* text;
        const char* name;
        float factor;
        float displayOffset = 0.0f;  // of the display record
    };
    const Case cases[] = {
        {"base line, no confirming line", "Litres", "Cubic_metres 2 3\nMega_litres 0.5 3\n", "Cubic metres",
         2.0f},
        {"no line: the base record", "Litres", "", "Litres", 1.0f},
        {"a base record of the display name keeps the display units", "Mega litres", "Cubic_metres 2 3\n",
         "Mega litres", 0.001f},
        {"no base at all keeps the display units", nullptr, "", "Mega litres", 0.001f},
        // A line of the same name and factor confirms only display units without an offset.
        {"a display record with an offset is not confirmed", "Litres",
         "Cubic_metres 2 3\nMega_litres 0.001 3\n", "Cubic metres", 2.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        UnitsFolder units;
        units.AddRecord(3, ur::kDisplayUnits, UnitsBytes("Mega litres", 0.001f, c.displayOffset));
        if (c.baseName) units.AddRecord(3, ur::kBaseUnits, UnitsBytes(c.baseName, 1.0f, 0.0f));
        units.WriteText(c.text);
        ExpectUnits(units.Load(3), c.name, c.factor, 0.0f);
    }
}

TEST(GetQuantityNameTest, WordsAndStoredNames) {
    CWordTable table;
    vt_test::SizeEmptyTable(table, 800);
    for (int w = 0; w < 800; ++w) {
        const std::string text = "word" + std::to_string(w);
        table.SetWord(text.c_str(), static_cast<int>(text.size()), w);
    }
    g_wordTable = &table;
    vt_test::ScratchFolder folder;
    const std::string units = folder.Path().string();
    std::vector<std::uint8_t> name(ur::kQuantityNameSize, 0);
    const std::string longName = "A quantity name of forty characters long";
    std::copy_n(longName.begin(), name.size(), name.begin());
    ASSERT_TRUE(records_test::AddRecord(UnitRecordFileName(units, 101), ur::kType, ur::kQuantityName, name));
    ASSERT_TRUE(records_test::AddRecord(UnitRecordFileName(units, 102), ur::kType, ur::kDisplayUnits,
                                        UnitsBytes("x", 1, 0)));

    struct Case {
        int code;
        std::string expected;
    };
    const Case cases[] = {
        {1, "word60"},
        {19, "word78"},
        {20, "word79"},
        {25, "word84"},
        {26, "word764"},
        {28, "word766"},
        {0, "word86"},
        {29, "word86"},
        {100, "word86"},
        {-5, "word86"},
        {101, longName.substr(0, ur::kQuantityNameLength)},  // cut to 29 characters
        {102, "word86"},                                     // a record file without the name
        {103, "word86"},                                     // no record file
    };
    for (const Case& c : cases) EXPECT_EQ(GetQuantityName(c.code, units), c.expected) << c.code;
    g_wordTable = nullptr;
}

}  // namespace
