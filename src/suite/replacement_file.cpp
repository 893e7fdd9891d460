#include "suite/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/path.h"

namespace {

std::atomic<unsigned> g_tempCounter{0};

}  // namespace

CReplacementFile::CReplacementFile(const std::string& target, bool keepMode) : target_(target) {
    struct stat old {};
    const bool haveMode = keepMode && ::stat(target.c_str(), &old) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate =
            target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(g_tempCounter++);
        int fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        bool ok = !haveMode || ::fchmod(fd, old.st_mode & 07777) == 0;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(candidate.c_str());
            return;
        }
        path_ = std::move(candidate);
        return;
    }
}

CReplacementFile::~CReplacementFile() {
    if (!path_.empty() && !committed_) ::unlink(path_.c_str());
}

bool CReplacementFile::Commit() {
    if (path_.empty() || committed_) return committed_;
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
        ::unlink(path_.c_str());
        path_.clear();
        return false;
    }
    committed_ = true;
    return true;
}

std::string ResolveExistingName(const std::string& name) {
    std::string found = vt::path::FindCaseInsensitive(name);
    return found.empty() ? name : found;
}

bool SyncStream(std::FILE* stream) {
    // The stream's error flag also catches a write that failed while an earlier flush or
    // length query emptied its buffer.
    if (!stream || std::fflush(stream) != 0 || std::ferror(stream)) return false;
    return ::fsync(::fileno(stream)) == 0;
}
