// Opening the location chooser's model on a logger database of 100 and of 100,000 sites: the
// index read in one pass, the sites split and sorted into zones, and the records of the first
// zone's locations read for their names, as the chooser shows them when it opens. Each zone
// holds 100 locations, so the records read are the same in both stores and the difference is
// the cost of listing the index.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_store.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "suite/record_store.h"
#include "suitelibs/location_select_model.h"
#include "suitelibs/logger_db_catalog.h"

namespace {

constexpr std::int64_t kLocationsPerZone = 100;

// A store of `count` one-byte records (a logger type), keyed zone and location, written in an
// order unlike the sorted one (7919 is prime, so record n holds site n x 7919 modulo count).
std::string MakeStore(std::int64_t count) {
    auto keyOf = [count](std::int64_t n) {
        const std::int64_t i = (n * 7919) % count;
        char key[16];
        std::snprintf(key, sizeof key, "%04d%03d", static_cast<int>(i / kLocationsPerZone),
                      static_cast<int>(i % kLocationsPerZone));
        return std::string(key);
    };
    return bench::MakeStore(
        count, keyOf, [](std::int64_t) { return std::vector<std::uint8_t>{56}; }, 4, 3);
}

void BM_OpenChooserModel(benchmark::State& state) {
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);
    const std::int64_t count = state.range(0);
    const std::string folder = MakeStore(count);
    if (folder.empty()) {
        state.SkipWithError("cannot write the store");
        return;
    }
    for (auto _ : state) {
        CLoggerDbCatalog catalog(folder);
        CLocationSelectModel model(catalog, true, nullptr);
        if (model.Sites().size() != static_cast<std::size_t>(count)) state.SkipWithError("sites missing");
        for (std::size_t n = 0; n < model.Locations(0).size(); ++n)
            if (!model.Details(model.SiteIndex(0, n)).read) state.SkipWithError("record not read");
        benchmark::DoNotOptimize(model.Zones().data());
    }
    state.counters["sites"] = static_cast<double>(count);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_OpenChooserModel)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
