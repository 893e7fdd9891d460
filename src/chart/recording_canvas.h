// A canvas that keeps every drawing call, for tests of the chart's geometry. Text is measured
// with a fixed metric: each character half the font height wide (at least 1), the cell height
// tall.
#pragma once

#include <string>
#include <vector>

#include "chart/chart_canvas_base.h"

namespace vt {

class RecordingCanvas final : public IChartCanvas {
public:
    enum class Kind { Rect, Line, Polygon, StyledPoly, Label, Clip, Focus };
    struct Op {
        Kind kind;
        std::vector<ChartPoint> points;  // Rect: two corners; Line: two ends
        ChartColour colour = 0;          // pen (text) colour, or the styled colour
        ChartColour brush = 0;
        int width = 1;
        int style = 0;
        bool fill = false;
        int border = 0;
        std::string text;
        ChartFont font;
        ChartRect rect;  // clip or focus
        ChartRect clip;  // the clip in force
    };

    RecordingCanvas(int width, int height) : clip_{0, 0, width, height} {}

    void SetPen(ChartColour colour, int width) override {
        pen_ = colour;
        penWidth_ = width;
    }
    void SetBrush(ChartColour colour) override { brush_ = colour; }
    void DrawRect(int left, int top, int right, int bottom, int border, bool fill) override;
    void DrawLine(int x1, int y1, int x2, int y2, int width) override;
    void DrawPolygon(int count, const ChartPoint* points, int width, bool fill) override;
    void DrawStyledPoly(int count, const ChartPoint* points, int penStyle, ChartColour colour, bool fill,
                        int width) override;
    void SelectFont(const ChartFont& font) override { font_ = font; }
    void DrawLabel(int x, int y, const char* text, bool opaque) override;
    ChartRect GetTextSize(const char* text) override;
    ChartRect GetClip() const override { return clip_; }
    void SetClip(const ChartRect& clip) override;
    void DrawFocus(const ChartRect* newRect, const ChartRect* oldRect) override;

    const std::vector<Op>& Ops() const { return ops_; }
    void Clear() { ops_.clear(); }
    // The labels drawn, in order.
    std::vector<const Op*> Labels() const;
    std::vector<const Op*> OfKind(Kind kind) const;

private:
    Op Base(Kind kind) const;

    std::vector<Op> ops_;
    ChartRect clip_;
    ChartColour pen_ = ChartRgb(0, 0, 128);
    int penWidth_ = 1;
    ChartColour brush_ = ChartRgb(0, 128, 0);
    ChartFont font_;
};

}  // namespace vt
