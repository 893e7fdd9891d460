#include "suite/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/path.h"
#include "suite/retry_file.h"

namespace {

std::atomic<unsigned> g_tempCounter{0};

// As many links as the system itself follows before it answers ELOOP.
constexpr int kMaxLinkHops = 40;

// The text of the symbolic link at `path`, or empty when it is not a link.
std::string LinkText(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<std::size_t>(n));
        buf.resize(buf.size() * 2);  // the link grew meanwhile
    }
}

// One run of bytes that a write in place changes: its offset and length.
struct Run {
    std::size_t at;
    std::size_t size;
};

// True when the bytes at `first` and at `second` (not before `first`) lie in one piece: no piece begins
// after the first and at or before the second. Without pieces no two bytes apart share one.
bool SamePiece(std::span<const std::size_t> pieces, std::size_t first, std::size_t second) {
    if (pieces.empty()) return false;
    const auto next = std::upper_bound(pieces.begin(), pieces.end(), first);
    return next == pieces.end() || *next > second;
}

// The runs of bytes where `after` differs from `before` (of the same length), first to last; the
// changed bytes of one piece make one run, the unchanged bytes between them included.
std::vector<Run> ChangedRuns(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                             std::span<const std::size_t> pieces) {
    std::vector<Run> runs;
    std::size_t i = 0;
    while (i < before.size()) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < before.size() && before[i] != after[i]) ++i;
        if (!runs.empty() && SamePiece(pieces, runs.back().at, start))
            runs.back().size = i - runs.back().at;
        else
            runs.push_back({start, i - start});
    }
    return runs;
}

bool WriteAllAt(IReplacementCalls& calls, int fd, std::span<const std::uint8_t> bytes, std::size_t at) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            calls.WriteAt(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool IsRefusal(int err) {
    // EACCES: no write permission on the folder; EPERM: a sticky folder that keeps another
    // user's file from being replaced.
    return err == EACCES || err == EPERM;
}

}  // namespace

int IReplacementCalls::Create(const char* path, mode_t mode) {
    return ::open(path, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
}

int IReplacementCalls::ChangeOwner(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}

int IReplacementCalls::ChangeMode(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int IReplacementCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int IReplacementCalls::Reserve(int fd, off_t offset, off_t length) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
}

ssize_t IReplacementCalls::WriteAt(int fd, const void* data, std::size_t count, off_t offset) {
    return ::pwrite(fd, data, count, offset);
}

int IReplacementCalls::Truncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

int IReplacementCalls::Sync(int fd) {
    return ::fsync(fd);
}

off_t IReplacementCalls::Size(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

IReplacementCalls& RealReplacementCalls() {
    static IReplacementCalls calls;
    return calls;
}

CReplacementFile::CReplacementFile(const std::string& target, bool keepAttributes, IReplacementCalls& calls)
    : calls_(calls), target_(target) {
    struct stat old {};
    const bool keep = keepAttributes && ::stat(target.c_str(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate =
            target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(g_tempCounter++);
        // A file that takes the old one's mode starts private to this user until it has it.
        const int fd = calls_.Create(candidate.c_str(), keep ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error_ = errno;
            return;
        }
        bool ok = true;
        if (keep) {
            // Owner and group first: a change of owner clears the set-id bits that the mode
            // then restores. A user who may not give the file away still keeps its group, so
            // a folder shared by a group stays writable by that group.
            if (calls_.ChangeOwner(fd, old.st_uid, old.st_gid) != 0) {
                // When the group cannot be kept either, the file stays this user's own.
                static_cast<void>(calls_.ChangeOwner(fd, static_cast<uid_t>(-1), old.st_gid));
            }
            ok = calls_.ChangeMode(fd, old.st_mode & 07777) == 0;
            if (!ok) error_ = errno;
        }
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(candidate.c_str());
            return;
        }
        path_ = std::move(candidate);
        return;
    }
    error_ = EEXIST;
}

CReplacementFile::~CReplacementFile() {
    if (!path_.empty() && !committed_) ::unlink(path_.c_str());
}

bool CReplacementFile::Commit() {
    if (path_.empty() || committed_) return committed_;
    if (calls_.Rename(path_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        ::unlink(path_.c_str());
        path_.clear();
        return false;
    }
    committed_ = true;
    return true;
}

bool CReplacementFile::FolderRefused() const {
    return IsRefusal(error_);
}

std::string ResolveExistingName(const std::string& name) {
    std::string found = vt::path::FindCaseInsensitive(name);
    return found.empty() ? name : found;
}

std::string ResolveReplacementTarget(const std::string& name) {
    std::string path = ResolveExistingName(name);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const std::string text = LinkText(path);
        if (text.empty()) break;
        // A relative link names a file relative to the link's own folder.
        const std::string folder = vt::path::Folder(path);
        path = text.front() == '/' || folder.empty() ? text : vt::path::Join(folder, text);
    }
    // A chain of links that does not end names no file to rewrite.
    if (!LinkText(path).empty()) return {};
    // A link may name its file in another case than the folder holds it.
    return ResolveExistingName(path);
}

InPlaceResult WriteInPlace(int fd, const std::string& name, std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> after, std::span<const std::size_t> pieces,
                           IReplacementCalls& calls) {
    if (fd < 0 || after.size() < before.size()) return InPlaceResult::kFailed;
    // The file ends where it ends now, not where it ended when it was read: bytes another
    // program appended meanwhile are never written over.
    const off_t size = calls.Size(fd);
    if (size < 0) return InPlaceResult::kFailed;
    if (static_cast<std::size_t>(size) != before.size()) return InPlaceResult::kMoved;
    const std::size_t oldEnd = before.size();
    const std::span<const std::uint8_t> tail = after.subspan(oldEnd);
    const std::vector<Run> runs = ChangedRuns(before, after.first(oldEnd), pieces);

    // The new bytes past the old end first, in room reserved for them, so that nothing the
    // file held is changed before the new records are known to be on the disk. A file system
    // that cannot reserve room is written all the same: the undo below still holds.
    bool ok = true;
    if (!tail.empty()) {
        if (calls.Reserve(fd, static_cast<off_t>(oldEnd), static_cast<off_t>(tail.size())) != 0)
            ok = errno == EOPNOTSUPP || errno == ENOSYS;
        ok = ok && WriteAllAt(calls, fd, tail, oldEnd) && (runs.empty() || calls.Sync(fd) == 0);
    }
    // Then the bytes of the old length, from the last run to the first.
    std::size_t touched = 0;  // runs written or begun, counted from the last
    for (auto run = runs.rbegin(); ok && run != runs.rend(); ++run) {
        ++touched;
        ok = WriteAllAt(calls, fd, after.subspan(run->at, run->size), run->at);
    }
    ok = ok && calls.Sync(fd) == 0;
    if (ok) return InPlaceResult::kWritten;

    // Undo: the old bytes back where they were changed, the file cut to its old length. A
    // put-back that fails ends the undo: putting back the runs in front of it (the header)
    // would seal old values over bytes that are not all old, and cutting the new bytes past
    // the old end would take away records that changed bytes in front may already stand for.
    bool putBack = true;
    for (auto run = runs.rbegin(); putBack && touched > 0; ++run, --touched)
        putBack = WriteAllAt(calls, fd, before.subspan(run->at, run->size), run->at);
    putBack = putBack && calls.Truncate(fd, static_cast<off_t>(oldEnd)) == 0 && calls.Sync(fd) == 0;
    if (!putBack) LogWriteNotUndone(name, errno);
    return InPlaceResult::kFailed;
}

InPlaceResult CutInPlace(int fd, std::span<const std::uint8_t> before, std::size_t length,
                         IReplacementCalls& calls) {
    if (fd < 0 || length > before.size()) return InPlaceResult::kFailed;
    const off_t size = calls.Size(fd);
    if (size < 0) return InPlaceResult::kFailed;
    if (static_cast<std::size_t>(size) != before.size()) return InPlaceResult::kMoved;
    if (length == before.size()) return InPlaceResult::kWritten;
    return calls.Truncate(fd, static_cast<off_t>(length)) == 0 && calls.Sync(fd) == 0
               ? InPlaceResult::kWritten
               : InPlaceResult::kFailed;
}

unsigned NameCount(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<unsigned>(st.st_nlink) : 0;
}

bool SyncStream(std::FILE* stream) {
    // The stream's error flag also catches a write that failed while an earlier flush or
    // length query emptied its buffer.
    if (!stream || std::fflush(stream) != 0 || std::ferror(stream)) return false;
    return ::fsync(::fileno(stream)) == 0;
}
