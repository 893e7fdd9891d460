#include "logger/profile_builder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "platform/le_bytes.h"
#include "suite/logger_setup_record.h"
#include "suite/logger_time.h"
#include "suite/site_data_file.h"

namespace {

// Header records of a site data set.
constexpr std::uint8_t kTypeA = 'A';
constexpr std::uint8_t kTypeB = 'B';
constexpr std::uint8_t kTypeC = 'C';
constexpr std::uint8_t kIntervalTag = 31;     // seconds, minutes, hours
constexpr std::uint8_t kStartTag = 0;         // LoggerTime of the start of logging
constexpr std::uint8_t kSensorHintTag = 199;  // used when there is no channel record
constexpr std::uint8_t kChannelTag = 1;       // the channel's ChannelRecord
constexpr std::uint8_t kStorageCodeTag = 64;

// The default channel kind for a sensor hint: 2 for hints 0, 2 and 3, else 0.
int DefaultKindOfHint(std::uint8_t hint) {
    return hint == 0 || hint == 2 || hint == 3 ? 2 : 0;
}

// The path with its last letter replaced.
std::string WithLastLetter(std::string path, char letter) {
    if (!path.empty()) path.back() = letter;
    return path;
}

// A file name taken from outside names a file of the site folder itself.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

// The curve of a day type that a profile point goes to, by family: the single quarter-hour
// curve, or the lower and the upper band.
void PutPoint(CAlarmConfig& config, int family, int channel, int dayType, int point, float value) {
    const int bands = family == kProfileQuarterHour ? 1 : kProfileBands;
    for (int band = 0; band < bands; ++band) {
        if (float* curve = config.GetProfileBand(dayType, channel, band)) curve[point] = value;
    }
}

}  // namespace

int SeriesValueSize(std::uint8_t code) {
    using namespace storage_code;
    return code == kInt32 || code == kInt32Continued || code == kFloat || code == kFloatContinued ? 4 : 2;
}

std::uint8_t SeriesReadTag(std::uint8_t code) {
    if (SeriesValueSize(code) == 4) return code;
    return code == storage_code::kInt16Continued ? storage_code::kInt16Continued : storage_code::kInt16;
}

std::optional<SiteDataHeader> ReadSiteDataHeader(const std::string& headerPath) {
    std::array<std::uint8_t, 3> interval{};
    LoggerTime startTime;
    std::array<std::uint8_t, LoggerTime::kSize> startBytes{};
    std::uint8_t hint = 0;
    SiteDataHeader header;
    std::uint8_t code = storage_code::kInt16;
    RecordRequest nodes[5] = {
        {kTypeA, kIntervalTag, interval.data(), 1, 3, 0, nullptr},
        {kTypeB, kStartTag, startBytes.data(), 1, LoggerTime::kSize, 0, nullptr},
        {kTypeA, kSensorHintTag, &hint, 1, 1, 0, nullptr},
        {kTypeC, kChannelTag, header.record.bytes.data(), 1, ChannelRecord::kSize, 0, nullptr},
        {kTypeA, kStorageCodeTag, &code, 1, 1, 0, nullptr},
    };
    for (int i = 0; i < 4; ++i) nodes[i].next = &nodes[i + 1];
    CSiteDataFile file;
    if (file.ReadRecords(headerPath.c_str(), nodes) != 0) return std::nullopt;

    const std::string dataPath = WithLastLetter(headerPath, 'D');
    std::int32_t size = 0;
    // Fill runs are sized by their values' bytes, so that the count is what the read fills.
    if (file.GetSeriesSize(dataPath.c_str(), code, &size, SeriesValueSize(code)) != 1) return std::nullopt;
    header.storageCode = code;
    header.count = size / SeriesValueSize(code);
    if (header.count <= 0 || header.count > kMaxImportValues) return std::nullopt;

    if (nodes[0].bytesRead == 0) return std::nullopt;
    const std::int64_t g = std::int64_t{interval[2]} * 3600 + std::int64_t{interval[1]} * 60 + interval[0];
    header.interval = g <= 0 ? 1 : g;
    std::memcpy(&startTime, startBytes.data(), LoggerTime::kSize);
    header.start = CSiteIdCodec::LoggerTimeToSeconds(startTime) + header.interval;

    if (nodes[3].bytesRead == 0) SetDefaultChannelRecord(header.record.Span(), DefaultKindOfHint(hint));
    SanitiseChannelRecord(header.record.Span());
    return header;
}

std::vector<float> ConvertSeries(std::uint8_t code, std::span<const std::uint8_t> raw, ChannelRecord& record,
                                 UnitsSetting units) {
    const auto size = static_cast<std::size_t>(SeriesValueSize(code));
    std::vector<float> values(raw.size() / size);
    if (code == storage_code::kFloat || code == storage_code::kFloatContinued) {
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = vt::le::F32(raw, i * size);
        return values;
    }
    // The record's scaling is worked out once for the series, and only when there is a value
    // to scale (working it out writes the record's defaults back).
    if (values.empty()) return values;
    const RawValueScaling scaling(&record, true, units);
    if (size == 4)
        scaling.ConvertEach(values, [raw](std::size_t i) { return vt::le::I32(raw, i * 4); });
    else
        scaling.ConvertEach(values, [raw](std::size_t i) { return vt::le::I16(raw, i * 2); });
    return values;
}

std::optional<std::vector<float>> ReadSeriesValues(std::uint8_t code, const std::string& dataPath,
                                                   std::int32_t count, ChannelRecord& record,
                                                   UnitsSetting units) {
    if (count <= 0 || count > kMaxImportValues) return std::nullopt;
    const int size = SeriesValueSize(code);
    // The read fills every byte of a series read whole, and a series read in part is dropped:
    // the room is not cleared first.
    const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
    const std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[bytes]);
    CSiteDataFile file;
    std::int32_t filled = 0;
    file.ReadSeries(dataPath.c_str(), SeriesReadTag(code), raw.get(), size, count, 0, &filled);
    // A part that is damaged or missing, or a record that does not fit, ends the read early:
    // the values it did not reach are no data, and none of the series is taken.
    if (filled != count) return std::nullopt;
    return ConvertSeries(code, std::span<const std::uint8_t>(raw.get(), bytes), record, units);
}

ProfileSpacing SpacingOfFamily(int family) {
    switch (family) {
        case kProfileQuarterHour: return {900, QuarterHourProfiles::kPoints};
        case kProfileHourly: return {3600, HourlyProfiles::kHours};
        case kProfileEightPoint: return {10800, EightPointProfiles::kPoints};
        default: return {};
    }
}

std::int64_t FirstOutputOfDays(ProfileSpacing s, std::int64_t align, std::int64_t start) {
    return s.seconds > 0 ? (s.seconds + align - start) / s.seconds : 0;
}

ProfileSpacing ImportSpacingOfFamily(int family) {
    return family == kProfileQuarterHour || family == kProfileEightPoint ? SpacingOfFamily(family)
                                                                         : SpacingOfFamily(kProfileHourly);
}

int ImportProfilesFromSiteData(CAlarmConfig& config, int channel, const char* siteFolderName,
                               const char* fileName, std::int64_t align, int days, int first,
                               const char* dataFolder) {
    if (fileName == nullptr || !IsPlainFileName(fileName)) return kImportUnreadable;
    std::string folder;
    BuildSiteFolderPath(config.GetZoneId(), config.GetLocationId(), siteFolderName, folder, dataFolder);
    const std::string header = WithLastLetter(folder + "/" + fileName, 'H');
    return ImportFromSiteDataFiles(config, channel, header, align, first, days);
}

int ImportFromSiteDataFiles(CAlarmConfig& config, int channel, const std::string& headerPath,
                            std::int64_t align, int first, int days) {
    std::optional<SiteDataHeader> header = ReadSiteDataHeader(headerPath);
    if (!header) return kImportUnreadable;
    return ImportSeriesIntoProfiles(config, channel, header->storageCode, WithLastLetter(headerPath, 'D'),
                                    header->count, header->record, header->start, header->interval, align,
                                    first, days);
}

int ImportSeriesIntoProfiles(CAlarmConfig& config, int channel, std::uint8_t code,
                             const std::string& dataPath, std::int32_t count, ChannelRecord& record,
                             std::int64_t start, std::int64_t interval, std::int64_t align, int first,
                             int days) {
    std::optional<std::vector<float>> values =
        ReadSeriesValues(code, dataPath, count, record, config.GetUnitsSetting());
    if (!values) return kImportUnreadable;
    const int family = config.GetProfileFamily();
    const ProfileSpacing spacing = ImportSpacingOfFamily(family);
    // The series is resampled without a time window, and only the outputs that the days take are
    // worked out: a week of points out of what may be years of values.
    const DayStartAlignment at =
        CSeriesResampler::AlignToDayStart(start, interval, values->size(), true, spacing.seconds);
    const std::span<const float> input = std::span<const float>(*values).subspan(at.skip);
    const std::int64_t outputs = CSeriesResampler::OutputCount(interval, input.size(), at.interval);
    const std::int64_t u = FirstOutputOfDays(spacing, align, at.start);
    const std::int64_t wanted = days > 0 ? std::int64_t{days} * spacing.points : 0;
    ResampledSeries r;
    r.start = at.start;
    r.first = std::clamp<std::int64_t>(u, 0, outputs);  // where the run of outputs begins
    r.values = CSeriesResampler::BuildOutputRange(at.start, interval, input, at.interval, u, wanted);
    // The points are gathered first: days that miss the series altogether must not wipe the
    // profiles with zeros.
    struct Point {
        int dayType;
        int point;
        float value;
    };
    std::vector<Point> points;
    const int taken =
        SpreadOverDayTypes(r, spacing, align, first, days, [&](int dayType, int point, float value) {
            points.push_back({dayType, point, value});
        });
    if (taken == 0) return 0;
    for (const Point& p : points) PutPoint(config, family, channel, p.dayType, p.point, p.value);
    return taken;
}

std::optional<float> ParseProfileValue(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    // from_chars also reads "inf" and "nan": a decimal number starts with a digit or the point.
    if (digits.empty() ||
        !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return std::nullopt;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

int ImportProfilesFromList(CAlarmConfig& config, int channel,
                           const std::vector<std::vector<std::string>>& rows, int column, int days, int first,
                           int band) {
    const int family = config.GetProfileFamily();
    const ProfileSpacing spacing = SpacingOfFamily(family);
    if (spacing.points == 0) return 0;
    band = std::clamp(band, 0, 1);
    std::size_t row = 0;
    for (int i = first; days > 0 && i < first + days; ++i) {
        const int dayType = ((i % 7) + 7) % 7;
        float* curve = config.GetProfileBand(dayType, channel, band);
        for (int p = 0; p < spacing.points; ++p, ++row) {
            float value = 0.0f;
            if (row < rows.size() && column >= 0 && static_cast<std::size_t>(column) < rows[row].size())
                value = ParseProfileValue(rows[row][static_cast<std::size_t>(column)]).value_or(0.0f);
            if (curve != nullptr) curve[p] = value;
        }
    }
    return 1;
}
