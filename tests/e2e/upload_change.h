// The change a test makes to a downloaded configuration before it uploads it, and the levels
// that show it. Shared by the upload tests and the soak run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "comms/comms_steps.h"
#include "logger/alarm_config.h"

namespace e2e {

inline bool IsMemoryLoggerType(std::uint8_t type) {
    return type == 14 || type == 15;
}

// A value of a channel a few raw steps away from `value` (down where up would overflow), so
// that it fits whatever the channel's scaling.
inline float RawStepsAway(CAlarmConfig& m, int channel, float value, int steps) {
    std::int16_t raw = 0;
    m.EncodeValue(channel, value, &raw);
    const int next = raw + steps < 32767 ? raw + steps : raw - steps;
    return m.RawToValue(channel, static_cast<std::int16_t>(next));
}
inline float RawStepsAway(CAlarmConfig& m, float value, int steps) {
    return RawStepsAway(m, 0, value, steps);
}

// Memory loggers keep a channel's profile in the area of a profile alarm on it: the entries
// Change() uses are picked so that no channel loses the profile alarm it has.
struct MemoryEntries {
    int level = 0;    // made a level alarm on channel 1
    int moved = 1;    // moved to the next channel
    int profile = 2;  // a profile alarm (the logger's own when it has one)
    int profileChannel = 1;
};

inline MemoryEntries PickMemoryEntries(CAlarmConfig& m, int channels) {
    const int n = m.GetAlarmCount();
    const auto first = [n](auto&& fits) {
        for (int i = 0; i < n; ++i)
            if (fits(i)) return i;
        return -1;
    };
    const auto profileAlarm = [&m](int i) { return m.IsAlarmEnabled(i) && m.GetAlarmType(i) == 3; };
    const auto disabled = [&m](int i) { return !m.IsAlarmEnabled(i); };
    MemoryEntries e;
    e.profile = first(profileAlarm);
    if (e.profile >= 0) {
        e.profileChannel = m.GetAlarmChannel(e.profile, CAlarmConfig::kNarrowMode);
    } else {
        e.profile = std::max(first(disabled), 0);
        e.profileChannel = 1 % channels;
    }
    // A channel keeps its levels only while an enabled level alarm watches it: the level entry
    // is one on channel 1 already, or one that watches nothing yet.
    e.level = first([&](int i) {
        return i != e.profile && !profileAlarm(i) && m.IsAlarmEnabled(i) &&
               m.GetAlarmChannel(i, CAlarmConfig::kNarrowMode) == 0;
    });
    if (e.level < 0) e.level = first([&](int i) { return i != e.profile && disabled(i); });
    if (e.level < 0) e.level = first([&](int i) { return i != e.profile; });
    e.moved = first([&](int i) { return i != e.profile && i != e.level && disabled(i); });
    if (e.moved < 0)
        e.moved = first([&](int i) { return i != e.profile && i != e.level && !profileAlarm(i); });
    return e;
}

// The changes an upload carries, for every family: the levels of channel 1, the channel of an
// alarm entry and one point of a profile; for the loggers that keep them also a telephone
// number and the short comment. Memory loggers keep levels in the records of their enabled
// entries and a channel's profile in the area of its profile alarm: one entry becomes a level
// alarm on channel 1 and one a profile alarm.
inline void Change(CAlarmConfig& m) {
    constexpr int kDayType = 1, kPoint = 5;
    const std::uint8_t type = static_cast<std::uint8_t>(m.GetLoggerType());
    const int channels = std::max(1, LoggerTypeChannelCount(type));
    const int narrow = UsesNarrowChannelField(type, &m.Image());

    AlarmLevels* l = m.GetAlarmLevels(0);
    l->upper = RawStepsAway(m, l->upper, 7);
    l->lower = RawStepsAway(m, l->lower, 3);
    l->minimumNight = RawStepsAway(m, l->minimumNight, 5);
    const auto move = [&](int entry) {
        m.SetAlarmChannel(entry, (m.GetAlarmChannel(entry, narrow) + 1) % channels, narrow);
    };

    if (IsMemoryLoggerType(type)) {
        const MemoryEntries e = PickMemoryEntries(m, channels);
        m.SetAlarmEnabled(e.level, 1);
        m.SetAlarmType(e.level, 4);
        m.SetAlarmChannel(e.level, 0, CAlarmConfig::kNarrowMode);
        m.SetAlarmPersistence(e.level, 3);
        m.SetAlarmOutOf(e.level, 5);
        if (e.moved >= 0) move(e.moved);
        m.SetAlarmEnabled(e.profile, 1);
        m.SetAlarmType(e.profile, 3);
        m.SetAlarmChannel(e.profile, e.profileChannel, CAlarmConfig::kNarrowMode);
        m.GetEightPointProfilesRaw(e.profileChannel)->Band(kDayType, 0)[kPoint] += 2.5f;
        return;
    }
    move(1);
    ASSERT_TRUE(m.SetTelephoneNumber(0, "0123456789"));
    std::memcpy(m.GetShortComment(), "PUMP HOUSE 7   ", 16);
    const int channel = 1 % channels;
    switch (m.GetProfileFamily()) {
        case kProfileQuarterHour: {
            float* curve = m.GetQuarterHourProfilesRaw(channel)->Curve(kDayType);
            curve[kPoint] = RawStepsAway(m, channel, curve[kPoint], 9);
            break;
        }
        case kProfileHourly: {
            float* upper = m.GetHourlyProfilesRaw(channel)->Band(kDayType, 1);
            upper[kPoint] = RawStepsAway(m, channel, upper[kPoint], 9);
            break;
        }
        default: break;
    }
}

// The levels of channel 1 as the logger holds them: raw 16-bit values.
inline std::vector<std::int16_t> RawLevels(CAlarmConfig& m) {
    const std::int16_t* raw = m.EncodeAlarmLevels(0);
    if (!raw) return {};
    return {raw[0], raw[1], raw[2]};
}

}  // namespace e2e
