// Keeps one child control of a resizable dialog placed: created in the dialog's
// initialisation (while the dialog has its template size), asked to place the control again
// by the dialog's size handler.
#pragma once

#include "suite/control_anchor.h"

class wxWindow;

class CControlAnchor {
public:
    CControlAnchor(wxWindow* control, wxWindow* parent, int horizontalMode, int verticalMode);
    virtual ~CControlAnchor() = default;

    // Remembers the parent's client rectangle and the control's rectangle in it.
    void CaptureRects();
    // Places the control for the parent's current client size.
    void Reposition(wxWindow* control, wxWindow* parent, int extraHeight = 0, int extraWidth = 0);

    const AnchorRect& ControlRect() const { return controlRect_; }
    const AnchorRect& ParentRect() const { return parentRect_; }

private:
    wxWindow* control_;
    wxWindow* parent_;
    AnchorRect controlRect_;
    AnchorRect parentRect_;
    int horizontalMode_;
    int verticalMode_;
};
