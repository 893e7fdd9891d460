// Command blocks: lead byte, command bytes, "_" and a check byte that zeroes the byte sum.
#include "link/command_block.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Composes a block from the pieces in a buffer of `size` bytes; empty when a step refused.
Bytes Compose(const std::vector<Bytes>& pieces, std::int32_t size) {
    Bytes buffer;
    std::int32_t pos = BeginCommandBuffer(buffer, size);
    if (pos < 0) return {};
    std::int32_t total = 0;
    for (const Bytes& p : pieces)
        if (!AppendCommandBytes(buffer, &pos, p, &total)) return {};
    EXPECT_EQ(total, pos - 1);
    const std::int32_t length = FinishCommandBuffer(buffer, pos);
    if (length < 0) return {};
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

TEST(CommandBlock, FramesTheCommandBytes) {
    struct Case {
        const char* legend;
        std::vector<Bytes> pieces;
        Bytes expected;
    };
    const Case cases[] = {
        {"no command bytes", {}, {0x04, 0x5F, 0x9D}},
        {"one piece", {{0x01, 0x02, 0x03}}, {0x04, 0x01, 0x02, 0x03, 0x5F, 0x97}},
        {"pieces join", {{0x01}, {}, {0x02, 0x03}}, {0x04, 0x01, 0x02, 0x03, 0x5F, 0x97}},
        // The sum before the check byte is a multiple of 256: the check byte is 0.
        {"check byte zero", {{0x9D}}, {0x04, 0x9D, 0x5F, 0x00}},
    };
    for (const Case& c : cases) {
        const Bytes block = Compose(c.pieces, 64);
        EXPECT_EQ(block, c.expected) << c.legend;
        EXPECT_EQ(std::accumulate(block.begin(), block.end(), 0u) % 256, 0u) << c.legend;
    }
}

// A buffer sized for exactly the command bytes and 3 more takes them; one byte less refuses
// the last piece instead of writing past the end.
TEST(CommandBlock, RefusesBytesPastTheBuffer) {
    const Bytes piece(10, 0x41);
    EXPECT_EQ(Compose({piece}, 13).size(), 13u);
    EXPECT_TRUE(Compose({piece}, 12).empty());

    Bytes buffer;
    std::int32_t pos = BeginCommandBuffer(buffer, 12);
    std::int32_t total = 0;
    EXPECT_FALSE(AppendCommandBytes(buffer, &pos, piece, &total));
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(FinishCommandBuffer(buffer, 11), -1);
    EXPECT_EQ(BeginCommandBuffer(buffer, 2), -1);
}

}  // namespace
