// The records that the shared-file writer (tests/sharedfiles/writer) puts into the suite's files
// and that the tests read back: each record says which key it is and which value it holds, so
// that a record lost or left half new can be told from the file alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/le_bytes.h"
#include "sharedfiles/keyed_record_file.h"

namespace shared_files {

using Bytes = std::vector<std::uint8_t>;

// A request of the polling program's size; its first four bytes are its key, the rest a byte of
// the key repeated, so that a request cut or mixed with another shows.
constexpr std::size_t kRequestSize = 364;

inline Bytes Request(std::uint32_t key) {
    Bytes r(kRequestSize, static_cast<std::uint8_t>(key * 7 + 1));
    vt::le::PutU32(r, 0, key);
    return r;
}

// The key of a whole request, none when its bytes are not those of one.
inline std::optional<std::uint32_t> RequestKey(std::span<const std::uint8_t> data) {
    if (data.size() != kRequestSize) return std::nullopt;
    const std::uint32_t key = vt::le::U32(data, 0);
    return Bytes(data.begin(), data.end()) == Request(key) ? std::optional(key) : std::nullopt;
}

// Walks a keyed record file's records from its start, as the polling program reads them: for each
// whole record, `visit(offset of its head, whether it is in use, its key when its data are a
// request)`. A record cut short by the end of the file ends the walk; true when the walk reached
// the end of the file.
template <typename Visit>
bool WalkRequests(std::span<const std::uint8_t> file, Visit visit) {
    std::size_t pos = 0;
    while (pos < file.size()) {
        if (file.size() - pos < CKeyedRecordFile::kHeadSize) return false;
        const std::size_t length = vt::le::U32(file, pos + 2);
        const std::size_t data = pos + CKeyedRecordFile::kHeadSize;
        if (length > file.size() - data) return false;
        visit(pos, vt::le::U16(file, pos) != CKeyedRecordFile::kKindFree,
              RequestKey(file.subspan(data, length)));
        pos = data + length;
    }
    return true;
}

// Records of a tagged record file: key k is the record (1 + k / 256, k % 256), which keeps clear
// of the identity record's type 0x81 and the deleted type 0xFF for keys below 128 x 256. Its data
// are the key and a value, both uint32.
constexpr std::uint32_t kTaggedKeys = 128 * 256;
constexpr std::int32_t kValueSize = 8;

inline std::uint8_t TypeOf(std::uint32_t key) {
    return static_cast<std::uint8_t>(1 + key / 256);
}
inline std::uint8_t TagOf(std::uint32_t key) {
    return static_cast<std::uint8_t>(key % 256);
}
inline Bytes ValueRecord(std::uint32_t key, std::uint32_t value) {
    Bytes r(kValueSize);
    vt::le::PutU32(r, 0, key);
    vt::le::PutU32(r, 4, value);
    return r;
}

// A list of three records written together, each holding the list's value: (kListType, 1) of 8
// bytes, rewritten where it stands; (kListType, 2) of 8 bytes for an even value and 9 for an odd
// one, so that each write marks the old record deleted and adds the new one at the end; and
// (kListType, 3) of `bigSize` bytes, the value repeated, long enough that its bytes lie on more
// than one page of the file.
constexpr std::uint8_t kListType = 200;
constexpr std::int32_t kListBigSize = 6000;

inline Bytes ListRecord(std::uint8_t tag, std::uint32_t value) {
    const std::size_t size = tag == 1 ? 8 : tag == 2 ? 8 + (value & 1) : kListBigSize;
    Bytes r(size, static_cast<std::uint8_t>(value));
    for (std::size_t at = 0; at + 4 <= size; at += 4) vt::le::PutU32(r, at, value);
    return r;
}

// The value a list record holds, none when its bytes are not those of one value.
inline std::optional<std::uint32_t> ListValue(std::uint8_t tag, std::span<const std::uint8_t> data) {
    if (data.size() < 4) return std::nullopt;
    const std::uint32_t value = vt::le::U32(data, 0);
    return Bytes(data.begin(), data.end()) == ListRecord(tag, value) ? std::optional(value) : std::nullopt;
}

// A padding record that makes a file large, so that its write takes long enough to be killed
// inside its sync.
constexpr std::uint8_t kPaddingType = 210;

}  // namespace shared_files
