// What a user's typing into an edit of a real window sends, through the X server and the
// window manager: a click activates the window, the caret goes into the edit, the keys replace
// its text, and Tab leaves it.
#pragma once

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <string>

#include "support/dialog_smoke.h"

namespace vt_test {

// Clicks on the window, puts the caret into the edit, moves the pointer aside, types `text` over the edit's
// contents with the keyboard and leaves the edit with Tab, as a user does. The window keeps the keyboard
// while the pointer is elsewhere only because a window manager gave it the focus on the click.
inline void TypeAndLeave(wxWindow* top, wxTextCtrl* edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->IsShown() && edit->IsEnabled());
    // The window manager places the window; its place is known once the server reports it.
    ASSERT_TRUE(vt_test::WaitUntilMapped(top, 30000));
    vt_test::PumpEvents(20);
    wxUIActionSimulator keys;
    const wxPoint inside = edit->GetScreenRect().GetPosition() + wxPoint(4, edit->GetSize().y / 2);
    auto* window = dynamic_cast<wxTopLevelWindow*>(top);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(keys.MouseMove(inside));
    // A click on the window makes it the active one; the caret then goes into the edit.
    ASSERT_TRUE(keys.MouseClick());
    ASSERT_TRUE(vt_test::PumpUntil([&] { return window->IsActive(); }, 15000))
        << "a click did not activate the window";
    vt_test::PumpEvents();
    edit->SetFocus();
    ASSERT_TRUE(vt_test::PumpUntil([&] { return wxWindow::FindFocus() == edit; }, 15000))
        << "the edit did not take the focus";
    ASSERT_TRUE(keys.MouseMove(0, 0));
    vt_test::PumpEvents();
    EXPECT_TRUE(window->IsActive()) << "the window lost the keyboard when the pointer left it";
    edit->SelectAll();
    ASSERT_TRUE(keys.Text(text.c_str()));
    ASSERT_TRUE(vt_test::PumpUntil([&] { return edit->GetValue() == wxString(text); }, 15000))
        << "typed \"" << text << "\", the edit shows \"" << edit->GetValue().utf8_string() << "\"";
    ASSERT_TRUE(keys.Char(WXK_TAB));
    ASSERT_TRUE(vt_test::PumpUntil([&] { return wxWindow::FindFocus() != edit; }, 15000))
        << "Tab did not move the focus on";
    vt_test::PumpEvents();
}

}  // namespace vt_test
