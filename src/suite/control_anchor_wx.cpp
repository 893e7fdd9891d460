#include "suite/control_anchor_wx.h"

#include <wx/window.h>

#include <algorithm>

CControlAnchor::CControlAnchor(wxWindow* control, wxWindow* parent, int horizontalMode, int verticalMode)
    : control_(control), parent_(parent), horizontalMode_(horizontalMode), verticalMode_(verticalMode) {
    CaptureRects();
}

void CControlAnchor::CaptureRects() {
    if (!control_ || !parent_) return;
    // Everything in the parent's client coordinates: positions on the screen are not reliable
    // on every display server. The control's outer rectangle is kept, so a control put back
    // at its remembered place lands exactly where it was.
    wxSize client = parent_->GetClientSize();
    parentRect_ = {0, 0, client.GetWidth(), client.GetHeight()};
    wxRect r = control_->GetRect();
    controlRect_ = {r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()};
}

void CControlAnchor::Reposition(wxWindow* control, wxWindow* parent, int extraHeight, int extraWidth) {
    control_ = control;
    parent_ = parent;
    if (!control_ || !parent_) return;
    wxSize client = parent_->GetClientSize();
    AnchorRect now{0, 0, client.GetWidth(), client.GetHeight()};
    AnchorRect r = ComputeAnchoredRect(controlRect_, parentRect_, now, horizontalMode_, verticalMode_,
                                       extraHeight, extraWidth);
    // wx reads a size of -1 as "keep the current one": a squeezed control gets size 0.
    control_->SetSize(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()), wxSIZE_ALLOW_MINUS_ONE);
}
