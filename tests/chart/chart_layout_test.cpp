#include <gtest/gtest.h>

#include "chart_test_support.h"

using namespace charttest;

namespace {
std::vector<ChartSeries*> Flat(int n, int xMode = 0) {
    std::vector<ChartSeries*> out;
    for (int i = 0; i < n; ++i)
        out.push_back(MakeSeries(xMode, 20, [i](int k) { return static_cast<float>(i + k); }));
    return out;
}
}  // namespace

TEST(ChartLayout, NullSettingsGiveArialOfHeight14) {
    vt::RecordingCanvas canvas(400, 300);
    CChartWnd chart(0, 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0);
    chart.UseCanvas(&canvas);
    g_chartReferenceRectSet = false;
    chart.OnCreate(400, 300);
    AddAll(chart, Flat(1));
    EXPECT_EQ(chart.AxisFont().face, "Arial");
    EXPECT_EQ(chart.AxisFont().height, 14);
    EXPECT_EQ(chart.AnnotationFont().height, 14);
    auto labels = canvas.Labels();
    ASSERT_FALSE(labels.empty());
    for (const auto* l : labels) {
        EXPECT_EQ(l->font.face, "Arial");
        EXPECT_EQ(l->font.height, 14);
    }
}

TEST(ChartLayout, FontsScaleAgainstTheFirstChartCreated) {
    g_chartReferenceRectSet = false;
    vt::RecordingCanvas c1(400, 300), c2(800, 600), c3(800, 300);
    CChartWnd first(0, 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0);
    first.UseCanvas(&c1);
    first.OnCreate(400, 300);
    struct Case {
        int w, h, expected;
        vt::RecordingCanvas* canvas;
    };
    const Case cases[] = {{800, 600, 28, &c2}, {800, 300, 14, &c3}, {200, 150, 7, &c1}};
    for (const Case& c : cases) {
        CChartWnd other(0, 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0);
        other.UseCanvas(c.canvas);
        other.OnCreate(400, 300);
        other.OnSize(c.w, c.h);
        EXPECT_EQ(other.AxisFont().height, c.expected) << c.w << "x" << c.h;
        EXPECT_EQ(other.AnnotationFont().height, c.expected);
    }
}

TEST(ChartLayout, LegendLinesPushThePlotDown) {
    vt::RecordingCanvas canvas(400, 300);
    auto chart = MakeChart({}, 400, 300, &canvas);
    AddAll(*chart, Flat(3));
    int dh = chart->DigitHeight();
    EXPECT_EQ(chart->LegendRect().bottom, 2 * (dh + 1));
    EXPECT_EQ(chart->Plot().top, 2 * (dh + 1) + 1);
    chart->SetShownSeriesCount(1);
    EXPECT_EQ(chart->Plot().top, dh + 2);
    EXPECT_EQ(chart->XLabelRect().top, 300 - 2 * dh);
    EXPECT_EQ(chart->Plot().bottom, 300 - 2 * dh - 1);
    EXPECT_EQ(chart->Plot().right, 400 - 4 * chart->DigitWidth());
    // The legend draws one square, number and name per line.
    canvas.Clear();
    chart->Redraw();
    int squares = 0;
    for (const auto* op : canvas.OfKind(vt::RecordingCanvas::Kind::Rect))
        if (op->border == 1) ++squares;
    EXPECT_EQ(squares, 1);
}

TEST(ChartLayout, ThreeDDepthFollowsTheSeriesCount) {
    struct Case {
        const char* legend;
        int graphType, series, width;
        double expectedFactor;  // threeDx / clip width, 0: the floor of 3 pixels a series applies
        int floor;
    };
    const Case cases[] = {
        {"ribbon, one series", 2, 1, 800, 0.025, 0},
        {"3D line, one series uses m = 1", 9, 1, 800, 0.025, 0},
        {"3D line, three series use m = 2", 9, 3, 800, 0.05, 0},
        {"ribbon, ten series: a quarter of the plot", 2, 10, 800, 0.25, 0},
        {"ribbon, ten series on a narrow plot: at least 27 pixels", 2, 10, 120, 0, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        vt::RecordingCanvas canvas(c.width, 400);
        ChartOptions o;
        o.graphType = c.graphType;
        auto chart = MakeChart(o, c.width, 400, &canvas);
        AddAll(*chart, Flat(c.series));
        ASSERT_TRUE(chart->ThreeD());
        ASSERT_EQ(chart->SeriesWithValues(), c.series);
        double clipWidth = chart->ClipRect().right - chart->ClipRect().left;
        if (c.floor)
            EXPECT_FLOAT_EQ(chart->ThreeDx(), static_cast<float>(c.floor));
        else
            EXPECT_NEAR(chart->ThreeDx(), clipWidth * c.expectedFactor, 1e-3);
        EXPECT_EQ(chart->Plot().right, chart->ClipRect().right - static_cast<int>(chart->ThreeDx()));
        EXPECT_EQ(chart->Plot().top, chart->ClipRect().top + static_cast<int>(chart->ThreeDy()));
    }
}

TEST(ChartLayout, ValueRowsUseTheViewScale) {
    vt::RecordingCanvas canvas(400, 300);
    auto chart = MakeChart({}, 400, 300, &canvas);
    AddAll(*chart, Flat(1));
    const ChartSeriesView& v = *chart->View(0);
    EXPECT_EQ(chart->RowOf(v, v.visibleMin), chart->Plot().bottom);
    EXPECT_NEAR(chart->RowOf(v, v.visibleMax), chart->Plot().top, 1);
    EXPECT_EQ(chart->RowOf(v, 1e30), -15000);
    EXPECT_EQ(chart->RowOf(v, -1e30), 15000);
    EXPECT_EQ(chart->RowOf(v, NAN), 0);
}

TEST(ChartLayout, TinyWindowsNeitherDivideByZeroNorCrash) {
    for (int w : {0, 1, 5, 30}) {
        vt::RecordingCanvas canvas(w, w);
        auto chart = MakeChart({}, w, w, &canvas);
        AddAll(*chart, Flat(2));
        int32_t x = chart->XAt(chart->Plot().left + 3, true);
        EXPECT_GE(x, chart->VisXMin() - 900) << w;
        chart->OnMouseMove(chart->Plot().left, chart->Plot().top);
        chart->OnLButtonDown(chart->Plot().left, chart->Plot().top);
        chart->Redraw();
        EXPECT_TRUE(chart->Painted());
    }
}

// The legend lists the first shownCount entries of the order, front series first: a square in
// the series' colour, the slot number and the name, one line of a digit's height plus one each.
TEST(ChartLegend, ListsTheShownEntriesOfTheOrderFrontFirst) {
    vt::RecordingCanvas canvas(400, 300);
    auto chart = MakeChart({}, 400, 300, &canvas);
    const char* names[3] = {"Flow", "Pressure", "Level"};
    std::vector<ChartSeries*> series;
    for (int k = 0; k < 3; ++k)
        series.push_back(MakeSeries(
            0, 20, [k](int i) { return static_cast<float>(i + k); }, -1, -1, names[k]));
    AddAll(*chart, series);
    const int dh = chart->DigitHeight(), dw = chart->DigitWidth();
    const int d = 2 * dh / 3;

    struct Case {
        int shown;
        std::vector<std::string> lines;  // number and name of each line, top down
    };
    const Case cases[] = {
        {2, {"3", "    Level", "2", "    Pressure"}},
        {3, {"3", "    Level", "2", "    Pressure", "1", "    Flow"}},
        {1, {"3", "    Level"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        chart->SetShownSeriesCount(c.shown);
        canvas.Clear();
        chart->Redraw();
        EXPECT_EQ(chart->LegendRect().bottom, c.shown * (dh + 1));
        std::vector<std::string> texts;
        for (const auto* op : canvas.Labels()) {
            if (op->points[0].y >= chart->LegendRect().bottom) continue;
            size_t line = texts.size() / 2;
            bool number = texts.size() % 2 == 0;
            EXPECT_EQ(op->points[0].y, static_cast<int>(line) * (dh + 1)) << op->text;
            // The square spans dw .. dw + d - 1; the number one digit and the name four digits after it.
            EXPECT_EQ(op->points[0].x, dw + d - 1 + (number ? dw : 4 * dw)) << op->text;
            texts.push_back(op->text);
        }
        EXPECT_EQ(texts, c.lines);
        int squares = 0;
        for (const auto* op : canvas.OfKind(vt::RecordingCanvas::Kind::Rect))
            if (op->border == 1) {
                EXPECT_EQ(op->points[0].x, dw);
                EXPECT_EQ(op->points[0].y, squares * (dh + 1) + (dh - d) / 2);
                EXPECT_EQ(op->points[1].x - op->points[0].x + 1, d);
                ++squares;
            }
        EXPECT_EQ(squares, c.shown);
    }
}
