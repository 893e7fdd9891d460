// UI services for GUI tests that look at the program's own message boxes: each box is the real
// wx box of the program's UI services, shown modally, and a user reads it where it is shown (its
// title on the real window and on the X server's window list, the texts and buttons it holds),
// keeps a screenshot of it and presses the button the test chose for it. Dialogs go to the
// dialog runner the test gives (a StepUi or a ShowingUi of its own).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
// The generic box needs the message dialog's base first.
#include <wx/generic/msgdlgg.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui_services.h"
#include "platform/ui_services_wx.h"
#include "support/dialog_smoke.h"

// After the others: Xlib's macros (Bool, None, Status) would rename their names.
#include "support/x_window.h"

namespace vt_test {

class RealBoxUi final : public vt::IUiServices {
public:
    // What the user saw of one box.
    struct SeenBox {
        std::string title;                 // on the wx window
        bool titleListed = false;          // a shown X window of this process carries that title
        std::string text;                  // its static texts, one line each
        std::vector<std::string> buttons;  // the labels of its buttons from left to right, mnemonics dropped
    };

    explicit RealBoxUi(std::function<int(void*, vt::CDialogLogic&)> runDialog)
        : runDialog_(std::move(runDialog)) {}

    vt::BoxAnswer MessageBox(void* owner, const std::string& text, const std::string& caption,
                             vt::BoxIcon icon, vt::BoxButtons buttons) override {
        const int press = presses.empty() ? wxID_OK : presses.front();
        if (!presses.empty()) presses.pop_front();
        const std::string screen = screenNames.empty() ? std::string() : screenNames.front();
        if (!screenNames.empty()) screenNames.pop_front();
        wxTimer user;
        int ticks = 0;
        user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* box = dynamic_cast<wxGenericMessageDialog*>(w);
                if (box == nullptr || !box->IsShownOnScreen()) continue;
                SeenBox seen = Read(box);
                // The window manager lists the box only once the display has mapped it.
                if (!seen.titleListed && ++ticks < 50) return;
                user.Stop();
                if (!screen.empty()) {
                    EXPECT_TRUE(SaveScreenshot(box, screen));
                }
                seen_.push_back(std::move(seen));
                Press(box, press);
                return;
            }
            if (++ticks > 100) {
                ADD_FAILURE() << "no box was shown for: " << text;
                user.Stop();
            }
        });
        user.Start(50);
        const vt::BoxAnswer answer = vt::WxUiServices().MessageBox(owner, text, caption, icon, buttons);
        user.Stop();
        return answer;
    }
    int RunDialog(void* owner, vt::CDialogLogic& dialog) override { return runDialog_(owner, dialog); }

    const std::vector<SeenBox>& Seen() const { return seen_; }

    // The button each next box is answered with (wxID_OK when none is left).
    std::deque<int> presses;
    // The screenshot name of each next box in build/screens (none when none is left).
    std::deque<std::string> screenNames;

private:
    static std::string Label(wxWindow* w) {
        std::string label = w->GetLabel().utf8_string();
        std::erase(label, '_');
        std::erase(label, '&');
        return label;
    }

    static void Collect(wxWindow* parent, SeenBox& seen, std::vector<wxButton*>& buttons) {
        for (wxWindow* child : parent->GetChildren()) {
            if (!child->IsShown()) continue;
            if (auto* button = dynamic_cast<wxButton*>(child)) {
                buttons.push_back(button);
            } else if (auto* label = dynamic_cast<wxStaticTextBase*>(child)) {
                if (!seen.text.empty()) seen.text += "\n";
                seen.text += label->GetLabel().utf8_string();
            }
            Collect(child, seen, buttons);
        }
    }

    static SeenBox Read(wxGenericMessageDialog* box) {
        SeenBox seen;
        seen.title = box->GetTitle().utf8_string();
        std::vector<wxButton*> buttons;
        Collect(box, seen, buttons);
        std::ranges::sort(buttons, {}, [](wxButton* b) { return b->GetScreenPosition().x; });
        for (wxButton* b : buttons) seen.buttons.push_back(Label(b));
        vt_x::XConnection x;
        if (x && !seen.title.empty())
            for (Window w : vt_x::ShownWindows(x.Get(), ::getpid()))
                if (vt_x::WindowTitle(x.Get(), w) == seen.title) seen.titleListed = true;
        return seen;
    }

    // A click on the box's button of that id.
    static void Press(wxGenericMessageDialog* box, int id) {
        auto* button = dynamic_cast<wxButton*>(box->FindWindow(id));
        if (button == nullptr) {
            ADD_FAILURE() << "the box has no button " << id;
            box->EndModal(wxID_CANCEL);
            return;
        }
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    std::function<int(void*, vt::CDialogLogic&)> runDialog_;
    std::vector<SeenBox> seen_;
};

}  // namespace vt_test
