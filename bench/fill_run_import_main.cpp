// fill_run_import: one profile import from a site data set of a few hundred bytes whose data
// file holds ten 16-bit values and then a fill run (a gap in the logging kept as one record)
// that stands for millions of values. The header file names a calibrated channel with a sensor
// hint and 16-bit storage, 15-minute logging. The set is written into a fresh folder with the
// program's own record writer, a week is imported into a quarter-hour logger as the editor
// imports it, the points taken are printed and the folder is removed. Run it under
// /usr/bin/time -v for the time and the peak memory of the import.
//   fill_run_import [VALUES]   the values the fill run stands for (16000000 when not given)
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "logger/alarm_config.h"
#include "logger/profile_builder.h"
#include "logger/site_data_writer.h"
#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "sharedfiles/record_file.h"

namespace {

constexpr std::int64_t kStartOfLogging = 1'704'067'200;  // 2024-01-01 00:00 UTC
constexpr std::uint8_t kStorageCode = storage_code::kInt16Continued;

// The data file: ten values 0..9, then the fill run of `count` values.
bool WriteDataFile(const std::string& path, std::uint32_t count) {
    std::uint8_t values[20] = {};
    for (int i = 0; i < 10; ++i)
        vt::le::PutI16(values, static_cast<std::size_t>(i) * 2, static_cast<std::int16_t>(i));
    std::uint8_t run[CRecordFile::kFillRunDataSize] = {kStorageCode, 0};
    vt::le::PutU32(run, 2, count);
    RecordRequest nodes[2] = {
        {CRecordFile::kSeriesType, kStorageCode, values, 1, sizeof values, 0, nullptr},
        {CRecordFile::kSeriesType, CRecordFile::kFillRunTag, run, 1, sizeof run, 0, nullptr},
    };
    nodes[0].next = &nodes[1];
    CRecordFile file;
    return file.WriteRecordList(path.c_str(), nodes, 0) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned long count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16'000'000ul;
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);

    std::string folder = (std::filesystem::temp_directory_path() / "vt_fill_run_XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "fill_run_import: cannot make a folder\n");
        return 2;
    }
    // A calibrated kind-0 channel with multiplier 2 and scale 0 (read as 1).
    ChannelRecord channel;
    channel.bytes[ChannelRecord::calibrated] = 1;
    vt::le::PutF32(channel.bytes, ChannelRecord::multiplier, 2.0f);
    vt_test::SiteDataSpec spec;
    spec.startOfLogging = kStartOfLogging;
    spec.intervalSeconds = 900;
    spec.storageCode = kStorageCode;
    spec.sensorHint = 3;
    spec.channel = channel;
    const std::string header = folder + "/X0012001.01H";
    std::string data = header;
    data.back() = 'D';
    int taken = kImportUnreadable;
    if (vt_test::WriteSiteDataSet(header, spec) && WriteDataFile(data, static_cast<std::uint32_t>(count))) {
        CAlarmConfig config;
        config.ApplyLoggerType(1, 0);
        taken = ImportFromSiteDataFiles(config, 0, header, kStartOfLogging + 86400, 0, 7);
        std::printf("header %ju bytes, data %ju bytes, %lu values in the fill run: %d points taken\n",
                    static_cast<std::uintmax_t>(std::filesystem::file_size(header)),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(data)), count, taken);
    } else {
        std::fprintf(stderr, "fill_run_import: cannot write the data set\n");
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return taken == kImportUnreadable ? 1 : 0;
}
