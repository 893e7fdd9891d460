// The segmented progress bar's model and the host's timer: segments, colours, the paint plan,
// and which timer events become ticks.
#include "link/segment_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/link_tick_host.h"

namespace {

const SegRect kClient{0, 0, 103, 20};  // segment area 1..101 wide 100, rows 1..19

TEST(SegmentProgress, ColoursByIndex) {
    const std::pair<int, std::uint32_t> cases[] = {
        {0, 0x000000},  {1, 0x000080},  {4, 0x800000},  {7, 0xC0C0C0},  {8, 0x808080},
        {12, 0xFF0000}, {15, 0xFFFFFF}, {16, 0xE0E0E0}, {-1, 0xE0E0E0},
    };
    for (auto [index, rgb] : cases) EXPECT_EQ(SegmentColour(index), rgb) << index;
}

TEST(SegmentProgress, ResetStepAndFill) {
    SegmentProgress bar;
    bar.Reset(0, "x");
    EXPECT_EQ(bar.Count(), 1);  // never fewer than one segment
    EXPECT_EQ(bar.Caption(), "x");

    bar.Reset(4, nullptr);
    EXPECT_FALSE(bar.Caption());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bar.ColourOf(i), kSegmentIdleColour);
    EXPECT_EQ(bar.StepSegment(1, nullptr), 0);
    EXPECT_EQ(bar.StepSegment(4, nullptr), 1);
    EXPECT_EQ(bar.Done(), 2);
    EXPECT_EQ(bar.ColourOf(1), 4);

    // Past the count: all segments take the colour, one is left to step.
    EXPECT_EQ(bar.FillSegments(2, 9, false, nullptr), std::make_pair(2, 4));
    EXPECT_EQ(bar.Done(), 3);
    EXPECT_EQ(bar.ColourOf(3), 2);
    EXPECT_EQ(bar.StepSegment(5, nullptr), 3);
    EXPECT_EQ(bar.Done(), 4);

    // All done: a step changes only the caption.
    EXPECT_FALSE(bar.StepSegment(9, "done"));
    EXPECT_EQ(bar.Done(), 4);
    EXPECT_EQ(bar.ColourOf(3), 5);
    EXPECT_EQ(bar.Caption(), "done");
    EXPECT_FALSE(bar.FillSegments(9, 2, true, nullptr));

    // A negative count leaves the bar at its start.
    bar.Reset(3, nullptr);
    bar.FillSegments(1, -5, false, nullptr);
    EXPECT_EQ(bar.Done(), 0);
    EXPECT_EQ(bar.StepSegment(1, nullptr), 0);
}

TEST(SegmentProgress, GeometryAndPaintPlan) {
    SegmentProgress bar;
    bar.Reset(3, nullptr);
    EXPECT_EQ(SegmentProgress::SegmentArea(kClient), (SegRect{1, 1, 101, 19}));
    EXPECT_EQ(bar.SegmentRect(kClient, 0), (SegRect{1, 1, 34, 19}));
    EXPECT_EQ(bar.SegmentRect(kClient, 1), (SegRect{34, 1, 67, 19}));
    EXPECT_EQ(bar.SegmentRect(kClient, 2), (SegRect{67, 1, 101, 19}));

    // A client smaller than the frame has an empty area at the frame's inner corner, and every
    // segment in it is empty: nothing of negative size is drawn or invalidated.
    const std::pair<SegRect, SegRect> squeezed[] = {
        {{0, 0, 1, 22}, {1, 1, 1, 21}},
        {{0, 0, 410, 1}, {1, 1, 408, 1}},
        {{0, 0, 0, 0}, {1, 1, 1, 1}},
    };
    for (const auto& [client, area] : squeezed) {
        EXPECT_EQ(SegmentProgress::SegmentArea(client), area) << client.right << "x" << client.bottom;
        for (int segment = 0; segment < 3; ++segment) {
            const SegRect r = bar.SegmentRect(client, segment);
            EXPECT_GE(r.Width(), 0) << client.right << "x" << client.bottom << " segment " << segment;
            EXPECT_GE(r.bottom - r.top, 0) << client.right << "x" << client.bottom << " segment " << segment;
        }
    }

    // A fresh bar: the frame, nothing done.
    SegmentPaintPlan plan = bar.PlanPaint(kClient);
    EXPECT_TRUE(plan.frame);
    EXPECT_TRUE(plan.runs.empty());
    bar.EndPaint();

    // One step: only that segment, no frame.
    bar.StepSegment(1, nullptr);
    plan = bar.PlanPaint(kClient);
    EXPECT_FALSE(plan.frame);
    EXPECT_EQ(plan.runs, (std::vector<SegmentRun>{{{1, 1, 34, 19}, 1}}));
    bar.EndPaint();

    // Two steps before a paint: the done segments, equal neighbours joined, the last reaching
    // the end of the area.
    bar.StepSegment(1, nullptr);
    bar.StepSegment(4, nullptr);
    plan = bar.PlanPaint(kClient);
    EXPECT_EQ(plan.runs, (std::vector<SegmentRun>{{{1, 1, 67, 19}, 1}, {{67, 1, 101, 19}, 4}}));
    bar.EndPaint();

    // A full repaint draws the frame and every done segment again.
    bar.Reset(4, nullptr);
    bar.FillSegments(2, 2, true, nullptr);
    plan = bar.PlanPaint(kClient);
    EXPECT_TRUE(plan.frame);
    EXPECT_EQ(plan.runs, (std::vector<SegmentRun>{{{1, 1, 51, 19}, 2}}));
}

// A bar that grows keeps what is done; every segment narrows, so the whole bar repaints.
TEST(SegmentProgress, ExtendKeepsWhatIsDoneAndRepaintsAll) {
    SegmentProgress bar;
    bar.Reset(2, nullptr);
    bar.StepSegment(1, nullptr);
    bar.StepSegment(4, nullptr);
    bar.EndPaint();
    bar.Extend(2);
    EXPECT_EQ(bar.Count(), 4);
    EXPECT_EQ(bar.Done(), 2);
    EXPECT_EQ(bar.ColourOf(1), 4);
    EXPECT_EQ(bar.ColourOf(2), kSegmentIdleColour);
    const SegmentPaintPlan plan = bar.PlanPaint(kClient);
    EXPECT_TRUE(plan.frame);
    EXPECT_EQ(plan.runs, (std::vector<SegmentRun>{{{1, 1, 26, 19}, 1}, {{26, 1, 51, 19}, 4}}));
    EXPECT_EQ(bar.StepSegment(2, nullptr), 2);
    bar.Extend(0);
    EXPECT_EQ(bar.Count(), 5) << "a bar grows by one segment at least";
}

class FakeTimer final : public ITickTimer {
public:
    bool Start(int id, int ms) override {
        starts.push_back({id, ms});
        return available;
    }
    void Stop(int id) override { stops.push_back(id); }
    bool available = true;
    std::vector<std::pair<int, int>> starts;
    std::vector<int> stops;
};

TEST(LinkTickHost, TimerAndTicks) {
    FakeTimer timer;
    vt::FakeUiServices ui;
    LinkTickHost com1(0, timer, ui), com2(1, timer, ui);
    EXPECT_EQ(com1.TimerId(), 10);
    EXPECT_EQ(com2.TimerId(), 11);

    EXPECT_FALSE(com1.IsTick(10));  // not running yet
    com1.ResumeTicks();
    EXPECT_EQ(timer.starts, (std::vector<std::pair<int, int>>{{10, 1000}}));
    EXPECT_TRUE(com1.IsTick(10));
    EXPECT_FALSE(com1.IsTick(11));  // another window's timer

    com1.SetTickInterval(50);
    com1.SetTickInterval(50);  // same period: left alone
    EXPECT_EQ(timer.starts.back(), std::make_pair(10, 50));
    EXPECT_EQ(timer.starts.size(), 2u);
    EXPECT_EQ(timer.stops, std::vector<int>{10});
    EXPECT_TRUE(com1.IsTick(10));  // the switch keeps it running

    com1.PauseTicks();
    EXPECT_FALSE(com1.IsTick(10));
    com1.SetTickInterval(100);
    EXPECT_FALSE(com1.IsTick(10));  // paused before, paused after
    com1.ResumeTicks();
    EXPECT_EQ(timer.starts.size(), 3u);  // already started: no new timer
    com1.StopTimer();
    EXPECT_FALSE(com1.IsTick(10));
    EXPECT_TRUE(ui.Boxes().empty());
}

// Without a timer the warning shows once per attempt, and the link gets no timer.
TEST(LinkTickHost, NoTimerAvailable) {
    FakeTimer timer;
    timer.available = false;
    vt::FakeUiServices ui;
    LinkTickHost host(0, timer, ui);
    host.ResumeTicks();
    host.ResumeTicks();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, "Not enough timers available for this window.");
    EXPECT_EQ(ui.Boxes()[0].caption, "SerialComms");
    EXPECT_EQ(ui.Boxes()[0].icon, vt::BoxIcon::Warning);
    EXPECT_EQ(host.IntervalMs(), 0);
    host.SetTickInterval(50);
    EXPECT_EQ(ui.Boxes().size(), 2u);
}

}  // namespace
