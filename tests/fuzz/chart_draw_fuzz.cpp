// Draws series of arbitrary values, steps and ranges through every graph type, zoom, scroll
// and mouse path of the chart on a small raster surface. Values that reach the chart from a
// logger or a file may be NaN, infinite or huge; nothing may crash, hang or read outside.
//
// Input: a 32-byte head, then float values.
//   0 x mode, 1 graph type, 2 series count, 3 flags (stepLines, includeZero, roundXRange,
//   snap, notes), 4 xStep (int32), 8 xStart (int32), 12 zoom x1, 16 zoom x2 (int32),
//   20 zoom value1, 24 value2 (float), 28 mouse x, 29 mouse y, 30 width, 31 height.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "chart/chart_wnd.h"
#include "platform/le_bytes.h"

namespace {
constexpr size_t kHeadSize = 32;
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeadSize) return 0;
    std::span<const uint8_t> b(data, size);
    using namespace vt::le;
    int xMode = U8(b, 0) % 4;
    int graphType = U8(b, 1) % 11;
    int seriesCount = 1 + U8(b, 2) % 3;
    uint8_t flags = U8(b, 3);
    int width = 40 + U8(b, 30) * 2, height = 30 + U8(b, 31) * 2;
    size_t valueCount = (size - kHeadSize) / 4;
    int count = static_cast<int>(valueCount / static_cast<size_t>(seriesCount));

    CChartWnd chart(xMode, 1, (flags >> 4) & 1, (flags >> 3) & 1, 1, 0, nullptr, nullptr, nullptr, nullptr,
                    (flags >> 1) & 1, 1, graphType, (flags >> 2) & 1);
    chart.OnCreate(width, height);
    int slot = -1;
    for (int s = 0; s < seriesCount; ++s) {
        auto* series = new ChartSeries(xMode, "zone");
        ChartSeriesData& d = *series->data;
        d.count = count;
        d.xStep = I32(b, 4);
        d.xStart = Clamp32(static_cast<int64_t>(I32(b, 8)) + s);
        d.stepLines = flags & 1;
        if (count > 0) {
            d.values.resize(static_cast<size_t>(count));
            d.xValues.resize(static_cast<size_t>(count));
            float lo = 0, hi = 0;
            for (int i = 0; i < count; ++i) {
                float v = F32(b, kHeadSize + 4 * (static_cast<size_t>(s) * static_cast<size_t>(count) +
                                                  static_cast<size_t>(i)));
                d.values[static_cast<size_t>(i)] = v;
                d.xValues[static_cast<size_t>(i)] = static_cast<float>(i) + v / 1024;
                if (i == 0 || v < lo) lo = v;
                if (i == 0 || v > hi) hi = v;
            }
            d.minValue = lo;
            d.maxValue = hi;
            d.levels[0].on = 1;
            d.levels[0].value = hi / 2;
            d.levels[0].text = "level";
            d.markers[0].on = 1;
            d.markers[0].x = d.xStart;
            d.markers[0].text = "mark";
            ChartNote& note = d.notes.emplace_back();
            note.anchorX = Clamp32(static_cast<int64_t>(d.xStart) + d.xStep);
            note.labelX = note.anchorX;
            note.labelValue = lo;
            note.text = "note";
            note.showLeader = 1;
            d.bands[0].push_back({d.xStart, Clamp32(d.xStart + 3 * static_cast<int64_t>(d.xStep))});
        }
        chart.AddSeries(series, &slot);
    }
    chart.RefreshSeries(slot, 1, 1);
    const ChartRect P = chart.Plot();
    int mx = P.left + U8(b, 28) % (P.Width() + 1 > 0 ? P.Width() + 1 : 1);
    int my = P.top + U8(b, 29) % (P.Height() + 1 > 0 ? P.Height() + 1 : 1);
    chart.OnMouseMove(mx, my);
    chart.ZoomTo(I32(b, 12), I32(b, 16), F32(b, 20), F32(b, 24), 0);
    chart.OnHScroll(vt::ChartScrollCode::LineDown, 0);
    chart.OnVScroll(vt::ChartScrollCode::PageDown, 0);
    chart.OnCommand(15002);
    chart.OnLButtonDown(mx, my);
    chart.OnMouseMove(P.right, P.bottom);
    chart.OnLButtonUp(P.right, P.bottom);
    chart.BuildContextMenu(chart.XAt(mx, true), mx, my);
    chart.OnCommand(15000 + 5 + U8(b, 1) % 6);
    chart.ZoomOut();
    vt::ChartSurface frame(width, height);
    chart.PresentFrame(frame);
    return 0;
}
