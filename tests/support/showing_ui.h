// UI services for GUI tests: each dialog run through them is loaded by the generic view,
// initialised with the program's word table and shown modeless; the test's `check` then drives
// it, and the run answers the result the dialog ended with (-1 when it did not end). Message
// boxes are recorded and answer OK.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui_services.h"
#include "suite/dialog_view_wx.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"

namespace vt_test {

class ShowingUi final : public vt::IUiServices {
public:
    vt::BoxAnswer MessageBox(void*, const std::string& text, const std::string&, vt::BoxIcon,
                             vt::BoxButtons) override {
        boxes.push_back(text);
        return vt::BoxAnswer::Ok;
    }
    int RunDialog(void*, vt::CDialogLogic& logic) override {
        vt::CDialogViewWx view(nullptr, logic);
        EXPECT_TRUE(view.Valid());
        if (!view.Valid()) return -1;
        view.Initialise(g_wordTable);
        view.Dialog()->Show();
        vt_test::WaitUntilMapped(view.Dialog());
        PumpEvents();
        if (check) check(view);
        PumpEvents();
        return view.EndedWith().value_or(-1);
    }
    std::function<void(vt::CDialogViewWx&)> check;
    std::vector<std::string> boxes;
};

}  // namespace vt_test
