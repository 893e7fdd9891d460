/*
 * Time and sleeps use CLOCK_MONOTONIC, so changes to the wall clock do not disturb pacing or
 * time-outs.
 */
#include "sim_clock.h"

#include <cerrno>
#include <ctime>

namespace sim {

std::int64_t NowMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

void SleepUntilMicros(std::int64_t deadline) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / 1'000'000);
    ts.tv_nsec = static_cast<long>(deadline % 1'000'000) * 1000;
    // An absolute deadline lets a sleep cut short by a signal resume without drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace sim
