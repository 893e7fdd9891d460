// The image list of 16 x 16 icons that the combo boxes and dialog captions show: the image
// at index n is the icon of image code n (0 to 154), as GetTypeIconId maps them.
#pragma once

#include <wx/imaglist.h>

#include <cstdint>
#include <span>

class wxBitmap;

class CTypeImageList : public wxImageList {
public:
    static constexpr int kImageCount = 155;
    static constexpr int kImageSize = 16;

    CTypeImageList();
    // Appends the icon of every image code 0 to 154 in order; a code whose icon cannot be
    // loaded adds no image.
    void LoadIcons();
};

// The bitmap of an icon number from the program's pictures (16 x 16); not Ok when there is none.
wxBitmap LoadTypeIcon(int icon);
// The bitmap of an icon number at a size; not Ok when there is none.
wxBitmap LoadIconPicture(int icon, int size);
// A bitmap of PNG bytes; not Ok when they are no picture.
wxBitmap LoadPngPicture(std::span<const std::uint8_t> png);

// Makes the program's pictures stand for the stock pictures of message boxes (error, warning,
// question, information) wherever wx asks for them; once per run.
void UseProgramArt();
