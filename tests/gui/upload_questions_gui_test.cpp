// The upload's questions about what the editor showed, walked on the demo suite through the
// program's own windows under Xvfb, with the program's own message boxes on screen:
// - Industrial Estate (type 12, over the internet): levels typed as 7.77 and 1.23 show so with
//   the proposed sample rate of 15 minutes; the user chooses "1 seconds" in the sample-rate
//   dialog, under which the logger holds 7 and 1. The values are shown as shown -> held before
//   anything goes; going back sends nothing (no command file reaches the receiver, none is left
//   in the working folder) and keeps the editor open; going on sends the held values.
// - Northgate Reservoir (type 56, cable): a profile cell edited after a download, with "Alarm
//   Profiles" not ticked in Upload Options: asked before the upload; going back keeps the
//   editor open with the edit.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/loopback_server.h"
#include "e2e/sim_process.h"
#include "editor/alarm_levels.h"
#include "editor/configuration_dialog.h"
#include "editor/profile_grid_wx.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "remote/sms_sample_rate_dialog.h"
#include "shell/frame_commands.h"
#include "shell/main_frame_wnd.h"
#include "suite/dialog_view_wx.h"
#include "suite/shared_helpers.h"
#include "support/demo_suite_writer.h"
#include "support/dialog_smoke.h"
#include "support/editor_walk.h"
#include "support/road_gui_fixture.h"
#include "support/scratch_folder.h"
#include "support/step_ui.h"
#include "support/wx_clicks.h"

// After the others: it brings in Xlib.
#include "gui/real_box_ui.h"

#if defined(VT_MKDEMOSUITE) && defined(VT_LOGGERSIM)

namespace {

namespace fs = std::filesystem;
using editor::EditorPageKind;
using vt_test::Step;

// Picks an item of a drop-down list, as a user's choice reports it.
void PickItem(vt::CDialogViewWx& view, int control, int index) {
    wxWindow* w = view.Control(control);
    ASSERT_NE(w, nullptr) << control;
    ASSERT_TRUE(w->IsShown() && w->IsEnabled()) << control;
    ASSERT_LT(index, view.GetItemCount(control)) << control;
    view.SetSelection(control, index);
    wxCommandEvent pick(dynamic_cast<wxComboBox*>(w) ? wxEVT_COMBOBOX : wxEVT_CHOICE, w->GetId());
    pick.SetInt(index);
    pick.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(pick);
}

// The box's text as lines, without empty ones.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The files in a folder whose names begin with "Upload" (none when it does not exist).
std::vector<std::string> CommandFiles(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Upload", 0) == 0) names.push_back(entry.path().string());
    return names;
}

class UploadQuestionsGui : public vt_test::RoadGuiTest {
protected:
    void SetUp() override {
        RoadGuiTest::SetUp();
        ASSERT_TRUE(vt_test::WriteDemoSuite(suite.string())) << "mkdemosuite failed";
        fs::current_path(suite);
        config = std::make_unique<CSuiteConfig>(ComPortSources{suite.string(), "/nonexistent"});
        config->Load();
        g_suiteConfig = config.get();
        ASSERT_TRUE(OpenFrame());
    }

    fs::path suite = folder.Sub("suite");
    std::unique_ptr<CSuiteConfig> config;
};

TEST_F(UploadQuestionsGui, LevelsHeldOtherwiseUnderTheChosenRateAreShownAndGoingBackSendsNothing) {
    const fs::path received = suite / "received/http";
    e2e::LoopbackServer http(std::vector<std::string>{
        e2e::kPython, std::string(VT_SOURCE_DIR) + "/tools/demoreceivers/http_receiver.py",
        received.string()});
    ASSERT_NE(http.Port(), 0);
    editorFrame.flows->LoadSiteSettings(config->GetDataFolder(),
                                        {"0002", "River District", "002", "Industrial Estate"});
    SessionRecord& s = frame->GetSessionRecord();
    ASSERT_EQ(s.loggerType, 12);
    ASSERT_EQ(s.connectionType, kConnectionInternet);
    // What choosing the demo's web receiver in Upload Options puts in the record.
    SetRecordText(s.uploadUrl, ("http://127.0.0.1:" + std::to_string(http.Port()) + "/demo").c_str());
    frame->GetUploadOptions() = {};

    vt_test::RealBoxUi boxes([this](void* owner, vt::CDialogLogic& d) { return ui.RunDialog(owner, d); });
    vt::ScopedServices realBoxes{nullptr, nullptr, &boxes};
    boxes.presses = {wxID_CANCEL, wxID_OK};
    boxes.screenNames = {"upload_question_held_levels"};

    const Step pressOk = [](vt::CDialogViewWx& d) { vt_test::Press(d, vt::kIdOk); };
    const Step oneSecond = [](vt::CDialogViewWx& d) {
        PickItem(d, CSmsSampleRateDlg::kRateCombo, 0);
        EXPECT_EQ(d.GetText(CSmsSampleRateDlg::kRateCombo), "1 seconds");
        vt_test::Press(d, vt::kIdOk);
    };
    std::vector<std::string> shownLevels;
    std::vector<std::string> sentAtBack, leftAtBack;
    bool endedAtBack = true;

    ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) {
        vt_test::Choose(view, CConfigurationDlg::kLoadRadio);
        vt_test::Press(view, vt::kIdOk);
    });
    ui.steps["dialog256"].push_back([&](vt::CDialogViewWx& editor) {
        vt::CDialogViewWx* levels = vt_test::ShowPage(editor, EditorPageKind::Levels);
        ASSERT_NE(levels, nullptr);
        // Channels 2 to 4: upper 7.77, lower 1.23, typed into the level dialog.
        for (int row = 1; row < 4; ++row) {
            ui.steps["dialog190"].push_back([](vt::CDialogViewWx& level) {
                vt_test::Type(level, CAlarmLevelDlg::kUpperEdit, "7.77");
                vt_test::Type(level, CAlarmLevelDlg::kLowerEdit, "1.23");
                vt_test::Press(level, vt::kIdOk);
            });
            vt_test::Activate(*levels, CAlarmLevelsPage::kList, row);
        }
        for (int column : {1, 2}) {
            const std::vector<std::string> shown = vt_test::Column(*levels, CAlarmLevelsPage::kList, column);
            shownLevels.insert(shownLevels.end(), shown.begin() + 1, shown.end());
        }
        EXPECT_TRUE(vt_test::SaveScreenshot(editor.Dialog(), "upload_question_held_levels_editor"));

        // OK, "1 seconds", and the user goes back.
        ui.steps["dialog195"].push_back(pressOk);
        ui.steps["dialog249"].push_back(oneSecond);
        vt_test::Press(editor, vt::kIdOk);
        endedAtBack = editor.EndedWith().has_value();
        vt_test::PumpEvents();
        sentAtBack = CommandFiles(received);
        leftAtBack = CommandFiles(suite);

        // OK, "1 seconds" again, and the user sends the values as the logger will hold them.
        ui.steps["dialog195"].push_back(pressOk);
        ui.steps["dialog249"].push_back(oneSecond);
        ui.steps["dialog232"].push_back(pressOk);
        vt_test::Press(editor, vt::kIdOk);
        EXPECT_EQ(editor.EndedWith(), vt::kIdOk) << "the command file went";
    });
    ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdCancel); });
    frame->OnCommand(frame_cmd::kDownload);

    EXPECT_EQ(shownLevels, (std::vector<std::string>{"7.770000", "7.770000", "7.770000", "1.230000",
                                                     "1.230000", "1.230000"}))
        << "the editor shows the values with the proposed rate";
    EXPECT_FALSE(endedAtBack) << "going back keeps the editor open";
    EXPECT_EQ(sentAtBack, std::vector<std::string>{}) << "going back sends nothing";
    EXPECT_EQ(leftAtBack, std::vector<std::string>{}) << "and leaves no command file in the working folder";
    ASSERT_EQ(boxes.Seen().size(), 2u) << "asked at each OK with 1 second";
    const std::vector<std::string> question = {
        "With a sample rate of 1 seconds the logger will hold these levels otherwise than the editor showed "
        "them (shown -> held):",
        "Channel 2 upper level: 7.770000 -> 7.000000",
        "Channel 2 lower level: 1.230000 -> 1.000000",
        "Channel 3 upper level: 7.770000 -> 7.000000",
        "Channel 3 lower level: 1.230000 -> 1.000000",
        "Channel 4 upper level: 7.770000 -> 7.000000",
        "Channel 4 lower level: 1.230000 -> 1.000000",
        "Upload them as the logger will hold them? Cancel goes back to the editor; nothing is sent or "
        "queued."};
    for (const vt_test::RealBoxUi::SeenBox& box : boxes.Seen()) {
        EXPECT_EQ(box.title, "Upload Alarm Configuration");
        EXPECT_EQ(Lines(box.text), question);
        EXPECT_EQ(box.buttons, (std::vector<std::string>{"Cancel", "OK"}));
    }
    // What went once the user said so: channel 2's upper and lower level as 7 and 1 (16-bit,
    // low byte first, in the command file's hex text).
    const std::vector<std::string> files = CommandFiles(received);
    ASSERT_EQ(files.size(), 1u);
    const std::string sent = vt_test::ReadText(files[0]);
    EXPECT_NE(sent.find("02070001000000"), std::string::npos) << sent;
    EXPECT_EQ(CommandFiles(suite), std::vector<std::string>{}) << "a delivered file is removed";
}

TEST_F(UploadQuestionsGui, AProfileEditedWithItsBoxNotTickedIsAskedAboutAndGoingBackKeepsTheEdit) {
    e2e::SimProcess sim(
        {"--link", (suite / "ports/com1").string(), "--type", "56", "--zone", "0001", "--location", "001"});
    ASSERT_FALSE(sim.Path().empty());
    editorFrame.flows->LoadSiteSettings(config->GetDataFolder(),
                                        {"0001", "North District", "001", "Northgate Reservoir"});
    ASSERT_EQ(frame->GetSessionRecord().loggerType, 56);
    frame->GetUploadOptions() = {};

    vt_test::RealBoxUi boxes([this](void* owner, vt::CDialogLogic& d) { return ui.RunDialog(owner, d); });
    vt::ScopedServices realBoxes{nullptr, nullptr, &boxes};
    // The question, answered Cancel; then the editor's own question on leaving, answered OK.
    boxes.presses = {wxID_CANCEL, wxID_OK};
    boxes.screenNames = {"upload_question_profiles_not_ticked"};

    constexpr int kRow = 2;     // 02:00
    constexpr int kColumn = 0;  // the lower band
    std::string cellEdited, cellAtBack;
    bool endedAtBack = true;
    bool profilesTicked = true;
    ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) {
        if (!view.GetCheck(CConfigurationDlg::kProfilesBox)) {
            auto* box = view.Control(CConfigurationDlg::kProfilesBox);
            ASSERT_NE(box, nullptr);
            view.SetCheck(CConfigurationDlg::kProfilesBox, true);
            wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
            click.SetInt(1);
            click.SetEventObject(box);
            box->GetEventHandler()->ProcessEvent(click);
        }
        vt_test::Press(view, vt::kIdOk);
    });
    ui.steps["dialog256"].push_back([&](vt::CDialogViewWx& editor) {
        ASSERT_NE(vt_test::ShowPage(editor, EditorPageKind::Profiles), nullptr);
        auto* grid = vt_test::FindChild<editor::CProfileGrid>(
            vt_test::PageOf(editor, EditorPageKind::Profiles).Window());
        ASSERT_NE(grid, nullptr);
        grid->SetGridCursor(kRow, kColumn);
        grid->EnableCellEditControl();
        ASSERT_TRUE(grid->IsCellEditControlShown());
        wxGridCellEditor* cell = grid->GetCellEditor(kRow, kColumn);
        auto* edit = dynamic_cast<wxTextCtrl*>(cell->GetControl());
        cell->DecRef();
        ASSERT_NE(edit, nullptr);
        edit->SetValue("1.2");
        grid->DisableCellEditControl();
        vt_test::PumpEvents(3);
        cellEdited = grid->GetCellValue(kRow, kColumn).utf8_string();

        // Upload Options as the previous upload left them: "Alarm Profiles" not ticked.
        ui.steps["dialog195"].push_back([&](vt::CDialogViewWx& options) {
            profilesTicked = options.GetCheck(CUploadOptionsDlg::kProfilesBox);
            vt_test::Press(options, vt::kIdOk);
        });
        vt_test::Press(editor, vt::kIdOk);
        endedAtBack = editor.EndedWith().has_value();
        cellAtBack = grid->GetCellValue(kRow, kColumn).utf8_string();
        EXPECT_TRUE(vt_test::SaveScreenshot(editor.Dialog(), "upload_question_profiles_back_in_editor"));
        vt_test::Press(editor, vt::kIdCancel);
    });
    ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdCancel); });
    frame->OnCommand(frame_cmd::kDownload);

    EXPECT_FALSE(profilesTicked);
    EXPECT_FALSE(endedAtBack) << "going back keeps the editor open";
    EXPECT_NEAR(std::stod(cellEdited), 1.2, 0.05);
    EXPECT_EQ(cellAtBack, cellEdited) << "with the edit";
    ASSERT_EQ(boxes.Seen().size(), 2u) << "asked before the upload, then the editor's Cancel";
    const vt_test::RealBoxUi::SeenBox& box = boxes.Seen()[0];
    EXPECT_EQ(box.title, "Upload Alarm Configuration");
    EXPECT_EQ(
        Lines(box.text),
        (std::vector<std::string>{
            "The alarm profiles were changed but will not be uploaded: \"Alarm Profiles\" is not ticked.",
            "Upload the other settings without them? Cancel goes back to the editor, which keeps the "
            "changes."}));
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"dialog193", "dialog256", "dialog195", "dialog193"}));
}

}  // namespace

#endif
