#include "sharedfiles/keyed_record_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/replacement_file.h"

namespace {

// Opened for reading and writing, made when missing (never emptied), and held against every other
// writer that takes the suite's locks for the whole read, compare and write. The polling program
// takes none: what it changes meanwhile is noticed by the length check of the write in place.
constexpr unsigned kOpenLocked = CRetryFile::modeCreate | CRetryFile::modeNoTruncate |
                                 CRetryFile::modeReadWrite | CRetryFile::typeBinary |
                                 CRetryFile::lockExclusive;

// How often a write reads the file again when another program changed its length between the
// read and the write.
constexpr int kWriteRounds = 3;

// The length of the file up to a record cut short by its end (a head not whole, or data that run
// past the end): what the heads vouch for. A write cut short by a crash leaves such a record, and
// a record appended behind it would lie inside it for every reader that walks the heads.
std::size_t WholeLength(std::span<const std::uint8_t> image) {
    std::uint64_t pos = 0;
    while (pos + CKeyedRecordFile::kHeadSize <= image.size()) {
        const std::uint64_t end = pos + CKeyedRecordFile::kHeadSize + vt::le::U32(image, pos + 2);
        if (end > image.size()) break;
        pos = end;
    }
    return static_cast<std::size_t>(pos);
}

// Where the pieces of the file begin: each record's head and its data.
std::vector<std::size_t> Pieces(std::span<const std::uint8_t> image) {
    std::vector<std::size_t> pieces;
    std::uint64_t pos = 0;
    while (pos + CKeyedRecordFile::kHeadSize <= image.size()) {
        pieces.push_back(static_cast<std::size_t>(pos));
        pieces.push_back(static_cast<std::size_t>(pos + CKeyedRecordFile::kHeadSize));
        pos += CKeyedRecordFile::kHeadSize + std::uint64_t{vt::le::U32(image, pos + 2)};
    }
    return pieces;
}

std::string JoinPath(const char* folder, const char* name) {
    if (!name) return {};
    if (!folder) return vt::path::Normalise(name);
    return vt::path::Normalise(vt::path::Join(folder, name));
}

}  // namespace

CKeyedRecordFile::CKeyedRecordFile(const char* fileName, const char* folder, const char* subfolder) {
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

IReplacementCalls& CKeyedRecordFile::Calls() const {
    return calls_ ? *calls_ : RealReplacementCalls();
}

int CKeyedRecordFile::IsSameRecord(std::uint8_t*, const std::uint8_t*, std::int32_t) {
    return 0;
}

bool CKeyedRecordFile::IsSameBytes(const std::uint8_t* first, const std::uint8_t* second, std::int32_t n) {
    return n <= 0 || std::memcmp(first, second, static_cast<std::size_t>(n)) == 0;
}

int CKeyedRecordFile::OpenOrCreate() {
    if (open_) file_.Close();
    open_ = 0;
    openAux_ = 0;
    if (path_.empty()) return 0;
    open_ = file_.OpenWithRetry(path_.c_str(), kOpenLocked);
    return open_;
}

std::int64_t CKeyedRecordFile::FindWritePosition(std::span<const std::uint8_t> image, std::uint8_t* data,
                                                 std::int32_t length) {
    std::uint64_t pos = 0;
    std::int64_t reusable = -1;
    std::vector<std::uint8_t> stored;
    while (pos + kHeadSize <= image.size()) {
        const std::uint16_t kind = vt::le::U16(image, pos);
        const std::uint32_t storedLength = vt::le::U32(image, pos + 2);
        const std::uint64_t dataAt = pos + kHeadSize;
        if (storedLength == static_cast<std::uint32_t>(length)) {
            if (kind == kKindFree) {
                reusable = static_cast<std::int64_t>(pos);  // the last free record of this length wins
            } else {
                if (dataAt + storedLength > image.size()) break;  // cut short by the end of the file
                // The key test may change the new record, never the file's copy.
                stored.assign(image.begin() + static_cast<std::ptrdiff_t>(dataAt),
                              image.begin() + static_cast<std::ptrdiff_t>(dataAt + storedLength));
                if (IsSameRecord(data, stored.data(), length) == 1) return static_cast<std::int64_t>(pos);
            }
        }
        pos = dataAt + storedLength;
    }
    return reusable;
}

int CKeyedRecordFile::WriteRecord(void* data, std::int32_t length, int append) {
    lastCause_ = kCauseNone;
    if (length < 0 || (length > 0 && !data)) return 0;
    const bool existed = !vt::path::FindCaseInsensitive(path_).empty();
    if (!OpenOrCreate()) {
        lastCause_ = file_.LastCause();
        // The open notes every other cause in the log itself.
        if (lastCause_ == kCauseFileNotFound) LogFailedWrite(path_, ENOENT);
        return 0;
    }
    // Another program may append to the file between the read and the write: the file is then
    // read again and the record placed by what it holds at write time.
    InPlaceResult result = InPlaceResult::kMoved;
    int error = EBUSY;  // another program kept changing it
    for (int round = 0; round < kWriteRounds && result == InPlaceResult::kMoved; ++round)
        result = WriteOnce(static_cast<std::uint8_t*>(data), length, append != 0, &error);
    const bool ok = result == InPlaceResult::kWritten;
    // A file that this write made and could not fill is taken away again, while it is still held.
    if (!ok && !existed && file_.GetLength() == 0) ::unlink(path_.c_str());
    file_.Close();
    open_ = 0;
    if (ok) return 1;
    lastCause_ = FileCauseFromErrno(error, true);
    LogFailedWrite(path_, error);
    return 0;
}

InPlaceResult CKeyedRecordFile::WriteOnce(std::uint8_t* bytes, std::int32_t length, bool append, int* error) {
    // The file as it is, cut to the records whose heads it holds whole, and as it will be with
    // the record written over a stored one or at the end. Only what changes is written, in
    // place: the polling program holds the same file.
    std::vector<std::uint8_t> before;
    const std::int64_t size = file_.GetLength();
    before.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    if (size < 0 || !file_.Seek(0, SEEK_SET) || file_.Read(before.data(), before.size()) != before.size()) {
        *error = errno != 0 ? errno : EIO;
        return InPlaceResult::kFailed;
    }
    const int fd = ::fileno(file_.Stream());
    const std::size_t whole = WholeLength(before);
    const InPlaceResult cut = CutInPlace(fd, before, whole, Calls(), error);
    if (cut != InPlaceResult::kWritten) return cut;
    before.resize(whole);

    const std::int64_t found = append ? -1 : FindWritePosition(before, bytes, length);
    const std::size_t at = found >= 0 ? static_cast<std::size_t>(found) : before.size();
    std::vector<std::uint8_t> after = before;
    if (after.size() < at + kHeadSize + static_cast<std::size_t>(length))
        after.resize(at + kHeadSize + static_cast<std::size_t>(length), 0);
    vt::le::PutU16(after, at, kKindInUse);
    vt::le::PutU32(after, at + 2, static_cast<std::uint32_t>(length));
    if (length > 0) std::memcpy(after.data() + at + kHeadSize, bytes, static_cast<std::size_t>(length));
    // The data come before the head (it lies in front of them), so a free record stays marked
    // free until its new data are in; a failure undoes what was written. A stored record's head is
    // written even when it reads "in use" already: the polling program may have freed the request
    // since the read, and the rewritten request is then queued again.
    return WriteInPlace(fd, path_, before, after, Pieces(before), Calls(), false, error, at,
                        at < before.size() ? kHeadSize : 0);
}
