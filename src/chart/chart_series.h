// A series of the chart window: its data record and the reference-counted handle that chart
// slots hold.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <vector>

#include "chart/chart_types.h"
#include "suite/shared_helpers.h"

struct ChartPointLabel {
    char* line1 = nullptr;
    char* line2 = nullptr;
};

struct ChartSeriesData {
    float* values = nullptr;   // new[] float[count]; null = no values yet
    float* xValues = nullptr;  // x mode 3: x of each point in index units
    uint8_t* extra = nullptr;  // per-point buffer the chart does not read
    int32_t count = 0;
    int32_t xStart = 0;
    int32_t startSeconds = 0;
    int32_t startHundredths = 0;
    int32_t xStep = 0;
    int32_t xOrigin = 0;
    int32_t xEnd = 0;
    float maxValue = 0.0f;
    float minValue = 0.0f;
    char* legendName = nullptr;
    int32_t axisGroup = 0;
    char valueFormat[10] = {};
    uint8_t reserved1 = 0;
    char axisFormat[13] = {};
    // Held by address while one is dragged, so a list: adding or deleting others moves none.
    std::list<ChartNote> notes;
    uint8_t stepLines = 0;
    float indexMin = 0.0f;
    float indexMax = 0.0f;
    char* caption = nullptr;
    char* unitText = nullptr;
    ChartPointLabel* pointLabels = nullptr;  // new[] of count entries
    std::array<ChartLevel, 7> levels;
    std::array<ChartMarker, 4> markers;
    int32_t reserved2 = 0;
    std::array<std::vector<ChartBand>, 16> bands;  // by band class
};

class ChartSeries {
public:
    // Makes a series with the defaults of the x mode (0 to 3); `text` is copied as caption.
    ChartSeries(int xMode, const char* text);
    ~ChartSeries();
    ChartSeries(const ChartSeries&) = delete;
    ChartSeries& operator=(const ChartSeries&) = delete;

    ChartSeriesData* data;
    int32_t xMode;
    ChartBufferList* buffers = nullptr;
    int32_t refCount = 0;
};
