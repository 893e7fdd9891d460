// The chart's raster canvas: draws into a Cairo image surface that the chart keeps between
// paints, with exact pixel rules: antialiasing off, fills include their edges, lines leave out
// their last pixel, polygons fill even-odd. Text goes through Pango.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "chart/chart_canvas_base.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace vt {

// An RGB image of the chart's client area.
class ChartSurface {
public:
    ChartSurface(int width, int height);
    ~ChartSurface();
    ChartSurface(const ChartSurface&) = delete;
    ChartSurface& operator=(const ChartSurface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }
    uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(data_ + static_cast<size_t>(y) * stride_); }
    const uint32_t* Row(int y) const {
        return reinterpret_cast<const uint32_t*>(data_ + static_cast<size_t>(y) * stride_);
    }
    ChartColour Pixel(int x, int y) const;
    cairo_surface_t* Cairo() const { return surface_; }
    // Counts changes of the pixels, so a window knows when to copy them again.
    uint64_t Generation() const { return generation_; }
    void Touch() { ++generation_; }
    void CopyFrom(const ChartSurface& other);
    bool WritePng(const std::string& path) const;

private:
    int width_;
    int height_;
    int stride_ = 0;
    uint8_t* data_ = nullptr;
    cairo_surface_t* surface_ = nullptr;
    uint64_t generation_ = 0;
};

}  // namespace vt

class CChartCanvas final : public vt::IChartCanvas {
public:
    // Draws into `surface`; pen dark blue width 1, brush green, clip the whole surface.
    explicit CChartCanvas(vt::ChartSurface& surface);
    ~CChartCanvas() override;
    CChartCanvas(const CChartCanvas&) = delete;
    CChartCanvas& operator=(const CChartCanvas&) = delete;

    // The 16-colour palette; any other index is light grey.
    static void GetVgaColour(int index, int* red, int* green, int* blue);
    static vt::ChartColour VgaColour(int index);
    // Each component c becomes c + (255 - c) / d; d below 1 leaves the colour alone.
    static vt::ChartColour LightenColour(int index, int divisor);

    void SetPen(vt::ChartColour colour, int width) override;
    void SetBrush(vt::ChartColour colour) override;
    void DrawRect(int left, int top, int right, int bottom, int border, bool fill) override;
    void DrawLine(int x1, int y1, int x2, int y2, int width) override;
    void DrawPolygon(int count, const ChartPoint* points, int width, bool fill) override;
    void DrawStyledPoly(int count, const ChartPoint* points, int penStyle, vt::ChartColour colour, bool fill,
                        int width) override;
    void SelectFont(const vt::ChartFont& font) override;
    void DrawLabel(int x, int y, const char* text, bool opaque) override;
    ChartRect GetTextSize(const char* text) override;
    ChartRect GetClip() const override { return clip_; }
    void SetClip(const ChartRect& clip) override;
    void DrawFocus(const ChartRect* newRect, const ChartRect* oldRect) override;

    void SetPenVga(int index, int width) { SetPen(VgaColour(index), width); }
    void SetBrushVga(int index) { SetBrush(VgaColour(index)); }
    void SetBrushLightened(int index, int divisor) { SetBrush(LightenColour(index, divisor)); }

private:
    void Plot(int x, int y, uint32_t pixel);
    void ThinLine(int x1, int y1, int x2, int y2, uint32_t pixel, int style, int* phase);
    void LongLine(int x1, int y1, int x2, int y2, uint32_t pixel, int style, int* phase);
    void ThinPolyline(int count, const ChartPoint* points, bool closed, uint32_t pixel, int style);
    void WidePolyline(int count, const ChartPoint* points, bool closed, vt::ChartColour colour, int width,
                      int style);
    void FillPolygon(int count, const ChartPoint* points, vt::ChartColour colour);
    void FillPixels(int left, int top, int right, int bottom, uint32_t pixel);
    PangoLayout* LayoutFor(const char* text);

    vt::ChartSurface& surface_;
    cairo_t* cr_;
    PangoLayout* layout_;
    vt::ChartColour pen_;
    int penWidth_ = 1;
    vt::ChartColour brush_;
    ChartRect clip_;
    vt::ChartFont font_;
    int fontAscentDescent_ = 14;
    bool fontSet_ = false;
};

// Polylines and polygons with a pen style: filled ones also get a black outline when asked.
// The second palette colour of the VGA form is not used.
void DrawPolyVga(vt::IChartCanvas* dc, int count, const ChartPoint* points, int penStyle, int colour,
                 int unusedColour, int fill, int width, int outline);
void DrawPolyRgb(vt::IChartCanvas* dc, int count, const ChartPoint* points, int penStyle,
                 vt::ChartColour colour, vt::ChartColour background, int fill, int width, int outline);
