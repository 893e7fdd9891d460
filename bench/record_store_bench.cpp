// Reading one record from a keyed record store of 100 records and of 100,000 records. The
// index is searched entry by entry, so the cost grows with the number of entries before the
// key; the keys read are spread evenly over the store.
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

namespace {

constexpr std::int32_t kRecordSize = 64;

std::string KeyOf(std::int64_t i) {
    char key[16];
    std::snprintf(key, sizeof key, "Z%03dL%06d", static_cast<int>(i % 1000), static_cast<int>(i));
    return key;
}

// A store of `count` records of 64 bytes, each filled from its number.
std::string MakeStore(std::int64_t count) {
    return bench::MakeStore(count, KeyOf, [](std::int64_t i) {
        std::vector<std::uint8_t> record(kRecordSize);
        for (std::int32_t b = 0; b < kRecordSize; ++b)
            record[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(i + b);
        return record;
    });
}

void BM_ReadRecord(benchmark::State& state) {
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);
    const std::int64_t count = state.range(0);
    const std::string folder = MakeStore(count);
    if (folder.empty()) {
        state.SkipWithError("cannot write the store");
        return;
    }
    CRecordStore store(folder.c_str(), "loggerdb", false, false);
    std::vector<std::string> keys;
    for (std::int64_t k = 0; k < 64; ++k) keys.push_back(KeyOf(k * count / 64 + (count / 128)));
    std::uint8_t buffer[kRecordSize];
    std::size_t next = 0;
    for (auto _ : state) {
        const int r = store.ReadRecordRaw(keys[next].c_str(), buffer, kRecordSize);
        if (r != 0) state.SkipWithError("record not read");
        benchmark::DoNotOptimize(buffer);
        next = (next + 1) % keys.size();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_ReadRecord)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
