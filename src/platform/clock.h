// The program's one source of time. Nothing else reads the wall clock or the monotonic clock,
// so tests run on a fake clock that they advance themselves.
#pragma once

#include <cstdint>
#include <ctime>

namespace vt {

class IClock {
public:
    virtual ~IClock() = default;
    // Wall clock: milliseconds since 1 January 1970 UTC.
    virtual std::int64_t NowMillis() const = 0;
    // Monotonic clock in milliseconds from an arbitrary start; used for every wait (a change
    // of the system time neither stalls nor aborts a wait).
    virtual std::int64_t MonotonicMillis() const = 0;

    std::int64_t NowSeconds() const;
    // Broken-down local time of the wall clock (the process's TZ).
    std::tm LocalNow() const;
};

class RealClock final : public IClock {
public:
    std::int64_t NowMillis() const override;
    std::int64_t MonotonicMillis() const override;
};

// A clock that moves only when told to. Wall and monotonic time advance together.
class FakeClock final : public IClock {
public:
    explicit FakeClock(std::int64_t wallMillis = 1'700'000'000'000LL) : wall_(wallMillis) {}
    std::int64_t NowMillis() const override { return wall_; }
    std::int64_t MonotonicMillis() const override { return mono_; }
    void Advance(std::int64_t ms) {
        wall_ += ms;
        mono_ += ms;
    }
    // Changes the wall clock alone, as a user setting the system time would.
    void SetWall(std::int64_t wallMillis) { wall_ = wallMillis; }

private:
    std::int64_t wall_;
    std::int64_t mono_ = 0;
};

// Local time of a time_t in the process's zone (thread-safe wrapper of localtime_r).
std::tm LocalTime(std::int64_t seconds);
std::tm UtcTime(std::int64_t seconds);

}  // namespace vt
