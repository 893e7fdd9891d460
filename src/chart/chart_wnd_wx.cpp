/*
 * Hosts a CChartWnd in a wx window. The window owns the chart and registers itself as its host,
 * hands it the client size on creation and resize, and forwards mouse and scroll bar events. In
 * the paint handler it copies the chart's packed pixels into a wxImage. The chart keeps the scroll
 * state; PlaceBars maps that state onto the two wx bars after every size change and scroll. Popup
 * menus are built from the chart's ChartMenuItem model by FillChartMenu, and the chosen command id
 * is returned to the chart.
 */
#include "chart/chart_wnd_wx.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "platform/text_codec_wx.h"

namespace vt {
namespace {

// Scroll codes of the chart for the wx scroll events.
struct ScrollCode {
    wxEventType type;
    ChartScrollCode code;
};
// Maps each wx scroll event type to the chart's own code; OnScroll drops any event type not listed
// here.
const ScrollCode kScrollCodes[] = {
    {wxEVT_SCROLL_LINEUP, ChartScrollCode::LineUp},
    {wxEVT_SCROLL_LINEDOWN, ChartScrollCode::LineDown},
    {wxEVT_SCROLL_PAGEUP, ChartScrollCode::PageUp},
    {wxEVT_SCROLL_PAGEDOWN, ChartScrollCode::PageDown},
    {wxEVT_SCROLL_THUMBRELEASE, ChartScrollCode::ThumbPosition},
    {wxEVT_SCROLL_THUMBTRACK, ChartScrollCode::ThumbTrack},
    {wxEVT_SCROLL_TOP, ChartScrollCode::Top},
    {wxEVT_SCROLL_BOTTOM, ChartScrollCode::Bottom},
};

// `&` is doubled so wx shows it instead of taking it as a mnemonic marker, and tabs become spaces
// because wx reads a tab in a label as the start of an accelerator.
wxString MenuText(const std::string& text) {
    wxString s = ToWx(text);
    s.Replace("&", "&&");
    s.Replace("\t", " ");
    return s;
}

}  // namespace

// Recurses for submenus: a command of 0 marks a submenu. A submenu is disabled when its item is
// disabled or when it has no children. Checked items are appended as check items and ticked, while
// unchecked ones become plain items. Separators are appended whatever their text.
void FillChartMenu(wxMenu& menu, const std::vector<ChartMenuItem>& items) {
    for (const ChartMenuItem& item : items) {
        // A text left empty (a unit the series does not have, a submenu its owner switched
        // off) is left out: a menu item needs a label.
        if (!item.separator && item.text.empty()) continue;
        if (item.separator) {
            menu.AppendSeparator();
        } else if (item.command == 0) {
            // The parent menu takes ownership of the submenu through AppendSubMenu and deletes it
            // with itself.
            auto* sub = new wxMenu;
            FillChartMenu(*sub, item.items);
            wxMenuItem* added = menu.AppendSubMenu(sub, MenuText(item.text));
            added->Enable(item.enabled && !item.items.empty());
        } else {
            wxMenuItem* added = item.checked ? menu.AppendCheckItem(item.command, MenuText(item.text))
                                             : menu.Append(item.command, MenuText(item.text));
            if (item.checked) added->Check(true);
            added->Enable(item.enabled);
        }
    }
}

// The bars are created hidden so the chart can be told their thickness, which falls back to 16
// when wx reports 0. The host is set before OnCreate so the chart can call back. `created_` is set
// only after OnCreate, so Invalidate and ScrollBarsChanged do nothing during it; PlaceBars at the
// end places the bars once.
ChartWindow::ChartWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         std::unique_ptr<CChartWnd> chart)
    : wxWindow(parent, id, pos, size, wxBORDER_SUNKEN | wxWANTS_CHARS), chart_(std::move(chart)) {
    // With this style wx does not erase the background; OnPaint covers the whole area with the
    // chart's bitmap.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    vbar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    hbar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    vbar_->Hide();
    hbar_->Hide();
    int thickness = vbar_->GetBestSize().GetWidth();
    chart_->SetScrollBarThickness(thickness > 0 ? thickness : 16);
    chart_->SetHost(this);
    wxSize client = GetClientSize();
    chart_->OnCreate(client.GetWidth(), client.GetHeight());
    created_ = true;
    Bind(wxEVT_PAINT, &ChartWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &ChartWindow::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &ChartWindow::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &ChartWindow::OnMouse, this);
    Bind(wxEVT_MOTION, &ChartWindow::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &ChartWindow::OnMouse, this);
    for (wxScrollBar* bar : {vbar_, hbar_}) {
        bar->Bind(wxEVT_SCROLL_LINEUP, &ChartWindow::OnScroll, this);
        bar->Bind(wxEVT_SCROLL_LINEDOWN, &ChartWindow::OnScroll, this);
        bar->Bind(wxEVT_SCROLL_PAGEUP, &ChartWindow::OnScroll, this);
        bar->Bind(wxEVT_SCROLL_PAGEDOWN, &ChartWindow::OnScroll, this);
        bar->Bind(wxEVT_SCROLL_THUMBRELEASE, &ChartWindow::OnScroll, this);
        bar->Bind(wxEVT_SCROLL_THUMBTRACK, &ChartWindow::OnScroll, this);
        bar->Bind(wxEVT_SCROLL_TOP, &ChartWindow::OnScroll, this);
        bar->Bind(wxEVT_SCROLL_BOTTOM, &ChartWindow::OnScroll, this);
    }
    PlaceBars();
}

// Detaches the host before `chart_`, a member, is destroyed after this body, so the chart cannot
// call back into a window being torn down.
ChartWindow::~ChartWindow() {
    chart_->SetHost(nullptr);
}

// Repaints without erasing, and only once the constructor has finished.
void ChartWindow::Invalidate() {
    if (created_) Refresh(false);
}

void ChartWindow::SetCursorShape(ChartCursor shape) {
    // Cross maps to the cross cursor, Move to the sizing cursor, and any other shape to the arrow.
    wxStockCursor stock = shape == ChartCursor::Cross  ? wxCURSOR_CROSS
                          : shape == ChartCursor::Move ? wxCURSOR_SIZING
                                                       : wxCURSOR_ARROW;
    SetCursor(wxCursor(stock));
}

// The vertical bar sits right of the chart's client rectangle and spans its height; the horizontal
// bar sits below it and spans its width. Page and range are kept at least 1. For example, a
// vertical state of min 0, max 99, page 10 and pos 20 gives wx position 20, thumb 10 and range
// 100.
void ChartWindow::PlaceBars() {
    ChartRect client = chart_->ClientRect();
    int t = vbar_->GetBestSize().GetWidth();
    const ChartScrollState& v = chart_->VScroll();
    const ChartScrollState& h = chart_->HScroll();
    if (v.shown) {
        // The platform's bar runs from min to max with a page; wx's from 0 to range.
        vbar_->SetScrollbar(v.pos - v.min, std::max(v.page, 1), std::max(v.max - v.min + 1, 1),
                            std::max(v.page, 1));
        vbar_->SetSize(client.right, 0, t, client.bottom);
    }
    if (h.shown) {
        // The horizontal range adds the page to max - min instead of 1: min 0, max 90 and page 10
        // give a range of 100.
        hbar_->SetScrollbar(h.pos - h.min, std::max(h.page, 1), std::max(h.max - h.min + h.page, 1),
                            std::max(h.page, 1));
        hbar_->SetSize(0, client.bottom, client.right, t);
    }
    vbar_->Show(v.shown);
    hbar_->Show(h.shown);
}

void ChartWindow::ScrollBarsChanged() {
    if (created_) PlaceBars();
}

// A dismissed menu gives wxID_NONE, which is returned as 0.
int ChartWindow::TrackPopupMenu(const std::vector<ChartMenuItem>& items, int x, int y) {
    wxMenu menu;
    FillChartMenu(menu, items);
    int id = GetPopupMenuSelectionFromUser(menu, wxPoint(x, y));
    return id == wxID_NONE ? 0 : id;
}

// Draws nothing until the chart has a surface. `frame_` is reallocated only when the surface size
// changes. An unpainted chart is redrawn first, then PresentFrame fills `frame_`.
void ChartWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const ChartSurface* surface = chart_->Surface();
    if (!surface) return;
    if (!frame_ || frame_->Width() != surface->Width() || frame_->Height() != surface->Height())
        frame_ = std::make_unique<ChartSurface>(surface->Width(), surface->Height());
    if (!chart_->Painted()) chart_->Redraw();
    chart_->PresentFrame(*frame_);
    int w = frame_->Width(), h = frame_->Height();
    // The image is not cleared, because the loop below writes every byte.
    wxImage image(w, h, false);
    unsigned char* out = image.GetData();
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = frame_->Row(y);
        for (int x = 0; x < w; ++x, out += 3) {
            // Each pixel is packed as 0xRRGGBB and the top byte is dropped; for example,
            // 0x00336699 becomes the bytes 0x33, 0x66 and 0x99.
            uint32_t p = row[x];
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
        }
    }
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}

// Skip lets wx continue its own size handling after the chart and bars are updated.
void ChartWindow::OnSize(wxSizeEvent& event) {
    wxSize client = GetClientSize();
    chart_->OnSize(client.GetWidth(), client.GetHeight());
    PlaceBars();
    Refresh(false);
    event.Skip();
}

// A left press takes the keyboard focus before the chart sees the click. Skip keeps wx's default
// handling for every mouse event.
void ChartWindow::OnMouse(wxMouseEvent& event) {
    int x = event.GetX(), y = event.GetY();
    wxEventType t = event.GetEventType();
    if (t == wxEVT_LEFT_DOWN) {
        SetFocus();
        chart_->OnLButtonDown(x, y);
    } else if (t == wxEVT_LEFT_UP) {
        chart_->OnLButtonUp(x, y);
    } else if (t == wxEVT_MOTION) {
        chart_->OnMouseMove(x, y);
    } else if (t == wxEVT_RIGHT_DOWN) {
        chart_->OnRButtonDown(x, y);
    }
    event.Skip();
}

// Both bars share this handler, and the sender tells them apart.
void ChartWindow::OnScroll(wxScrollEvent& event) {
    bool vertical = event.GetEventObject() == vbar_;
    const ChartScrollState& bar = vertical ? chart_->VScroll() : chart_->HScroll();
    const ScrollCode* code = nullptr;
    for (const ScrollCode& c : kScrollCodes)
        if (c.type == event.GetEventType()) code = &c;
    if (!code) return;
    // The wx position counts from 0, so the bar's min is added back to give the chart its own
    // position.
    int thumb = event.GetPosition() + bar.min;
    if (vertical)
        chart_->OnVScroll(code->code, thumb);
    else
        chart_->OnHScroll(code->code, thumb);
    // Re-reads the chart's scroll state, which the chart has just changed, into the wx bars.
    PlaceBars();
}

}  // namespace vt
