// Creation, sizes, fonts, layout and the paint pipeline.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_math.h"
#include "chart/chart_wnd.h"

namespace {
// Layouts of one size change at most: one with the bars as they were, one with the bars the first
// showed or hid, and one to spare.
constexpr int kSizePasses = 3;

// Builds a font value from a face and a spec, taking the height as a separate argument so that
// callers can pass either the spec's own height or a scaled one. Any non-zero italic, underline or
// strike-out flag in the spec becomes true.
vt::ChartFont MakeFont(const std::string& face, const ChartFontSpec& spec, int height, bool vertical) {
    vt::ChartFont f;
    f.face = face;
    f.height = height;
    f.weight = spec.weight;
    f.italic = spec.italic != 0;
    f.underline = spec.underline != 0;
    f.strikeOut = spec.strikeOut != 0;
    f.vertical = vertical;
    return f;
}
}  // namespace

// Replaces either the annotation pair or the axis pair of fonts, each pair being a horizontal and
// a vertical variant of one face, spec and height. The other pair is left as it was, so OnCreate
// and OnSize call this once for each pair.
void CChartWnd::CreateFonts(int height, bool annotation) {
    if (annotation) {
        annFontH_ = MakeFont(annotationFace_, annotationSpec_, height, false);
        annFontV_ = MakeFont(annotationFace_, annotationSpec_, height, true);
    } else {
        axisFontH_ = MakeFont(axisFace_, axisSpec_, height, false);
        axisFontV_ = MakeFont(axisFace_, axisSpec_, height, true);
    }
}

// Runs f on whatever canvas can measure text: the canvas of a paint in progress first, then the
// external canvas, then a temporary canvas over the owned surface. With none of them, f never runs
// and the values it would set keep their old contents.
template <class F>
void CChartWnd::WithMeasuringCanvas(F f) {
    if (canvas_) {
        f(*canvas_);
    } else if (external_) {
        f(*external_);
    } else if (surface_) {
        CChartCanvas c(*surface_);
        f(c);
    }
}

// Stores the width and height of the digit "8" in the horizontal axis font. These two numbers size
// the legend rows, the label bands and the margins in Layout, so it must run after the axis fonts
// change.
void CChartWnd::MeasureDigit() {
    WithMeasuringCanvas([this](vt::IChartCanvas& c) {
        c.SelectFont(axisFontH_);
        ChartRect r = c.GetTextSize("8");
        digitWidth_ = r.right;
        digitHeight_ = r.bottom;
    });
}

// Measures every x-axis label, on its first and second line, and finds the right end of the widest
// one. Because reach starts at the client's right edge, the result is never negative, and it is 0
// when all labels fit.
int32_t CChartWnd::XLabelOverhang() {
    int32_t reach = client_.right;
    WithMeasuringCanvas([this, &reach](vt::IChartCanvas& c) {
        for (const XAxisLabel& l : XAxisLabels(c)) {
            if (!l.line1.empty()) reach = std::max(reach, l.left1 + c.GetTextSize(l.line1.c_str()).right);
            if (!l.line2.empty()) reach = std::max(reach, l.left2 + c.GetTextSize(l.line2.c_str()).right);
        }
    });
    return reach - client_.right;
}

// Fixes the plot's right edge at margin pixels inside the client and sets the 3D depth from the
// plot size and the number of series with values. For example, a 400-pixel-wide plot with 4 such
// series in line type 0 gives 400*4*0.025 = 40 pixels of horizontal depth.
void CChartWnd::PlaceRightEnd(const ChartRect& plotBase, int32_t margin) {
    plot_ = plotBase;
    plot_.right = client_.right - margin;
    threeDx_ = threeDy_ = 0.0f;
    if (threeD_) {
        int n = seriesWithValues_;
        // Types 9 and 10 take one series fewer when there are two or more, so four series give m =
        // 3.
        int m = (graphType_ == 9 || graphType_ == 10) && n >= 2 ? n - 1 : n;
        double tx = (plot_.right - plot_.left) * m * 0.025;
        double ty = (plot_.bottom - plot_.top) * m * 0.025;
        // Beyond 8 series the depth is scaled as if there were 10, and it never drops below 3
        // pixels per gap. For example, 20 series on a 400-pixel plot give 200, then 200/20*10 =
        // 100.
        if (n > 8) {
            tx = tx / n * 10;
            ty = ty / n * 10;
            if (tx < 3.0 * (n - 1)) tx = 3.0 * n - 3;
            if (ty < 3.0 * (n - 1)) ty = 3.0 * n - 3;
        }
        threeDx_ = static_cast<float>(tx);
        threeDy_ = static_cast<float>(ty);
    }
    // clip_ keeps the full area including the 3D depth, and Paint clips series drawing to it.
    // plot_ then shrinks to the front face.
    clip_ = plot_;
    plot_.right -= vt::TruncToInt32(threeDx_);
    plot_.top += vt::TruncToInt32(threeDy_);
    // The time tick step depends on the plot width that was just set, so it is recomputed each
    // time the right end moves.
    ComputeTimeStep();
}

// Derives the client area from the window size minus the room taken by whichever scroll bars show.
// Negative results are clamped to 0.
void CChartWnd::ApplyClientSize() {
    int w = windowW_ - (vBar_.shown ? barThickness_ : 0);
    int h = windowH_ - (hBar_.shown ? barThickness_ : 0);
    client_ = {0, 0, std::max(w, 0), std::max(h, 0)};
    // The owned surface is rebuilt only when its size differs, each side compared against at least
    // 1 pixel. With an external surface, nothing is allocated.
    if (!external_ &&
        (!surface_ || surface_->Width() != std::max(w, 1) || surface_->Height() != std::max(h, 1)))
        surface_ = std::make_unique<vt::ChartSurface>(w, h);
}

// On the first creation, lays the chart out, records the reference client size used by font
// scaling, and marks the chart created. Later calls only reset the bars, resize the surface and
// rebuild the fonts.
int CChartWnd::OnCreate(int width, int height) {
    windowW_ = width;
    windowH_ = height;
    vBar_ = {};
    hBar_ = {};
    ApplyClientSize();
    CreateFonts(annotationSpec_.height, true);
    CreateFonts(axisSpec_.height, false);
    if (!created_) {
        painted_ = 0;
        MeasureDigit();
        Layout();
        // The first chart to be created sets the reference rectangle that every chart shares, and
        // each chart copies it on its own first creation.
        if (!g_chartReferenceRectSet) {
            g_chartReferenceRect = client_;
            g_chartReferenceRectSet = true;
        }
        referenceRect_ = g_chartReferenceRect;
        created_ = 1;
        // plot_.right + 1 is the column that means the cursor mark is hidden. HideCursorMark,
        // MoveCursorMark and PresentFrame all test for it.
        cursorX_ = plot_.right + 1;
    }
    return 0;
}

// Takes a new window size, then lays out, rescales fonts and recomputes both scroll bars. It
// repeats this until the bars' visibility stops changing, for at most kSizePasses passes. At the
// end it notifies the host.
void CChartWnd::OnSize(int width, int height) {
    // UpdateVScroll and UpdateHScroll call OnSize when a bar appears or disappears, so this flag
    // keeps those calls from nesting inside the loop.
    if (inSize_) return;
    inSize_ = true;
    windowW_ = width;
    windowH_ = height;
    // A bar that the layout shows or hides takes or gives back its room, so the client is
    // measured again until it matches the bars: a zoom of both ranges, and Zoom Full after it,
    // change both bars at once. Whether a bar shows follows the ranges, not the size, so the
    // second pass settles.
    for (int pass = 0; pass < kSizePasses; ++pass) {
        const bool vShown = vBar_.shown, hShown = hBar_.shown;
        ApplyClientSize();
        HideCursorMark();
        painted_ = 0;
        if (!created_) break;
        Layout();
        // In font scaling mode 1, fonts shrink or grow by the larger ratio of reference size to
        // current size. For example, a reference of 800x600 and a client of 400x600 give r = 2, so
        // a spec height of 16 becomes 8.
        if (fontScaling_ == 1) {
            double cw = client_.Width(), ch = client_.Height();
            double rx = cw > 0 ? referenceRect_.Width() / cw : 1.0;
            double ry = ch > 0 ? referenceRect_.Height() / ch : 1.0;
            double r = std::max(rx, ry);
            auto scaled = [r](int h) {
                double v = r > 0 ? h / r : h;
                return static_cast<int>(std::clamp(std::round(v), -2000.0, 2000.0));
            };
            CreateFonts(scaled(annotationSpec_.height), true);
            CreateFonts(scaled(axisSpec_.height), false);
        }
        MeasureDigit();
        Layout();
        UpdateVScroll();
        UpdateHScroll();
        // Stops as soon as a pass leaves both bars as they were on entry to that pass.
        if (vBar_.shown == vShown && hBar_.shown == hShown) break;
    }
    inSize_ = false;
    if (host_) {
        // The bars border the client as it is now.
        if (created_) host_->ScrollBarsChanged();
        host_->Invalidate();
    }
}

// Places the legend, x labels, value labels and plot, and then sets every shown view's scale and
// baseline from the plot height. During a scroll redraw (level 1 or 2) the regions are kept and
// only the value ticks are recomputed.
void CChartWnd::Layout() {
    if (FrontSlot() < 0) return;
    if (redrawLevel_ == 1 || redrawLevel_ == 2) {
        ComputeValueTicks();
    } else {
        MeasureDigit();
        int dh = digitHeight_, dw = digitWidth_;
        int lines = 0;
        // Counts legend lines among the first shownCount_ order entries, skipping empty slots.
        // Each line is one digit height plus 1 pixel.
        for (int i = 0; i < shownCount_ && i < capacity_; ++i)
            if (SlotSeries(order_[static_cast<size_t>(i)])) ++lines;
        legend_ = {client_.left, client_.top, client_.right, client_.top + (dh + 1) * lines};
        // The x-label band holds two text lines plus kXLabelInset at the client's bottom, and in
        // 3D it rises by another quarter digit.
        xLabels_ = {client_.left, client_.bottom - 2 * dh - kXLabelInset, client_.right, client_.bottom};
        if (threeD_) xLabels_.top -= dh / 4;
        plot_.bottom = xLabels_.top - 1;
        plot_.top = legend_.bottom + 1;
        int w = ComputeValueTicks();
        // The value-label column is as many digit widths as ComputeValueTicks reports, plus half a
        // digit. The plot starts one pixel to its right.
        valueLabels_ = {client_.left, plot_.top, client_.left + w * dw + dw / 2, plot_.bottom};
        if (threeD_) valueLabels_.right += dw / 2;
        plot_.left = valueLabels_.right + 1;
        captionX_ = client_.left + dw / 2;

        // Counts the shown series that have any values. The 3D depth in PlaceRightEnd and the
        // series numbering in Paint depend on this count.
        seriesWithValues_ = 0;
        for (int s : ShownSlots())
            if (!slots_[static_cast<size_t>(s)]->data->values.empty()) ++seriesWithValues_;

        // The last x label is centred near the plot's right end: the margin right of the plot
        // grows by what that label (or any other) would lose at the client's edge. A narrower
        // plot may take a coarser tick step, so the labels are placed again after each step.
        const ChartRect plotBase = plot_;
        int32_t margin = (threeD_ ? 2 : 4) * dw;
        PlaceRightEnd(plotBase, margin);
        for (int pass = 0; pass < 4; ++pass) {
            const int32_t over = XLabelOverhang();
            // Stops when nothing overhangs, or when the widened margin would take the whole width
            // from the plot's left edge to the client's right edge.
            if (over <= 0 || margin + over >= client_.right - plotBase.left) break;
            margin += over;
            PlaceRightEnd(plotBase, margin);
        }
    }
    for (int s : ShownSlots()) {
        ChartSeriesView& v = *views_[static_cast<size_t>(s)];
        double range = std::fabs(static_cast<double>(v.visibleMax) - v.visibleMin);
        // The scale is pixels per value unit. A zero or non-finite range gives scale 0, so every
        // value lands on the baseline.
        double scale = range > 0 && std::isfinite(range) ? (plot_.bottom - plot_.top) / range : 0.0;
        v.scale = static_cast<float>(scale);
        // The baseline is the row of value 0. For example, a plot from row 20 to row 220 showing
        // -50..50 gives scale 2 and baseline 220 - 100 = 120.
        v.baseline = vt::TruncToInt32(plot_.bottom + v.visibleMin * scale);
    }
    HideCursorMark();
}

// Paints the update area into the external canvas, or into a temporary canvas over the owned
// surface, and then asks the host to show the result. Nothing is painted when neither exists.
void CChartWnd::OnPaint(ChartRect update) {
    // Widens the area by a pixel on each side, without going left of column 0.
    if (update.left > 0) --update.left;
    ++update.right;
    // canvas_ is set only while a paint runs, so a paint requested during another paint is
    // ignored. MoveCursorMark checks the same pointer.
    if (update.left < update.right && !canvas_) {
        HideCursorMark();
        std::unique_ptr<CChartCanvas> own;
        if (external_) {
            canvas_ = external_;
        } else if (surface_) {
            own = std::make_unique<CChartCanvas>(*surface_);
            canvas_ = own.get();
        } else {
            return;
        }
        Paint(update.left, update.top, update.right, update.bottom);
        canvas_ = nullptr;
        own.reset();
        if (host_) host_->Invalidate();
    }
}

void CChartWnd::Redraw() {
    OnPaint(client_);
}

// Draws the axes, the legend, the plot background and the shown series into canvas_, and then
// marks the frame as painted. With no front series, the area is only filled with palette colour
// 15.
void CChartWnd::Paint(int left, int top, int right, int bottom) {
    ChartRect u{left, top, right, bottom};
    painted_ = 0;
    vt::IChartCanvas* c = canvas_;
    if (c && u.bottom >= u.top) {
        if (FrontSlot() < 0) {
            c->SetPen(CChartCanvas::VgaColour(15), 1);
            c->SetBrush(CChartCanvas::VgaColour(15));
            c->DrawRect(u.left, u.top, u.right, u.bottom, 0, true);
        } else {
            if (xMode_ == 2 || xMode_ == 3)
                DrawIndexAxis(u);
            else
                DrawTimeAxis(u);
            DrawValueAxis(u);
            DrawLegend(u);
            if (plot_.top < u.bottom) {
                DrawPlotBackground(u);
                // In 3D the whole plot is redrawn, whatever the update area was.
                if (threeD_) u = plot_;
                ChartRect meet;
                if (IntersectChartRect(u, plot_, &meet)) {
                    // In 3D, levels and markers are drawn once behind the series here and once
                    // again over them after the loop.
                    if (threeD_) DrawLevelsAndMarkers(true);
                    ChartRect saved = c->GetClip();
                    // The clip grows by one pixel right and down so that lines on clip_'s right
                    // and bottom edges are kept.
                    c->SetClip({clip_.left, clip_.top, clip_.right + 1, clip_.bottom + 1});
                    int32_t x0 = XAt(u.left, false);
                    // The right end is computed in 64 bits with one step of slack and then
                    // clamped, so an x near the int32 maximum cannot wrap.
                    int64_t x1 = static_cast<int64_t>(XAt(u.right, false)) + 1;
                    int drawn = 0;
                    // Walks the order from back to front, so order_[0], the front series, is drawn
                    // last and on top.
                    for (int i = std::min(orderLength_, capacity_) - 1; i >= 0; --i) {
                        int s = order_[static_cast<size_t>(i)];
                        ChartSeriesView* v = View(s);
                        if (!SlotSeries(s) || !v || v->hidden) continue;
                        int before = drawn;
                        DrawSeries(s, seriesWithValues_, &drawn, x0,
                                   static_cast<int32_t>(std::min<int64_t>(x1, 2147483647)));
                        // DrawSeries advances drawn, so its value before the call gives this
                        // series' position counted from the end of seriesWithValues_.
                        if (notes_ == 1) DrawNotes(s, seriesWithValues_ - before - 1, seriesWithValues_);
                    }
                    DrawLevelsAndMarkers(false);
                    c->SetClip(saved);
                }
                // The painted image no longer has a cursor mark, so the mark's state is reset to
                // hidden.
                cursorX_ = plot_.right + 1;
                cursorShown_ = false;
            }
        }
    }
    // Resetting the redraw level here makes the next Layout a full one again after a scroll
    // redraw.
    redrawLevel_ = 0;
    painted_ = 1;
    OnPainted();
}

// Fills the legend band and draws one row per order entry: a colour square, the slot number and
// the legend text. It is skipped during scroll redraws and when the update area misses the band.
void CChartWnd::DrawLegend(const ChartRect& update) {
    ChartRect part;
    if (redrawLevel_ != 0 || !IntersectChartRect(update, legend_, &part)) return;
    if (legend_.bottom <= legend_.top) return;
    vt::IChartCanvas* c = canvas_;
    c->SelectFont(axisFontH_);
    c->SetPen(CChartCanvas::VgaColour(15), 1);
    c->SetBrush(CChartCanvas::VgaColour(15));
    c->DrawRect(std::max(part.left, client_.left), part.top, part.right,
                std::min(part.bottom, legend_.bottom - 1), 0, true);
    // The square is two thirds of a digit high, and at least 1 pixel. For example, a digit height
    // of 12 gives d = 8, centred with y offset (12-8)/2 = 2.
    int d = std::max(2 * digitHeight_ / 3, 1);
    for (int i = 0; i < shownCount_ && i < capacity_; ++i) {
        int s = order_[static_cast<size_t>(i)];
        if (!SlotSeries(s)) continue;
        ChartSeriesView* v = View(s);
        // Row positions follow the order index i, so an empty slot still takes its row.
        int top = legend_.top + i * (digitHeight_ + 1);
        int x = legend_.left + digitWidth_;
        int y = top + (digitHeight_ - d) / 2;
        c->SetPen(CChartCanvas::VgaColour(v && v->hidden ? 8 : 0), 1);
        c->SetBrush(CChartCanvas::VgaColour(ColourOf(s)));
        c->DrawRect(x, y, x + d - 1, y + d - 1, 1, true);
        char number[16];
        std::snprintf(number, sizeof number, "%d", s + 1);
        int squareRight = x + d - 1;
        c->SetPen(CChartCanvas::VgaColour(0), 1);
        // The number starts one digit width after the square, and the legend text starts four
        // digit widths after the square.
        c->DrawLabel(squareRight + digitWidth_, top, number, false);
        c->SetPen(CChartCanvas::VgaColour(ColourOf(s)), 1);
        c->DrawLabel(squareRight + 4 * digitWidth_, top, GetLegendText(s).c_str(), false);
    }
}

// Returns the rubber band with its corners sorted, whichever way the drag went.
ChartRect CChartWnd::BandRect() const {
    return {std::min(bandX0_, bandX1_), std::min(bandY0_, bandY1_), std::max(bandX0_, bandX1_),
            std::max(bandY0_, bandY1_)};
}

// Copies the painted surface to out and draws the cursor mark and rubber band over the copy only.
// This is why showing or hiding them needs nothing more than an invalidate.
void CChartWnd::PresentFrame(vt::ChartSurface& out) const {
    if (!surface_) return;
    out.CopyFrom(*surface_);
    // Before the first paint completes, only the surface contents are copied.
    if (!painted_) return;
    CChartCanvas c(out);
    // Clipped to the plot with its right and bottom edges outside, so that of the cursor's
    // rectangle only the left edge shows: a dotted line through the plot.
    c.SetClip({plot_.left, plot_.top, plot_.right, plot_.bottom});
    if (cursorShown_ && cursorX_ != plot_.right + 1) {
        ChartRect mark{cursorX_, plot_.top - 1, plot_.right + 1, client_.bottom + 1};
        c.DrawFocus(&mark, nullptr);
    }
    if (bandShown_) {
        ChartRect b = BandRect();
        c.DrawFocus(&b, nullptr);
    }
}
