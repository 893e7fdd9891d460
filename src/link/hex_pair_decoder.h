// Hex digit pairs as the loggers send them: two 256-entry tables, one for the high digit and
// one for the low digit. A character that is not a hex digit decodes as 0 without error.
#pragma once

#include <array>
#include <cstdint>

namespace hex_tables {

constexpr std::uint8_t DigitValue(int c) {
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0;
}

constexpr std::array<std::uint8_t, 256> Build(int shift) {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(DigitValue(c) << shift);
    return t;
}

inline constexpr std::array<std::uint8_t, 256> kHigh = Build(4);
inline constexpr std::array<std::uint8_t, 256> kLow = Build(0);

}  // namespace hex_tables

class CHexPairDecoder {
public:
    CHexPairDecoder() = default;
    virtual ~CHexPairDecoder() = default;

    static std::uint8_t HexPairToByte(std::uint8_t high, std::uint8_t low) {
        return static_cast<std::uint8_t>(hex_tables::kHigh[high] | hex_tables::kLow[low]);
    }
};
