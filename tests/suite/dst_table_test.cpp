/*
 * Tests CDstTable, which holds kEntryCount entries of day, month, year and shift in minutes for
 * daylight-saving changes. SetDefaults fills a built-in list with two changes a year from 1971 to
 * 2037. Start entries carry a shift and end entries carry 0. A table built in a zone without
 * daylight saving holds that list, and entries past kUsedEntries are zero. In a zone with changes,
 * the table scans the zone's own changes and clears every entry after the last one.
 */
#include "suite/dst_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "suite/time_zone.h"

namespace {

using vt_test::ScopedTimeZone;

// Compares the four fields field by field, so a failing case can name its entry.
bool Same(const DstChange& a, const DstChange& b) {
    return a.day == b.day && a.month == b.month && a.year == b.year && a.minutes == b.minutes;
}

// Built under UTC and copied out, so the list can be compared with tables built in other zones.
std::vector<DstChange> Builtin() {
    ScopedTimeZone tz("UTC");
    CDstTable t;
    t.SetDefaults();
    return {t.Entries().begin(), t.Entries().begin() + CDstTable::kUsedEntries};
}

// Days are the Monday after each change's last Sunday. The last Sunday of March 1971 was the 28th,
// giving 29 March, and the last Sunday of October 1971 was the 31st, giving 1 November.
TEST(DstTable, BuiltInListIsTheMondayAfterTheLastSundays) {
    std::vector<DstChange> b = Builtin();
    struct Case {
        int index;
        DstChange expected;
    };
    const Case cases[] = {
        {0, {29, 3, 1971, 60}},   {1, {1, 11, 1971, 0}},  // last Sunday of October 1971 was the 31st
        {106, {1, 4, 2024, 60}},                          // last Sunday of March 2024 was the 31st
        {107, {28, 10, 2024, 0}}, {132, {30, 3, 2037, 60}}, {133, {26, 10, 2037, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Same(b[static_cast<std::size_t>(c.index)], c.expected)) << c.index;
}

// These zones never change, so nothing is scanned, the table equals the built-in list, and the
// rest stays zero.
TEST(DstTable, ZoneWithoutDaylightSavingKeepsTheBuiltInListWhole) {
    std::vector<DstChange> b = Builtin();
    for (const char* zone : {"UTC", "Etc/GMT+12", "Etc/GMT-14", "Pacific/Kiritimati", "Asia/Tokyo"}) {
        ScopedTimeZone tz(zone);
        CDstTable t;
        for (int i = 0; i < CDstTable::kUsedEntries; ++i)
            ASSERT_TRUE(Same(t[i], b[static_cast<std::size_t>(i)])) << zone << " entry " << i;
        for (int i = CDstTable::kUsedEntries; i < CDstTable::kEntryCount; ++i)
            EXPECT_TRUE(Same(t[i], DstChange{})) << zone << " entry " << i;
    }
}

// M3.5.0 and M10.5.0 are the last Sundays of March and October, so the scanned days match the
// built-in Mondays after them.
TEST(DstTable, EuropeanRuleScansToTheBuiltInDays) {
    std::vector<DstChange> b = Builtin();
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    CDstTable t;
    for (int i = 0; i < CDstTable::kUsedEntries; ++i)
        ASSERT_TRUE(Same(t[i], b[static_cast<std::size_t>(i)])) << "entry " << i;
    EXPECT_TRUE(Same(t[CDstTable::kUsedEntries], DstChange{}));
}

// Index 72 is the start of 2007, since (2007-1971)*2 = 72. The second Sunday of March 2007 was the
// 11th and the first Sunday of November was the 4th, hence the 12th and the 5th.
TEST(DstTable, ScannedZoneGivesItsOwnDaysAndShift) {
    struct Case {
        const char* zone;
        int index;
        DstChange expected;
    };
    const Case cases[] = {
        // From 2007 the United States change on the second Sunday of March.
        {"America/Los_Angeles", 72, {12, 3, 2007, 60}},
        {"America/Los_Angeles", 73, {5, 11, 2007, 0}},
        {"America/Los_Angeles", 133, {2, 11, 2037, 0}},
        // Lord Howe Island shifted by an hour at first, by half an hour later, and its
        // 113 changes leave the rest of the table cleared.
        {"Australia/Lord_Howe", 0, {26, 10, 1981, 60}},
        {"Australia/Lord_Howe", 30, {28, 10, 1996, 30}},
        {"Australia/Lord_Howe", 113, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ScopedTimeZone tz(c.zone);
        CDstTable t;
        const DstChange& e = t[c.index];
        EXPECT_TRUE(Same(e, c.expected)) << c.zone << " entry " << c.index << ": " << e.day << "/" << e.month
                                         << "/" << e.year << " " << e.minutes;
    }
}

TEST(DstTable, EntriesAfterTheLastScannedOneAreCleared) {
    // China kept daylight saving from 1986 to 1991 only: twelve changes, nothing built-in after.
    ScopedTimeZone tz("Asia/Shanghai");
    CDstTable t;
    EXPECT_TRUE(Same(t[0], DstChange{5, 5, 1986, 60}));
    // Entry 11 is the twelfth change, the 1991 end, with a shift of 0; everything from entry 12 on
    // is cleared.
    EXPECT_EQ(t[11].year, 1991);
    EXPECT_EQ(t[11].minutes, 0);
    for (int i = 12; i < CDstTable::kEntryCount; ++i) EXPECT_TRUE(Same(t[i], DstChange{})) << "entry " << i;
}

}  // namespace
