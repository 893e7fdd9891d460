// Profile families by logger type, and the merging of type 14/15 eight-point records.
#include "logger/alarm_profiles.h"

#include <algorithm>

#include "logger/logger_info_image.h"
#include "platform/le_bytes.h"

namespace {

constexpr int kQuarterHourTypes[] = {1, 2, 3, 50, 51, 52};
constexpr int kHourlyTypes[] = {12, 13, 56, 65, 68, 79, 83, 84};
// Setup-area value that switches the eight-point profiles off when the caller asks with flag 0.
constexpr std::size_t kEightPointSwitch = 10;
constexpr std::uint16_t kEightPointOff = 3;
constexpr int kPointSeconds = 10800;  // three hours
constexpr int kDaySeconds = 86400;

template <std::size_t N>
bool IsOneOf(int type, const int (&list)[N]) {
    return std::find(std::begin(list), std::end(list), type) != std::end(list);
}

bool IsUnset(float v) {
    return v < kUnsetProfileLimit;
}

}  // namespace

int GetProfileFamily(int typeCode, const LoggerInfoImage* image, int flag) {
    if (IsOneOf(typeCode, kQuarterHourTypes)) return kProfileQuarterHour;
    if (IsOneOf(typeCode, kHourlyTypes)) {
        if (!image ||
            (image->block[LoggerInfoImage::kSetupFlags] & LoggerInfoImage::kSetupFlagHourlyProfiles))
            return kProfileHourly;
        return kProfileNone;
    }
    if (typeCode == 14 || typeCode == 15) {
        if (image && flag == 0 && vt::le::U16(image->SetupArea(), kEightPointSwitch) == kEightPointOff)
            return kProfileNone;
        return kProfileEightPoint;
    }
    return kProfileNone;
}

int EightPointIndex(std::uint16_t timeCode) {
    if (timeCode == kEmptyTimeCode) return -1;
    const int seconds = 2 * static_cast<int>(timeCode);
    if (seconds < kPointSeconds) return 0;
    // A time at or past the end of the day has no point.
    if (seconds - kPointSeconds >= kDaySeconds) return -1;
    const int k = (seconds - kPointSeconds) / kPointSeconds;
    return k < EightPointProfiles::kPoints ? k : -1;
}

void AccumulateEightPointRecord(std::span<const std::uint8_t, kEightPointRecordSize> record,
                                std::span<float, EightPointProfiles::kPerDayType> dayType) {
    const int k = EightPointIndex(vt::le::U16(record, 0));
    if (k < 0) return;
    const float minimum = vt::le::F32(record, 2);
    const float maximum = vt::le::F32(record, 6);
    float& lower = dayType[k];
    float& upper = dayType[EightPointProfiles::kPoints + k];
    if (IsUnset(lower) && IsUnset(upper)) {
        lower = minimum;
        upper = maximum;
        return;
    }
    if (minimum < lower) lower = minimum;
    if (maximum > upper) upper = maximum;
}

void FillUnsetEightPoints(std::span<float, EightPointProfiles::kPerDayType> dayType) {
    constexpr int n = EightPointProfiles::kPoints;
    for (int k = 1; k < n; ++k) {
        if (IsUnset(dayType[k]) && IsUnset(dayType[n + k])) {
            dayType[k] = dayType[k - 1];
            dayType[n + k] = dayType[n + k - 1];
        }
    }
}
