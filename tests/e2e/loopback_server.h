// Servers on 127.0.0.1 that a test starts and stops: the Python HTTP(S) and FTP servers of
// tests/e2e/servers (each prints "PORT <n>" once it listens on a free port) and tinyproxy on a
// free port. Every wait is bounded; the destructor stops the process it started.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The Debian Python, which has pyftpdlib.
inline const char* kPython = "/usr/bin/python3";

inline std::string ServerScript(const char* name) {
    return std::string(VT_SOURCE_DIR) + "/tests/e2e/servers/" + name;
}

inline std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A port on 127.0.0.1 that was free a moment ago.
inline int FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

inline bool AcceptsConnections(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

class LoopbackServer {
public:
    // Starts argv. With `knownPort` 0 the port is read from the server's "PORT <n>" line;
    // otherwise the server is ready once that port accepts connections. Port() is 0 when the
    // server did not come up within thirty seconds (a loaded machine starts Python slowly).
    explicit LoopbackServer(std::vector<std::string> argv, int knownPort = 0) {
        int out[2];
        if (::pipe(out) != 0) return;
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const int rc = ::posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        const std::int64_t deadline = SteadyMs() + 30000;
        if (knownPort) {
            while (SteadyMs() < deadline && !AcceptsConnections(knownPort))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (AcceptsConnections(knownPort)) port_ = knownPort;
        } else {
            std::string line;
            char c = 0;
            while (SteadyMs() < deadline) {
                pollfd p{out[0], POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) continue;
                if (::read(out[0], &c, 1) != 1) break;
                if (c == '\n') break;
                line += c;
            }
            if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
        }
        ::close(out[0]);
    }
    ~LoopbackServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const std::int64_t deadline = SteadyMs() + 3000;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (SteadyMs() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace e2e
