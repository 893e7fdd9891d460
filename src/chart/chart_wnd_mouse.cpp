// Mouse modes, rubber band, zoom with its history, scroll bars, cursor mark and read-out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/chart_math.h"
#include "chart/chart_wnd.h"
#include "suite/date_formatter.h"

namespace {
using Mode = vt::ChartMouseMode;

// Modes that show the rubber band or a dragged label.
bool IsBandMode(Mode mode) {
    return mode == Mode::ZoomXYDrag || mode == Mode::NoteDrag || mode == Mode::ZoomXDrag ||
           mode == Mode::LabelDrag || mode == Mode::ZoomYDrag || mode == Mode::RangeDrag;
}
// Modes armed by a command, waiting for a left press.
bool IsArmedZoom(Mode mode) {
    return mode == Mode::ZoomXYArmed || mode == Mode::ZoomXArmed || mode == Mode::ZoomYArmed;
}
// The smallest value span a zoom may show, relative to the values' magnitude.
constexpr double kLeastRelativeSpan = 1e-6;
}  // namespace

// Maps a pixel column to an x value by linear interpolation over the visible range, in 64 bits,
// and clamps the result to int32. When the plot has zero width, the result is visXMin_.
int32_t CChartWnd::XAt(int px, bool snap) const {
    int64_t w = plot_.right - plot_.left;
    int64_t x = visXMin_;
    if (w != 0) x += static_cast<int64_t>((static_cast<double>(visXMax_) - visXMin_) * (px - plot_.left) / w);
    int front = FrontSlot();
    if (snap && front >= 0) {
        const ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
        // Snapping moves x onto the front series' grid, rounding toward xStart. For example,
        // xStart 100, step 10 and x 137 give 130.
        if (d.xStep != 0) x = d.xStart + static_cast<int64_t>(d.xStep) * ((x - d.xStart) / d.xStep);
    }
    return vt::ClampToInt32(x);
}

// Converts a pixel row to a value distance above the view's visibleMin. For example, a plot from
// row 20 to row 220 showing 0..100 gives 50 at row 120.
double CChartWnd::OffsetAt(int py, const ChartSeriesView& view) const {
    int h = plot_.bottom - plot_.top;
    if (h == 0) return 0.0;
    // The row is narrowed to 16 bits before use.
    int16_t y = static_cast<int16_t>(py);
    return (static_cast<double>(view.visibleMax) - view.visibleMin) * (plot_.bottom - y) / h;
}

// The inverse of XAt without snapping. A zero visible span puts everything at the plot's left
// edge.
int32_t CChartWnd::ColumnOf(int32_t x) const {
    int64_t span = static_cast<int64_t>(visXMax_) - visXMin_;
    if (span == 0) return plot_.left;
    return vt::ToPixel(plot_.left +
                       std::trunc(static_cast<double>(plot_.right - plot_.left) *
                                  (static_cast<double>(x) - visXMin_) / static_cast<double>(span)));
}

// Converts a value to a pixel row through the view's baseline and scale, less a depth shift.
int32_t CChartWnd::RowOf(const ChartSeriesView& view, double value, double shift) const {
    double row = std::trunc(view.baseline - value * view.scale);
    // A NaN row is moved to 0, and every row is then held within ±15000 pixels.
    if (!(row == row)) row = 0;
    row = std::clamp(row, -15000.0, 15000.0);
    return static_cast<int32_t>(row - std::trunc(shift));
}

// Shifts px and py in place by the mouse offsets, so callers see adjusted coordinates. It reports
// whether the point lies in the plot, edges included.
bool CChartWnd::Inside(int& px, int& py) {
    px += GetMouseOffsetX();
    py += GetMouseOffsetY();
    // With the mouse disabled, any mode in progress is dropped.
    if (!IsMouseEnabled()) {
        mouseMode_ = Mode::Idle;
        return false;
    }
    bool in = px >= plot_.left && px <= plot_.right && py >= plot_.top && py <= plot_.bottom;
    if (in) SetModeCursor();
    return in;
}

// Sets a cross cursor for zoom and range modes and a move cursor for value clicks. Other modes
// keep whatever cursor the host already shows.
void CChartWnd::SetModeCursor() {
    if (!host_) return;
    switch (mouseMode_) {
        case Mode::ZoomXYArmed:
        case Mode::ZoomXYDrag:
        case Mode::ZoomXArmed:
        case Mode::ZoomXDrag:
        case Mode::ZoomYArmed:
        case Mode::ZoomYDrag:
        case Mode::RangeArmed:
        case Mode::RangeDrag: host_->SetCursorShape(vt::ChartCursor::Cross); break;
        case Mode::ValueClick: host_->SetCursorShape(vt::ChartCursor::Move); break;
        default: break;
    }
}

// Returns to the requested armed zoom after a gesture ends, or clears both modes when no front
// series remains. It then sets the cursor for the mode that results.
void CChartWnd::RestoreCursor() {
    if (mouseEnabled_ != 1) return;
    if (requestedMode_ != mouseMode_) {
        if (FrontSlot() < 0)
            requestedMode_ = mouseMode_ = Mode::Idle;
        else if (IsArmedZoom(requestedMode_))
            mouseMode_ = requestedMode_;
    }
    if (host_)
        host_->SetCursorShape(IsArmedZoom(mouseMode_) ? vt::ChartCursor::Cross : vt::ChartCursor::Arrow);
}

// The band exists only in PresentFrame's overlay, so erasing or drawing it only flips the flag and
// invalidates.
void CChartWnd::EraseBand() {
    if (!bandShown_) return;
    bandShown_ = false;
    if (host_) host_->Invalidate();
}

void CChartWnd::DrawBand() {
    bandShown_ = true;
    if (host_) host_->Invalidate();
}

// Ignored while a paint is running. A column of plot_.right + 1 hides the mark.
void CChartWnd::MoveCursorMark(int32_t column) {
    if (canvas_) return;
    cursorX_ = column;
    cursorShown_ = column != plot_.right + 1;
    if (host_) host_->Invalidate();
}

// Invalidates only when a mark was actually showing.
void CChartWnd::HideCursorMark() {
    bool had = cursorShown_;
    cursorX_ = plot_.right + 1;
    cursorShown_ = false;
    if (had && host_) host_->Invalidate();
}

// Starts a gesture at a left press inside the plot. In priority order, it drags a note, then drags
// a label, then falls back to the requested mode. Armed modes then open a band at the press point.
void CChartWnd::OnLButtonDown(int px, int py) {
    if (!Inside(px, py)) return;
    // Remembering the armed mode lets RestoreCursor re-arm it after the zoom, so zooms can be
    // repeated.
    if (IsArmedZoom(mouseMode_) || mouseMode_ == Mode::RangeArmed) {
        requestedMode_ = mouseMode_;
    } else {
        if (notes_ == 1 && HitNote(px, py) > 0) {
            HideCursorMark();
            mouseMode_ = Mode::NoteDrag;
            DrawBand();
        } else if (mouseMode_ == Mode::Idle && HitLabel(px, py) >= 0) {
            HideCursorMark();
            mouseMode_ = Mode::LabelDrag;
            DrawBand();
        }
        // With the mouse enabled, an idle press takes up the mode last requested by a command.
        if (mouseEnabled_ == 1 && mouseMode_ == Mode::Idle) mouseMode_ = requestedMode_;
    }
    switch (mouseMode_) {
        case Mode::ZoomXYArmed:
            HideCursorMark();
            bandX0_ = bandX1_ = px;
            bandY0_ = bandY1_ = py;
            mouseMode_ = Mode::ZoomXYDrag;
            DrawBand();
            break;
        case Mode::ZoomXArmed:
        case Mode::RangeArmed:
            HideCursorMark();
            bandX0_ = bandX1_ = px;
            // X-zoom and range bands span the plot's full height, one pixel outside it on each
            // side.
            bandY0_ = plot_.top - 1;
            bandY1_ = plot_.bottom + 1;
            mouseMode_ = mouseMode_ == Mode::ZoomXArmed ? Mode::ZoomXDrag : Mode::RangeDrag;
            DrawBand();
            break;
        case Mode::ZoomYArmed:
            HideCursorMark();
            bandX0_ = plot_.left - 1;
            bandX1_ = plot_.right + 1;
            bandY0_ = bandY1_ = py;
            mouseMode_ = Mode::ZoomYDrag;
            DrawBand();
            break;
        default: break;
    }
}

// Finds the front or given series' value under the pointer. With snap on, it reads the nearest
// data point. With snap off, it converts the pixel row within the view's visible window. The point
// index is reported even when it falls outside the data.
bool CChartWnd::ValueUnderCursor(int slot, int px, int py, float* value, int* point) {
    *point = -1;
    ChartSeries* s = SlotSeries(slot);
    if (!s) return false;
    const ChartSeriesData& d = *s->data;
    if (snap_) {
        int32_t x = XAt(px, true);
        if (x >= d.xEnd || x < d.xStart || d.xStep == 0) return false;
        int64_t off = static_cast<int64_t>(x) - d.xStart;
        int64_t p = off / d.xStep;
        // A remainder over half a step rounds up to the next point.
        if (off % d.xStep > d.xStep / 2) ++p;
        *point = static_cast<int>(std::min<int64_t>(p, INT32_MAX));
        // A step of either sign may come with the data; only points of the series are read.
        if (p < 0 || p >= d.count || d.values.empty()) return false;
        *value = d.values[static_cast<size_t>(p)];
        return true;
    }
    ChartSeriesView* v = View(slot);
    if (!IsShown(slot) || !v) return false;
    *value = static_cast<float>(v->visibleMin + OffsetAt(py, *v));
    return true;
}

// Reports the x under the pointer and each shown series' value to the owner, then resizes the
// band, moves a dragged item, or moves the cursor mark, depending on the mode.
void CChartWnd::OnMouseMove(int px, int py) {
    if (!Inside(px, py) || FrontSlot() < 0) return;
    int32_t x = XAt(px, snap_ != 0);
    OnCursorMoved(x);
    for (int s : ShownSlots()) {
        float value = 0.0f;
        int point = -1;
        bool found = ValueUnderCursor(s, px, py, &value, &point);
        ChartSeriesData* d = slots_[static_cast<size_t>(s)]->data.get();
        OnSeriesValue(s, found ? 1 : 0, d->valueFormat.c_str(), value, d, point);
    }
    switch (mouseMode_) {
        case Mode::ZoomXYDrag:
        case Mode::ZoomXDrag:
        case Mode::ZoomYDrag:
        case Mode::RangeDrag:
            EraseBand();
            // X and range drags move only the band's right edge, and a Y drag moves only its
            // bottom edge.
            if (mouseMode_ != Mode::ZoomYDrag) bandX1_ = px;
            if (mouseMode_ == Mode::ZoomXYDrag || mouseMode_ == Mode::ZoomYDrag) bandY1_ = py;
            DrawBand();
            break;
        case Mode::NoteDrag:
        case Mode::LabelDrag:
            EraseBand();
            DragStep(px, py);
            DrawBand();
            break;
        default:
            // With snap on, the mark sits on the snapped x's column rather than on the pointer.
            if (showCursorMark_ == 1 && painted_ == 1) MoveCursorMark(snap_ ? ColumnOf(x) : px);
            break;
    }
}

// Finishes a gesture at the left release. Zooms apply the band, a value click reports its value,
// drags drop their item, and a range drag reports its x span.
void CChartWnd::OnLButtonUp(int px, int py) {
    if (!Inside(px, py)) return;
    int front = FrontSlot();
    switch (mouseMode_) {
        case Mode::ZoomXYDrag:
        case Mode::ZoomXDrag:
        case Mode::ZoomYDrag: {
            // A band with no width or no height is ignored, and the mode stays as it was, so the
            // drag carries on.
            if (bandX0_ == bandX1_ || bandY0_ == bandY1_) return;
            EraseBand();
            // An X zoom keeps the full plot height and a Y zoom keeps the full plot width. The
            // band is then converted to data with snapping.
            if (mouseMode_ == Mode::ZoomXDrag) bandY0_ = plot_.top, bandY1_ = plot_.bottom;
            if (mouseMode_ == Mode::ZoomYDrag) bandX0_ = plot_.left, bandX1_ = plot_.right;
            int32_t a = XAt(bandX0_, true), b = XAt(bandX1_, true);
            float v1 = 0, v2 = 0;
            if (ChartSeriesView* F = View(front)) {
                if (mouseMode_ == Mode::ZoomXDrag) {
                    v1 = F->visibleMin;
                    v2 = F->visibleMax;
                } else {
                    // The lower band edge gives the smaller value. ZoomTo sorts the two values
                    // anyway.
                    v1 = static_cast<float>(F->visibleMin + OffsetAt(bandY1_, *F));
                    v2 = static_cast<float>(F->visibleMin + OffsetAt(bandY0_, *F));
                }
            }
            mouseMode_ = Mode::Idle;
            ZoomTo(a, b, v1, v2, 0);
            RestoreCursor();
            break;
        }
        case Mode::ValueClick:
            HideCursorMark();
            mouseMode_ = Mode::Idle;
            RestoreCursor();
            if (ChartSeriesView* F = View(front))
                OnValueClicked(XAt(px, true), static_cast<float>(F->visibleMin + OffsetAt(py, *F)));
            break;
        case Mode::NoteDrag:
            mouseMode_ = Mode::Idle;
            EraseBand();
            DropNote();
            break;
        case Mode::LabelDrag:
            mouseMode_ = Mode::Idle;
            EraseBand();
            DropLabel();
            break;
        case Mode::RangeDrag:
            // The range is reported only when a front series exists. The band's vertical extent is
            // reset to the plot.
            if (bandX0_ == bandX1_ || bandY0_ == bandY1_) return;
            EraseBand();
            mouseMode_ = Mode::Idle;
            RestoreCursor();
            bandY0_ = plot_.top;
            bandY1_ = plot_.bottom;
            if (front >= 0) OnRangeSelected(XAt(bandX0_, true), XAt(bandX1_, true));
            break;
        default: break;
    }
}

// Opens the popup in idle, value-click and armed modes, or cancels the band while dragging. In
// every case it ends idle.
void CChartWnd::OnRButtonDown(int px, int py) {
    // Inside shifts its arguments, so it gets copies. OnMouseMove receives the raw point because
    // it applies the offsets itself.
    int qx = px, qy = py;
    if (!Inside(qx, qy)) return;
    Mode m = mouseMode_;
    if (m == Mode::Idle || m == Mode::ValueClick || m == Mode::RangeArmed || IsArmedZoom(m)) {
        OnMouseMove(px, py);
        ShowContextMenu(XAt(qx, snap_ != 0), qx, qy);
    } else {
        EraseBand();
    }
    mouseMode_ = Mode::Idle;
    RestoreCursor();
}

// Choosing the same zoom command again disarms it, clearing a running band too. Otherwise the
// command arms the zoom and records it as the requested mode.
void CChartWnd::ToggleZoom(Mode armed, Mode running) {
    if (mouseMode_ == armed || mouseMode_ == running) {
        if (IsBandMode(mouseMode_)) EraseBand();
        requestedMode_ = mouseMode_ = Mode::Idle;
    } else {
        mouseMode_ = armed;
        requestedMode_ = armed;
    }
    RestoreCursor();
}

// Zooms to x from x1 to x2 and to a value window taken from the front view. The window is applied
// to every shown series as the same fractions of its full range. Each series' previous window is
// pushed onto its history for ZoomOut.
void CChartWnd::ZoomTo(int32_t x1, int32_t x2, float value1, float value2, int) {
    if (xMode_ == 0 && roundXRange_ == 1) RoundTimeRange(&x1, &x2, 1);
    int front = FrontSlot();
    if (front < 0) return;
    ChartSeriesView& F = *views_[static_cast<size_t>(front)];
    const ChartSeriesData& fd = *slots_[static_cast<size_t>(front)]->data;
    if (value1 > value2) std::swap(value1, value2);
    // A zoom that narrows the values to a window too narrow for float values to tell apart is
    // refused. A zoom that keeps the value window (zoom X) is taken however narrow it already is.
    double magnitude =
        std::max({std::fabs(static_cast<double>(value1)), std::fabs(static_cast<double>(value2)),
                  std::fabs(static_cast<double>(F.fullMax)), std::fabs(static_cast<double>(F.fullMin))});
    double span = static_cast<double>(value2) - value1;
    if (!std::isfinite(span)) return;
    // Only a zoom that narrows the value window is checked. For example, 1000.0 to 1000.0005 has
    // span 0.0005, which is under 1000*1e-6, so it is refused.
    const bool narrows = span < static_cast<double>(F.visibleMax) - F.visibleMin;
    if (narrows && !(span >= magnitude * kLeastRelativeSpan)) return;
    double full = static_cast<double>(F.fullMax) - F.fullMin;
    // As fractions of the front's full range: a full range of 0..200 zoomed to 50..100 gives 0.25
    // and 0.5. A series whose full range is 0..1000 then shows 250..500.
    double f1 = full != 0 ? (value1 - F.fullMin) / full : 0.0;
    double f2 = full != 0 ? (value2 - F.fullMin) / full : 1.0;
    for (int s : ShownSlots()) {
        ChartSeriesView& v = *views_[static_cast<size_t>(s)];
        v.zoomHistory.push_back({visXMin_, visXMax_, v.visibleMin, v.visibleMax});
        // A series keeps its window when either requested edge equals its current edge, as happens
        // for the front view in an X zoom.
        if (value1 != v.visibleMin && value2 != v.visibleMax) {
            double vf = static_cast<double>(v.fullMax) - v.fullMin;
            v.visibleMin = static_cast<float>(v.fullMin + vf * f1);
            v.visibleMax = static_cast<float>(v.fullMin + vf * f2);
        }
    }
    int32_t lo = std::min(x1, x2), hi = std::max(x1, x2);
    visXMax_ = x2;
    visXMin_ = x1;
    int64_t step = fd.xStep;
    // A span of more than one step is taken as given. For example, with step 10, 100..105 gives 0
    // steps, so the window is widened to two steps.
    if (step != 0 && (static_cast<int64_t>(hi) - lo) / step > 1) {
        visXMin_ = lo;
        visXMax_ = hi;
    } else if (fd.count > 1) {
        visXMin_ = lo;
        visXMax_ = vt::ClampToInt32(lo + 2 * step);
        // A two-step window that would pass the data's end is moved back to end at xEnd.
        if (visXMax_ > fd.xEnd) {
            visXMin_ = vt::ClampToInt32(fd.xEnd - 2 * step);
            visXMax_ = fd.xEnd;
        }
    }
    AfterLayoutChange();
}

// Restores each shown series' last saved window. The x range comes from the last series popped.
// When no series has history, it zooms to full.
void CChartWnd::ZoomOut() {
    bool any = false;
    for (int s : ShownSlots()) {
        ChartSeriesView& v = *views_[static_cast<size_t>(s)];
        if (v.zoomHistory.empty()) continue;
        const ChartZoomEntry e = v.zoomHistory.back();
        v.zoomHistory.pop_back();
        visXMin_ = e.xMin;
        visXMax_ = e.xMax;
        v.visibleMin = e.valueMin;
        v.visibleMax = e.valueMax;
        any = true;
    }
    if (!any)
        ZoomFull();
    else
        AfterLayoutChange();
}

// Clears all zoom history and shows each series' full range and the whole x range. Nothing is laid
// out again when the view was already full.
void CChartWnd::ZoomFull() {
    bool changed = visXMin_ != xMin_ || visXMax_ != xMax_;
    for (int s : ShownSlots()) {
        ChartSeriesView& v = *views_[static_cast<size_t>(s)];
        v.zoomHistory.clear();
        // Full bounds that arrive reversed are put in order first.
        if (v.fullMin > v.fullMax) std::swap(v.fullMin, v.fullMax);
        if (v.visibleMin != v.fullMin || v.visibleMax != v.fullMax) {
            v.visibleMin = v.fullMin;
            v.visibleMax = v.fullMax;
            changed = true;
        }
    }
    if (!changed) return;
    visXMin_ = xMin_;
    visXMax_ = xMax_;
    AfterLayoutChange();
}

namespace {
// Copies the wanted state into the bar and raises the flag only when something differs.
void ApplyBar(vt::ChartScrollState& bar, const vt::ChartScrollState& wanted, bool* changed) {
    if (bar == wanted) return;
    bar = wanted;
    *changed = true;
}
}  // namespace

// Sets the vertical bar from the front view. Positions count tick steps and run downward, so the
// highest values sit at the top. The bar is hidden when the values are unzoomed or the tick step
// is unusable.
void CChartWnd::UpdateVScroll() {
    vt::ChartScrollState want;
    ChartSeriesView* V = FrontView();
    if (V && (V->visibleMin != V->fullMin || V->visibleMax != V->fullMax)) {
        double t = V->tickStep;
        if (std::isfinite(t) && t > 0) {
            // Positions count tick steps; all of it in double, held to int32 at the end.
            double page = std::trunc((static_cast<double>(V->visibleMax) - V->visibleMin) / t) + 1;
            double max = std::trunc((static_cast<double>(V->fullMax) - V->fullMin) / t) - page + 2;
            double pos = max - std::trunc((static_cast<double>(V->visibleMin) - V->fullMin) / t);
            double min = 1;
            vMaximum_ = vt::TruncToInt32(max);
            // When the position would pass max - min, the bar falls back to a fixed one-page
            // state.
            if (pos > max - min) min = 0, max = 1, pos = 1, page = 1;
            want = {vt::TruncToInt32(min), vt::TruncToInt32(max + page), vt::TruncToInt32(pos),
                    vt::TruncToInt32(page), false};
            // The bar shows when any of its numbers is non-zero.
            want.shown = want.min || want.max || want.pos || want.page;
        }
    }
    bool changed = false;
    bool wasShown = vBar_.shown;
    ApplyBar(vBar_, want, &changed);
    vLastPos_ = vBar_.pos;
    if (changed && host_) host_->ScrollBarsChanged();
    // A bar that appears or disappears changes the client area, so the size is worked out again
    // unless OnSize is already looping.
    if (wasShown != vBar_.shown && barThickness_ > 0 && !inSize_) OnSize(windowW_, windowH_);
}

// Sets the horizontal bar when the x range is zoomed, in units of xStepUnits_ (at least 1). It
// records an anchor position and x that ScrollHorizontal uses to map positions back to x.
void CChartWnd::UpdateHScroll() {
    vt::ChartScrollState want;
    if (visXMin_ != xMin_ || visXMax_ != xMax_) {
        int64_t u = std::max<int32_t>(xStepUnits_, 1);
        int64_t n = (static_cast<int64_t>(xMax_) - xMin_) / u;
        // When the unit count would not fit in int32, the unit grows by a factor k, capped by the
        // visible span rounded down to whole units.
        if (n >= INT32_MAX) {
            int64_t k = n / INT32_MAX + 1;
            n /= k;
            u = std::min<int64_t>(u * k,
                                  std::max<int64_t>((static_cast<int64_t>(visXMax_) - visXMin_) / u * u, u));
        }
        int64_t span = static_cast<int64_t>(visXMax_) - visXMin_;
        double whole = static_cast<double>(xMax_) - xMin_;
        // The position follows the window's centre over n-1 positions, plus 2. For example, x
        // 0..1000, unit 10 and visible 200..300 give n 100 and pos trunc(250/1000*99) + 2 = 26,
        // with page 10, min 5 and max 97.
        int32_t pos = whole != 0
                          ? vt::TruncToInt32(std::trunc((span / 2 + static_cast<double>(visXMin_) - xMin_) /
                                                        whole * static_cast<double>(n - 1)) +
                                             2)
                          : 2;
        hAnchorPos_ = pos;
        hAnchorX_ = visXMin_;
        hUnit_ = static_cast<int32_t>(u);
        int32_t page = vt::ClampToInt32(span / u);
        int32_t min = page / 2;
        int32_t max = vt::ClampToInt32(n + 2 - min);
        want = {min, max, pos, page, false};
        want.shown = want.min || want.max || want.pos || want.page;
    }
    bool changed = false;
    bool wasShown = hBar_.shown;
    ApplyBar(hBar_, want, &changed);
    hLastPos_ = hBar_.pos;
    if (changed && host_) host_->ScrollBarsChanged();
    if (wasShown != hBar_.shown && barThickness_ > 0 && !inSize_) OnSize(windowW_, windowH_);
}

namespace {
// New position of a bar for a scroll code, or the position itself when nothing moves.
int32_t ScrollTarget(const vt::ChartScrollState& bar, int barMax, vt::ChartScrollCode code, int thumb) {
    using Code = vt::ChartScrollCode;
    // Working in 64 bits lets a one-step or one-page move go past the int32 ends before being
    // clamped.
    int64_t p = bar.pos;
    switch (code) {
        case Code::LineUp: return p <= bar.min ? bar.pos : vt::ClampToInt32(p - 1);
        case Code::LineDown: return p >= barMax ? bar.pos : vt::ClampToInt32(p + 1);
        case Code::PageUp:
            return p <= bar.min ? bar.pos : vt::ClampToInt32(std::max<int64_t>(p - bar.page, bar.min));
        case Code::PageDown:
            return p >= barMax ? bar.pos : vt::ClampToInt32(std::min<int64_t>(p + bar.page, barMax));
        case Code::ThumbPosition:
        // Thumb positions are taken as the host reports them, without clamping.
        case Code::ThumbTrack: return thumb;
        case Code::Top: return bar.min;
        case Code::Bottom: return barMax;
    }
    return bar.pos;
}
}  // namespace

// The vertical bar's last position is max minus page. The horizontal bar passes its max unchanged.
void CChartWnd::OnVScroll(vt::ChartScrollCode code, int thumb) {
    int32_t p =
        ScrollTarget(vBar_, vt::ClampToInt32(static_cast<int64_t>(vBar_.max) - vBar_.page), code, thumb);
    vBar_.pos = p;
    ScrollVertical(p);
}

void CChartWnd::OnHScroll(vt::ChartScrollCode code, int thumb) {
    int32_t p = ScrollTarget(hBar_, hBar_.max, code, thumb);
    hBar_.pos = p;
    ScrollHorizontal(p);
}

// Moves every shown series' value window to the position while keeping its span, bounded by its
// full range. Only the ticks are recomputed, and the redraw skips the legend.
void CChartWnd::ScrollVertical(int pos) {
    if (pos == vLastPos_) return;
    vLastPos_ = pos;
    for (int s : ShownSlots()) {
        ChartSeriesView& v = *views_[static_cast<size_t>(s)];
        double span = static_cast<double>(v.visibleMax) - v.visibleMin;
        double lo = std::max((static_cast<double>(vMaximum_) - pos) * v.tickStep + v.fullMin,
                             static_cast<double>(v.fullMin));
        double hi = lo + span;
        // When the window would pass fullMax, it is pinned to end at fullMax.
        if (hi > v.fullMax) hi = v.fullMax, lo = v.fullMax - span;
        v.visibleMin = static_cast<float>(lo);
        v.visibleMax = static_cast<float>(hi);
    }
    // Level 2 makes Layout recompute only the ticks and makes DrawLegend return early. Paint sets
    // the level back to 0.
    redrawLevel_ = 2;
    Layout();
    HideCursorMark();
    redrawLevel_ = 2;
    Redraw();
}

// Moves the x window by whole units from the anchor recorded by UpdateHScroll, keeping its span
// and staying inside xMin_..xMax_.
void CChartWnd::ScrollHorizontal(int pos) {
    if (pos == hLastPos_) return;
    int64_t span = static_cast<int64_t>(visXMax_) - visXMin_;
    int64_t d = (static_cast<int64_t>(pos) - hAnchorPos_) * hUnit_ + hAnchorX_;
    if (d < xMin_) d = xMin_;
    if (d + span > xMax_) d = xMax_ - span;
    hLastPos_ = pos;
    // The position is recorded even when the window does not move, and then nothing is redrawn.
    if (d == visXMin_) return;
    visXMin_ = vt::ClampToInt32(d);
    visXMax_ = vt::ClampToInt32(d + span);
    redrawLevel_ = 1;
    Layout();
    HideCursorMark();
    redrawLevel_ = 1;
    Redraw();
}

int CChartWnd::FormatDate(int64_t seconds, std::string& text) {
    return CDateFormatter::FormatDate(seconds, text, CDateFormatter::kDayMonthYear2);
}

const char* CChartWnd::GetDayName(int weekday) {
    return CDateFormatter::GetDayName(weekday);
}

// Fills the position text and date text for x according to the x mode. The value passed back is
// FormatDate's, which the menu uses as a weekday, or -1. A negative x or no front series gives -1
// and empty texts.
int CChartWnd::FormatCursorValue(int32_t x, std::string& xText, std::string& dateText) {
    xText.clear();
    dateText.clear();
    int front = FrontSlot();
    if (front < 0 || x < 0) return -1;
    const ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
    switch (xMode_) {
        case 1: {
            // In mode 1, x counts hundredths: 12345 gives 123 seconds past modeOneBase_ and the
            // suffix ".45".
            int64_t e = x / 100 + static_cast<int64_t>(modeOneBase_);
            if (CDateFormatter::FormatTime(e, xText) == 0) {
                char hundredths[8];
                std::snprintf(hundredths, sizeof hundredths, ".%02d", static_cast<int>(x % 100));
                xText += hundredths;
            } else {
                xText.clear();
            }
            return FormatDate(e, dateText);
        }
        case 2:
        case 3: {
            // Index modes interpolate between indexMin and indexMax over the point count. For
            // example, 0..50 over 100 points gives 15 at x 30.
            double v = d.count != 0
                           ? d.indexMin + (static_cast<double>(d.indexMax) - d.indexMin) / d.count * x
                           : d.indexMin;
            if (!d.pointLabels.empty()) {
                if (const ChartPointLabel* l = d.PointLabel(std::round(v))) {
                    xText = l->line1;
                    dateText = l->line2;
                }
            } else {
                char number[64];
                std::snprintf(number, sizeof number, "%f", v);
                xText = number;
            }
            // Index modes have no date, so no day item is offered.
            return -1;
        }
        default:
            if (CDateFormatter::FormatTime(x, xText) != 0) xText.clear();
            return FormatDate(x, dateText);
    }
}
