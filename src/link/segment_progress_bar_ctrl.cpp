/*
 * Shows a SegmentProgress in a window. Each change goes to the model first, then invalidates just
 * the changed segments or the whole client. The paint handler takes the model's plan and widens it
 * to a full draw when the update region reaches past a lone run. It then draws the plan and calls
 * EndPaint so that the model's painted count matches the screen. Draw can be called on any DC, but
 * only OnPaint records the paint.
 */
#include "link/segment_progress_bar_ctrl.h"

#include <wx/dcclient.h>
#include <wx/font.h>

namespace {

constexpr int kCaptionHeight = 14;

wxColour Rgb(std::uint32_t rgb) {
    return wxColour(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                    static_cast<unsigned char>(rgb));
}

wxRect ToWx(const SegRect& r) {
    return wxRect(r.left, r.top, r.Width(), r.bottom - r.top);
}

}  // namespace

CSegmentProgressBar::CSegmentProgressBar(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE) {
    // Nothing is erased before the paint handler runs, so a one-segment paint leaves the segments
    // already drawn in place.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CSegmentProgressBar::OnPaint, this);
}

SegRect CSegmentProgressBar::Client() const {
    const wxSize s = GetClientSize();
    return {0, 0, s.GetWidth(), s.GetHeight()};
}

void CSegmentProgressBar::Reset(int segments, const char* caption) {
    model_.Reset(segments, caption);
    Refresh();
    // Update paints at once, so the bar shows the reset before the caller goes on.
    Update();
}

void CSegmentProgressBar::Extend(int more) {
    model_.Extend(more);
    Refresh();
}

void CSegmentProgressBar::StepSegment(int colour, const char* caption) {
    const bool hadCaption = model_.Caption().has_value();
    if (auto segment = model_.StepSegment(colour, caption)) {
        RefreshRect(ToWx(model_.SegmentRect(Client(), *segment)), false);
    }
    // A caption spans segments that did not change.
    if (hadCaption || model_.Caption()) Refresh(false, nullptr);
}

void CSegmentProgressBar::FillSegments(int colour, int upTo, bool fullRepaint, const char* caption) {
    if (auto range = model_.FillSegments(colour, upTo, fullRepaint, caption)) {
        if (fullRepaint)
            Refresh();
        else
            RefreshRect(ToWx(model_.SegmentsRect(Client(), range->first, range->second)), false);
    }
    // The caption is drawn across the whole bar, so while one is set every segment under it is
    // redrawn.
    if (model_.Caption()) Refresh(false, nullptr);
}

void CSegmentProgressBar::Draw(wxDC& dc, bool fullPaint) {
    const SegRect client = Client();
    const SegmentPaintPlan plan = model_.PlanPaint(client, fullPaint);
    if (plan.frame) {
        // Sunken frame on the client rectangle less one pixel at the right and bottom: grey
        // along the left and top, white along the right and bottom (one-pixel fills, which
        // land on whole pixels where lines may be smoothed).
        const int r = client.right - 2, b = client.bottom - 2;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Rgb(kSegmentFrameDark)));
        dc.DrawRectangle(client.left, client.top, 1, b - client.top);
        dc.DrawRectangle(client.left, client.top, r - client.left, 1);
        dc.SetBrush(wxBrush(Rgb(kSegmentFrameLight)));
        dc.DrawRectangle(r, client.top + 1, 1, b - client.top);
        dc.DrawRectangle(client.left, b, r - client.left + 1, 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(Rgb(SegmentColour(kSegmentIdleColour))));
        dc.DrawRectangle(ToWx(SegmentProgress::SegmentArea(client)));
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const SegmentRun& run : plan.runs) {
        dc.SetBrush(wxBrush(Rgb(SegmentColour(run.colour))));
        dc.DrawRectangle(ToWx(run.rect));
    }
    if (const auto& caption = model_.Caption()) {
        wxFont font(wxFontInfo(wxSize(0, kCaptionHeight)).Family(wxFONTFAMILY_SWISS).FaceName("Arial"));
        dc.SetFont(font);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(Rgb(kSegmentCaptionColour));
        // The caption's bytes are taken as 8-bit characters without any conversion.
        const wxString text = wxString::From8BitData(caption->c_str());
        const wxSize extent = dc.GetTextExtent(text);
        const SegRect area = SegmentProgress::SegmentArea(client);
        // Centred in the segment area, one pixel lower: an area 97 wide and a text 41 wide give x
        // = 1 + 28 = 29, and a text wider than the area starts left of it.
        const int x = area.left + (area.Width() - extent.GetWidth()) / 2;
        const int y = area.top + (area.bottom - area.top - extent.GetHeight()) / 2 + 1;
        dc.DrawText(text, x, y);
    }
}

void CSegmentProgressBar::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The system may ask for more than the one segment invalidated (the window uncovered):
    // then everything is drawn.
    const SegmentPaintPlan plan = model_.PlanPaint(Client());
    // Only a plan of one run without the frame can stay partial, and only while the update box
    // lies inside that run.
    bool full = plan.runs.size() != 1 || plan.frame;
    if (!full) {
        const wxRect run = ToWx(plan.runs.front().rect);
        full = !run.Contains(GetUpdateRegion().GetBox());
    }
    Draw(dc, full);
    model_.EndPaint();
}
