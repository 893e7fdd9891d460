// Comparing pictures pixel by pixel (GUI tests).
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

namespace vt_test {

// The same size and the same colour and opacity in every pixel.
inline bool SamePicture(const wxBitmap& a, const wxBitmap& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    for (int j = 0; j < x.GetHeight(); ++j)
        for (int i = 0; i < x.GetWidth(); ++i) {
            const int ax = x.HasAlpha() ? x.GetAlpha(i, j) : 255, ay = y.HasAlpha() ? y.GetAlpha(i, j) : 255;
            if (ax != ay) return false;
            if (ax == 0) continue;
            if (x.GetRed(i, j) != y.GetRed(i, j) || x.GetGreen(i, j) != y.GetGreen(i, j) ||
                x.GetBlue(i, j) != y.GetBlue(i, j))
                return false;
        }
    return true;
}

}  // namespace vt_test
