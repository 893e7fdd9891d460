/*
 * Decodes the program's compiled-in PNG bytes into wx bitmaps. The icon loaders pass the bytes
 * found by icon number and size to LoadPngPicture, and CTypeImageList adds the 16 x 16 icon of
 * each image code when it is built. A wxArtProvider, pushed once by UseProgramArt, answers wx's
 * requests for the four message box pictures with the program's own, scaled to the requested size.
 */
#include "suite/type_image_list_wx.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <utility>

#include "suite/shared_helpers.h"
#include "suite/type_image_list_icons.h"

wxBitmap LoadPngPicture(std::span<const std::uint8_t> png) {
    if (png.empty()) return wxBitmap();
    // The PNG handler is registered on first use, so decoding works even when no image handlers
    // were set up before.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image(in, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

namespace {

class CProgramArtProvider final : public wxArtProvider {
protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize& size) override {
        static const std::pair<wxArtID, BoxPicture> kKinds[] = {
            {wxART_ERROR, BoxPicture::Error},
            {wxART_WARNING, BoxPicture::Warning},
            {wxART_QUESTION, BoxPicture::Question},
            {wxART_INFORMATION, BoxPicture::Information},
        };
        for (const auto& [art, kind] : kKinds) {
            if (art != id) continue;
            wxBitmap bitmap = LoadPngPicture(FindBoxPicture(kind));
            if (bitmap.IsOk() && size.IsFullySpecified() && size != bitmap.GetSize())
                bitmap = wxBitmap(bitmap.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
            return bitmap;
        }
        return wxNullBitmap;
    }
};

}  // namespace

void UseProgramArt() {
    static bool pushed = false;
    if (pushed) return;
    pushed = true;
    wxArtProvider::Push(new CProgramArtProvider);
}

wxBitmap LoadIconPicture(int icon, int size) {
    return LoadPngPicture(FindIconPicture(icon, size));
}

wxBitmap LoadTypeIcon(int icon) {
    return LoadPngPicture(FindTypeIconPicture(icon));
}

CTypeImageList::CTypeImageList() : wxImageList(kImageSize, kImageSize, true, kImageCount) {
    LoadIcons();
}

void CTypeImageList::LoadIcons() {
    for (int code = 0; code < kImageCount; ++code) {
        wxBitmap bitmap = LoadTypeIcon(GetTypeIconId(code));
        // Skipping a code that fails to load shifts every later image down one index, so index n
        // then no longer matches code n.
        if (bitmap.IsOk()) Add(bitmap);
    }
}
