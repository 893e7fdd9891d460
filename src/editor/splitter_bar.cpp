/*
 * Moves a splitter bar between two panes through ISplitterWindows. A left press on the bar starts
 * a drag, mouse moves show the drag rectangle, and the release clamps the position to the limits,
 * moves the bar and lays the panes out against it.
 */
#include "editor/splitter_bar.h"

namespace editor {

void CSplitterBar::OnCreate() {
    barRect_ = windows_.BarRect();
    const SplitRect client = windows_.ParentClientRect();
    lowerLimit_ = horizontal_ ? client.top : client.left;
    upperLimit_ = horizontal_ ? client.bottom : client.right;
}

void CSplitterBar::SetPanes() {
    const SplitRect first = windows_.PaneRect(ISplitterWindows::kFirst);
    // Centres the bar on the first pane's lower (or right) edge, with half the frame thickness on
    // each side.
    const int h = kFrameThickness / 2;
    if (horizontal_)
        windows_.MoveBar({first.left, first.bottom - h, first.right, first.bottom + h});
    else
        windows_.MoveBar({first.right - h, first.top, first.right + h, first.bottom});
    barRect_ = windows_.BarRect();
    LayoutPanes();
    const SplitRect a = windows_.PaneRect(ISplitterWindows::kFirst);
    const SplitRect b = windows_.PaneRect(ISplitterWindows::kSecond);
    // After layout, the limits become the first pane's top (or left) and the second pane's bottom
    // (or right) edge, replacing the client edges OnCreate set.
    lowerLimit_ = horizontal_ ? a.top : a.left;
    upperLimit_ = horizontal_ ? b.bottom : b.right;
}

void CSplitterBar::LayoutPanes() {
    const SplitRect bar = windows_.BarRect();
    SplitRect first = windows_.PaneRect(ISplitterWindows::kFirst);
    SplitRect second = windows_.PaneRect(ISplitterWindows::kSecond);
    if (horizontal_) {
        // Each pane reaches kBorderThickness into the bar, so panes and bar overlap by that much.
        first.bottom = bar.top + kBorderThickness;
        second.top = bar.bottom - kBorderThickness;
    } else {
        first.right = bar.left + kBorderThickness;
        second.left = bar.right - kBorderThickness;
    }
    windows_.MovePane(ISplitterWindows::kFirst, first);
    windows_.MovePane(ISplitterWindows::kSecond, second);
    windows_.InvalidateParent();
}

SplitRect CSplitterBar::BarAt(int position) const {
    SplitRect r = barRect_;
    if (horizontal_) {
        // Keeps the bar's size and puts its top (or left) edge at position; e.g. a horizontal bar
        // 6 high at 200 spans 200 to 206.
        r.bottom = position + barRect_.Height();
        r.top = position;
    } else {
        r.right = position + barRect_.Width();
        r.left = position;
    }
    return r;
}

void CSplitterBar::DrawDragRect(int x, int y) {
    lastDragRect_ = BarAt(horizontal_ ? y : x);
    windows_.ShowDragRect(lastDragRect_);
}

void CSplitterBar::OnLButtonDown(int x, int y) {
    if (!windows_.BarRect().Contains(x, y)) return;
    dragging_ = true;
    // Refreshes barRect_ so BarAt uses the bar's current size during the drag.
    barRect_ = windows_.BarRect();
    DrawDragRect(x, y);
}

void CSplitterBar::OnMouseMove(int x, int y, bool leftDown) {
    if (dragging_ && leftDown) DrawDragRect(x, y);
}

void CSplitterBar::OnLButtonUp(int x, int y) {
    if (!dragging_) return;
    DrawDragRect(x, y);
    int position = horizontal_ ? y : x;
    if (position < lowerLimit_)
        position = lowerLimit_;
    else if (position > upperLimit_)
        position = upperLimit_;
    windows_.MoveBar(BarAt(position));
    dragging_ = false;
    LayoutPanes();
    windows_.DragEnded();
}

int CSplitterBar::CursorAt(int x, int y) const {
    if (!windows_.BarRect().Contains(x, y)) return 0;
    return horizontal_ ? kHorizontalCursor : kVerticalCursor;
}

}  // namespace editor
