#include "platform/sleeper.h"

#include <chrono>
#include <numeric>
#include <thread>

#include "platform/clock.h"

namespace vt {

void RealSleeper::SleepMillis(std::int64_t ms) {
    if (ms <= 0) return;
    // sleep_until on the steady clock: wakes late rather than early, immune to clock changes.
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

void FakeSleeper::SleepMillis(std::int64_t ms) {
    sleeps_.push_back(ms);
    if (clock_ && ms > 0) clock_->Advance(ms);
}

std::int64_t FakeSleeper::TotalMillis() const {
    return std::accumulate(sleeps_.begin(), sleeps_.end(), std::int64_t{0});
}

}  // namespace vt
