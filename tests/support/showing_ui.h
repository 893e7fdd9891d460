// UI services for GUI tests: each dialog is shown modeless with the generic view and handed to
// the test's check, which drives it; message boxes are recorded and answered OK.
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
        view.Initialise(g_wordTable);
        view.Dialog()->Show();
        PumpEvents();
        if (check) check(view);
        return view.EndedWith().value_or(-1);
    }
    std::function<void(vt::CDialogViewWx&)> check;
    std::vector<std::string> boxes;
};

}  // namespace vt_test
