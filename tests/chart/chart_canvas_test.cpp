/*
 * Tests of CChartCanvas drawing on a vt::ChartSurface. They cover the VGA palette and its
 * lightening, and the raster rules for rectangles, lines, polygons, clipping, focus rectangles and
 * text. Each test starts on a fresh surface, where undrawn pixels read white, and then counts or
 * samples pixels. Several tests draw inside an inner block, so the canvas is destroyed before the
 * pixels are read.
 */
#include "chart/chart_canvas.h"

#include <gtest/gtest.h>

namespace {

const vt::ChartColour kWhite = vt::ChartRgb(255, 255, 255);
const vt::ChartColour kRed = vt::ChartRgb(255, 0, 0);

// Counts every pixel of the surface that equals c, in row order.
int CountColour(const vt::ChartSurface& s, vt::ChartColour c) {
    int n = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) n += s.Pixel(x, y) == c;
    return n;
}

TEST(ChartPalette, VgaColoursAndLightening) {
    struct Case {
        int index, divisor;
        vt::ChartColour expected;
    };
    // Indexes 16 and -1, outside 0..15, both give light grey. The lightened values fit channel +
    // (255 - channel) / divisor. For example, with divisor 3 a zero channel becomes 85 and white
    // stays white.
    const Case cases[] = {
        {0, 0, vt::ChartRgb(0, 0, 0)},
        {7, 0, vt::ChartRgb(192, 192, 192)},
        {12, 0, vt::ChartRgb(255, 0, 0)},
        {16, 0, vt::ChartRgb(224, 224, 224)},
        {-1, 0, vt::ChartRgb(224, 224, 224)},
        {4, 2, vt::ChartRgb(191, 127, 127)},
        {15, 3, kWhite},
        {3, 3, vt::ChartRgb(85, 170, 170)},
        {8, 2, vt::ChartRgb(191, 191, 191)},
    };
    for (const Case& c : cases) {
        vt::ChartColour got =
            c.divisor ? CChartCanvas::LightenColour(c.index, c.divisor) : CChartCanvas::VgaColour(c.index);
        EXPECT_EQ(got, c.expected) << c.index << "/" << c.divisor;
    }
}

TEST(ChartRaster, FilledRectangleIncludesBothEdges) {
    vt::ChartSurface s(40, 40);
    CChartCanvas c(s);
    c.SetBrush(kRed);
    c.DrawRect(10, 10, 20, 20, 0, true);
    // Both corners are included, so 10..20 covers 11 by 11 pixels, or 121.
    EXPECT_EQ(CountColour(s, kRed), 11 * 11);
    EXPECT_EQ(s.Pixel(10, 10), kRed);
    EXPECT_EQ(s.Pixel(20, 20), kRed);
    EXPECT_EQ(s.Pixel(21, 20), kWhite);
    EXPECT_EQ(s.Pixel(9, 10), kWhite);
}

TEST(ChartRaster, RectanglesOutsideOrInsideOutDrawNothing) {
    vt::ChartSurface s(40, 40);
    CChartCanvas c(s);
    c.SetBrush(kRed);
    // A rectangle whose right edge is left of its left edge, or one lying wholly off the surface,
    // must paint nothing at all.
    c.DrawRect(20, 5, 10, 8, 0, true);    // right of left
    c.DrawRect(-50, 5, -10, 8, 0, true);  // left of the surface
    c.DrawRect(45, 5, 60, 8, 1, true);    // right of the surface
    c.DrawRect(5, 50, 8, 60, 0, true);    // below it
    EXPECT_EQ(CountColour(s, kRed), 0);
}

TEST(ChartRaster, OutlinedRectangleHasItsPenOnTheEdgeAndBrushInside) {
    vt::ChartSurface s(40, 40);
    CChartCanvas c(s);
    c.SetPen(kRed, 1);
    c.SetBrush(vt::ChartRgb(0, 0, 255));
    c.DrawRect(5, 5, 9, 9, 1, true);
    // The 5 by 5 square has a red pen outline of 25 - 9 = 16 pixels and a blue brush inside of 3
    // by 3 pixels.
    EXPECT_EQ(CountColour(s, kRed), 16);
    EXPECT_EQ(CountColour(s, vt::ChartRgb(0, 0, 255)), 9);
}

TEST(ChartRaster, LineLeavesOutItsLastPixel) {
    struct Case {
        int x1, y1, x2, y2;
        int pixels;
    };
    const Case cases[] = {
        {2, 5, 12, 5, 10},  {12, 5, 2, 5, 10}, {3, 1, 3, 9, 8},
        {0, 0, 10, 10, 10}, {4, 4, 4, 4, 0},   {0, 0, 10, 3, 10},
    };
    for (const Case& k : cases) {
        vt::ChartSurface s(30, 30);
        {
            CChartCanvas c(s);
            c.SetPen(kRed, 1);
            c.DrawLine(k.x1, k.y1, k.x2, k.y2, 1);
        }
        SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " -> " << k.x2 << "," << k.y2);
        EXPECT_EQ(CountColour(s, kRed), k.pixels);
        if (k.pixels) {
            EXPECT_EQ(s.Pixel(k.x1, k.y1), kRed);
            EXPECT_EQ(s.Pixel(k.x2, k.y2), kWhite);
        }
    }
}

TEST(ChartRaster, LinesReachingFarOutsideDrawOnlyTheirVisiblePart) {
    vt::ChartSurface s(30, 30);
    {
        CChartCanvas c(s);
        c.SetPen(kRed, 1);
        // The endpoints lie near the int32 limits. Only the part on the surface may be drawn.
        c.DrawLine(-2000000000, 5, 2000000000, 5, 1);
        c.DrawLine(7, -2000000000, 7, 2000000000, 1);
        c.DrawLine(-1000000000, -1000000000, 1000000000, 1000000000, 1);
    }
    for (int x = 0; x < 30; ++x) EXPECT_EQ(s.Pixel(x, 5), kRed) << x;
    for (int y = 0; y < 30; ++y) EXPECT_EQ(s.Pixel(7, y), kRed) << y;
    for (int i = 0; i < 30; ++i) EXPECT_EQ(s.Pixel(i, i), kRed) << i;
    // The row paints 30 pixels. The column adds 29, since (7,5) is shared. The diagonal adds 28,
    // since (5,5) and (7,7) are already red.
    EXPECT_EQ(CountColour(s, kRed), 30 + 29 + 28);
}

TEST(ChartRaster, SelfCrossingPolygonFillsEvenOdd) {
    vt::ChartSurface s(60, 60);
    {
        CChartCanvas c(s);
        c.SetPen(vt::ChartRgb(0, 0, 0), 1);
        c.SetBrush(kRed);
        // A five-pointed star: its centre is crossed twice and stays unfilled.
        ChartPoint star[5] = {{30, 2}, {47, 55}, {3, 21}, {57, 21}, {13, 55}};
        c.DrawPolygon(5, star, 1, true);
    }
    EXPECT_EQ(s.Pixel(30, 33), kWhite) << "centre of the star";
    EXPECT_EQ(s.Pixel(30, 12), kRed) << "top point";
    EXPECT_EQ(s.Pixel(12, 23), kRed) << "left point";
    EXPECT_EQ(s.Pixel(30, 2), vt::ChartRgb(0, 0, 0)) << "a vertex carries the outline";
}

TEST(ChartRaster, FilledPolyWithOutlineDrawsItsEdgeBlack) {
    vt::ChartSurface s(30, 30);
    {
        CChartCanvas c(s);
        ChartPoint sq[5] = {{5, 5}, {20, 5}, {20, 20}, {5, 20}, {5, 5}};
        // Palette index 12 is red (see VgaColour). The fill must be red and the edge black.
        DrawPolyVga(&c, 5, sq, kPenSolid, 12, 0, 1, 1, 1);
    }
    EXPECT_EQ(s.Pixel(12, 12), kRed);
    EXPECT_EQ(s.Pixel(12, 5), vt::ChartRgb(0, 0, 0));
    EXPECT_EQ(s.Pixel(5, 12), vt::ChartRgb(0, 0, 0));
}

TEST(ChartRaster, ClipKeepsDrawingInside) {
    vt::ChartSurface s(30, 30);
    {
        CChartCanvas c(s);
        // The clip includes its left and top edges but not its right and bottom: 10 by 10 pixels,
        // or 100. The line at y = 25 falls wholly outside the clip.
        c.SetClip({10, 10, 20, 20});
        c.SetBrush(kRed);
        c.DrawRect(0, 0, 29, 29, 0, true);
        c.SetPen(kRed, 1);
        c.DrawLine(0, 25, 29, 25, 1);
    }
    EXPECT_EQ(CountColour(s, kRed), 100);
    EXPECT_EQ(s.Pixel(19, 19), kRed);
    EXPECT_EQ(s.Pixel(20, 19), kWhite);
}

TEST(ChartRaster, FocusRectangleIsErasedByDrawingItAgain) {
    vt::ChartSurface s(30, 30);
    CChartCanvas c(s);
    c.SetBrush(kRed);
    c.DrawRect(0, 0, 14, 29, 0, true);
    ChartRect r{3, 4, 25, 20};
    c.DrawFocus(&r, nullptr);
    int changed = 0;
    // The top edge spans x = 3..24, 22 pixels, and every other one is inverted, so 11 change.
    for (int x = 3; x < 25; ++x) changed += s.Pixel(x, 4) != (x <= 14 ? kRed : kWhite);
    EXPECT_EQ(changed, 11) << "every other pixel of the top edge is inverted";
    // (3,4) lay on the red fill, and inverting red gives (0, 255, 255).
    EXPECT_EQ(s.Pixel(3, 4), vt::ChartRgb(0, 255, 255));
    EXPECT_EQ(s.Pixel(10, 10), kRed) << "inside is untouched";
    c.DrawFocus(nullptr, &r);
    // A second DrawFocus with the same rectangle inverts the same pixels back, leaving the 15 by
    // 30 red fill whole.
    EXPECT_EQ(CountColour(s, kRed), 15 * 30);
}

TEST(ChartRaster, TextGoesIntoItsCellInThePenColour) {
    vt::ChartSurface s(100, 40);
    CChartCanvas c(s);
    vt::ChartFont f;
    f.height = 14;
    c.SelectFont(f);
    ChartRect size = c.GetTextSize("88");
    EXPECT_EQ(size.bottom, 14) << "cell height equals the font height";
    EXPECT_GT(size.right, 8);
    c.SetPen(kRed, 1);
    c.DrawLabel(10, 10, "88", false);
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            if (s.Pixel(x, y) == kWhite) continue;
            // Every painted pixel must lie in the cell: from the origin, text width wide and 14
            // (the font height) tall.
            bool in = x >= 10 && x < 10 + size.right && y >= 10 && y < 24;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
    f.vertical = true;
    c.SelectFont(f);
    c.DrawLabel(60, 35, "88", false);
    int vertical = 0;
    // A vertical label runs upward from its start, so the test scans from y = 35 up by the text's
    // width.
    for (int y = 35 - size.right; y <= 35; ++y)
        for (int x = 60; x < 74; ++x) vertical += s.Pixel(x, y) == kRed;
    EXPECT_GT(vertical, 10) << "a vertical text runs upwards from its start";
}

TEST(ChartRaster, FontCellHeightFollowsTheRequestedHeight) {
    vt::ChartSurface s(10, 10);
    CChartCanvas c(s);
    // The cell height from GetTextSize must equal each requested height.
    for (int h : {10, 12, 14, 20, 28}) {
        vt::ChartFont f;
        f.height = h;
        c.SelectFont(f);
        EXPECT_EQ(c.GetTextSize("8").bottom, h);
    }
}

}  // namespace
