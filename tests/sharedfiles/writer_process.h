// The shared-file writer (tests/sharedfiles/writer) as a child process of a test: started with
// its arguments, its report lines collected as they come, ended by SIGKILL at any instant or
// awaited. Several run at once; their reports are read as they come so that none blocks on a
// full pipe.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace shared_files {

inline std::string WriterExecutable() {
#ifdef VT_SHARED_FILE_WRITER
    return VT_SHARED_FILE_WRITER;
#else
    return {};
#endif
}

// A number from the environment, or `fallback` when it is not set (long runs by hand).
inline long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

class WriterProcess {
public:
    explicit WriterProcess(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<std::string> all = {WriterExecutable()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~WriterProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Reap();
        }
        if (out_ >= 0) ::close(out_);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool Started() const { return pid_ > 0 && out_ >= 0; }
    int Output() const { return out_; }
    bool Running() const { return pid_ > 0; }

    // Reads what has come; false once the report has ended (the process closed its output).
    bool ReadAvailable() {
        if (out_ < 0 || ended_) return false;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n > 0) {
                partial_.append(buffer, static_cast<std::size_t>(n));
                std::size_t nl;
                while ((nl = partial_.find('\n')) != std::string::npos) {
                    lines_.push_back(partial_.substr(0, nl));
                    partial_.erase(0, nl + 1);
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return true;
            ended_ = true;  // the end of the report: a line cut short by a kill is no report
            return false;
        }
    }

    // Waits until the writer says it is ready to write; false when it ended first.
    bool WaitReady() {
        while (!Ended()) {
            for (const std::string& l : lines_)
                if (l == "ready") return true;
            WaitForOutput(out_, 100);
            ReadAvailable();
        }
        return false;
    }

    // Kills the process at once and collects every line it wrote before it died.
    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        Finish();
    }
    // Waits for the process to end by itself, collecting its lines; its exit status.
    int Finish() {
        while (ReadAvailable()) WaitForOutput(out_, 100);
        return Reap();
    }

    bool Ended() const { return ended_; }
    const std::vector<std::string>& Lines() const { return lines_; }

    static void WaitForOutput(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, ms);
    }

private:
    int Reap() {
        int status = 0;
        while (pid_ > 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    bool ended_ = false;
    std::string partial_;
    std::vector<std::string> lines_;
};

// Reads the reports of every writer until the ones in `awaited` have ended; the others (a poller)
// are read meanwhile so that they never block.
inline void DrainUntilEnded(const std::vector<WriterProcess*>& all,
                            const std::vector<WriterProcess*>& awaited) {
    auto pending = [&] {
        for (WriterProcess* w : awaited)
            if (!w->Ended()) return true;
        return false;
    };
    while (pending()) {
        std::vector<pollfd> fds;
        for (WriterProcess* w : all)
            if (!w->Ended()) fds.push_back({w->Output(), POLLIN, 0});
        ::poll(fds.data(), fds.size(), 200);
        for (WriterProcess* w : all) w->ReadAvailable();
    }
}

inline std::int64_t NowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace shared_files
