// The days on which daylight saving starts and ends from 1971 to 2037, as this machine's time
// zone sees them, with a built-in list of European-style changes for zones that have none.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

struct DstChange {
    std::int32_t day;
    std::int32_t month;    // 1..12
    std::int32_t year;     // four digits
    std::int32_t minutes;  // daylight saving in force from that day on; 0 when it ends there
};
static_assert(sizeof(DstChange) == 16);

class CDstTable {
public:
    static constexpr int kEntryCount = 144;
    static constexpr int kUsedEntries = 134;  // two a year, 1971 to 2037
    static constexpr int kFirstYear = 1971;
    static constexpr int kLastYear = 2037;

    // Fills the table from the machine's zone (see Scan).
    CDstTable();

    // Entries 0..133: the Monday after the last Sunday of March with 60 minutes, then the
    // Monday after the last Sunday of October with 0, for each year in turn.
    void SetDefaults();

    // The built-in list, then every change of the local zone's daylight-saving state at a
    // day's midnight in turn from entry 0. When the zone changed anything, the entries after
    // the last change found are cleared, so scanned and built-in years never mix.
    void Scan();

    const std::array<DstChange, kEntryCount>& Entries() const { return *entries_; }
    const DstChange& operator[](int i) const { return (*entries_)[static_cast<std::size_t>(i)]; }

private:
    std::unique_ptr<std::array<DstChange, kEntryCount>> entries_;
};
