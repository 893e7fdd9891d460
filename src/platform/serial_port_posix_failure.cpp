#include "platform/serial_port_posix_failure.h"

#include <dirent.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/path.h"

namespace vt {

namespace {

std::string UserName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    if (const group* gr = ::getgrgid(gid)) return gr->gr_name;
    return std::to_string(gid);
}

// Whether this process has group `gid` (as its own or a supplementary group).
bool ProcessHasGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether the account of `uid` has group `gid` (its primary group, or listed as a member).
bool AccountHasGroup(uid_t uid, gid_t gid) {
    const passwd* pw = ::getpwuid(uid);
    if (!pw) return false;
    if (pw->pw_gid == gid) return true;
    const std::string name = pw->pw_name;
    const group* gr = ::getgrgid(gid);
    if (!gr) return false;
    for (char** member = gr->gr_mem; member && *member; ++member)
        if (name == *member) return true;
    return false;
}

std::string ReadFirstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A process other than this one with a descriptor of the character device `rdev` open, found
// among the descriptors the user may see; 0 when none is seen.
int DescriptorHolder(const std::string& procRoot, dev_t rdev) {
    const int self = static_cast<int>(::getpid());
    DIR* proc = ::opendir(procRoot.c_str());
    if (!proc) return 0;
    int found = 0;
    while (const dirent* e = ::readdir(proc)) {
        if (!AllDigits(e->d_name)) continue;
        const int pid = std::atoi(e->d_name);
        if (pid == self) continue;
        const std::string fdDir = procRoot + "/" + e->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds) continue;  // another user's process
        while (const dirent* f = ::readdir(fds)) {
            if (!AllDigits(f->d_name)) continue;
            struct stat st {};
            if (::stat((fdDir + "/" + f->d_name).c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
                st.st_rdev == rdev) {
                found = pid;
                break;
            }
        }
        ::closedir(fds);
        if (found) break;
    }
    ::closedir(proc);
    return found;
}

// Where a link of the ports folder leads as the user chose it (its first target, the stable
// name), or empty for a path that is not a link.
std::string LinkTarget(const std::string& path) {
    std::array<char, PATH_MAX> buf{};
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    std::string target(buf.data(), static_cast<std::size_t>(n));
    return target.front() == '/' ? target : path::Join(path::Folder(path), target);
}

}  // namespace

int LockHolderFromLocks(std::string_view locks, unsigned major, unsigned minor, unsigned long inode,
                        int self) {
    // Lines read "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; a waiter's line has "->"
    // after its number and holds nothing.
    std::istringstream in{std::string(locks)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pidText, file;
        if (!(fields >> number >> kind) || kind == "->") continue;
        if (!(fields >> mode >> access >> pidText >> file)) continue;
        int pid = 0;
        const auto [pidEnd, pidError] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
        if (pidError != std::errc() || pidEnd != pidText.data() + pidText.size() || pid <= 0 || pid == self)
            continue;
        // The file: major and minor of its file system in hexadecimal, then the inode in decimal.
        unsigned maj = 0, min = 0;
        unsigned long ino = 0;
        const char* p = file.data();
        const char* end = p + file.size();
        auto r1 = std::from_chars(p, end, maj, 16);
        if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ':') continue;
        auto r2 = std::from_chars(r1.ptr + 1, end, min, 16);
        if (r2.ec != std::errc() || r2.ptr == end || *r2.ptr != ':') continue;
        auto r3 = std::from_chars(r2.ptr + 1, end, ino, 10);
        if (r3.ec != std::errc() || r3.ptr != end) continue;
        if (maj == major && min == minor && ino == inode) return pid;
    }
    return 0;
}

PortOpenFailure ExplainOpenFailure(const std::string& path, int err, bool heldByLock,
                                   const std::string& procRoot) {
    PortOpenFailure f;
    const std::string target = LinkTarget(path);
    f.linked = !target.empty();
    f.device = f.linked ? target : path;
    char resolvedBuf[PATH_MAX];
    const bool resolves = ::realpath(path.c_str(), resolvedBuf) != nullptr;
    const std::string node = resolves ? std::string(resolvedBuf) : f.device;
    if (resolves) f.device = node;

    if (!heldByLock && (err == ENOENT || err == ENXIO || err == ENODEV || err == ENOTDIR)) {
        f.cause = PortOpenCause::NotThere;
        return f;
    }
    struct stat st {};
    const bool known = ::stat(node.c_str(), &st) == 0;
    if (!heldByLock && (err == EACCES || err == EPERM)) {
        f.cause = PortOpenCause::NoPermission;
        f.user = UserName(::geteuid());
        if (known) {
            f.owner = UserName(st.st_uid);
            f.group = GroupName(st.st_gid);
            f.groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP) && st.st_gid != 0;
            f.groupPendingLogon = !ProcessHasGroup(st.st_gid) && AccountHasGroup(::geteuid(), st.st_gid);
        }
        return f;
    }
    if (heldByLock || err == EBUSY) {
        f.cause = PortOpenCause::InUse;
        if (!known) return f;
        std::ifstream locksFile(procRoot + "/locks");
        std::stringstream locks;
        locks << locksFile.rdbuf();
        int pid = LockHolderFromLocks(locks.str(), ::major(st.st_dev), ::minor(st.st_dev),
                                      static_cast<unsigned long>(st.st_ino), static_cast<int>(::getpid()));
        if (pid == 0 && S_ISCHR(st.st_mode)) pid = DescriptorHolder(procRoot, st.st_rdev);
        if (pid != 0) {
            f.holderPid = pid;
            f.holder = ReadFirstLine(procRoot + "/" + std::to_string(pid) + "/comm");
        }
        return f;
    }
    return f;
}

}  // namespace vt
