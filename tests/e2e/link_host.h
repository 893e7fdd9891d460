// The link engine driven as the program drives it, but from a test: the real serial port on
// the simulator's terminal, the real clock and sleeper, and a loop that delivers the engine's
// tick at the interval it asks for until the request reports its end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "link/logger_connection.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/serial_port_posix.h"
#include "platform/sleeper.h"

namespace e2e {

// Counts the bytes that cross the port in each direction (for the timing figures).
class CountingPort final : public vt::ISerialPort {
public:
    explicit CountingPort(std::unique_ptr<vt::ISerialPort> inner) : inner_(std::move(inner)) {}
    int Open(int portIndex) override { return inner_->Open(portIndex); }
    int Close() override { return inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    int Configure(const vt::LineSettings& line) override { return inner_->Configure(line); }
    int SetDtr(bool on) override { return inner_->SetDtr(on); }
    int Write(const std::uint8_t* data, int count) override {
        const int n = inner_->Write(data, count);
        if (n > 0) written += n;
        return n;
    }
    int Read(std::uint8_t* buffer, int max) override {
        const int n = inner_->Read(buffer, max);
        if (n > 0) read += n;
        return n;
    }
    void ClearErrors() override { inner_->ClearErrors(); }
    void Purge() override { inner_->Purge(); }
    std::string DevicePath() const override { return inner_->DevicePath(); }
    vt::ISerialPort& Inner() { return *inner_; }

    std::int64_t written = 0;
    std::int64_t read = 0;

private:
    std::unique_ptr<vt::ISerialPort> inner_;
};

// The real clock and sleeper; they hold no state, so one of each serves every link.
inline vt::RealClock g_realClock;
inline vt::RealSleeper g_realSleeper;

class LinkHost final : public CBasicLinkHost, public CLoggerConnection {
public:
    // replyTimeoutSeconds replaces the link kind's reply and AT-command time-outs, so that a
    // silent peer ends a request within a few seconds.
    // The sleeper paces the link's bytes and guard times (the real one unless given).
    LinkHost(std::uint8_t linkKind, int replyTimeoutSeconds, vt::ISleeper* sleeper = nullptr)
        : CLoggerConnection(linkKind, static_cast<ILinkHost&>(*this),
                            std::make_unique<CountingPort>(std::make_unique<vt::PosixSerialPort>()),
                            &g_realClock, sleeper ? sleeper : &g_realSleeper) {
        firstTimeout_ = secondTimeout_ = thirdTimeout_ = atTimeout_ = replyTimeoutSeconds;
    }

    void ResumeTicks() override { ticking_ = true; }
    void PauseTicks() override { ticking_ = false; }
    void SetTickInterval(int ms) override { intervalMs_ = ms; }
    int OnSessionDone() override {
        const int r = CLoggerConnection::OnSessionDone();
        done_ = true;
        return r;
    }

    // Call before starting a request.
    void Arm() { done_ = false; }
    // Ticks until the request (or chain of requests) reports; false when maxMs passed first.
    // With cancelAtTick, the caller asks to cancel after that many ticks of this run.
    bool RunUntilDone(int maxMs, int cancelAtTick = -1) {
        int ran = 0;
        const std::int64_t start = g_realClock.MonotonicMillis();
        // A periodic timer: ticks fall due at fixed intervals; one that falls due while a tick
        // still runs is delivered as soon as it returns (missed ones are not piled up).
        std::int64_t due = start + intervalMs_;
        while (!done_) {
            const std::int64_t now = g_realClock.MonotonicMillis();
            if (now - start > maxMs) return false;
            if (due > now) g_realSleeper.SleepMillis(due - now);
            if (ticking_) {
                ++ticks_;
                if (++ran == cancelAtTick) RequestCancel();
                const std::int64_t t0 = g_realClock.MonotonicMillis();
                OnTick();
                longestTickMs_ = std::max(longestTickMs_, g_realClock.MonotonicMillis() - t0);
            }
            due = std::max(due + intervalMs_, g_realClock.MonotonicMillis());
        }
        return true;
    }
    int Ticks() const { return ticks_; }
    // The longest time one tick took to return (the host is blocked meanwhile).
    std::int64_t LongestTickMs() const { return longestTickMs_; }
    void ResetLongestTick() { longestTickMs_ = 0; }
    CountingPort& Counter() { return static_cast<CountingPort&>(Port()); }

private:
    bool ticking_ = false;
    bool done_ = false;
    int intervalMs_ = kTickMs;
    int ticks_ = 0;
    std::int64_t longestTickMs_ = 0;
};

}  // namespace e2e
