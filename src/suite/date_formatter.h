// Dates on the loggers' clock: seconds since 1970 with no time zone, a logger date being the
// calendar date of that count read as UTC. Turns calendar dates into such counts and counts
// into the date texts the user sees, in one of six date orders or as Farsi calendar dates.
#pragma once

#include <cstdint>
#include <string>

// A calendar date (proleptic Gregorian).
struct CivilDate {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

class CDateFormatter {
public:
    // Date-format codes of the suite configuration.
    enum : int {
        kDayMonthYear2 = 0,
        kMonthDayYear2 = 1,
        kYear2MonthDay = 2,
        kDayMonthYear4 = 3,  // also every code not listed
        kMonthDayYear4 = 4,
        kYear4MonthDay = 5,
    };

    CDateFormatter() = default;

    // Seconds since 1970 of the start of a date on the logger clock: the date's midnight in
    // UTC, the same in every time zone. The year may have two digits, count from 1900 (124 is
    // 2024) or have four digits; four digits are first brought to a count from 1900, and any
    // count below 50 means 2000..2049 (24, 124 and 1924 are all 2024; 50..99 and 1950..1999
    // are 1950..1999). 1 January 1970, and day 1 of any month of 1970, counts as the day after.
    static std::int64_t DateToSeconds(int year, int month, int day);
    static std::int64_t TimeToSeconds(int hours, int minutes, int seconds);

    // "hh:mm:ss" of a count (negative counts as 0); 0, or -1 with `text` untouched when the
    // count has no calendar time.
    static int FormatTime(std::int64_t seconds, std::string& text);
    // The date text of a year (from 1900, two or four digits), month 1..12 and day.
    static void FormatDateParts(int year, int month, int day, std::string& text, int formatCode);
    // The date text of a count, Farsi when Farsi dates are on; answers the weekday 0..6
    // (0 Sunday), or -1 with an empty text when the count has no calendar date.
    static int FormatDate(std::int64_t seconds, std::string& text, int formatCode);
    // The Farsi date of a count from "farsi.csv", "../../...." when the file lacks it; answers
    // the weekday or -1.
    static int FormatFarsiDate(std::int64_t seconds, std::string& text);
    // The day's name from the word table; null for other numbers or without a word table.
    static const char* GetDayName(int weekday);

    // Calendar arithmetic on day counts since 1 January 1970.
    static std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
    static CivilDate CivilFromDays(std::int64_t days);
    // 0 Sunday .. 6 Saturday.
    static int WeekdayFromDays(std::int64_t days);
};
