// The 90-byte channel block of a logger record: the channel's sensor description with its
// calibration, scaling and sensor options. The option fields form a union by sensor kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct ChannelRecord {
    static constexpr std::size_t kSize = 90;

    // Byte offsets of the fields.
    static constexpr std::size_t calibrated = 0;    // uint8: 1 = apply multiplier and offset
    static constexpr std::size_t multiplier = 2;    // float32 calibration multiplier
    static constexpr std::size_t calOffset = 6;     // float32 calibration offset
    static constexpr std::size_t sensorKind = 10;   // uint8 sensor kind 0..6
    static constexpr std::size_t scale = 12;        // float32: scale S, full scale X; kind 1: inch flag byte
    static constexpr std::size_t diameter = 14;     // float32, kind 1
    static constexpr std::size_t scaleOffset = 16;  // float32 offset T; kinds 3 and 4: a flag byte
    static constexpr std::size_t fullScaleMode = 58;  // int32 option mode of kinds 3 and 4
    static constexpr std::size_t zeroSwitch = 62;     // uint8 of kinds 3 and 4
    static constexpr std::size_t optionMode = 62;     // int32 option mode of kinds 0, 2, 5, 6 and others
    static constexpr std::size_t divisorBit = 66;     // uint8, kind 4
    static constexpr std::size_t fullScaleSign = 67;  // uint8 sign rule of kinds 3 and 4
    static constexpr std::size_t zeroValue = 68;      // float32 zero value Z of kinds 3 and 4
    static constexpr std::size_t signRule = 71;       // uint8 sign rule of kinds 0, 2, 5, 6 and others
    static constexpr std::size_t pipeMode = 80;       // int32 option mode of kind 1
    static constexpr std::size_t pipeSign = 89;       // uint8 sign rule of kind 1

    static_assert(pipeSign < kSize && zeroValue + 4 <= kSize);

    std::array<std::uint8_t, kSize> bytes{};

    std::span<std::uint8_t, kSize> Span() { return bytes; }
};
