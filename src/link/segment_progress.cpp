/*
 * Holds the segmented bar's count, its done count and a colour for each segment, and derives
 * rectangles and paint plans from them. The change methods record what needs drawing through
 * painted_ and partial_. PlanPaint chooses between the single segment stepped since the last paint
 * and the frame with every run of done segments. EndPaint must follow each paint so that the next
 * plan starts from what is on screen.
 */
#include "link/segment_progress.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint32_t, 16> kColours = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
constexpr std::uint32_t kOtherColour = 0xE0E0E0;

}  // namespace

std::uint32_t SegmentColour(int index) {
    return index >= 0 && index < static_cast<int>(kColours.size()) ? kColours[static_cast<std::size_t>(index)]
                                                                   : kOtherColour;
}

void SegmentProgress::SetCaption(const char* caption) {
    caption_ = caption ? std::optional<std::string>(caption) : std::nullopt;
}

void SegmentProgress::Reset(int segments, const char* caption) {
    SetCaption(caption);
    // At least one segment, so the divisions by count_ in SegmentsRect never divide by zero;
    // painted_ 0 with partial_ false makes the next plan a full one.
    count_ = std::max(segments, 1);
    done_ = 0;
    painted_ = 0;
    partial_ = false;
    colours_.assign(static_cast<std::size_t>(count_), kSegmentIdleColour);
}

void SegmentProgress::Extend(int more) {
    count_ += std::max(more, 1);
    colours_.resize(static_cast<std::size_t>(count_), kSegmentIdleColour);
    painted_ = 0;
    partial_ = false;
}

std::optional<int> SegmentProgress::StepSegment(int colour, const char* caption) {
    SetCaption(caption);
    if (done_ >= count_) return std::nullopt;
    colours_[static_cast<std::size_t>(done_)] = static_cast<std::uint8_t>(colour);
    ++done_;
    partial_ = true;
    return done_ - 1;
}

std::optional<std::pair<int, int>> SegmentProgress::FillSegments(int colour, int upTo, bool fullRepaint,
                                                                 const char* caption) {
    SetCaption(caption);
    if (done_ >= count_) return std::nullopt;
    // A count below zero would leave the done count outside the segments.
    upTo = std::max(upTo, 0);
    const int first = done_;
    const int end = std::min(upTo, count_);
    for (int i = first; i < end; ++i)
        colours_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(colour);
    // Example: count 10, done 3 and upTo 12 colour segments 3 to 9 and leave done at 9.
    done_ = upTo > count_ ? count_ - 1 : upTo;
    partial_ = !fullRepaint;
    if (fullRepaint) painted_ = 0;
    // Returned as a first segment and an exclusive end for SegmentsRect; with done 5 and upTo 2
    // nothing is coloured, done falls to 2 and the pair is (2, 5).
    return std::make_pair(std::min(first, end), std::max(first, end));
}

SegRect SegmentProgress::SegmentArea(const SegRect& c) {
    // A client too small for the frame (a bar laid out before it has its size) leaves an empty
    // area at the frame's inner corner, never one of negative size.
    const int left = c.left + 1, top = c.top + 1;
    return {left, top, std::max(left, c.right - 2), std::max(top, c.bottom - 1)};
}

SegRect SegmentProgress::SegmentRect(const SegRect& client, int segment) const {
    return SegmentsRect(client, segment, segment + 1);
}

SegRect SegmentProgress::SegmentsRect(const SegRect& client, int first, int last) const {
    const SegRect area = SegmentArea(client);
    const long long width = area.Width();
    SegRect r = area;
    // Edges are proportional, worked in long long so first * width cannot overflow: width 100 and
    // count 3 put segment 1 at 33 to 66, and the last segment takes area.right so rounding leaves
    // no gap.
    r.left = area.left + static_cast<int>(first * width / count_);
    r.right = last >= count_ ? area.right : area.left + static_cast<int>(last * width / count_);
    return r;
}

SegmentPaintPlan SegmentProgress::PlanPaint(const SegRect& client, bool full) const {
    SegmentPaintPlan plan;
    plan.frame = full || !partial_;
    if (!plan.frame && done_ == painted_ + 1) {
        // Only the segment just stepped.
        plan.runs.push_back({SegmentRect(client, painted_), ColourOf(painted_)});
        return plan;
    }
    // Neighbouring done segments of one colour share a run: colours 1, 1, 4 give one run over
    // segments [0, 2) and another over [2, 3).
    for (int i = 0; i < done_;) {
        int j = i + 1;
        while (j < done_ && colours_[static_cast<std::size_t>(j)] == colours_[static_cast<std::size_t>(i)])
            ++j;
        plan.runs.push_back({SegmentsRect(client, i, j), ColourOf(i)});
        i = j;
    }
    return plan;
}

void SegmentProgress::EndPaint() {
    painted_ = done_;
    partial_ = false;
}
