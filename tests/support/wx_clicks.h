// What a click on a button or a radio button of a real wx dialog sends: the command event the
// toolkit sends for it, from the control itself, so the dialog's handlers run as for the user.
#pragma once

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/radiobut.h>
#include <wx/window.h>

#include "suite/dialog_view_wx.h"

namespace vt_test {

inline void Press(wxWindow* button) {
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// The button `control` of the dialog.
inline void Press(vt::CDialogViewWx& view, int control) {
    SCOPED_TRACE(control);
    Press(view.Control(control));
}

// The radio button `radio` of the dialog, which becomes the chosen one.
inline void Choose(vt::CDialogViewWx& view, int radio) {
    auto* w = dynamic_cast<wxRadioButton*>(view.Control(radio));
    ASSERT_NE(w, nullptr) << radio;
    w->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, w->GetId());
    click.SetInt(1);
    click.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(click);
}

}  // namespace vt_test
