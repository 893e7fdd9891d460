// The channel codes of the type 14 and 15 loggers: for each code the channel kind the setup
// layout takes, the channel-type byte of the setup block and the measured value of the run
// state that the channel shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct ChannelCodeRow {
    std::uint32_t code;
    std::uint8_t kind;      // channel-kind code of the setup layout
    std::uint8_t typeByte;  // channel-type byte of the setup block
    std::uint16_t zero;
    std::uint32_t valueSlot;  // measured value of the run state (only 0..3 are kept there)
};

inline constexpr std::size_t kChannelCodeRowCount = 84;

extern const std::array<ChannelCodeRow, kChannelCodeRowCount> ChannelCodeTable;

// The row of a code, or null; when several rows hold the code, the last one.
const ChannelCodeRow* FindChannelCode(std::uint32_t code);
