// Readers of the capture files: the model takes the decoded replies back from disk once a
// request has ended.
#include <algorithm>
#include <array>
#include <cstring>

#include "link/logger_link.h"
#include "platform/le_bytes.h"

// A null name opens decodedName_ after closing decoded_; any other name is opened as given,
// read-only and binary.
bool CLoggerLink::OpenForReading(const char* fileName, CRetryFile& file) {
    if (!fileName) decoded_.Close();
    file.SetSleeper(&sleeper_);
    return file.Open(fileName ? fileName : decodedName_.c_str(),
                     CRetryFile::modeRead | CRetryFile::typeBinary);
}

// Reads the next record into record, which must hold kBlockRecordLong bytes: 1 when one was read,
// 0 at the end of the file, on a short read or on a failed seek. A short record equal to the one
// before it in kind, address, length and held data is skipped; a long record is never skipped but
// becomes the one the next is compared with.
int ReadNextBlockRecord(std::uint8_t* record, BlockRecordCursor& cursor) {
    for (;;) {
        if (std::fread(record, 1, kBlockRecordShort, cursor.file) !=
            static_cast<std::size_t>(kBlockRecordShort)) {
            return 0;
        }
        const std::uint8_t kind = record[0];
        // Kinds 64 and 128 were written as long records, so the short read is undone and the whole
        // record read again.
        if (kind == 64 || kind == 128) {
            if (std::fseek(cursor.file, -kBlockRecordShort, SEEK_CUR) != 0) return 0;
            if (std::fread(record, 1, kBlockRecordLong, cursor.file) !=
                static_cast<std::size_t>(kBlockRecordLong)) {
                return 0;
            }
            cursor.previous.assign(record, record + kBlockRecordShort);
            return 1;
        }
        std::span<const std::uint8_t> rec(record, kBlockRecordShort);
        const std::uint32_t length = vt::le::U32(rec, 5);
        if (!cursor.previous.empty()) {
            std::span<const std::uint8_t> prev(cursor.previous);
            // Only the data a short record can hold is compared, so a length above
            // kBlockRecordShort - 9 compares just that many bytes.
            const std::size_t compared = std::min<std::uint32_t>(length, kBlockRecordShort - 9);
            const bool same = prev[0] == kind && vt::le::U32(prev, 1) == vt::le::U32(rec, 1) &&
                              vt::le::U32(prev, 5) == length &&
                              std::memcmp(prev.data() + 9, rec.data() + 9, compared) == 0;
            if (same) continue;  // a block the logger sent twice
        }
        cursor.previous.assign(record, record + kBlockRecordShort);
        return 1;
    }
}

// 0 only when exactly n bytes could be read from the start of the file, -1 otherwise; anything
// after them is ignored.
int CLoggerLink::ReadCaptureRaw(std::uint8_t* dest, std::int32_t n, const char* fileName) {
    CRetryFile f;
    if (!OpenForReading(fileName, f) || n < 0) return -1;
    return f.Read(dest, static_cast<std::size_t>(n)) == static_cast<std::size_t>(n) ? 0 : -1;
}

// Joins the data of the fixed-size hex records (length at byte 0, type at bytes 4-5, data from
// byte 6) into dest: 0 when at least n bytes came and, with requireEnd, the last record read had
// type 1; 255 otherwise.
int CLoggerLink::ReadCaptureRecords(std::uint8_t* dest, std::int32_t n, bool requireEnd,
                                    const char* fileName) {
    CRetryFile f;
    if (!OpenForReading(fileName, f) || n < 0) return 255;
    std::array<std::uint8_t, kHexCaptureRecordSize> rec{}, last{};
    bool haveLast = false;
    int lastType = -1;
    std::int64_t pos = 0;
    while (f.Read(rec.data(), rec.size()) == rec.size()) {
        const int type = vt::le::U16(rec, 4);
        lastType = type;
        if (type == 1) continue;
        if (haveLast && rec == last) continue;  // a record the logger sent again
        const int length = rec[0];
        if (length > kHexRecordDataMax) return 255;  // runs past the record's data field
        // pos counts every data byte, so bytes past n are counted but not copied.
        if (pos < n) {
            const auto take = static_cast<std::size_t>(std::min<std::int64_t>(length, n - pos));
            std::memcpy(dest + pos, rec.data() + 6, take);
        }
        pos += length;
        last = rec;
        haveLast = true;
    }
    if (pos < n) return 255;
    if (requireEnd && lastType != 1) return 255;
    return 0;
}

// Copies the payload stream of data blocks (kinds 0, 64, 128) into dest, dropping its first 12
// bytes when skipHead is set; bytes past n go to extra while extraCapacity allows, the rest are
// lost. Example: skipHead, n = 100, blocks of 112 bytes in all give stream 112 and 100 copied, and
// exact holds as 112 == 12 + 100.
int CLoggerLink::ReadCaptureAddressRange(std::uint8_t* dest, std::int32_t n, bool exact, const char* fileName,
                                         bool skipHead, std::uint8_t* extra, std::int32_t extraCapacity,
                                         std::int32_t* extraCount) {
    if (extraCount) *extraCount = 0;
    CRetryFile f;
    if (!OpenForReading(fileName, f) || n < 0) return 255;
    std::vector<std::uint8_t> rec(kBlockRecordLong, 0);
    BlockRecordCursor cursor{f.Stream(), {}};
    const std::int64_t skip = skipHead ? 12 : 0;
    std::int64_t stream = 0, copied = 0;
    std::int32_t extras = 0;
    int lastKind = -1;
    while (ReadNextBlockRecord(rec.data(), cursor)) {
        const std::uint8_t kind = rec[0];
        lastKind = kind;
        // End and status blocks add no payload, yet still set lastKind.
        if (kind != 0 && kind != 64 && kind != 128) continue;
        const std::uint32_t length = vt::le::U32(rec, 5);
        const std::uint32_t room = kind == 0 ? kBlockRecordShort - 9 : kBlockDataMax;
        if (length > room) return 255;  // runs past the record's data field
        for (std::uint32_t i = 0; i < length; ++i, ++stream) {
            if (stream < skip) continue;
            const std::int64_t at = stream - skip;
            if (at < n) {
                dest[at] = rec[9 + i];
                ++copied;
            } else if (extra && extras < extraCapacity) {
                extra[extras++] = rec[9 + i];
            }
        }
    }
    if (extraCount) *extraCount = extras;
    if (copied < n) return 255;
    if (exact && stream != skip + n) return 255;
    // The last record read must be an end block (kind 1), so a capture cut short fails even with
    // all n bytes copied.
    if (lastKind != 1) return 255;
    return 0;
}

int CLoggerLink::ReadCaptureBlocks(std::uint8_t* dest, std::int32_t n, const char* fileName) {
    CRetryFile f;
    // n above kMemoryReadMax is refused before anything is read.
    if (!OpenForReading(fileName, f) || n < 0 || n > kMemoryReadMax) return 255;
    // The payloads of a read's parts follow each other, each one leading byte, the part's data
    // and four trailing bytes; each part holds the length the read asked it for.
    std::uint8_t payload[kMemoryPartMax + kMemoryReadPayloadOverhead];
    std::int32_t copied = 0;
    for (std::int32_t part = 0; copied < n; ++part) {
        // Each part's length comes from its index and the bytes still wanted, so the file must
        // follow the same split; a short read stops the loop and the result is 255.
        const std::int32_t length = MemoryReadPartLength(part, n - copied);
        const auto size = static_cast<std::size_t>(length + kMemoryReadPayloadOverhead);
        if (f.Read(payload, size) != size) break;
        std::memcpy(dest + copied, payload + 1, static_cast<std::size_t>(length));
        copied += length;
    }
    return copied == n ? 0 : 255;
}
