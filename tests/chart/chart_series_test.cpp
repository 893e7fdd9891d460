/*
 * Checks how a series and the chart's slot table behave: the defaults a new ChartSeries takes from
 * its x mode, how CChartWnd fills, grows, shares and releases slots, how it keeps its
 * front-to-back order list, how it resets zoom on refresh, and what legend text it builds. The
 * ChartSlots fixture draws a 400x300 chart into a recording canvas. Tests can then tell from the
 * canvas whether a call drew anything.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "chart_test_support.h"

using namespace charttest;

TEST(ChartSeriesDefaults, DependOnTheXMode) {
    struct Case {
        int mode;
        int32_t count, xStep, xStart, xEnd;
        float indexMin, indexMax;
    };
    // Each xEnd is xStart + count * xStep. For mode 0 that is 800000900 + 96 * 900 = 800087300.
    // Modes 2 and 3 count indices 0..100 with step 1.
    const Case cases[] = {
        {0, 96, 900, 800000900, 800000900 + 96 * 900, 0.0f, 0.0f},
        {1, 96, 100, 800000000, 800000000 + 96 * 100, 0.0f, 0.0f},
        {2, 100, 1, 0, 100, 0.0f, 100.0f},
        {3, 100, 1, 0, 100, 0.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The second argument becomes the caption, as the check on d.caption shows.
        ChartSeries s(c.mode, "UTC+1");
        const ChartSeriesData& d = *s.data;
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.xStep, c.xStep);
        EXPECT_EQ(d.xStart, c.xStart);
        EXPECT_EQ(d.xEnd, c.xEnd);
        EXPECT_EQ(d.indexMin, c.indexMin);
        EXPECT_EQ(d.indexMax, c.indexMax);
        EXPECT_EQ(d.minValue, 189.0f);
        EXPECT_EQ(d.maxValue, 400.0f);
        EXPECT_EQ(d.valueFormat, "%.1f");
        EXPECT_EQ(d.axisFormat, "%.1f");
        EXPECT_EQ(d.caption, "UTC+1");
        EXPECT_TRUE(d.values.empty());
        // A new series belongs to no slot yet; each AddSeries raises refCount by one.
        EXPECT_EQ(s.refCount, 0);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(d.levels[i].labelOffset, 10);
            // Of the seven levels, only 0, 4 and 6 put their label above.
            EXPECT_EQ(d.levels[i].labelAbove, i == 0 || i == 4 || i == 6 ? 1 : 0) << i;
        }
        for (const ChartMarker& m : d.markers) EXPECT_EQ(m.labelOffset, 10);
    }
}

class ChartSlots : public ::testing::Test {
protected:
    // The canvas is declared before the chart, so it is constructed first and already exists when
    // MakeChart binds the chart to it.
    vt::RecordingCanvas canvas{400, 300};
    std::unique_ptr<CChartWnd> chart = MakeChart({}, 400, 300, &canvas);
    // Each call builds a new mode-0 series of ten points valued base..base+9 with the mode's
    // default x start and step.
    ChartSeries* Series(float base = 200) {
        return MakeSeries(0, 10, [base](int i) { return base + i; });
    }
};

TEST_F(ChartSlots, FirstSeriesLeavesDrawingToTheCallerAndTheEighthRedraws) {
    int slot = -1;
    EXPECT_EQ(chart->AddSeries(Series(), &slot), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_TRUE(canvas.Ops().empty()) << "adding one series to an empty chart must not draw";
    for (int i = 1; i < 7; ++i) EXPECT_EQ(chart->AddSeries(Series(), &slot), 0);
    EXPECT_TRUE(canvas.Ops().empty());
    // Slots fill in order 0..7. The eighth add fills the table, so AddSeries returns 1, draws, and
    // puts the new slot at the front.
    EXPECT_EQ(chart->AddSeries(Series(), &slot), 1);
    EXPECT_EQ(slot, 7);
    EXPECT_FALSE(canvas.Ops().empty());
    EXPECT_EQ(chart->OrderAt(0), 7);
}

TEST_F(ChartSlots, NinthSeriesGrowsTheTableAndRestoresTheLegendCount) {
    int slot = -1;
    for (int i = 0; i < 8; ++i) chart->AddSeries(Series(), &slot);
    chart->SetShownSeriesCount(1);
    ASSERT_EQ(chart->ShownCount(), 1);
    // The ninth add doubles the table from 8 to 16. It also raises the shown count from the 1 set
    // just before to 2.
    EXPECT_EQ(chart->AddSeries(Series(), &slot), 0);
    EXPECT_EQ(slot, 8);
    EXPECT_EQ(chart->Capacity(), 16);
    EXPECT_EQ(chart->OrderAt(0), 8);
    EXPECT_EQ(chart->OrderLength(), 16);
    EXPECT_EQ(chart->ShownCount(), 2);
    // The new slots take the colour cycle again.
    EXPECT_EQ(chart->Style().colours[8], chart->Style().colours[0]);
    EXPECT_EQ(chart->Style().colours[15], 12);
}

TEST_F(ChartSlots, AddedSeriesHasItsViewBeforeTheRefreshThatComputesRanges) {
    int slot = -1;
    for (int i = 0; i < 7; ++i) chart->AddSeries(Series(), &slot);
    // The eighth fills the table and refreshes at once: its view must already exist, so its
    // ranges come out of the axis update.
    ASSERT_EQ(chart->AddSeries(Series(1000), &slot), 1);
    ChartSeriesView* v = chart->View(slot);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->series, chart->SlotSeries(slot));
    // The values run 1000..1009, and fullMax must be above 1009, so the refresh leaves room past
    // the data maximum. With no zoom, the visible maximum equals the full one.
    EXPECT_GT(v->fullMax, 1009.0f);
    EXPECT_EQ(v->visibleMax, v->fullMax);
    EXPECT_GT(v->scale, 0.0f);
}

TEST_F(ChartSlots, SharedHandleLivesUntilTheLastSlotReleasesIt) {
    ChartSeries* s = Series();
    int a = -1, b = -1;
    chart->AddSeries(s, &a);
    chart->AddSeries(s, &b);
    EXPECT_NE(a, b);
    // The same handle sits in two slots, so refCount counts slots rather than charts.
    EXPECT_EQ(s->refCount, 2);
    chart->ReleaseSeries(a);
    EXPECT_EQ(s->refCount, 1);
    // Releasing one slot keeps the data for the other: value 3 is still 200 + 3.
    EXPECT_FLOAT_EQ(s->data->values[3], 203.0f);
    EXPECT_EQ(chart->SlotSeries(a), nullptr);
    EXPECT_EQ(chart->SlotSeries(b), s);
}

TEST_F(ChartSlots, MoveToFrontShiftsTheOrderAndDropsTheLastForAnUnknownSlot) {
    for (int i = 0; i < 3; ++i) {
        int slot;
        chart->AddSeries(Series(), &slot);
    }
    // Order is 2, 1, 0, -1...
    chart->MoveToFront(0);
    EXPECT_EQ(chart->OrderAt(0), 0);
    EXPECT_EQ(chart->OrderAt(1), 2);
    EXPECT_EQ(chart->OrderAt(2), 1);
    // Unknown slots 13..17 are each pushed to the front, giving 17,16,15,14,13,0,2,1. Slot 0 is
    // now at index 5 and slot 1 at the last index, 7.
    for (int i = 3; i < 8; ++i) chart->MoveToFront(10 + i);  // not in the order
    EXPECT_EQ(chart->OrderAt(0), 17);
    EXPECT_EQ(chart->OrderAt(5), 0);
    EXPECT_EQ(chart->OrderAt(7), 1);
    // The order holds 8 entries, so pushing 30 drops slot 1 off the end and leaves slot 2 last.
    chart->MoveToFront(30);
    EXPECT_EQ(chart->OrderAt(7), 2) << "the last entry drops out";
}

TEST_F(ChartSlots, RefreshForgetsTheZoom) {
    ChartSeries* s = Series();
    AddAll(*chart, {s});
    ChartSeriesView* v = chart->View(0);
    float fullMin = v->fullMin, fullMax = v->fullMax;
    // This zooms to the first five x steps (5 * 900) and to a value band inside the full range,
    // which records a zoom history entry.
    chart->ZoomTo(s->data->xStart, s->data->xStart + 5 * 900, fullMin + 1, fullMin + 5, 0);
    ASSERT_FALSE(chart->View(0)->zoomHistory.empty());
    chart->RefreshSeries(0, 1, 1);
    v = chart->View(0);
    EXPECT_TRUE(v->zoomHistory.empty());
    EXPECT_EQ(v->visibleMin, fullMin);
    EXPECT_EQ(v->visibleMax, fullMax);
    EXPECT_EQ(chart->VisXMin(), chart->XMin());
    EXPECT_EQ(chart->VisXMax(), chart->XMax());
}

TEST_F(ChartSlots, RefreshAndBringToFrontIgnoreBadSlots) {
    AddAll(*chart, {Series()});
    // Only slot 0 is filled. So 1 is an empty slot, 8 equals the capacity, and -1 and 1000 are out
    // of range; none may be acted on.
    for (int bad : {-1, 1, 8, 1000}) {
        chart->RefreshSeries(bad, 1, 1);
        EXPECT_EQ(chart->BringSeriesToFront(bad), 0) << bad;
    }
}

TEST_F(ChartSlots, ShownCountIsClampedToTheOrderLength) {
    AddAll(*chart, {Series(), Series()});
    // The shown count never exceeds the order length. Raising the length to 8 lets it return to 2,
    // and a negative request leaves it at 2.
    chart->SetOrderLength(1);
    EXPECT_EQ(chart->ShownCount(), 1);
    chart->SetShownSeriesCount(5);
    EXPECT_EQ(chart->ShownCount(), 1);
    chart->SetOrderLength(0);
    EXPECT_EQ(chart->OrderLength(), 1) << "raised to at least 1";
    chart->SetOrderLength(99);
    EXPECT_EQ(chart->OrderLength(), 8) << "clamped to the capacity";
    EXPECT_EQ(chart->ShownCount(), 2);
    chart->SetShownSeriesCount(-3);
    EXPECT_EQ(chart->ShownCount(), 2);
}

TEST_F(ChartSlots, RemovingTheFrontSeriesPromotesTheNextAndTheLastLeavesAWhiteChart) {
    AddAll(*chart, {Series(), Series(), Series()});
    // RemoveFrontSeries returns the slot it removed and moves the rest of the order up one place.
    EXPECT_EQ(chart->RemoveFrontSeries(), 2);
    EXPECT_EQ(chart->OrderAt(0), 1);
    EXPECT_EQ(chart->OrderAt(2), -1);
    EXPECT_EQ(chart->RemoveFrontSeries(), 1);
    EXPECT_EQ(chart->RemoveFrontSeries(), 0);
    EXPECT_EQ(chart->FrontSlot(), -1);
    // Once no series is left, removal fails with a negative result. A redraw then paints only one
    // white rectangle.
    EXPECT_LT(chart->RemoveFrontSeries(), 0);
    canvas.Clear();
    chart->Redraw();
    ASSERT_EQ(canvas.Ops().size(), 1u);
    const auto& op = canvas.Ops()[0];
    EXPECT_EQ(op.kind, vt::RecordingCanvas::Kind::Rect);
    EXPECT_EQ(op.brush, vt::ChartRgb(255, 255, 255));
}

TEST(ChartLegendText, PrefixAndNameUnlessHidden) {
    vt::RecordingCanvas canvas(300, 200);
    auto chart = MakeChart({}, 300, 200, &canvas);
    AddAll(*chart, {MakeSeries(
                       0, 5, [](int) { return 1.0f; }, -1, -1, "Inlet")});
    // The legend text is four spaces followed by the series' legendName. Hiding the view keeps the
    // spaces and drops the name.
    EXPECT_EQ(chart->GetLegendText(0), "    Inlet");
    chart->View(0)->hidden = 1;
    EXPECT_EQ(chart->GetLegendText(0), "    ");
}
