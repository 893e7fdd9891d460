// A packet network's PAD in front of the loggers, as a caller on the line sees it. In command
// mode it reads service requests ending with CR: an address calls a logger ("COM" when one
// answers that address, a clear with cause 13 when none does), "CLR" clears the call ("CLR
// CONF"), anything else is an error ("ERR"). In data mode it passes bytes through until a
// lone DLE, framed by silence, recalls it: it answers with its prompt "*" and takes service
// requests again.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "pty_line.h"
#include "sim_port.h"

namespace sim {

class PadNetwork final : public SimPort {
public:
    // Chooses the logger for a called address; false when none answers it.
    using CallHandler = std::function<bool(const std::string& address)>;

    PadNetwork(PtyLine& line, CallHandler call) : line_(line), call_(std::move(call)) {}

    // Reads and answers service requests until a call connects or the time-out passes.
    void ServeCommandMode(int timeoutMs);
    bool InDataMode() const { return dataMode_; }

    bool Read(std::uint8_t& b, int timeoutMs) override;
    void Write(std::span<const std::uint8_t> bytes) override { line_.Write(bytes); }
    bool Online() const override { return dataMode_; }

    static constexpr int kNotObtainable = 13;   // clear cause of an address nobody answers
    static constexpr int kRecallGuardMs = 400;  // silence before and after the recall DLE

private:
    void RunRequest(const std::string& request);
    void SendText(const std::string& text);

    PtyLine& line_;
    CallHandler call_;
    bool dataMode_ = false;
    bool connected_ = false;
    std::string request_;
    std::deque<std::uint8_t> pending_;  // a byte read while checking for a recall
};

}  // namespace sim
