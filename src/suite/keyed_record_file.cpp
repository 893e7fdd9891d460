/*
 * Keeps variable-length records in one binary file. Each record is a little-endian head, with a
 * 16-bit kind at byte 0 and a 32-bit data length at byte 2, followed by its data. A write opens or
 * creates the file, looks for a place for the record, writes it there or at the end, syncs and
 * closes again, so no handle stays open between writes. FindWritePosition walks the heads from the
 * start, and IsSameRecord decides whether an in-use record of equal length is the one being
 * written.
 */
#include "suite/keyed_record_file.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "suite/file_helpers.h"
#include "suite/replacement_file.h"

namespace {

constexpr unsigned kOpenReadWrite = CRetryFile::modeReadWrite | CRetryFile::typeBinary;
constexpr unsigned kOpenCreate = CRetryFile::modeCreate | CRetryFile::modeReadWrite | CRetryFile::typeBinary;

// A null name yields an empty path, which OpenOrCreate treats as nothing to open and answers 0.
std::string JoinPath(const char* folder, const char* name) {
    if (!name) return {};
    if (!folder) return vt::path::Normalise(name);
    return vt::path::Normalise(vt::path::Join(folder, name));
}

}  // namespace

CKeyedRecordFile::CKeyedRecordFile(const char* fileName, const char* folder, const char* subfolder) {
    // The subfolder is used only together with a folder; with no folder the name stands alone.
    if (folder && subfolder) {
        const std::string inner = JoinPath(folder, subfolder);
        path_ = JoinPath(inner.c_str(), fileName);
    } else {
        path_ = JoinPath(folder, fileName);
    }
}

CKeyedRecordFile::~CKeyedRecordFile() {
    file_.Close();
}

void CKeyedRecordFile::SetFileName(const char* name, const char* folder) {
    file_.Close();
    path_ = JoinPath(folder, name);
    open_ = 0;
    openAux_ = 0;
}

// This version answers 0 for every pair, so no in-use record counts as a match and only free
// records of the same length are reused.
int CKeyedRecordFile::IsSameRecord(std::uint8_t*, const std::uint8_t*, std::int32_t) {
    return 0;
}

bool CKeyedRecordFile::IsSameBytes(const std::uint8_t* first, const std::uint8_t* second, std::int32_t n) {
    // A length of zero or less counts as equal without touching either pointer.
    return n <= 0 || std::memcmp(first, second, static_cast<std::size_t>(n)) == 0;
}

int CKeyedRecordFile::OpenOrCreate() {
    if (open_) file_.Close();
    open_ = 0;
    openAux_ = 0;
    if (path_.empty()) return 0;
    // An existing file is opened read-write, a missing one created; the open's result is both the
    // answer and the open_ flag.
    open_ = FileExists(path_.c_str()) ? file_.OpenWithRetry(path_.c_str(), kOpenReadWrite)
                                      : file_.OpenWithRetry(path_.c_str(), kOpenCreate);
    return open_;
}

std::int64_t CKeyedRecordFile::FindWritePosition(std::uint8_t* data, std::int32_t length) {
    std::int64_t pos = 0;
    std::int64_t reusable = -1;
    std::vector<std::uint8_t> stored;
    std::array<std::uint8_t, kHeadSize> head{};
    // Stops at the first short head read, which is the end of the file. Example: a record at 0
    // with length 10 puts the next head at kHeadSize + 10. Records of another length are jumped
    // over without reading their data.
    while (file_.Seek(pos, SEEK_SET) && file_.Read(head.data(), head.size()) == head.size()) {
        const std::uint16_t kind = vt::le::U16(head, 0);
        const std::uint32_t storedLength = vt::le::U32(head, 2);
        const std::int64_t next = pos + static_cast<std::int64_t>(kHeadSize) + storedLength;
        if (storedLength == static_cast<std::uint32_t>(length)) {
            if (kind == kKindFree) {
                reusable = pos;  // the last free record of this length wins
            } else {
                stored.resize(static_cast<std::size_t>(length));
                // A truncated data area ends the scan, but a free record found before it is still
                // returned.
                if (file_.Read(stored.data(), stored.size()) != stored.size()) break;
                if (IsSameRecord(data, stored.data(), length) == 1) return pos;
            }
        }
        pos = next;
    }
    // -1 when nothing fits, which makes WriteRecord append.
    return reusable;
}

int CKeyedRecordFile::WriteRecord(void* data, std::int32_t length, int append) {
    // Negative lengths, and missing data for a positive length, are refused before the file is
    // touched.
    if (length < 0 || (length > 0 && !data)) return 0;
    if (!OpenOrCreate()) return 0;
    auto* bytes = static_cast<std::uint8_t*>(data);
    const std::int64_t at = append ? -1 : FindWritePosition(bytes, length);

    std::array<std::uint8_t, kHeadSize> head{};
    vt::le::PutU16(head, 0, kKindInUse);
    vt::le::PutU32(head, 2, static_cast<std::uint32_t>(length));
    bool ok;
    if (at >= 0) {
        // In place: the data first and the head last, so a failed write leaves a free record
        // still marked free.
        ok = file_.Seek(at + static_cast<std::int64_t>(kHeadSize), SEEK_SET) &&
             (length == 0 || file_.Write(bytes, static_cast<std::size_t>(length))) &&
             file_.Seek(at, SEEK_SET) && file_.Write(head.data(), head.size()) && SyncStream(file_.Stream());
    } else {
        // The old end is kept so a failed append can be cut back to it.
        const std::int64_t end = file_.Seek(0, SEEK_END) ? file_.GetPosition() : -1;
        ok = end >= 0 && file_.Write(head.data(), head.size()) &&
             (length == 0 || file_.Write(bytes, static_cast<std::size_t>(length))) &&
             SyncStream(file_.Stream());
        // A record that could not be appended whole is cut off again, so readers never meet
        // a half record at the end of the file.
        if (!ok && end >= 0 && file_.Stream()) {
            std::fflush(file_.Stream());
            // When the cut fails too nothing more can be done; the write answers failure.
            [[maybe_unused]] const int cut = ::ftruncate(::fileno(file_.Stream()), end);
        }
    }
    // The file is closed after every write, success or not, so the next write reopens it.
    file_.Close();
    open_ = 0;
    return ok ? 1 : 0;
}
