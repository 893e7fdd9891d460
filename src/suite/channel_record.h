// The 90-byte channel block of a logger record: the channel's sensor description with its
// calibration, scaling and sensor options. The scaling and option fields form a union by
// sensor kind: the same bytes mean different things for the pipe kind, the full-scale kinds
// and the linear kinds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The sensor kinds, named after how a raw value becomes an engineering value. Kind bytes
// above 6 are unknown kinds and scale as the identity.
enum class SensorKind : std::uint8_t {
    Linear = 0,           // raw x S + T
    PipeFlow = 1,         // raw x pipe value from the pipe's size
    LinearFine = 2,       // raw x S + T, S 0.1 by default
    OffsetFullScale = 3,  // raw 400..2000 over 0..X
    FullScale = 4,        // raw 0..2000 (or 0..1000) over 0..X
    InverseSquare = 5,    // (1/T² − 1/g²) x S, g the raw value as a period
    Proportional = 6,     // the raw value times a fixed constant
};
inline constexpr int kSensorKindCount = 7;

struct ChannelRecord {
    static constexpr std::size_t kSize = 90;

    // Byte offsets of the fields.
    static constexpr std::size_t calibrated = 0;    // uint8: 1 = apply multiplier and offset
    static constexpr std::size_t multiplier = 2;    // float32 calibration multiplier M
    static constexpr std::size_t calOffset = 6;     // float32 calibration offset N
    static constexpr std::size_t sensorKind = 10;   // uint8 sensor kind 0..6
    static constexpr std::size_t scale = 12;        // float32: scale S, full scale X; kind 1: inch flag byte
    static constexpr std::size_t diameter = 14;     // float32, kind 1
    static constexpr std::size_t scaleOffset = 16;  // float32 offset T; kinds 3 and 4: a flag byte
    static constexpr std::size_t scaleFlag = 20;    // uint8 of the linear kinds

    // Kind 1: the pipe's size and profile, carried as stored.
    static constexpr std::size_t inchFlag = 12;  // uint8: 1 = diameter and E are in inches
    static constexpr std::size_t pipeE = 18;     // float32
    static constexpr std::size_t pipeF = 22;     // float32
    static constexpr std::size_t pipeG = 26;     // float32
    static constexpr std::size_t pipeK = 30;     // float32
    static constexpr std::size_t pipeJ = 34;     // float32, 0 read as 1
    static constexpr std::size_t pipeFlag = 38;  // uint8

    static constexpr std::size_t fullScaleFlag = 16;  // uint8 of kinds 3 and 4
    static constexpr std::size_t fullScaleMode = 58;  // int32 option mode of kinds 3 and 4
    static constexpr std::size_t zeroSwitch = 62;     // uint8 of kinds 3 and 4
    static constexpr std::size_t optionMode = 62;     // int32 option mode of kinds 0, 2, 5, 6 and others
    static constexpr std::size_t divisorBit = 66;     // uint8, kind 4
    static constexpr std::size_t fullScaleSign = 67;  // uint8 sign rule of kinds 3 and 4
    static constexpr std::size_t zeroValue = 68;      // float32 zero value Z of kinds 3 and 4
    static constexpr std::size_t signRule = 71;       // uint8 sign rule of kinds 0, 2, 5, 6 and others
    static constexpr std::size_t pipeMode = 80;       // int32 option mode of kind 1
    static constexpr std::size_t pipeSign = 89;       // uint8 sign rule of kind 1

    static_assert(pipeSign < kSize && zeroValue + 4 <= kSize && pipeJ + 4 <= pipeFlag);

    // The option mode that puts a kind's options (zero switch, sign rule) in force.
    static constexpr std::int32_t kOptionsInForce = 1;

    // Where a kind keeps its option mode (int32) and its sign rule (uint8).
    struct OptionFields {
        std::size_t mode;
        std::size_t sign;
    };
    static constexpr OptionFields OptionsOf(std::uint8_t kind) {
        if (kind == static_cast<std::uint8_t>(SensorKind::PipeFlow)) return {pipeMode, pipeSign};
        if (kind == static_cast<std::uint8_t>(SensorKind::OffsetFullScale) ||
            kind == static_cast<std::uint8_t>(SensorKind::FullScale))
            return {fullScaleMode, fullScaleSign};
        return {optionMode, signRule};
    }

    std::array<std::uint8_t, kSize> bytes{};

    std::span<std::uint8_t, kSize> Span() { return bytes; }
    std::span<const std::uint8_t, kSize> Span() const { return bytes; }
};
static_assert(sizeof(ChannelRecord) == ChannelRecord::kSize);
