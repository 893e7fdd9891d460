#include "link/logger_protocol.h"

#include <algorithm>
#include <array>

namespace {

// Setup-block bytes that carry the protocol flags.
constexpr std::size_t kLayoutMarkerOffset = 1;
constexpr std::uint8_t kChannelPairLayout = 21;
constexpr std::size_t kSetupFlagsOffset = 55;
constexpr std::uint8_t kBinaryFlag = 0x01;
constexpr std::uint8_t kDifferentialFlag = 0x08;
constexpr std::size_t kWideBinaryFlagOffset = 219;

constexpr std::array<int, 3> kWideTypes = {10, 61, 62};
constexpr std::array<int, 11> kFlaggedTypes = {12, 13, 56, 65, 67, 68, 69, 72, 81, 82, 84};
constexpr std::array<int, 5> kDifferentialTypes = {12, 13, 56, 65, 68};

template <std::size_t N>
bool Listed(const std::array<int, N>& types, int typeCode) {
    return std::find(types.begin(), types.end(), typeCode) != types.end();
}

bool HasBit(std::span<const std::uint8_t> block, std::size_t offset, std::uint8_t bit) {
    return block.size() > offset && (block[offset] & bit) != 0;
}

}  // namespace

bool LoggerUsesBinaryProtocol(int typeCode, std::span<const std::uint8_t> block) {
    if (Listed(kWideTypes, typeCode)) return HasBit(block, kWideBinaryFlagOffset, kBinaryFlag);
    // Type 84 speaks binary unless its block says otherwise.
    if (typeCode == 84 && block.empty()) return true;
    if (Listed(kFlaggedTypes, typeCode)) return HasBit(block, kSetupFlagsOffset, kBinaryFlag);
    return false;
}

bool LoggerSupportsDifferentialBlock(int typeCode, std::span<const std::uint8_t> block) {
    return Listed(kDifferentialTypes, typeCode) && block.size() > kSetupFlagsOffset &&
           block[kLayoutMarkerOffset] == kChannelPairLayout &&
           HasBit(block, kSetupFlagsOffset, kDifferentialFlag);
}
