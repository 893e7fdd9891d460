/*
 * Converts between calendar dates and counts of days or seconds since 1 January 1970, and formats
 * seconds as time or date text. DaysFromCivil and CivilFromDays are inverses; DateToSeconds builds
 * on DaysFromCivil. FormatDate breaks seconds down as UTC through ToUtc and lays the parts out by
 * date-format code, or looks up a Farsi date when those are enabled. The weekday it returns (0 =
 * Sunday) feeds GetDayName, which reads the global word table.
 */
#include "suite/date_formatter.h"

#include <cstdio>
#include <ctime>

#include "suite/farsi_dates.h"
#include "suite/word_table.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

enum class Order { DayMonthYear, MonthDayYear, YearMonthDay };

struct DateLayout {
    Order order;
    bool fourDigitYear;
};

// Indexed by date-format code; codes outside the table use kDayMonthYear4.
constexpr DateLayout kDateLayouts[] = {
    {Order::DayMonthYear, false}, {Order::MonthDayYear, false}, {Order::YearMonthDay, false},
    {Order::DayMonthYear, true},  {Order::MonthDayYear, true},  {Order::YearMonthDay, true},
};

constexpr int kFirstDayWord = 308;  // Monday .. Saturday are 308 .. 313
constexpr int kSundayWord = 314;

// Rounds toward negative infinity: FloorDiv(-1, 12) is -1 where -1 / 12 gives 0, so month 0
// carries into the former year.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool ToUtc(std::int64_t seconds, std::tm& out) {
    // Negative times are clamped, so anything before 1970 formats as 1 January 1970 00:00:00.
    if (seconds < 0) seconds = 0;
    std::time_t t = static_cast<std::time_t>(seconds);
    return gmtime_r(&t, &out) != nullptr;
}

}  // namespace

std::int64_t CDateFormatter::DaysFromCivil(std::int64_t year, int month, int day) {
    // Months outside 1..12 carry into the year, days outside the month into the next or
    // former months, as the standard library's normalisation does.
    year += FloorDiv(month - 1, 12);
    // Month 13 gives year + 1 and m = 1; month 0 gives year - 1 and m = 12.
    int m = static_cast<int>(month - 1 - FloorDiv(month - 1, 12) * 12) + 1;
    // Counting years from March puts the leap day last. Trace for 1970-01-01: y = 1969, era = 4,
    // yoe = 369, mp = 10, doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
    std::int64_t y = m <= 2 ? year - 1 : year;
    std::int64_t era = FloorDiv(y, 400);
    std::int64_t yoe = y - era * 400;
    std::int64_t mp = (m + 9) % 12;  // March is 0
    std::int64_t doy = (153 * mp + 2) / 5;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (day - 1);
}

CivilDate CDateFormatter::CivilFromDays(std::int64_t days) {
    // Inverse of DaysFromCivil: days 0 traces to era 4, doe 135080, yoe 369, doy 306, mp 10,
    // giving 1970-01-01.
    days += 719468;
    std::int64_t era = FloorDiv(days, 146097);
    std::int64_t doe = days - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

int CDateFormatter::WeekdayFromDays(std::int64_t days) {
    // The second modulo keeps negative days in range: day -1 gives 3, and 0 stands for Sunday, as
    // tm_wday counts.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1 January 1970 was a Thursday
}

std::int64_t CDateFormatter::DateToSeconds(int year, int month, int day) {
    std::int64_t fullYear;
    // Short years: 0 to 49 mean 2000 to 2049 and 50 to 1899 are added to 1900, so 24 gives 2024,
    // 99 gives 1999 and 124 gives 2024.
    if (year >= 1900) {
        fullYear = year;
    } else {
        fullYear = 1900 + year;
        if (year < 50) fullYear += 100;
    }
    // 1 January 1970 is moved to the 2nd, so a date never yields 0 seconds.
    if (fullYear == 1970 && day == 1) day = 2;
    return DaysFromCivil(fullYear, month, day) * kSecondsPerDay;
}

std::int64_t CDateFormatter::TimeToSeconds(int hours, int minutes, int seconds) {
    return std::int64_t{hours} * 3600 + std::int64_t{minutes} * 60 + seconds;
}

int CDateFormatter::FormatTime(std::int64_t seconds, std::string& text) {
    std::tm tm{};
    if (!ToUtc(seconds, tm)) return -1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    text = buf;
    return 0;
}

void CDateFormatter::FormatDateParts(int year, int month, int day, std::string& text, int formatCode) {
    std::int64_t fullYear = year;
    // Same year rule as DateToSeconds; FormatDate passes tm_year, so 124 becomes 2024.
    if (year < 1900) fullYear = year >= 50 ? 1900 + std::int64_t{year} : 2000 + std::int64_t{year};
    const DateLayout& layout = formatCode >= 0 && formatCode < static_cast<int>(std::size(kDateLayouts))
                                   ? kDateLayouts[formatCode]
                                   : kDateLayouts[kDayMonthYear4];
    // Two-digit layouts keep fullYear % 100: code 0 gives "05/03/24" where code 3 gives
    // "05/03/2024".
    long long y = layout.fourDigitYear ? fullYear : fullYear % 100;
    const char* yearFormat = layout.fourDigitYear ? "%04lld" : "%02lld";
    char yearText[32];
    std::snprintf(yearText, sizeof yearText, yearFormat, y);
    char buf[96];
    switch (layout.order) {
        case Order::DayMonthYear: std::snprintf(buf, sizeof buf, "%02d/%02d/%s", day, month, yearText); break;
        case Order::MonthDayYear: std::snprintf(buf, sizeof buf, "%02d/%02d/%s", month, day, yearText); break;
        case Order::YearMonthDay: std::snprintf(buf, sizeof buf, "%s/%02d/%02d", yearText, month, day); break;
    }
    text = buf;
}

int CDateFormatter::FormatDate(std::int64_t seconds, std::string& text, int formatCode) {
    // Farsi dates ignore formatCode.
    if (FarsiDatesEnabled()) return FormatFarsiDate(seconds, text);
    std::tm tm{};
    if (!ToUtc(seconds, tm)) {
        text.clear();
        return -1;
    }
    FormatDateParts(tm.tm_year, tm.tm_mon + 1, tm.tm_mday, text, formatCode);
    return tm.tm_wday;
}

int CDateFormatter::FormatFarsiDate(std::int64_t seconds, std::string& text) {
    LoadFarsiDateTable();
    // The placeholder stays when the "dd/mm/yyyy" UTC key is not in the table; conversion failure
    // returns -1.
    text = "../../....";
    std::tm tm{};
    if (!ToUtc(seconds, tm)) return -1;
    char key[64];
    std::snprintf(key, sizeof key, "%02d/%02d/%04lld", tm.tm_mday, tm.tm_mon + 1, 1900LL + tm.tm_year);
    if (const std::string* farsi = FindFarsiDate(key)) text = *farsi;
    return tm.tm_wday;
}

const char* CDateFormatter::GetDayName(int weekday) {
    if (weekday < 0 || weekday > 6 || !g_wordTable) return nullptr;
    // 0 takes kSundayWord, 1 to 6 take consecutive words from kFirstDayWord; nullptr when out of
    // range or without a word table.
    return g_wordTable->GetWord(weekday == 0 ? kSundayWord : kFirstDayWord + weekday - 1);
}
