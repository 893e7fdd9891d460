// A loopback file system for the shared-file tests: it shows a folder at a mount point, as a file
// server's share or a removable disk does, and like many of them it makes no unnamed files and
// refuses hard links (EPERM, as FAT does). Locks are kept by the kernel of this machine, as they
// are for a share that one machine's programs use. Removed files that are still open are really
// gone from the folder (no hidden names stay behind).
//
//   nolink_fs <folder> <mount point> [fuse options]
//
// It runs in the foreground until unmounted or sent SIGTERM, which unmounts it; it ends with the
// process that started it, and the mount ends with it.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string g_root;

std::string Real(const char* path) {
    return g_root + path;
}

int Fail() {
    return -errno;
}

void* Init(fuse_conn_info*, fuse_config* cfg) {
    cfg->use_ino = 1;      // the folder's own inode numbers: a name is told from another file by them
    cfg->hard_remove = 1;  // no ".fuse_hidden" names for removed files that are open
    cfg->nullpath_ok = 1;  // calls on a removed open file come with its descriptor only
    // Nothing is cached: every look goes to the folder, as over a share without leases.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
    const int r = fi ? ::fstat(static_cast<int>(fi->fh), st) : ::lstat(Real(path).c_str(), st);
    return r == 0 ? 0 : Fail();
}

int ReadLink(const char* path, char* buffer, size_t size) {
    const ssize_t n = ::readlink(Real(path).c_str(), buffer, size - 1);
    if (n < 0) return Fail();
    buffer[n] = '\0';
    return 0;
}

// A folder's listing goes through its open descriptor: calls may come without a path.
int OpenDir(const char* path, fuse_file_info* fi) {
    DIR* dir = ::opendir(Real(path).c_str());
    if (!dir) return Fail();
    fi->fh = reinterpret_cast<uint64_t>(dir);
    return 0;
}

int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* fi, fuse_readdir_flags) {
    DIR* dir = reinterpret_cast<DIR*>(fi->fh);
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = e->d_ino;
        st.st_mode = static_cast<mode_t>(e->d_type) << 12;
        if (fill(buffer, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    return 0;
}

int ReleaseDir(const char*, fuse_file_info* fi) {
    ::closedir(reinterpret_cast<DIR*>(fi->fh));
    return 0;
}

int MakeDir(const char* path, mode_t mode) {
    return ::mkdir(Real(path).c_str(), mode) == 0 ? 0 : Fail();
}

int Unlink(const char* path) {
    return ::unlink(Real(path).c_str()) == 0 ? 0 : Fail();
}

int RemoveDir(const char* path) {
    return ::rmdir(Real(path).c_str()) == 0 ? 0 : Fail();
}

int SymLink(const char* to, const char* path) {
    return ::symlink(to, Real(path).c_str()) == 0 ? 0 : Fail();
}

// A plain rename replaces the file at the new name; no rename with flags (no exchange, no
// "not over an existing file"), as on most shares.
int Rename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0) return -EINVAL;
    return ::rename(Real(from).c_str(), Real(to).c_str()) == 0 ? 0 : Fail();
}

int Link(const char*, const char*) {
    return -EPERM;
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info* fi) {
    const int r = fi ? ::fchmod(static_cast<int>(fi->fh), mode) : ::chmod(Real(path).c_str(), mode);
    return r == 0 ? 0 : Fail();
}

int ChangeOwner(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    const int r = fi ? ::fchown(static_cast<int>(fi->fh), uid, gid) : ::lchown(Real(path).c_str(), uid, gid);
    return r == 0 ? 0 : Fail();
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    const int r = fi ? ::ftruncate(static_cast<int>(fi->fh), size) : ::truncate(Real(path).c_str(), size);
    return r == 0 ? 0 : Fail();
}

int SetTimes(const char* path, const timespec tv[2], fuse_file_info* fi) {
    const int r = fi ? ::futimens(static_cast<int>(fi->fh), tv)
                     : ::utimensat(AT_FDCWD, Real(path).c_str(), tv, AT_SYMLINK_NOFOLLOW);
    return r == 0 ? 0 : Fail();
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = ::open(Real(path).c_str(), fi->flags | O_CLOEXEC, mode);
    if (fd < 0) return Fail();
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    const int fd = ::open(Real(path).c_str(), fi->flags | O_CLOEXEC);
    if (fd < 0) return Fail();
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? Fail() : static_cast<int>(n);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? Fail() : static_cast<int>(n);
}

int StatFs(const char* path, struct statvfs* st) {
    return ::statvfs(Real(path).c_str(), st) == 0 ? 0 : Fail();
}

int Release(const char*, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int Sync(const char*, int dataOnly, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    return (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0 ? 0 : Fail();
}

int Allocate(const char*, int mode, off_t offset, off_t length, fuse_file_info* fi) {
    return ::fallocate(static_cast<int>(fi->fh), mode, offset, length) == 0 ? 0 : Fail();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <mount point> [fuse options]\n", argv[0]);
        return 2;
    }
    char resolved[PATH_MAX];
    if (!::realpath(argv[1], resolved)) {
        std::perror(argv[1]);
        return 2;
    }
    g_root = resolved;
    // A test killed before it could unmount takes its file system with it.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) return 1;
    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.readlink = ReadLink;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.releasedir = ReleaseDir;
    ops.mkdir = MakeDir;
    ops.unlink = Unlink;
    ops.rmdir = RemoveDir;
    ops.symlink = SymLink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = ChangeMode;
    ops.chown = ChangeOwner;
    ops.truncate = Truncate;
    ops.utimens = SetTimes;
    ops.create = Create;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.release = Release;
    ops.fsync = Sync;
    ops.fallocate = Allocate;
    // The arguments fuse reads: the program, the mount point, the foreground flag, the rest.
    std::vector<char*> args = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-o"),
                               const_cast<char*>("auto_unmount,max_threads=16")};
    for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
