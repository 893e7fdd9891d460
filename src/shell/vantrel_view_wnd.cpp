/*
 * Paints a blank panel with the logo, if loaded, in the bottom-right corner.
 */
#include "shell/vantrel_view_wnd.h"

#include <wx/dcclient.h>

#include "suite/dib_bitmap.h"

CVantrelView::CVantrelView(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    logo_ = std::make_unique<CDibBitmap>();
    if (logo_->LoadFromFile(kLogoFile, nullptr) == 0) logo_.reset();
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    Bind(wxEVT_PAINT, &CVantrelView::OnPaint, this);
    // The logo's place depends on the client size, so each resize repaints everything.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh();
        e.Skip();
    });
}

CVantrelView::~CVantrelView() = default;

void CVantrelView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!logo_) return;
    const wxSize client = GetClientSize();
    // A 800x600 client and a 200x100 logo put the logo at (600,500).
    dc.DrawBitmap(*logo_, client.x - logo_->GetWidth(), client.y - logo_->GetHeight());
}
