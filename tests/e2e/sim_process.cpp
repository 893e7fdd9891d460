/*
 * Starts the simulated logger as a child process with its standard output on a pipe, takes the
 * first line it prints as the path of its terminal, and stops it with SIGTERM on destruction.
 * RawTerminal opens that path raw and non-blocking. It writes by retrying until every byte is out,
 * and reads by polling in 10 ms steps until the line goes quiet or a given text appears.
 */
#include "e2e/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace e2e {
namespace {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& args) {
    // out[1] becomes the child's standard output; out[0] stays with the parent for reading.
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> all{VT_LOGGERSIM};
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
    // With the parent's write end closed, read returns 0 once the child closes its output, which
    // ends the wait below.
    close(out[1]);
    if (rc != 0) {
        // A pid of -1 makes the destructor skip kill and waitpid.
        pid_ = -1;
        close(out[0]);
        return;
    }
    // The first line is the terminal's path.
    const std::int64_t deadline = NowMs() + 5000;
    std::string line;
    char c = 0;
    while (NowMs() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        // End of file or an error stops the wait; path_ then stays empty, which is how a failed
        // start shows.
        if (read(out[0], &c, 1) != 1) break;
        if (c == '\n') {
            path_ = line;
            break;
        }
        line += c;
    }
    close(out[0]);
}

SimProcess::~SimProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

RawTerminal::RawTerminal(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    // Raw mode turns off echo, line editing and character translation, so bytes pass unchanged.
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
}

RawTerminal::~RawTerminal() {
    if (fd_ >= 0) close(fd_);
}

void RawTerminal::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(fd_, bytes.data() + done, bytes.size() - done);
        if (w > 0)
            done += static_cast<std::size_t>(w);
        else {
            // The descriptor is non-blocking, so a full buffer makes write fail; waiting up to 50
            // ms for room avoids a busy loop.
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 50);
        }
    }
}

void RawTerminal::Write(const std::vector<std::uint8_t>& bytes) {
    Write(std::string(bytes.begin(), bytes.end()));
}

std::string RawTerminal::ReadUntilQuiet(int quietMs, int maxMs) {
    std::string out;
    const std::int64_t end = NowMs() + maxMs;
    // Each arrival pushes quietEnd forward: with quietMs 200 the read ends 200 ms after the last
    // byte, or at maxMs.
    std::int64_t quietEnd = NowMs() + quietMs;
    while (NowMs() < quietEnd && NowMs() < end) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            quietEnd = NowMs() + quietMs;
        }
    }
    return out;
}

std::string RawTerminal::ReadUntil(const std::string& until, int timeoutMs) {
    std::string out;
    const std::int64_t end = NowMs() + timeoutMs;
    // The search covers all text read so far, so a match split across two reads is still found.
    while (NowMs() < end && out.find(until) == std::string::npos) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace e2e
