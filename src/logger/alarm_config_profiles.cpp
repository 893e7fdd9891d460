// Profile curves of the alarm configuration: family, views in display units, setters,
// encoders, day-type groups and the profile packet of remote programming.
#include <algorithm>
#include <bit>
#include <cstring>

#include "logger/alarm_config.h"

// Decided from the logger type and the information image; the result chooses which of the three
// profile stores the band accessor uses.
int CAlarmConfig::GetProfileFamily() const {
    return ::GetProfileFamily(GetLoggerType(), m_image.get(), 1);
}

// Returns the stored engineering values. For the quarter-hour family the band is only
// range-checked, and the whole curve of the day type comes back; an unknown family gives nullptr.
float* CAlarmConfig::GetProfileBand(int dayType, int channel, int band) {
    if (!ChannelOk(channel) || !DayTypeOk(dayType) || band < 0 || band >= kProfileBands) return nullptr;
    switch (GetProfileFamily()) {
        case kProfileQuarterHour: return m_quarterHour[channel].Curve(dayType);
        case kProfileHourly: return m_hourly[channel].Band(dayType, band);
        case kProfileEightPoint: return m_eightPoint[channel].Band(dayType, band);
        default: return nullptr;
    }
}

QuarterHourProfiles* CAlarmConfig::GetQuarterHourProfilesRaw(int channel) {
    return ChannelOk(channel) ? &m_quarterHour[channel] : nullptr;
}
HourlyProfiles* CAlarmConfig::GetHourlyProfilesRaw(int channel) {
    return ChannelOk(channel) ? &m_hourly[channel] : nullptr;
}
EightPointProfiles* CAlarmConfig::GetEightPointProfilesRaw(int channel) {
    return ChannelOk(channel) ? &m_eightPoint[channel] : nullptr;
}

// Sets every point of every day type and band of the channel.
void CAlarmConfig::FillEightPointProfiles(int channel, float value) {
    if (ChannelOk(channel)) m_eightPoint[channel].values.fill(value);
}

// Copies the whole channel into the shared display buffer and converts every value, then returns
// one day type's curve; the next call overwrites it.
const float* CAlarmConfig::GetQuarterHourProfile(int channel, int dayType) {
    if (!ChannelOk(channel) || !DayTypeOk(dayType)) return nullptr;
    const QuarterHourProfiles& p = m_quarterHour[channel];
    m_quarterHourDisplay = p;
    for (float& v : m_quarterHourDisplay.values) v = ToDisplayUnits(channel, v);
    return m_quarterHourDisplay.Curve(dayType);
}

// Same scheme as the quarter-hour view, with the argument order band, channel, day type, unlike
// the setters' day type, channel, band.
const float* CAlarmConfig::GetHourlyProfile(int band, int channel, int dayType) {
    if (!ChannelOk(channel) || !DayTypeOk(dayType) || band < 0 || band >= kProfileBands) return nullptr;
    m_hourlyDisplay = m_hourly[channel];
    for (float& v : m_hourlyDisplay.values) v = ToDisplayUnits(channel, v);
    return m_hourlyDisplay.Band(dayType, band);
}

const float* CAlarmConfig::GetEightPointProfile(int band, int channel, int dayType) {
    if (!ChannelOk(channel) || !DayTypeOk(dayType) || band < 0 || band >= kProfileBands) return nullptr;
    m_eightPointDisplay = m_eightPoint[channel];
    for (float& v : m_eightPointDisplay.values) v = ToDisplayUnits(channel, v);
    return m_eightPointDisplay.Band(dayType, band);
}

// Out-of-range indices are ignored; the display value is stored in engineering units.
void CAlarmConfig::SetQuarterHourProfileValue(int dayType, int channel, int point, float value) {
    if (!ChannelOk(channel) || !DayTypeOk(dayType) || point < 0 || point >= QuarterHourProfiles::kPoints)
        return;
    m_quarterHour[channel].Curve(dayType)[point] = FromDisplayUnits(channel, value);
}

void CAlarmConfig::SetHourlyProfileValue(int dayType, int channel, int band, int hour, float value) {
    if (!ChannelOk(channel) || !DayTypeOk(dayType) || band < 0 || band >= kProfileBands || hour < 0 ||
        hour >= HourlyProfiles::kHours)
        return;
    m_hourly[channel].Band(dayType, band)[hour] = FromDisplayUnits(channel, value);
}

void CAlarmConfig::SetEightPointProfileValue(int dayType, int channel, int band, int point, float value) {
    if (!ChannelOk(channel) || !DayTypeOk(dayType) || band < 0 || band >= kProfileBands || point < 0 ||
        point >= EightPointProfiles::kPoints)
        return;
    m_eightPoint[channel].Band(dayType, band)[point] = FromDisplayUnits(channel, value);
}

int CAlarmConfig::GetLowerExceedance(int channel) const {
    return ChannelOk(channel) ? m_quarterHour[channel].lowerExceedance : 0;
}
// The value is narrowed to one byte, so 256 is stored as 0.
void CAlarmConfig::SetLowerExceedance(int channel, int value) {
    if (ChannelOk(channel)) m_quarterHour[channel].lowerExceedance = static_cast<std::uint8_t>(value);
}
int CAlarmConfig::GetUpperExceedance(int channel) const {
    return ChannelOk(channel) ? m_quarterHour[channel].upperExceedance : 0;
}
void CAlarmConfig::SetUpperExceedance(int channel, int value) {
    if (ChannelOk(channel)) m_quarterHour[channel].upperExceedance = static_cast<std::uint8_t>(value);
}

// Every point is tried for day types 0..6; after a value that does not fit, the remaining day
// types of that point are skipped and the next point is tried.
const std::int16_t* CAlarmConfig::EncodeQuarterHourProfiles(int channel) {
    if (!ChannelOk(channel)) return nullptr;
    bool ok = true;
    const QuarterHourProfiles& p = m_quarterHour[channel];
    for (int point = 0; point < QuarterHourProfiles::kPoints; ++point)
        for (int d = 0; d < kDayTypes; ++d) {
            // Values are laid out day type by day type, so point 3 of day type 2 sits at 2 *
            // kPoints + 3.
            const int i = d * QuarterHourProfiles::kPoints + point;
            if (!EncodeValue(channel, p.values[i], &m_quarterHourEncode[i])) {
                ok = false;
                break;
            }
        }
    // Any failure gives nullptr, though the buffer keeps being filled for later points; each
    // failure also updates the range state through EncodeValue.
    return ok ? m_quarterHourEncode.data() : nullptr;
}

const std::int16_t* CAlarmConfig::EncodeHourlyProfiles(int channel) {
    if (!ChannelOk(channel)) return nullptr;
    bool ok = true;
    const HourlyProfiles& p = m_hourly[channel];
    for (int hour = 0; hour < HourlyProfiles::kHours; ++hour)
        for (int band = 0; band < kProfileBands; ++band)
            for (int d = 0; d < kDayTypes; ++d) {
                // The layout is day type, then band, then hour. The break leaves only the day-type
                // loop, so after a failure the next band of the same hour is still tried.
                const int i = d * HourlyProfiles::kPerDayType + band * HourlyProfiles::kHours + hour;
                if (!EncodeValue(channel, p.values[i], &m_hourlyEncode[i])) {
                    ok = false;
                    break;
                }
            }
    return ok ? m_hourlyEncode.data() : nullptr;
}

void CAlarmConfig::BuildDayTypeGroups(int channel) {
    m_dayTypeGroups.fill(0);
    if (!ChannelOk(channel)) return;
    // The display copy is compared as the user sees it, bit pattern by bit pattern.
    GetHourlyProfile(0, channel, 0);
    const HourlyProfiles& p = m_hourlyDisplay;
    // Whole day types are compared byte for byte, so 0.0 and -0.0 count as different.
    const auto same = [&p](int a, int b) {
        return std::memcmp(p.values.data() + a * HourlyProfiles::kPerDayType,
                           p.values.data() + b * HourlyProfiles::kPerDayType,
                           HourlyProfiles::kPerDayType * sizeof(float)) == 0;
    };
    std::uint8_t taken = 0;
    // Each day type joins exactly one group. The group's mask is stored at the index of its lowest
    // day type, and every other index stays 0. Example: if day types 0, 2 and 5 are equal and the
    // rest differ, index 0 holds 0x25, index 1 holds 0x02 and index 2 holds 0.
    for (int i = 0; i < kDayTypes; ++i) {
        if (taken & (1u << i)) continue;
        m_dayTypeGroups[i] = static_cast<std::uint8_t>(1u << i);
        taken |= static_cast<std::uint8_t>(1u << i);
        for (int j = i + 1; j < kDayTypes; ++j) {
            if ((taken & (1u << j)) || !same(i, j)) continue;
            m_dayTypeGroups[i] |= static_cast<std::uint8_t>(1u << j);
            taken |= static_cast<std::uint8_t>(1u << j);
        }
    }
}

// Groups are rebuilt on each call. n counts the nonzero masks in order of their lowest day type,
// so with masks 0x25 then 0x02, n = 1 gives 0x02. An n past the last group, a negative n or an
// invalid channel gives 0.
int CAlarmConfig::GetDayTypeGroupMask(int channel, int n) {
    BuildDayTypeGroups(channel);
    for (std::uint8_t mask : m_dayTypeGroups) {
        if (mask == 0) continue;
        if (n-- == 0) return mask;
    }
    return 0;
}

int CAlarmConfig::BuildProfilePacket(int channel, int group,
                                     std::span<std::uint8_t, kProfilePacketSize> out) {
    // Channel and group are one-based here, unlike the zero-based channel of the other methods.
    const int c = channel - 1;
    if (!ChannelOk(c)) return 0;
    const int mask = GetDayTypeGroupMask(c, group - 1);
    if (mask == 0) return 0;
    // Every day type of the channel must encode, not only those of the group; out is left
    // untouched on any failure.
    const std::int16_t* encoded = EncodeHourlyProfiles(c);
    if (!encoded) return 0;
    // The lowest day type of the group stands for the whole group, since all its day types hold
    // equal values: mask 0x0A gives day type 1.
    const int d = std::countr_zero(static_cast<unsigned>(mask));
    out[0] = kProfilePacketCode;
    out[1] = static_cast<std::uint8_t>(channel);
    out[2] = static_cast<std::uint8_t>(mask);
    // The packet is the code byte, the one-based channel and the mask, then that day type's
    // encoded words copied in host byte order.
    std::memcpy(out.data() + 3, encoded + d * HourlyProfiles::kPerDayType,
                HourlyProfiles::kPerDayType * sizeof(std::int16_t));
    return 1;
}
