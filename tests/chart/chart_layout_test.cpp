/*
 * Tests the chart's layout. It checks the fonts chosen with null settings and their scaling
 * against a reference chart, how the legend pushes the plot down, that x-axis and index labels
 * stay whole inside the window, the 3D depth as a share of the clip width, the mapping of values
 * to rows, and very small windows. DayNamedChart replaces each cursor date text with a day name,
 * so the x axis gets long texts, and Flat builds distinct 20-point series. Tests that create a
 * chart directly clear g_chartReferenceRectSet before OnCreate, so that chart's creation size
 * becomes the reference.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "chart_test_support.h"

using namespace charttest;

namespace {
// A chart that names the day under each time, as the profile page's chart does: the days
// start at `dayStart`, and a time before it belongs to the last day.
class DayNamedChart final : public CChartWnd {
public:
    DayNamedChart(int graphType, const std::array<const char*, 7>& names, int32_t dayStart)
        : CChartWnd(0, 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0, graphType, 0),
          names_(names),
          dayStart_(dayStart) {}
    // Lets the base class fill both texts, then overwrites the date with a day name. d counts
    // seconds from dayStart, so x = dayStart + 2·86400 + 3600 gives d / 86400 = 2 and names[2].
    // The % 7 wraps later weeks, and any x before dayStart takes names[6].
    int FormatCursorValue(int32_t x, std::string& xText, std::string& dateText) override {
        CChartWnd::FormatCursorValue(x, xText, dateText);
        // Widening to int64_t keeps the subtraction from overflowing when x and dayStart lie far
        // apart within int32_t.
        const int64_t d = static_cast<int64_t>(x) - dayStart_;
        dateText = names_[static_cast<size_t>(d < 0 ? 6 : d / 86400 % 7)];
        return -1;
    }

private:
    std::array<const char*, 7> names_;
    int32_t dayStart_;
};

// Series i holds the values i + k for k = 0 to 19, so every series differs from the others.
std::vector<ChartSeries*> Flat(int n, int xMode = 0) {
    std::vector<ChartSeries*> out;
    for (int i = 0; i < n; ++i)
        out.push_back(MakeSeries(xMode, 20, [i](int k) { return static_cast<float>(i + k); }));
    return out;
}
}  // namespace

// With null settings the chart picks Arial of height 14 for both the axis and annotation fonts,
// and every label it draws uses that font.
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

// The first chart sets the reference at 400x300. Each other chart is created at that size and then
// resized: 800x600 doubles both heights to 28, 800x300 keeps 14 and 200x150 halves them to 7. The
// flag is not cleared again, so every case compares against the first chart.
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

// With three series the legend starts at two lines of dh + 1 rows each, and the plot begins one
// row below it; showing one line moves the top to dh + 2. The x labels take two digit heights plus
// kXLabelInset, the plot ends one row above them, and four digit widths remain right of the plot.
TEST(ChartLayout, LegendLinesPushThePlotDown) {
    vt::RecordingCanvas canvas(400, 300);
    auto chart = MakeChart({}, 400, 300, &canvas);
    AddAll(*chart, Flat(3));
    int dh = chart->DigitHeight();
    EXPECT_EQ(chart->LegendRect().bottom, 2 * (dh + 1));
    EXPECT_EQ(chart->Plot().top, 2 * (dh + 1) + 1);
    chart->SetShownSeriesCount(1);
    EXPECT_EQ(chart->Plot().top, dh + 2);
    EXPECT_EQ(chart->XLabelRect().top, 300 - 2 * dh - CChartWnd::kXLabelInset);
    EXPECT_EQ(chart->Plot().bottom, 300 - 2 * dh - CChartWnd::kXLabelInset - 1);
    EXPECT_EQ(chart->Plot().right, 400 - 4 * chart->DigitWidth());
    // The legend draws one square, number and name per line.
    canvas.Clear();
    chart->Redraw();
    int squares = 0;
    // Legend squares are the rectangles drawn with a border of 1; one shown line gives exactly
    // one.
    for (const auto* op : canvas.OfKind(vt::RecordingCanvas::Kind::Rect))
        if (op->border == 1) ++squares;
    EXPECT_EQ(squares, 1);
}

// Every text of the x axis lies whole inside the chart: the second line ends on the client's
// bottom, and the margin right of the plot (four digits, two in 3D) grows by what the last
// label needs beyond it, no more. The last label of a day is centred on the plot's right end
// with the widths of the first label's texts.
TEST(ChartLayout, EveryXLabelLiesWholeInsideTheChart) {
    const std::array<const char*, 7> kDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                              "Friday", "Saturday", "Sunday"};
    const std::array<const char*, 7> kShort = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    // Days begin 900 seconds into the second day. 96 points 900 seconds apart make exactly one
    // day, so each series starts on a day boundary.
    constexpr int32_t kDayStart = 86400 + 900;
    struct Case {
        const char* legend;
        const std::array<const char*, 7>* names;
        int day;  // the day shown, or -1 for all seven
        int graphType;
        bool marginGrows;
    };
    const Case cases[] = {
        {"a Wednesday ends under \"Wednesday\", centred by \"Tuesday\"", &kDays, 2, 0, true},
        {"short names keep the margin of four digits", &kShort, 2, 0, false},
        {"all seven days end under \"Sunday\", centred by \"Sunday\"", &kDays, -1, 0, false},
        {"a Saturday in a 3D ribbon", &kDays, 5, 2, true},
    };
    constexpr int kWidth = 600, kHeight = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        vt::RecordingCanvas canvas(kWidth, kHeight);
        DayNamedChart chart(c.graphType, *c.names, kDayStart);
        chart.UseCanvas(&canvas);
        g_chartReferenceRectSet = false;
        chart.OnCreate(kWidth, kHeight);
        const int first = c.day < 0 ? 0 : c.day;
        // All seven days take 7 × 96 = 672 points, starting on the first day.
        const int points = c.day < 0 ? 7 * 96 : 96;
        AddAll(chart,
               {MakeSeries(
                   0, points, [](int i) { return ProfileValue(0, i); }, kDayStart + first * 86400, 900)});
        canvas.Clear();
        chart.Redraw();
        const int dw = chart.DigitWidth(), dh = chart.DigitHeight();
        int reach = 0, lastLine = 0;
        for (const auto* l : canvas.Labels()) {
            // A label's width is taken as half a digit height per character.
            const int width = static_cast<int>(std::strlen(l->text.c_str())) * dh / 2;
            const ChartPoint at = l->points[0];
            EXPECT_GE(at.x, 0) << l->text;
            EXPECT_LE(at.x + width, kWidth) << l->text;
            EXPECT_GE(at.y, 0) << l->text;
            EXPECT_LE(at.y + dh, kHeight) << l->text;
            // Labels above the x-label rectangle must also lie inside the window, but they are not
            // counted in the x axis's reach or its last line.
            if (at.y < chart.XLabelRect().top) continue;
            reach = std::max(reach, at.x + width);
            lastLine = std::max(lastLine, at.y + dh);
        }
        // The second line of x labels ends exactly on the client's bottom row.
        EXPECT_EQ(lastLine, kHeight);
        // Without growth, the margin right of the clip is four digit widths, or two for graph type
        // 2.
        const int usual = kWidth - (c.graphType == 2 ? 2 : 4) * dw;
        // A last label longer than the margin moves the clip's right edge left, and the label then
        // reaches exactly to the window's right edge; otherwise the usual margin stays.
        if (c.marginGrows) {
            EXPECT_LT(chart.ClipRect().right, usual);
            EXPECT_EQ(reach, kWidth);
        } else {
            EXPECT_EQ(chart.ClipRect().right, usual);
        }
    }
}

// On the index axis each text is centred on its tick by its own width: a long last point label
// takes the margin it needs.
TEST(ChartLayout, IndexAxisLabelsLieWholeInsideTheChart) {
    // In xMode 2 each point is labelled from pointLabels. The last point's long second text needs
    // more than the four-digit margin, so the plot's right edge moves left of that margin and the
    // widest label ends exactly on the window edge.
    constexpr int kWidth = 400, kHeight = 300;
    vt::RecordingCanvas canvas(kWidth, kHeight);
    ChartOptions o;
    o.xMode = 2;
    auto chart = MakeChart(o, kWidth, kHeight, &canvas);
    ChartSeries* s = MakeSeries(2, 6, [](int i) { return static_cast<float>(i); });
    s->data->indexMin = 0;
    s->data->indexMax = 6;
    s->data->pointLabels = {{"Mon", "day"}, {"Tue", "day"}, {"Wed", "day"},
                            {"Thu", "day"}, {"Fri", "day"}, {"Sat", "from the evening into the night"}};
    AddAll(*chart, {s});
    canvas.Clear();
    chart->Redraw();
    const int dh = chart->DigitHeight();
    int reach = 0;
    for (const auto* l : canvas.Labels()) {
        const int width = static_cast<int>(l->text.size()) * dh / 2;
        EXPECT_GE(l->points[0].x, 0) << l->text;
        EXPECT_LE(l->points[0].x + width, kWidth) << l->text;
        EXPECT_LE(l->points[0].y + dh, kHeight) << l->text;
        reach = std::max(reach, l->points[0].x + width);
    }
    EXPECT_EQ(reach, kWidth);
    EXPECT_LT(chart->Plot().right, kWidth - 4 * chart->DigitWidth());
}

// ThreeDx is a share of the clip width that grows with the series count: 0.025 for one series,
// 0.05 for three and 0.25 for ten. On a 120-pixel window ten series take the floor of 27 pixels
// instead. The plot then gives up ThreeDx on the right of the clip and ThreeDy at its top.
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
        // Each Flat series has values, so the count of series with values equals the count added.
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

// visibleMin maps to the plot's bottom row and visibleMax to within one row of its top. Values far
// outside clamp to row -15000 above and 15000 below, and NaN maps to row 0.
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

// Windows of 0 to 30 pixels leave little or no plot, yet coordinate mapping, mouse handling and a
// redraw must all run, and the chart must report that it painted.
TEST(ChartLayout, TinyWindowsNeitherDivideByZeroNorCrash) {
    for (int w : {0, 1, 5, 30}) {
        vt::RecordingCanvas canvas(w, w);
        auto chart = MakeChart({}, w, w, &canvas);
        AddAll(*chart, Flat(2));
        int32_t x = chart->XAt(chart->Plot().left + 3, true);
        // XAt may return at most one 900 step before VisXMin.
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
    // The series are added as Flow, Pressure, Level, and the last added leads the legend as slot
    // 3. Each line draws a number label and then a name label that carries four leading spaces.
    vt::RecordingCanvas canvas(400, 300);
    auto chart = MakeChart({}, 400, 300, &canvas);
    const char* names[3] = {"Flow", "Pressure", "Level"};
    std::vector<ChartSeries*> series;
    for (int k = 0; k < 3; ++k)
        series.push_back(MakeSeries(
            0, 20, [k](int i) { return static_cast<float>(i + k); }, -1, -1, names[k]));
    AddAll(*chart, series);
    const int dh = chart->DigitHeight(), dw = chart->DigitWidth();
    // d is the side of a legend square, two thirds of a digit height: dh = 15 gives d = 10, placed
    // (15 − 10) / 2 = 2 rows down in its line.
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
            // Labels come as a number and then a name, so the count seen so far gives the line and
            // which of the two texts this is.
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
