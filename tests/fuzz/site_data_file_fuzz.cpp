// The site data set reader of the profile import: a header file and a data file of any
// content. Input: byte 0 chooses the logger type (quarter-hour, hourly, eight-point) and the
// first day, bytes 1..4 the alignment's offset from the series start (seconds, little-endian,
// signed), bytes 5..6 the length of the header part; then the header file and the data file,
// each in the form that vt_fuzz::RecordFileInput gives. Checks: a series is read whole or not
// at all, and an import that takes nothing leaves the profiles as they were.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/record_file_input.h"
#include "fuzz/support/sandbox.h"
#include "logger/alarm_config.h"
#include "logger/profile_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox sandbox("site_data_file_fuzz");
    if (size < 7) return 0;
    constexpr int kTypes[] = {1, 12, 14, 1};
    std::int32_t offset = 0;
    std::memcpy(&offset, data + 1, sizeof offset);
    const std::size_t headerSize = std::min<std::size_t>(data[5] | (data[6] << 8), size - 7);
    const std::vector<std::uint8_t> header = vt_fuzz::RecordFileInput(data + 7, headerSize);
    const std::vector<std::uint8_t> series =
        vt_fuzz::RecordFileInput(data + 7 + headerSize, size - 7 - headerSize);
    sandbox.Write("X0012001.01H", header.data(), header.size());
    sandbox.Write("X0012001.01D", series.data(), series.size());

    const std::string headerPath = sandbox.Path("X0012001.01H");
    if (const std::optional<SiteDataHeader> h = ReadSiteDataHeader(headerPath)) {
        vt_fuzz::Check(h->count > 0 && h->count <= kMaxImportValues && h->interval > 0);
        ChannelRecord record = h->record;
        // A data file that cannot be read whole (it does not verify, a record does not fit)
        // gives no values at all, never a part of them.
        const std::optional<std::vector<float>> values = ReadSeriesValues(
            h->storageCode, sandbox.Path("X0012001.01D"), h->count, record, UnitsSetting::Metric);
        vt_fuzz::Check(!values || values->size() == static_cast<std::size_t>(h->count));

        CAlarmConfig config;
        config.ApplyLoggerType(kTypes[data[0] & 3], 0);
        const int channel = data[0] >> 4;
        // Marks in every point of the channel: an import that answers nothing leaves them all.
        for (int dayType = 0; dayType < 7; ++dayType)
            for (int band = 0; band < 2; ++band)
                if (float* curve = config.GetProfileBand(dayType, channel, band)) curve[0] = -7.0f;
        const int taken =
            ImportFromSiteDataFiles(config, channel, headerPath, h->start + offset, (data[0] >> 2) & 3, 2);
        vt_fuzz::Check(values || taken == kImportUnreadable);
        if (taken <= 0)
            for (int dayType = 0; dayType < 7; ++dayType)
                for (int band = 0; band < 2; ++band)
                    if (const float* curve = config.GetProfileBand(dayType, channel, band))
                        vt_fuzz::Check(curve[0] == -7.0f);
    }
    return 0;
}
