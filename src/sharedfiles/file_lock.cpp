#include "sharedfiles/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

LockAnswer TryLockWholeFile(int fd, LockKind kind) {
    struct flock lock {};
    lock.l_type = kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file, however long it grows
    lock.l_pid = 0;  // open file description locks name no process
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return LockAnswer::kLocked;
        switch (errno) {
            case EINTR: continue;
            case EAGAIN:
            case EACCES: return LockAnswer::kHeld;
            // A kernel without these locks (EINVAL), a network file system without a lock
            // service (ENOLCK) or a file system that refuses locks.
            case EINVAL:
            case ENOLCK:
            case EOPNOTSUPP:
            case ENOSYS: return LockAnswer::kUnsupported;
            default: return LockAnswer::kFailed;
        }
    }
}

bool NamesOpenFile(const std::string& path, int fd) {
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || open.st_nlink == 0) return false;
    if (::stat(path.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
