/*
 * Holds the chart's pixels in a Cairo RGB24 image and draws on it under exact raster rules.
 * ChartSurface owns the image and starts it white. CChartCanvas keeps a pen, brush, clip box and
 * selected font as shared state. Thin lines, rectangles and focus dots are written straight into
 * the pixel rows. Wide lines, polygon fills and text go through Cairo and Pango, with polygon
 * fills and labels bracketed by mark-dirty and flush calls. Fonts are sized once by a binary
 * search and then cached, and DrawPolyVga and DrawPolyRgb add an optional black outline on top of
 * DrawStyledPoly.
 */
#include "chart/chart_canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/text_codec.h"

namespace vt {

// Sizes below 1 become 1, so the surface always has at least one pixel.
ChartSurface::ChartSurface(int width, int height) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    cairo_surface_flush(surface_);
    data_ = cairo_image_surface_get_data(surface_);
    stride_ = cairo_image_surface_get_stride(surface_);
    // Each RGB24 pixel is a native 32-bit word 0x00RRGGBB, so this paints white. Rows are filled
    // one by one because the stride may exceed width * 4.
    for (int y = 0; y < height_; ++y) std::fill(Row(y), Row(y) + width_, 0x00FFFFFFu);
    cairo_surface_mark_dirty(surface_);
}

ChartSurface::~ChartSurface() {
    cairo_surface_destroy(surface_);
}

// Outside the surface this returns 0. Otherwise it moves red from bits 16-23 to the low byte: the
// word 0x00123456 becomes ChartRgb(0x12, 0x34, 0x56) = 0x563412.
ChartColour ChartSurface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    uint32_t p = Row(y)[x];
    return ChartRgb(static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255),
                    static_cast<int>(p & 255));
}

// Only the overlapping top-left area is copied, row by row, because the two strides may differ.
// Pixels outside that area keep their values, and Touch bumps the generation.
void ChartSurface::CopyFrom(const ChartSurface& other) {
    cairo_surface_flush(surface_);
    int h = std::min(height_, other.height_);
    int w = std::min(width_, other.width_);
    for (int y = 0; y < h; ++y) std::memcpy(Row(y), other.Row(y), static_cast<size_t>(w) * 4);
    cairo_surface_mark_dirty(surface_);
    Touch();
}

// The flush makes pending Cairo drawing reach memory before encoding. Only CAIRO_STATUS_SUCCESS
// gives true.
bool ChartSurface::WritePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace vt

namespace {

using vt::ChartColour;

// Lines with more steps than this are walked only inside the clip box.
constexpr int64_t kLongLine = 1 << 16;

// Red, green and blue for palette indices 0..15, read by GetVgaColour.
constexpr uint8_t kPalette[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

// Converts a ChartColour (red in the low byte) to a surface word (red in bits 16-23):
// ChartRgb(255, 0, 0) = 0x0000FF becomes 0x00FF0000.
uint32_t ToPixel(ChartColour c) {
    return static_cast<uint32_t>(vt::ColourRed(c)) << 16 | static_cast<uint32_t>(vt::ColourGreen(c)) << 8 |
           static_cast<uint32_t>(vt::ColourBlue(c));
}

// On/off runs of the dashed pen styles, in pixels; solid has none.
struct DashPattern {
    // Number of entries of `runs` in use; runs alternate on, off, starting with on.
    int length;
    int runs[6];
};
// Indexed by pen style 0..4; the period of dash dot is 9 + 6 + 3 + 6 = 24 pixels.
constexpr DashPattern kDashPatterns[] = {
    {0, {}},                  // solid
    {2, {18, 6}},             // dash
    {2, {3, 3}},              // dot
    {4, {9, 6, 3, 6}},        // dash dot
    {6, {9, 3, 3, 3, 3, 3}},  // dash dot dot
};

// Whether pixel number `phase` along a styled line is drawn.
bool PatternOn(int style, int phase) {
    // Any style outside 1..4, solid included, draws every pixel unless it equals kPenNull.
    if (style <= 0 || style >= 5) return style != kPenNull;
    const DashPattern& p = kDashPatterns[style];
    int period = 0;
    for (int i = 0; i < p.length; ++i) period += p.runs[i];
    // For dash with phase 20: period 24, at = 20, past the 18-pixel on run, leaving 2 inside the
    // off run of 6, so the pixel is skipped.
    int at = phase % period;
    for (int i = 0; i < p.length; ++i) {
        if (at < p.runs[i]) return i % 2 == 0;
        at -= p.runs[i];
    }
    return true;
}

// Fonts are chosen once per description: the Pango size whose ascent + descent equals the
// requested cell height. "Arial" is served by its metric twin so that pictures stay stable.
// The cache is static, so it frees its descriptions when the program ends.
struct FreeFontDescription {
    // Deleter that lets unique_ptr release Pango font descriptions.
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescription = std::unique_ptr<PangoFontDescription, FreeFontDescription>;

// A description together with its measured cell height, which may be below the requested height.
struct SizedFont {
    FontDescription desc;
    int cellHeight;
};

// An empty face is treated like Arial.
std::string FamilyFor(const std::string& face) {
    if (face.empty() || face == "Arial") return "Liberation Sans";
    return face;
}

// Weights from 600 up are bold and anything lower is normal. The size is absolute, in Pango units
// (1/PANGO_SCALE pixel), not points.
FontDescription MakeDescription(const vt::ChartFont& f, int pangoSize) {
    FontDescription d(pango_font_description_new());
    pango_font_description_set_family(d.get(), FamilyFor(f.face).c_str());
    pango_font_description_set_weight(d.get(), f.weight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d.get(), pangoSize);
    return d;
}

// Built once and never freed. It turns off antialiasing and turns on full hinting so glyphs keep
// hard pixel edges.
cairo_font_options_t* CrispOptions() {
    static cairo_font_options_t* options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
        return o;
    }();
    return options;
}

// A context independent of any canvas, using the same options and 96 dpi that the constructor
// gives each layout, so measured heights match what is drawn.
PangoContext* MetricsContext() {
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        pango_cairo_context_set_font_options(c, CrispOptions());
        pango_cairo_context_set_resolution(c, 96.0);
        return c;
    }();
    return ctx;
}

// Ascent and descent are rounded to pixels separately and then summed.
int CellHeight(PangoFontDescription* d) {
    PangoFontMetrics* m = pango_context_get_metrics(MetricsContext(), d, nullptr);
    int h = PANGO_PIXELS(pango_font_metrics_get_ascent(m)) + PANGO_PIXELS(pango_font_metrics_get_descent(m));
    pango_font_metrics_unref(m);
    return h;
}

// Returns a reference into the static map; std::map nodes do not move, so it stays valid as later
// fonts are added.
const SizedFont& FontFor(const vt::ChartFont& f) {
    struct Key {
        std::string face;
        int height, weight;
        bool italic;
        bool operator<(const Key& o) const {
            return std::tie(face, height, weight, italic) < std::tie(o.face, o.height, o.weight, o.italic);
        }
    };
    static std::map<Key, SizedFont> cache;
    // A negative height counts as its magnitude, kept within 1..2000 pixels.
    int want = std::clamp(std::abs(f.height), 1, 2000);
    Key key{f.face, want, f.weight, f.italic};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // Largest size whose cell does not pass the wanted height: the cell grows with the size.
    int lo = PANGO_SCALE / 4, hi = want * PANGO_SCALE * 2;
    // Searches from a quarter pixel up to twice the wanted height. The upper midpoint (+1) makes
    // `lo = mid` always progress. If no tested size fits, lo stays at PANGO_SCALE / 4, and that
    // cell may be taller than wanted.
    while (lo < hi) {
        int mid = lo + (hi - lo + 1) / 2;
        int h = CellHeight(MakeDescription(f, mid).get());
        if (h <= want)
            lo = mid;
        else
            hi = mid - 1;
    }
    // The height is measured again for the chosen size and stored beside it.
    FontDescription d = MakeDescription(f, lo);
    int cellHeight = CellHeight(d.get());
    return cache.emplace(key, SizedFont{std::move(d), cellHeight}).first->second;
}

}  // namespace

// Null out-pointers are skipped; indices outside 0..15 give grey 224, 224, 224.
void CChartCanvas::GetVgaColour(int index, int* red, int* green, int* blue) {
    int r = 224, g = 224, b = 224;
    if (index >= 0 && index < 16) {
        r = kPalette[index][0];
        g = kPalette[index][1];
        b = kPalette[index][2];
    }
    if (red) *red = r;
    if (green) *green = g;
    if (blue) *blue = b;
}

ChartColour CChartCanvas::VgaColour(int index) {
    int r, g, b;
    GetVgaColour(index, &r, &g, &b);
    return vt::ChartRgb(r, g, b);
}

ChartColour CChartCanvas::LightenColour(int index, int divisor) {
    int c[3];
    GetVgaColour(index, &c[0], &c[1], &c[2]);
    if (divisor >= 1)
        for (int& v : c) v = std::min(255, v + (255 - v) / divisor);
    return vt::ChartRgb(c[0], c[1], c[2]);
}

// The flush comes before cairo_create because the surface may hold direct pixel writes. The layout
// gets the same crisp options and resolution as MetricsContext, and pango_layout_context_changed
// makes it take them up.
CChartCanvas::CChartCanvas(vt::ChartSurface& surface)
    : surface_(surface), pen_(vt::ChartRgb(0, 0, 128)), brush_(vt::ChartRgb(0, 128, 0)) {
    cairo_surface_flush(surface_.Cairo());
    cr_ = cairo_create(surface_.Cairo());
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    layout_ = pango_cairo_create_layout(cr_);
    PangoContext* ctx = pango_layout_get_context(layout_);
    pango_cairo_context_set_font_options(ctx, CrispOptions());
    pango_cairo_context_set_resolution(ctx, 96.0);
    pango_layout_context_changed(layout_);
    clip_ = {0, 0, surface_.Width(), surface_.Height()};
}

// The layout is released before the Cairo context. Marking the surface dirty accounts for direct
// pixel writes, and Touch tells viewers to copy again.
CChartCanvas::~CChartCanvas() {
    g_object_unref(layout_);
    cairo_destroy(cr_);
    cairo_surface_mark_dirty(surface_.Cairo());
    surface_.Touch();
}

void CChartCanvas::SetPen(ChartColour colour, int width) {
    pen_ = colour;
    // Widths below 1 become 1.
    penWidth_ = std::max(width, 1);
}

void CChartCanvas::SetBrush(ChartColour colour) {
    brush_ = colour;
}

// Right and bottom of the clip box are exclusive.
void CChartCanvas::Plot(int x, int y, uint32_t pixel) {
    if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
    surface_.Row(y)[x] = pixel;
}

// Draws an inclusive rectangle clamped to the clip box: with clip right 100, a right of 150
// becomes 99. An empty result draws nothing.
void CChartCanvas::FillPixels(int left, int top, int right, int bottom, uint32_t pixel) {
    left = std::max(left, clip_.left);
    top = std::max(top, clip_.top);
    right = std::min(right, clip_.right - 1);
    bottom = std::min(bottom, clip_.bottom - 1);
    if (left > right) return;
    for (int y = top; y <= bottom; ++y) {
        uint32_t* row = surface_.Row(y);
        std::fill(row + left, row + right + 1, pixel);
    }
}

// Bresenham from the first point towards the second, the second left out.
void CChartCanvas::ThinLine(int x1, int y1, int x2, int y2, uint32_t pixel, int style, int* phase) {
    // Differences are 64-bit so extreme int coordinates cannot overflow. The loop runs max(|dx|,
    // |dy|) steps and plots before each step, so the end point is left out and a zero-length line
    // draws nothing.
    int64_t dx = std::abs(static_cast<int64_t>(x2) - x1), dy = -std::abs(static_cast<int64_t>(y2) - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    int64_t x = x1, y = y1;
    int64_t steps = std::max(dx, -dy);
    // Very long lines would take too many steps here, so they are handed to LongLine, which walks
    // only the clipped part.
    if (steps > kLongLine) {
        LongLine(x1, y1, x2, y2, pixel, style, phase);
        return;
    }
    for (int64_t i = 0; i < steps; ++i) {
        // Solid lines do not consume phase; styled ones advance it per step, so dashes continue
        // across segments.
        if (style == 0 || PatternOn(style, (*phase)++)) Plot(static_cast<int>(x), static_cast<int>(y), pixel);
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A line far longer than any surface: only its steps along the major axis that fall in the
// clip box are walked, each pixel rounded from the line's slope.
void CChartCanvas::LongLine(int x1, int y1, int x2, int y2, uint32_t pixel, int style, int* phase) {
    // Works along the axis with the larger extent. `length` equals the step count ThinLine found,
    // so it is above kLongLine and never zero.
    bool xMajor = std::abs(static_cast<int64_t>(x2) - x1) >= std::abs(static_cast<int64_t>(y2) - y1);
    int64_t a1 = xMajor ? x1 : y1, a2 = xMajor ? x2 : y2;
    int64_t b1 = xMajor ? y1 : x1, b2 = xMajor ? y2 : x2;
    int64_t lo = xMajor ? clip_.left : clip_.top, hi = (xMajor ? clip_.right : clip_.bottom) - 1;
    int dir = a1 < a2 ? 1 : -1;
    int64_t length = std::abs(a2 - a1);
    // Steps i (0 <= i < length) whose major coordinate a1 + dir * i lies in [lo, hi].
    int64_t first = dir > 0 ? lo - a1 : a1 - hi, last = dir > 0 ? hi - a1 : a1 - lo;
    // With x1 = -1000000, x2 = 1000000 and clip 0..640: first = 1000000 and last = 1000639, so 640
    // steps are walked. If first > last, nothing is drawn.
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, length - 1);
    // Change of the minor coordinate per major step; each pixel is rounded with llround.
    double slope = static_cast<double>(b2 - b1) / static_cast<double>(length);
    for (int64_t i = first; i <= last; ++i) {
        int64_t a = a1 + dir * i;
        int64_t b = b1 + static_cast<int64_t>(std::llround(slope * static_cast<double>(i)));
        // Phase is masked to 30 bits to stay within int range.
        if (style != 0 && !PatternOn(style, static_cast<int>((*phase + i) & 0x3fffffff))) continue;
        // Minor coordinates outside int range are skipped before the narrowing cast.
        if (b < INT32_MIN || b > INT32_MAX) continue;
        if (xMajor)
            Plot(static_cast<int>(a), static_cast<int>(b), pixel);
        else
            Plot(static_cast<int>(b), static_cast<int>(a), pixel);
    }
    *phase += static_cast<int>(length & 0x3fffffff);
}

// One phase runs over all segments. Each segment leaves out its end, so a shared vertex is drawn
// once and an open polyline's last point is not drawn.
void CChartCanvas::ThinPolyline(int count, const ChartPoint* points, bool closed, uint32_t pixel, int style) {
    int phase = 0;
    for (int i = 1; i < count; ++i)
        ThinLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, pixel, style, &phase);
    if (closed && count > 1) {
        ThinLine(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y, pixel, style, &phase);
    }
}

// Stroked by Cairo inside the clip box, with round caps and joins. Dash runs scale by width: dash
// at width 3 becomes 54 on, 18 off. The +0.5 puts vertices on pixel centres. At least one point is
// read.
void CChartCanvas::WidePolyline(int count, const ChartPoint* points, bool closed, ChartColour colour,
                                int width, int style) {
    cairo_save(cr_);
    cairo_rectangle(cr_, clip_.left, clip_.top, clip_.Width(), clip_.Height());
    cairo_clip(cr_);
    cairo_set_source_rgb(cr_, vt::ColourRed(colour) / 255.0, vt::ColourGreen(colour) / 255.0,
                         vt::ColourBlue(colour) / 255.0);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    if (style > 0 && style < 5) {
        const DashPattern& p = kDashPatterns[style];
        double dashes[6];
        for (int i = 0; i < p.length; ++i) dashes[i] = p.runs[i] * static_cast<double>(width);
        cairo_set_dash(cr_, dashes, p.length, 0);
    }
    // save/restore around this drawing drops the clip and dash afterwards, so they do not leak
    // into later calls.
    cairo_move_to(cr_, points[0].x + 0.5, points[0].y + 0.5);
    for (int i = 1; i < count; ++i) cairo_line_to(cr_, points[i].x + 0.5, points[i].y + 0.5);
    if (closed) cairo_close_path(cr_);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

// Marking the surface dirty first makes Cairo see earlier direct writes, and the flush afterwards
// lets later direct writes see the fill. The even-odd rule comes from the constructor.
void CChartCanvas::FillPolygon(int count, const ChartPoint* points, ChartColour colour) {
    cairo_surface_mark_dirty(surface_.Cairo());
    cairo_save(cr_);
    cairo_rectangle(cr_, clip_.left, clip_.top, clip_.Width(), clip_.Height());
    cairo_clip(cr_);
    cairo_set_source_rgb(cr_, vt::ColourRed(colour) / 255.0, vt::ColourGreen(colour) / 255.0,
                         vt::ColourBlue(colour) / 255.0);
    cairo_move_to(cr_, points[0].x + 0.5, points[0].y + 0.5);
    for (int i = 1; i < count; ++i) cairo_line_to(cr_, points[i].x + 0.5, points[i].y + 0.5);
    cairo_close_path(cr_);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_flush(surface_.Cairo());
}

// With a border, the whole box is filled with the brush even when fill is false. Ring i is inset
// by i and stops once it would cross itself: left 0, right 10, border 2 draws rings 0..10 and
// 1..9.
void CChartCanvas::DrawRect(int left, int top, int right, int bottom, int border, bool fill) {
    if (fill || border > 0) FillPixels(left, top, right, bottom, ToPixel(brush_));
    if (border > 0) {
        uint32_t p = ToPixel(pen_);
        for (int i = 0; i < border && left + i <= right - i && top + i <= bottom - i; ++i) {
            FillPixels(left + i, top + i, right - i, top + i, p);
            FillPixels(left + i, bottom - i, right - i, bottom - i, p);
            FillPixels(left + i, top + i, left + i, bottom - i, p);
            FillPixels(right - i, top + i, right - i, bottom - i, p);
        }
    }
}

// Always solid and in the pen colour. Width 1 takes the Bresenham path; wider lines go through
// Cairo.
void CChartCanvas::DrawLine(int x1, int y1, int x2, int y2, int width) {
    ChartPoint pts[2] = {{x1, y1}, {x2, y2}};
    DrawStyledPoly(2, pts, 0, pen_, false, std::max(width, 1));
}

// A fill needs at least three points. The outline is closed only when filling, and it is solid.
void CChartCanvas::DrawPolygon(int count, const ChartPoint* points, int width, bool fill) {
    if (count <= 0) return;
    if (fill && count > 2) FillPolygon(count, points, brush_);
    int w = std::max(width, 1);
    if (w == 1)
        ThinPolyline(count, points, fill, ToPixel(pen_), 0);
    else
        WidePolyline(count, points, fill, pen_, w, 0);
}

// Fills with `colour`, not the brush. kPenNull still allows the fill but skips the outline.
void CChartCanvas::DrawStyledPoly(int count, const ChartPoint* points, int penStyle, ChartColour colour,
                                  bool fill, int width) {
    if (count <= 0) return;
    if (fill && count > 2) FillPolygon(count, points, colour);
    if (penStyle == kPenNull) return;
    if (width <= 1)
        ThinPolyline(count, points, fill, ToPixel(colour), penStyle);
    else
        WidePolyline(count, points, fill, colour, width, penStyle);
}

// Selecting the same font again does nothing. The layout keeps its own reference to the attribute
// list, so it is released here.
void CChartCanvas::SelectFont(const vt::ChartFont& font) {
    if (fontSet_ && font == font_) return;
    font_ = font;
    fontSet_ = true;
    const SizedFont& sized = FontFor(font);
    fontAscentDescent_ = sized.cellHeight;
    pango_layout_set_font_description(layout_, sized.desc.get());
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
}

PangoLayout* CChartCanvas::LayoutFor(const char* text) {
    // Falls back to the default ChartFont the first time text is used without a selected font.
    if (!fontSet_) SelectFont(vt::ChartFont{});
    // Texts are 8-bit Windows-1252; the layout wants UTF-8.
    std::string utf8 = vt::Cp1252ToUtf8(text);
    pango_layout_set_text(layout_, utf8.c_str(), static_cast<int>(utf8.size()));
    return layout_;
}

// Null counts as empty. Width is Pango's logical width; height is the cached cell height, not the
// layout's own height.
ChartRect CChartCanvas::GetTextSize(const char* text) {
    PangoLayout* l = LayoutFor(text ? text : "");
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    return {0, 0, logical.width, fontAscentDescent_};
}

void CChartCanvas::DrawLabel(int x, int y, const char* text, bool opaque) {
    if (!text || !*text) return;
    PangoLayout* l = LayoutFor(text);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(l, nullptr, &logical);
    int w = logical.width, h = fontAscentDescent_;
    if (opaque) {
        // For a vertical font the white box runs upwards from y by the text width, and rightwards
        // by the cell height.
        if (font_.vertical)
            FillPixels(x, y - w + 1, x + h - 1, y, 0x00FFFFFFu);
        else
            FillPixels(x, y, x + w - 1, y + h - 1, 0x00FFFFFFu);
    }
    cairo_surface_mark_dirty(surface_.Cairo());
    cairo_save(cr_);
    cairo_rectangle(cr_, clip_.left, clip_.top, clip_.Width(), clip_.Height());
    cairo_clip(cr_);
    cairo_set_source_rgb(cr_, vt::ColourRed(pen_) / 255.0, vt::ColourGreen(pen_) / 255.0,
                         vt::ColourBlue(pen_) / 255.0);
    cairo_translate(cr_, x, y);
    // Rotating by -90 degrees makes the text run upwards from the corner at x, y.
    if (font_.vertical) cairo_rotate(cr_, -M_PI / 2);
    // The layout's logical top is the cell top: Pango puts the baseline at the ascent.
    int baseline = PANGO_PIXELS(pango_layout_get_baseline(l));
    PangoFontMetrics* m = pango_context_get_metrics(MetricsContext(), FontFor(font_).desc.get(), nullptr);
    int ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(m));
    pango_font_metrics_unref(m);
    // Shifts the layout so its baseline lands at the font's ascent below the top; when the two
    // agree, the offset is 0.
    cairo_move_to(cr_, 0, ascent - baseline);
    pango_cairo_show_layout(cr_, l);
    cairo_restore(cr_);
    cairo_surface_flush(surface_.Cairo());
}

// The box is clamped into the surface, with right no less than left and bottom no less than top,
// so an inverted box becomes empty.
void CChartCanvas::SetClip(const ChartRect& clip) {
    clip_.left = std::clamp(clip.left, 0, surface_.Width());
    clip_.top = std::clamp(clip.top, 0, surface_.Height());
    clip_.right = std::clamp(clip.right, clip_.left, surface_.Width());
    clip_.bottom = std::clamp(clip.bottom, clip_.top, surface_.Height());
}

void CChartCanvas::DrawFocus(const ChartRect* newRect, const ChartRect* oldRect) {
    // XOR with white inverts a pixel; doing it twice restores it, which is how the old rectangle
    // is erased.
    auto invert = [this](int x, int y) {
        if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
        surface_.Row(y)[x] ^= 0x00FFFFFFu;
    };
    auto focus = [&](const ChartRect* r) {
        if (!r) return;
        int l = std::min(r->left, r->right), rt = std::max(r->left, r->right);
        int t = std::min(r->top, r->bottom), b = std::max(r->top, r->bottom);
        // Corners are normalised, and boxes with no width or height are skipped.
        if (rt - l < 1 || b - t < 1) return;
        // One dot every other pixel, walked once around the edge so no pixel flips twice.
        int phase = 0;
        for (int x = l; x < rt; ++x, ++phase)
            if (phase % 2 == 0) invert(x, t);
        for (int y = t + 1; y < b; ++y, ++phase)
            if (phase % 2 == 0) invert(rt - 1, y);
        // These guards keep a one-row or one-column box from walking the same edge twice.
        if (b - 1 > t)
            for (int x = rt - 2; x >= l; --x, ++phase)
                if (phase % 2 == 0) invert(x, b - 1);
        if (rt - 1 > l)
            for (int y = b - 2; y > t; --y, ++phase)
                if (phase % 2 == 0) invert(l, y);
    };
    focus(oldRect);
    focus(newRect);
}

// The palette colour is used for both colours. An outline is asked for only when fill and outline
// are both 1.
void DrawPolyVga(vt::IChartCanvas* dc, int count, const ChartPoint* points, int penStyle, int colour, int,
                 int fill, int width, int outline) {
    DrawPolyRgb(dc, count, points, penStyle, CChartCanvas::VgaColour(colour), CChartCanvas::VgaColour(colour),
                fill, width, fill == 1 && outline == 1 ? 1 : 0);
}

// Only fill == 1 fills. The second pass draws a black, unfilled outline with the same style and
// width.
void DrawPolyRgb(vt::IChartCanvas* dc, int count, const ChartPoint* points, int penStyle, ChartColour colour,
                 ChartColour, int fill, int width, int outline) {
    if (!dc || count <= 0) return;
    dc->DrawStyledPoly(count, points, penStyle, colour, fill == 1, width);
    if (fill == 1 && outline == fill)
        dc->DrawStyledPoly(count, points, penStyle, vt::ChartRgb(0, 0, 0), false, width);
}
