#include "suite/dst_table.h"

#include <ctime>

#include "suite/date_formatter.h"

namespace {

// Days of each month as the scan walks them: February always has 28.
constexpr int kScanMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The Monday after the last Sunday of a month, as a day count since 1970.
std::int64_t MondayAfterLastSunday(int year, int month) {
    std::int64_t last = CDateFormatter::DaysFromCivil(year, month + 1, 1) - 1;
    std::int64_t lastSunday = last - CDateFormatter::WeekdayFromDays(last);
    return lastSunday + 1;
}

DstChange ChangeOn(std::int64_t days, int minutes) {
    CivilDate d = CDateFormatter::CivilFromDays(days);
    return {d.day, d.month, static_cast<std::int32_t>(d.year), minutes};
}

// Local midnight of a date with the given daylight-saving flag; false when it has no time.
bool LocalMidnight(int year, int month, int day, int isdst, std::time_t& t, std::tm& tm) {
    tm = std::tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = isdst;
    t = std::mktime(&tm);
    return t != static_cast<std::time_t>(-1);
}

}  // namespace

CDstTable::CDstTable() : entries_(std::make_unique<std::array<DstChange, kEntryCount>>()) {
    Scan();
}

void CDstTable::SetDefaults() {
    int i = 0;
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        (*entries_)[static_cast<std::size_t>(i++)] = ChangeOn(MondayAfterLastSunday(year, 3), 60);
        (*entries_)[static_cast<std::size_t>(i++)] = ChangeOn(MondayAfterLastSunday(year, 10), 0);
    }
}

void CDstTable::Scan() {
    entries_->fill(DstChange{});
    SetDefaults();
    tzset();
    int written = 0;
    bool noted = false;
    bool state = false;
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= kScanMonthDays[month - 1]; ++day) {
                std::time_t t;
                std::tm tm;
                if (!LocalMidnight(year, month, day, -1, t, tm)) continue;
                bool dst = tm.tm_isdst > 0;
                if (!noted) {
                    noted = true;
                    state = dst;
                    continue;
                }
                if (dst == state) continue;
                state = dst;
                if (written >= kEntryCount) continue;
                int minutes = 0;
                std::time_t withDst, withoutDst;
                std::tm scratch;
                if (dst && LocalMidnight(year, month, day, 1, withDst, scratch) &&
                    LocalMidnight(year, month, day, 0, withoutDst, scratch))
                    minutes = static_cast<int>((withoutDst - withDst) / 60);
                (*entries_)[static_cast<std::size_t>(written++)] = {day, month, year, minutes};
            }
        }
    }
    // Entries after the last one found would otherwise hold built-in years.
    if (written > 0)
        for (int i = written; i < kEntryCount; ++i) (*entries_)[static_cast<std::size_t>(i)] = DstChange{};
}
