/*
 * Turns seconds since 1970 into calendar dates, time-of-day text and weekday numbers, and turns
 * year, month and day back into seconds. Whole-day arithmetic with no time zone goes through
 * days-from-civil conversions over 400-year eras. Negative counts become 0, and counts past the
 * end of year 9999 are rejected. Weekday names come from a provider the caller registers.
 */
#include "chart/chart_dates.h"

#include <cstdio>

namespace vt {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are shifted to start in March so the leap day falls last. For 1970-01-01: y = 1969,
    // era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Floor division, so negative years land in the right era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: mp counts months from March, and January and February move back into
// the following year.
void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// Counts beyond year 9999 have no calendar text here.
constexpr int64_t kLastSecond = 253402300799LL;

struct DateLayout {
    const char* format;
    bool fullYear;
    int order;  // 0 day/month/year, 1 month/day/year, 2 year/month/day
};
constexpr DateLayout kDateLayouts[] = {
    {"%02d/%02d/%02d", false, 0}, {"%02d/%02d/%02d", false, 1}, {"%02d/%02d/%02d", false, 2},
    {"%02d/%02d/%04d", true, 0},  {"%02d/%02d/%04d", true, 1},  {"%04d/%02d/%02d", true, 2},
};

// Null until set; ChartDayName then returns nullptr.
DayNameProvider g_dayNames = nullptr;

}  // namespace

// The time of day is dropped; only whole days are converted.
bool ChartSplitDate(int64_t seconds, int* year, int* month, int* day) {
    if (seconds < 0) seconds = 0;
    if (seconds > kLastSecond) return false;
    int64_t y;
    CivilFromDays(seconds / 86400, &y, month, day);
    *year = static_cast<int>(y);
    return true;
}

// Past the range this returns -1 without writing text.
int ChartFormatTime(int64_t seconds, char* text, int size) {
    if (seconds < 0) seconds = 0;
    if (seconds > kLastSecond) return -1;
    int64_t s = seconds % 86400;
    std::snprintf(text, static_cast<size_t>(size), "%02d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return 0;
}

int ChartFormatDate(int64_t seconds, char* text, int size, int code) {
    int y, m, d;
    if (!ChartSplitDate(seconds, &y, &m, &d)) {
        if (size > 0) text[0] = 0;
        return -1;
    }
    // Codes outside 0..5 use layout 3.
    const DateLayout& l = kDateLayouts[code >= 0 && code <= 5 ? code : 3];
    int yy = l.fullYear ? y : y % 100;
    int a = l.order == 0 ? d : l.order == 1 ? m : yy;
    int b = l.order == 2 ? m : l.order == 0 ? m : d;
    int c = l.order == 2 ? d : yy;
    std::snprintf(text, static_cast<size_t>(size), l.format, a, b, c);
    // Day 0 was a Thursday, so adding 4 numbers the weekdays 0 = Sunday; the clamp repeats
    // ChartSplitDate's own.
    if (seconds < 0) seconds = 0;
    return static_cast<int>((seconds / 86400 + 4) % 7);
}

int64_t ChartDateToSeconds(int year, int month, int day) {
    // Years below 1900 are offsets from 1900, and those under 50 move to the 2000s: 24 and 2024
    // both give 2024, while 75 gives 1975. In 1970 a day of 1 becomes 2 in any month.
    if (year >= 1900) year -= 1900;
    if (year == 70 && day == 1) day = 2;
    else if (year < 50) year += 100;
    return DaysFromCivil(1900 + static_cast<int64_t>(year), month, day) * 86400;
}

void SetChartDayNameProvider(DayNameProvider provider) { g_dayNames = provider; }

const char* ChartDayName(int weekday) {
    if (weekday < 0 || weekday > 6 || !g_dayNames) return nullptr;
    return g_dayNames(weekday);
}

}  // namespace vt
