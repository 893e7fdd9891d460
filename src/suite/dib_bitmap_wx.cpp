/*
 * Reads a whole ".bmp" file into memory, decodes it, optionally fills a palette from its colour
 * table, and makes the bitmap from the decoded RGB data.
 */
#include <wx/image.h>

#include <cstdio>
#include <vector>

#include "platform/path.h"
#include "suite/dib_bitmap.h"
#include "suite/dib_bitmap_decode.h"

int CDibBitmap::LoadFromFile(const char* fileName, wxPalette* palette) {
    if (!fileName) return 0;
    // An empty result falls back to the name as given.
    std::string found = vt::path::FindCaseInsensitive(fileName);
    std::FILE* f = std::fopen(found.empty() ? fileName : found.c_str(), "rb");
    if (!f) return 0;
    // Set as soon as the file opens, so it stays set even when decoding fails.
    pathParts_ = CFilePathParts(fileName, CFilePathParts::kSplit);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);

    DibImage dib;
    if (!DecodeDibFile(bytes, dib)) return 0;

    if (palette && dib.colourCount <= 256 && !dib.palette.empty()) {
        std::vector<unsigned char> r, g, b;
        for (const DibColour& c : dib.palette) {
            r.push_back(c.red);
            g.push_back(c.green);
            b.push_back(c.blue);
        }
        palette->Create(static_cast<int>(r.size()), r.data(), g.data(), b.data());
    }

    // The image is not cleared because every byte is overwritten by `dib.rgb`, which holds width
    // times height times 3 bytes, the size of wxImage's RGB data.
    wxImage image(dib.width, dib.height, false);
    if (!image.IsOk()) return 0;
    std::copy(dib.rgb.begin(), dib.rgb.end(), image.GetData());
    wxBitmap bitmap(image);
    if (!bitmap.IsOk()) return 0;
    static_cast<wxBitmap&>(*this) = bitmap;
    return 1;
}
