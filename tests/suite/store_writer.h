// A writer of keyed record stores for the tests: the index header, entries and the numbered
// data files, byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "suite/record_fixtures.h"
#include "support/scratch_folder.h"

namespace rectest {

// Builds a store's files: the index header, entries and the numbered data files.
class StoreWriter {
public:
    explicit StoreWriter(float version = 3.10f, std::uint8_t zoneLength = 5, std::uint8_t locationLength = 4)
        : index_(132, 0) {
        index_[122] = zoneLength;
        index_[123] = locationLength;
        std::memcpy(index_.data() + 124, &version, 4);
    }
    // An entry pointing at `offset` of data file `file`, with `deleted` as its deleted flag.
    StoreWriter& Entry(const Bytes& key12, std::int16_t file, std::int32_t offset, std::uint8_t deleted = 0) {
        Bytes e(24, 0);
        std::memcpy(e.data(), key12.data(), std::min<std::size_t>(key12.size(), 12));
        std::memcpy(e.data() + 12, &file, 2);
        std::memcpy(e.data() + 14, &offset, 4);
        e[22] = deleted;
        index_.insert(index_.end(), e.begin(), e.end());
        return *this;
    }
    // A record in data file `file` with its head (length, checksum) as given, and its entry.
    StoreWriter& Record(const std::string& key, const Bytes& data, std::int16_t file = 0,
                        std::uint8_t deleted = 0) {
        return RecordWithHead(key, data, static_cast<std::int32_t>(data.size()), Sum(data), file, deleted);
    }
    StoreWriter& RecordWithHead(const std::string& key, const Bytes& data, std::int32_t length,
                                std::int16_t checksum, std::int16_t file = 0, std::uint8_t deleted = 0) {
        Bytes& d = data_[file];
        const auto offset = static_cast<std::int32_t>(d.size());
        Bytes head(20, 0xCC);  // bytes this program does not read
        std::memcpy(head.data() + 4, &length, 4);
        std::memcpy(head.data() + 18, &checksum, 2);
        d.insert(d.end(), head.begin(), head.end());
        d.insert(d.end(), data.begin(), data.end());
        return Entry(B(key), file, offset, deleted);
    }
    void Write(const std::string& folder, const std::string& name = "loggerdb") const {
        vt_test::WriteFile(folder + "/" + name + ".idx", index_);
        for (const auto& [file, bytes] : data_) {
            char ext[8];
            std::snprintf(ext, sizeof ext, ".%03d", file);
            vt_test::WriteFile(folder + "/" + name + ext, bytes);
        }
        vt_test::WriteFile(folder + "/" + name + ".nmx", Bytes(68, 0));
    }
    // The checksum as the suite's writers store it: signed bytes summed into 16 bits.
    static std::int16_t Sum(const Bytes& data) {
        int sum = 0;
        for (std::uint8_t b : data) sum += static_cast<std::int8_t>(b);
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(sum & 0xFFFF));
    }

private:
    Bytes index_;
    std::map<std::int16_t, Bytes> data_;
};

}  // namespace rectest
