#include "suite/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/path.h"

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

bool SyncStream(std::FILE* stream) {
    // The stream's error flag also catches a write that failed while an earlier flush or
    // length query emptied its buffer.
    if (!stream || std::fflush(stream) != 0 || std::ferror(stream)) return false;
    return ::fsync(::fileno(stream)) == 0;
}
