// Date and time texts of the chart's x labels and cursor read-out: logger clock counts read as
// UTC, whatever the machine's zone.
#pragma once

#include <cstdint>

namespace vt {

// "%02d:%02d:%02d" of the count's time of day; a negative count is taken as 0. Answers 0, or
// -1 with the buffer untouched when the count has no calendar time.
int ChartFormatTime(int64_t seconds, char* text, int size);
// The date in the order of the date-format code (0: day/month/yy); answers the weekday 0 to 6
// (0 Sunday), or -1 with an empty text.
int ChartFormatDate(int64_t seconds, char* text, int size, int code);
// Start of the calendar date on the logger clock; a two-digit year means 1950 to 2049.
int64_t ChartDateToSeconds(int year, int month, int day);
// Broken-down UTC date of a count.
bool ChartSplitDate(int64_t seconds, int* year, int* month, int* day);

// Name of a weekday, null unless a provider of names (the word table) is installed.
using DayNameProvider = const char* (*)(int weekday);
void SetChartDayNameProvider(DayNameProvider provider);
const char* ChartDayName(int weekday);

}  // namespace vt
