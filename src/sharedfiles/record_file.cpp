#include "sharedfiles/record_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/in_place_journal.h"
#include "sharedfiles/replacement_file.h"
#include "sharedfiles/retry_file.h"

namespace {

constexpr unsigned kOpenRead = CRetryFile::modeRead | CRetryFile::typeBinary;
constexpr unsigned kOpenCreate = CRetryFile::modeCreate | CRetryFile::modeReadWrite | CRetryFile::typeBinary;
// A reader holds the file against writers; a writer holds it against everyone for its whole read,
// compare and write.
constexpr unsigned kOpenReadShared = kOpenRead | CRetryFile::lockShared;
constexpr unsigned kOpenWriteLocked =
    CRetryFile::modeReadWrite | CRetryFile::typeBinary | CRetryFile::lockExclusive;

using Head = std::array<std::uint8_t, CRecordFile::kHeadSize>;

struct RecordHead {
    std::uint8_t type;
    std::uint8_t tag;
    std::int32_t length;  // head included
};

RecordHead Decode(const Head& h) {
    return {h[0], h[1], vt::le::U16(h, 2)};
}

bool ReadExact(CRetryFile& file, void* buffer, std::size_t count) {
    return file.Read(buffer, count) == count;
}

bool ReadHead(CRetryFile& file, RecordHead* head) {
    Head h{};
    if (!ReadExact(file, h.data(), h.size())) return false;
    *head = Decode(h);
    return true;
}

// A fill run: type 34, tag 255, with room for its 6 data bytes (a shorter one is passed over
// like any other record, its bytes never read from the record after it).
bool IsFillRun(const RecordHead& head) {
    return head.type == CRecordFile::kSeriesType && head.tag == CRecordFile::kFillRunTag &&
           head.length >= static_cast<std::int32_t>(CRecordFile::kHeadSize) + CRecordFile::kFillRunDataSize;
}

// The data length of a node, or -1 when it cannot be a record's data.
std::int64_t NodeLength(const RecordRequest& node) {
    std::int64_t n = std::int64_t{node.elementSize} * node.elementCount;
    if (node.elementSize < 0 || node.elementCount < 0) return -1;
    return n;
}

bool OpenForRead(CRetryFile& file, const std::string& name) {
    return file.OpenWithRetry(name.c_str(), kOpenRead) != 0;
}

bool ReadWholeFile(CRetryFile& file, std::vector<std::uint8_t>* image) {
    std::int64_t length = file.GetLength();
    if (length < 0 || !file.Seek(0, SEEK_SET)) return false;
    image->assign(static_cast<std::size_t>(length), 0);
    return ReadExact(file, image->data(), image->size());
}

std::uint32_t SumBytes(const std::uint8_t* p, std::size_t n) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

// A write into a file image at `pos`, which grows the image as a write past the end grows a
// file (a gap reads as zeros).
void PutAt(std::vector<std::uint8_t>& image, std::size_t pos, const void* data, std::size_t count) {
    if (image.size() < pos + count) image.resize(pos + count, 0);
    if (count > 0) std::memcpy(image.data() + pos, data, count);
}

void PutU32At(std::vector<std::uint8_t>& image, std::size_t pos, std::uint32_t value) {
    std::array<std::uint8_t, 4> v{};
    vt::le::PutU32(v, 0, value);
    PutAt(image, pos, v.data(), v.size());
}

void PutRecord(std::vector<std::uint8_t>& image, std::size_t pos, const RecordRequest& node,
               std::int32_t length) {
    Head h{node.type, node.tag, 0, 0};
    vt::le::PutU16(h, 2, static_cast<std::uint16_t>(length + CRecordFile::kHeadSize));
    PutAt(image, pos, h.data(), h.size());
    PutAt(image, pos + CRecordFile::kHeadSize, node.data, static_cast<std::size_t>(length));
}

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// The head of the first record (type, tag) from `pos` on, as FindRecord finds it in a file;
// kNotFound at an incomplete head or a length of 4 or less.
std::size_t FindInImage(std::span<const std::uint8_t> image, std::size_t pos, std::uint8_t type,
                        std::uint8_t tag) {
    while (pos + CRecordFile::kHeadSize <= image.size()) {
        const std::size_t length = vt::le::U16(image, pos + 2);
        if (length <= CRecordFile::kHeadSize) return kNotFound;
        if (image[pos] == type && image[pos + 1] == tag) return pos;
        pos += length;
    }
    return kNotFound;
}

// Writes one node into a file image: with replace over a record of the same (type, tag) and
// length, marking those of another length deleted on the way; else, or when none has its
// length, at the end.
void PutNode(std::vector<std::uint8_t>& image, const RecordRequest& node, bool replace) {
    const auto length = static_cast<std::int32_t>(NodeLength(node));
    if (replace) {
        std::size_t pos = CRecordFile::kFirstRecordOffset;
        while ((pos = FindInImage(image, pos, node.type, node.tag)) != kNotFound) {
            const std::int32_t found =
                vt::le::U16(image, pos + 2) - static_cast<std::int32_t>(CRecordFile::kHeadSize);
            if (found == length) return PutRecord(image, pos, node, length);
            // Another length: the old record is marked deleted and the search goes on after it.
            image[pos] = CRecordFile::kDeletedType;
            pos += CRecordFile::kHeadSize + static_cast<std::size_t>(found);
        }
    }
    PutRecord(image, image.size(), node, length);
}

// What UpdateHeader writes into a file, written into its image: the length into the identity
// record (when the record at offset 4 is one), then the checksum.
void SealImage(std::vector<std::uint8_t>& image) {
    const std::size_t length = image.size();
    if (length >= CRecordFile::kFirstRecordOffset + CRecordFile::kHeadSize &&
        image[CRecordFile::kFirstRecordOffset] == CRecordFile::kIdentityType)
        PutU32At(image, CRecordFile::kStoredLengthOffset, static_cast<std::uint32_t>(length));
    PutU32At(image, 0, CRecordFile::ChecksumImage(image));
}

// The length of the file that its header vouches for. A write cut short by a crash leaves bytes
// behind the end that the header names (the records of the write, whole or in part), which no
// reader accepts and behind which no new record would be found: when the file is longer than its
// stored length and its first stored-length bytes verify, that length; otherwise the file's own,
// and the write goes on over the file as it stands.
std::size_t VouchedLength(std::span<const std::uint8_t> image) {
    if (image.size() < CRecordFile::kStoredLengthOffset + 4) return image.size();
    const std::size_t stored = vt::le::U32(image, CRecordFile::kStoredLengthOffset);
    if (stored >= image.size()) return image.size();
    return CRecordFile::VerifyImage(image.first(stored)) == CRecordFile::kValid ? stored : image.size();
}

// The file as its readers take it: as it was before a write in place whose journal ends it (the
// writer died before the write was whole), else cut to what its header vouches for, so that a
// write cut short never makes the records in front of it unreadable.
std::vector<std::uint8_t> ReadableImage(std::vector<std::uint8_t> image) {
    if (std::optional<std::vector<std::uint8_t>> old = RolledBack(image)) return std::move(*old);
    image.resize(VouchedLength(image));
    return image;
}

// Reads the whole file as the program's readers take it, holding it against writers meanwhile.
// False when it could not be read, with the cause: the open's (a missing file, one that another
// program held through every try, ...), or a hard error for a read that came up short.
bool ReadReadable(IFileOpener& opener, const char* name, std::vector<std::uint8_t>* image, int* cause) {
    CRetryFile file(opener);
    *cause = kCauseNone;
    if (!name) {
        *cause = kCauseBadPath;
        return false;
    }
    if (!file.OpenWithRetry(name, kOpenReadShared)) {
        *cause = file.LastCause();
        return false;
    }
    std::vector<std::uint8_t> raw;
    if (!ReadWholeFile(file, &raw)) {
        *cause = kCauseHardIO;
        return false;
    }
    file.Close();
    *image = ReadableImage(std::move(raw));
    return true;
}

// Where the pieces of a file begin: the checksum, then each record's head and its data, as far
// as the records can be walked.
std::vector<std::size_t> Pieces(std::span<const std::uint8_t> image) {
    std::vector<std::size_t> pieces{0};
    std::size_t pos = CRecordFile::kFirstRecordOffset;
    while (pos + CRecordFile::kHeadSize <= image.size()) {
        const std::size_t length = vt::le::U16(image, pos + 2);
        if (length <= CRecordFile::kHeadSize) break;
        pieces.push_back(pos);
        pieces.push_back(pos + CRecordFile::kHeadSize);
        pos += length;
    }
    return pieces;
}

// The file's image once the request list is written into it and its header sealed.
std::vector<std::uint8_t> Updated(std::span<const std::uint8_t> image, const RecordRequest* first,
                                  bool replace) {
    std::vector<std::uint8_t> updated(image.begin(), image.end());
    for (const RecordRequest* n = first; n; n = n->next) PutNode(updated, *n, replace);
    SealImage(updated);
    return updated;
}

// How often a write in place reads its file again when another program changed its length
// between the read and the write.
constexpr int kInPlaceRounds = 3;
// How often a write of a new file goes back to the file that another writer made meanwhile.
constexpr int kCreateRounds = 3;

// How a write ended: written, or not with the errno of the call that failed.
struct WriteOutcome {
    bool written;
    int error;
};

// Writes the request list into the open file itself, in an order that can be undone and with a
// journal that readers take the old file from until the write is whole: a write in place that died
// is undone first, and the bytes behind what the header vouches for are cut off.
WriteOutcome WriteListInPlace(CRetryFile& file, const std::string& name, const RecordRequest* first,
                              bool replace, IReplacementCalls& calls) {
    const int fd = ::fileno(file.Stream());
    int error = 0;
    for (int round = 0; round < kInPlaceRounds; ++round) {
        std::vector<std::uint8_t> image;
        if (!ReadWholeFile(file, &image)) return {false, errno != 0 ? errno : EIO};
        InPlaceResult result = InPlaceResult::kWritten;
        if (FindJournal(image)) {
            std::vector<std::uint8_t> old;
            result = RollBackInPlace(fd, image, &old, calls, &error);
            if (result == InPlaceResult::kWritten) image = std::move(old);
        }
        if (result == InPlaceResult::kWritten) {
            const std::size_t kept = VouchedLength(image);
            result = CutInPlace(fd, image, kept, calls, &error);
            if (result == InPlaceResult::kWritten) image.resize(kept);
        }
        if (result == InPlaceResult::kWritten)
            result = WriteInPlace(fd, name, image, Updated(image, first, replace), Pieces(image), calls, true,
                                  &error);
        if (result != InPlaceResult::kMoved) return {result == InPlaceResult::kWritten, error};
    }
    return {false, EBUSY};  // another program kept changing it
}

// Writes the request list into the file open (and locked) in `old`: into a new copy that replaces
// it, or in place where it has more names than one or its folder takes no new names.
WriteOutcome WriteLocked(CRetryFile& old, const std::string& target, const RecordRequest* first, bool replace,
                         IReplacementCalls& calls) {
    std::vector<std::uint8_t> image;
    if (!ReadWholeFile(old, &image)) return {false, errno != 0 ? errno : EIO};
    // A file with more names than one keeps them all only when written in place.
    if (NameCount(::fileno(old.Stream())) > 1) return WriteListInPlace(old, target, first, replace, calls);
    // The new contents, made whole before anything is written, from the file as its readers take
    // it, in a copy that replaces it only when every write succeeded, so a failure leaves the old
    // file as it was.
    {
        CReplacementFile copy(target, true, calls);
        if (copy.IsCreated()) {
            if (!copy.WriteAll(Updated(ReadableImage(std::move(image)), first, replace)))
                return {false, copy.Error()};
            if (copy.Commit()) return {true, 0};
        }
        if (!copy.FolderRefused()) return {false, copy.Error()};
    }
    // The folder lets this user write the file but not replace it: the records are written into
    // the file itself, as the suite's other programs write it, in an order that can be undone.
    return WriteListInPlace(old, target, first, replace, calls);
}

// The answer of a write, noting the cause of a failure and the line that says so.
int Finished(const std::string& target, WriteOutcome outcome, int* cause) {
    if (outcome.written) return 1;
    *cause = FileCauseFromErrno(outcome.error, true);
    LogFailedWrite(target, outcome.error);
    return 0;
}

// A new file: the checksum, the identity record and its text.
std::vector<std::uint8_t> NewFileImage() {
    std::vector<std::uint8_t> image(CRecordFile::kNewFileSize, 0);
    const std::size_t identityLength =
        CRecordFile::kIdentityOffset - CRecordFile::kFirstRecordOffset + CRecordFile::kIdentityText.size();
    image[CRecordFile::kFirstRecordOffset] = CRecordFile::kIdentityType;
    vt::le::PutU16(image, CRecordFile::kFirstRecordOffset + 2, static_cast<std::uint16_t>(identityLength));
    std::memcpy(image.data() + CRecordFile::kIdentityOffset, CRecordFile::kIdentityText.data(),
                CRecordFile::kIdentityText.size());
    SealImage(image);
    return image;
}

}  // namespace

IFileOpener& CRecordFile::Opener() const {
    return opener_ ? *opener_ : RealFileOpener();
}

IReplacementCalls& CRecordFile::Calls() const {
    return calls_ ? *calls_ : RealReplacementCalls();
}

bool CRecordFile::IsContinuedTag(std::uint8_t tag) {
    return (tag >= 81 && tag <= 88) || (tag >= 113 && tag <= 117);
}

std::uint32_t CRecordFile::ChecksumImage(std::span<const std::uint8_t> image) {
    if (image.size() <= kChecksumSize) return 0;
    return SumBytes(image.data() + kChecksumSize, image.size() - kChecksumSize);
}

int CRecordFile::VerifyImage(std::span<const std::uint8_t> image) {
    const std::uint32_t sum = ChecksumImage(image);
    // A file too short to hold the checksum counts as holding 9999.
    const std::uint32_t stored = image.size() >= kChecksumSize ? vt::le::U32(image, 0) : 9999u;
    if (stored != sum) return kBadChecksum;
    if (image.size() < kFirstRecordOffset + kHeadSize || image[kFirstRecordOffset] != kIdentityType)
        return kBadFirstRecord;
    if (image.size() < kStoredLengthOffset + 4 || vt::le::U32(image, kStoredLengthOffset) != image.size())
        return kBadLength;
    return kValid;
}

std::uint32_t CRecordFile::ComputeChecksum(CRetryFile& file, std::int64_t* length) {
    const std::int64_t len = file.GetLength();
    if (length) *length = len;
    if (len <= static_cast<std::int64_t>(kChecksumSize) || !file.Seek(kChecksumSize, SEEK_SET)) return 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(len) - kChecksumSize);
    if (!ReadExact(file, bytes.data(), bytes.size())) return 0;
    return SumBytes(bytes.data(), bytes.size());
}

int CRecordFile::Verify(CRetryFile& file) {
    std::vector<std::uint8_t> image;
    if (!ReadWholeFile(file, &image)) return kBadChecksum;
    return VerifyImage(image);
}

bool CRecordFile::UpdateHeader(CRetryFile& file) {
    const std::int64_t pos = file.GetPosition();
    const std::int64_t length = file.GetLength();
    bool ok = pos >= 0 && length >= 0 && file.Seek(kFirstRecordOffset, SEEK_SET);
    RecordHead head{};
    if (ok && ReadHead(file, &head) && head.type == kIdentityType) {
        std::array<std::uint8_t, 4> v{};
        vt::le::PutU32(v, 0, static_cast<std::uint32_t>(length));
        ok = file.Seek(kStoredLengthOffset, SEEK_SET) && file.Write(v.data(), v.size());
    }
    if (ok) {
        std::array<std::uint8_t, 4> v{};
        vt::le::PutU32(v, 0, ComputeChecksum(file, nullptr));
        ok = file.Seek(0, SEEK_SET) && file.Write(v.data(), v.size());
    }
    return file.Seek(pos < 0 ? 0 : pos, SEEK_SET) && ok;
}

bool CRecordFile::CreateFile(CRetryFile& file, const char* name) {
    if (!file.OpenWithRetry(name, kOpenCreate)) return false;
    const std::vector<std::uint8_t> image = NewFileImage();
    return file.Write(image.data(), image.size());
}

bool CRecordFile::FindRecord(CRetryFile& file, std::uint8_t type, std::uint8_t tag,
                             std::int32_t* dataLength) {
    for (;;) {
        const std::int64_t pos = file.GetPosition();
        RecordHead head{};
        if (pos < 0 || !ReadHead(file, &head) || head.length <= static_cast<std::int32_t>(kHeadSize))
            return false;
        if (head.type == type && head.tag == tag) {
            if (dataLength) *dataLength = head.length - static_cast<std::int32_t>(kHeadSize);
            return file.Seek(pos, SEEK_SET);
        }
        if (!file.Seek(pos + head.length, SEEK_SET)) return false;
    }
}

std::int32_t CRecordFile::ReadRecord(const char* name, std::uint8_t type, std::uint8_t tag, void* buffer,
                                     std::int32_t elementSize, std::int32_t elementCount,
                                     std::uint8_t verify) {
    const std::int64_t room = NodeLength({type, tag, buffer, elementSize, elementCount, 0, nullptr});
    std::vector<std::uint8_t> image;
    if (!ReadReadable(Opener(), name, &image, &lastCause_)) return 0;
    if (verify && VerifyImage(image) != kValid) return 0;
    std::size_t pos = kFirstRecordOffset;
    while (pos + kHeadSize <= image.size()) {
        const std::int32_t length = vt::le::U16(image, pos + 2);
        if (length <= static_cast<std::int32_t>(kHeadSize)) return 0;
        const std::int32_t dataLength = length - static_cast<std::int32_t>(kHeadSize);
        if (image[pos] == type && image[pos + 1] == tag && buffer && dataLength <= room) {
            // A record cut short by the end of the file leaves the caller's buffer untouched.
            if (pos + static_cast<std::size_t>(length) > image.size()) return 0;
            std::memcpy(buffer, image.data() + pos + kHeadSize, static_cast<std::size_t>(dataLength));
            return dataLength;
        }
        pos += static_cast<std::size_t>(length);
    }
    return 0;
}

int CRecordFile::ReadRecords(const char* name, RecordRequest* first) {
    return ReadRecordList(name, first);
}

int CRecordFile::ReadRecordList(const char* name, RecordRequest* first) {
    std::vector<std::uint8_t> image;
    // A file that another program held through every try is not known to be missing or damaged.
    if (!ReadReadable(Opener(), name, &image, &lastCause_)) return IsHeldCause(lastCause_) ? kReadHeld : -1;
    if (image.size() <= kChecksumSize) return -1;
    if (VerifyImage(image) != kValid) return -1;
    return FillRequests(image, first);
}

int CRecordFile::FillRequests(std::span<const std::uint8_t> image, RecordRequest* first) {
    int nodes = 0;
    for (RecordRequest* n = first; n; n = n->next) {
        n->bytesRead = 0;
        ++nodes;
    }
    int filled = 0;
    std::size_t pos = kFirstRecordOffset;
    while (filled < nodes && pos + kHeadSize <= image.size()) {
        const std::int32_t length = vt::le::U16(image, pos + 2);
        if (length <= static_cast<std::int32_t>(kHeadSize)) break;
        // A record that runs past the end of the file makes the file unreadable.
        if (pos + static_cast<std::size_t>(length) > image.size()) return -1;
        const std::uint8_t type = image[pos];
        const std::uint8_t tag = image[pos + 1];
        const std::int32_t dataLength = length - static_cast<std::int32_t>(kHeadSize);
        for (RecordRequest* n = first; n; n = n->next) {
            if (n->bytesRead != 0 || n->type != type || n->tag != tag || !n->data) continue;
            if (NodeLength(*n) < dataLength) continue;
            std::memcpy(n->data, image.data() + pos + kHeadSize, static_cast<std::size_t>(dataLength));
            n->bytesRead = dataLength;
            ++filled;
            break;
        }
        pos += static_cast<std::size_t>(length);
    }
    return 0;
}

bool CRecordFile::HasRecordWithKey(const char* name, std::uint8_t type, std::uint8_t tag, const void* key,
                                   std::int32_t elementSize, std::int32_t keyLength,
                                   std::int32_t elementCount) {
    const std::int64_t wanted = NodeLength({type, tag, nullptr, elementSize, elementCount, 0, nullptr});
    std::vector<std::uint8_t> image;
    lastCause_ = kCauseNone;
    if (!key || keyLength < 0 || !ReadReadable(Opener(), name, &image, &lastCause_)) return false;
    std::size_t pos = kFirstRecordOffset;
    while ((pos = FindInImage(image, pos, type, tag)) != kNotFound) {
        const std::size_t length = vt::le::U16(image, pos + 2) - kHeadSize;
        // The key is compared only within the record's data.
        if (static_cast<std::int64_t>(length) == wanted && static_cast<std::size_t>(keyLength) <= length) {
            if (pos + kHeadSize + length > image.size()) return false;
            if (std::memcmp(image.data() + pos + kHeadSize, key, static_cast<std::size_t>(keyLength)) == 0)
                return true;
        }
        pos += kHeadSize + length;
    }
    return false;
}

int CRecordFile::WriteRecordList(const char* name, RecordRequest* first, std::uint8_t replace) {
    lastCause_ = kCauseNone;
    if (!name) return 0;
    for (RecordRequest* n = first; n; n = n->next) {
        const std::int64_t length = NodeLength(*n);
        if (length < 0 || length > kMaxRecordData || (length > 0 && !n->data)) return 0;
    }
    // Through a symbolic link the file it names is rewritten, in its own folder.
    const std::string target = ResolveReplacementTarget(name);
    if (target.empty()) return Finished(name, {false, ELOOP}, &lastCause_);
    // Copies that writers killed in the middle of a replacement left beside the file go first.
    RemoveDeadCopies(vt::path::Folder(target));

    for (int round = 0; round < kCreateRounds; ++round) {
        // The old contents, read through a read/write open, so that a file this program may not
        // write is refused as it would be when written in place, and held locked until the new
        // contents are in its place. An existing file that cannot be opened is never made again
        // from nothing: its other records would be lost.
        CRetryFile old(Opener());
        if (old.OpenWithRetry(target.c_str(), kOpenWriteLocked))
            return Finished(target, WriteLocked(old, target, first, replace != 0, Calls()), &lastCause_);
        // The open has noted its own failure in the log.
        if (old.LastCause() != kCauseFileNotFound) {
            lastCause_ = old.LastCause();
            return 0;
        }
        // Another writer made the file between the open and now: it is written as any existing
        // file.
        if (!vt::path::FindCaseInsensitive(target).empty()) continue;
        // No file has the name: a new one takes it, unless another writer made one meanwhile,
        // which is then written as any existing file.
        CReplacementFile copy(target, false, Calls());
        const bool made = copy.IsCreated() && copy.WriteAll(Updated(NewFileImage(), first, replace != 0)) &&
                          copy.CommitNew();
        if (made || copy.Error() != EEXIST) return Finished(target, {made, copy.Error()}, &lastCause_);
    }
    return Finished(target, {false, EBUSY}, &lastCause_);  // made and removed again and again
}

bool CRecordFile::PartNumberOf(std::string_view name, int* number) {
    if (name.size() < 7) return false;
    const std::size_t at = name.size() - 7;
    int n = 0;
    for (std::size_t i = at; i < at + 3; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        n = n * 10 + (name[i] - '0');
    }
    if (number) *number = n;
    return true;
}

std::string CRecordFile::PartName(std::string_view name, int number) {
    std::string out(name);
    if (name.size() < 7 || number < 0 || number > 999) return out;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", number);
    out.replace(name.size() - 7, 3, digits);
    return out;
}

std::string CRecordFile::NextPart(const std::string& name) {
    int number = 0;
    if (!PartNumberOf(name, &number) || number >= 999) return {};
    return PartName(name, number + 1);
}

int CRecordFile::GetSeriesSize(const char* firstPart, std::uint8_t tag, std::int32_t* total,
                               std::int32_t fillElementSize) {
    std::int64_t sum = 0;
    bool opened = false;
    std::string part = firstPart ? firstPart : "";
    while (!part.empty() && !vt::path::FindCaseInsensitive(part).empty()) {
        CRetryFile file(Opener());
        if (!OpenForRead(file, part)) break;
        opened = true;
        const std::int64_t fileLength = file.GetLength();
        std::int64_t pos = kFirstRecordOffset;
        RecordHead head{};
        while (file.Seek(pos, SEEK_SET) && ReadHead(file, &head)) {
            // A head without data is stepped over by its own size, so the scan always advances.
            if (head.length <= static_cast<std::int32_t>(kHeadSize)) {
                pos += kHeadSize;
                continue;
            }
            if (pos + head.length > fileLength) break;  // cut short by the end of the part
            if (head.type == kSeriesType && head.tag == tag) {
                sum += head.length - static_cast<std::int32_t>(kHeadSize);
            } else if (IsFillRun(head)) {
                std::array<std::uint8_t, kFillRunDataSize> run{};
                if (!ReadExact(file, run.data(), run.size())) break;
                if (run[0] == tag) sum += std::int64_t{vt::le::U32(run, 2)} * std::max(fillElementSize, 1);
            }
            pos += head.length;
        }
        part = NextPart(part);
    }
    // A series too large for the 32-bit total is refused as empty.
    if (sum > std::numeric_limits<std::int32_t>::max()) sum = 0;
    if (total) *total = static_cast<std::int32_t>(sum);
    if (!opened) return kNoPart;
    return sum != 0 ? 1 : 0;
}

int CRecordFile::ReadSeries(const char* firstPart, std::uint8_t tag, void* elements, std::int32_t elementSize,
                            std::int32_t elementCount, std::uint8_t fillByte, std::int32_t* filled) {
    std::int32_t ignored = 0;
    std::int32_t& done = filled != nullptr ? *filled : ignored;
    done = 0;
    if (!firstPart || !elements || elementSize <= 0 || elementCount <= 0) return 0;
    auto* out = static_cast<std::uint8_t*>(elements);
    const std::int64_t capacity = std::int64_t{elementSize} * elementCount;
    std::vector<std::uint8_t> staging(
        static_cast<std::size_t>(std::min<std::int64_t>(capacity, kMaxSeriesStaging)));
    const bool continued = IsContinuedTag(tag);
    std::int64_t current = 0;  // elements filled
    std::string part = firstPart;
    int partResult = 0;
    do {
        CRetryFile file(Opener());
        if (part.empty() || !OpenForRead(file, part) || Verify(file) != kValid) return 0;
        partResult = 0;
        std::int64_t pos = kFirstRecordOffset;
        RecordHead head{};
        while (file.Seek(pos, SEEK_SET) && ReadHead(file, &head) &&
               head.length > static_cast<std::int32_t>(kHeadSize)) {
            const std::int64_t room = capacity - current * elementSize;
            const bool isData = head.type == kSeriesType && head.tag == tag;
            // A record of the wanted tag is data even when it looks like a fill run, as the size
            // scan counts it: its bytes are read from its own start.
            const bool isFill = !isData && IsFillRun(head);
            std::array<std::uint8_t, kFillRunDataSize> run{};
            if (isFill && !ReadExact(file, run.data(), run.size())) return 0;
            if (!isData && !(isFill && run[0] == tag)) {
                pos += head.length;
                continue;
            }
            if (isData) {
                const std::int32_t length = head.length - static_cast<std::int32_t>(kHeadSize);
                if (length > room || length > static_cast<std::int64_t>(staging.size())) return 0;
                if (!ReadExact(file, staging.data(), static_cast<std::size_t>(length))) return 0;
                std::memcpy(out + current * elementSize, staging.data(), static_cast<std::size_t>(length));
                current += length / elementSize;
            } else {
                const std::int64_t count = vt::le::U32(run, 2);
                if (count * elementSize > room) return 0;
                std::memset(out + current * elementSize, fillByte,
                            static_cast<std::size_t>(count * elementSize));
                current += count;
            }
            done = static_cast<std::int32_t>(current);  // never beyond elementCount: the room is checked
            if (!continued) {
                partResult = 1;
                break;
            }
            pos += head.length;
        }
        part = NextPart(part);
    } while (partResult == 1 && current < elementCount);
    return partResult;
}
