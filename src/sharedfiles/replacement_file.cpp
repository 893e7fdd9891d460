#include "sharedfiles/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>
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

// Whether the open file `fd` was made without a name. The open file description keeps the flags it
// was opened with, whatever became of the file's names since: a copy made with its name that
// another writer's clean-up removed at once is still told from an unnamed one.
bool MadeUnnamed(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_TMPFILE) == O_TMPFILE;
}

// The answers of a link on a file system that makes no hard links (FAT, exFAT, many FUSE file
// systems and shares).
bool NoHardLinks(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS;
}

// How long a writer of a new file waits for the writer ahead of it at the gate below.
constexpr std::chrono::seconds kGateWait{10};

// The writers of a new file `target` on a file system without hard links take turns through a
// gate: the file "<target>.tmp0_0", held locked by the one whose turn it is. Its user removes it
// while still holding it; one that a dead writer left is a dead copy like any other. A writer that
// finds the gate's name no longer naming the file it locked (removed meanwhile) opens it again.
class NewFileGate {
public:
    explicit NewFileGate(const std::string& target) : path_(target + std::string(kCopyMark) + "0_0") {}
    ~NewFileGate() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    NewFileGate(const NewFileGate&) = delete;
    NewFileGate& operator=(const NewFileGate&) = delete;

    // Waits for the turn; false with the errno when it did not come.
    bool Enter() {
        const auto until = std::chrono::steady_clock::now() + kGateWait;
        for (;;) {
            fd_ = ::open(path_.c_str(), O_CREAT | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ < 0) return false;
            const LockAnswer answer = TryLockWholeFile(fd_, LockKind::kExclusive);
            // Without locks the gate keeps nobody out: the check of the name after it is all
            // there is.
            if (answer == LockAnswer::kUnsupported) return true;
            if (answer == LockAnswer::kLocked && NamesOpenFile(path_, fd_)) return true;
            const int err = answer == LockAnswer::kFailed ? errno : EBUSY;
            ::close(fd_);
            fd_ = -1;
            if (answer == LockAnswer::kFailed || std::chrono::steady_clock::now() > until) {
                errno = err;
                return false;
            }
            if (answer == LockAnswer::kHeld) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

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
        // A copy made with its name may have been seen (and locked, or removed) in the instant
        // before: it is left to that remover and another is made.
        const bool named = !MadeUnnamed(fd);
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
        const int err = errno;
        // A copy with a name on a file system without hard links takes the new name by a rename.
        if (!path_.empty() && NoHardLinks(err)) return RenameToNewName();
        error_ = err;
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

bool CReplacementFile::RenameToNewName() {
    // A rename replaces a file that has the name, as a link never does: the writers of the new
    // file take turns, and the copy takes the name only while no file has it. The copy is whole
    // before it has the name, so a reader never finds the new file half made, and a writer that
    // dies at the gate leaves its copy and the gate to the next write's removal of dead copies.
    NewFileGate gate(target_);
    struct stat st {};
    if (!gate.Enter()) {
        error_ = errno;
    } else if (::lstat(target_.c_str(), &st) == 0 || !vt::path::FindCaseInsensitive(target_).empty()) {
        error_ = EEXIST;  // another writer made it meanwhile
    } else if (calls_.Rename(path_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
    } else {
        path_.clear();
        committed_ = true;
        return true;
    }
    Discard();
    return false;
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
