#include "suite/type_image_list_wx.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "suite/shared_helpers.h"
#include "suite/type_image_list_icons.h"

wxBitmap LoadTypeIcon(int icon) {
    std::span<const std::uint8_t> png = FindTypeIconPicture(icon);
    if (png.empty()) return wxBitmap();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image(in, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

CTypeImageList::CTypeImageList() : wxImageList(kImageSize, kImageSize, true, kImageCount) {
    LoadIcons();
}

void CTypeImageList::LoadIcons() {
    for (int code = 0; code < kImageCount; ++code) {
        wxBitmap bitmap = LoadTypeIcon(GetTypeIconId(code));
        if (bitmap.IsOk()) Add(bitmap);
    }
}
