// The drawing interface of the chart window: the raster canvas draws it on a Cairo image
// surface, the recording canvas keeps the calls for geometry tests.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_types.h"

namespace vt {

// A colour as red | green << 8 | blue << 16.
using ChartColour = uint32_t;
constexpr ChartColour ChartRgb(int r, int g, int b) {
    return static_cast<ChartColour>(r & 255) | static_cast<ChartColour>(g & 255) << 8 |
           static_cast<ChartColour>(b & 255) << 16;
}
constexpr int ColourRed(ChartColour c) {
    return static_cast<int>(c & 255);
}
constexpr int ColourGreen(ChartColour c) {
    return static_cast<int>(c >> 8 & 255);
}
constexpr int ColourBlue(ChartColour c) {
    return static_cast<int>(c >> 16 & 255);
}

// A font as the chart asks for it: `height` is the cell height (ascent + descent) in pixels;
// a vertical font draws upwards, rotated by 90 degrees.
struct ChartFont {
    std::string face = "Arial";
    int32_t height = 14;
    int32_t weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool vertical = false;
    bool operator==(const ChartFont&) const = default;
};

class IChartCanvas {
public:
    virtual ~IChartCanvas() = default;

    // Solid pen; the text colour becomes the same colour.
    virtual void SetPen(ChartColour colour, int width) = 0;
    virtual void SetBrush(ChartColour colour) = 0;
    // Inclusive rectangle: filled with the brush and/or outlined with the pen.
    virtual void DrawRect(int left, int top, int right, int bottom, int border, bool fill) = 0;
    // Leaves out the last pixel.
    virtual void DrawLine(int x1, int y1, int x2, int y2, int width) = 0;
    // Open polyline, or closed polygon filled with the brush (even-odd) and outlined.
    virtual void DrawPolygon(int count, const ChartPoint* points, int width, bool fill) = 0;
    // A polyline or filled polygon with its own pen style, colour and width; the pen and brush
    // of the canvas stay as they are.
    virtual void DrawStyledPoly(int count, const ChartPoint* points, int penStyle, ChartColour colour,
                                bool fill, int width) = 0;
    virtual void SelectFont(const ChartFont& font) = 0;
    // Text with its top-left corner at x, y (a vertical font: the corner that starts the text,
    // the text running upwards from it).
    virtual void DrawLabel(int x, int y, const char* text, bool opaque) = 0;
    // {0, 0, width, height}: extent along and across the text in the selected font.
    virtual ChartRect GetTextSize(const char* text) = 0;
    // Clip box; right and bottom are outside.
    virtual ChartRect GetClip() const = 0;
    virtual void SetClip(const ChartRect& clip) = 0;
    // Dotted focus rectangles (right and bottom outside) drawn by inverting pixels: the old one
    // first, which erases it, then the new one.
    virtual void DrawFocus(const ChartRect* newRect, const ChartRect* oldRect) = 0;
};

}  // namespace vt
