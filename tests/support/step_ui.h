// The user services of a GUI test that walks a road of dialogs: every dialog is shown with the
// generic view, modeless, and handed to the next step kept for its template; what was shown and
// every message box are recorded, and boxes answer OK. Also what a user's typing into an edit and
// double-click on a list row send to the real controls.
#pragma once

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui_services.h"
#include "suite/dialog_view_wx.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"

namespace vt_test {

using Step = std::function<void(vt::CDialogViewWx&)>;

class StepUi final : public vt::IUiServices {
public:
    vt::BoxAnswer MessageBox(void*, const std::string& text, const std::string&, vt::BoxIcon,
                             vt::BoxButtons) override {
        boxes.push_back(text);
        return vt::BoxAnswer::Ok;
    }
    int RunDialog(void* owner, vt::CDialogLogic& logic) override {
        shown.emplace_back(logic.TemplateName());
        vt::CDialogViewWx view(static_cast<wxWindow*>(owner), logic);
        EXPECT_TRUE(view.Valid()) << logic.TemplateName();
        if (!view.Valid()) return -1;
        view.Initialise(g_wordTable);
        view.Dialog()->Show();
        WaitUntilMapped(view.Dialog());
        PumpEvents();
        auto& queue = steps[logic.TemplateName()];
        EXPECT_FALSE(queue.empty()) << "no step for " << logic.TemplateName();
        if (!queue.empty()) {
            const Step step = queue.front();
            queue.pop_front();
            if (!view.EndedWith()) step(view);
        }
        PumpEvents();
        view.Dialog()->Hide();
        return view.EndedWith().value_or(-1);
    }
    std::map<std::string, std::deque<Step>> steps;
    std::vector<std::string> shown;
    std::vector<std::string> boxes;
};

// What typing into an edit sends: the text changes, then the edit loses the focus.
inline void Type(vt::CDialogViewWx& view, int control, const std::string& text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(view.Control(control));
    ASSERT_NE(edit, nullptr) << control;
    edit->SetValue(text);
    wxFocusEvent leave(wxEVT_KILL_FOCUS, edit->GetId());
    leave.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(leave);
}

// A double-click on a row of a list.
inline void Activate(vt::CDialogViewWx& view, int control, int row) {
    auto* list = dynamic_cast<wxListCtrl*>(view.Control(control));
    ASSERT_NE(list, nullptr) << control;
    view.SetSelection(control, row);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.SetEventObject(list);
    activated.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(activated);
}

}  // namespace vt_test
