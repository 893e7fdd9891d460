// Writes a logger database ("loggerdb", layout 3.10) for the benchmarks: an index of one entry
// per record and one data file holding every record after its head.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "suite/record_store.h"

namespace bench {

// Record n has the key and the bytes that the callbacks give. Answers the fresh folder that
// holds the store, or an empty text when it could not be written.
inline std::string MakeStore(std::int64_t count, const std::function<std::string(std::int64_t)>& keyOf,
                             const std::function<std::vector<std::uint8_t>(std::int64_t)>& recordOf,
                             std::uint8_t zoneLength = 0, std::uint8_t locationLength = 0) {
    std::string folder = (std::filesystem::temp_directory_path() / "vt_store_bench_XXXXXX").string();
    if (!::mkdtemp(folder.data())) return {};
    std::vector<std::uint8_t> index(CRecordStore::kIndexHeaderSize, 0);
    const float version = 3.10f;
    std::memcpy(index.data() + CRecordStore::kVersionOffset, &version, 4);
    index[CRecordStore::kZoneLengthOffset] = zoneLength;
    index[CRecordStore::kLocationLengthOffset] = locationLength;
    std::vector<std::uint8_t> data;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::vector<std::uint8_t> record = recordOf(i);
        const auto length = static_cast<std::int32_t>(record.size());
        std::uint8_t head[CRecordStore::kDataHeadSize] = {};
        std::memcpy(head + CRecordStore::kHeadLengthOffset, &length, 4);
        const auto sum = static_cast<std::int16_t>(CRecordStore::Checksum16(record.data(), length));
        std::memcpy(head + CRecordStore::kHeadChecksumOffset, &sum, 2);
        std::uint8_t entry[CRecordStore::kEntrySize] = {};
        const std::string key = keyOf(i);
        std::memcpy(entry, key.data(), std::min(key.size(), CRecordStore::kKeySize));
        const auto offset = static_cast<std::int32_t>(data.size());
        std::memcpy(entry + CRecordStore::kEntryRecordOffset, &offset, 4);
        index.insert(index.end(), entry, entry + sizeof entry);
        data.insert(data.end(), head, head + sizeof head);
        data.insert(data.end(), record.begin(), record.end());
    }
    for (const auto& [name, bytes] : {std::pair{"loggerdb.idx", &index}, std::pair{"loggerdb.000", &data}}) {
        std::FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!f) return {};
        std::fwrite(bytes->data(), 1, bytes->size(), f);
        std::fclose(f);
    }
    return folder;
}

}  // namespace bench
