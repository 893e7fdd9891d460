#include "chart/chart_series.h"

#include <cstring>

bool IntersectChartRect(const ChartRect& a, const ChartRect& b, ChartRect* out) {
    ChartRect r;
    r.left = a.left > b.left ? a.left : b.left;
    r.top = a.top > b.top ? a.top : b.top;
    r.right = a.right < b.right ? a.right : b.right;
    r.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    if (out) *out = r;
    return r.right >= r.left && r.bottom >= r.top;
}

void ChartBufferList::Clear() {
    while (head) {
        Node* n = head;
        head = n->next;
        delete[] static_cast<uint8_t*>(n->buffer);
        delete n;
    }
}

namespace {
constexpr int32_t kTimeOrigin = 800000000;
// Levels drawn with their label above the line by default.
constexpr bool kLevelLabelAbove[7] = {true, false, false, false, true, false, true};
}  // namespace

ChartSeries::ChartSeries(int mode, const char* text) : data(new ChartSeriesData), xMode(mode) {
    ChartSeriesData& d = *data;
    d.maxValue = 400.0f;
    d.minValue = 189.0f;
    for (int i = 0; i < 7; ++i) d.levels[i].labelAbove = kLevelLabelAbove[i] ? 1 : 0;
    std::strcpy(d.valueFormat, "%.1f");
    std::strcpy(d.axisFormat, "%.1f");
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
            d.xStart += d.xStep;
        }
    }
    d.xEnd = d.xStep * d.count + d.xStart;
    d.caption = DuplicateString(text);
}

ChartSeries::~ChartSeries() {
    ChartSeriesData& d = *data;
    delete[] d.values;
    delete[] d.xValues;
    delete[] d.extra;
    delete[] d.legendName;
    for (auto& l : d.levels) delete[] l.text;
    for (auto& m : d.markers) delete[] m.text;
    for (ChartNote& n : d.notes) delete[] n.text;
    if (d.pointLabels) {
        for (int32_t i = 0; i < d.count; ++i) {
            delete[] d.pointLabels[i].line1;
            delete[] d.pointLabels[i].line2;
        }
        delete[] d.pointLabels;
    }
    delete[] d.caption;
    delete[] d.unitText;
    delete data;
    if (buffers) {
        buffers->Clear();
        delete buffers;
    }
}
