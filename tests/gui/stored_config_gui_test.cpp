// The stored-configuration dialog for real under Xvfb: its template and words, then a site's
// stored configurations saved, listed, loaded and deleted by the numbers and comments chosen
// in the dialog; screenshots for a reviewer.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include "editor/stored_config_dialog.h"
#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"

namespace {

// dynamic_cast gives nullptr if the number control is not a wxBitmapComboBox.
wxBitmapComboBox* Numbers(vt::CDialogViewWx& view) {
    return dynamic_cast<wxBitmapComboBox*>(view.Control(CStoredConfigDlg::kNumberCombo));
}
wxTextCtrl* CommentEdit(vt::CDialogViewWx& view) {
    return dynamic_cast<wxTextCtrl*>(view.Control(CStoredConfigDlg::kCommentEdit));
}

// What the user does: picks the item of a number in the combo.
void ChooseNumber(vt::CDialogViewWx& view, int number) {
    wxBitmapComboBox* combo = Numbers(view);
    ASSERT_NE(combo, nullptr);
    combo->SetSelection(number - 1);
    wxCommandEvent changed(wxEVT_COMBOBOX, combo->GetId());
    changed.SetInt(number - 1);
    changed.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(changed);
}

// Only kIdOk becomes wxID_OK; any other id is sent as wxID_CANCEL.
void Press(vt::CDialogViewWx& view, int button) {
    wxCommandEvent click(wxEVT_BUTTON, button == vt::kIdOk ? wxID_OK : wxID_CANCEL);
    click.SetEventObject(view.Control(button));
    view.Control(button)->GetEventHandler()->ProcessEvent(click);
}

class StoredConfigGui : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is sized to 900, above the largest word number set here (852).
        vt_test::SizeEmptyTable(words_, 900);
        for (auto [n, t] : {std::pair{129, "File:"}, {156, "Comment:"}, {852, "Save alarm configuration"}})
            words_.SetWord(t, static_cast<int>(std::string(t).size()), n);
        g_wordTable = &words_;
        // The site set here supplies the caption suffix: zone "ZN01" joined with "042" gives
        // "ZN01042".
        model_.ApplyLoggerType(56, 0);
        model_.SetSite("ZN01", "North", "042", "Pump station");
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Runs the dialog with one step; answers its result.
    int Run(CStoredConfigDlg& dlg, std::function<void(vt::CDialogViewWx&)> step) {
        // The step becomes the check that ShowingUi runs once the dialog is shown. DoModal's
        // result is returned unchanged.
        ui_.check = std::move(step);
        return dlg.DoModal(nullptr);
    }
    // The pointer stays valid as long as the fixture, because data_ is never changed after
    // construction.
    const char* Data() const { return data_.c_str(); }

    vt_test::ScratchFolder folder_;
    // data_ is built from folder_, which works only because folder_ is declared first.
    std::string data_ = folder_ / "data";
    CWordTable words_;
    CAlarmConfig model_;
    vt_test::ShowingUi ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

TEST_F(StoredConfigGui, TemplateAndWords) {
    CStoredConfigDlg dlg(model_, Data());
    Run(dlg, [](vt::CDialogViewWx& view) {
        // The caption is word 852, two spaces, then the site's zone and number.
        EXPECT_EQ(view.GetText(vt::kDialogCaption), "Save alarm configuration  ZN01042");
        // The combo offers the numbers 1 to 10, and the model's default selects "1".
        EXPECT_EQ(Numbers(view)->GetCount(), 10u);
        EXPECT_EQ(view.GetText(CStoredConfigDlg::kNumberCombo), "1");
        vt_test::SmokeTestDialog(view.Dialog(), "res/stored_config_dlg.xrc", "stored_config");
        Press(view, vt::kIdCancel);
    });
}

TEST_F(StoredConfigGui, SaveListLoadAndDeleteByTheChosenNumber) {
    // Save: number 4 with a typed comment.
    *model_.GetRateOfChange(1) = 12.5f;
    {
        CStoredConfigDlg dlg(model_, Data());
        const int result = Run(dlg, [](vt::CDialogViewWx& view) {
            ChooseNumber(view, 4);
            CommentEdit(view)->SetValue("winter settings");
            Press(view, vt::kIdOk);
        });
        ASSERT_EQ(result, vt::kIdOk);
        ASSERT_EQ(dlg.GetNumber(), 4);
        // SaveStoredConfig returns 1 on success, and the number and comment come from what the
        // dialog took in.
        ASSERT_EQ(SaveStoredConfig(model_, dlg.GetNumber(), dlg.GetComment().c_str(), Data()), 1);
    }
    // A second one under 7, keeping the comment shown.
    {
        CStoredConfigDlg dlg(model_, Data());
        ASSERT_EQ(Run(dlg,
                      [](vt::CDialogViewWx& view) {
                          ChooseNumber(view, 7);
                          CommentEdit(view)->SetValue("after the burst");
                          Press(view, vt::kIdOk);
                      }),
                  vt::kIdOk);
        ASSERT_EQ(SaveStoredConfig(model_, dlg.GetNumber(), dlg.GetComment().c_str(), Data()), 1);
    }

    // List: the model's number comes up with its comment; each number shows its own.
    model_.SetStoredConfigNumber(4);
    *model_.GetRateOfChange(1) = 99.0f;
    {
        CStoredConfigDlg dlg(model_, Data());
        const int result = Run(dlg, [](vt::CDialogViewWx& view) {
            EXPECT_EQ(Numbers(view)->GetSelection(), 3);
            EXPECT_EQ(CommentEdit(view)->GetValue(), "winter settings");
            ChooseNumber(view, 7);
            EXPECT_EQ(CommentEdit(view)->GetValue(), "after the burst");
            ChooseNumber(view, 2);
            // Number 2 was never saved, so its comment shows empty.
            EXPECT_EQ(CommentEdit(view)->GetValue(), "");
            ChooseNumber(view, 4);
            EXPECT_EQ(CommentEdit(view)->GetValue(), "winter settings");
            EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "stored_config_list"));
            Press(view, vt::kIdOk);
        });
        ASSERT_EQ(result, vt::kIdOk);
        // Load: the chosen number brings its values back.
        ASSERT_EQ(LoadStoredConfig(model_, dlg.GetNumber(), Data()), 1);
        // The load puts back the 12.5 saved under number 4, replacing the 99 set before.
        EXPECT_FLOAT_EQ(*model_.GetRateOfChange(1), 12.5f);
    }

    // Delete the chosen number; the dialog then shows it empty while 7 stays.
    {
        CStoredConfigDlg dlg(model_, Data());
        // Pressing OK without choosing keeps the number taken from the model, which is 4.
        ASSERT_EQ(Run(dlg, [](vt::CDialogViewWx& view) { Press(view, vt::kIdOk); }), vt::kIdOk);
        ASSERT_EQ(dlg.GetNumber(), 4);
        ASSERT_EQ(DeleteStoredConfig(model_, dlg.GetNumber(), Data()), 1);
    }
    {
        CStoredConfigDlg dlg(model_, Data());
        const int result = Run(dlg, [](vt::CDialogViewWx& view) {
            // After the delete, number 4 is still preselected from the model, but it has no
            // comment.
            EXPECT_EQ(Numbers(view)->GetSelection(), 3);
            EXPECT_EQ(CommentEdit(view)->GetValue(), "");
            ChooseNumber(view, 7);
            EXPECT_EQ(CommentEdit(view)->GetValue(), "after the burst");
            Press(view, vt::kIdCancel);
        });
        EXPECT_EQ(result, vt::kIdCancel);
        EXPECT_EQ(model_.GetStoredConfigNumber(), 4) << "Cancel leaves the model's number";
    }
    const StoredConfigList left = ListStoredConfigs(model_, Data());
    // The list is indexed from zero, so number n sits at n-1: [3] is 4 and [6] is 7.
    EXPECT_EQ(left[3], std::nullopt);
    EXPECT_EQ(left[6], "after the burst");
}

}  // namespace
