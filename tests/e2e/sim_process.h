// Runs the simulated logger as a child process for one test and talks to its pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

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

}  // namespace e2e
