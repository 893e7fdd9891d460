// The splitter bar against fake windows: where SetPanes puts the bar and the panes, how a drag
// is clamped to the limits, and that both panes touch the bar after a drag.
#include "editor/splitter_bar.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using editor::CSplitterBar;
using editor::ISplitterWindows;
using editor::SplitRect;

// The fake records every pane and bar move, counts invalidations and drag ends, and keeps each
// drag rectangle shown.
class FakeWindows final : public ISplitterWindows {
public:
    SplitRect ParentClientRect() const override { return client; }
    SplitRect PaneRect(Pane pane) const override { return panes[pane]; }
    void MovePane(Pane pane, const SplitRect& rect) override { panes[pane] = rect; }
    SplitRect BarRect() const override { return bar; }
    void MoveBar(const SplitRect& rect) override { bar = rect; }
    void InvalidateParent() override { ++invalidations; }
    void ShowDragRect(const SplitRect& rect) override { dragRects.push_back(rect); }
    void DragEnded() override { ++dragsEnded; }

    // The client area is 400 by 320.
    SplitRect client{0, 0, 400, 320};
    // The panes are stacked with a gap from y 120 to 130, and the first pane's bottom at 120 is
    // where SetPanes centres the bar.
    SplitRect panes[2] = {{10, 20, 390, 120}, {10, 130, 390, 300}};
    SplitRect bar;
    std::vector<SplitRect> dragRects;
    int invalidations = 0;
    int dragsEnded = 0;
};

// Integer half of the frame thickness, so the bar spans from 120 - kHalf to 120 + kHalf.
constexpr int kHalf = CSplitterBar::kFrameThickness / 2;
constexpr int kBorder = CSplitterBar::kBorderThickness;

TEST(SplitterBar, SetPanesPutsTheBarOnTheFirstPanesBottomAndBothPanesTouchIt) {
    FakeWindows w;
    CSplitterBar bar(w, true);
    bar.OnCreate();
    // Before SetPanes the limits are the client area's top 0 and bottom 320.
    EXPECT_EQ(bar.LowerLimit(), 0);
    EXPECT_EQ(bar.UpperLimit(), 320);
    bar.SetPanes();
    EXPECT_EQ(w.bar, (SplitRect{10, 120 - kHalf, 390, 120 + kHalf}));
    // Each pane overlaps the bar by kBorder: the first pane ends kBorder below the bar's top, and
    // the second starts kBorder above its bottom.
    EXPECT_EQ(w.panes[0], (SplitRect{10, 20, 390, w.bar.top + kBorder}));
    EXPECT_EQ(w.panes[1], (SplitRect{10, w.bar.bottom - kBorder, 390, 300}));
    // The limits become the first pane's top and the second pane's bottom.
    EXPECT_EQ(bar.LowerLimit(), 20);
    EXPECT_EQ(bar.UpperLimit(), 300);
    EXPECT_GE(w.invalidations, 1);
}

TEST(SplitterBar, ADragMovesTheBarWithinTheLimitsAndLaysThePanesOut) {
    struct Case {
        const char* legend;
        int dropY;
        int barTop;
    };
    // Drops beyond the limits are clamped: -40 stops at the first pane's top, 20, and 500 stops at
    // the second pane's bottom, 300.
    const Case cases[] = {
        {"inside the panes", 60, 60},
        {"above the chart's top stops at its top", -40, 20},
        {"on the lower limit", 20, 20},
        {"below the grid's bottom stops at its bottom", 500, 300},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        FakeWindows w;
        CSplitterBar bar(w, true);
        bar.OnCreate();
        bar.SetPanes();
        const int height = w.bar.Height();
        // One pixel below the bar's top is inside the bar, so the press starts a drag.
        bar.OnLButtonDown(200, w.bar.top + 1);
        ASSERT_TRUE(bar.Dragging());
        bar.OnMouseMove(200, 80, true);
        EXPECT_EQ(bar.LastDragRect().top, 80);
        bar.OnMouseMove(200, 90, false);  // no button: not a drag step
        EXPECT_EQ(bar.LastDragRect().top, 80);
        bar.OnLButtonUp(200, k.dropY);
        EXPECT_FALSE(bar.Dragging());
        EXPECT_EQ(w.bar.top, k.barTop);
        // The drop moves the bar without changing its height.
        EXPECT_EQ(w.bar.Height(), height);
        EXPECT_EQ(w.panes[0].bottom, w.bar.top + kBorder);
        EXPECT_EQ(w.panes[1].top, w.bar.bottom - kBorder);
        EXPECT_EQ(w.panes[0].top, 20);
        EXPECT_EQ(w.panes[1].bottom, 300);
        // Releasing the button ends the drag exactly once per case.
        EXPECT_EQ(w.dragsEnded, 1);
    }
}

TEST(SplitterBar, APressOutsideTheBarStartsNoDragAndAResizeMovesTheBarBack) {
    FakeWindows w;
    CSplitterBar bar(w, true);
    bar.OnCreate();
    bar.SetPanes();
    // y 50 lies in the first pane, not on the bar, so neither the press nor the release counts as
    // a drag.
    bar.OnLButtonDown(200, 50);
    EXPECT_FALSE(bar.Dragging());
    bar.OnLButtonUp(200, 60);
    EXPECT_EQ(w.dragsEnded, 0);
    // CursorAt gives 0 off the bar and the horizontal cursor on it.
    EXPECT_EQ(bar.CursorAt(200, 50), 0);
    EXPECT_EQ(bar.CursorAt(200, w.bar.top), CSplitterBar::kHorizontalCursor);

    // A drag, then the page grows its chart and lays the panes out again.
    bar.OnLButtonDown(200, w.bar.top);
    bar.OnLButtonUp(200, 70);
    // SetPanes centres the bar on the first pane's current bottom again, so the dragged position
    // at 70 gives way to 160.
    w.panes[0].bottom = 160;
    bar.SetPanes();
    EXPECT_EQ(w.bar.top, 160 - kHalf);
}

TEST(SplitterBar, AVerticalBarWorksOnTheHorizontalAxis) {
    FakeWindows w;
    w.panes[0] = {10, 20, 150, 300};
    w.panes[1] = {160, 20, 390, 300};
    // false makes the bar split left and right, and the upper limit is the client area's right
    // edge, 400.
    CSplitterBar bar(w, false);
    bar.OnCreate();
    EXPECT_EQ(bar.UpperLimit(), 400);
    bar.SetPanes();
    EXPECT_EQ(w.bar, (SplitRect{150 - kHalf, 20, 150 + kHalf, 300}));
    EXPECT_EQ(bar.CursorAt(w.bar.left, 100), CSplitterBar::kVerticalCursor);
    bar.OnLButtonDown(w.bar.left, 100);
    // A drop at x 1000 is clamped to the second pane's right edge, 390.
    bar.OnLButtonUp(1000, 100);
    EXPECT_EQ(w.bar.left, 390);
    EXPECT_EQ(w.panes[0].right, 390 + kBorder);
    EXPECT_EQ(w.panes[1].left, w.bar.right - kBorder);
}

}  // namespace
