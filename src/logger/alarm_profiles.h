// The three layouts of profile curves that loggers use (profile families), the curves of one
// channel in each layout, and the merging of the eight-point records of a type 14/15 logger's
// alarm area into eight-point curves.
//
// A profile alarm compares a channel with a curve that depends on the time of day and on the
// day type (0..6). Values are engineering values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct LoggerInfoImage;

enum ProfileFamily : int {
    kProfileNone = 0,
    kProfileQuarterHour = 1,
    kProfileHourly = 2,
    kProfileEightPoint = 3,
};

inline constexpr int kDayTypes = 7;
inline constexpr int kProfileBands = 2;  // band 0 lower, 1 upper

// An eight-point value that no record has set yet; anything below kUnsetProfileLimit counts
// as unset.
inline constexpr float UNSET_PROFILE_VALUE = -1000009.0f;
inline constexpr float kUnsetProfileLimit = -999999.0f;

// One channel's quarter-hour curves: 96 points a day type, then the lower and the upper
// exceedance setting (a percentage 0..255).
struct QuarterHourProfiles {
    static constexpr int kPoints = 96;
    std::array<float, kDayTypes * kPoints> values{};
    std::uint8_t lowerExceedance = 0;
    std::uint8_t upperExceedance = 0;

    float* Curve(int dayType) { return values.data() + dayType * kPoints; }
    const float* Curve(int dayType) const { return values.data() + dayType * kPoints; }
};

// One channel's hourly curves: per day type a lower and an upper band of 24 hours.
struct HourlyProfiles {
    static constexpr int kHours = 24;
    static constexpr int kPerDayType = kProfileBands * kHours;
    std::array<float, kDayTypes * kPerDayType> values{};

    float* Band(int dayType, int band) { return values.data() + dayType * kPerDayType + band * kHours; }
    const float* Band(int dayType, int band) const {
        return values.data() + dayType * kPerDayType + band * kHours;
    }
};

// One channel's eight-point curves: per day type a lower and an upper band of 8 points (every
// three hours). 448 bytes, the layout the memory upload sends.
struct EightPointProfiles {
    static constexpr int kPoints = 8;
    static constexpr int kPerDayType = kProfileBands * kPoints;
    std::array<float, kDayTypes * kPerDayType> values{};

    float* Band(int dayType, int band) { return values.data() + dayType * kPerDayType + band * kPoints; }
    const float* Band(int dayType, int band) const {
        return values.data() + dayType * kPerDayType + band * kPoints;
    }
    // The 16 values of one day type: lower[8] then upper[8].
    std::span<float, kPerDayType> DayType(int dayType) {
        return std::span<float, kPerDayType>(values.data() + dayType * kPerDayType, kPerDayType);
    }
};
static_assert(sizeof(EightPointProfiles) == 448);

// The profile family of a logger type. The hourly types answer hourly when no image is given
// or its setup flags ask for hourly profiles; types 14 and 15 answer none when `flag` is 0 and
// the image's setup area switches the eight-point profiles off.
int GetProfileFamily(int typeCode, const LoggerInfoImage* image, int flag);

// Type 14/15 alarm-area records: 16-bit time code (0xFFFF empty), float minimum, float maximum.
inline constexpr std::size_t kEightPointRecordSize = 10;
inline constexpr std::size_t kEightPointDayTypeSize = 80;  // 8 records
inline constexpr std::uint16_t kEmptyTimeCode = 0xFFFF;

// The point (0..7) of a record's time code, or -1 when the code is empty or lies past the day.
int EightPointIndex(std::uint16_t timeCode);

// Merges one record into the 16 values of a day type (lower[8] then upper[8]): an unset point
// takes the record's minimum and maximum, a set one widens to them. Empty records and records
// whose time lies past the day change nothing.
void AccumulateEightPointRecord(std::span<const std::uint8_t, kEightPointRecordSize> record,
                                std::span<float, EightPointProfiles::kPerDayType> dayType);

// Points 1..7 that are still unset take the values of the point before them.
void FillUnsetEightPoints(std::span<float, EightPointProfiles::kPerDayType> dayType);
