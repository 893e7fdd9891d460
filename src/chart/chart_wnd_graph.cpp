// Drawing of one series in each graph type: lines, filled lines, points, bars and ribbons,
// flat or in three dimensions, with the dense per-column forms for many points per pixel.
#include <algorithm>
#include <cmath>

#include "chart/chart_math.h"
#include "chart/chart_wnd.h"

// Draws one series in the window's graph type. DrawSeries finds the first visible point, its
// column and the pixels per point, puts them with the 3D shift and plane into a SeriesGeometry,
// clips the canvas to that plane in 3D, and then picks scatter (xMode_ 3), point markers (type 8)
// or DrawRun over runs of valid points. DrawRun picks ribbons, filled or plain lines, or bars, and
// switches to per-column forms once a point gets less than kDenseBelow pixels. Line vertices are
// batched into polylines of at most polylineLimit_ points and flushed through FlushLineBatch. The
// caller's drawn counter is bumped after each series, and with withValues it sets the depth: the
// first series drawn goes farthest back.
struct CChartWnd::SeriesGeometry {
    int slot = 0;
    const ChartSeriesData* d = nullptr;
    const ChartSeriesView* v = nullptr;
    int h = 0;                      // first point drawn
    double firstCol = 0;            // column of point h
    double ppp = 0;                 // pixels per point
    double shiftX = 0, shiftY = 0;  // the series' 3D shift
    double dx = 0, dy = 0;          // one depth step
    int32_t zeroRow = 0;
    int colour = 0;
    int style = 0;
    int width = 1;
    int planeLeft = 0, planeRight = 0, planeTop = 0, planeBottom = 0;

    double Column(int i) const { return firstCol + (i - h) * ppp; }
};

namespace {
// Below a quarter pixel per point, more than four points share a pixel column, and the dense forms
// draw each column once.
constexpr double kDenseBelow = 0.25;
}  // namespace

// Ribbons and bars divide the depth by the series count, lines by one less, and each step is at
// least 3 pixels. Example: threeDx_ 30 with 4 series gives 7.5 for ribbons and 10 for lines.
void CChartWnd::DepthStep(int withValues, double* dx, double* dy) const {
    *dx = *dy = 0.0;
    if (!threeD_) return;
    // Ribbons and bars give every series a plane; lines share the front plane's depth.
    bool ribbonOrBar = graphType_ == 2 || (graphType_ >= 4 && graphType_ <= 7);
    double div = ribbonOrBar ? std::max(withValues, 1) : (withValues > 1 ? withValues - 1 : 1);
    *dx = std::max(threeDx_ / div, 3.0);
    *dy = std::max(threeDy_ / div, 3.0);
}

// Flat charts use the clip rectangle with one more row. In 3D, the plane moves right by depth *
// dx, its top moves down one dy per series drawn before (one more for non-ribbons), its bottom
// moves up by depth * dy, and a ribbon plane is widened by one dx to hold its faces.
ChartRect CChartWnd::SeriesPlane(int depth, int drawnBefore, double dx, double dy) const {
    if (!threeD_) return {clip_.left, clip_.top, clip_.right, clip_.bottom + 1};
    bool ribbon = graphType_ == 2;
    return {vt::TruncToInt32(clip_.left + depth * dx),
            vt::TruncToInt32(clip_.top + (ribbon ? drawnBefore : drawnBefore + 1) * dy),
            vt::TruncToInt32(plot_.right + depth * dx + (ribbon ? dx : 0)),
            vt::TruncToInt32(clip_.bottom - depth * dy + 1)};
}

// Every point counts as valid, so DrawSeries makes one run from its whole visible range.
int CChartWnd::IsPointValid(ChartSeriesData*, int, int) {
    return 1;
}

void CChartWnd::DrawSeries(int slot, int withValues, int* drawn, int32_t x0, int32_t x1) {
    ChartSeries* s = SlotSeries(slot);
    ChartSeriesView* v = View(slot);
    // A missing series or view or an empty value list draws nothing and leaves *drawn unchanged.
    if (!s || !v || s->data->values.empty()) return;
    ChartSeriesData& d = *s->data;
    vt::IChartCanvas* c = canvas_;
    c->SetPen(CChartCanvas::VgaColour(ColourOf(slot)), 1);
    int m = withValues;
    // Example: withValues 3 gives depth 2 for the first series, then 1 and 0; the max keeps later
    // series at the front.
    int k = std::max(m - *drawn - 1, 0);

    SeriesGeometry g;
    g.slot = slot;
    g.d = &d;
    g.v = v;
    g.colour = ColourOf(slot);
    g.style = PenStyleOf(slot);
    g.width = PenWidthOf(slot);
    int type = graphType_;
    DepthStep(m, &g.dx, &g.dy);
    g.shiftX = k * g.dx;
    g.shiftY = k * g.dy;
    ChartRect plane = SeriesPlane(k, *drawn, g.dx, g.dy);
    g.planeLeft = plane.left;
    g.planeRight = plane.right;
    g.planeTop = plane.top;
    g.planeBottom = plane.bottom;
    // The zero row never lies below the plot's bottom and is raised by the series' shift.
    g.zeroRow = std::min(RowOf(*v, 0.0), plot_.bottom) - vt::TruncToInt32(g.shiftY);

    int64_t step = d.xStep;
    // Drawing needs an overlap with the visible x range, at least two points and a positive step.
    if (visXMin_ < d.xEnd && d.xStart < visXMax_ && d.count > 1 && step > 0) {
        int64_t h = 0;
        if (d.xStart < visXMin_) {
            // Example: xStart 0, step 10, visXMin_ 35 gives h = 3, lowered to 2 (x = 20) so the
            // line enters from beyond the left edge.
            h = (static_cast<int64_t>(visXMin_) - d.xStart) / step;
            if (h > 0) --h;
        }
        // Points are taken up to two past visXMax_, bounded by the points left.
        int64_t n = std::min<int64_t>((visXMax_ - h * step - d.xStart) / step + 2, d.count - h);
        int64_t e = d.xStart + h * step;
        double span = static_cast<double>(visXMax_) - visXMin_;
        // Example: plot width 500 and span 100 give ppu 5; step 10 gives ppp 50; with e = 20 and
        // visXMin_ 35, o = -75.
        double ppu = span != 0 ? (plot_.right - plot_.left) / span : 0.0;
        double ppp = ppu * step;
        double o = ppu * (e - static_cast<double>(visXMin_));
        int64_t wideX1 = x1;
        // When the first point lies more than a step left of x0, r points are skipped so drawing
        // starts just before x0.
        if (e < static_cast<int64_t>(x0) - step) {
            int64_t r = (static_cast<int64_t>(x0) - step - e) / step;
            if (ppp < kDenseBelow && ppp > 0) {
                // In the dense form x1 is widened by one pixel's worth of x units, and the skip is
                // reduced by the points in o's fractional pixel when that fits.
                wideX1 = x1 + static_cast<int64_t>(step / ppp);
                int64_t u = static_cast<int64_t>((o - std::trunc(o)) / ppp);
                if (u <= r) r -= u;
            }
            e += r * step;
            o += r * ppp;
            h += r;
            n -= r;
        }
        n = std::min<int64_t>(n, (wideX1 - e) / step + 2);
        g.h = static_cast<int>(h);
        g.ppp = ppp;
        g.firstCol = clip_.left + g.shiftX + o;
        if (h >= 0 && n > 0) {
            ChartRect saved = c->GetClip();
            // The right edge is exclusive here, hence + 1; the clip is restored after drawing.
            if (threeD_) c->SetClip({g.planeLeft, g.planeTop, g.planeRight + 1, g.planeBottom});
            if (xMode_ == 3) {
                DrawScatter(g);
            } else if (type == 8) {
                DrawPointsRun(g, static_cast<int>(h), static_cast<int>(n));
            } else {
                int end = static_cast<int>(h + n);
                int i = static_cast<int>(h);
                while (i < end) {
                    while (i < end && !IsPointValid(&d, slot, i)) ++i;
                    int start = i;
                    while (i < end && IsPointValid(&d, slot, i)) ++i;
                    if (i > start) DrawRun(g, start, i - start);
                }
            }
            if (threeD_) c->SetClip(saved);
        }
    }
    // The counter moves even when no point was visible, so later series keep their depths.
    ++*drawn;
}

void CChartWnd::DrawRun(const SeriesGeometry& g, int first, int count) {
    bool dense = g.ppp < kDenseBelow;
    switch (graphType_) {
        case 2: DrawRibbonRun(g, first, count); break;
        case 3:
        // Types 3 and 10 are filled down to the zero row.
        case 10:
            if (dense)
                DrawDenseLineRun(g, first, count, true);
            else
                DrawLineRun(g, first, count, true);
            break;
        case 4:
        case 5:
        case 6:
        case 7: DrawBarsRun(g, first, count, dense); break;
        default:
            if (dense)
                DrawDenseLineRun(g, first, count, false);
            else
                DrawLineRun(g, first, count, false);
            break;
    }
}

void CChartWnd::FlushLineBatch(const SeriesGeometry& g, std::vector<ChartPoint>& pts, bool filled) {
    // Fewer than two vertices make no line.
    if (pts.size() < 2) return;
    vt::IChartCanvas* c = canvas_;
    if (filled) {
        // The filled area is closed along the zero row and drawn in lightened colours before the
        // outline, and the zero line is drawn over it last.
        std::vector<ChartPoint> poly = pts;
        poly.push_back({pts.back().x, g.zeroRow});
        poly.push_back({pts.front().x, g.zeroRow});
        DrawPolyRgb(c, static_cast<int>(poly.size()), poly.data(), g.style,
                    CChartCanvas::LightenColour(g.colour, 2),
                    CChartCanvas::LightenColour(style_.backgroundColour, 2), 1, g.width, 0);
    }
    DrawPolyVga(c, static_cast<int>(pts.size()), pts.data(), g.style, g.colour, g.colour, 0, g.width, 0);
    if (filled) {
        ChartPoint zero[2] = {{pts.front().x, g.zeroRow}, {pts.back().x, g.zeroRow}};
        c->DrawStyledPoly(2, zero, g.style, CChartCanvas::VgaColour(g.colour), false, g.width);
    }
}

void CChartWnd::DrawLineRun(const SeriesGeometry& g, int first, int count, bool filled) {
    const float* values = g.d->values.data();
    size_t limit = static_cast<size_t>(polylineLimit_);
    std::vector<ChartPoint> pts;
    pts.reserve(std::min(limit, static_cast<size_t>(count) * 2 + 2));
    auto add = [&](int32_t x, int32_t y, float value) {
        // Only filled lines merge vertices that share a column.
        if (filled && !pts.empty() && pts.back().x == x) {
            // Two vertices in one column: the one farther from zero stands for both.
            bool up = value >= 0;
            // Rows grow downward, so a non-negative value keeps the smaller row and a negative one
            // the larger.
            if (up ? y < pts.back().y : y > pts.back().y) pts.back().y = y;
            return;
        }
        // A full batch is flushed and its last point starts the next one, so the two polylines
        // join.
        if (pts.size() >= limit) {
            ChartPoint last = pts.back();
            FlushLineBatch(g, pts, filled);
            pts.clear();
            pts.push_back(last);
        }
        pts.push_back({x, y});
    };
    for (int i = first; i < first + count; ++i) {
        int32_t col = vt::ToPixel(g.Column(i));
        int32_t row = RowOf(*g.v, values[i], g.shiftY);
        add(col, row, values[i]);
        // Step lines add a second vertex at the next point's column on the same row, making
        // level-then-jump steps.
        if (g.d->stepLines == 1) add(vt::ToPixel(g.Column(i + 1)), row, values[i]);
    }
    FlushLineBatch(g, pts, filled);
}

// Each pixel column becomes four vertices (first value, low, high, last value), so the polyline
// covers the column's range and joins its neighbours at the first and last values.
void CChartWnd::DrawDenseLineRun(const SeriesGeometry& g, int first, int count, bool filled) {
    const float* values = g.d->values.data();
    // Four places are kept free so one column's vertices always fit into a batch.
    size_t limit = static_cast<size_t>(std::max(polylineLimit_ - 4, 8));
    std::vector<ChartPoint> pts;
    pts.reserve(limit + 4);
    int end = first + count;
    int i = first;
    while (i < end) {
        int32_t col = vt::ToPixel(g.Column(i));
        float firstV = values[i], lo = firstV, hi = firstV, lastV = firstV;
        int j = i + 1;
        // Points of this column: the column changes once first + k * ppp passes the next edge.
        double next = col + 1 - g.firstCol;
        // The index where the column changes is estimated arithmetically. Example: firstCol 100,
        // ppp 0.1, h 0, col 100 gives next 1 and until 10, so points up to index 8 are scanned
        // without ToPixel and the exact loop below finishes the column.
        int64_t until = g.ppp > 0 ? static_cast<int64_t>(std::ceil(next / g.ppp)) + g.h : end;
        int64_t stop = std::clamp<int64_t>(until - 1, j, end);
        for (; j < stop; ++j) {
            float x = values[j];
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
        }
        while (j < end && vt::ToPixel(g.Column(j)) == col) {
            float x = values[j++];
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        lastV = values[j - 1];
        float midA = lo, midB = hi;
        // In a filled column the fill already reaches zero, so an all-positive column drops its
        // low vertex and an all-negative one its high vertex.
        if (filled && lo >= 0) midA = hi;
        if (filled && hi < 0) midB = lo;
        // A flush can only happen after a batch has reached limit - 4 points, at least 4, so four
        // tail points always exist and the next batch starts where this one ended.
        if (pts.size() + 4 > limit) {
            ChartPoint tail[4] = {pts[pts.size() - 4], pts[pts.size() - 3], pts[pts.size() - 2], pts.back()};
            FlushLineBatch(g, pts, filled);
            pts.assign(tail, tail + 4);
            if (end - i < 21) {
                // A short remainder is drawn point by point.
                for (int r = i; r < end; ++r)
                    pts.push_back({vt::ToPixel(g.Column(r)), RowOf(*g.v, values[r], g.shiftY)});
                i = end;
                break;
            }
        }
        pts.push_back({col, RowOf(*g.v, firstV, g.shiftY)});
        pts.push_back({col, RowOf(*g.v, midA, g.shiftY)});
        pts.push_back({col, RowOf(*g.v, midB, g.shiftY)});
        pts.push_back({col, RowOf(*g.v, lastV, g.shiftY)});
        i = j;
    }
    FlushLineBatch(g, pts, filled);
}

void CChartWnd::DrawPointsRun(const SeriesGeometry& g, int first, int count) {
    // Diamond markers grow by one pixel per 480 columns and 360 rows of plot, at least one: a 960
    // by 720 plot gives a = b = 2.
    int a = std::max((plot_.right - plot_.left) / 480, 1);
    int b = std::max((plot_.bottom - plot_.top) / 360, 1);
    // Markers use the flat column and the unshifted row, so they ignore the 3D depth.
    double flatFirst = g.firstCol - g.shiftX;
    for (int i = first; i < first + count; ++i) {
        if (!IsPointValid(const_cast<ChartSeriesData*>(g.d), g.slot, i)) continue;
        int32_t x = vt::ToPixel(flatFirst + (i - g.h) * g.ppp);
        int32_t y = RowOf(*g.v, g.d->values[i]);
        ChartPoint p[5] = {{x, y - b}, {x + a, y}, {x, y + b}, {x - a, y}, {x, y - b}};
        DrawPolyVga(canvas_, 5, p, g.style, g.colour, g.colour, 1, 1, 0);
    }
}

void CChartWnd::DrawScatter(const SeriesGeometry& g) {
    int front = FrontSlot();
    if (front < 0 || g.d->xValues.empty()) return;
    const ChartSeriesData& F = *slots_[static_cast<size_t>(front)]->data;
    // The front series' index range is spread over its points. Example: indexMin 0, indexMax 1000,
    // count 100 give u = 10, and a visible range 20 to 50 gives lo 200 and hi 500.
    double u = F.count != 0 ? (static_cast<double>(F.indexMax) - F.indexMin) / F.count : 0.0;
    double lo = F.indexMin + u * visXMin_, hi = F.indexMin + u * visXMax_;
    if (!(hi > lo)) return;
    int a = std::max((plot_.right - plot_.left) / 480, 1);
    int b = std::max((plot_.bottom - plot_.top) / 360, 1);
    std::vector<ChartPoint> line;
    for (int i = 0; i < g.d->count; ++i) {
        double xv = g.d->xValues[i];
        // Points outside lo to hi are dropped, and the line joins the remaining points in stored
        // order.
        if (!IsPointValid(const_cast<ChartSeriesData*>(g.d), g.slot, i) || xv < lo || xv > hi) continue;
        int32_t x = vt::ToPixel(plot_.left + std::trunc((xv - lo) / (hi - lo) * (plot_.right - plot_.left)));
        int32_t y = RowOf(*g.v, g.d->values[i]);
        if (graphType_ == 8) {
            ChartPoint p[5] = {{x, y - b}, {x + a, y}, {x, y + b}, {x - a, y}, {x, y - b}};
            DrawPolyVga(canvas_, 5, p, g.style, g.colour, g.colour, 0, 1, 0);
        } else {
            line.push_back({x, y});
        }
    }
    if (line.size() > 1)
        DrawPolyVga(canvas_, static_cast<int>(line.size()), line.data(), g.style, g.colour, g.colour, 0, 1,
                    0);
}

void CChartWnd::DrawRibbonRun(const SeriesGeometry& g, int first, int count) {
    const float* values = g.d->values.data();
    int32_t ddx = vt::TruncToInt32(g.dx), ddy = vt::TruncToInt32(g.dy);
    int end = first + count;
    int a = first;
    while (a + 1 < end) {
        // Consecutive segments are merged into one face while their value differences stay near
        // the first one: with dFirst 10, differences from 9.999 to 10.001 merge; merging stops at
        // the plane's right edge.
        double dFirst = static_cast<double>(values[a + 1]) - values[a];
        int b = a + 1;
        while (b + 1 < end) {
            double d2 = static_cast<double>(values[b + 1]) - values[b];
            if (!(d2 >= dFirst - dFirst * 0.0001 && d2 <= dFirst + dFirst * 0.0001)) break;
            if (g.Column(b + 1) > g.planeRight) break;
            ++b;
        }
        double xa = g.Column(a), xb = g.Column(b);
        double ya = RowOf(*g.v, values[a], g.shiftY), yb = RowOf(*g.v, values[b], g.shiftY);
        // Rows grow downward, so a rising face has a smaller end row; rising faces get the lighter
        // shade.
        bool rising = yb < ya;
        // A face leaving the plane at its top or bottom row is cut there, along its segment.
        const double top = g.planeTop, bottom = g.planeBottom - 1;
        // A face wholly above or below the plane is skipped.
        if ((ya < top && yb < top) || (ya > bottom && yb > bottom)) {
            a = b;
            continue;
        }
        auto cut = [&](double& x, double& y, double ox, double oy) {
            double edge = y < top ? top : y > bottom ? bottom : y;
            if (edge == y) return;
            // Example: ya -10, yb 90, top 0, xa 100, xb 200 move a to x 110 on row 0.
            x += (ox - x) * (edge - y) / (oy - y);
            y = edge;
        };
        // The second cut uses the uncut first end, so both ends slide along the same line.
        double xa0 = xa, ya0 = ya;
        cut(xa, ya, xb, yb);
        cut(xb, yb, xa0, ya0);
        int32_t ia = vt::ToPixel(xa), ib = vt::ToPixel(xb);
        int32_t ja = vt::ToPixel(ya), jb = vt::ToPixel(yb);
        ChartPoint face[4] = {{ib, jb}, {ib + ddx, jb - ddy}, {ia + ddx, ja - ddy}, {ia, ja}};
        vt::ChartColour fill = CChartCanvas::LightenColour(g.colour, rising ? 3 : 2);
        canvas_->SetBrush(fill);
        canvas_->SetPen(CChartCanvas::VgaColour(g.colour), 1);
        canvas_->DrawPolygon(4, face, 1, true);
        a = b;
    }
}

void CChartWnd::DrawBar(const SeriesGeometry& g, double left, double width, int32_t valueRow, bool,
                        double* prevRight) {
    int type = graphType_;
    // Types 4 and 5 start each bar at the previous bar's right edge so bars touch; the -1e308
    // start value of DrawBarsRun fails the -1e300 test, so the first bar uses its own left edge.
    double l = (type == 4 || type == 5) && prevRight && *prevRight > -1e300 ? *prevRight : left;
    double r = left + width;
    if (prevRight) *prevRight = r;
    int32_t L = std::max(vt::ToPixel(l), g.planeLeft);
    int32_t R = std::min(vt::ToPixel(r - 1), vt::ToPixel(plot_.right + g.shiftX));
    int32_t top = std::min(valueRow, g.zeroRow), bottom = std::max(valueRow, g.zeroRow);
    // The bar is cut to the plane in 3D or to the plot when flat, and the checks below keep it at
    // least one pixel in each direction.
    top = std::max(top, threeD_ ? g.planeTop : plot_.top);
    bottom = std::min(bottom, threeD_ ? g.planeBottom - 1 : plot_.bottom);
    if (R < L) R = L;
    if (bottom < top) bottom = top;
    vt::IChartCanvas* c = canvas_;
    int base[3];
    CChartCanvas::GetVgaColour(g.colour, &base[0], &base[1], &base[2]);
    // Horizontal gradient from the colour to three quarters of the way to white.
    int prevCol = L;
    vt::ChartColour prev = vt::ChartRgb(base[0], base[1], base[2]);
    // The loop runs one column past R so the last colour band is flushed; each band is drawn only
    // when the colour changes. Example: a channel of 0 reaches 191 at the right edge.
    for (int32_t x = L; x <= R + 1; ++x) {
        vt::ChartColour col = prev;
        if (x <= R) {
            double t = R > L ? static_cast<double>(x - L) / (R - L) : 0.0;
            int ch[3];
            for (int i = 0; i < 3; ++i) ch[i] = base[i] + static_cast<int>((255 - base[i]) * 0.75 * t);
            col = vt::ChartRgb(ch[0], ch[1], ch[2]);
        }
        if (x == R + 1 || col != prev) {
            c->SetBrush(prev);
            c->DrawRect(prevCol, top, x - 1, bottom, 0, true);
            prevCol = x;
            prev = col;
        }
    }
    // In 3D, a lighter top face and a less light right side are added, offset by one depth step.
    if (threeD_) {
        int32_t ddx = vt::TruncToInt32(g.dx), ddy = vt::TruncToInt32(g.dy);
        c->SetPen(CChartCanvas::VgaColour(g.colour), 1);
        c->DrawLine(L, top, R + 1, top, 1);
        ChartPoint topFace[4] = {{L, top}, {L + ddx, top - ddy}, {R + ddx, top - ddy}, {R, top}};
        c->SetBrush(CChartCanvas::LightenColour(g.colour, 3));
        c->DrawPolygon(4, topFace, 1, true);
        ChartPoint side[4] = {{R, top}, {R + ddx, top - ddy}, {R + ddx, bottom - ddy}, {R, bottom}};
        c->SetBrush(CChartCanvas::LightenColour(g.colour, 2));
        c->DrawPolygon(4, side, 1, true);
    }
}

void CChartWnd::DrawBarsRun(const SeriesGeometry& g, int first, int count, bool dense) {
    int type = graphType_;
    // Example: ppp 12 gives widths 10 for type 6, 8 for type 7 and 12 otherwise.
    double w = type == 6 ? g.ppp * 5 / 6 : type == 7 ? g.ppp * 4 / 6 : g.ppp;
    const float* values = g.d->values.data();
    double prevRight = -1e308;
    if (!dense) {
        for (int i = first; i < first + count; ++i) {
            double left = g.Column(i) - w / 2;
            DrawBar(g, left, w, RowOf(*g.v, values[i], g.shiftY), i == first, &prevRight);
        }
        return;
    }
    int end = first + count;
    int i = first;
    while (i < end) {
        int32_t col = vt::ToPixel(g.Column(i));
        float lo = values[i], hi = values[i];
        int j = i + 1;
        while (j < end && vt::ToPixel(g.Column(j)) == col) {
            lo = std::min(lo, values[j]);
            hi = std::max(hi, values[j]);
            ++j;
        }
        // In dense form each pixel column becomes one bar from min(0, low) to max(0, high); a copy
        // of the geometry moves the zero row to the span's bottom, the bar is at least one pixel
        // wide, and no previous edge is passed, so bars are not chained.
        double top = std::max(0.0f, hi), bottom = std::min(0.0f, lo);
        SeriesGeometry column = g;
        column.zeroRow = RowOf(*g.v, bottom, g.shiftY);
        double dw = std::max(w, 1.0);
        DrawBar(column, col - dw / 2, dw, RowOf(*g.v, top, g.shiftY), i == first, nullptr);
        i = j;
    }
}
