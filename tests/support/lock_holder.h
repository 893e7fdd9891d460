// Another program that holds a suite file: a child process that opens the file and takes the
// lock the suite's programs take (an open file description lock over the whole file), then
// waits until it is released (killed). Only async-signal-safe calls run in the child, so it may
// be forked from a process with threads (a GUI test's toolkit).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vt_test {

class LockHolder {
public:
    enum Kind : short { kShared = F_RDLCK, kExclusive = F_WRLCK };

    // Returns once the child holds the lock; Holds() is false when it could not take it.
    explicit LockHolder(const std::string& path, Kind kind = kExclusive) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
            struct flock lock {};
            lock.l_type = kind;
            lock.l_whence = SEEK_SET;
            const char answer = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        holds_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        EXPECT_TRUE(holds_) << "the other program could not lock " << path;
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Holds() const { return holds_; }
    // Ends the other program, which lets the lock go.
    void Release() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        holds_ = false;
    }

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

}  // namespace vt_test
