#include "link/logger_identification.h"

#include <array>

#include "platform/le_bytes.h"

namespace {

constexpr std::array<ProbeCandidate, 7> kCableFirst = {{
    {56, 19200},
    {14, 19200},
    {1, 9600},
    {3, 9600},
    {1, 19200},
    {1, 1200},
    {71, 115200},
}};
constexpr std::array<ProbeCandidate, 5> kCableSecond = {{
    {66, 9600},
    {14, 9600},
    {14, 19200},
    {49, 9600},
    {53, 9600},
}};
constexpr std::array<ProbeCandidate, 3> kModemAnyBaud = {{{56, 0}, {1, 0}, {3, 0}}};
constexpr std::array<ProbeCandidate, 1> kModem9600 = {{{56, 0}}};
constexpr std::array<ProbeCandidate, 2> kPad = {{{56, 0}, {1, 0}}};
constexpr std::int32_t kModemOnlyBinaryBaud = 9600;

// Offsets of the information block that identification reads.
constexpr std::size_t kTypeByte = 0;
constexpr std::size_t kLayoutMarker = 1;
constexpr std::size_t kVariantNibble = 54;
constexpr std::size_t kSetupFlags = 55;
constexpr std::size_t kRecordCount = 64;
constexpr std::size_t kEarlyFlags = 71;
constexpr std::size_t kShortVariant = 200;
constexpr std::size_t kVariantLetter = 274;
constexpr std::uint8_t kType84Layout = 23;
constexpr std::uint16_t kEarlyRecordCount = 4096;
constexpr std::uint8_t kMemoryProduct = 0x8A;
constexpr std::size_t kMemoryIdentitySize = 6;
constexpr std::size_t kEarlyBlockSize = 74;

}  // namespace

std::span<const ProbeCandidate> ProbeCandidates(std::uint8_t linkKind, bool secondList,
                                                std::int32_t portBaud) {
    switch (linkKind) {
        case 1: return secondList ? std::span<const ProbeCandidate>(kCableSecond) : kCableFirst;
        case 0:
        case 17:
            return portBaud == kModemOnlyBinaryBaud ? std::span<const ProbeCandidate>(kModem9600)
                                                    : kModemAnyBaud;
        case 8: return kPad;
        default: return {};
    }
}

std::optional<std::uint8_t> TypeFromInfoBlock(std::span<const std::uint8_t> block) {
    if (block.size() <= kVariantLetter) return std::nullopt;
    const std::uint8_t flags = block[kSetupFlags];
    const bool variant3 = block[kVariantLetter] == '3';
    switch (block[kTypeByte]) {
        case 1:
        case 2:
        case 3: return variant3 ? 65 : 56;
        case 4: return 67;
        case 5:
        case 6:
        case 7:
        case 8:
        case 10: return (block[kVariantNibble] & 0x0F) == 7 ? 11 : 66;
        case 9: {
            if (block[kLayoutMarker] == kType84Layout) return 84;
            if (block[kVariantLetter] == '1' || block[kVariantLetter] == '2') return 56;
            return (flags & 0x02) ? 12 : 65;
        }
        case 12: return (flags & 0x06) ? 13 : 68;
        case 13: return 72;
        default: return std::nullopt;
    }
}

std::optional<std::uint8_t> TypeFromEarlyBlock(std::span<const std::uint8_t> block) {
    if (block.size() != kEarlyBlockSize || vt::le::U16(block, kRecordCount) != kEarlyRecordCount)
        return std::nullopt;
    return (block[kEarlyFlags] & 0x40) ? 4 : 5;
}

std::optional<std::uint8_t> TypeFromMemoryIdentity(std::span<const std::uint8_t> identity) {
    if (identity.size() != kMemoryIdentitySize || identity[0] != kMemoryProduct) return std::nullopt;
    if (identity[1] == 5) return 14;
    if (identity[1] == 6) return 15;
    return std::nullopt;
}

std::uint8_t TypeFromShortBlock(std::span<const std::uint8_t> block) {
    if (!block.empty() && block[kTypeByte] == 9) return 10;
    return block.size() > kShortVariant && block[kShortVariant] == '3' ? 62 : 61;
}
