/*
 * Reads the keyed store through CRetryFile opened for binary reading. A lookup scans the index for
 * the key's live entry and takes from it the data file number and the offset of the record's head.
 * It then reads that head, reads the record into the caller's buffer and checks the 16-bit sum.
 * Each read opens and closes its own files, and every path is built from the working folder, which
 * the constructor fixes once. MirrorToLocal chooses that folder: it lists the store's files in
 * both folders by name, size and modification time, copies those that differ, and keeps the copy
 * only when a second listing shows every source file matched.
 */
#include "suite/record_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "platform/text_codec.h"
#include "sharedfiles/replacement_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/file_helpers.h"

namespace {

constexpr unsigned kOpenRead = CRetryFile::modeRead | CRetryFile::typeBinary;
// The index is scanned in blocks of 1024 entries (24576 bytes) rather than one entry per read.
constexpr std::size_t kEntriesPerRead = 1024;

using IndexHeader = std::array<std::uint8_t, CRecordStore::kIndexHeaderSize>;
using DataHead = std::array<std::uint8_t, CRecordStore::kDataHeadSize>;

bool OpenForRead(CRetryFile& file, const std::string& name) {
    return file.OpenWithRetry(name.c_str(), kOpenRead) != 0;
}

// Rounds half away from zero and drops the fraction. A value that is not finite or does not
// fit an int32 gives `fallback`.
std::int32_t RoundToNearest(double value, std::int32_t fallback) {
    if (!std::isfinite(value)) return fallback;
    // Adding or taking 0.5 and then truncating rounds half away from zero: 2.5 gives 3, -2.5 gives
    // -3.
    const double rounded = value >= 0 ? value + 0.5 : value - 0.5;
    // The range is checked on the rounded value before the cast, because casting a double outside
    // int32 is undefined; 2147483647.4 still gives 2147483647.
    if (rounded >= 2147483648.0 || rounded <= -2147483649.0) return fallback;
    return static_cast<std::int32_t>(rounded);
}

// The layout version x 100 of a header, or of a missing header (-1.0 x 100).
std::int32_t VersionOf(const IndexHeader* header) {
    constexpr std::int32_t kNoIndex = -100;
    if (!header) return kNoIndex;
    // A stored float 3.1 reads as about 3.0999999; times 100 that is 309.99999, which rounds to
    // 310, the current version. NaN or infinity gives -100, as a missing header does.
    return RoundToNearest(static_cast<double>(vt::le::F32(*header, CRecordStore::kVersionOffset)) * 100.0,
                          kNoIndex);
}

}  // namespace

CRecordStore::CRecordStore(const char* folder, const char* storeName, bool mirror, bool force)
    : name_(storeName ? storeName : ""), sourceFolder_(folder ? vt::path::Normalise(folder) : "") {
    // MirrorToLocal sets workingFolder_ itself; without the mirror flag the store is read in place
    // from the normalised folder.
    if (mirror)
        MirrorToLocal(sourceFolder_.c_str(), name_.c_str(), &workingFolder_, force);
    else
        workingFolder_ = sourceFolder_;
}

CRecordStore::~CRecordStore() = default;

std::unique_ptr<CRecordStore> CRecordStore::OpenLoggerDb(const char* folder, bool mirror,
                                                         const char* storeName, bool force) {
    return std::make_unique<CRecordStore>(folder, storeName ? storeName : kLoggerDb, mirror, force);
}

void CRecordStore::CloseAndFlush(std::unique_ptr<CRecordStore> store) {
    // Resetting the pointer ends the store; its only state is three strings, so nothing is written
    // back.
    store.reset();
}

std::string CRecordStore::IndexPath() const {
    return vt::path::Join(workingFolder_, name_ + ".idx");
}

std::string CRecordStore::DataPath(int fileNumber) const {
    char extension[16];
    // The number is zero-padded to at least three digits: 7 gives ".007" and 1000 gives ".1000".
    std::snprintf(extension, sizeof extension, ".%03d", fileNumber);
    return vt::path::Join(workingFolder_, name_ + extension);
}

bool CRecordStore::ReadIndexHeader(std::int32_t* version, std::int32_t* currentVersion,
                                   std::uint8_t* zoneLength, std::uint8_t* locationLength, int /*flag*/) {
    IndexHeader header{};
    CRetryFile file;
    // read is true only when the whole 132-byte header came in; otherwise VersionOf gets no header
    // and reports -100.
    const bool read =
        OpenForRead(file, IndexPath()) && file.Read(header.data(), header.size()) == header.size();
    const std::int32_t v = VersionOf(read ? &header : nullptr);
    if (version) *version = v;
    if (currentVersion) *currentVersion = kCurrentVersion;
    // Only headers above version 210 carry their own id lengths. After a failed read v is -100, so
    // the zeroed header bytes are never used.
    const bool ownLengths = v > 210;
    if (zoneLength) *zoneLength = ownLengths ? header[kZoneLengthOffset] : 4;
    if (locationLength) *locationLength = ownLengths ? header[kLocationLengthOffset] : 3;
    return read;
}

std::int64_t CRecordStore::FindIndexEntry(CRetryFile& index, const char* key, std::int64_t* lastDeleted) {
    if (lastDeleted) *lastDeleted = -1;
    // The caller's position is saved, so the scan can start just after the header and still leave
    // the file where it was.
    const std::int64_t saved = index.GetPosition();
    std::int64_t found = -1;
    if (key && index.Seek(kIndexHeaderSize, SEEK_SET)) {
        // The key is compared with the field's text, which ends at its NUL or after 12 bytes.
        const std::string_view wanted(key);
        std::vector<std::uint8_t> block(kEntrySize * kEntriesPerRead);
        std::int64_t pos = kIndexHeaderSize;
        bool more = true;
        while (more && found < 0) {
            const std::size_t got = index.Read(block.data(), block.size());
            // A short read marks the last block, and the loop stops after scanning what came in.
            more = got == block.size();
            // pos advances with each whole entry, so it stays that entry's offset in the file.
            // Trailing bytes shorter than an entry are ignored.
            for (std::size_t at = 0; at + kEntrySize <= got; at += kEntrySize, pos += kEntrySize) {
                const std::span<const std::uint8_t> entry(block.data() + at, kEntrySize);
                // Deleted entries are skipped but remembered, so lastDeleted ends as the last
                // deleted entry before the match, or in the whole index when none matched.
                if (entry[kEntryDeletedOffset] != 0) {
                    if (lastDeleted) *lastDeleted = pos;
                } else if (vt::EqualsNoCase(vt::le::Text(entry, 0, kKeySize), wanted)) {
                    found = pos;
                    break;
                }
            }
        }
    }
    // A negative saved position restores the file to its start.
    index.Seek(saved < 0 ? 0 : saved, SEEK_SET);
    return found;
}

int CRecordStore::ReadRecordRaw(const char* key, void* buffer, std::int32_t bufferLength) {
    if (!key || !buffer || bufferLength < 0) return -1;
    std::array<std::uint8_t, kEntrySize> entry{};
    {
        // The index lives in its own scope, so it is closed before the data file is opened.
        CRetryFile index;
        if (!OpenForRead(index, IndexPath())) return -1;
        const std::int64_t pos = FindIndexEntry(index, key, nullptr);
        if (pos < 0 || !index.Seek(pos, SEEK_SET) || index.Read(entry.data(), entry.size()) != entry.size())
            return -1;
    }
    // The entry gives the data file number (int16 at byte 12) and the head's offset (int32 at byte
    // 14).
    return ReadRecordAt(vt::le::I16(entry, kEntryFileOffset), vt::le::I32(entry, kEntryRecordOffset), buffer,
                        bufferLength);
}

int CRecordStore::ReadRecordAt(std::int16_t fileNumber, std::int32_t offset, void* buffer,
                               std::int32_t bufferLength) {
    if (!buffer || bufferLength < 0 || fileNumber < 0 || offset < 0) return -1;
    CRetryFile data;
    DataHead head{};
    if (!OpenForRead(data, DataPath(fileNumber)) || !data.Seek(offset, SEEK_SET) ||
        data.Read(head.data(), head.size()) != head.size())
        return -1;
    const std::int32_t length = vt::le::I32(head, kHeadLengthOffset);
    // For example, a 40-byte record passes for a 100-byte buffer, and bytes 40 to 99 are then
    // zeroed.
    if (length < 0 || length > bufferLength) return -1;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Only the record's own bytes are read; the rest of a larger buffer is zeroed rather than
    // filled with whatever follows the record in the data file.
    if (data.Read(out, static_cast<std::size_t>(length)) != static_cast<std::size_t>(length)) return -1;
    std::memset(out + length, 0, static_cast<std::size_t>(bufferLength - length));
    // The stored int16 is taken as unsigned so that it compares with the 16-bit sum: a stored -1
    // equals 65535.
    const auto stored = static_cast<std::uint16_t>(vt::le::I16(head, kHeadChecksumOffset));
    return Checksum16(out, length) == stored ? 0 : -1;
}

int CRecordStore::ReadRecord(const char* key, void* buffer, std::int32_t bufferLength, std::int32_t* version,
                             std::int32_t* currentVersion) {
    IndexHeader header{};
    {
        CRetryFile index;
        // An unreadable index returns here, before version and currentVersion are written.
        if (!OpenForRead(index, IndexPath()) || index.Read(header.data(), header.size()) != header.size())
            return -1;
    }
    const std::int32_t v = VersionOf(&header);
    if (version) *version = v;
    if (currentVersion) *currentVersion = kCurrentVersion;
    // Only 310 passes; ReadRecordRaw then opens the index again for the lookup.
    if (v != kCurrentVersion) return -1;
    return ReadRecordRaw(key, buffer, bufferLength);
}

std::uint16_t CRecordStore::Checksum16(const void* data, std::int32_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; p && i < length; ++i)
        sum += static_cast<std::uint32_t>(static_cast<std::int8_t>(p[i]));
    return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

namespace {

std::string UpperCase(std::string_view s) {
    std::string out(s);
    // Only ASCII letters change; all other bytes are kept.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::int32_t ClampToInt32(std::int64_t v) {
    // Larger sizes and times clamp to the int32 limits rather than wrap.
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

const CRecordStore::FileNode* FindByName(const CRecordStore::FileNode* list, const std::string& name) {
    for (; list; list = list->next)
        if (list->name == name) return list;
    return nullptr;
}

// A file that the other list holds with the same name, size and last-write time.
bool IsUnchanged(const CRecordStore::FileNode& file, const CRecordStore::FileNode* other) {
    const CRecordStore::FileNode* twin = FindByName(other, file.name);
    // A file missing from the other list counts as changed.
    return twin && twin->size == file.size && twin->writeTime == file.writeTime;
}

// Two folders lie on the same file system (the counterpart of sharing a drive). A folder that
// cannot be examined counts as local, so the store is read in place.
bool OnSameFileSystem(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.empty() ? "." : a.c_str(), &sa) != 0 || ::stat(b.empty() ? "." : b.c_str(), &sb) != 0)
        return true;
    return sa.st_dev == sb.st_dev;
}

// Copies a file over its target and gives the copy the source's last-write time, so that the
// next listing finds the two equal and the copy counts as current.
bool CopyKeepingTime(const std::string& source, const std::string& target) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) return false;
    // The target's read-only mark is cleared first, so an existing copy can be overwritten.
    ClearReadOnly(target.c_str());
    if (CopyFileClearReadOnly(source.c_str(), target.c_str()) != 0) return false;
    // The target gets the source's access and modification times; the modification time is what
    // the next listing compares.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

}  // namespace

CRecordStore::FileNode* CRecordStore::ListFiles(const char* folder, const char* storeName) {
    if (!storeName) return nullptr;
    // A null or empty folder means the current folder.
    const std::string dir = folder && *folder ? vt::path::Normalise(folder) : ".";
    // The dot is part of the prefix, so "loggerdb" matches "LOGGERDB.IDX" but not "loggerdb2.idx".
    const std::string prefix = std::string(storeName) + ".";
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string_view name(e->d_name);
            if (name.size() >= prefix.size() && vt::EqualsNoCase(name.substr(0, prefix.size()), prefix))
                names.emplace_back(name);
        }
        ::closedir(d);
    }
    // Names are sorted as found, before upper-casing, so the list follows the byte order of the
    // real names.
    std::sort(names.begin(), names.end());
    FileNode* head = nullptr;
    // tail always points at the last next field, so each node is appended in sorted order.
    FileNode** tail = &head;
    for (const std::string& name : names) {
        struct stat st {};
        // Directories and entries that cannot be examined are skipped.
        if (::stat(vt::path::Join(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        auto* node = new FileNode;
        node->name = UpperCase(name);
        node->writeTime = ClampToInt32(st.st_mtime);
        node->size = ClampToInt32(st.st_size);
        *tail = node;
        tail = &node->next;
    }
    return head;
}

// The caller owns every node ListFiles made; this frees the whole chain.
void CRecordStore::FreeFileList(FileNode* list) {
    while (list) {
        FileNode* next = list->next;
        delete list;
        list = next;
    }
}

int CRecordStore::MirrorToLocal(const char* sourceFolder, const char* storeName, std::string* workingFolder,
                                bool force) {
    const std::string source = sourceFolder ? vt::path::Normalise(sourceFolder) : "";
    const std::string local = vt::path::Join(vt::path::CurrentFolder(), kLocalFolder);
    // The working folder is set to the local copy first and reset to the source when the copy is
    // not used.
    if (workingFolder) *workingFolder = local;
    if (!force && OnSameFileSystem(vt::path::CurrentFolder(), source)) {
        if (workingFolder) *workingFolder = source;
        return 255;
    }

    std::string made = local;
    // Nothing is copied unless the folder is reported as made and exists as a folder.
    bool ok = CreateDirectoryPath(made) == kDirectoryMade && vt::path::IsDirectory(local);
    std::unique_ptr<FileNode, void (*)(FileNode*)> sourceFiles(ListFiles(source.c_str(), storeName),
                                                               FreeFileList);
    if (ok) {
        std::unique_ptr<FileNode, void (*)(FileNode*)> localFiles(ListFiles(local.c_str(), storeName),
                                                                  FreeFileList);
        bool anyChanged = false;
        for (const FileNode* f = sourceFiles.get(); f; f = f->next)
            anyChanged |= !IsUnchanged(*f, localFiles.get());
        // Copying starts when any source file lacks an equal local twin or the local folder holds
        // no store files yet. Local files that the source lacks stay in place.
        if (anyChanged || !localFiles) {
            for (FileNode* f = sourceFiles.get(); ok && f; f = f->next) {
                if (IsUnchanged(*f, localFiles.get())) continue;
                // List names are upper case, so the source's real name is resolved before copying.
                const std::string from = ResolveExistingName(vt::path::Join(source, f->name));
                const std::string existingTarget =
                    vt::path::FindCaseInsensitive(vt::path::Join(local, f->name));
                // An existing local file of any case is overwritten; otherwise the copy takes the
                // source's real file name.
                const std::string to =
                    existingTarget.empty() ? vt::path::Join(local, vt::path::FileName(from)) : existingTarget;
                // The first failed copy leaves ok false and stops the loop.
                ok = CopyKeepingTime(from, to);
                if (ok) f->copied = 1;
            }
        }
    }
    if (ok) {
        std::unique_ptr<FileNode, void (*)(FileNode*)> after(ListFiles(local.c_str(), storeName),
                                                             FreeFileList);
        // Every source file must now have an equal local twin; a source file that changed during
        // the copy fails this check.
        for (const FileNode* f = sourceFiles.get(); ok && f; f = f->next) ok = IsUnchanged(*f, after.get());
    }
    if (!ok && workingFolder) *workingFolder = source;
    // 0 is returned whether or not the copy is used; only workingFolder tells which.
    return 0;
}
