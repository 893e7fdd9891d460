// Small builders shared by the chart tests: series with given values and charts of a given
// size drawn into a recording canvas or the raster surface.
#pragma once

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chart/chart_wnd.h"
#include "chart/recording_canvas.h"

// How a failed check shows a rectangle.
inline void PrintTo(const ChartRect& r, std::ostream* out) {
    *out << "(" << r.left << "," << r.top << " " << r.right << "," << r.bottom << ")";
}

namespace charttest {

// A series of `count` points, value i given by `value(i)`, range set from the values.
inline ChartSeries* MakeSeries(int xMode, int count, const std::function<float(int)>& value,
                               int32_t xStart = -1, int32_t xStep = -1, const char* name = nullptr) {
    auto* s = new ChartSeries(xMode, nullptr);
    ChartSeriesData& d = *s->data;
    d.count = count;
    if (xStep > 0) d.xStep = xStep;
    if (xStart >= 0) d.xStart = xStart;
    d.values.resize(static_cast<size_t>(count));
    float lo = 1e30f, hi = -1e30f;
    for (int i = 0; i < count; ++i) {
        float v = value(i);
        d.values[static_cast<size_t>(i)] = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    d.minValue = lo;
    d.maxValue = hi;
    d.xEnd = d.xStart + d.xStep * d.count;
    if (name) d.legendName = name;
    return s;
}

struct ChartOptions {
    int xMode = 0;
    int graphType = 0;
    int grid = 1;
    int notes = 1;
    int snap = 1;
    int cursorMark = 1;
    int includeZero = 1;
    int bands = 0;
    int roundXRange = 0;
    int fontHeight = 14;
};

// A chart of the given window size, created and drawn into `canvas` (a recording canvas when
// not null, else its own raster surface).
inline std::unique_ptr<CChartWnd> MakeChart(const ChartOptions& o, int width, int height,
                                            vt::RecordingCanvas* canvas = nullptr) {
    ChartFontSpec font;
    font.height = o.fontHeight;
    auto chart =
        std::make_unique<CChartWnd>(o.xMode, o.grid, o.notes, o.snap, o.cursorMark, 0, nullptr, &font,
                                    nullptr, &font, o.includeZero, o.bands, o.graphType, o.roundXRange);
    if (canvas) chart->UseCanvas(canvas);
    g_chartReferenceRectSet = false;
    chart->OnCreate(width, height);
    return chart;
}

// Adds series and refreshes the front one, which updates the axes and draws.
inline void AddAll(CChartWnd& chart, const std::vector<ChartSeries*>& series) {
    int slot = -1;
    for (ChartSeries* s : series) chart.AddSeries(s, &slot);
    chart.RefreshSeries(slot, 1, 1);
}

// Sets TZ for a scope and puts the previous value back.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

inline const char* const kZones[] = {"UTC",           "Pacific/Kiritimati", "Etc/GMT+12",
                                     "Europe/London", "America/New_York",   "Asia/Kolkata"};

// The daily alarm profile of the pictures: a smooth day with a night minimum, one curve per
// series.
inline float ProfileValue(int series, int i) {
    double day = (i % 96) / 96.0;
    return static_cast<float>(250 + series * 30 + 60 * std::sin(2 * M_PI * (day - 0.3)) +
                              15 * std::sin(2 * M_PI * 3 * day + series));
}

}  // namespace charttest
