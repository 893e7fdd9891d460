// Drawing of the value axis, the time and index x axes, the plot background and the grid.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/chart_math.h"
#include "chart/chart_wnd.h"

namespace {
// Paints the chart's axes and plot area. DrawValueAxis clears the strip left of the plot and
// writes one label per value tick of the front series, with a second series' labels below them
// when secondAxis_ is 1. DrawTimeAxis and DrawIndexAxis build tick columns and hand them to
// DrawXAxisTicks, which clears the band under the plot and draws the tick marks.
// DrawPlotBackground fills the plot and draws the grid. Value rows come from ValueTickCount and
// ValueTickRow, and x columns come either from even steps of xStepUnits_ and xStepPixels_ or, in
// xMode_ 2 and 3, from IndexTickColumns, so labels, ticks and grid lines fall on the same pixels.
const vt::ChartColour kWallGrey = vt::ChartRgb(245, 245, 245);

// Number of value ticks of a view; none for a step of 0, infinite or NaN, or too many.
int ValueTickCount(const ChartSeriesView& v) {
    double step = v.tickStep;
    // The negated test also rejects NaN, which fails every comparison.
    if (!(std::isfinite(step) && step > 0)) return 0;
    // Example: visibleMax 100, firstTick 0, step 20 gives trunc(5) + 1 = 6 ticks, at 0, 20, 40,
    // 60, 80 and 100.
    double n = std::trunc((static_cast<double>(v.visibleMax) - v.firstTick) / step) + 1;
    // A NaN count, or a negative one when visibleMax lies below firstTick, gives no ticks; the
    // 32767 cap keeps the int conversion and the per-tick drawing loops bounded.
    if (!(n >= 0) || n >= 32767) return 0;
    return static_cast<int>(n);
}

// printf of one float through a format the chart made itself ("%.Nf" or "%.Ne").
void FormatValue(char* out, size_t size, const char* format, double value) {
    // snprintf cuts the text to size, so a long number cannot overrun the caller's buffer.
    std::snprintf(out, size, format, value);
}
}  // namespace

// Rows grow downward, so tick k sits k steps above the first tick, and the whole scale is raised
// by the 3D depth. Example: baseline 400, firstTick 0, scale 2, step 20, threeDy_ 0 gives row 320
// for k = 2.
int32_t CChartWnd::ValueTickRow(const ChartSeriesView& v, int k) const {
    double y = v.baseline - v.firstTick * static_cast<double>(v.scale) - std::trunc(threeDy_) -
               k * static_cast<double>(v.tickStep) * v.scale;
    // y == y is false only for NaN; such a row goes to 15000, below any plot, and the clamp keeps
    // the int32 cast defined.
    if (!(y == y)) return 15000;
    return static_cast<int32_t>(std::clamp(y, -15000.0, 15000.0));
}

void CChartWnd::DrawValueAxis(const ChartRect& update) {
    vt::IChartCanvas* c = canvas_;
    int front = FrontSlot();
    ChartSeriesView& F = *views_[static_cast<size_t>(front)];
    const ChartSeriesData& fd = *slots_[static_cast<size_t>(front)]->data;
    int xr = valueLabels_.right;
    vt::ChartColour axis = CChartCanvas::VgaColour(style_.axisColour);
    // At redraw level 1 in flat mode only the axis line is redrawn, and the labels are left as
    // they are.
    if (redrawLevel_ == 1 && !threeD_) {
        c->SetPen(axis, 1);
        c->DrawLine(xr, plot_.top, xr, plot_.bottom, 1);
        return;
    }
    // The erased area runs from the client's left edge to the plot's left edge shifted by the 3D
    // depth, so the wall drawn later is also repainted.
    ChartRect area{client_.left, clip_.top, plot_.left + vt::TruncToInt32(threeDx_), plot_.bottom};
    ChartRect part;
    if (!IntersectChartRect(area, update, &part)) return;
    c->SetPen(CChartCanvas::VgaColour(15), 1);
    c->SetBrush(CChartCanvas::VgaColour(15));
    c->DrawRect(part.left, part.top, part.right, part.bottom, 0, true);
    c->SelectFont(axisFontH_);
    int n = ValueTickCount(F);
    int32_t tdy = vt::TruncToInt32(threeDy_);
    // A second series is used only when order_ has a second entry that has both a series and a
    // view; -1 disables the second labels.
    int second =
        capacity_ > 1 && orderLength_ > 1 && SlotSeries(order_[1]) && View(order_[1]) ? order_[1] : -1;
    // Labels are right-aligned half a digit left of the plot, one more half digit in 3D to clear
    // the wall.
    int rightEdge = plot_.left - digitWidth_ / 2 - (threeD_ ? digitWidth_ / 2 : 0);
    std::vector<int32_t> rows;
    for (int k = 0; k < n; ++k) {
        int32_t row = ValueTickRow(F, k);
        rows.push_back(row);
        char text[64];
        // Front labels sit above their tick row and are drawn only when their top stays at or
        // below the plot's top.
        if (row - digitHeight_ >= plot_.top) {
            FormatValue(text, sizeof text, fd.axisFormat.c_str(),
                        GetDisplayValue(F.firstTick + k * F.tickStep, front));
            ChartRect size = c->GetTextSize(text);
            c->SetPen(CChartCanvas::VgaColour(secondAxis_ ? ColourOf(front) : style_.axisColour), 1);
            c->DrawLabel(rightEdge - size.right, row - digitHeight_, text, false);
        }
        // Second labels sit below the row and are drawn only when their bottom stays at or above
        // the plot's bottom.
        if (secondAxis_ == 1 && second >= 0 && row + digitHeight_ <= plot_.bottom) {
            const ChartSeriesView& S = *views_[static_cast<size_t>(second)];
            const ChartSeriesData& sd = *slots_[static_cast<size_t>(second)]->data;
            float sv = S.firstTick + k * S.tickStep;
            float fv = F.firstTick + k * F.tickStep;
            // When both series share an axis group and land on the same tick value, the front
            // series' format is used so both labels print alike.
            const std::string& fmt = sd.axisGroup == fd.axisGroup && sv == fv ? fd.axisFormat : sd.axisFormat;
            FormatValue(text, sizeof text, fmt.c_str(), GetDisplayValue(sv, second));
            ChartRect size = c->GetTextSize(text);
            c->SetPen(CChartCanvas::VgaColour(ColourOf(second)), 1);
            c->DrawLabel(rightEdge - size.right, row, text, false);
        }
    }
    // One open polyline runs up the axis from the plot's bottom, going out digitWidth_ to the left
    // and back at each tick row, then on to the plot's top.
    std::vector<ChartPoint> ticks{{xr, plot_.bottom}};
    for (int32_t y : rows) {
        // Rows at or above the plot's top get no tick mark.
        if (y <= plot_.top) continue;
        ticks.push_back({xr, y});
        ticks.push_back({xr - digitWidth_, y});
        ticks.push_back({xr, y});
    }
    ticks.push_back({xr, plot_.top});
    c->SetPen(axis, 1);
    c->DrawPolygon(static_cast<int>(ticks.size()), ticks.data(), 1, false);
    // In 3D, a grey wall joins the axis to the back plane, a colour-15 line runs one pixel inside
    // the axis, each tick gets a line into the depth, and the axis is carried up to the clip top.
    if (threeD_) {
        int32_t tdx = vt::TruncToInt32(threeDx_);
        ChartPoint wall[4] = {
            {xr, plot_.bottom}, {xr + tdx, plot_.bottom - tdy}, {xr + tdx, clip_.top}, {xr, plot_.top}};
        c->SetBrush(kWallGrey);
        c->DrawPolygon(4, wall, 1, true);
        c->SetPen(CChartCanvas::VgaColour(15), 1);
        c->DrawLine(xr + 1, plot_.bottom - 1, xr + 1, plot_.top, 1);
        c->SetPen(axis, 1);
        for (int32_t y : rows)
            if (y > plot_.top) c->DrawLine(xr, y, xr + tdx, y - tdy, 1);
        c->DrawLine(xr, plot_.top, xr, clip_.top, 1);
    }
}

// Ticks of the x axis: the column of every tick and its two texts, drawn in the label band.
void CChartWnd::DrawXAxisTicks(const ChartRect& update, const std::vector<std::pair<double, int>>& ticks,
                               bool timeForm) {
    vt::IChartCanvas* c = canvas_;
    int front = FrontSlot();
    vt::ChartColour axis = CChartCanvas::VgaColour(style_.axisColour);
    int32_t tdx = vt::TruncToInt32(threeDx_), tdy = vt::TruncToInt32(threeDy_);
    int32_t y0 = xLabels_.top;
    // The erased band starts at the plot's bottom raised by the depth, so the 3D floor strip is
    // included.
    ChartRect area{client_.left, plot_.bottom - tdy, client_.right, client_.bottom};
    ChartRect part;
    if (!IntersectChartRect(area, update, &part)) return;
    c->SetPen(CChartCanvas::VgaColour(15), 1);
    c->SetBrush(CChartCanvas::VgaColour(15));
    // Erasing starts one row below y0 so the axis row itself survives; right of the plot, the
    // rectangle on the next line also clears row y0.
    c->DrawRect(part.left, std::max(part.top, y0 + 1), part.right, part.bottom, 0, true);
    if (part.right > plot_.right)
        c->DrawRect(std::max(part.left, plot_.right + 1), y0, part.right, y0, 0, true);
    c->SelectFont(axisFontH_);
    c->SetPen(axis, 1);
    const ChartSeriesData& fd = *slots_[static_cast<size_t>(front)]->data;
    // Both axis drawers use this same first label row, pushed down a quarter digit in 3D.
    int lineTop = y0 + kXLabelInset + (threeD_ ? digitHeight_ / 4 : 0);
    if (!fd.caption.empty()) c->DrawLabel(captionX_, lineTop + digitHeight_, fd.caption.c_str(), false);
    if (timeForm) {
        for (const XAxisLabel& l : XAxisLabels(*c)) {
            c->DrawLabel(l.left1, lineTop, l.line1.c_str(), false);
            // Second lines are drawn only in cursor menu modes 1 and 2, the modes for which
            // XAxisLabels keeps or sets them.
            if (cursorMenuMode_ == 1 || cursorMenuMode_ == 2)
                c->DrawLabel(l.left2, lineTop + digitHeight_, l.line2.c_str(), false);
        }
    }
    std::vector<ChartPoint> marks;
    for (const auto& [column, index] : ticks) {
        (void)index;
        int32_t col = vt::TruncToInt32(column);
        // Ticks more than a pixel past the plot's right edge are dropped.
        if (col > plot_.right + 1) continue;
        // In time form each tick gets a second, longer mark half a step to its right; in index
        // form half equals col and is not used.
        int32_t half = vt::TruncToInt32(column + xStepPixels_ / 2);
        if (!timeForm) half = col;
        // Each mark is three points (out, down, back), so the polyline stays on row y0 between
        // marks.
        marks.push_back({col, y0});
        marks.push_back({col, y0 + digitHeight_ / 8});
        marks.push_back({col, y0});
        if (timeForm) {
            marks.push_back({half, y0});
            marks.push_back({half, y0 + digitHeight_ / 4});
            marks.push_back({half, y0});
        }
    }
    // With no ticks the polyline still starts at the plot's left so the axis line is drawn.
    if (marks.empty()) marks.push_back({plot_.left, y0});
    marks.push_back({plot_.right, y0});
    c->SetPen(axis, 1);
    c->DrawPolygon(static_cast<int>(marks.size()), marks.data(), 1, false);
    if (threeD_) {
        ChartPoint floor[4] = {
            {plot_.left, y0}, {plot_.left + tdx, y0 - tdy}, {clip_.right, y0 - tdy}, {plot_.right, y0}};
        c->SetBrush(kWallGrey);
        c->DrawPolygon(4, floor, 1, true);
        // Stepping by three visits the first point of every mark, half-step marks included, and
        // draws its line into the depth.
        for (size_t i = 0; i + 2 < marks.size(); i += 3)
            c->DrawLine(marks[i].x, y0, marks[i].x + tdx, y0 - tdy, 1);
        int32_t yb = y0 + digitHeight_ / 4;
        c->DrawLine(plot_.left - digitWidth_ / 2, yb, plot_.right, yb, 1);
        c->DrawLine(plot_.right, yb, clip_.right, yb - tdy, 1);
    }
}

void CChartWnd::DrawTimeAxis(const ChartRect& update) {
    if (!(redrawLevel_ == 0 || redrawLevel_ == 1 || threeD_)) return;
    std::vector<std::pair<double, int>> ticks;
    // Example: visXMin_ 0, visXMax_ 100, xStepUnits_ 25 gives m = 4 and five ticks at plot_.left +
    // i * xStepPixels_; a zero step gives one tick and the cap bounds the loop.
    int64_t m = xStepUnits_ > 0 ? (static_cast<int64_t>(visXMax_) - visXMin_) / xStepUnits_ : 0;
    m = std::clamp<int64_t>(m, 0, 10000);
    for (int64_t i = 0; i <= m; ++i)
        ticks.push_back({plot_.left + i * static_cast<double>(xStepPixels_), static_cast<int>(i)});
    DrawXAxisTicks(update, ticks, true);
}

// ComputeIndexTicks supplies the first tick value, the low value at the plot's left edge, the
// units per pixel and the step. Each tick value is appended to *values, which must not be null, in
// the same order as the returned columns. Example: lo 0, upp 0.5, first 0, step 10 puts tick i at
// value 10i and column plot_.left + 20i. The step is written out before validation, and an invalid
// step, upp or count gives no ticks.
std::vector<std::pair<double, int>> CChartWnd::IndexTickColumns(std::vector<double>* values,
                                                                double* stepOut) {
    double first, lo, upp, step;
    int steps = ComputeIndexTicks(&first, &lo, &upp, &step, plot_, digitWidth_);
    if (stepOut) *stepOut = step;
    std::vector<std::pair<double, int>> out;
    if (!(std::isfinite(step) && step > 0) || !(upp > 0) || steps < 0) return out;
    for (int i = 0; i <= std::min(steps, 10000); ++i) {
        double t = first + i * step;
        values->push_back(t);
        out.push_back({plot_.left + (t - lo) / upp, i});
    }
    return out;
}

std::vector<CChartWnd::XAxisLabel> CChartWnd::XAxisLabels(vt::IChartCanvas& c) {
    std::vector<XAxisLabel> out;
    const int front = FrontSlot();
    // Without a front series there are no labels.
    if (front < 0) return out;
    c.SelectFont(axisFontH_);
    if (xMode_ == 2 || xMode_ == 3) {
        // Each text is centred on its tick by its own width.
        const ChartSeriesData& fd = *slots_[static_cast<size_t>(front)]->data;
        std::vector<double> values;
        double step = 0.0;
        const std::vector<std::pair<double, int>> ticks = IndexTickColumns(&values, &step);
        for (size_t i = 0; i < ticks.size(); ++i) {
            XAxisLabel l;
            l.column = vt::TruncToInt32(ticks[i].first);
            const double t = values[i];
            if (!fd.pointLabels.empty()) {
                // A tick's value is matched to the nearest whole point index only when it lies
                // within one step of it; otherwise, or when PointLabel returns null, both lines
                // stay empty.
                double j = std::round(t);
                if (const ChartPointLabel* p = std::fabs(t - j) < step ? fd.PointLabel(j) : nullptr) {
                    l.line1 = p->line1;
                    l.line2 = p->line2;
                }
            } else {
                l.line1 = FormatNumber(t);
            }
            l.left1 = l.column - c.GetTextSize(l.line1.c_str()).right / 2;
            l.left2 = l.column - c.GetTextSize(l.line2.c_str()).right / 2;
            out.push_back(std::move(l));
        }
        return out;
    }
    // Every label is centred with the widths of the first label's texts.
    int64_t m = xStepUnits_ > 0 ? (static_cast<int64_t>(visXMax_) - visXMin_) / xStepUnits_ : 0;
    m = std::clamp<int64_t>(m, 0, 10000);
    int w1 = -1, w2 = -1;
    for (int64_t i = 0; i <= m; ++i) {
        XAxisLabel l;
        l.column = vt::TruncToInt32(plot_.left + i * static_cast<double>(xStepPixels_));
        int64_t x = static_cast<int64_t>(visXMin_) + i * xStepUnits_;
        // The x value is clamped into int32 before FormatCursorValue fills both lines and returns
        // a weekday.
        int weekday = FormatCursorValue(static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                                        l.line1, l.line2);
        // Mode 2 puts the day name in the second line, mode 1 keeps the formatted second line, and
        // any other mode clears it.
        if (cursorMenuMode_ == 2) {
            const char* name = GetDayName(weekday);
            l.line2 = name ? name : "";
        } else if (cursorMenuMode_ != 1) {
            l.line2.clear();
        }
        if (w1 < 0) {
            w1 = c.GetTextSize(l.line1.c_str()).right;
            w2 = c.GetTextSize(l.line2.c_str()).right;
        }
        l.left1 = l.column - w1 / 2;
        l.left2 = l.column - w2 / 2;
        out.push_back(std::move(l));
    }
    return out;
}

// Drawing the ticks first erases the band; the labels are then written over it, skipping empty
// lines.
void CChartWnd::DrawIndexAxis(const ChartRect& update) {
    if (!(redrawLevel_ == 0 || redrawLevel_ == 1 || threeD_)) return;
    std::vector<double> values;
    std::vector<std::pair<double, int>> ticks = IndexTickColumns(&values);
    DrawXAxisTicks(update, ticks, false);
    vt::IChartCanvas* c = canvas_;
    int lineTop = xLabels_.top + kXLabelInset + (threeD_ ? digitHeight_ / 4 : 0);
    c->SetPen(CChartCanvas::VgaColour(style_.axisColour), 1);
    for (const XAxisLabel& l : XAxisLabels(*c)) {
        if (!l.line1.empty()) c->DrawLabel(l.left1, lineTop, l.line1.c_str(), false);
        if (!l.line2.empty()) c->DrawLabel(l.left2, lineTop + digitHeight_, l.line2.c_str(), false);
    }
}

void CChartWnd::DrawPlotBackground(const ChartRect& update) {
    vt::IChartCanvas* c = canvas_;
    int32_t tdx = vt::TruncToInt32(threeDx_), tdy = vt::TruncToInt32(threeDy_);
    // The area reaches the client's last column: the margin right of the plot is cleared with
    // it, and so is the plot's own right column, which the series may draw on.
    ChartRect area{plot_.left + tdx, clip_.top, client_.right - 1, clip_.bottom - tdy};
    ChartRect part;
    if (IntersectChartRect(area, update, &part)) {
        // In 3D the plot's coloured face ends at its right edge shifted by the depth.
        int32_t edge = plot_.right + (threeD_ ? tdx : 0);
        c->SetPen(CChartCanvas::VgaColour(15), 1);
        c->SetBrush(CChartCanvas::VgaColour(15));
        if (part.right > edge)
            c->DrawRect(std::max(part.left, edge + 1), part.top, part.right, part.bottom, 0, true);
        c->SetBrush(CChartCanvas::VgaColour(style_.backgroundColour));
        if (part.left <= edge)
            c->DrawRect(part.left, part.top, std::min(part.right, edge), part.bottom, 0, true);
    }
    // Bands go over the fresh background and under the grid lines.
    DrawBands(update);
    vt::ChartColour axis = CChartCanvas::VgaColour(style_.axisColour);
    if (threeD_) {
        c->SetPen(axis, 1);
        // In 3D, the top and right edges of the back plane are outlined.
        c->DrawLine(plot_.left + tdx - digitWidth_ / 2, clip_.top, clip_.right, clip_.top, 1);
        c->DrawLine(clip_.right, clip_.top, clip_.right, plot_.bottom + digitHeight_ / 4 - tdy, 1);
    }
    // Grid lines are drawn only when grid_ is 1.
    if (grid_ != 1) return;
    vt::ChartColour gridColour = CChartCanvas::VgaColour(style_.gridColour);
    const ChartSeriesView& F = *FrontView();
    int n = ValueTickCount(F);
    for (int k = 0; k < n; ++k) {
        // ValueTickRow already includes the depth, so grid rows line up with the wall's tick
        // lines.
        int32_t y = ValueTickRow(F, k);
        // The row on the plot's bottom is the axis itself, and rows outside the update rectangle
        // are skipped.
        if (y == plot_.bottom || y < update.top || y > update.bottom) continue;
        // Each grid line is shifted by the depth and cut to the update rectangle's columns.
        ChartPoint p[2] = {{std::max(plot_.left + tdx, update.left), y},
                           {std::min(plot_.right + tdx, update.right), y}};
        c->DrawStyledPoly(2, p, style_.gridPenStyle, gridColour, false, style_.gridPenWidth);
    }
    std::vector<int32_t> columns;
    if (xMode_ == 2 || xMode_ == 3) {
        std::vector<double> values;
        for (const auto& t : IndexTickColumns(&values)) columns.push_back(vt::TruncToInt32(t.first) + tdx);
    } else {
        int64_t m = xStepUnits_ > 0 ? (static_cast<int64_t>(visXMax_) - visXMin_) / xStepUnits_ : 0;
        for (int64_t i = 0; i <= std::min<int64_t>(m, 10000); ++i)
            columns.push_back(vt::TruncToInt32(plot_.left + tdx + i * static_cast<double>(xStepPixels_)));
    }
    for (int32_t x : columns) {
        // Columns on or past the plot's edges and outside the update rectangle get no grid line.
        if (x <= plot_.left + tdx || x >= plot_.right + tdx || x < update.left || x > update.right) continue;
        ChartPoint p[2] = {{x, plot_.bottom - tdy}, {x, clip_.top}};
        c->DrawStyledPoly(2, p, style_.gridPenStyle, gridColour, false, style_.gridPenWidth);
    }
}
