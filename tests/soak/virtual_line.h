// The simulated logger in the same process as the link, on one virtual clock. The program and
// the simulator run on two threads that take turns: the simulator runs only while the program
// waits, until it must wait itself (for a byte, or for its clock). Time moves only when the
// program's tick loop or sleeper moves it, so an exchange that takes minutes on the line takes
// milliseconds here and ends the same way on every run of the same seed. The simulator keeps
// its own time within the program's: it wakes at the moment its wait ended (the byte's arrival,
// its deadline), not at the program's next tick, so what it writes goes out when a logger would
// write it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "loggersim/sim_port.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/sleeper.h"

namespace soak {

class VirtualLine {
public:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t kWallStartMs = 1'765'000'000'000LL;
    static constexpr std::size_t kInputBufferBytes = 64 * 1024;

    std::int64_t NowMicros() const { return nowUs_; }
    // The simulator's own time: never ahead of the program's.
    std::int64_t SimNowMicros() const { return simNowUs_; }

    // ---- the program's side ----

    // Moves time on and lets the simulator catch up.
    void AdvanceTo(std::int64_t us) {
        if (us > nowUs_) nowUs_ = us;
        RunSim();
    }
    // Runs the simulator until it waits for something that has not come yet.
    void RunSim() {
        std::unique_lock l(m_);
        while (simAlive_ && SimReady()) {
            simTurn_ = true;
            cv_.notify_all();
            cv_.wait(l, [&] { return !simTurn_; });
        }
    }
    void ProgramWrite(const std::uint8_t* data, int count) {
        for (int i = 0; i < count; ++i) {
            toSimDue_ = std::max(toSimDue_, nowUs_) + byteUs_;
            toSim_.emplace_back(toSimDue_, data[i]);
        }
        written_ += count;
    }
    // Bytes the program wrote that are still leaving its port.
    int ProgramOutputPending() const {
        int n = 0;
        for (auto it = toSim_.rbegin(); it != toSim_.rend() && it->first > nowUs_; ++it) ++n;
        return n;
    }
    int ProgramRead(std::uint8_t* buffer, int max) {
        int n = 0;
        while (n < max && !toProgram_.empty() && toProgram_.front().first <= nowUs_) {
            buffer[n++] = toProgram_.front().second;
            toProgram_.pop_front();
        }
        read_ += n;
        return n;
    }
    void PurgeInput() {
        while (!toProgram_.empty() && toProgram_.front().first <= nowUs_) toProgram_.pop_front();
    }
    void SetBaud(std::int32_t baud) { byteUs_ = baud > 0 ? 10'000'000 / baud : 0; }
    // The program's DTR: on while its port is open and it has not switched DTR off.
    void SetProgramDtr(bool on) {
        programDtr_ = on;
        if (!on) dtrDropSeen_ = true;
    }

    // Starts the simulator's loop on its own thread; it runs only in its turns.
    template <typename Loop>
    void StartSim(Loop loop) {
        simAlive_ = true;
        simDeadlineUs_ = 0;
        sim_ = std::thread([this, loop]() mutable {
            {
                std::unique_lock l(m_);
                cv_.wait(l, [&] { return simTurn_; });
            }
            loop();
            std::unique_lock l(m_);
            simAlive_ = false;
            simTurn_ = false;
            cv_.notify_all();
        });
        RunSim();
    }
    // Ends the simulator: every wait of it returns at once and its loop sees Stopping().
    void StopSim() {
        stopping_ = true;
        RunSim();
        if (sim_.joinable()) sim_.join();
    }

    // ---- the simulator's side (called on its thread, in its turn) ----

    bool Stopping() const { return stopping_; }
    bool SimRead(std::uint8_t& b, int timeoutMs) {
        const std::int64_t deadline = simNowUs_ + static_cast<std::int64_t>(timeoutMs) * 1000;
        for (;;) {
            if (stopping_) return false;
            const std::int64_t until = std::min(nowUs_, deadline);
            if (!toSim_.empty() && toSim_.front().first <= until) {
                simNowUs_ = std::max(simNowUs_, toSim_.front().first);
                lastInputUs_ = simNowUs_;
                b = toSim_.front().second;
                toSim_.pop_front();
                return true;
            }
            if (nowUs_ >= deadline) {
                simNowUs_ = std::max(simNowUs_, deadline);
                return false;
            }
            SimWait(true, deadline);
        }
    }
    void SimWrite(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) {
            toProgramDue_ = std::max(toProgramDue_, simNowUs_) + byteUs_;
            // A program that stops reading loses what its input buffer cannot hold; the bytes
            // still take their time on the line.
            if (toProgram_.size() < kInputBufferBytes) toProgram_.emplace_back(toProgramDue_, b);
        }
        // The logger's output goes out at the line's speed: it is busy until the last byte left.
        SimSleepUntil(toProgramDue_);
    }
    void SimSleepUntil(std::int64_t us) {
        while (!stopping_ && nowUs_ < us) SimWait(false, us);
        if (!stopping_) simNowUs_ = std::max(simNowUs_, us);
    }

    std::int64_t LastInputMicros() const { return lastInputUs_; }
    // Whether DTR is off, or went off since the last call.
    bool TakeDtrDrop() { return std::exchange(dtrDropSeen_, false) || !programDtr_; }
    std::int64_t BytesWritten() const { return written_; }
    std::int64_t BytesRead() const { return read_; }

private:
    // Called with the lock held.
    bool SimReady() const {
        if (stopping_ || nowUs_ >= simDeadlineUs_) return true;
        return simWantsInput_ && !toSim_.empty() && toSim_.front().first <= nowUs_;
    }
    void SimWait(bool wantsInput, std::int64_t deadline) {
        std::unique_lock l(m_);
        simWantsInput_ = wantsInput;
        simDeadlineUs_ = deadline;
        simTurn_ = false;
        cv_.notify_all();
        cv_.wait(l, [&] { return simTurn_; });
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool simTurn_ = false;
    bool simAlive_ = false;
    bool stopping_ = false;
    bool simWantsInput_ = false;
    std::int64_t simDeadlineUs_ = kNever;
    std::thread sim_;

    std::int64_t nowUs_ = 0;
    std::int64_t simNowUs_ = 0;
    std::int64_t lastInputUs_ = 0;
    std::int64_t byteUs_ = 87;
    std::deque<std::pair<std::int64_t, std::uint8_t>> toSim_, toProgram_;
    std::int64_t toSimDue_ = 0, toProgramDue_ = 0;
    std::int64_t written_ = 0, read_ = 0;
    bool programDtr_ = false;
    bool dtrDropSeen_ = false;
};

// The line as the simulated logger sees it.
class SimSide final : public sim::SimLine {
public:
    explicit SimSide(VirtualLine& line) : line_(line) {}
    bool Read(std::uint8_t& b, int timeoutMs) override { return line_.SimRead(b, timeoutMs); }
    void Write(std::span<const std::uint8_t> bytes) override { line_.SimWrite(bytes); }
    bool Online() const override { return !line_.Stopping(); }
    std::int64_t LastInputMicros() const override { return line_.LastInputMicros(); }
    bool DtrDropped() override { return line_.TakeDtrDrop(); }

private:
    VirtualLine& line_;
};

// The line as the program's serial port.
class ProgramPort final : public vt::ISerialPort {
public:
    explicit ProgramPort(VirtualLine& line) : line_(line) {}
    ~ProgramPort() override {
        if (open_) line_.SetProgramDtr(false);
    }
    // Opening a port raises DTR; closing it drops DTR.
    int Open(int) override {
        open_ = true;
        line_.SetProgramDtr(true);
        return 0;
    }
    int Close() override {
        open_ = false;
        line_.SetProgramDtr(false);
        ++closes;
        return 0;
    }
    bool IsOpen() const override { return open_; }
    int Configure(const vt::LineSettings& s) override {
        line_.SetBaud(s.baud);
        return 0;
    }
    int SetDtr(bool on) override {
        line_.SetProgramDtr(open_ && on);
        return 0;
    }
    int Write(const std::uint8_t* data, int count) override {
        if (!open_) return -1;
        line_.ProgramWrite(data, count);
        return count;
    }
    int Read(std::uint8_t* buffer, int max) override { return open_ ? line_.ProgramRead(buffer, max) : 0; }
    int OutputPending() override { return open_ ? line_.ProgramOutputPending() : 0; }
    void ClearErrors() override {}
    void Purge() override { line_.PurgeInput(); }
    std::string DevicePath() const override { return open_ ? "virtual" : ""; }

    int closes = 0;

private:
    VirtualLine& line_;
    bool open_ = false;
};

class VirtualClock final : public vt::IClock {
public:
    explicit VirtualClock(const VirtualLine& line) : line_(line) {}
    std::int64_t NowMillis() const override { return VirtualLine::kWallStartMs + MonotonicMillis(); }
    std::int64_t MonotonicMillis() const override { return line_.NowMicros() / 1000; }

private:
    const VirtualLine& line_;
};

class VirtualSleeper final : public vt::ISleeper {
public:
    explicit VirtualSleeper(VirtualLine& line) : line_(line) {}
    void SleepMillis(std::int64_t ms) override {
        if (ms > 0) line_.AdvanceTo(line_.NowMicros() + ms * 1000);
    }

private:
    VirtualLine& line_;
};

// The simulator's clock functions, on the line of the exchange that runs.
VirtualLine*& CurrentLine();

}  // namespace soak
