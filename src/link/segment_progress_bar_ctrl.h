// The segmented progress bar as a window: a row of coloured segments with an optional caption.
// The model (segments, colours, geometry, what a paint draws) is SegmentProgress; this window
// invalidates what changed and draws the plan in its paint handler.
#pragma once

#include <wx/window.h>

#include "link/segment_progress.h"

class CSegmentProgressBar : public wxWindow {
public:
    CSegmentProgressBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void Reset(int segments, const char* caption);
    void StepSegment(int colour, const char* caption);
    void Extend(int more);
    void FillSegments(int colour, int upTo, bool fullRepaint, const char* caption);

    const SegmentProgress& Model() const { return model_; }
    // Draws the current state into `dc` as a full paint would (for pictures of the bar).
    void Draw(wxDC& dc, bool fullPaint);

private:
    void OnPaint(wxPaintEvent& event);
    SegRect Client() const;

    SegmentProgress model_;
};
