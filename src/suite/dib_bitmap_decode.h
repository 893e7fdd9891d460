// Reads a ".bmp" file held in memory: the 14-byte file header ("BM"), the 40-byte (or longer)
// information header, the colour table and the pixel rows. Every size and offset the header
// gives is checked against the file's length before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct DibColour {
    std::uint8_t red, green, blue;
};

struct DibImage {
    int width = 0;
    int height = 0;  // rows, counted top-down in `rgb`
    int bitCount = 0;
    std::uint64_t colourCount = 0;   // biClrUsed, or 2 to the power of the bit count
    std::size_t bitsOffset = 0;      // where the rows begin, from the end of the file header
    std::vector<DibColour> palette;  // the colour table when the colour count is 256 or less
    std::vector<std::uint8_t> rgb;   // width x height x 3 bytes, top row first
};

// Compression codes of the information header that the reader handles.
inline constexpr std::uint32_t kDibRgb = 0;
inline constexpr std::uint32_t kDibBitFields = 3;

inline constexpr std::size_t kDibFileHeaderSize = 14;
inline constexpr std::size_t kDibInfoHeaderSize = 40;

// Fills `image` from a whole file; false for a file that is not a bitmap this reader handles
// or whose header does not fit its length.
bool DecodeDibFile(std::span<const std::uint8_t> file, DibImage& image);
