/*
 * Keeps the two panes and the bar drawn between them as real wx child windows, and forwards the
 * bar's mouse input to CSplitterBar in the parent's client coordinates. CSplitterBar decides where
 * the bar and panes go and calls back through the ISplitterWindows overrides here to read and move
 * the windows. `panes_` must be set before `bar_.SetPanes()` runs, because that call reads the
 * panes back through PaneRect. The mouse is captured once a press starts a drag, and released on
 * button up, on capture loss or when the drag ends.
 */
#include "editor/splitter_bar_wx.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace editor {

namespace {

// wxRect gives left, top and a size, while SplitRect keeps exclusive right and bottom edges. For
// example, (10, 20) with size 100x5 becomes {10, 20, 110, 25}.
SplitRect ToSplit(const wxRect& r) {
    return {r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()};
}

// wx reads a size of -1 as "keep the current one": a pane squeezed past zero gets size 0.
void Place(wxWindow* w, const SplitRect& r) {
    w->SetSize(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()), wxSIZE_ALLOW_MINUS_ONE);
}

}  // namespace

// The window starts at 0x0 with no border, so its client origin is its window origin; InParent
// relies on that.
SplitterBarWindow::SplitterBarWindow(wxWindow* parent, wxWindowID id, bool horizontal)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(0, 0), wxBORDER_NONE), bar_(*this, horizontal) {
    // OnPaint fills the whole client area, so wx does not need to erase the background first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A horizontal bar is dragged up and down, so it shows the north-south sizing cursor.
    SetCursor(wxCursor(horizontal ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
    Raise();
    // Called only after the wx window exists, because the drag limits are read from the parent's
    // client size.
    bar_.OnCreate();
    Bind(wxEVT_PAINT, &SplitterBarWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &SplitterBarWindow::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &SplitterBarWindow::OnMouse, this);
    Bind(wxEVT_MOTION, &SplitterBarWindow::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        // The position at capture loss is turned into parent coordinates, so the drag ends as if
        // the button had been released there.
        const wxPoint p = ScreenToClient(wxGetMousePosition()) + GetPosition();
        bar_.OnLButtonUp(p.x, p.y);
    });
}

void SplitterBarWindow::SetPanes(wxWindow* first, wxWindow* second) {
    panes_[0] = first;
    panes_[1] = second;
    bar_.SetPanes();
    // Raised again so the bar stays above any pane it overlaps after the layout.
    Raise();
    Refresh();
}

SplitRect SplitterBarWindow::ParentClientRect() const {
    const wxSize s = GetParent()->GetClientSize();
    return {0, 0, s.GetWidth(), s.GetHeight()};
}

SplitRect SplitterBarWindow::PaneRect(Pane pane) const {
    // A pane that was never set reads as an empty rectangle at the origin.
    return panes_[pane] != nullptr ? ToSplit(panes_[pane]->GetRect()) : SplitRect{};
}

void SplitterBarWindow::MovePane(Pane pane, const SplitRect& rect) {
    if (panes_[pane] != nullptr) Place(panes_[pane], rect);
}

SplitRect SplitterBarWindow::BarRect() const {
    return ToSplit(GetRect());
}

void SplitterBarWindow::MoveBar(const SplitRect& rect) {
    Place(this, rect);
    Refresh();
}

void SplitterBarWindow::InvalidateParent() {
    GetParent()->Refresh();
}

// The bar itself follows the mouse while dragged: XOR drawing on the parent is not available.
void SplitterBarWindow::ShowDragRect(const SplitRect& rect) {
    MoveBar(rect);
}

void SplitterBarWindow::DragEnded() {
    // Posting the event queues it, so the parent handles it after this handler returns.
    if (HasCapture()) ReleaseMouse();
    wxCommandEvent done(wxEVT_BUTTON, kDragEndEventId);
    done.SetEventObject(this);
    // Posted to the parent alone: the page leaves it unhandled.
    GetParent()->GetEventHandler()->AddPendingEvent(done);
}

wxPoint SplitterBarWindow::InParent(const wxMouseEvent& event) const {
    // Event positions are in the bar's client coordinates; adding the bar's position in its parent
    // converts them to parent coordinates.
    return event.GetPosition() + GetPosition();
}

void SplitterBarWindow::OnMouse(wxMouseEvent& event) {
    const wxPoint p = InParent(event);
    if (event.LeftDown()) {
        bar_.OnLButtonDown(p.x, p.y);
        // Capture is taken only when CSplitterBar accepted the press as the start of a drag, so
        // moves outside the bar keep reaching it.
        if (bar_.Dragging() && !HasCapture()) CaptureMouse();
    } else if (event.LeftUp()) {
        bar_.OnLButtonUp(p.x, p.y);
        if (HasCapture()) ReleaseMouse();
    } else if (event.Dragging()) {
        bar_.OnMouseMove(p.x, p.y, event.LeftIsDown());
    }
    // Skipped so that default and other handlers still see the mouse event.
    event.Skip();
}

void SplitterBarWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize s = GetClientSize();
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(0, 0, s.GetWidth(), s.GetHeight());
    // Light top and left edges with shadow bottom and right edges give the bar a raised look; the
    // shadow lines sit at size minus one, the last pixel row and column.
    dc.SetPen(wxPen(light));
    dc.DrawLine(0, 0, s.GetWidth(), 0);
    dc.DrawLine(0, 0, 0, s.GetHeight());
    dc.SetPen(wxPen(shadow));
    dc.DrawLine(0, s.GetHeight() - 1, s.GetWidth(), s.GetHeight() - 1);
    dc.DrawLine(s.GetWidth() - 1, 0, s.GetWidth() - 1, s.GetHeight());
}

}  // namespace editor
