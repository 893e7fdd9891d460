// Monotonic time of the simulator in microseconds, and sleeping on it. The simulator paces its
// output at the byte time of a baud rate (87 microseconds at 115200), finer than the
// program's millisecond clock, so it keeps its own.
#pragma once

#include <cstdint>

namespace sim {

std::int64_t NowMicros();
void SleepUntilMicros(std::int64_t deadline);
inline void SleepMillis(std::int64_t ms) {
    SleepUntilMicros(NowMicros() + ms * 1000);
}

}  // namespace sim
