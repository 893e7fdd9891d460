// The bar between two sibling panes that lets the user drag their boundary: the profile page
// puts one between its chart (above) and its grid (below). This is the bar's geometry and drag
// logic in the parent's client coordinates; the wx window (splitter_bar_wx.h) moves the real
// windows through ISplitterWindows and feeds the mouse in.
#pragma once

namespace editor {

struct SplitRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const SplitRect&) const = default;
};

// The windows the bar moves, all in the parent's client coordinates.
class ISplitterWindows {
public:
    enum Pane : int { kFirst = 0, kSecond = 1 };
    virtual ~ISplitterWindows() = default;
    virtual SplitRect ParentClientRect() const = 0;
    virtual SplitRect PaneRect(Pane pane) const = 0;
    virtual void MovePane(Pane pane, const SplitRect& rect) = 0;
    virtual SplitRect BarRect() const = 0;
    virtual void MoveBar(const SplitRect& rect) = 0;
    virtual void InvalidateParent() = 0;
    // Shows where the bar would land while the user drags it.
    virtual void ShowDragRect(const SplitRect& rect) = 0;
    // A drag ended (the parent's notice, which the profile page leaves unhandled).
    virtual void DragEnded() = 0;
};

class CSplitterBar {
public:
    // Thickness of the window frame and of a border, in pixels (the frame and border metrics).
    static constexpr int kFrameThickness = 8;
    static constexpr int kBorderThickness = 1;
    static constexpr int kDragEndMessage = 2024;
    static constexpr int kHorizontalCursor = 211;
    static constexpr int kVerticalCursor = 212;

    CSplitterBar(ISplitterWindows& windows, bool horizontal) : windows_(windows), horizontal_(horizontal) {}

    // After the bar's window exists: the drag limits become the parent's client extent.
    void OnCreate();
    // Places the bar on the first pane's far edge, lays the panes out and sets the limits.
    void SetPanes();
    // Moves the panes' facing edges onto the bar.
    void LayoutPanes();

    // Mouse in the parent's client coordinates.
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y, bool leftDown);
    void OnLButtonUp(int x, int y);

    // The cursor the bar shows at a point: its own while the point is on the bar, else 0.
    int CursorAt(int x, int y) const;

    bool Horizontal() const { return horizontal_; }
    bool Dragging() const { return dragging_; }
    int LowerLimit() const { return lowerLimit_; }
    int UpperLimit() const { return upperLimit_; }
    const SplitRect& LastDragRect() const { return lastDragRect_; }

private:
    // The bar's rectangle moved so that its top (left) edge lies at `position`.
    SplitRect BarAt(int position) const;
    void DrawDragRect(int x, int y);

    ISplitterWindows& windows_;
    bool horizontal_;
    SplitRect barRect_;
    SplitRect lastDragRect_;
    bool dragging_ = false;
    int lowerLimit_ = 0;
    int upperLimit_ = 0;
};

}  // namespace editor
