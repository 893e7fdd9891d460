// A Hayes modem in front of the loggers. In command mode it reads AT command lines (echoing
// them while echo is on) and answers with result words (V1) or digits (V0); a dial selects the
// logger whose number was dialled and answers CONNECT. In data mode it passes bytes through
// to the logger until it sees "+++" framed by the guard time (S12, in fiftieths of a second).
// When the program drops DTR (closes its port) the modem hangs up and goes back to command
// mode, as the factory setting &D2 has it; &D0 makes it ignore DTR.
// The modem is a device of its own: it hears the program whatever the logger does, also while
// the logger sends and does not read, and the guard time counts only the program's silence.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "sim_port.h"

namespace sim {

class ModemFront final : public SimPort {
public:
    // Chooses the logger for a dialled number; answers false when none answers that number.
    using DialHandler = std::function<bool(const std::string& number)>;

    ModemFront(SimLine& line, FaultPlan& faults, DialHandler dial, int dialMs);

    // Lines the modem sends after a dial is answered and before its CONNECT, in the order
    // given, as a modem does whose carrier, protocol or compression reports are on ("45",
    // "CARRIER 9600", "PROTOCOL: LAPM"). Each goes out as a result line of the modem's current
    // form: between line ends with result words on, ended by CR with digits.
    void SetReports(std::vector<std::string> lines) { reports_ = std::move(lines); }

    // Reads and answers command lines until the modem goes on-line or the time-out passes.
    void ServeCommandMode(int timeoutMs);
    // In a call and passing bytes on, as the modem stands (DTR is not looked at).
    bool InCallOnLine() const { return connected_ && dataMode_; }
    // In data mode (a call that DTR going off ended is left first).
    bool InDataMode() {
        WatchDtr();
        return dataMode_;
    }

    bool Read(std::uint8_t& b, int timeoutMs) override;
    // Out of data mode (the call ended, or the escape put the modem in command mode) what the
    // logger sends goes nowhere.
    void Write(std::span<const std::uint8_t> bytes) override;
    // The logger waits; the modem goes on hearing the program.
    void Pause(int ms) override;
    // On line while in data mode and the line itself is up (a logger that only sends, and so
    // never reads the escape, still stops when the line goes down).
    bool Online() const override { return dataMode_ && line_.Online(); }

private:
    enum Result : int { kOk = 0, kConnect = 1, kRing = 2, kNoCarrier = 3, kError = 4 };
    void Reset();
    // With --verbose: what the modem did, with the time.
    void Log(const std::string& what) const;
    // Hangs up when DTR went off during a call; true when it did.
    bool WatchDtr();
    void RunCommand(const std::string& line);
    void Answer(Result r);
    void SendText(const std::string& text);
    // A line of text as a result goes out: framed by line ends (V1) or ended by CR (V0).
    void SendResultLine(const std::string& text);
    // Enters data mode on a call; the guard time before an escape counts from the program's
    // last byte.
    void GoOnline();
    // Hears the program in data mode until `until` (microseconds): what is for the logger is
    // kept for its reads, an escape puts the modem in command mode. With `forLogger` it returns
    // as soon as a byte for the logger is there, and an escape already begun is decided first.
    void Listen(std::int64_t until, bool forLogger);
    // One byte from the program, arrived at `atUs`.
    void Take(std::uint8_t b, std::int64_t atUs);
    // Decides an escape begun, once a guard time has passed after its last '+' (at `nowUs`).
    void Settle(std::int64_t nowUs);
    // The '+' held as a possible escape are data after all.
    void ReleaseHeld();
    std::int64_t GuardMicros() const { return static_cast<std::int64_t>(sreg_[12]) * 20'000; }

    SimLine& line_;
    FaultPlan& faults_;
    DialHandler dial_;
    int dialMs_;
    bool echo_ = true;
    bool verbose_ = true;
    bool quiet_ = false;
    bool dataMode_ = false;
    bool connected_ = false;
    bool dropOnDtr_ = true;  // &D2 (and &D1, &D3): DTR going off ends the call; &D0: ignored
    std::vector<std::string> reports_;
    std::array<int, 100> sreg_{};
    std::string cmd_;
    std::deque<std::uint8_t> pending_;  // bytes heard on line, for the logger to read
    std::deque<std::uint8_t> command_;  // bytes heard after the call or data mode ended: commands
    int held_ = 0;                      // '+' heard that may be an escape
    std::int64_t heldAtUs_ = 0;         // when the last of them came
    std::int64_t lastHeardUs_ = 0;      // when the program's last byte came
};

}  // namespace sim
