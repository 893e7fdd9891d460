// The change a test makes to a downloaded configuration before it uploads it, and the levels
// that show it. Shared by the upload tests and the soak run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "logger/alarm_config.h"

namespace e2e {

inline bool IsMemoryLoggerType(std::uint8_t type) {
    return type == 14 || type == 15;
}

// A level of channel 1 a few raw steps away from `value` (down where up would overflow), so
// that it fits whatever the channel's scaling.
inline float RawStepsAway(CAlarmConfig& m, float value, int steps) {
    std::int16_t raw = 0;
    m.EncodeValue(0, value, &raw);
    const int next = raw + steps < 32767 ? raw + steps : raw - steps;
    return m.RawToValue(0, static_cast<std::int16_t>(next));
}

// The changes an upload carries: a level of channel 1 for every family; a telephone number and
// the short comment for the loggers that keep them; an alarm entry's counts for memory loggers.
inline void Change(CAlarmConfig& m) {
    // New levels a few raw steps from the old ones, so that they fit whatever the scaling.
    AlarmLevels* l = m.GetAlarmLevels(0);
    const auto moved = [&m](float value, int steps) { return RawStepsAway(m, value, steps); };
    l->upper = moved(l->upper, 7);
    l->lower = moved(l->lower, 3);
    l->minimumNight = moved(l->minimumNight, 5);
    if (IsMemoryLoggerType(m.GetLoggerType())) {
        // A logger of these types keeps levels in the records of its enabled entries.
        m.SetAlarmEnabled(0, 1);
        m.SetAlarmType(0, 4);
        m.SetAlarmChannel(0, 0, CAlarmConfig::kNarrowMode);
        m.SetAlarmPersistence(0, 3);
        m.SetAlarmOutOf(0, 5);
        return;
    }
    ASSERT_TRUE(m.SetTelephoneNumber(0, "0123456789"));
    std::memcpy(m.GetShortComment(), "PUMP HOUSE 7   ", 16);
}

// The levels of channel 1 as the logger holds them: raw 16-bit values.
inline std::vector<std::int16_t> RawLevels(CAlarmConfig& m) {
    const std::int16_t* raw = m.EncodeAlarmLevels(0);
    if (!raw) return {};
    return {raw[0], raw[1], raw[2]};
}

}  // namespace e2e
