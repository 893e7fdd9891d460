// Runs the simulated logger as a child process for one test and talks to its pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The simulator's executable: the one built beside the tests unless set otherwise.
inline std::string& SimExecutable() {
#ifdef VT_LOGGERSIM
    static std::string path = VT_LOGGERSIM;
#else
    static std::string path;
#endif
    return path;
}

// The options that make the simulated logger stand for a site: its information block holds
// the site id of the zone and the location.
inline std::vector<std::string> SiteArgs(const std::string& zone, const std::string& location) {
    return {"--zone", zone, "--location", location};
}

class SimProcess {
public:
    // Starts loggersim with the arguments; Path() is empty when it did not start.
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& Path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string path_;
};

// The slave side of the simulator's terminal, raw, for tests that speak to it byte by byte.
class RawTerminal {
public:
    explicit RawTerminal(const std::string& path);
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Write(const std::string& bytes);
    void Write(const std::vector<std::uint8_t>& bytes);
    // Everything that arrives until quietMs pass with nothing new (or maxMs in all).
    std::string ReadUntilQuiet(int quietMs, int maxMs = 10000);
    // Bytes until the text contains `until`, or the time-out; the text read so far.
    std::string ReadUntil(const std::string& until, int timeoutMs);

private:
    int fd_ = -1;
};

// ---- definitions ----

namespace detail {

inline std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace detail

inline SimProcess::SimProcess(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> all{SimExecutable()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const int rc = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        close(out[0]);
        return;
    }
    // The first line is the terminal's path.
    const std::int64_t deadline = detail::NowMs() + 5000;
    std::string line;
    char c = 0;
    while (detail::NowMs() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        if (read(out[0], &c, 1) != 1) break;
        if (c == '\n') {
            path_ = line;
            break;
        }
        line += c;
    }
    close(out[0]);
}

inline SimProcess::~SimProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

inline RawTerminal::RawTerminal(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
}

inline RawTerminal::~RawTerminal() {
    if (fd_ >= 0) close(fd_);
}

inline void RawTerminal::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(fd_, bytes.data() + done, bytes.size() - done);
        if (w > 0)
            done += static_cast<std::size_t>(w);
        else {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 50);
        }
    }
}

inline void RawTerminal::Write(const std::vector<std::uint8_t>& bytes) {
    Write(std::string(bytes.begin(), bytes.end()));
}

inline std::string RawTerminal::ReadUntilQuiet(int quietMs, int maxMs) {
    std::string out;
    const std::int64_t end = detail::NowMs() + maxMs;
    std::int64_t quietEnd = detail::NowMs() + quietMs;
    while (detail::NowMs() < quietEnd && detail::NowMs() < end) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            quietEnd = detail::NowMs() + quietMs;
        }
    }
    return out;
}

inline std::string RawTerminal::ReadUntil(const std::string& until, int timeoutMs) {
    std::string out;
    const std::int64_t end = detail::NowMs() + timeoutMs;
    while (detail::NowMs() < end && out.find(until) == std::string::npos) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace e2e
