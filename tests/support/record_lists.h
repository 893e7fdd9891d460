// Records of the tagged record file as plain values, written and read through the program's own
// list writer and reader: the suite tests and the shared-file writer program use these instead of
// building request lists by hand.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sharedfiles/record_file.h"

class IReplacementCalls;

namespace vt_test {

struct TaggedRecord {
    std::uint8_t type;
    std::uint8_t tag;
    std::vector<std::uint8_t> data;
};

// Writes the records as one request list, in order, through calls of the test's own (null: the
// real ones). True when the writer answers 1.
inline bool WriteTaggedRecords(const std::string& path, std::vector<TaggedRecord> records,
                               std::uint8_t replace = 1, IReplacementCalls* calls = nullptr) {
    std::vector<RecordRequest> nodes(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        nodes[i].type = records[i].type;
        nodes[i].tag = records[i].tag;
        nodes[i].data = records[i].data.data();
        nodes[i].elementSize = 1;
        nodes[i].elementCount = static_cast<std::int32_t>(records[i].data.size());
        if (i > 0) nodes[i - 1].next = &nodes[i];
    }
    CRecordFile file;
    file.SetFileSystem(nullptr, calls);
    return file.WriteRecordList(path.c_str(), nodes.empty() ? nullptr : nodes.data(), replace) == 1;
}

using TaggedKey = std::pair<int, int>;  // type, tag
using TaggedContents = std::map<TaggedKey, std::vector<std::uint8_t>>;

// The data the program's reader gives for each (type, tag), read in one list with room for
// `room` bytes each: the keys it found. None when it refuses the file.
inline std::optional<TaggedContents> ReadTaggedRecords(const std::string& path,
                                                       const std::vector<TaggedKey>& keys, std::size_t room) {
    std::vector<std::vector<std::uint8_t>> buffers(keys.size(), std::vector<std::uint8_t>(room));
    std::vector<RecordRequest> nodes(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        nodes[i].type = static_cast<std::uint8_t>(keys[i].first);
        nodes[i].tag = static_cast<std::uint8_t>(keys[i].second);
        nodes[i].data = buffers[i].data();
        nodes[i].elementSize = 1;
        nodes[i].elementCount = static_cast<std::int32_t>(room);
        if (i > 0) nodes[i - 1].next = &nodes[i];
    }
    CRecordFile file;
    if (keys.empty() || file.ReadRecords(path.c_str(), nodes.data()) != 0) return std::nullopt;
    TaggedContents found;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (nodes[i].bytesRead > 0)
            found[keys[i]] =
                std::vector<std::uint8_t>(buffers[i].begin(), buffers[i].begin() + nodes[i].bytesRead);
    return found;
}

}  // namespace vt_test
