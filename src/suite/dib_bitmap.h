// A picture loaded from a ".bmp" file into a bitmap for the screen, optionally with the
// file's palette; remembers the file's path in its parts.
#pragma once

#include <wx/bitmap.h>
#include <wx/palette.h>

#include "suite/file_path_parts.h"

class CDibBitmap : public wxBitmap {
public:
    CDibBitmap() = default;
    ~CDibBitmap() override = default;

    // 1 when the bitmap was made from the file, 0 otherwise. With a palette, a file of 256
    // colours or fewer also fills it from its colour table.
    int LoadFromFile(const char* fileName, wxPalette* palette);

    const CFilePathParts& PathParts() const { return pathParts_; }

private:
    CFilePathParts pathParts_;
};
