/*
 * Tests of the chart's axis logic, run on a CChartWnd built with the charttest helpers. They cover
 * the x step chosen for time and index ranges, the round value ticks and label formats, the full
 * value ranges with margin, zero and levels, the hundredths base of x mode 1, calendar rounding of
 * time ranges, the cursor's text, and where value labels land. Each test builds a chart on a
 * RecordingCanvas, adds series through AddAll, and then reads the chart's computed fields or the
 * label operations the canvas recorded. Where an expectation rests on a plot size or digit size,
 * that size is asserted first, so a layout change fails there and not in the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chart_test_support.h"
#include "suite/date_formatter.h"

using namespace charttest;

namespace {

// A chart whose plot is between 600 and 659 pixels wide with digits 6 pixels wide: 10 x labels
// (also where the last label of hundredths, placed by the empty first label's widths, takes
// more room right of the plot).
struct TenLabelChart {
    // Declared before the chart, so it is destroyed after the chart that draws on it.
    vt::RecordingCanvas canvas{730, 400};
    std::unique_ptr<CChartWnd> chart;
    // The values cycle through 0 to 6 (i % 7), so the value range is the same for every case and
    // only xMode, count and step change the x axis.
    explicit TenLabelChart(int xMode, int count, int step) {
        ChartOptions o;
        o.xMode = xMode;
        o.fontHeight = 12;
        chart = MakeChart(o, 730, 400, &canvas);
        AddAll(*chart, {MakeSeries(
                           xMode, count, [](int i) { return static_cast<float>(i % 7); }, -1, step)});
    }
};

}  // namespace

// Worked cases, with room for 10 labels. 96 quarter hours make 86400 s: a three-hour step gives 8
// labels, while 5400 s would give 16. Seven days (604800 s) keep one day, which gives 7 labels.
// Four days (345600 s) stop at 43200, which gives 8 labels.
TEST(ChartTimeStep, RefinesAlongTheLadders) {
    struct Case {
        const char* legend;
        int xMode, count, step;  // the x range is (count + 1) steps
        int32_t expected;
    };
    // Each legend states the path the step should take. The expected value is in seconds for mode
    // 0, hundredths for mode 1 and indexes for mode 2.
    const Case cases[] = {
        {"one day of seconds halves to three hours", 0, 95, 900, 10800},
        {"seven days keep one day", 0, 671, 900, 86400},
        {"four days halve once and stop when halving no longer fits", 0, 383, 900, 43200},
        {"one hour of hundredths stops at a quarter of an hour", 1, 3599, 100, 90000},
        {"an hour, shorter than the one-day start, goes down the ladder", 0, 3, 900, 900},
        {"eight seconds end on the last rung and then one second", 0, 7, 1, 1},
        {"index range of 101 rounds once to 20", 2, 100, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        TenLabelChart t(c.xMode, c.count, c.step);
        CChartWnd& chart = *t.chart;
        // These guards pin the layout the expected steps assume: 6-pixel digits and a plot wide
        // enough for ten 60-pixel labels.
        ASSERT_EQ(chart.DigitWidth(), 6);
        ASSERT_EQ(chart.Plot().Width() / 60, 10);
        EXPECT_EQ(chart.XStepUnits(), c.expected);
    }
}

TEST(ChartTimeStep, ShortRangeWithOneLabelStillRefines) {
    // A narrow plot fits only one label; an hour's range must not keep the one-day step.
    vt::RecordingCanvas canvas(150, 300);
    ChartOptions o;
    o.fontHeight = 12;
    auto chart = MakeChart(o, 150, 300, &canvas);
    AddAll(*chart, {MakeSeries(
                       0, 3, [](int i) { return static_cast<float>(i); }, -1, 900)});
    // A 150-pixel canvas leaves a plot narrower than 120 pixels, so only one label fits.
    ASSERT_EQ(chart->Plot().Width() / 60, 1);
    // Four quarter hours span one hour, so the step must come below one day but stay at least one
    // hour.
    EXPECT_LT(chart->XStepUnits(), 86400);
    EXPECT_GE(chart->XStepUnits(), 3600);
}

// With includeZero off, each visible range set below is used as it stands, with no stretch to
// zero.
TEST(ChartValueTicks, RoundStepsAndFirstTick) {
    vt::RecordingCanvas canvas(700, 400);
    ChartOptions o;
    o.includeZero = 0;
    auto chart = MakeChart(o, 700, 400, &canvas);
    AddAll(*chart, {MakeSeries(0, 20, [](int i) { return static_cast<float>(i * 5); })});
    ChartSeriesView& v = *chart->View(0);
    struct Case {
        float lo, hi;
        float step, first;
    };
    // With 14-pixel digits and a plot of this height: (plot - 56) / 28 labels.
    int labels = (chart->Plot().Height() - 4 * 14) / 28;
    ASSERT_EQ(labels, 10);
    // Worked case: 0..100 over 10 labels is 10 per label, and the step expected is 12.5. For
    // 1000..1001 the step is 0.125 and the first tick stays at 1000.
    const Case cases[] = {
        {0, 100, 12.5f, 0},
        {0.5f, 1.5f, 0.125f, 0.5f},
        {-37, 1200, 125, 0},
        {1000, 1001, 0.125f, 1000},
    };
    for (const Case& c : cases) {
        // The visible range is set directly, then Layout recomputes tickStep and firstTick from
        // it.
        v.visibleMin = c.lo;
        v.visibleMax = c.hi;
        chart->Layout();
        EXPECT_NEAR(v.tickStep, c.step, 1e-5) << c.lo << ".." << c.hi;
        EXPECT_NEAR(v.firstTick, c.first, 1e-4) << c.lo << ".." << c.hi;
    }
}

TEST(ChartValueTicks, EightLabelsOverAHundredStepByTwentyFive) {
    // Plot height 4 * 14 + 8 * 28 = 280 gives 8 labels.
    vt::RecordingCanvas canvas(500, 280 + 31 + 29 + 1);
    auto chart = MakeChart({}, 500, 280 + 31 + 29 + 1, &canvas);
    AddAll(*chart, {MakeSeries(0, 20, [](int i) { return static_cast<float>(i); })});
    ChartSeriesView& v = *chart->View(0);
    // (280 - 56) / 28 = 8 labels. Over 0..100 the step expected is 25, where 10 labels gave 12.5
    // in RoundStepsAndFirstTick.
    ASSERT_EQ((chart->Plot().Height() - 56) / 28, 8);
    v.visibleMin = 0;
    v.visibleMax = 100;
    chart->Layout();
    EXPECT_FLOAT_EQ(v.tickStep, 25.0f);
    EXPECT_FLOAT_EQ(v.firstTick, 0.0f);
}

// Three bad ranges: a visibleMax of 0 makes an empty range, and INFINITY and NAN are not finite.
// Each must leave tickStep at 0, and the redraw after it must return.
TEST(ChartValueTicks, ZeroOrNonFiniteRangesGiveNoTicksAndEnd) {
    vt::RecordingCanvas canvas(500, 300);
    auto chart = MakeChart({}, 500, 300, &canvas);
    AddAll(*chart, {MakeSeries(0, 20, [](int i) { return static_cast<float>(i); })});
    ChartSeriesView& v = *chart->View(0);
    for (float hi : {0.0f, INFINITY, NAN}) {
        v.visibleMin = 0;
        v.visibleMax = hi;
        chart->Layout();
        EXPECT_EQ(v.tickStep, 0.0f) << hi;
        canvas.Clear();
        chart->Redraw();
        // The value axis draws only its line: one polyline from bottom to top.
        int valueLabels = 0;
        // A value label is one whose origin lies left of the plot and within the plot's height.
        for (const auto* op : canvas.Labels())
            if (op->points[0].x < chart->Plot().left && op->points[0].y >= chart->Plot().top &&
                op->points[0].y < chart->Plot().bottom)
                ++valueLabels;
        EXPECT_EQ(valueLabels, 0) << hi;
    }
}

// MakeLabelFormat answers a printf format and a width from the step, the range ends and the two
// widths passed (8 and 11). The same step of 0.25 gives two decimals for the front slot and three
// for the other. An end of -1234567890 switches to %.4e, and a step of 0 gives %.0f.
TEST(ChartLabelFormat, DecimalsFollowTheStep) {
    vt::RecordingCanvas canvas(500, 300);
    auto chart = MakeChart({}, 500, 300, &canvas);
    AddAll(*chart, {MakeSeries(0, 5, [](int i) { return static_cast<float>(i); }),
                    MakeSeries(0, 5, [](int i) { return static_cast<float>(i); })});
    // Two series, so one slot is the front and the other is not. The format depends on which slot
    // is which.
    int front = chart->FrontSlot(), other = front == 0 ? 1 : 0;
    struct Case {
        int slot;
        float step, first, last;
        const char* format;
        int width;
    };
    const Case cases[] = {
        {front, 0.25f, 0, 10, "%.2f", 8},
        {other, 0.25f, 0, 10, "%.3f", 8},
        {front, 1000, 0, 5000, "%.0f", 8},
        {front, 1, 0, 10, "%.0f", 8},
        {front, 0.5f, 0, 10, "%.1f", 8},
        {front, 1, -123456789.0f, 10, "%.0f", 11},
        {front, 1, -1234567890.0f, 10, "%.4e", 11},
        {front, 0.0001220703125f, 0, 100000, "%.3f", 11},
        {front, 0, 0, 1, "%.0f", 8},
    };
    for (const Case& c : cases) {
        auto [format, w] = chart->MakeLabelFormat(c.slot, c.step, c.first, c.last, 8, 11);
        EXPECT_EQ(format, c.format) << c.step;
        EXPECT_EQ(w, c.width) << c.step;
    }
}

// The expected values fit a margin of a tenth of the data range. For 2..10 (range 8) the margin of
// 0.8 gives 1.2..10.8, and includeZero then pulls 1.2 down to 0. A level at 20 makes 2..20, whose
// 1.8 margin gives 0.2..21.8. The flat 5..5 fits 4..6 with 0.2 added on each side.
TEST(ChartRanges, MarginZeroAndLevels) {
    struct Case {
        const char* legend;
        float lo, hi;
        int includeZero;
        float level;  // NAN: no level
        float fullMin, fullMax;
    };
    const Case cases[] = {
        {"flat range is widened then given its margin", 5, 5, 0, NAN, 3.8f, 6.2f},
        {"stretched to zero", 2, 10, 1, NAN, 0.0f, 10.8f},
        {"negative range stretched up to zero", -10, -2, 1, NAN, -10.8f, 0.0f},
        {"a level above the data widens the range", 2, 10, 0, 20, 0.2f, 21.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        vt::RecordingCanvas canvas(400, 300);
        ChartOptions o;
        o.includeZero = c.includeZero;
        auto chart = MakeChart(o, 400, 300, &canvas);
        // The first point takes lo and every later point takes hi, so the data range is exactly
        // lo..hi.
        ChartSeries* s = MakeSeries(0, 5, [&](int i) { return i == 0 ? c.lo : c.hi; });
        if (!std::isnan(c.level)) {
            // Turning on level 2 with a value outside the data adds that value to the range.
            s->data->levels[2].on = 1;
            s->data->levels[2].value = c.level;
        }
        AddAll(*chart, {s});
        EXPECT_NEAR(chart->View(0)->fullMin, c.fullMin, 1e-5);
        EXPECT_NEAR(chart->View(0)->fullMax, c.fullMax, 1e-5);
        EXPECT_EQ(s->data->minValue, c.lo) << "the series' own range is put back";
    }
}

// Series a and b keep the default axis group, so their views must share one range. Series c, in
// group 1, keeps its own range of values above 1000.
TEST(ChartRanges, SeriesOfOneAxisGroupShareTheirRange) {
    vt::RecordingCanvas canvas(400, 300);
    ChartOptions o;
    o.includeZero = 0;
    auto chart = MakeChart(o, 400, 300, &canvas);
    ChartSeries* a = MakeSeries(0, 5, [](int i) { return 10.0f + i; });
    ChartSeries* b = MakeSeries(0, 5, [](int i) { return 100.0f + i; });
    ChartSeries* c = MakeSeries(0, 5, [](int i) { return 1000.0f + i; });
    c->data->axisGroup = 1;
    AddAll(*chart, {a, b, c});
    EXPECT_EQ(chart->View(0)->fullMin, chart->View(1)->fullMin);
    EXPECT_EQ(chart->View(0)->fullMax, chart->View(1)->fullMax);
    EXPECT_GT(chart->View(2)->fullMin, 900.0f);
}

// In mode 1 each series' xStart is its start in hundredths from ModeOneBase, which is the earliest
// startSeconds (1000 here).
TEST(ChartRanges, ModeOneCountsHundredthsFromTheEarliestSecondIn64Bits) {
    vt::RecordingCanvas canvas(400, 300);
    ChartOptions o;
    o.xMode = 1;
    auto chart = MakeChart(o, 400, 300, &canvas);
    ChartSeries* a = MakeSeries(1, 10, [](int i) { return static_cast<float>(i); });
    ChartSeries* b = MakeSeries(1, 10, [](int i) { return static_cast<float>(i); });
    a->data->startSeconds = 2000000000;
    a->data->startHundredths = 25;
    b->data->startSeconds = 1000;  // far earlier: 2e9 - 1000 seconds are 2e11 hundredths
    AddAll(*chart, {a, b});
    EXPECT_EQ(chart->ModeOneBase(), 1000);
    EXPECT_EQ(b->data->xStart, 0);
    // Series a starts about 2e11 hundredths after the base, far beyond int32.
    EXPECT_EQ(a->data->xStart, INT32_MAX) << "held at the int32 limit instead of wrapping";
}

// The asserts below fix DateToSeconds to the same values in every zone, and a two-digit year 24
// gives the same result as 2024. RoundTimeRange with 1 then rounds the ends to calendar steps.
TEST(ChartTimeRounding, CalendarStepsOnTheLoggerClockInEveryZone) {
    const int64_t day = CDateFormatter::DateToSeconds(2024, 3, 15);
    struct Case {
        int64_t a, b;
        int64_t expectA, expectB;
    };
    // Worked cases. 10:07:31..10:52:10 widens to whole hours, 10:00..11:00. 18 March 01:23:20 to
    // 24 April 00:00 rounds its start down to 18 March 00:00 and keeps the end. A 3-second range
    // is left as it is. 101..110 rounds its start down to 100.
    const Case cases[] = {
        {day + 10 * 3600 + 7 * 60 + 31, day + 10 * 3600 + 52 * 60 + 10, day + 10 * 3600, day + 11 * 3600},
        {day + 3 * 86400 + 5000, day + 40 * 86400, CDateFormatter::DateToSeconds(2024, 3, 1) + 17 * 86400,
         day + 40 * 86400},
        {day + 100, day + 103, day + 100, day + 103},
        {day + 101, day + 110, day + 100, day + 110},
    };
    // Rounding works on the logger clock, so the results must be identical under every zone in
    // kZones.
    for (const char* zone : kZones) {
        ScopedTz tz(zone);
        SCOPED_TRACE(zone);
        EXPECT_EQ(CDateFormatter::DateToSeconds(2024, 3, 15), 1710460800);
        EXPECT_EQ(CDateFormatter::DateToSeconds(24, 3, 15), 1710460800);
        EXPECT_EQ(CDateFormatter::DateToSeconds(1970, 1, 1), 86400);
        vt::RecordingCanvas canvas(400, 300);
        auto chart = MakeChart({}, 400, 300, &canvas);
        for (const Case& c : cases) {
            int32_t a = static_cast<int32_t>(c.a), b = static_cast<int32_t>(c.b);
            chart->RoundTimeRange(&a, &b, 1);
            EXPECT_EQ(a, c.expectA);
            EXPECT_EQ(b, c.expectB);
        }
    }
}

TEST(ChartCursorText, ModeOneShowsHundredthsAfterTheTime) {
    vt::RecordingCanvas canvas(400, 300);
    ChartOptions o;
    o.xMode = 1;
    auto chart = MakeChart(o, 400, 300, &canvas);
    ChartSeries* s = MakeSeries(1, 10, [](int i) { return static_cast<float>(i); });
    s->data->startSeconds = 1000000000;
    AddAll(*chart, {s});
    std::string x, date;
    // 123456 hundredths after startSeconds are 1234.56 seconds. The time shows .56 and the return
    // value is the weekday.
    int weekday = chart->FormatCursorValue(123456, x, date);
    // Second 1000000000 is 01:46:40 on 9 September 2001; 1234 seconds later it is 02:07:14.
    EXPECT_EQ(x, "02:07:14.56");
    EXPECT_EQ(date, "09/09/01");
    EXPECT_EQ(weekday, 0);
    // A negative value answers -1 and empties the time text.
    EXPECT_EQ(chart->FormatCursorValue(-1, x, date), -1);
    EXPECT_EQ(x, "");
}

// In index mode a point without a label prints its index with %f. A point with a label prints
// line1 as the x text and line2 as the date.
TEST(ChartCursorText, IndexModesUsePointLabels) {
    vt::RecordingCanvas canvas(400, 300);
    ChartOptions o;
    o.xMode = 2;
    auto chart = MakeChart(o, 400, 300, &canvas);
    ChartSeries* s = MakeSeries(2, 4, [](int i) { return static_cast<float>(i); });
    s->data->indexMin = 0;
    s->data->indexMax = 4;
    AddAll(*chart, {s});
    std::string x, date;
    chart->FormatCursorValue(2, x, date);
    EXPECT_EQ(x, "2.000000");
    s->data->pointLabels.resize(4);
    s->data->pointLabels[3].line1 = "Mon";
    s->data->pointLabels[3].line2 = "night";
    chart->FormatCursorValue(3, x, date);
    EXPECT_EQ(x, "Mon");
    EXPECT_EQ(date, "night");
    // Index 9 is past the series' indexes, so both texts come back empty.
    chart->FormatCursorValue(9, x, date);
    EXPECT_EQ(x, "");
    // Labels for the first points only: a later point has none.
    s->data->pointLabels.resize(2);
    chart->FormatCursorValue(3, x, date);
    EXPECT_EQ(x, "");
    EXPECT_EQ(date, "");
}

// The value axis labels the front series above each tick and the second series below it, in
// one right-aligned column and each in its series' colour; the series behind them get none.
TEST(ChartValueAxis, FrontAboveTheTickSecondBelowAndNoneForTheOthers) {
    vt::RecordingCanvas canvas(500, 400);
    auto chart = MakeChart({}, 500, 400, &canvas);
    // Three axis groups with different ranges, so every series has values of its own.
    const float tops[3] = {10, 1000, 50};
    std::vector<ChartSeries*> series;
    for (int k = 0; k < 3; ++k) {
        float top = tops[k];
        series.push_back(MakeSeries(0, 20, [top](int i) { return top * static_cast<float>(i) / 19; }));
        series.back()->data->axisGroup = k;
    }
    AddAll(*chart, series);                // order: slot 2 in front, then 1, then 0
    const int kSlotColour[3] = {3, 5, 1};  // palette indexes of slots 0 to 2
    const ChartRect P = chart->Plot();
    // Label sizes come from the chart's digit cell. The expected positions are built from the same
    // values.
    const int dh = chart->DigitHeight(), dw = chart->DigitWidth();
    const ChartSeriesView& F = *chart->View(2);
    const ChartSeriesView& S = *chart->View(1);
    ASSERT_GT(F.tickStep, 0.0f);
    ASSERT_GT(S.tickStep, F.tickStep) << "the second series ticks in its own units";

    struct Drawn {
        int x, top;
        std::string text;
    };
    // Collects the labels of one colour that start left of the plot and between the plot's top and
    // the x label area. It records each label's right edge (origin plus text width), so right
    // alignment can be checked.
    auto valueLabels = [&](vt::ChartColour colour) {
        std::vector<Drawn> out;
        for (const auto* op : canvas.Labels())
            if (op->colour == colour && op->points[0].x < P.left && op->points[0].y >= P.top &&
                op->points[0].y < chart->XLabelRect().top) {
                out.push_back({op->points[0].x + canvas.GetTextSize(op->text.c_str()).right, op->points[0].y,
                               op->text});
            }
        return out;
    };
    // Rows of the ticks from the front view alone: the value axis is the front series' scale.
    auto row = [&](int k) {
        // Each tick row is the front view's baseline minus (firstTick + k * tickStep) times the
        // scale, truncated to a pixel.
        return static_cast<int>(std::trunc(F.baseline - F.firstTick * F.scale - k * F.tickStep * F.scale));
    };
    auto text = [](const char* format, float value) {
        char t[64];
        std::snprintf(t, sizeof t, format, static_cast<double>(value));
        return std::string(t);
    };

    struct Expect {
        const char* legend;
        int slot;
        bool above;
    };
    for (const Expect& e : {Expect{"front", 2, true}, Expect{"second", 1, false}}) {
        SCOPED_TRACE(e.legend);
        const ChartSeriesView& v = *chart->View(e.slot);
        std::vector<Drawn> got = valueLabels(CChartCanvas::VgaColour(kSlotColour[e.slot]));
        std::vector<Drawn> want;
        // Walks up the ticks while the row is inside the plot. The front series' label sits one
        // digit height above the row and the second series' label starts at the row. A label that
        // would stick out of the plot is skipped.
        for (int k = 0; row(k) >= P.top; ++k) {
            int top = e.above ? row(k) - dh : row(k);
            if (top < P.top || top + dh > P.bottom) continue;
            // Expected right edge: half a digit width left of the plot. The text is the series'
            // axisFormat applied to that series' own tick value.
            want.push_back({P.left - dw / 2, top,
                            text(series[static_cast<size_t>(e.slot)]->data->axisFormat.c_str(),
                                 v.firstTick + static_cast<float>(k) * v.tickStep)});
        }
        ASSERT_GE(want.size(), 3u);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].x, want[i].x) << "right-aligned half a digit left of the plot";
            EXPECT_EQ(got[i].top, want[i].top) << want[i].text;
            EXPECT_EQ(got[i].text, want[i].text);
        }
    }
    EXPECT_TRUE(valueLabels(CChartCanvas::VgaColour(kSlotColour[0])).empty())
        << "the third series has no labels";

    // Without the second axis only the front series is labelled, in the axis colour.
    chart->SetSecondAxis(0);
    canvas.Clear();
    chart->Redraw();
    EXPECT_TRUE(valueLabels(CChartCanvas::VgaColour(kSlotColour[1])).empty());
    EXPECT_TRUE(valueLabels(CChartCanvas::VgaColour(kSlotColour[2])).empty());
    // Colour 0 is the axis colour. At least three front labels must now be drawn in it.
    EXPECT_GE(valueLabels(CChartCanvas::VgaColour(0)).size(), 3u);
}
