// The model of the segmented progress bar: a row of segments, each painted in one of the
// sixteen standard colours as the link steps it, with an optional caption; and the geometry and
// painting plan that the window draws from. The window itself (segment_progress_bar_ctrl)
// only turns the plan into drawing calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// 0xRRGGBB of a colour index (light grey for an index outside the sixteen).
std::uint32_t SegmentColour(int index);

inline constexpr int kSegmentIdleColour = 7;      // silver: not done yet
inline constexpr int kSegmentSentColour = 1;      // navy: bytes and records sent
inline constexpr int kSegmentReceivedColour = 4;  // maroon: records and blocks received
inline constexpr std::uint32_t kSegmentFrameDark = 0x808080;
inline constexpr std::uint32_t kSegmentFrameLight = 0xFFFFFF;
inline constexpr std::uint32_t kSegmentCaptionColour = 0xFFFFFF;

// Rectangles with exclusive right and bottom edges.
struct SegRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    bool operator==(const SegRect&) const = default;
};

// A stretch of neighbouring segments of one colour.
struct SegmentRun {
    SegRect rect;
    int colour;
    bool operator==(const SegmentRun&) const = default;
};

// What one paint draws.
struct SegmentPaintPlan {
    bool frame = false;            // sunken frame and silver inside first
    std::vector<SegmentRun> runs;  // segments to fill, left to right
};

class SegmentProgress {
public:
    SegmentProgress() { Reset(1, nullptr); }

    // Count = max(segments, 1), none done, every segment silver; a full repaint follows.
    void Reset(int segments, const char* caption);
    // Adds `more` silver segments at the end (at least one), keeping those done; every segment
    // narrows, so a full repaint follows.
    void Extend(int more);
    // Colours the next segment; the segment to repaint, none when all were done already.
    std::optional<int> StepSegment(int colour, const char* caption);
    // Colours the segments from the done count up to upTo (at most the count); done becomes
    // upTo, or count - 1 when upTo is past the count. The first and last segment changed.
    std::optional<std::pair<int, int>> FillSegments(int colour, int upTo, bool fullRepaint,
                                                    const char* caption);

    int Done() const { return done_; }
    int Count() const { return count_; }
    int ColourOf(int segment) const { return colours_[static_cast<std::size_t>(segment)]; }
    const std::optional<std::string>& Caption() const { return caption_; }

    // The area the segments fill inside the client rectangle, and one segment's rectangle.
    static SegRect SegmentArea(const SegRect& client);
    SegRect SegmentRect(const SegRect& client, int segment) const;
    SegRect SegmentsRect(const SegRect& client, int first, int last) const;
    // The plan of the next paint (all of the bar when `full`, e.g. the window was uncovered);
    // EndPaint records it as painted.
    SegmentPaintPlan PlanPaint(const SegRect& client, bool full = false) const;
    void EndPaint();

private:
    void SetCaption(const char* caption);

    int done_ = 0;
    int count_ = 1;
    std::vector<std::uint8_t> colours_;
    int painted_ = 0;
    bool partial_ = false;
    std::optional<std::string> caption_;
};
