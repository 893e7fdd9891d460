/*
 * Tests CDateFormatter's conversions between calendar dates and second counts, and its date and
 * time text. It also tests the weekday names taken from the global word table and the Farsi date
 * lookup. Each zone-sensitive test is repeated under every zone in kTestZones, so results must not
 * depend on the process zone. Farsi dates come from a process-wide, reference-counted table read
 * from farsi.csv. EnableFarsiDates switches FormatDate over to that table, and the fixture
 * disables it and drops every reference so that no test sees another's table.
 */
#include "suite/date_formatter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "suite/farsi_dates.h"
#include "suite/time_zone.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::kTestZones;
using vt_test::ScopedTimeZone;

constexpr std::int64_t k15Mar2024 = 1710460800;  // 2024-03-15 00:00 UTC, a Friday

TEST(DateToSeconds, GivesTheSameMidnightInEveryZone) {
    struct Case {
        int year, month, day;
        std::int64_t seconds;
    };
    // Traced for 1970-05-01, which is taken as 2 May: 31+28+31+30+1 = 121 days, and 121 * 86400 =
    // 10454400. 1950-01-01 is 20*365+5 = 7305 days before 1970, or -631152000.
    const Case cases[] = {
        {2024, 3, 15, k15Mar2024},
        {24, 3, 15, k15Mar2024},
        {124, 3, 15, k15Mar2024},  // years counted from 1900
        {1970, 1, 1, 86400},       // taken as 2 January
        {70, 1, 1, 86400},
        {1970, 5, 1, 10454400},  // day 1 of any month of 1970 is the 2nd
        {1970, 5, 3, 10540800},
        {1969, 12, 31, -86400},  // before 1970: the midnight itself, not rounded
        {69, 12, 31, -86400},
        {1950, 1, 1, -631152000},
        {50, 1, 1, -631152000},
        {49, 12, 31, 2524521600},  // 0..49 mean 2000..2049
        // Four digits are brought to a count from 1900 first, so 1900..1949 read like their
        // two-digit forms: 2000..2049.
        {1930, 6, 1, 1906502400},
        {30, 6, 1, 1906502400},
        {1949, 12, 31, 2524521600},
        {1900, 1, 1, 946684800},
        {2000, 2, 29, 951782400},
        {2000, 2, 30, 951868800},                // carried into March, as mktime would
        {2023, 15, 1, k15Mar2024 - 14 * 86400},  // month 15 of 2023 is March 2024
    };
    // ScopedTimeZone switches the process zone for the loop body, and every case must give the
    // same count in each zone.
    for (const char* zone : kTestZones) {
        ScopedTimeZone tz(zone);
        for (const Case& c : cases)
            EXPECT_EQ(CDateFormatter::DateToSeconds(c.year, c.month, c.day), c.seconds)
                << zone << " " << c.year << "-" << c.month << "-" << c.day;
    }
}

// 12*3600 + 34*60 + 56 = 43200 + 2040 + 56 = 45296.
TEST(DateToSeconds, TimeToSecondsAddsTheParts) {
    EXPECT_EQ(CDateFormatter::TimeToSeconds(12, 34, 56), 45296);
    EXPECT_EQ(CDateFormatter::TimeToSeconds(0, 0, 0), 0);
    EXPECT_EQ(CDateFormatter::TimeToSeconds(1000000, 0, 0), 3600000000LL);  // no 32-bit overflow
}

// Codes 0..2 give two-digit years in day-month, month-day and year-month orders. Codes 3..5 give
// the same orders with four digits. 6 and -1 fall back to day/month/four-digit year.
TEST(FormatDate, SixOrdersAndTheWeekdayInEveryZone) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "15/03/24"},   {1, "03/15/24"},   {2, "24/03/15"},   {3, "15/03/2024"},
        {4, "03/15/2024"}, {5, "2024/03/15"}, {6, "15/03/2024"}, {-1, "15/03/2024"},
    };
    for (const char* zone : kTestZones) {
        ScopedTimeZone tz(zone);
        for (const Case& c : cases) {
            std::string text;
            // Late in the day still gives the same date: the count is read as UTC.
            EXPECT_EQ(CDateFormatter::FormatDate(k15Mar2024 + 86399, text, c.code), 5) << zone;
            EXPECT_EQ(text, c.text) << zone << " code " << c.code;
        }
        std::string text;
        EXPECT_EQ(CDateFormatter::FormatDate(-5, text, 3), 4) << zone;  // negative counts as 0
        EXPECT_EQ(text, "01/01/1970");
        // FormatTime answers 0 here and replaces the text with hours, minutes and seconds.
        std::string time = "untouched";
        EXPECT_EQ(CDateFormatter::FormatTime(k15Mar2024 + 45296, time), 0);
        EXPECT_EQ(time, "12:34:56") << zone;
    }
}

// INT64_MAX/2 seconds lies beyond any representable year. The date text is emptied, but the time
// text keeps its old value.
TEST(FormatDate, CountsWithoutACalendarDateAnswerMinusOne) {
    constexpr std::int64_t huge = INT64_MAX / 2;
    std::string text = "x";
    EXPECT_EQ(CDateFormatter::FormatDate(huge, text, 0), -1);
    EXPECT_EQ(text, "");
    std::string time = "untouched";
    EXPECT_EQ(CDateFormatter::FormatTime(huge, time), -1);
    EXPECT_EQ(time, "untouched");
}

// Years 0..49 widen to 2000..2049, 50..99 to 1950..1999, and 124 counts from 1900. Two-digit
// output keeps the last two digits, so 1905 prints as 05; the call gives month 2 and day 1.
TEST(FormatDate, DatePartsWidenTwoDigitYears) {
    struct Case {
        int year, code;
        const char* text;
    };
    const Case cases[] = {
        {99, 3, "01/02/1999"},  {50, 5, "1950/02/01"}, {49, 4, "02/01/2049"}, {5, 0, "01/02/05"},
        {124, 3, "01/02/2024"}, {2024, 2, "24/02/01"}, {1905, 1, "02/01/05"},
    };
    for (const Case& c : cases) {
        std::string text;
        CDateFormatter::FormatDateParts(c.year, 2, 1, text, c.code);
        EXPECT_EQ(text, c.text) << c.year;
    }
}

// Steps of 997 days over about ±2190 years. Day 0 is 1970-01-01, the civil conversions must invert
// each other, and both must agree with gmtime_r. WeekdayFromDays must match tm_wday, where Sunday
// is 0.
TEST(FormatDate, CivilArithmeticRoundTripsAcrossCenturies) {
    for (std::int64_t days = -800000; days <= 800000; days += 997) {
        CivilDate d = CDateFormatter::CivilFromDays(days);
        ASSERT_EQ(CDateFormatter::DaysFromCivil(d.year, d.month, d.day), days);
        std::tm tm{};
        std::time_t t = static_cast<std::time_t>(days * 86400);
        ASSERT_NE(gmtime_r(&t, &tm), nullptr);
        ASSERT_EQ(d.year, tm.tm_year + 1900LL);
        ASSERT_EQ(d.month, tm.tm_mon + 1);
        ASSERT_EQ(d.day, tm.tm_mday);
        ASSERT_EQ(CDateFormatter::WeekdayFromDays(days), tm.tm_wday) << days;
    }
}

TEST(GetDayName, SundayIsWord314AndMondayWord308) {
    EXPECT_EQ(CDateFormatter::GetDayName(0), nullptr);  // no word table yet
    CWordTable table;
    // Sized to 320 so that words 308..314 exist; SetWord takes the text, its length and the word
    // number.
    vt_test::SizeEmptyTable(table, 320);
    const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int i = 0; i < 7; ++i) table.SetWord(names[i], 3, 308 + i);
    // g_wordTable is global, so it is cleared at the end; otherwise later tests would see a table
    // that no longer exists.
    g_wordTable = &table;
    EXPECT_STREQ(CDateFormatter::GetDayName(0), "Sun");
    EXPECT_STREQ(CDateFormatter::GetDayName(1), "Mon");
    EXPECT_STREQ(CDateFormatter::GetDayName(6), "Sat");
    EXPECT_EQ(CDateFormatter::GetDayName(7), nullptr);
    EXPECT_EQ(CDateFormatter::GetDayName(-1), nullptr);
    g_wordTable = nullptr;
}

// Farsi dates come from "farsi.csv" in the working folder; the table is process-wide.
class FarsiDatesTest : public ::testing::Test {
protected:
    FarsiDatesTest() : services_(nullptr, &sleeper_, nullptr) {}
    // The table and the switch outlive a test, so both are reset here; releasing until the count
    // is 0 undoes any loads a test left behind.
    ~FarsiDatesTest() override {
        DisableFarsiDates();
        while (FarsiDateTableReferences() > 0) ReleaseFarsiDateTable();
    }
    vt::FakeSleeper sleeper_;
    vt::ScopedServices services_;
    vt_test::ScratchFolder dir_{vt_test::ScratchFolder::kEnter};
};

// The key is the Gregorian date as dd/mm/yyyy and the value is the text printed in its place.
TEST_F(FarsiDatesTest, SwitchedOnDatesComeFromTheFileInEveryZone) {
    vt_test::WriteFile("farsi.csv",
                       "14/03/2024,1402/12/24\r\n"
                       " 15/03/2024 , 1402/12/25 \r\n"  // spaces and CR removed
                       "15/03/2024,wrong\r\n"           // the first pair of a key wins
                       "no comma here\n"
                       "16/03/2024,1402,12,26\n");  // split at the first comma only
    EnableFarsiDates();
    for (const char* zone : kTestZones) {
        ScopedTimeZone tz(zone);
        std::string text;
        EXPECT_EQ(CDateFormatter::FormatDate(k15Mar2024, text, 0), 5);
        EXPECT_EQ(text, "1402/12/25") << zone;
        // Taken from the line whose text after the first comma still holds commas.
        CDateFormatter::FormatDate(k15Mar2024 + 86400, text, 0);
        EXPECT_EQ(text, "1402,12,26");
        // Monday 18 March has no row: the text is dots, and the return is still the weekday, 1.
        EXPECT_EQ(CDateFormatter::FormatDate(k15Mar2024 + 3 * 86400, text, 0), 1);
        EXPECT_EQ(text, "../../....");
    }
    DisableFarsiDates();
    std::string text;
    CDateFormatter::FormatDate(k15Mar2024, text, 0);
    EXPECT_EQ(text, "15/03/24");
}

// The first Load reads the file and later ones only count. The table is freed when the count
// returns to 0, and the next Load reads the file afresh, which is why "B" appears.
TEST_F(FarsiDatesTest, FileIsReadOnTheFirstReferenceAndFreedWithTheLast) {
    vt_test::WriteFile("farsi.csv", "15/03/2024,A\n");
    LoadFarsiDateTable();
    ASSERT_NE(FindFarsiDate("15/03/2024"), nullptr);
    vt_test::WriteFile("farsi.csv", "15/03/2024,B\n");
    LoadFarsiDateTable();  // already loaded: the file is not read again
    EXPECT_EQ(*FindFarsiDate("15/03/2024"), "A");
    ReleaseFarsiDateTable();
    EXPECT_NE(FindFarsiDate("15/03/2024"), nullptr);
    ReleaseFarsiDateTable();
    EXPECT_EQ(FindFarsiDate("15/03/2024"), nullptr);
    ReleaseFarsiDateTable();  // one release too many does no harm
    EXPECT_EQ(FarsiDateTableReferences(), 0);
    LoadFarsiDateTable();
    EXPECT_EQ(*FindFarsiDate("15/03/2024"), "B");
}

// Without farsi.csv both calls leave dots in the text; only the return value tells the
// out-of-range count (-1) from a real Friday (5).
TEST_F(FarsiDatesTest, MissingFileGivesDotsForEveryDate) {
    std::string text;
    EXPECT_EQ(CDateFormatter::FormatFarsiDate(k15Mar2024, text), 5);
    EXPECT_EQ(text, "../../....");
    EXPECT_EQ(CDateFormatter::FormatFarsiDate(INT64_MAX / 2, text), -1);
    EXPECT_EQ(text, "../../....");
}

// The first 254-character piece is 253 x's plus 'Z' and has no comma, so it is dropped. The rest
// of that line, "abc,def", forms a pair.
TEST(FarsiDateText, LongLinesAreTakenIn254CharacterPieces) {
    std::vector<FarsiDatePair> pairs;
    // 260 characters: the first piece has no comma; the second, "abc,def", makes a pair.
    std::string longLine = std::string(253, 'x') + "Zabc,def\n";
    ParseFarsiDateText(longLine + "k,v", pairs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], FarsiDatePair("abc", "def"));
    EXPECT_EQ(pairs[1], FarsiDatePair("k", "v"));  // last line without a line end
    pairs.clear();
    ParseFarsiDateText(std::string(252, 'y') + ",1\n", pairs);  // 254 with the line feed: one piece
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].second, "1");
}

}  // namespace
