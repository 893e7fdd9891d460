// Levels, markers, notes and bands of the front series: drawing, hit tests, dragging.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "chart/chart_math.h"
#include "chart/chart_wnd.h"

namespace {
// Clamps to the int16_t range before narrowing, so an off-screen coordinate saturates instead of
// wrapping; for example 40000 becomes 32767 and -40000 becomes -32768.
int16_t Short(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}
// All four edges are inclusive, so a point lying on the rectangle's border counts as inside.
bool Holds(int l, int t, int r, int b, int x, int y) {
    return x >= l && x <= r && y >= t && y <= b;
}

// A level or marker label stands on one side of its line: above or below a level, left or
// right of a marker. Across the line it covers one span on either side; along the line the
// same span on both.
struct LabelSides {
    // A reference into the level or marker itself, so flipping it through a LabelSides changes the
    // stored item. Only the value 1 means the first side; any other value is read as the second.
    uint8_t& onFirstSide;  // above a level, left of a marker
    int16_t firstStart, firstEnd, secondStart, secondEnd;

    // The span across the line on the side the label stands on.
    std::pair<int32_t, int32_t> Span() const {
        return onFirstSide == 1 ? std::pair<int32_t, int32_t>{firstStart, firstEnd}
                                : std::pair<int32_t, int32_t>{secondStart, secondEnd};
    }
};

// For a level the spans are rows: aboveTop..aboveBottom when the label is above the line,
// belowTop..belowBottom when below.
LabelSides SidesOf(ChartLevel& l) {
    return {l.labelAbove, l.aboveTop, l.aboveBottom, l.belowTop, l.belowBottom};
}

// For a marker the spans are columns: leftLeft..leftRight on the left of the line,
// rightLeft..rightRight on the right.
LabelSides SidesOf(ChartMarker& m) {
    return {m.labelLeftSide, m.leftLeft, m.leftRight, m.rightLeft, m.rightRight};
}

// One drag step of a label's band. Along the line the band follows the mouse, held where it
// was grabbed; across the line it flips to the other side once the mouse passes its edge on
// that side, and the label with it.
void DragLabel(LabelSides sides, int along, int grab, int32_t& alongStart, int32_t& alongEnd, int across,
               int32_t& acrossStart, int32_t& acrossEnd) {
    // The band keeps its length along the line while its start follows the mouse less the grab
    // offset; for example a band at 100..160 grabbed 20 in, with the mouse at 250, moves to
    // 230..290.
    int32_t length = alongEnd - alongStart;
    alongStart = along - grab;
    alongEnd = alongStart + length;
    // On the first side (above or left) the band flips once the mouse passes beyond its far edge,
    // acrossEnd; on the second side, once it passes before acrossStart.
    bool flip = sides.onFirstSide == 1 ? across > acrossEnd : across < acrossStart;
    if (!flip) return;
    sides.onFirstSide = sides.onFirstSide == 1 ? 0 : 1;
    // The new across span comes from the spans DrawLevelsAndMarkers last stored on the item, not
    // from the mouse position.
    std::tie(acrossStart, acrossEnd) = sides.Span();
}
}  // namespace

// Returns the marker's pixel column, or -1 when it cannot be placed. In index units the marker's
// indexValue is mapped through the front series' index range scaled to the visible window;
// otherwise its x is tested against the visible range directly.
int CChartWnd::MarkerColumn(const ChartMarker& mk) const {
    if (mk.inIndexUnits) {
        int front = FrontSlot();
        const ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
        // u is index units per data step; a zero count gives 0, which makes upp 0 and the marker
        // unplaceable.
        double u = d.count != 0 ? (static_cast<double>(d.indexMax) - d.indexMin) / d.count : 0.0;
        double lo = d.indexMin + u * visXMin_, hi = d.indexMin + u * visXMax_;
        double upp = plot_.Width() > 0 ? (hi - lo) / plot_.Width() : 0.0;
        // Written as !(upp > 0) so that a NaN ratio is rejected as well as a zero or negative one.
        if (!(upp > 0)) return -1;
        return vt::ToPixel(plot_.left + (mk.indexValue - lo) / upp);
    }
    // The visible-range test is inclusive. When the visible span is zero, the marker sits on the
    // plot's left edge.
    if (mk.x < visXMin_ || mk.x > visXMax_) return -1;
    double span = static_cast<double>(visXMax_) - visXMin_;
    if (span == 0) return plot_.left;
    // The offset is truncated before ToPixel; for example with a visible range of 0..200 and a
    // 400-pixel plot, x = 51 gives plot_.left + 102.
    return vt::ToPixel(
        plot_.left + std::trunc((static_cast<double>(mk.x) - visXMin_) * (plot_.right - plot_.left) / span));
}

// Runs in two passes. With behindSeries set it draws only the 3D back-wall segments. Otherwise it
// draws the front lines, the 3D side edges and the labels, and stores each label's spans, which
// HitLabel and DragLabel read later. Only the front slot's levels and markers are drawn.
void CChartWnd::DrawLevelsAndMarkers(bool behindSeries) {
    int front = FrontSlot();
    ChartSeriesView* V = View(front);
    if (!V || V->hidden) return;
    ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
    vt::IChartCanvas* c = canvas_;
    int32_t tdx = vt::TruncToInt32(threeDx_), tdy = vt::TruncToInt32(threeDy_);
    int lc = style_.levelColour;
    c->SelectFont(annFontH_);
    for (ChartLevel& l : d.levels) {
        if (!l.on) continue;
        int32_t y = RowOf(*V, l.value);
        // A level lying exactly on the plot's top or bottom edge is skipped, as is any level
        // outside the plot.
        if (y <= plot_.top || y >= plot_.bottom) continue;
        if (behindSeries) {
            // The back polyline runs from the left edge at the level's row, up the depth offset,
            // and along the back wall.
            ChartPoint back[3] = {{plot_.left, y}, {plot_.left + tdx, y - tdy}, {plot_.right + tdx, y - tdy}};
            DrawPolyVga(c, 3, back, style_.levelPenStyle, lc, lc, 0, style_.levelPenWidth, 0);
            continue;
        }
        ChartPoint line[2] = {{plot_.left, y}, {plot_.right, y}};
        DrawPolyVga(c, 2, line, style_.levelPenStyle, lc, lc, 0, style_.levelPenWidth, 0);
        if (threeD_) {
            ChartPoint side[2] = {{plot_.right, y}, {plot_.right + tdx, y - tdy}};
            DrawPolyVga(c, 2, side, style_.levelPenStyle, lc, lc, 0, style_.levelPenWidth, 0);
        }
        if (!l.text.empty()) {
            ChartRect sz = c->GetTextSize(l.text.c_str());
            int w = sz.right, h = sz.bottom;
            // The offset is clamped so that the text stays inside the plot, and the clamped value
            // is written back to the level. For example, with a plot of 0..500, text 80 wide and
            // an offset of 450, the offset becomes 420; text wider than the plot ends with an
            // offset of 0.
            if (plot_.left + l.labelOffset + w > plot_.right) l.labelOffset = plot_.right - plot_.left - w;
            if (l.labelOffset < 0) l.labelOffset = 0;
            // The label band reaches one pixel past the text on each side. The above span ends one
            // row below the line and the below span starts one row above it, so both spans cover
            // the line.
            l.labelLeft = Short(plot_.left + l.labelOffset - 1);
            l.labelRight = Short(l.labelLeft + w + 2);
            l.aboveTop = Short(y - h - 1);
            l.aboveBottom = Short(y + 1);
            l.belowTop = Short(y - 1);
            l.belowBottom = Short(y + h + 1);
            c->SetPen(CChartCanvas::VgaColour(lc), 1);
            // The text's top is at y - h when the label is above the line and at y when it is
            // below.
            c->DrawLabel(plot_.left + l.labelOffset, l.labelAbove == 1 ? y - h : y, l.text.c_str(), false);
        }
    }
    // Marker text is drawn in the vertical font, so the text width w is its extent up the column
    // and the height h is its extent across it.
    c->SelectFont(annFontV_);
    for (ChartMarker& mk : d.markers) {
        if (!mk.on) continue;
        int col = MarkerColumn(mk);
        if (col < 0) continue;
        if (behindSeries) {
            ChartPoint back[3] = {
                {col, plot_.bottom}, {col + tdx, plot_.bottom - tdy}, {col + tdx, plot_.top - tdy}};
            DrawPolyVga(c, 3, back, style_.levelPenStyle, lc, lc, 0, style_.levelPenWidth, 0);
            continue;
        }
        ChartPoint line[2] = {{col, plot_.bottom}, {col, plot_.top}};
        DrawPolyVga(c, 2, line, style_.levelPenStyle, lc, lc, 0, style_.levelPenWidth, 0);
        if (threeD_) {
            ChartPoint side[2] = {{col, plot_.top}, {col + tdx, plot_.top - tdy}};
            DrawPolyVga(c, 2, side, style_.levelPenStyle, lc, lc, 0, style_.levelPenWidth, 0);
        }
        if (!mk.text.empty()) {
            ChartRect sz = c->GetTextSize(mk.text.c_str());
            int w = sz.right, h = sz.bottom;
            // Each side's span is h + 2 columns wide and overlaps the marker line by one pixel.
            mk.leftLeft = Short(col - h - 1);
            mk.leftRight = Short(col - 1);
            mk.rightLeft = Short(col + 1);
            mk.rightRight = Short(col + h + 1);
            if (plot_.top + mk.labelOffset + h > plot_.bottom) mk.labelOffset = plot_.bottom - plot_.top - h;
            if (mk.labelOffset < 0) mk.labelOffset = 0;
            // The label reaches w + 2 rows upward from labelBottom; if that would pass the plot's
            // top, it is pinned with its top at plot_.top.
            mk.labelBottom = Short(plot_.top + mk.labelOffset + 1);
            mk.labelTop = Short(mk.labelBottom - w - 2);
            if (mk.labelTop < plot_.top) {
                mk.labelTop = Short(plot_.top);
                mk.labelBottom = Short(plot_.top + w + 2);
            }
            c->SetPen(CChartCanvas::VgaColour(lc), 1);
            // The x position is the left edge of whichever side span the label currently occupies.
            c->DrawLabel(mk.labelLeftSide == 1 ? mk.leftLeft : mk.rightLeft, mk.labelBottom, mk.text.c_str(),
                         false);
        }
    }
}

// Draws one slot's notes at the given depth among withValues series. Each drawn note's screen box
// is stored in n.left..n.bottom for HitNote; a note that is not drawn gets -1 in all four fields,
// which HitNote treats as absent.
void CChartWnd::DrawNotes(int slot, int depth, int withValues) {
    ChartSeriesView* V = View(slot);
    ChartSeries* s = SlotSeries(slot);
    if (!V || !s || s->data->values.empty()) return;
    ChartSeriesData& d = *s->data;
    vt::IChartCanvas* c = canvas_;
    double span = static_cast<double>(visXMax_) - visXMin_;
    // ppu is pixels per x unit; a zero visible span gives 0, collapsing every note onto the plot's
    // left edge.
    double ppu = span != 0 ? (plot_.right - plot_.left) / span : 0.0;
    double sx = 0, sy = 0;
    DepthStep(withValues, &sx, &sy);
    // In 3D the notes stay inside their series' plane.
    ChartRect saved = c->GetClip();
    if (threeD_) {
        ChartRect plane = SeriesPlane(depth, withValues - depth - 1, sx, sy);
        // The clip's right edge is widened by one so that the plane's own right column is not cut
        // off.
        c->SetClip({plane.left, plane.top, plane.right + 1, plane.bottom});
    }
    // DepthStep yields the offset for a single depth step; the plane above needs that unscaled
    // value, so the scaling by depth comes after it.
    sx *= depth;
    sy *= depth;
    bool isFront = slot == FrontSlot();
    double fullRange = static_cast<double>(V->fullMax) - V->fullMin;
    for (ChartNote& n : d.notes) {
        if (n.text.empty()) continue;
        // A note counts as visible when either its anchor or its label lies inside the visible x
        // range.
        bool visible = (n.anchorX >= visXMin_ && n.anchorX <= visXMax_) ||
                       (n.labelX >= visXMin_ && n.labelX <= visXMax_);
        // The anchor must be one of the series' points; one outside them is not drawn.
        int64_t point = d.xStep != 0 ? (static_cast<int64_t>(n.anchorX) - d.xStart) / d.xStep : -1;
        if (!visible || point < 0 || point >= d.count) {
            n.left = n.right = n.top = n.bottom = -1;
            continue;
        }
        c->SelectFont(n.vertical ? annFontV_ : annFontH_);
        // A colour of -1 means the note uses its series' colour.
        int colour = n.colour == -1 ? ColourOf(slot) : n.colour;
        int32_t a = vt::ToPixel(plot_.left + (static_cast<double>(n.anchorX) - visXMin_) * ppu + sx);
        int32_t ar = RowOf(*V, d.values[static_cast<size_t>(point)], sy);
        // A label value outside the full range is pulled back inside by a tenth of the range and
        // stored on the note; for example with a range of 0..100, a label value of 130 becomes 90.
        if (n.labelValue > V->fullMax) n.labelValue = static_cast<float>(V->fullMax - fullRange * 0.1);
        if (n.labelValue < V->fullMin) n.labelValue = static_cast<float>(V->fullMin + fullRange * 0.1);
        int32_t b = vt::ToPixel(plot_.left + (static_cast<double>(n.labelX) - visXMin_) * ppu + sx);
        int32_t r = RowOf(*V, n.labelValue, sy);
        ChartRect sz = c->GetTextSize(n.text.c_str());
        int w = sz.right, h = sz.bottom;
        if (n.showLeader == 1) {
            // Two small triangles form a diamond around the anchor point. The line then returns to
            // the anchor and runs to the label: to the bottom of the text (r + h + 1) when the
            // label is above the anchor, otherwise to just above the text (r - 1).
            ChartPoint p[10] = {
                {a, ar - 3}, {a + 3, ar}, {a - 3, ar}, {a, ar - 3}, {a, ar + 3},
                {a + 3, ar}, {a - 3, ar}, {a, ar + 3}, {a, ar},     {b, r < ar ? r + h + 1 : r - 1}};
            DrawPolyVga(c, 10, p, kPenSolid, colour, colour, 0, 1, 0);
        }
        if (n.vertical) {
            // A vertical note's box is h wide, centred on b, and rises w above r.
            n.left = Short(b - h / 2 - 1);
            n.right = Short(b + h / 2 + 1);
            n.top = Short(r - w - 1);
            n.bottom = Short(r + 1);
        } else {
            n.left = Short(b - w / 2 - 1);
            n.right = Short(b + w / 2 + 1);
            n.top = Short(r - 1);
            n.bottom = Short(r + h + 1);
        }
        // The note's box is recorded in every case, but the text is drawn only for the front slot
        // or when the leader is shown.
        if (n.showLeader == 1 || isFront) {
            int tx = n.vertical ? b - h / 2 : b - w / 2;
            c->SetPen(CChartCanvas::VgaColour(15), 1);
            // The text is first drawn in colour 15 at four one-pixel offsets, then in the note's
            // own colour on top.
            static constexpr int kHalo[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
            for (const auto& o : kHalo) c->DrawLabel(tx + o[0], r + o[1], n.text.c_str(), false);
            c->SetPen(CChartCanvas::VgaColour(colour), 1);
            c->DrawLabel(tx, r, n.text.c_str(), false);
        }
    }
    if (threeD_) c->SetClip(saved);
}

// The first parameter is ignored. Each channel of the front series' colour is moved halfway toward
// 255 twice; for example 0 becomes 127, then 191.
void CChartWnd::FillBand(int, int left, int top, int right, int bottom) {
    int rgb[3];
    CChartCanvas::GetVgaColour(ColourOf(FrontSlot()), &rgb[0], &rgb[1], &rgb[2]);
    for (int& v : rgb) {
        v += (255 - v) / 2;
        v += (255 - v) / 2;
    }
    canvas_->SetBrush(vt::ChartRgb(rgb[0], rgb[1], rgb[2]));
    canvas_->DrawRect(left, top, right, bottom, 0, true);
}

void CChartWnd::DrawBands(const ChartRect& update) {
    if (bands_ != 1) return;
    int front = FrontSlot();
    const ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
    double span = static_cast<double>(visXMax_) - visXMin_;
    double ppu = span != 0 ? (plot_.right - plot_.left) / span : 0.0;
    int32_t tdx = vt::TruncToInt32(threeDx_);
    // The front series holds 16 band classes, each with its own list of bands.
    for (int cls = 0; cls < 16; ++cls)
        for (const ChartBand& b : d.bands[static_cast<size_t>(cls)]) {
            // A band entirely outside the visible range is skipped. Others are clipped to that
            // range, shifted right by the 3D depth offset, then clipped to the update rectangle's
            // columns; they always fill its full height.
            if (b.lastX < visXMin_ || b.firstX > visXMax_) continue;
            int32_t L =
                vt::ToPixel(plot_.left + tdx +
                            std::trunc(ppu * (std::max(b.firstX, visXMin_) - static_cast<double>(visXMin_))));
            int32_t R =
                vt::ToPixel(plot_.left + tdx +
                            std::trunc(ppu * (std::min(b.lastX, visXMax_) - static_cast<double>(visXMin_))));
            L = std::max(L, update.left);
            R = std::min(R, update.right);
            if (L < R) FillBand(cls, L, update.top, R, update.bottom);
        }
}

// Returns the 1-based position of the first front-series note whose stored box holds the point, or
// 0 when none does. It also records the box, the grab offsets, hitIndex_ and a pointer into
// d.notes, which DragStep, DropNote and DeleteNote use afterward.
int CChartWnd::HitNote(int px, int py) {
    ChartSeriesView* V = FrontView();
    if (notes_ != 1 || !V || V->hidden) return 0;
    int pos = 0;
    for (ChartNote& n : slots_[static_cast<size_t>(FrontSlot())]->data->notes) {
        ++pos;
        // DrawNotes sets all four box fields to -1 for a note it did not draw.
        bool drawn = n.left != -1 || n.right != -1;
        if (!drawn || !Holds(n.left, n.top, n.right, n.bottom, px, py)) continue;
        bandX0_ = n.left;
        bandY0_ = n.top;
        bandX1_ = n.right;
        bandY1_ = n.bottom;
        grabX_ = px - n.left;
        grabY_ = py - n.top;
        hitIndex_ = pos;
        hitNote_ = &n;
        return pos;
    }
    return 0;
}

// Returns 0..6 for a level label, 7..10 for a marker label, or -1 when nothing is hit. Later
// matches overwrite earlier ones, so when labels overlap the last one checked wins and markers win
// over levels.
int CChartWnd::HitLabel(int px, int py) {
    int front = FrontSlot();
    if (front < 0) return -1;
    ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
    int found = -1;
    // Stores the hit label's band and grab offsets for DragStep and DropLabel.
    auto take = [&](int index, int l, int t, int r, int b) {
        if (!Holds(l, t, r, b, px, py)) return;
        bandX0_ = l;
        bandY0_ = t;
        bandX1_ = r;
        bandY1_ = b;
        grabX_ = px - l;
        grabY_ = py - t;
        hitIndex_ = index;
        found = index;
    };
    for (int i = 0; i < 7; ++i) {
        ChartLevel& l = d.levels[i];
        if (!l.on || l.text.empty()) continue;
        auto [top, bottom] = SidesOf(l).Span();
        take(i, l.labelLeft, top, l.labelRight, bottom);
    }
    for (int i = 0; i < 4; ++i) {
        ChartMarker& m = d.markers[i];
        if (!m.on || m.text.empty()) continue;
        auto [left, right] = SidesOf(m).Span();
        take(7 + i, left, m.labelTop, right, m.labelBottom);
    }
    return found;
}

// Moves only the dragged band in the window's state; the item's stored position changes when the
// label or note is dropped. A label's side flip is the exception: DragLabel writes it to the item
// at once.
void CChartWnd::DragStep(int px, int py) {
    if (mouseMode_ == vt::ChartMouseMode::NoteDrag) {
        if (!hitNote_) return;
        int w = bandX1_ - bandX0_, h = bandY1_ - bandY0_;
        // Each lock keeps the band fixed on its axis while the other axis still follows the mouse.
        if (!hitNote_->lockHorizontal) bandX0_ = px - grabX_, bandX1_ = bandX0_ + w;
        if (!hitNote_->lockVertical) bandY0_ = py - grabY_, bandY1_ = bandY0_ + h;
        return;
    }
    int front = FrontSlot();
    if (front < 0) return;
    ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
    // A level's line runs across the plot, a marker's up it.
    if (hitIndex_ >= 0 && hitIndex_ < 7)
        DragLabel(SidesOf(d.levels[hitIndex_]), px, grabX_, bandX0_, bandX1_, py, bandY0_, bandY1_);
    else if (hitIndex_ >= 7 && hitIndex_ < 11)
        DragLabel(SidesOf(d.markers[hitIndex_ - 7]), py, grabY_, bandY0_, bandY1_, px, bandX0_, bandX1_);
}

void CChartWnd::DropNote() {
    ChartSeriesView* F = FrontView();
    if (!hitNote_ || !F) return;
    // The band's centre column becomes the data x. The row is chosen to undo the box offsets from
    // DrawNotes: bottom - 1 for a vertical note, top + 1 for a horizontal one, both giving back
    // the drawn row r.
    int32_t x = XAt(bandX0_ + (bandX1_ - bandX0_) / 2 + 1, false);
    int row = hitNote_->vertical ? bandY1_ - 1 : bandY0_ + 1;
    float value = static_cast<float>(F->visibleMin + OffsetAt(row, *F));
    // When the drop lands on the same x and value, nothing is stored and no redraw happens.
    if (x == hitNote_->labelX && value == hitNote_->labelValue) return;
    hitNote_->labelX = x;
    hitNote_->labelValue = value;
    HideCursorMark();
    redrawLevel_ = 3;
    Redraw();
}

void CChartWnd::DropLabel() {
    int front = FrontSlot();
    if (front < 0) return;
    ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
    // This undoes the draw, which set labelLeft to plot_.left + offset - 1.
    if (hitIndex_ >= 0 && hitIndex_ < 7)
        d.levels[hitIndex_].labelOffset = bandX0_ - plot_.left + 1;
    else if (hitIndex_ >= 7 && hitIndex_ < 11)
        d.markers[hitIndex_ - 7].labelOffset = bandY1_ - plot_.top;
    HideCursorMark();
    redrawLevel_ = 3;
    Redraw();
}

void CChartWnd::DeleteNote() {
    int front = FrontSlot();
    if (front < 0 || !hitNote_) return;
    ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
    // The note is found by address, so a hitNote_ that is no longer in the list is simply cleared,
    // without erasing anything.
    auto hit =
        std::find_if(d.notes.begin(), d.notes.end(), [&](const ChartNote& n) { return &n == hitNote_; });
    if (hit != d.notes.end()) d.notes.erase(hit);
    hitNote_ = nullptr;
    HideCursorMark();
    redrawLevel_ = 0;
    Redraw();
}
