/*
 * Tests ComputeAnchoredRect, which takes a control's screen rectangle and the parent's rectangle
 * from when the layout was taken. It returns the control's rectangle in parent-relative
 * coordinates for the parent's current rectangle. A horizontal and a vertical mode number choose
 * how each pair of edges moves. The cases show the rules: 3 stretches, 4 stays, 5 follows the far
 * edge and 7 acts as 5. Horizontal modes 0, 1 and 2 scale one or both edges by the width ratio,
 * while vertical 0 follows the bottom.
 */
#include "suite/control_anchor.h"

#include <gtest/gtest.h>

namespace {

// A dialog whose client area was 400 x 300 at 1000,500 on the screen when the layout was taken.
constexpr AnchorRect kParent{1000, 500, 1400, 800};

// Keeps the top-left corner at 1000,500 and moves the bottom-right by dw and dh; negative values
// shrink the parent.
AnchorRect Grown(int dw, int dh) {
    return {1000, 500, 1400 + dw, 800 + dh};
}

TEST(ControlAnchor, PlacesControlsByModeForAGrownParent) {
    const AnchorRect list{1010, 520, 1390, 700};    // 10..390 x 20..200
    const AnchorRect button{1300, 760, 1380, 785};  // 300..380 x 260..285
    // h and v are the horizontal and vertical modes; now is the parent's current screen rectangle;
    // expected is relative to the parent.
    struct Case {
        const char* legend;
        AnchorRect control;
        int h;
        int v;
        AnchorRect now;
        AnchorRect expected;
    };
    // Traced for mode 0 with width 400 grown to 600: left 100*600/400 = 150 and right 200*600/400
    // = 300. In mode 2 the right edge keeps its distance of 400-200 = 200 from the parent's right,
    // giving 600-200 = 400. In the truncation case 3*399/400 = 2.99 becomes 2.
    const Case cases[] = {
        {"(5,5) button follows the bottom-right corner", button, 5, 5, Grown(100, 50), {400, 310, 480, 335}},
        {"(3,3) list stretches", list, 3, 3, Grown(100, 50), {10, 20, 490, 250}},
        {"(4,4) stays", button, 4, 4, Grown(100, 50), {300, 260, 380, 285}},
        {"(3,4) widens only", list, 3, 4, Grown(100, 50), {10, 20, 490, 200}},
        {"(4,3) grows in height only", list, 4, 3, Grown(100, 50), {10, 20, 390, 250}},
        {"(4,5) keeps its column, follows the bottom", button, 4, 5, Grown(100, 50), {300, 310, 380, 335}},
        {"(4,0) vertical 0 follows the bottom", button, 4, 0, Grown(100, 50), {300, 310, 380, 335}},
        {"mode 0: 100..200 of 400 grown to 600",
         {1100, 520, 1200, 540},
         0,
         4,
         Grown(200, 0),
         {150, 20, 300, 40}},
        {"mode 1: left fixed, right scales", {1100, 520, 1200, 540}, 1, 4, Grown(200, 0), {100, 20, 300, 40}},
        {"mode 2: left scales, right keeps distance",
         {1100, 520, 1200, 540},
         2,
         4,
         Grown(200, 0),
         {150, 20, 400, 40}},
        {"mode 7 acts as 5", button, 7, 9, Grown(100, 50), {400, 310, 480, 335}},
        {"scaling truncates toward zero", {1001, 501, 1003, 503}, 0, 4, Grown(-1, 0), {0, 1, 2, 3}},
        {"shrunk parent", list, 3, 3, Grown(-100, -50), {10, 20, 290, 150}},
        {"back to the template size: remembered place", list, 0, 0, {0, 0, 400, 300}, {10, 20, 390, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeAnchoredRect(c.control, kParent, c.now, c.h, c.v), c.expected) << c.legend;
}

TEST(ControlAnchor, ExtrasAndAZeroSizedParent) {
    const AnchorRect control{1010, 520, 1110, 540};
    // The extras, 7 then 3, come out added to the bottom (40 to 47) and the right (110 to 113),
    // with both modes 4 keeping the remembered place.
    EXPECT_EQ(ComputeAnchoredRect(control, kParent, kParent, 4, 4, 7, 3), (AnchorRect{10, 20, 113, 47}));
    // A parent that had no width when the layout was taken: nothing to scale by, no division.
    const AnchorRect flat{0, 0, 0, 300};
    // Mode 0 would scale by the new width over the old; with an old width of 0 the edges stay at 5
    // and 15.
    EXPECT_EQ(ComputeAnchoredRect({5, 10, 15, 20}, flat, {0, 0, 200, 300}, 0, 4),
              (AnchorRect{5, 10, 15, 20}));
}

}  // namespace
