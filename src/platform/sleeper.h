// Waiting without burning the processor. Real waits sleep on the monotonic clock; the fake
// one advances a fake clock and records what was asked, so tests never wait for real.
#pragma once

#include <cstdint>
#include <vector>

namespace vt {

class FakeClock;

class ISleeper {
public:
    virtual ~ISleeper() = default;
    virtual void SleepMillis(std::int64_t ms) = 0;
};

class RealSleeper final : public ISleeper {
public:
    void SleepMillis(std::int64_t ms) override;
};

class FakeSleeper final : public ISleeper {
public:
    explicit FakeSleeper(FakeClock* clock = nullptr) : clock_(clock) {}
    void SleepMillis(std::int64_t ms) override;
    const std::vector<std::int64_t>& Sleeps() const { return sleeps_; }
    std::int64_t TotalMillis() const;

private:
    FakeClock* clock_;
    std::vector<std::int64_t> sleeps_;
};

}  // namespace vt
