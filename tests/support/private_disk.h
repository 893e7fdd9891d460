// A small disk of a test's own: a child process enters a private user and mount namespace,
// mounts a tmpfs of a given size on a folder (seen only by the child), drops every capability
// so that a folder's mode bits refuse it as they refuse a user, and runs the test's body there.
// Nothing of it reaches the rest of the machine: the mount ends with the child. The disk is
// filled to a chosen number of free pages with a filler file, so that a write runs out of room
// exactly where the test wants it to.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vt_test {

// What a run on a private disk gave.
struct PrivateDiskRun {
    bool ran = false;    // false: this machine gives no private namespaces; `report` says why
    int status = -1;     // the body's exit status; -1 when the child did not end normally
    std::string report;  // what the body wrote to its report descriptor
};

namespace private_disk_detail {

constexpr int kNoNamespace = 77;

inline bool WriteText(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

inline bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = WriteText(fd, text);
    return ::close(fd) == 0 && ok;
}

// In the child: the namespaces, the identity maps and the mount. An empty text, or why not.
inline std::string EnterPrivateDisk(const std::string& mountPoint, std::size_t bytes) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("no private user and mount namespace: ") + std::strerror(errno);
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return std::string("the namespace's identity cannot be mapped: ") + std::strerror(errno);
    // Mounts made here stay here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts cannot be made private: ") + std::strerror(errno);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("vt_test_disk", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return std::string("no tmpfs can be mounted in the namespace: ") + std::strerror(errno);
    return {};
}

// Drops every capability, so that the owner of a folder of mode 0555 may not add to it.
inline bool DropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, data) != 0) return false;
    __user_cap_data_struct now[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, now) != 0) return false;
    for (const auto& d : now)
        if (d.effective != 0 || d.permitted != 0) return false;
    return true;
}

}  // namespace private_disk_detail

// Runs `body` in a child process on a private tmpfs of `bytes` mounted at `mountPoint` (an
// existing empty folder), with no capabilities left. The body writes what it finds to the
// descriptor it is given; its result is the child's exit status.
inline PrivateDiskRun RunOnPrivateDisk(const std::string& mountPoint, std::size_t bytes,
                                       const std::function<int(int reportFd)>& body) {
    namespace d = private_disk_detail;
    PrivateDiskRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.ran = true;
        run.report = std::string("no pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string refused = d::EnterPrivateDisk(mountPoint, bytes);
        if (!refused.empty()) {
            d::WriteText(pipeFds[1], refused);
            ::_exit(d::kNoNamespace);
        }
        if (!d::DropCapabilities()) {
            d::WriteText(pipeFds[1], "the capabilities could not be dropped\n");
            ::_exit(1);
        }
        // _exit: the parent's exit handlers (and the leak checker) are not the child's to run.
        ::_exit(body(pipeFds[1]));
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        run.ran = true;
        run.report = std::string("no child process: ") + std::strerror(errno);
        return run;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ran = code != d::kNoNamespace;
    run.status = code;
    return run;
}

// What a body on a private disk saw, and what a log file held once it had run: one report.
struct SeenAndLogged {
    std::string seen;
    std::string logged;
};

namespace private_disk_detail {
inline constexpr std::string_view kLogMark = "-- log --\n";
}  // namespace private_disk_detail

// Sends what the body saw and the log's text to its report descriptor; the body's result (0
// when the report went whole).
inline int ReportSeenAndLogged(int reportFd, const std::string& seen, const std::string& logged) {
    return private_disk_detail::WriteText(reportFd,
                                          seen + std::string(private_disk_detail::kLogMark) + logged)
               ? 0
               : 1;
}

// The two parts of such a report; none when the report lacks them (the body ended before).
inline std::optional<SeenAndLogged> SplitSeenAndLogged(const std::string& report) {
    const std::size_t mark = report.find(private_disk_detail::kLogMark);
    if (mark == std::string::npos) return std::nullopt;
    return SeenAndLogged{report.substr(0, mark), report.substr(mark + private_disk_detail::kLogMark.size())};
}

// The free room of a private disk, set page by page through a filler file beside the files
// under test. Only for use inside the child of RunOnPrivateDisk.
class DiskFiller {
public:
    explicit DiskFiller(std::string mountPoint)
        : mountPoint_(std::move(mountPoint)),
          fd_(::open((mountPoint_ + "/filler").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~DiskFiller() {
        if (fd_ >= 0) ::close(fd_);
    }
    DiskFiller(const DiskFiller&) = delete;
    DiskFiller& operator=(const DiskFiller&) = delete;

    std::size_t PageSize() const { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

    // Grows or shrinks the filler until exactly `pages` pages of the disk are free. False
    // when the disk cannot be brought there.
    bool LeaveFreePages(std::size_t pages) {
        if (fd_ < 0) return false;
        const long long have = FreePages();
        if (have < 0) return false;
        const off_t page = static_cast<off_t>(PageSize());
        const off_t size = ::lseek(fd_, 0, SEEK_END);
        if (size < 0) return false;
        if (have > static_cast<long long>(pages)) {
            const off_t grow = static_cast<off_t>(have - static_cast<long long>(pages)) * page;
            if (::posix_fallocate(fd_, size, grow) != 0) return false;
        } else if (have < static_cast<long long>(pages)) {
            const off_t shrink = static_cast<off_t>(static_cast<long long>(pages) - have) * page;
            if (shrink > size || ::ftruncate(fd_, size - shrink) != 0) return false;
        }
        return FreePages() == static_cast<long long>(pages);
    }

    long long FreePages() const {
        struct statvfs st {};
        if (::statvfs(mountPoint_.c_str(), &st) != 0) return -1;
        return static_cast<long long>(st.f_bfree) * static_cast<long long>(st.f_frsize) /
               static_cast<long long>(PageSize());
    }

private:
    std::string mountPoint_;
    int fd_;
};

}  // namespace vt_test
