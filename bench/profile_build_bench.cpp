// Building the profiles of 16 channels from their site data sets (one year of 15-minute 16-bit
// values each) against only reading the same files: header records and raw series. The
// difference is the conversion to engineering values, the resampling and the spreading over
// day types. Arg: the logger type (1 quarter-hour, 12 hourly, 14 eight-point).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "logger/profile_builder.h"
#include "logger/site_data_writer.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "suite/site_data_file.h"

namespace {

constexpr int kChannels = 16;
constexpr int kDays = 365;
constexpr std::int64_t kYearStart = 1'704'067'200;  // 2024-01-01 00:00 UTC

// The 16 data sets in a fresh folder, written once for all benchmarks.
class DataSets {
public:
    // Makes the folder with mkdtemp and writes one set per channel; a failed mkdtemp or a failed
    // write clears folder_, which ends the loop and makes Ok() false.
    DataSets() {
        folder_ = (std::filesystem::temp_directory_path() / "vt_profile_bench_XXXXXX").string();
        if (!::mkdtemp(folder_.data())) folder_.clear();
        for (int ch = 0; ch < kChannels && !folder_.empty(); ++ch) {
            // 96 quarter-hour values a day for 365 days: 35,040 values per channel.
            std::vector<std::int16_t> values(96 * kDays);
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] =
                    static_cast<std::int16_t>(ch * 100 + static_cast<int>(i % 96) * 10 + (i / 96) % 7);
            vt_test::SiteDataSpec spec;
            spec.startOfLogging = kYearStart;
            spec.intervalSeconds = 900;
            spec.storageCode = 84;
            spec.sensorHint = 0;
            spec.series = vt_test::Int16Series(values);
            // Channel 3 gets the header ".../S1003001.01H"; each data file has the same name
            // ending in 'D'.
            const std::string header = folder_ + "/S" + std::to_string(1000 + ch) + "001.01H";
            // The header is still pushed after a failed write; Ok() is false then, so no benchmark
            // reads Headers().
            if (!vt_test::WriteSiteDataSet(header, spec)) folder_.clear();
            headers_.push_back(header);
        }
    }
    ~DataSets() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    bool Ok() const { return !folder_.empty(); }
    const std::vector<std::string>& Headers() const { return headers_; }

private:
    std::string folder_;
    std::vector<std::string> headers_;
};

// A function-local static: written on the first call, shared by both benchmarks, and removed by
// its destructor when the program exits.
const DataSets& Sets() {
    static const DataSets sets;
    return sets;
}

// Takes the path by value and swaps its last character: "S1000001.01H" becomes "S1000001.01D".
std::string DataPathOf(std::string header) {
    header.back() = 'D';
    return header;
}

void BM_ReadSiteFiles(benchmark::State& state) {
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);
    // The fake clock and sleeper are installed only while this function runs, through
    // ScopedServices.
    if (!Sets().Ok()) return state.SkipWithError("cannot write the data sets");
    std::vector<std::uint8_t> raw;
    for (auto _ : state) {
        for (const std::string& header : Sets().Headers()) {
            const std::optional<SiteDataHeader> h = ReadSiteDataHeader(header);
            if (!h) return state.SkipWithError("header not read");
            // Two bytes for each value the header counts, refilled on every read so each pass
            // starts from zeros.
            raw.assign(static_cast<std::size_t>(h->count) * 2, 0);
            CSiteDataFile file;
            file.ReadSeries(DataPathOf(header).c_str(), SeriesReadTag(h->storageCode), raw.data(), 2,
                            h->count, 0);
            benchmark::DoNotOptimize(raw.data());
        }
    }
}

void BM_BuildProfiles(benchmark::State& state) {
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);
    if (!Sets().Ok()) return state.SkipWithError("cannot write the data sets");
    CAlarmConfig config;
    // The logger type comes from the benchmark's argument: 1, 12 or 14.
    config.ApplyLoggerType(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        for (int ch = 0; ch < kChannels; ++ch)
            ImportFromSiteDataFiles(config, ch, Sets().Headers()[static_cast<std::size_t>(ch)],
                                    kYearStart + 200 * 86400, 0, 7);
        // Reading one band back keeps the imports' effect on config observable.
        benchmark::DoNotOptimize(config.GetProfileBand(0, 15, 0));
    }
}

BENCHMARK(BM_ReadSiteFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildProfiles)->Arg(1)->Arg(12)->Arg(14)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
