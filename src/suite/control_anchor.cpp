#include "suite/control_anchor.h"

namespace {

// offset / oldSize * newSize, the ratio first, truncated toward zero. A parent that had no
// size when the layout was taken gives nothing to scale by: the offset stays.
int Scale(int offset, int oldSize, int newSize) {
    if (oldSize == 0) return offset;
    return static_cast<int>(static_cast<double>(offset) / oldSize * newSize);
}

struct Span {
    int nearEdge;
    int farEdge;
};

// One axis. c0/c1: control edges, p0/p1: remembered parent edges, size: new parent size.
Span Place(int mode, int c0, int c1, int p0, int p1, int size) {
    const int oldSize = p1 - p0;
    const int extent = c1 - c0;
    Span s{};
    switch (mode) {
        case kAnchorScale:
            s.nearEdge = Scale(c0 - p0, oldSize, size);
            s.farEdge = Scale(c1 - p0, oldSize, size);
            break;
        case kAnchorScaleFar:
            s.nearEdge = c0 - p0;
            s.farEdge = Scale(c1 - p0, oldSize, size);
            break;
        case kAnchorScaleNear:
            s.nearEdge = Scale(c0 - p0, oldSize, size);
            s.farEdge = size + (c1 - p1);
            break;
        case kAnchorStretch:
            s.nearEdge = c0 - p0;
            s.farEdge = size + (c1 - p1);
            break;
        case kAnchorFixed:
            s.nearEdge = c0 - p0;
            s.farEdge = s.nearEdge + extent;
            break;
        default:  // follows the far edge
            s.farEdge = size + (c1 - p1);
            s.nearEdge = s.farEdge - extent;
            break;
    }
    return s;
}

}  // namespace

AnchorRect ComputeAnchoredRect(const AnchorRect& control, const AnchorRect& parent, const AnchorRect& now,
                               int horizontalMode, int verticalMode, int extraHeight, int extraWidth) {
    AnchorRect r;
    if (now.Width() == parent.Width() && now.Height() == parent.Height()) {
        r = {control.left - parent.left, control.top - parent.top, control.right - parent.left,
             control.bottom - parent.top};
    } else {
        Span h = Place(horizontalMode, control.left, control.right, parent.left, parent.right, now.Width());
        // Vertically, mode 0 follows the bottom edge like the modes from 5 up.
        int v = verticalMode == kAnchorScale ? kAnchorFollow : verticalMode;
        Span w = Place(v, control.top, control.bottom, parent.top, parent.bottom, now.Height());
        r = {h.nearEdge, w.nearEdge, h.farEdge, w.farEdge};
    }
    r.right += extraWidth;
    r.bottom += extraHeight;
    return r;
}
