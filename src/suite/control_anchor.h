// Where a child control goes when its dialog is resized, computed from the layout remembered
// at creation, so repeated resizing never accumulates rounding errors.
#pragma once

struct AnchorRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const AnchorRect&) const = default;
};

// Horizontal modes: 0 both edges scale, 1 left fixed and right scales, 2 left scales and right
// keeps its distance from the parent's right edge, 3 stretches, 4 fixed place and width,
// 5 and above follows the right edge with a fixed width.
// Vertical modes: 1 and 2 as the horizontal ones, 3 stretches, 4 fixed place and height,
// 0, 5 and above follow the bottom edge with a fixed height.
enum AnchorMode : int {
    kAnchorScale = 0,
    kAnchorScaleFar = 1,
    kAnchorScaleNear = 2,
    kAnchorStretch = 3,
    kAnchorFixed = 4,
    kAnchorFollow = 5,
};

// The control's new rectangle in the parent's client coordinates. `control` and `parent`
// are the remembered rectangles (in any one coordinate system), `now` the parent's current
// client rectangle in the same system. When `now` has the parent's remembered size the
// control keeps its remembered place. The extras are added to the right and bottom edges.
AnchorRect ComputeAnchoredRect(const AnchorRect& control, const AnchorRect& parent, const AnchorRect& now,
                               int horizontalMode, int verticalMode, int extraHeight = 0, int extraWidth = 0);
