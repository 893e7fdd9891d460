/*
 * Tests how the chart draws its series by drawing into a recording canvas and inspecting the
 * recorded polylines, polygons and rectangles. Most tests use DrawWithPlotWidth, which searches
 * for a window width that gives an exact plot width, so the pixels per point are known.
 * SeriesPolys picks the series polylines of one colour out of the record. The checks cover the
 * dense four-vertex column form, filled lines, step lines, batching under a polyline limit, bar
 * widths and gaps, 3D depth offsets, scatter range cuts, partial paints and ribbon faces cut at
 * the plane edges.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "chart_test_support.h"

using namespace charttest;
using Kind = vt::RecordingCanvas::Kind;

namespace {

// Draws `series` in a chart whose plot is exactly `plotWidth` pixels wide and answers the
// chart; the canvas holds one full redraw.
std::unique_ptr<CChartWnd> DrawWithPlotWidth(vt::RecordingCanvas& canvas, ChartOptions o, int plotWidth,
                                             const std::vector<ChartSeries*>& series) {
    // The plot's width follows from margins that depend on the labels, so the window width is
    // searched upward, up to 399 pixels wider than the wanted plot.
    for (int w = plotWidth; w < plotWidth + 400; ++w) {
        auto probe = MakeChart(o, w, 300, &canvas);
        // The probe holds a plain 20-point series; a width that fits it is tried again with the
        // real series, whose labels can change the margins, hence the second width check.
        AddAll(*probe, {MakeSeries(o.xMode, 20, [](int i) { return static_cast<float>(i); })});
        if (probe->Plot().Width() != plotWidth) continue;
        auto chart = MakeChart(o, w, 300, &canvas);
        AddAll(*chart, series);
        if (chart->Plot().Width() != plotWidth) continue;
        // Clearing just before Redraw leaves only this one redraw in the canvas, not the
        // operations recorded while the chart was created and filled.
        canvas.Clear();
        chart->Redraw();
        return chart;
    }
    // If no width in the range fits, the test is failed here and nullptr is returned, which each
    // caller stops on with ASSERT_TRUE.
    ADD_FAILURE() << "no window gives a plot of " << plotWidth;
    return nullptr;
}

// Polylines of a colour drawn inside the plot (series drawings, not axes or grid).
std::vector<const vt::RecordingCanvas::Op*> SeriesPolys(const vt::RecordingCanvas& canvas, int colour,
                                                        bool filled) {
    std::vector<const vt::RecordingCanvas::Op*> out;
    // Keeps styled polylines of the given colour index and fill state with more than two vertices;
    // shorter ones are not counted as series drawings.
    for (const auto* op : canvas.OfKind(Kind::StyledPoly))
        if (op->colour == CChartCanvas::VgaColour(colour) && op->fill == filled && op->points.size() > 2)
            out.push_back(op);
    return out;
}

}  // namespace

// A single point gives no segment, so no styled polyline of colour index 3 may appear at all.
TEST(ChartGraph, OnePointDrawsNothing) {
    vt::RecordingCanvas canvas(400, 300);
    auto chart = DrawWithPlotWidth(canvas, {}, 300, {MakeSeries(0, 1, [](int) { return 5.0f; })});
    ASSERT_TRUE(chart);
    for (const auto* op : canvas.OfKind(Kind::StyledPoly)) EXPECT_NE(op->colour, CChartCanvas::VgaColour(3));
}

// 20 pixels over 97 steps is about 0.21 pixels a step, below a quarter, so the dense form is
// drawn; 40 pixels give about 0.41 and 400 about 4.1, so those draw one vertex per point, 96 in
// all.
TEST(ChartGraph, DenseFormBelowAQuarterPixelPerPoint) {
    struct Case {
        int plotWidth;
        bool dense;
    };
    // 96 points over a range of 97 steps.
    for (const Case& c : {Case{20, true}, Case{40, false}, Case{400, false}}) {
        SCOPED_TRACE(c.plotWidth);
        vt::RecordingCanvas canvas(600, 300);
        auto chart = DrawWithPlotWidth(canvas, {}, c.plotWidth,
                                       {MakeSeries(0, 96, [](int i) { return static_cast<float>(i % 10); })});
        ASSERT_TRUE(chart);
        auto polys = SeriesPolys(canvas, 3, false);
        ASSERT_EQ(polys.size(), 1u);
        const auto& pts = polys[0]->points;
        if (c.dense) {
            // In the dense form each plot column becomes four vertices on one x, so the count is a
            // multiple of four and at most four per column over plotWidth + 1 columns.
            EXPECT_EQ(pts.size() % 4, 0u);
            EXPECT_LE(pts.size(), static_cast<size_t>(4 * (c.plotWidth + 1)));
            for (size_t i = 0; i < pts.size(); i += 4)
                for (size_t k = 1; k < 4; ++k)
                    EXPECT_EQ(pts[i + k].x, pts[i].x) << "four vertices per column";
        } else {
            EXPECT_EQ(pts.size(), 96u);
        }
    }
}

// Values alternate 1 at even i and 9 at odd i. Each column's four vertices are its first, least,
// greatest and last value, so the second lies on the row of 1 and the third on the row of 9. Point
// 0 is a 1 and point 95 a 9, which fixes the polyline's two ends.
TEST(ChartGraph, DenseColumnKeepsFirstLeastGreatestLast) {
    vt::RecordingCanvas canvas(600, 300);
    // Every column holds four or five points, so each holds both a 1 and a 9.
    auto chart =
        DrawWithPlotWidth(canvas, {}, 20, {MakeSeries(0, 96, [](int i) { return i % 2 ? 9.0f : 1.0f; })});
    ASSERT_TRUE(chart);
    const ChartSeriesView& v = *chart->View(0);
    auto polys = SeriesPolys(canvas, 3, false);
    ASSERT_FALSE(polys.empty());
    const auto& pts = polys[0]->points;
    ASSERT_GE(pts.size(), 8u);
    // The bound i + 3 < size keeps a trailing partial group from being read.
    for (size_t i = 0; i + 3 < pts.size(); i += 4) {
        EXPECT_EQ(pts[i + 1].y, chart->RowOf(v, 1.0));
        EXPECT_EQ(pts[i + 2].y, chart->RowOf(v, 9.0));
    }
    EXPECT_EQ(pts.front().y, chart->RowOf(v, 1.0)) << "the first point";
    EXPECT_EQ(pts.back().y, chart->RowOf(v, 9.0)) << "the last point";
}

// The values run from -10 down to -29, all below zero. The filled polygon in the lightened colour
// closes along the zero row: its last two vertices lie on that row, and every earlier vertex has a
// greater y, lower on screen.
TEST(ChartGraph, FilledLineBelowZeroFillsUpToTheZeroRow) {
    vt::RecordingCanvas canvas(600, 300);
    ChartOptions o;
    o.graphType = 3;
    auto chart = DrawWithPlotWidth(canvas, o, 300, {MakeSeries(0, 20, [](int i) { return -10.0f - i; })});
    ASSERT_TRUE(chart);
    std::vector<const vt::RecordingCanvas::Op*> fills;
    for (const auto* op : canvas.OfKind(Kind::StyledPoly))
        if (op->fill && op->colour == CChartCanvas::LightenColour(3, 2)) fills.push_back(op);
    ASSERT_EQ(fills.size(), 1u);
    const auto& pts = fills[0]->points;
    int32_t zero = pts.back().y;
    EXPECT_EQ(pts[pts.size() - 2].y, zero);
    EXPECT_EQ(zero, chart->RowOf(*chart->View(0), 0.0));
    for (size_t i = 0; i + 2 < pts.size(); ++i) EXPECT_GT(pts[i].y, zero) << "values lie below the zero row";
}

// Two points, 5 then 7, with stepLines set give four vertices: 5 is held up to the second point's
// column, the line rises there on one x, and 7 is held for one more step of about the same length.
TEST(ChartGraph, StepLinesHoldEachValueForOneStep) {
    vt::RecordingCanvas canvas(600, 300);
    ChartSeries* s = MakeSeries(0, 2, [](int i) { return i ? 7.0f : 5.0f; });
    s->data->stepLines = 1;
    auto chart = DrawWithPlotWidth(canvas, {}, 300, {s});
    ASSERT_TRUE(chart);
    auto polys = SeriesPolys(canvas, 3, false);
    ASSERT_EQ(polys.size(), 1u);
    const auto& p = polys[0]->points;
    ASSERT_EQ(p.size(), 4u);
    const ChartSeriesView& v = *chart->View(0);
    EXPECT_EQ(p[0].y, chart->RowOf(v, 5));
    EXPECT_EQ(p[1].y, chart->RowOf(v, 5));
    EXPECT_EQ(p[2].y, chart->RowOf(v, 7));
    EXPECT_EQ(p[3].y, chart->RowOf(v, 7));
    EXPECT_EQ(p[1].x, p[2].x);
    EXPECT_NEAR(p[1].x - p[0].x, p[3].x - p[2].x, 1);
    EXPECT_GT(p[1].x, p[0].x);
}

// With a limit of 10 vertices a polyline, 25 vertices go out in three batches. Each later batch
// starts on the previous batch's last vertex so the line stays joined: 10, then 1 + 9, then 1 + 6.
TEST(ChartGraph, PolylinesAreBatchedAndJoined) {
    vt::RecordingCanvas canvas(600, 300);
    auto chart = MakeChart({}, 600, 300, &canvas);
    chart->SetPolylineLimit(10);
    AddAll(*chart, {MakeSeries(0, 25, [](int i) { return static_cast<float>(i * i % 7); })});
    canvas.Clear();
    chart->Redraw();
    std::vector<const vt::RecordingCanvas::Op*> batches;
    for (const auto* op : canvas.OfKind(Kind::StyledPoly))
        if (op->colour == CChartCanvas::VgaColour(3)) batches.push_back(op);
    ASSERT_EQ(batches.size(), 3u);  // 10 + 9 + 6 new vertices
    size_t vertices = 0;
    for (size_t i = 0; i < batches.size(); ++i) {
        EXPECT_LE(batches[i]->points.size(), 10u);
        if (i > 0) {
            EXPECT_EQ(batches[i]->points.front().x, batches[i - 1]->points.back().x);
            EXPECT_EQ(batches[i]->points.front().y, batches[i - 1]->points.back().y);
        }
        // The repeated first vertex of each later batch is left out, so the sum equals the 25
        // points drawn.
        vertices += batches[i]->points.size() - (i ? 1 : 0);
    }
    EXPECT_EQ(vertices, 25u);
}

// 10 points span 11 steps over 660 pixels, 60 pixels a step. Type 4 bars fill the whole step with
// no gap; type 6 bars are 50 pixels wide and leave a 10-pixel gap, a sixth of the step.
TEST(ChartGraph, BarsTouchForTypeFourAndLeaveASixthForTypeSix) {
    for (int type : {4, 6}) {
        SCOPED_TRACE(type);
        vt::RecordingCanvas canvas(700, 300);
        ChartOptions o;
        o.graphType = type;
        // 11 steps over 660 pixels: 60 pixels a point.
        auto chart = DrawWithPlotWidth(canvas, o, 660, {MakeSeries(0, 10, [](int i) { return 5.0f + i; })});
        ASSERT_TRUE(chart);
        // Each bar is a run of gradient rectangles; collect the bars' spans by their base row.
        std::vector<std::pair<int, int>> spans;
        for (const auto* op : canvas.OfKind(Kind::Rect)) {
            // Only filled rectangles that start inside the plot and reach down to its bottom row
            // are taken as bar parts.
            if (!op->fill || op->points[0].x < chart->Plot().left || op->points[1].y != chart->Plot().bottom)
                continue;
            if (op->points[0].y == chart->Plot().top) continue;  // the background
            int l = op->points[0].x, r = op->points[1].x;
            // A rectangle that starts one pixel after the current span joins it as another
            // gradient strip. A brush of VgaColour(3) always opens a new span; without that check,
            // touching type 4 bars would merge into one span.
            if (!spans.empty() && spans.back().second + 1 == l && op->brush != CChartCanvas::VgaColour(3))
                spans.back().second = r;
            else
                spans.push_back({l, r});
        }
        ASSERT_GE(spans.size(), 8u);
        // Starting at i = 2 and stopping before the last span leaves the first two spans and the
        // last unchecked; gap and width both count end pixels inclusively.
        for (size_t i = 2; i + 1 < spans.size(); ++i) {
            int gap = spans[i + 1].first - spans[i].second - 1;
            int width = spans[i].second - spans[i].first + 1;
            if (type == 4) {
                EXPECT_EQ(gap, 0);
                EXPECT_NEAR(width, 60, 1);
            } else {
                EXPECT_NEAR(gap, 10, 1);
                EXPECT_NEAR(width, 50, 1);
            }
        }
    }
}

// Three equal 20-point series under type 9, drawn back first. Each depth step is dx = max(ThreeDx
// / 2, 3) to the right and dy upward, so back and front are two steps apart: the back line lies
// 2·dx right and 2·dy higher, a smaller y.
TEST(ChartGraph, ThreeDLineShiftsDeeperSeriesRightAndUp) {
    vt::RecordingCanvas canvas(800, 400);
    ChartOptions o;
    o.graphType = 9;
    auto chart = MakeChart(o, 800, 400, &canvas);
    std::vector<ChartSeries*> s;
    for (int k = 0; k < 3; ++k) s.push_back(MakeSeries(0, 20, [](int i) { return static_cast<float>(i); }));
    AddAll(*chart, s);
    canvas.Clear();
    chart->Redraw();
    double dx = std::max(chart->ThreeDx() / 2.0, 3.0), dy = std::max(chart->ThreeDy() / 2.0, 3.0);
    // The back series is drawn first, the front one last.
    std::vector<const vt::RecordingCanvas::Op*> lines;
    for (const auto* op : canvas.OfKind(Kind::StyledPoly))
        if (!op->fill && op->points.size() == 20) lines.push_back(op);
    ASSERT_EQ(lines.size(), 3u);
    const auto& back = lines[0]->points;
    const auto& front = lines[2]->points;
    EXPECT_NEAR(back[0].x - front[0].x, 2 * dx, 1);
    EXPECT_NEAR(front[5].y - back[5].y, 2 * dy, 1);
}

// In this mode the x of each point comes from xValues, over an index range of 0 to 10. Of the ten
// x values, 20 and -5 fall outside the shown range and are dropped, leaving 8 vertices, all
// between the plot's left and right.
TEST(ChartGraph, ScatterLeavesOutPointsOutsideTheRange) {
    vt::RecordingCanvas canvas(600, 300);
    ChartOptions o;
    o.xMode = 3;
    auto chart = MakeChart(o, 600, 300, &canvas);
    ChartSeries* s = MakeSeries(3, 10, [](int i) { return static_cast<float>(i); });
    s->data->indexMin = 0;
    s->data->indexMax = 10;
    s->data->xValues = {0.5f, 20, 2, -5, 4, 5, 6, 7, 8, 9};
    AddAll(*chart, {s});
    canvas.Clear();
    chart->Redraw();
    auto polys = SeriesPolys(canvas, 3, false);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0]->points.size(), 8u) << "x 20 and -5 lie outside the visible range";
    for (const ChartPoint& p : polys[0]->points) {
        EXPECT_GE(p.x, chart->Plot().left);
        EXPECT_LE(p.x, chart->Plot().right);
    }
}

// 600 points on a 600-pixel plot are about one per pixel. Repainting a 50-pixel strip 300 pixels
// in draws well under 100 vertices, starting at or left of the strip and ending at or right of its
// right edge, so the line meets the picture on both sides.
TEST(ChartGraph, PartialPaintStartsNearItsLeftEdge) {
    vt::RecordingCanvas canvas(800, 300);
    auto chart = DrawWithPlotWidth(canvas, {}, 600,
                                   {MakeSeries(0, 600, [](int i) { return static_cast<float>(i % 13); })});
    ASSERT_TRUE(chart);
    canvas.Clear();
    int left = chart->Plot().left + 300;
    chart->OnPaint({left, chart->Plot().top, left + 50, chart->Plot().bottom});
    auto polys = SeriesPolys(canvas, 3, false);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_LT(polys[0]->points.size(), 100u) << "only the points near the update rectangle";
    EXPECT_LE(polys[0]->points.front().x, left);
    EXPECT_GE(polys[0]->points.back().x, left + 50);
}

// A ribbon zoomed in value leaves its plane at the top and bottom: each face is cut at the
// plane's edge row along its segment, and a face wholly outside is not drawn at all (its back
// edge would otherwise peek into the plane).
TEST(ChartGraph, RibbonFacesAreCutAtThePlaneEdges) {
    vt::RecordingCanvas canvas(600, 400);
    ChartOptions o;
    o.graphType = 2;
    o.includeZero = 0;
    auto chart = MakeChart(o, 600, 400, &canvas);
    // A zigzag 0, 100, 0, … 0 of 20 segments, none merging, then a flat run at 0 wholly below
    // the window.
    ChartSeries* s = MakeSeries(0, 24, [](int i) { return i % 2 && i < 20 ? 100.0f : 0.0f; });
    AddAll(*chart, {s});
    // Only the value window changes, to 25 through 75; the x window is passed unchanged.
    chart->ZoomTo(chart->VisXMin(), chart->VisXMax(), 25, 75, 0);
    const ChartSeriesView& v = *chart->View(0);
    ASSERT_FLOAT_EQ(v.visibleMin, 25);
    const ChartRect Q = chart->ClipRect();  // one series: its plane is the clip rectangle
    canvas.Clear();
    chart->Redraw();
    std::vector<const vt::RecordingCanvas::Op*> faces;
    for (const auto* op : canvas.OfKind(Kind::Polygon))
        if (op->fill && op->points.size() == 4 &&
            (op->brush == CChartCanvas::LightenColour(3, 2) ||
             op->brush == CChartCanvas::LightenColour(3, 3)))
            faces.push_back(op);
    // Segments from points 0 to 20 each run between 0 and 100 and cross the window, giving 20
    // faces. The three segments after point 20 stay at 0, wholly below the window, and draw none.
    ASSERT_EQ(faces.size(), 20u) << "one face per crossing segment, none for the run below";
    int cutTop = 0, cutBottom = 0;
    for (const auto* f : faces) {
        // Corners 0 and 3 are the face's ends on the segment. Each must lie between the plane's
        // top and bottom rows, and each that lies on one of those rows counts as a cut.
        for (int corner : {0, 3}) {
            const ChartPoint& p = f->points[static_cast<size_t>(corner)];
            EXPECT_GE(p.y, Q.top);
            EXPECT_LE(p.y, Q.bottom);
            cutTop += p.y == Q.top;
            cutBottom += p.y == Q.bottom;
        }
        // The cut ends still lie on the segment from a 0 to a 100: halfway through the zoomed
        // window the segment crosses the middle row, so both ends sit a quarter of a step off it.
        const ChartPoint &b = f->points[0], &a = f->points[3];
        double mid = chart->RowOf(v, 50.0);
        // 900 x units is one step of this series, measured here in pixels; the cut ends are
        // expected half of it apart.
        double step = chart->ColumnOf(s->data->xStart + 900) - chart->ColumnOf(s->data->xStart);
        // Linear interpolation gives the x where the line through a and b meets the middle row; it
        // should fall midway between the two ends.
        double midX = a.x + (b.x - a.x) * (mid - a.y) / (b.y - a.y);
        EXPECT_NEAR(std::abs(b.x - a.x), step / 2, 2);
        EXPECT_NEAR(midX, (a.x + b.x) / 2.0, 2);
    }
    EXPECT_GT(cutTop, 0);
    EXPECT_GT(cutBottom, 0);
}
