#include "sharedfiles/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <vector>

#include "platform/path.h"
#include "sharedfiles/file_lock.h"

namespace {

std::atomic<unsigned> g_copyCounter{0};

// As many links as the system itself follows before it answers ELOOP.
constexpr int kMaxLinkHops = 40;
// Names tried for a copy before giving up.
constexpr int kNameAttempts = 100;
constexpr std::string_view kCopyMark = ".tmp";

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

bool IsRefusal(int err) {
    // EACCES: no write permission on the folder; EPERM: a sticky folder that keeps another
    // user's file from being replaced.
    return err == EACCES || err == EPERM;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "<name>.tmp<number>_<number>", as every writer of a copy names it.
bool IsCopyName(std::string_view name) {
    const std::size_t mark = name.rfind(kCopyMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view numbers = name.substr(mark + kCopyMark.size());
    const std::size_t under = numbers.find('_');
    return under != std::string_view::npos && AllDigits(numbers.substr(0, under)) &&
           AllDigits(numbers.substr(under + 1));
}

// Whether unnamed files can be named later: that goes through /proc.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

}  // namespace

int IReplacementCalls::Create(const char* path, mode_t mode) {
    if (CanNameUnnamedFiles()) {
        const std::string folder = vt::path::Folder(path);
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        // A file system or kernel that makes no unnamed file: the copy is made with its name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    }
    return ::open(path, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, mode);
}

int IReplacementCalls::ChangeOwner(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}

int IReplacementCalls::ChangeMode(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int IReplacementCalls::Link(int fd, const char* from, const char* to) {
    if (from && *from) return ::link(from, to);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int IReplacementCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int IReplacementCalls::Remove(const char* path) {
    return ::unlink(path);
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
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = NextName();
        // A file that takes the old one's mode starts private to this user until it has it.
        const int fd = calls_.Create(candidate.c_str(), keep ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error_ = errno;
            return;
        }
        // Locked before any other writer can see it, so that no remover of dead copies takes it.
        // A copy made with its name may have been seen (and locked) in the instant before: it is
        // left to that remover and another is made.
        const bool named = NameCount(fd) > 0;
        if (named && (TryLockWholeFile(fd, LockKind::kExclusive) == LockAnswer::kHeld ||
                      !NamesOpenFile(candidate, fd))) {
            ::close(fd);
            continue;
        }
        if (!named) static_cast<void>(TryLockWholeFile(fd, LockKind::kExclusive));
        fd_ = fd;
        if (named) path_ = candidate;
        if (keep) {
            // Owner and group first: a change of owner clears the set-id bits that the mode
            // then restores. A user who may not give the file away still keeps its group, so
            // a folder shared by a group stays writable by that group.
            if (calls_.ChangeOwner(fd, old.st_uid, old.st_gid) != 0) {
                // When the group cannot be kept either, the file stays this user's own.
                static_cast<void>(calls_.ChangeOwner(fd, static_cast<uid_t>(-1), old.st_gid));
            }
            if (calls_.ChangeMode(fd, old.st_mode & 07777) != 0) {
                error_ = errno;
                Discard();
            }
        }
        return;
    }
    error_ = EEXIST;
}

CReplacementFile::~CReplacementFile() {
    if (!committed_) Discard();
    if (fd_ >= 0) ::close(fd_);
}

std::string CReplacementFile::NextName() {
    return target_ + std::string(kCopyMark) + std::to_string(::getpid()) + "_" +
           std::to_string(g_copyCounter++);
}

void CReplacementFile::Discard() {
    if (!path_.empty()) calls_.Remove(path_.c_str());
    path_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool CReplacementFile::WriteAll(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    if (WriteWholeAt(calls_, fd_, bytes, 0) && calls_.Sync(fd_) == 0) return true;
    error_ = errno;
    return false;
}

bool CReplacementFile::Commit() {
    if (fd_ < 0 || committed_) return committed_;
    // An unnamed copy takes a name of its own first: a rename needs one.
    for (int attempt = 0; path_.empty() && attempt < kNameAttempts; ++attempt) {
        const std::string candidate = NextName();
        if (calls_.Link(fd_, nullptr, candidate.c_str()) == 0) {
            path_ = candidate;
        } else if (errno != EEXIST) {
            error_ = errno;
            Discard();
            return false;
        }
    }
    if (path_.empty() || calls_.Rename(path_.c_str(), target_.c_str()) != 0) {
        error_ = path_.empty() ? EEXIST : errno;
        Discard();
        return false;
    }
    path_.clear();
    committed_ = true;
    return true;
}

bool CReplacementFile::CommitNew() {
    if (fd_ < 0 || committed_) return committed_;
    if (calls_.Link(fd_, path_.empty() ? nullptr : path_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        Discard();
        return false;
    }
    // A copy made with its name keeps its second name no longer than this: a writer that dies
    // first leaves it to the next write in the folder, which removes it as a dead copy.
    if (!path_.empty()) calls_.Remove(path_.c_str());
    path_.clear();
    committed_ = true;
    return true;
}

bool CReplacementFile::FolderRefused() const {
    return IsRefusal(error_);
}

void RemoveDeadCopies(const std::string& folder) {
    const std::string where = folder.empty() ? "." : folder;
    DIR* dir = ::opendir(where.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsCopyName(e->d_name)) continue;
        const std::string path = vt::path::Join(where, e->d_name);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Only a copy whose lock this process can take has no living writer; one on a file
        // system without locks cannot be told from a living one and stays.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            TryLockWholeFile(fd, LockKind::kExclusive) == LockAnswer::kLocked && NamesOpenFile(path, fd))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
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

unsigned NameCount(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<unsigned>(st.st_nlink) : 0;
}
