// Alarm profiles built from what a logger has recorded: one channel's logged series (a site data
// set: header file "...H" and data file "...D") is read, converted to engineering values,
// resampled to the point spacing of the logger's profile family and written into consecutive
// day types of the channel's curves. Profiles can also be taken from the rows of a table of
// texts (an imported list of numbers).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logger/channel_units.h"
#include "logger/series_resampler.h"
#include "suite/channel_record.h"

class CAlarmConfig;

// Storage codes of a logged series: 32-bit integers, 32-bit floats, else 16-bit integers.
namespace storage_code {
inline constexpr std::uint8_t kInt32 = 5;
inline constexpr std::uint8_t kInt32Continued = 85;
inline constexpr std::uint8_t kFloat = 33;
inline constexpr std::uint8_t kFloatContinued = 113;
inline constexpr std::uint8_t kInt16 = 4;
inline constexpr std::uint8_t kInt16Continued = 84;
}  // namespace storage_code

// Bytes per value of a storage code (4 or 2).
int SeriesValueSize(std::uint8_t code);
// The series tag the values of a storage code are read under.
std::uint8_t SeriesReadTag(std::uint8_t code);

// What a site data set's header says about its series.
struct SiteDataHeader {
    std::uint8_t storageCode = storage_code::kInt16;
    std::int32_t count = 0;     // values in the data file
    ChannelRecord record;       // the channel's record, a default one when the header has none
    std::int64_t start = 0;     // one interval before the first value, seconds on the logger clock
    std::int64_t interval = 1;  // seconds
};

// The largest series an import reads; a data file that claims more is refused.
inline constexpr std::int32_t kMaxImportValues = 1 << 24;

// Reads the header records of a data set and the size of its series from the data file (the
// header path with 'D' as its last letter). No value when either file cannot be read, the
// series is empty or too large, or the header has no logging interval.
std::optional<SiteDataHeader> ReadSiteDataHeader(const std::string& headerPath);

// Raw series values to engineering values: floats as they are, integers through the channel
// record's scaling. `raw` holds count values of the code's size.
std::vector<float> ConvertSeries(std::uint8_t code, std::span<const std::uint8_t> raw, ChannelRecord& record,
                                 UnitsSetting units);

// Reads count values of the series from the data file and converts them; no value when the
// series cannot be read.
std::optional<std::vector<float>> ReadSeriesValues(std::uint8_t code, const std::string& dataPath,
                                                   std::int32_t count, ChannelRecord& record,
                                                   UnitsSetting units);

// The profile points of a family: spacing in seconds and points per day (0 for no family).
struct ProfileSpacing {
    std::int64_t seconds = 0;
    int points = 0;
};
ProfileSpacing SpacingOfFamily(int family);
// The spacing the site-data import resamples to (families other than 1 and 3 take hourly).
ProfileSpacing ImportSpacingOfFamily(int family);

// The output of a resampled series starting at `start` that the first point of the days takes,
// when they begin at `align`.
std::int64_t FirstOutputOfDays(ProfileSpacing s, std::int64_t align, std::int64_t start);

// Writes a resampled series into consecutive day types: for day index i from `first` on,
// `days` of them, day type i mod 7 takes the points that follow `align` day by day; points
// outside the series, or outside the run of its outputs that `r` holds, take 0. `put` receives
// (day type, point, value). Answers how many of the points came from the series.
template <typename Put>
int SpreadOverDayTypes(const ResampledSeries& r, ProfileSpacing s, std::int64_t align, int first, int days,
                       Put&& put);

// What an import from site data answers when a file of the data set cannot be read (missing,
// damaged, or holding no usable series): nothing was imported.
inline constexpr int kImportUnreadable = -1;

// The operations on a configuration (its channel 0..15 and the profile family of its logger).
// Each imports nothing when a file cannot be read (kImportUnreadable), and nothing when no point
// of the days asked for lies within the series (0); otherwise each answers how many profile
// points came from the series. Whenever nothing was imported the profiles are untouched.
int ImportProfilesFromSiteData(CAlarmConfig& config, int channel, const char* siteFolderName,
                               const char* fileName, std::int64_t align, int days, int first,
                               const char* dataFolder = nullptr);
int ImportFromSiteDataFiles(CAlarmConfig& config, int channel, const std::string& headerPath,
                            std::int64_t align, int first, int days);
int ImportSeriesIntoProfiles(CAlarmConfig& config, int channel, std::uint8_t code,
                             const std::string& dataPath, std::int32_t count, ChannelRecord& record,
                             std::int64_t start, std::int64_t interval, std::int64_t align, int first,
                             int days);
// The value of a profile cell or list cell: a decimal number ([sign] digits [. digits]
// [exponent]) between optional blanks, read without the locale; none for any other text (an
// infinity, a NaN, a hexadecimal number, trailing text) and for a number beyond a float.
std::optional<float> ParseProfileValue(std::string_view text);

// Rows of texts, the numbers in `column`, taken in order across the days (a cell that holds no
// decimal number gives 0); 1 for loggers of profile families 1-3, else 0 (nothing imported).
int ImportProfilesFromList(CAlarmConfig& config, int channel,
                           const std::vector<std::vector<std::string>>& rows, int column, int days, int first,
                           int band);

template <typename Put>
int SpreadOverDayTypes(const ResampledSeries& r, ProfileSpacing s, std::int64_t align, int first, int days,
                       Put&& put) {
    if (s.seconds <= 0 || s.points <= 0) return 0;
    int taken = 0;
    const std::int64_t end = r.first + static_cast<std::int64_t>(r.values.size());
    std::int64_t u = FirstOutputOfDays(s, align, r.start);
    for (int i = first; days > 0 && i < first + days; ++i) {
        const int dayType = ((i % 7) + 7) % 7;
        for (int p = 0; p < s.points; ++p) {
            const std::int64_t j = u + p;
            const bool inSeries = j >= r.first && j < end;
            taken += inSeries ? 1 : 0;
            put(dayType, p, inSeries ? r.values[static_cast<std::size_t>(j - r.first)] : 0.0f);
        }
        u += s.points;
    }
    return taken;
}
