// Writes a site data set for the tests and the benchmark: the header file ("...H") with the
// records the profile import reads, and the data file ("...D") with the series, both made
// with the program's own record-file writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sharedfiles/record_file.h"
#include "suite/channel_record.h"
#include "suite/logger_time.h"
#include "suite/site_id_codec.h"

namespace vt_test {

struct SiteDataSpec {
    std::int64_t startOfLogging = 0;  // seconds; the first value lies one interval later
    int intervalSeconds = 900;
    std::optional<std::uint8_t> storageCode;  // no record when empty
    std::optional<std::uint8_t> sensorHint;
    std::optional<ChannelRecord> channel;
    bool withInterval = true;
    std::vector<std::uint8_t> series;  // the values as stored, little-endian
};

// 16-bit and float series bytes.
inline std::vector<std::uint8_t> Int16Series(const std::vector<std::int16_t>& values) {
    std::vector<std::uint8_t> b(values.size() * 2);
    if (!b.empty()) std::memcpy(b.data(), values.data(), b.size());
    return b;
}
inline std::vector<std::uint8_t> FloatSeries(const std::vector<float>& values) {
    std::vector<std::uint8_t> b(values.size() * 4);
    if (!b.empty()) std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// The header path given; the data path is the same with 'D' as its last letter. False when a
// file could not be written.
inline bool WriteSiteDataSet(const std::string& headerPath, const SiteDataSpec& spec) {
    std::vector<RecordRequest> nodes;
    nodes.reserve(8);
    const int h = spec.intervalSeconds / 3600, m = spec.intervalSeconds / 60 % 60,
              s = spec.intervalSeconds % 60;
    std::uint8_t interval[3] = {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(m),
                                static_cast<std::uint8_t>(h)};
    LoggerTime start;
    CSiteIdCodec::SecondsToLoggerTime(spec.startOfLogging, &start);
    std::uint8_t startBytes[LoggerTime::kSize];
    std::memcpy(startBytes, &start, sizeof startBytes);
    std::uint8_t code = spec.storageCode.value_or(0);
    std::uint8_t hint = spec.sensorHint.value_or(0);
    ChannelRecord channel = spec.channel.value_or(ChannelRecord{});
    const auto add = [&nodes](std::uint8_t type, std::uint8_t tag, void* data, int size) {
        nodes.push_back({type, tag, data, 1, size, 0, nullptr});
    };
    if (spec.withInterval) add('A', 31, interval, 3);
    add('B', 0, startBytes, LoggerTime::kSize);
    if (spec.sensorHint) add('A', 199, &hint, 1);
    if (spec.channel) add('C', 1, channel.bytes.data(), ChannelRecord::kSize);
    if (spec.storageCode) add('A', 64, &code, 1);
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
    CRecordFile rf;
    if (rf.WriteRecordList(headerPath.c_str(), nodes.data(), 0) != 1) return false;

    // The series in records of at most 60000 bytes under the tag of its code (16-bit codes
    // other than 84 under 4).
    const std::uint8_t c = spec.storageCode.value_or(4);
    const bool wide = c == 5 || c == 85 || c == 33 || c == 113;
    const std::uint8_t tag = wide || c == 84 ? c : 4;
    std::vector<std::uint8_t> bytes = spec.series;
    std::vector<RecordRequest> data;
    for (std::size_t at = 0; at < bytes.size(); at += 60000) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(60000, bytes.size() - at));
        data.push_back({CRecordFile::kSeriesType, tag, bytes.data() + at, 1, n, 0, nullptr});
    }
    for (std::size_t i = 0; i + 1 < data.size(); ++i) data[i].next = &data[i + 1];
    std::string dataPath = headerPath;
    dataPath.back() = 'D';
    return data.empty() || rf.WriteRecordList(dataPath.c_str(), data.data(), 0) == 1;
}

}  // namespace vt_test
