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

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "suite/record_store.h"
#include "suitelibs/location_select_model.h"
#include "suitelibs/logger_db_catalog.h"

namespace {

constexpr std::int64_t kLocationsPerZone = 100;

// Writes a store of `count` one-byte records (a logger type) keyed zone and location into a
// fresh folder, in an order unlike the sorted one, and answers the folder.
std::string MakeStore(std::int64_t count) {
    std::string folder = (std::filesystem::temp_directory_path() / "vt_chooser_bench_XXXXXX").string();
    if (!::mkdtemp(folder.data())) return {};
    std::vector<std::uint8_t> index(CRecordStore::kIndexHeaderSize, 0);
    const float version = 3.10f;
    std::memcpy(index.data() + CRecordStore::kVersionOffset, &version, 4);
    index[CRecordStore::kZoneLengthOffset] = 4;
    index[CRecordStore::kLocationLengthOffset] = 3;
    std::vector<std::uint8_t> data;
    for (std::int64_t n = 0; n < count; ++n) {
        const std::int64_t i = (n * 7919) % count;  // a permutation when count is not a multiple of 7919
        char key[16];
        std::snprintf(key, sizeof key, "%04d%03d", static_cast<int>(i / kLocationsPerZone),
                      static_cast<int>(i % kLocationsPerZone));
        const std::uint8_t record[1] = {56};
        const std::int32_t length = 1;
        std::uint8_t head[CRecordStore::kDataHeadSize] = {};
        std::memcpy(head + CRecordStore::kHeadLengthOffset, &length, 4);
        const auto sum = static_cast<std::int16_t>(CRecordStore::Checksum16(record, length));
        std::memcpy(head + CRecordStore::kHeadChecksumOffset, &sum, 2);
        std::uint8_t entry[CRecordStore::kEntrySize] = {};
        std::memcpy(entry, key, std::strlen(key));
        const auto offset = static_cast<std::int32_t>(data.size());
        std::memcpy(entry + CRecordStore::kEntryRecordOffset, &offset, 4);
        index.insert(index.end(), entry, entry + sizeof entry);
        data.insert(data.end(), head, head + sizeof head);
        data.insert(data.end(), record, record + length);
    }
    for (const auto& [name, bytes] : {std::pair{"loggerdb.idx", &index}, std::pair{"loggerdb.000", &data}}) {
        std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!f) return {};
        std::fwrite(bytes->data(), 1, bytes->size(), f);
        std::fclose(f);
    }
    return folder;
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
