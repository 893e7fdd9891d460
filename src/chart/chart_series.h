// A series of the chart window: its data record and the reference-counted handle that chart
// slots hold.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_types.h"

struct ChartPointLabel {
    std::string line1;
    std::string line2;
};

struct ChartSeriesData {
    std::vector<float> values;   // empty = no values yet, else `count` of them
    std::vector<float> xValues;  // x mode 3: x of each point in index units
    std::vector<uint8_t> extra;  // per-point bytes the chart does not read
    int32_t count = 0;
    int32_t xStart = 0;
    int32_t startSeconds = 0;
    int32_t startHundredths = 0;
    int32_t xStep = 0;
    int32_t xOrigin = 0;
    int32_t xEnd = 0;
    float maxValue = 0.0f;
    float minValue = 0.0f;
    std::string legendName;
    int32_t axisGroup = 0;
    std::string valueFormat = "%.1f";  // printf format of one value, set by the owner
    uint8_t reserved1 = 0;
    std::string axisFormat = "%.1f";  // of the value axis' labels, made by the chart
    // Held by address while one is dragged, so a list: adding or deleting others moves none.
    std::list<ChartNote> notes;
    uint8_t stepLines = 0;
    float indexMin = 0.0f;
    float indexMax = 0.0f;
    std::string caption;  // empty: none is drawn
    std::string unitText;
    std::vector<ChartPointLabel> pointLabels;  // empty, or the labels of the first points
    std::array<ChartLevel, 7> levels;
    std::array<ChartMarker, 4> markers;
    int32_t reserved2 = 0;
    std::array<std::vector<ChartBand>, 16> bands;  // by band class

    // The label of the point at a whole index (any double), or null when the series has none
    // for it.
    const ChartPointLabel* PointLabel(double point) const {
        bool held = point >= 0 && point < count && point < static_cast<double>(pointLabels.size());
        return held ? &pointLabels[static_cast<size_t>(point)] : nullptr;
    }
};

class ChartSeries {
public:
    // Makes a series with the defaults of the x mode (0 to 3); `text` (may be null) is its caption.
    ChartSeries(int xMode, const char* text);
    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;

    std::unique_ptr<ChartSeriesData> data;
    int32_t xMode;
    std::vector<ChartBuffer> buffers;  // the owner's; the chart never reads them
    // Chart slots holding this series; the last slot to let go deletes it.
    int32_t refCount = 0;
};
