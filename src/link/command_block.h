// Command blocks for programming a logger without a serial session (SMS through the polling
// program, command files over the internet): a lead byte, the command bytes, the terminator
// "_" and a check byte that makes the byte sum of the whole block zero.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint8_t kCommandBlockLead = 0x04;
inline constexpr std::uint8_t kCommandBlockEnd = '_';
// Bytes a block takes besides its command bytes: lead, terminator and check byte.
inline constexpr std::int32_t kCommandBlockOverhead = 3;

// Makes `buffer` `size` zeroed bytes with the lead byte first; answers 1, the position of the
// first command byte (-1 when size cannot hold even an empty block).
std::int32_t BeginCommandBuffer(std::vector<std::uint8_t>& buffer, std::int32_t size);

// Copies `data` to buffer + *pos, advances *pos and adds the length to *total. False when the
// bytes would leave no room for the terminator and check byte (nothing is copied then).
bool AppendCommandBytes(std::span<std::uint8_t> buffer, std::int32_t* pos, std::span<const std::uint8_t> data,
                        std::int32_t* total);

// Writes the terminator at `length` and the check byte after it; answers the block's length
// (length + 2), or -1 when the buffer has no room for them.
std::int32_t FinishCommandBuffer(std::span<std::uint8_t> buffer, std::int32_t length);
