// Plain records shared by the chart window: rectangles, annotations of a series, zoom entries
// and font settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A rectangle in pixels; whether right and bottom are inside depends on the call (the chart's
// rectangles are inclusive, clip rectangles exclude right and bottom).
struct ChartRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const ChartRect&) const = default;
};

struct ChartPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Intersection of two rectangles; true when they meet (edges count as inside).
bool IntersectChartRect(const ChartRect& a, const ChartRect& b, ChartRect* out);

struct ChartLevel {
    uint8_t on = 0;
    float value = 0.0f;
    std::string text;
    int32_t labelOffset = 10;
    int16_t labelLeft = 0, labelRight = 0;
    int16_t aboveTop = 0, aboveBottom = 0, belowTop = 0, belowBottom = 0;
    uint8_t labelAbove = 0;
};

struct ChartMarker {
    uint8_t on = 0;
    uint8_t inIndexUnits = 0;
    int32_t x = 0;
    float indexValue = 0.0f;
    std::string text;
    int32_t labelOffset = 10;
    int16_t labelTop = 0, labelBottom = 0;
    int16_t leftLeft = 0, leftRight = 0, rightLeft = 0, rightRight = 0;
    uint8_t labelLeftSide = 0;
};

struct ChartNote {
    int32_t anchorX = 0;
    std::string text;
    float labelValue = 0.0f;
    int32_t labelX = 0;
    int16_t left = 0, right = 0, top = 0, bottom = 0;
    uint8_t vertical = 0;
    int32_t colour = -1;
    uint8_t lockVertical = 0;
    uint8_t lockHorizontal = 0;
    uint8_t showLeader = 0;
};

struct ChartBand {
    int32_t firstX = 0;
    int32_t lastX = 0;
};

struct ChartZoomEntry {
    int32_t xMin = 0;
    int32_t xMax = 0;
    float valueMin = 0.0f;
    float valueMax = 0.0f;
};

// Font settings of the axis or annotation texts; null stands for height 14, the rest 0.
struct ChartFontSpec {
    int32_t height = 14;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
};

// A buffer the owner may hang on a series handle, with two words of its own; the chart never
// reads it.
struct ChartBuffer {
    std::vector<uint8_t> bytes;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
};

// Windows pen styles used for series, levels and grid.
enum ChartPenStyle : int32_t {
    kPenSolid = 0,
    kPenDash = 1,
    kPenDot = 2,
    kPenDashDot = 3,
    kPenDashDotDot = 4,
    kPenNull = 5,
};
