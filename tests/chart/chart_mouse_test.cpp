/*
 * Tests the chart's mouse, zoom and scroll handling by driving OnCommand, the button and move
 * handlers and the scroll codes. The checks read the mouse mode, the band, the visible x and value
 * ranges and the zoom history. Recorder stands in for the host and records what the chart asks of
 * it, and the ChartMouse fixture builds an 800x400 chart with one 96-point series whose points are
 * 900 x units apart. Further tests cover a value zoom refused when floats cannot tell the values
 * apart, a read-out that stays inside the series, a scrolled repaint that must match a fresh chart
 * pixel for pixel, and scroll bars that take room from the client and give it back on ZoomFull.
 */
#include <gtest/gtest.h>

#include "chart_test_support.h"

using namespace charttest;

namespace {

// Records each call the chart makes to its host. TrackPopupMenu stores the offered items and
// returns answer, which stays 0 unless a test sets it.
class Recorder : public vt::IChartHost {
public:
    int invalidated = 0;
    std::vector<vt::ChartCursor> cursors;
    int answer = 0;
    std::vector<std::vector<vt::ChartMenuItem>> menus;
    void Invalidate() override { ++invalidated; }
    void SetCursorShape(vt::ChartCursor c) override { cursors.push_back(c); }
    int TrackPopupMenu(const std::vector<vt::ChartMenuItem>& m, int, int) override {
        menus.push_back(m);
        return answer;
    }
};

// Command ids handed to OnCommand to arm zoom X, zoom Y and zoom XY.
enum { kZoomX = 15000, kZoomY = 15001, kZoomXY = 15002 };

class ChartMouse : public ::testing::Test {
protected:
    // The host is set before the series is added, so any host calls made while adding are recorded
    // too.
    void SetUp() override {
        ChartOptions o;
        o.includeZero = 0;
        chart = MakeChart(o, 800, 400, &canvas);
        chart->SetHost(&host);
        series = MakeSeries(0, 96, [](int i) { return static_cast<float>(i % 24); });
        AddAll(*chart, {series});
    }
    int Col(int32_t x) const { return chart->ColumnOf(x); }
    int Mid() const { return (chart->Plot().top + chart->Plot().bottom) / 2; }
    // X(i) is the x of point i; it relies on the series' step being 900.
    int32_t X(int i) const { return series->data->xStart + i * 900; }

    vt::RecordingCanvas canvas{800, 400};
    Recorder host;
    std::unique_ptr<CChartWnd> chart;
    ChartSeries* series = nullptr;
};

}  // namespace

// A press and release on one pixel has no extent, so the chart stays in drag mode. A later move
// sets the band's right edge, and the release there zooms to points 10 through 30. The values are
// kept and the mode returns to ZoomXArmed for the next band.
TEST_F(ChartMouse, ZoomXClickWithoutMovingWaitsForAReleaseWithExtent) {
    chart->OnCommand(kZoomX);
    EXPECT_EQ(chart->MouseMode(), vt::ChartMouseMode::ZoomXArmed);
    EXPECT_EQ(host.cursors.back(), vt::ChartCursor::Cross);
    // One pixel right of a point's column snaps back to that point.
    int a = Col(X(10)) + 1, b = Col(X(30)) + 1;
    chart->OnLButtonDown(a, Mid());
    EXPECT_EQ(chart->MouseMode(), vt::ChartMouseMode::ZoomXDrag);
    EXPECT_TRUE(chart->BandShown());
    chart->OnLButtonUp(a, Mid());
    EXPECT_EQ(chart->MouseMode(), vt::ChartMouseMode::ZoomXDrag) << "a band without extent stays";
    EXPECT_TRUE(chart->BandShown());
    chart->OnMouseMove(b, Mid() + 40);
    EXPECT_EQ(chart->BandRect().right, b);
    EXPECT_EQ(chart->BandRect().top, chart->Plot().top - 1) << "zoom X spans the plot's height";
    float lo = chart->View(0)->visibleMin, hi = chart->View(0)->visibleMax;
    chart->OnLButtonUp(b, Mid() + 40);
    EXPECT_FALSE(chart->BandShown());
    EXPECT_EQ(chart->VisXMin(), X(10));
    EXPECT_EQ(chart->VisXMax(), X(30));
    EXPECT_EQ(chart->View(0)->visibleMin, lo) << "zoom X keeps the value range";
    EXPECT_EQ(chart->View(0)->visibleMax, hi);
    EXPECT_EQ(chart->MouseMode(), vt::ChartMouseMode::ZoomXArmed) << "the zoom is armed again";
}

// Zoom Y from near the plot's top to its middle narrows the values within the full range. The x
// window stays put, and its right end is still the x at the plot's right column.
TEST_F(ChartMouse, ZoomYKeepsTheXRange) {
    int32_t x0 = chart->VisXMin();
    chart->OnCommand(kZoomY);
    chart->OnLButtonDown(Col(X(5)), chart->Plot().top + 10);
    EXPECT_EQ(chart->MouseMode(), vt::ChartMouseMode::ZoomYDrag);
    chart->OnMouseMove(Col(X(50)), Mid());
    chart->OnLButtonUp(Col(X(50)), Mid());
    EXPECT_EQ(chart->VisXMin(), x0);
    EXPECT_EQ(chart->VisXMax(), chart->XAt(chart->Plot().right, true));
    EXPECT_LT(chart->View(0)->visibleMax, chart->View(0)->fullMax);
    EXPECT_GT(chart->View(0)->visibleMin, chart->View(0)->fullMin);
}

// A window of 100 x units, less than one 900 step, widens to two steps, points 10 to 12. Near the
// end, a 50-unit window is pushed back so it ends on xEnd and still spans 1800 units.
TEST_F(ChartMouse, NarrowZoomShowsTwoStepsAndStopsAtTheEnd) {
    chart->ZoomTo(X(10), X(10) + 100, chart->View(0)->visibleMin, chart->View(0)->visibleMax, 0);
    EXPECT_EQ(chart->VisXMin(), X(10));
    EXPECT_EQ(chart->VisXMax(), X(12));
    chart->ZoomTo(series->data->xEnd - 50, series->data->xEnd, chart->View(0)->visibleMin,
                  chart->View(0)->visibleMax, 0);
    EXPECT_EQ(chart->VisXMax(), series->data->xEnd);
    EXPECT_EQ(chart->VisXMin(), series->data->xEnd - 1800);
}

// Each ZoomTo pushes the previous view onto the history. After three zooms, three ZoomOut calls
// restore seen[2], seen[1] and seen[0] in turn, x and values alike. ZoomFull returns to XMin and
// empties the history.
TEST_F(ChartMouse, ZoomOutStepsBackThroughTheHistory) {
    const ChartSeriesView& v = *chart->View(0);
    struct View {
        int32_t a, b;
        float lo, hi;
    };
    std::vector<View> seen{{chart->VisXMin(), chart->VisXMax(), v.visibleMin, v.visibleMax}};
    for (int k = 1; k <= 3; ++k) {
        chart->ZoomTo(X(10 * k), X(80 - 10 * k), static_cast<float>(k), static_cast<float>(20 - k), 0);
        seen.push_back({chart->VisXMin(), chart->VisXMax(), v.visibleMin, v.visibleMax});
    }
    for (int k = 2; k >= 0; --k) {
        chart->ZoomOut();
        EXPECT_EQ(chart->VisXMin(), seen[k].a) << k;
        EXPECT_EQ(chart->VisXMax(), seen[k].b) << k;
        EXPECT_FLOAT_EQ(v.visibleMin, seen[k].lo) << k;
        EXPECT_FLOAT_EQ(v.visibleMax, seen[k].hi) << k;
    }
    chart->ZoomTo(X(10), X(20), 2, 3, 0);
    chart->ZoomFull();
    EXPECT_EQ(chart->VisXMin(), chart->XMin());
    EXPECT_TRUE(v.zoomHistory.empty());
}

// A value window of 1e-6 around 10 is refused as a whole: x, values and history all stay as they
// were. A half-unit window at the same place is taken and adds a history entry.
TEST_F(ChartMouse, TooNarrowValueZoomIsRefused) {
    int32_t a = chart->VisXMin(), b = chart->VisXMax();
    float lo = chart->View(0)->visibleMin;
    chart->ZoomTo(X(10), X(20), 10.0f, 10.0f + 1e-6f, 0);
    EXPECT_EQ(chart->VisXMin(), a);
    EXPECT_EQ(chart->VisXMax(), b);
    EXPECT_EQ(chart->View(0)->visibleMin, lo);
    EXPECT_TRUE(chart->View(0)->zoomHistory.empty());
    chart->ZoomTo(X(10), X(20), 10.0f, 10.5f, 0);
    EXPECT_FALSE(chart->View(0)->zoomHistory.empty()) << "a sensible zoom is taken";
}

// Values near ten million with zero left out: the value window is a few units wide, about
// what floats tell apart there. Only a zoom that narrows the values may be refused for that;
// zooming in x keeps the values and is always taken.
TEST(ChartMouseNarrowValues, OnlyAZoomThatNarrowsTheValuesIsRefused) {
    ChartOptions o;
    o.includeZero = 0;
    vt::RecordingCanvas canvas{800, 400};
    Recorder host;
    std::unique_ptr<CChartWnd> chart = MakeChart(o, 800, 400, &canvas);
    chart->SetHost(&host);
    // Floats between 2^23 and 2^24 are one apart, so the values 1e7 + 0 to 4 give a value window
    // only a few units wide.
    ChartSeries* series = MakeSeries(0, 96, [](int i) { return 10000000.0f + static_cast<float>(i % 5); });
    AddAll(*chart, {series});
    const ChartSeriesView& view = *chart->View(0);
    const float lo = view.visibleMin, hi = view.visibleMax;
    ASSERT_GT(lo, 0.0f) << "zero is not in the window";
    ASSERT_LT(hi - lo, 10.0f);
    const int32_t x10 = series->data->xStart + 10 * series->data->xStep;
    const int32_t x30 = series->data->xStart + 30 * series->data->xStep;

    struct Case {
        const char* legend;
        float value1, value2;
        bool taken;
    };
    // The order of value1 and value2 does not matter, since hi then lo names the same window.
    // Narrowing to lo + 1 through lo + 2 is refused, x included.
    const Case cases[] = {
        {"x only: the value window as it is", lo, hi, true},
        {"x only, the values given the other way round", hi, lo, true},
        {"values narrowed to a unit", lo + 1.0f, lo + 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // ZoomFull empties the history at the start of each case, so its size afterwards is 1 if
        // the zoom was taken and 0 if refused.
        chart->ZoomFull();
        const int32_t a = chart->VisXMin(), b = chart->VisXMax();
        chart->ZoomTo(x10, x30, c.value1, c.value2, 0);
        EXPECT_EQ(chart->VisXMin(), c.taken ? x10 : a);
        EXPECT_EQ(chart->VisXMax(), c.taken ? x30 : b);
        EXPECT_EQ(view.zoomHistory.size(), c.taken ? 1u : 0u);
        // The values stay at lo and hi in every case: the first two cases keep them and the third
        // is refused.
        EXPECT_EQ(view.visibleMin, lo);
        EXPECT_EQ(view.visibleMax, hi);
    }

    // The user's zoom X: a band dragged with the mouse.
    chart->ZoomFull();
    chart->OnCommand(kZoomX);
    const int mid = (chart->Plot().top + chart->Plot().bottom) / 2;
    // The band starts and ends one pixel right of points 10 and 30, which snap to their x values.
    chart->OnLButtonDown(chart->ColumnOf(x10) + 1, mid);
    chart->OnMouseMove(chart->ColumnOf(x30) + 1, mid);
    chart->OnLButtonUp(chart->ColumnOf(x30) + 1, mid);
    EXPECT_EQ(chart->VisXMin(), x10);
    EXPECT_EQ(chart->VisXMax(), x30);
    EXPECT_EQ(view.visibleMin, lo);
    EXPECT_EQ(view.visibleMax, hi);
}

// In zoom XY a move past the plot's right edge leaves the band where it was. A release there zooms
// nothing and keeps the drag going.
TEST_F(ChartMouse, OutsideThePlotNothingHappens) {
    chart->OnCommand(kZoomXY);
    chart->OnLButtonDown(Col(X(10)), Mid());
    chart->OnMouseMove(Col(X(20)), Mid() + 20);
    ChartRect before = chart->BandRect();
    chart->OnMouseMove(chart->Plot().right + 5, Mid());
    EXPECT_EQ(chart->BandRect().right, before.right) << "moving outside leaves the band";
    chart->OnLButtonUp(chart->Plot().right + 5, Mid());
    EXPECT_EQ(chart->MouseMode(), vt::ChartMouseMode::ZoomXYDrag);
    EXPECT_TRUE(chart->View(0)->zoomHistory.empty());
}

// A right press during a drag drops the band without zooming or opening a menu and returns to the
// armed zoom; giving the same command again while armed disarms it to Idle.
TEST_F(ChartMouse, RightClickCancelsADrag) {
    chart->OnCommand(kZoomXY);
    chart->OnLButtonDown(Col(X(10)), Mid());
    chart->OnMouseMove(Col(X(20)), Mid() + 20);
    chart->OnRButtonDown(Col(X(20)), Mid() + 20);
    EXPECT_FALSE(chart->BandShown());
    EXPECT_TRUE(chart->View(0)->zoomHistory.empty());
    EXPECT_TRUE(host.menus.empty()) << "no menu while dragging";
    EXPECT_EQ(chart->MouseMode(), vt::ChartMouseMode::ZoomXYArmed) << "the armed zoom comes back";
    chart->OnCommand(kZoomXY);
    EXPECT_EQ(chart->MouseMode(), vt::ChartMouseMode::Idle) << "the same command disarms it";
}

// A move 3 pixels right of point 40's column snaps the cursor mark to that column without adding
// any operation to the canvas. A full Redraw then puts the mark off the plot, at right + 1.
TEST_F(ChartMouse, CursorMarkFollowsWithoutRedrawingTheSeries) {
    size_t ops = canvas.Ops().size();
    int c = Col(X(40)) + 3;
    chart->OnMouseMove(c, Mid());
    EXPECT_EQ(chart->CursorX(), Col(X(40))) << "snapped to the point's column";
    EXPECT_EQ(canvas.Ops().size(), ops) << "a mouse move draws nothing";
    chart->Redraw();
    EXPECT_EQ(chart->CursorX(), chart->Plot().right + 1) << "a paint removes the mark";
}

TEST_F(ChartMouse, ReadOutSnapsToPointsOrFollowsTheRow) {
    // Keeps the last values passed to OnSeriesValue and OnCursorMoved.
    struct Seen : CChartWnd {
        using CChartWnd::CChartWnd;
        int found = -1, point = -2;
        float value = 0;
        int32_t moved = 0;
        void OnCursorMoved(int32_t x) override { moved = x; }
        void OnSeriesValue(int, int f, const char*, float v, ChartSeriesData*, int p) override {
            found = f;
            value = v;
            point = p;
        }
    };
    // snap goes in as the fourth constructor argument. With 1, a move one pixel right of point 30
    // reads that point: index 30, value 30 % 24 = 6, and the cursor moves to its x. With 0, the
    // value follows the row under the mouse, visibleMin plus OffsetAt, and the point is -1.
    for (int snap : {1, 0}) {
        vt::RecordingCanvas rc(800, 400);
        Seen chart(0, 1, 1, snap, 1, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0);
        chart.UseCanvas(&rc);
        chart.OnCreate(800, 400);
        ChartSeries* s = MakeSeries(0, 96, [](int i) { return static_cast<float>(i % 24); });
        AddAll(chart, {s});
        int y = chart.Plot().top + 30;
        chart.OnMouseMove(chart.ColumnOf(s->data->xStart + 30 * 900) + 1, y);
        EXPECT_EQ(chart.found, 1);
        if (snap) {
            EXPECT_EQ(chart.point, 30);
            EXPECT_EQ(chart.value, 6.0f);
            EXPECT_EQ(chart.moved, s->data->xStart + 30 * 900);
        } else {
            const ChartSeriesView& v = *chart.View(0);
            EXPECT_NEAR(chart.value, v.visibleMin + chart.OffsetAt(y, v), 1e-4);
            EXPECT_EQ(chart.point, -1);
        }
    }
}

// The x steps are -900, 0 and 900, and xEnd is set from each step. Sweeping the plot every two
// pixels must never report a found point outside 0 to count − 1. A zero step finds none; the other
// two find some.
TEST(ChartMouseData, ReadOutNeverLeavesTheSeriesWhateverItsStep) {
    struct Seen : CChartWnd {
        using CChartWnd::CChartWnd;
        int calls = 0, found = 0, outside = 0;
        void OnSeriesValue(int, int f, const char*, float, ChartSeriesData* d, int point) override {
            ++calls;
            found += f;
            if (f && (point < 0 || point >= d->count)) ++outside;
        }
    };
    for (int32_t step : {-900, 0, 900}) {
        vt::RecordingCanvas rc(400, 300);
        Seen chart(0, 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0);
        chart.UseCanvas(&rc);
        chart.OnCreate(400, 300);
        ChartSeries* s = MakeSeries(
            0, 10, [](int i) { return static_cast<float>(i); }, 1000000);
        s->data->xStep = step;
        s->data->xEnd = s->data->xStart + step * s->data->count;
        AddAll(chart, {s});
        for (int x = chart.Plot().left; x <= chart.Plot().right; x += 2)
            chart.OnMouseMove(x, chart.Plot().top + 5);
        EXPECT_GT(chart.calls, 0) << step;
        EXPECT_EQ(chart.outside, 0) << step;
        if (step == 0) {
            EXPECT_EQ(chart.found, 0);
        } else {
            EXPECT_GT(chart.found, 0) << step;
        }
    }
}

// The values are zoomed to the upper half, which puts the bar at its minimum. Bottom moves it to
// max − page and the window down to fullMin. Top brings the window back to within one tick step of
// fullMax, still above the lower third of the range. ZoomFull hides the bar.
TEST_F(ChartMouse, VerticalBarShowsAndScrollsTheValueWindow) {
    ChartSeriesView& v = *chart->View(0);
    float full = v.fullMax - v.fullMin;
    // A value end equal to the visible one leaves the view alone, so the top is just below it.
    chart->ZoomTo(chart->VisXMin(), chart->VisXMax(), v.fullMin + full / 2, v.fullMax - full / 1000, 0);
    const vt::ChartScrollState& bar = chart->VScroll();
    EXPECT_TRUE(bar.shown);
    EXPECT_EQ(bar.pos, bar.min) << "the upper half shows the top";
    chart->OnVScroll(vt::ChartScrollCode::Bottom, 0);
    EXPECT_EQ(bar.pos, bar.max - bar.page);
    EXPECT_FLOAT_EQ(v.visibleMin, v.fullMin) << "the lower end";
    chart->OnVScroll(vt::ChartScrollCode::Top, 0);
    EXPECT_EQ(bar.pos, bar.min);
    // Positions count whole tick steps, so the top lies within one step of the highest value.
    EXPECT_NEAR(v.visibleMax, v.fullMax, v.tickStep) << "back at the highest part";
    EXPECT_GT(v.visibleMin, v.fullMin + full / 3);
    chart->ZoomFull();
    EXPECT_FALSE(chart->VScroll().shown);
}

// After a zoom to points 10 through 30, LineDown moves both ends by XStepUnits. A hundred PageDown
// calls stop on XMax, and Top returns to XMin, with the span kept throughout.
TEST_F(ChartMouse, HorizontalBarMovesTheWindowKeepingItsSpan) {
    chart->ZoomTo(X(10), X(30), chart->View(0)->visibleMin, chart->View(0)->visibleMax, 0);
    ASSERT_TRUE(chart->HScroll().shown);
    int32_t span = chart->VisXMax() - chart->VisXMin();
    int32_t before = chart->VisXMin();
    chart->OnHScroll(vt::ChartScrollCode::LineDown, 0);
    EXPECT_EQ(chart->VisXMin(), before + chart->XStepUnits());
    EXPECT_EQ(chart->VisXMax() - chart->VisXMin(), span);
    for (int i = 0; i < 100; ++i) chart->OnHScroll(vt::ChartScrollCode::PageDown, 0);  // to the end
    EXPECT_EQ(chart->VisXMax(), chart->XMax());
    EXPECT_EQ(chart->VisXMax() - chart->VisXMin(), span);
    chart->OnHScroll(vt::ChartScrollCode::Top, 0);
    EXPECT_EQ(chart->VisXMin(), chart->XMin());
}

// After a horizontal scroll the chart repaints the plot over the old picture; the plot and the
// margin right of it must then look as on a chart drawn afresh with the same window.
TEST(ChartScrollPaint, ScrolledPlotEqualsAFreshChartOfTheSameWindow) {
    struct Case {
        const char* legend;
        int graphType;
        vt::ChartScrollCode code;
    };
    const Case cases[] = {
        {"line, one line right", 0, vt::ChartScrollCode::LineDown},
        {"line, one page right", 0, vt::ChartScrollCode::PageDown},
        {"3D ribbon, one line right", 2, vt::ChartScrollCode::LineDown},
    };
    // The chart is built without a recording canvas, and its pixels are read later through
    // Surface(); it holds three series of 192 points.
    auto build = [](int graphType) {
        ChartOptions o;
        o.graphType = graphType;
        auto chart = MakeChart(o, 500, 300);
        std::vector<ChartSeries*> series;
        for (int k = 0; k < 3; ++k)
            series.push_back(MakeSeries(0, 192, [k](int i) { return ProfileValue(k, i); }));
        AddAll(*chart, series);
        return chart;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        auto scrolled = build(c.graphType);
        const ChartSeriesView& v = *scrolled->View(2);
        // The window is zoomed to 60 steps starting 40 steps in and then scrolled. The fresh chart
        // is zoomed to whatever window the scroll reached and must also agree on the plot's left
        // edge.
        int32_t x0 = scrolled->XMin() + 40 * 900;
        scrolled->ZoomTo(x0, x0 + 60 * 900, v.visibleMin, v.visibleMax, 0);
        scrolled->OnHScroll(c.code, 0);
        ASSERT_GT(scrolled->VisXMin(), x0) << "the window must have moved";
        auto fresh = build(c.graphType);
        fresh->ZoomTo(scrolled->VisXMin(), scrolled->VisXMax(), v.visibleMin, v.visibleMax, 0);
        ASSERT_EQ(fresh->VisXMin(), scrolled->VisXMin());
        ASSERT_EQ(fresh->VisXMax(), scrolled->VisXMax());
        ASSERT_EQ(fresh->Plot().left, scrolled->Plot().left);

        const vt::ChartSurface& a = *scrolled->Surface();
        const vt::ChartSurface& b = *fresh->Surface();
        int differing = 0, firstX = -1, firstY = -1;
        // Every pixel from the clip's top down to the plot's bottom, and from the plot's left to
        // the surface's right, is compared on its low 24 bits only. The first differing pixel is
        // kept for the failure message.
        for (int y = scrolled->ClipRect().top; y < scrolled->Plot().bottom; ++y)
            for (int x = scrolled->Plot().left; x < a.Width(); ++x)
                if ((a.Row(y)[x] & 0xFFFFFFu) != (b.Row(y)[x] & 0xFFFFFFu) && differing++ == 0)
                    firstX = x, firstY = y;
        EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY << "; clip right "
                                << scrolled->ClipRect().right;
    }
}

namespace {

// The bars a host shows: placed on the chart's client as it is when the chart says they changed.
class BarHost : public vt::IChartHost {
public:
    explicit BarHost(const CChartWnd& chart) : chart_(chart) {}
    // Stores the client rectangle at the moment the chart reports that the bars changed.
    void ScrollBarsChanged() override { placedOn = chart_.ClientRect(); }
    ChartRect placedOn;

private:
    const CChartWnd& chart_;
};

// What the layout of a chart gives each part, and the fonts it draws them in.
struct Layout {
    // A snapshot of the layout; the defaulted == compares every field, fonts included.
    ChartRect client, plot, xLabels, valueLabels, legend;
    int axisFont = 0, annotationFont = 0;
    explicit Layout(const CChartWnd& c)
        : client(c.ClientRect()),
          plot(c.Plot()),
          xLabels(c.XLabelRect()),
          valueLabels(c.ValueLabelRect()),
          legend(c.LegendRect()),
          axisFont(c.AxisFont().height),
          annotationFont(c.AnnotationFont().height) {}
    bool operator==(const Layout&) const = default;
};

}  // namespace

// A zoom gives each bar it shows its room: the client ends where the bar begins, and the bars are
// placed on that client. Zoom Full takes both bars away, and the chart has its whole window, its
// layout and its fonts back, whether one bar or both go at once.
TEST(ChartScrollBars, AZoomGivesTheBarsTheirRoomAndZoomFullTakesItBack) {
    // Each case zooms x, values or both. The value bar takes kBar pixels off the client's width
    // and the x bar kBar off its height, the x labels end on the new bottom, and the host sees
    // that client when it places the bars. After ZoomFull the snapshot taken before the zoom must
    // match again.
    struct Case {
        const char* legend;
        bool x, values;  // the ranges zoomed
    };
    const Case cases[] = {
        {"x and values", true, true}, {"x only", true, false}, {"values only", false, true}};
    constexpr int kW = 800, kH = 400, kBar = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ChartOptions o;
        o.includeZero = 0;
        auto chart = MakeChart(o, kW, kH);
        BarHost host(*chart);
        chart->SetHost(&host);
        chart->SetScrollBarThickness(kBar);
        ChartSeries* s = MakeSeries(0, 96, [](int i) { return static_cast<float>(i % 24); });
        AddAll(*chart, {s});
        const Layout before(*chart);
        ASSERT_EQ(before.client, (ChartRect{0, 0, kW, kH}));

        const ChartSeriesView& v = *chart->View(0);
        // An axis that is not zoomed gets its current window, so only the other axis changes and
        // only its bar appears.
        const int32_t x0 = c.x ? s->data->xStart + 10 * 900 : chart->VisXMin();
        const int32_t x1 = c.x ? s->data->xStart + 30 * 900 : chart->VisXMax();
        // Moving in two units from each end of the full values narrows the value window.
        const float v0 = c.values ? v.fullMin + 2 : v.visibleMin,
                    v1 = c.values ? v.fullMax - 2 : v.visibleMax;
        chart->ZoomTo(x0, x1, v0, v1, 0);
        EXPECT_EQ(chart->VScroll().shown, c.values);
        EXPECT_EQ(chart->HScroll().shown, c.x);
        const ChartRect zoomed{0, 0, kW - (c.values ? kBar : 0), kH - (c.x ? kBar : 0)};
        EXPECT_EQ(chart->ClientRect(), zoomed);
        EXPECT_EQ(chart->XLabelRect().bottom, zoomed.bottom) << "the x labels end on the bar";
        EXPECT_EQ(host.placedOn, zoomed) << "the bars are placed on the client they border";

        chart->ZoomFull();
        EXPECT_FALSE(chart->VScroll().shown);
        EXPECT_FALSE(chart->HScroll().shown);
        EXPECT_TRUE(Layout(*chart) == before)
            << "client bottom " << chart->ClientRect().bottom << ", axis font " << chart->AxisFont().height
            << " (before " << before.axisFont << ")";
        EXPECT_EQ(host.placedOn, before.client);
    }
}
