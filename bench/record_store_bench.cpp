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

// Writes a store of `count` records into a fresh folder and answers the folder.
std::string MakeStore(std::int64_t count) {
    std::string folder = (std::filesystem::temp_directory_path() / "vt_store_bench_XXXXXX").string();
    if (!::mkdtemp(folder.data())) return {};
    std::vector<std::uint8_t> index(CRecordStore::kIndexHeaderSize, 0);
    const float version = 3.10f;
    std::memcpy(index.data() + CRecordStore::kVersionOffset, &version, 4);
    std::vector<std::uint8_t> data;
    for (std::int64_t i = 0; i < count; ++i) {
        std::uint8_t record[kRecordSize];
        for (std::int32_t b = 0; b < kRecordSize; ++b) record[b] = static_cast<std::uint8_t>(i + b);
        std::uint8_t head[CRecordStore::kDataHeadSize] = {};
        std::memcpy(head + CRecordStore::kHeadLengthOffset, &kRecordSize, 4);
        const auto sum = static_cast<std::int16_t>(CRecordStore::Checksum16(record, kRecordSize));
        std::memcpy(head + CRecordStore::kHeadChecksumOffset, &sum, 2);
        std::uint8_t entry[CRecordStore::kEntrySize] = {};
        const std::string key = KeyOf(i);
        std::memcpy(entry, key.data(), key.size());
        const auto offset = static_cast<std::int32_t>(data.size());
        std::memcpy(entry + CRecordStore::kEntryRecordOffset, &offset, 4);
        index.insert(index.end(), entry, entry + sizeof entry);
        data.insert(data.end(), head, head + sizeof head);
        data.insert(data.end(), record, record + kRecordSize);
    }
    for (const auto& [name, bytes] : {std::pair{"loggerdb.idx", &index}, std::pair{"loggerdb.000", &data}}) {
        std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!f) return {};
        std::fwrite(bytes->data(), 1, bytes->size(), f);
        std::fclose(f);
    }
    return folder;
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
