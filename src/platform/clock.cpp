/*
 * Turns any clock's milliseconds into whole seconds and local time, and reads the system and
 * steady clocks for the real clock.
 */
#include "platform/clock.h"

#include <chrono>

namespace vt {

std::int64_t IClock::NowSeconds() const {
    std::int64_t ms = NowMillis();
    // Rounds down, not toward zero: -1500 ms gives -((1500 + 999) / 1000) = -2 seconds, so an
    // instant before 1970 falls in its earlier second.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::tm IClock::LocalNow() const {
    return LocalTime(NowSeconds());
}

std::int64_t RealClock::NowMillis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t RealClock::MonotonicMillis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm LocalTime(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::tm UtcTime(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
}

}  // namespace vt
