/*
 * Rectangle intersection and the ChartSeries constructor. The constructor fills a new data record
 * with the defaults of its x mode: modes 2 and 3 get 100 index points from 0 in steps of 1, the
 * others 96 points on the time origin. In each mode xEnd follows from step, count and start.
 */
#include "chart/chart_series.h"


bool IntersectChartRect(const ChartRect& a, const ChartRect& b, ChartRect* out) {
    ChartRect r;
    r.left = a.left > b.left ? a.left : b.left;
    r.top = a.top > b.top ? a.top : b.top;
    r.right = a.right < b.right ? a.right : b.right;
    r.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    if (out) *out = r;
    return r.right >= r.left && r.bottom >= r.top;
}

namespace {
constexpr int32_t kTimeOrigin = 800000000;
// Levels drawn with their label above the line by default.
constexpr bool kLevelLabelAbove[7] = {true, false, false, false, true, false, true};
}  // namespace

ChartSeries::ChartSeries(int mode, const char* text)
    : data(std::make_unique<ChartSeriesData>()), xMode(mode) {
    ChartSeriesData& d = *data;
    d.maxValue = 400.0f;
    d.minValue = 189.0f;
    for (int i = 0; i < 7; ++i) d.levels[i].labelAbove = kLevelLabelAbove[i] ? 1 : 0;
    d.reserved1 = 3;
    d.reserved2 = 1;
    if (mode == 2 || mode == 3) {
        d.count = 100;
        d.xOrigin = 0;
        d.xStart = 0;
        d.xStep = 1;
        d.indexMin = 0.0f;
        d.indexMax = 100.0f;
    } else {
        d.count = 96;
        d.xOrigin = kTimeOrigin;
        d.xStart = kTimeOrigin;
        if (mode == 1) {
            d.xStep = 100;
        } else {
            d.xStep = 900;
            // Mode 0 starts one step after the origin, at 800000900, so xEnd = 900 * 96 +
            // 800000900 = 800087300, one day of quarter hours.
            d.xStart += d.xStep;
        }
    }
    d.xEnd = d.xStep * d.count + d.xStart;
    if (text) d.caption = text;
}
