// Writes ".bmp" files for tests from the documented layout: 14-byte file header, information
// header, colour table, then rows padded to four bytes, bottom row first for a positive height.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vt_test {

struct BmpLayout {
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t headerSize = 40;
    std::vector<std::uint32_t> table;  // colour entries or masks, as 32-bit words 0x00RRGGBB
    std::vector<std::uint8_t> bits;    // the stored rows, already padded
};

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> BmpFile(const BmpLayout& s) {
    // A header size below 40 still gets the 40 bytes written, so that it can be refused.
    const std::size_t headerBytes = s.headerSize < 40 ? 40 : s.headerSize;
    std::vector<std::uint8_t> b(14 + headerBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    std::size_t bitsAt = 14 + headerBytes + s.table.size() * 4;
    Put32(b, 2, static_cast<std::uint32_t>(bitsAt + s.bits.size()));
    Put32(b, 10, static_cast<std::uint32_t>(bitsAt));
    Put32(b, 14, s.headerSize);
    Put32(b, 18, static_cast<std::uint32_t>(s.width));
    Put32(b, 22, static_cast<std::uint32_t>(s.height));
    b[26] = 1;  // planes
    b[28] = static_cast<std::uint8_t>(s.bitCount);
    b[29] = static_cast<std::uint8_t>(s.bitCount >> 8);
    Put32(b, 30, s.compression);
    Put32(b, 46, s.clrUsed);
    for (std::uint32_t t : s.table) {
        b.resize(b.size() + 4);
        Put32(b, b.size() - 4, t);
    }
    b.insert(b.end(), s.bits.begin(), s.bits.end());
    return b;
}

// A grey ramp of `n` colour entries: entry i is (i, i, i).
inline std::vector<std::uint32_t> GreyTable(int n) {
    std::vector<std::uint32_t> t;
    for (int i = 0; i < n; ++i) t.push_back(static_cast<std::uint32_t>(i * 0x010101));
    return t;
}

}  // namespace vt_test
