/*
 * Records drawing calls for RecordingCanvas instead of drawing them. Each call builds an Op from
 * Base, which copies the current pen, brush, width, font and clip, and then overwrites the fields
 * the call supplies. The Op is appended to `ops_` in call order, and tests read the list through
 * Ops, OfKind and Labels.
 */
#include "chart/recording_canvas.h"

#include <algorithm>
#include <cstring>

namespace vt {

// Copies the state set by SetPen, SetBrush, SelectFont and SetClip at the time of the call.
RecordingCanvas::Op RecordingCanvas::Base(Kind kind) const {
    Op op;
    op.kind = kind;
    op.colour = pen_;
    op.brush = brush_;
    op.width = penWidth_;
    op.font = font_;
    op.clip = clip_;
    return op;
}

// Records the two corners as the first and second point.
void RecordingCanvas::DrawRect(int left, int top, int right, int bottom, int border, bool fill) {
    Op op = Base(Kind::Rect);
    op.points = {{left, top}, {right, bottom}};
    op.border = border;
    op.fill = fill;
    ops_.push_back(std::move(op));
}

// The width argument replaces the pen width copied by Base.
void RecordingCanvas::DrawLine(int x1, int y1, int x2, int y2, int width) {
    Op op = Base(Kind::Line);
    op.points = {{x1, y1}, {x2, y2}};
    op.width = width;
    ops_.push_back(std::move(op));
}

// `points` must hold `count` entries; a negative count records no points.
void RecordingCanvas::DrawPolygon(int count, const ChartPoint* points, int width, bool fill) {
    Op op = Base(Kind::Polygon);
    op.points.assign(points, points + std::max(count, 0));
    op.width = width;
    op.fill = fill;
    ops_.push_back(std::move(op));
}

// The colour argument replaces the pen colour copied by Base.
void RecordingCanvas::DrawStyledPoly(int count, const ChartPoint* points, int penStyle, ChartColour colour,
                                     bool fill, int width) {
    Op op = Base(Kind::StyledPoly);
    op.points.assign(points, points + std::max(count, 0));
    op.style = penStyle;
    op.colour = colour;
    op.fill = fill;
    op.width = width;
    ops_.push_back(std::move(op));
}

// Null text is stored as empty, and `fill` records whether the label is opaque.
void RecordingCanvas::DrawLabel(int x, int y, const char* text, bool opaque) {
    Op op = Base(Kind::Label);
    op.points = {{x, y}};
    op.text = text ? text : "";
    op.fill = opaque;
    ops_.push_back(std::move(op));
}

// The font height is clamped to at least 1, and each character is half that height wide, at least
// 1. For example, height 14 and "abc" give 21 by 14; height 0 gives 1 by 1 per character.
ChartRect RecordingCanvas::GetTextSize(const char* text) {
    int h = std::max(font_.height, 1);
    int cw = std::max(h / 2, 1);
    return {0, 0, static_cast<int32_t>(text ? std::strlen(text) : 0) * cw, h};
}

// Stores the clip for later Ops and also records the change itself.
void RecordingCanvas::SetClip(const ChartRect& clip) {
    clip_ = clip;
    Op op = Base(Kind::Clip);
    op.rect = clip;
    ops_.push_back(std::move(op));
}

// The old rectangle is recorded as an erase before the new one is recorded as a draw; passing null
// skips either, and two nulls record nothing.
void RecordingCanvas::DrawFocus(const ChartRect* newRect, const ChartRect* oldRect) {
    if (oldRect) {
        Op op = Base(Kind::Focus);
        op.rect = *oldRect;
        op.fill = false;  // erase
        ops_.push_back(std::move(op));
    }
    if (newRect) {
        Op op = Base(Kind::Focus);
        op.rect = *newRect;
        op.fill = true;  // draw
        ops_.push_back(std::move(op));
    }
}

// The pointers point into `ops_`, so Clear or any later drawing call that grows the vector makes
// them dangle.
std::vector<const RecordingCanvas::Op*> RecordingCanvas::OfKind(Kind kind) const {
    std::vector<const Op*> out;
    for (const Op& op : ops_)
        if (op.kind == kind) out.push_back(&op);
    return out;
}

std::vector<const RecordingCanvas::Op*> RecordingCanvas::Labels() const {
    return OfKind(Kind::Label);
}

}  // namespace vt
