/*
 * Builds a command block in three calls. BeginCommandBuffer sizes and zeroes the buffer and places
 * the lead byte. AppendCommandBytes adds command bytes at a running position. FinishCommandBuffer
 * closes the block at that position.
 */
#include "link/command_block.h"

#include <algorithm>
#include <numeric>

std::int32_t BeginCommandBuffer(std::vector<std::uint8_t>& buffer, std::int32_t size) {
    if (size < kCommandBlockOverhead) {
        buffer.clear();
        return -1;
    }
    buffer.assign(static_cast<std::size_t>(size), 0);
    buffer[0] = kCommandBlockLead;
    return 1;
}

bool AppendCommandBytes(std::span<std::uint8_t> buffer, std::int32_t* pos, std::span<const std::uint8_t> data,
                        std::int32_t* total) {
    const auto length = static_cast<std::int64_t>(data.size());
    // The terminator and the check byte must still fit after the command bytes.
    if (*pos < 1 || *pos + length + 2 > static_cast<std::int64_t>(buffer.size())) return false;
    std::copy(data.begin(), data.end(), buffer.begin() + *pos);
    *pos += static_cast<std::int32_t>(length);
    *total += static_cast<std::int32_t>(length);
    return true;
}

// The length is the position after the last command byte, lead byte included, not the total that
// AppendCommandBytes adds up.
std::int32_t FinishCommandBuffer(std::span<std::uint8_t> buffer, std::int32_t length) {
    if (length < 1 || static_cast<std::int64_t>(length) + 2 > static_cast<std::int64_t>(buffer.size()))
        return -1;
    const auto at = static_cast<std::size_t>(length);
    buffer[at] = kCommandBlockEnd;
    const unsigned sum =
        std::accumulate(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(at) + 1, 0u);
    // Example: lead 0x04, 'A' (0x41) and '_' (0x5F) sum to 0xA4, so the check byte is 0x5C and the
    // four bytes sum to 0x100, zero in a byte. A sum ending in 0x00 gives 0x100, which the cast
    // turns into 0.
    buffer[at + 1] = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
    return length + 2;
}
