#include "link/logger_protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> Block(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    std::vector<std::uint8_t> b(426, 0);
    for (auto [off, v] : bytes) b[off] = v;
    return b;
}

TEST(LoggerProtocol, BinaryProtocolByTypeAndFlags) {
    const std::vector<std::uint8_t> none;
    const auto flag55 = Block({{55, 0x01}});
    const auto flag219 = Block({{219, 0x01}});
    const auto otherBits = Block({{55, 0xFE}, {219, 0xFE}});
    struct Case {
        int type;
        const std::vector<std::uint8_t>& block;
        bool binary;
    };
    const Case cases[] = {
        {10, flag219, true}, {61, flag219, true}, {62, flag55, false},    {10, none, false},
        {12, flag55, true},  {82, flag55, true},  {13, flag219, false},   {56, otherBits, false},
        {84, none, true},    {84, flag55, true},  {84, otherBits, false}, {14, flag55, false},
        {1, flag55, false},  {11, flag55, false}, {66, flag55, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoggerUsesBinaryProtocol(c.type, c.block), c.binary)
            << "type " << c.type << " block size " << c.block.size();
    }
}

TEST(LoggerProtocol, DifferentialBlockNeedsThePairLayoutAndItsFlag) {
    struct Case {
        int type;
        std::uint8_t marker;
        std::uint8_t flags;
        bool supported;
    };
    const Case cases[] = {
        {12, 21, 0x08, true},  {68, 21, 0x09, true},  {12, 20, 0x08, false},
        {12, 21, 0x01, false}, {67, 21, 0x08, false}, {84, 21, 0x08, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoggerSupportsDifferentialBlock(c.type, Block({{1, c.marker}, {55, c.flags}})), c.supported)
            << "type " << c.type;
    }
    EXPECT_FALSE(LoggerSupportsDifferentialBlock(12, {}));
}

}  // namespace
