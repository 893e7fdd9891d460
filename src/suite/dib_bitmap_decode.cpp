/*
 * Checks a ".bmp" file's headers against its length, then turns its pixel rows into top-down 8-bit
 * RGB triples. Indexed pixels of 1, 4 or 8 bits are looked up in the colour table. Pixels of 16,
 * 24 or 32 bits are split by red, green and blue masks, which are either read from the file or
 * fixed by the bit count. `image` is written only once every check has passed, so a false answer
 * leaves it as it was.
 */
#include "suite/dib_bitmap_decode.h"

#include <bit>

#include "platform/le_bytes.h"

namespace {

struct BitFields {
    std::uint32_t mask[3];  // red, green, blue
};

// The 0..255 value of one masked channel.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    // A zero mask has no bits to scale, and countr_zero of zero would give 32.
    if (mask == 0) return 0;
    // Scales the masked value to 0..255; for example, mask 0x7C00 gives shift 10 and max 31, so 31
    // becomes 255 and 16 becomes 131.
    int shift = std::countr_zero(mask);
    std::uint32_t max = mask >> shift;
    std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>(v * 255 / max);
}

std::uint32_t PixelAt(std::span<const std::uint8_t> row, std::int64_t x, int bitCount) {
    switch (bitCount) {
        // One-bit pixels take the most significant bit first; four-bit pixels take the high nibble
        // first.
        case 1: return (row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1u;
        case 4: return (row[static_cast<std::size_t>(x / 2)] >> (x % 2 ? 0 : 4)) & 0xFu;
        case 8: return row[static_cast<std::size_t>(x)];
        case 16: return vt::le::U16(row, static_cast<std::size_t>(x) * 2);
        case 24: {
            std::size_t at = static_cast<std::size_t>(x) * 3;
            // Blue, green and red bytes become 0xRRGGBB, which the 24-bit masks below split.
            return row[at] | (row[at + 1] << 8) | (static_cast<std::uint32_t>(row[at + 2]) << 16);
        }
        default: return vt::le::U32(row, static_cast<std::size_t>(x) * 4);
    }
}

}  // namespace

bool DecodeDibFile(std::span<const std::uint8_t> file, DibImage& image) {
    if (file.size() < kDibFileHeaderSize || file[0] != 'B' || file[1] != 'M') return false;
    std::span<const std::uint8_t> rest = file.subspan(kDibFileHeaderSize);
    if (rest.size() < kDibInfoHeaderSize) return false;

    const std::uint32_t headerSize = vt::le::U32(rest, 0);
    const std::int32_t width = vt::le::I32(rest, 4);
    const std::int32_t height = vt::le::I32(rest, 8);
    const int bitCount = vt::le::U16(rest, 14);
    const std::uint32_t compression = vt::le::U32(rest, 16);
    const std::uint32_t clrUsed = vt::le::U32(rest, 32);

    // The colour table follows the information header, whose own length it gives; longer
    // headers (with colour-space fields) are read past.
    if (headerSize < kDibInfoHeaderSize || headerSize > rest.size()) return false;
    // INT32_MIN is refused because negating it for a top-down image would overflow.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const bool bitFields = compression == kDibBitFields && (bitCount == 16 || bitCount == 32);
    if (compression != kDibRgb && !bitFields) return false;
    // A 40-byte header with bit fields needs its three 4-byte masks right after it.
    if (bitFields && rest.size() < kDibInfoHeaderSize + 12) return false;  // the three masks
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;

    const std::uint64_t colourCount = clrUsed != 0 ? clrUsed : std::uint64_t{1} << bitCount;
    // Above 8 bits the table holds only biClrUsed entries, plus the three masks that count as
    // entries when they follow the header.
    std::uint64_t tableEntries = bitCount <= 8 ? colourCount : std::uint64_t{clrUsed} + (bitFields ? 3 : 0);
    // With bit fields in a 40-byte header the three masks follow it; in a longer header they
    // are its own fields at the same place.
    if (bitFields && headerSize > kDibInfoHeaderSize) tableEntries -= 3;
    // Counted from the end of the file header, like every offset in `rest`.
    const std::uint64_t bitsOffset = std::uint64_t{headerSize} + tableEntries * 4;
    if (bitsOffset > rest.size()) return false;

    const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(width) * static_cast<unsigned>(bitCount) + 31) / 32 * 4;
    // Dividing instead of multiplying keeps stride times rows from overflowing; for example, width
    // 10 at 4 bits gives a stride of (40 + 31) / 32 * 4 = 8 bytes.
    if (stride > (rest.size() - bitsOffset) / rows) return false;  // rows is at least 1

    // The colour entries (blue, green, red, unused), after the masks where they follow the header.
    const std::size_t tableStart = headerSize + (bitFields && headerSize == kDibInfoHeaderSize ? 12 : 0);
    std::span<const std::uint8_t> table =
        rest.subspan(tableStart, static_cast<std::size_t>(bitsOffset) - tableStart);
    std::vector<DibColour> colours;
    for (std::size_t i = 0; i < table.size() / 4; ++i)
        colours.push_back({table[i * 4 + 2], table[i * 4 + 1], table[i * 4]});

    // 24- and 32-bit pixels default to 8-8-8; masks read from the file replace either default.
    BitFields masks{{0x7C00, 0x03E0, 0x001F}};  // 5-5-5 for 16 bits without bit fields
    if (bitCount == 24 || bitCount == 32) masks = {{0xFF0000, 0x00FF00, 0x0000FF}};
    if (bitFields)
        for (int i = 0; i < 3; ++i)
            masks.mask[i] = vt::le::U32(rest, kDibInfoHeaderSize + static_cast<std::size_t>(i) * 4);

    image = DibImage{};
    image.width = width;
    image.height = static_cast<int>(rows);
    image.bitCount = bitCount;
    image.colourCount = colourCount;
    image.bitsOffset = static_cast<std::size_t>(bitsOffset);
    // Above 256 colours no palette is kept, though `colours` may hold biClrUsed entries.
    if (colourCount <= 256) image.palette = colours;
    image.rgb.resize(static_cast<std::size_t>(static_cast<std::uint64_t>(width) * rows * 3));

    std::span<const std::uint8_t> bits = rest.subspan(image.bitsOffset);
    for (std::uint64_t r = 0; r < rows; ++r) {
        // Rows are stored bottom-up unless the height is negative.
        std::uint64_t stored = height > 0 ? rows - 1 - r : r;
        std::span<const std::uint8_t> row =
            bits.subspan(static_cast<std::size_t>(stored * stride), static_cast<std::size_t>(stride));
        std::uint8_t* out = image.rgb.data() + r * static_cast<std::uint64_t>(width) * 3;
        for (std::int64_t x = 0; x < width; ++x, out += 3) {
            std::uint32_t pixel = PixelAt(row, x, bitCount);
            if (bitCount <= 8) {
                // An index past the colour table shows black.
                DibColour c = pixel < colours.size() ? colours[pixel] : DibColour{0, 0, 0};
                out[0] = c.red;
                out[1] = c.green;
                out[2] = c.blue;
            } else {
                out[0] = Channel(pixel, masks.mask[0]);
                out[1] = Channel(pixel, masks.mask[1]);
                out[2] = Channel(pixel, masks.mask[2]);
            }
        }
    }
    return true;
}
