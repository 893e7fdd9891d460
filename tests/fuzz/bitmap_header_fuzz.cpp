// ".bmp" files: every header field against the file's length, and the pixel decoding.
#include <cstdint>
#include <span>

#include "suite/dib_bitmap_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DibImage image;
    if (!DecodeDibFile({data, size}, image)) return 0;
    if (image.width <= 0 || image.height <= 0) __builtin_trap();
    if (image.rgb.size() !=
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        __builtin_trap();
    if (image.bitsOffset > size || image.palette.size() > 256) __builtin_trap();
    return 0;
}
