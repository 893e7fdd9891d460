// The profile imports and the copy dialog for real under Xvfb: a day type copied through the
// check boxes of the list, a demo site's logged data (written by mkdemosuite) imported through
// the viewer's selection with the bands moved apart, and a tab-separated text file imported
// through both steps of the wizard; screenshots for a reviewer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/ascii_profile_wizard.h"
#include "editor/copy_profile_dialog.h"
#include "editor/profile_import_dialog.h"
#include "editor/profile_import_offsets_dialog.h"
#include "editor/profile_import_wx.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "logger/profile_builder.h"
#include "logger/stored_alarm_config.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"

namespace {

// Sends the event a user's click would raise: the view's OK and Cancel ids become wxID_OK and
// wxID_CANCEL so the dialog's standard handlers end the modal loop, and a radio button gets a
// radio event while every other control gets a button event. The ASSERT_NE only returns from this
// helper, not from the calling test.
void Click(vt::CDialogViewWx& view, int control) {
    wxWindow* w = view.Control(control);
    ASSERT_NE(w, nullptr) << control;
    // Any other control id is used as the event id unchanged.
    const int id = control == vt::kIdOk ? wxID_OK : control == vt::kIdCancel ? wxID_CANCEL : control;
    wxCommandEvent click(dynamic_cast<wxRadioButton*>(w) != nullptr ? wxEVT_RADIOBUTTON : wxEVT_BUTTON, id);
    // The radio is checked before its event is processed, so a handler that reads the button's
    // state already sees it selected.
    if (auto* radio = dynamic_cast<wxRadioButton*>(w)) radio->SetValue(true);
    click.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(click);
}

// Selecting an item in code raises no event in wxWidgets, so this sets the selection and then
// dispatches wxEVT_COMBOBOX itself, with the index in the event's int for handlers that read it
// from there.
void Choose(vt::CDialogViewWx& view, int combo, int index) {
    auto* box = dynamic_cast<wxBitmapComboBox*>(view.Control(combo));
    ASSERT_NE(box, nullptr) << combo;
    box->SetSelection(index);
    wxCommandEvent changed(wxEVT_COMBOBOX, combo);
    changed.SetInt(index);
    changed.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(changed);
}

// Each test gets a fresh word table installed as the global one, a scratch folder for its files
// and a ShowingUi whose check callback runs when a dialog shows, so the test drives the dialog
// from inside DoModal.
class ProfileImportGui : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::LoadEnglishWords(words_);
        g_wordTable = &words_;
    }
    // The global is cleared so no later test reaches this fixture's table after it is gone.
    void TearDown() override { g_wordTable = nullptr; }

    CWordTable words_;
    CTypeImageList images_;
    vt_test::ScratchFolder folder_;
    vt_test::ShowingUi ui_;
    // Declared after ui_ so it is built after it and destroyed before it, while the pointer it
    // holds is still valid.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

TEST_F(ProfileImportGui, CopyTheShownDayTypeToTheTickedOnes) {
    // Day 2 is Wednesday, as the label shows; the list holds the six other days, so Wednesday's
    // gap puts Thursday at item 2.
    CCopyProfileDlg dlg(2);
    // Runs while DoModal's loop is live; the OK click at its end is what makes DoModal return.
    ui_.check = [](vt::CDialogViewWx& view) {
        auto* list = dynamic_cast<wxListCtrl*>(view.Control(CCopyProfileDlg::kDayList));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 6);
        EXPECT_TRUE(list->HasCheckBoxes());
        EXPECT_EQ(list->GetItemText(0), "Monday");
        EXPECT_EQ(list->GetItemText(2), "Thursday");
        EXPECT_EQ(view.GetText(CCopyProfileDlg::kLabel), "Copy Wednesday Profile To:");
        // Items 0 and 5 are Monday and Sunday, the first and last of the six.
        list->CheckItem(0, true);
        list->CheckItem(5, true);
        vt_test::SmokeTestDialog(view.Dialog(), "res/copy_profile_dlg.xrc", "copy_profile");
        Click(view, vt::kIdOk);
    };
    ASSERT_EQ(dlg.DoModal(nullptr), vt::kIdOk);

    // The page copies Wednesday's curve to Monday and Sunday.
    CAlarmConfig model;
    model.ApplyLoggerType(12, 0);
    // Hour h of day 2 holds 10 + h, so hour 5 is 15 and hour 23 is 33.
    for (int h = 0; h < 24; ++h) model.GetUpperProfile(2, 0)[h] = 10.0f + static_cast<float>(h);
    // The callback gets each checked day as a target; the expectations show list item 0 reaching
    // day 0 and list item 5 reaching day 6, since the list skips day 2.
    CopyCheckedDayTypes(dlg, [&](int from, int to) {
        std::memcpy(model.GetUpperProfile(to, 0), model.GetUpperProfile(from, 0), 24 * sizeof(float));
    });
    EXPECT_EQ(model.GetUpperProfile(0, 0)[23], 33.0f);
    EXPECT_EQ(model.GetUpperProfile(6, 0)[5], 15.0f);
    // Tuesday was not ticked and keeps its value of zero.
    EXPECT_EQ(model.GetUpperProfile(1, 0)[5], 0.0f);
}

TEST_F(ProfileImportGui, ImportFromADemoSitesLoggedDataWithTheBandsMovedApart) {
    // The demo suite: site 0002/002 is an hourly logger with 14 days of quarter-hour data.
    const std::string suite = folder_ / "suite";
    // The demo suite is written by a separate program, run in a child process so that a crash in
    // it cannot take the test down.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // _exit is used only if execl returns, meaning the exec failed; it ends the child at once
    // without running the forked copy of the test's exit handlers, and 127 gives the parent a
    // non-zero status.
    if (pid == 0) {
        ::execl(VT_MKDEMOSUITE, VT_MKDEMOSUITE, "--res", (std::string(VT_SOURCE_DIR) + "/res").c_str(),
                suite.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // Waiting on the child's pid keeps its output complete before DATA is read.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "mkdemosuite failed";
    const std::string data = suite + "/DATA";

    CAlarmConfig model;
    model.ApplyLoggerType(12, 0);
    model.SetSite("0002", "River District", "002", "Industrial Estate");
    ASSERT_EQ(model.GetProfileFamily(), kProfileHourly);

    // The viewer's selection: the data set of channel 1 from the second logged day, 08:30.
    std::string site;
    // Fills site with the folder of site 0002/002 under the data folder.
    BuildSiteFolderPath("0002", "002", nullptr, site, data.c_str());
    const std::optional<SiteDataHeader> header = ReadSiteDataHeader(site + "/A0001001.01H");
    ASSERT_TRUE(header.has_value());
    // Rounds start + one day down to a midnight: for start = 10 days + 1 hour that is 11 days
    // exactly, the midnight after the first logged hours. A start exactly at midnight also gives
    // the following midnight.
    const std::int64_t firstDay = (header->start + 86400) / 86400 * 86400;
    // A 40-byte selection record: the identity from byte 0 and the file name from byte 8, each
    // left with a zero byte after it, and the time as a little-endian 32-bit value at byte 28.
    std::vector<std::uint8_t> selection(40, 0);
    std::memcpy(selection.data(), "0002002", 7);
    std::memcpy(selection.data() + 8, "A0001001.01H", 12);
    // 8 * 3600 + 1800 = 30600 seconds after that midnight, which is 08:30.
    vt::le::PutI32(selection, 28, static_cast<std::int32_t>(firstDay + 8 * 3600 + 1800));
    // The dialog finds the selection under this name in the data folder it is given.
    vt_test::WriteFile(data + "/profile.exp", selection);

    CDataProfileImportDlg dlg(model, &images_, 0);
    dlg.SetDataFolder(data.c_str());
    dlg.SetPickerFactory(editor::WxPickerFactory());
    float shownMaximum = 0.0f;
    // Called for both dialogs, the import dialog and the offsets dialog shown from it, which is
    // told apart by its fixed-mode radio button.
    ui_.check = [&](vt::CDialogViewWx& view) {
        if (view.HasControl(CProfileOffsetsDlg::kFixedRadio)) {
            // The offsets: the summary of the imported range, fixed mode first.
            EXPECT_TRUE(view.GetCheck(CProfileOffsetsDlg::kFixedRadio));
            EXPECT_FALSE(view.IsEnabled(CProfileOffsetsDlg::kUpperPercentEdit));
            // The maximum the offsets dialog shows is kept to work out the bands expected below.
            shownMaximum = std::stof(view.GetText(CProfileOffsetsDlg::kActualMaxText));
            Click(view, vt::kIdOk);
            return;
        }
        EXPECT_EQ(view.GetText(CDataProfileImportDlg::kIdentityEdit), "0002002");
        EXPECT_EQ(view.GetText(CDataProfileImportDlg::kFileNameEdit), "A0001001.01H");
        // The reference import further down passes a length of 2 and day type 3 for what these two
        // choices are expected to give.
        Choose(view, CDataProfileImportDlg::kLengthList, 1);
        Choose(view, CDataProfileImportDlg::kFirstDayList, 3);
        auto* days = dynamic_cast<wxBitmapComboBox*>(view.Control(CDataProfileImportDlg::kFirstDayList));
        // Seven entries, one for each day type.
        EXPECT_EQ(days->GetCount(), 7u);
        EXPECT_TRUE(days->GetItemBitmap(0).IsOk()) << "the weekdays show their picture";
        vt_test::SmokeTestDialog(view.Dialog(), "res/profile_import_dlg.xrc", "profile_import");
        Click(view, vt::kIdOk);
    };
    ASSERT_EQ(dlg.DoModal(nullptr), vt::kIdOk);
    // No message box was raised on the way.
    EXPECT_TRUE(ui_.boxes.empty());

    // What the day types hold: the logged hours of the two days after the picked 08:30,
    // the bands a tenth of the maximum below and above them.
    CAlarmConfig plain;
    plain.ApplyLoggerType(12, 0);
    plain.SetSite("0002", "River District", "002", "Industrial Estate");
    // The same two days imported with no offsets give the plain logged values, against which the
    // banded profiles are compared.
    ASSERT_GT(
        ImportProfilesFromSiteData(plain, 0, "0002002", "A0001001.01H", firstDay + 86400, 2, 3, data.c_str()),
        0);
    ASSERT_GT(shownMaximum, 0.0f);
    // With a shown maximum of 50, for example, the bands lie 5 below and 5 above each logged
    // value.
    const float offset = 0.1f * shownMaximum;
    for (int dayType : {3, 4}) {
        for (int h = 0; h < 24; ++h) {
            const float logged = plain.GetLowerProfile(dayType, 0)[h];
            EXPECT_NEAR(model.GetLowerProfile(dayType, 0)[h], logged - offset, 1e-3f) << dayType << " " << h;
            EXPECT_NEAR(model.GetUpperProfile(dayType, 0)[h], logged + offset, 1e-3f) << dayType << " " << h;
        }
    }
    // Day type 5 lies past the two imported day types and keeps its zero.
    EXPECT_EQ(model.GetUpperProfile(5, 0)[0], 0.0f) << "only two day types";
}

TEST_F(ProfileImportGui, ImportATabSeparatedFileThroughBothSteps) {
    // A header row and 24 data rows: row h holds h, 10 + h with .5, and 40 + h, tab-separated.
    std::string text = "hour\tflow\tpressure\n";
    for (int h = 0; h < 24; ++h)
        text += std::to_string(h) + "\t" + std::to_string(10 + h) + ".5\t" + std::to_string(40 + h) + "\n";
    const std::string path = folder_ / "levels.txt";
    vt_test::WriteFile(path, text);

    CAlarmConfig model;
    model.ApplyLoggerType(12, 0);
    // The last argument is the channel that the profiles checked at the end are read from.
    CAsciiImportWizardDlg dlg(model, &images_, path, 2);
    ui_.check = [&](vt::CDialogViewWx& view) {
        auto* preview = dynamic_cast<wxListCtrl*>(view.Control(CAsciiImportFormatPage::kPreviewList));
        ASSERT_NE(preview, nullptr);
        // 25 preview rows: the header and the 24 data rows; row 1 is hour 0, shown with its tabs
        // as spaces.
        EXPECT_EQ(preview->GetItemCount(), 25);
        EXPECT_EQ(preview->GetItemText(1, 1), "0 10.5 40");
        EXPECT_FALSE(view.IsShown(CAsciiImportColumnPage::kPanel));
        vt_test::SmokeTestDialog(view.Dialog(), "res/ascii_profile_dlg.xrc", "ascii_import_step1");
        // Starting at row 1 skips the header, so the second step has 24 rows.
        Choose(view, CAsciiImportFormatPage::kStartRowList, 1);
        // Next changes the page inside the same dialog, so this callback goes on to drive step 2.
        Click(view, CAsciiImportWizardDlg::kNextButton);

        EXPECT_FALSE(view.IsShown(CAsciiImportFormatPage::kPanel));
        EXPECT_TRUE(view.IsShown(CAsciiImportColumnPage::kPanel));
        EXPECT_EQ(view.GetText(CAsciiImportWizardDlg::kNextButton), "Finish");
        auto* formatted = dynamic_cast<wxListCtrl*>(view.Control(CAsciiImportColumnPage::kFormattedList));
        EXPECT_EQ(formatted->GetColumnCount(), 3);
        EXPECT_EQ(formatted->GetItemCount(), 24);
        // Row 23's third column is 40 + 23 = 63.
        EXPECT_EQ(formatted->GetItemText(23, 2), "63");
        // Column 1 is the flow values, put into day type 1 and band 1; the expectations show band
        // 1 is the upper profile, with hour 0 at 10.5 and hour 23 at 33.5.
        Choose(view, CAsciiImportColumnPage::kColumnList, 1);
        Choose(view, CAsciiImportColumnPage::kFirstDayList, 1);
        Choose(view, CAsciiImportColumnPage::kBandList, 1);
        // On the last page the button reads Finish, and this click ends the wizard with OK.
        Click(view, CAsciiImportWizardDlg::kNextButton);
    };
    ASSERT_EQ(dlg.DoModal(nullptr), vt::kIdOk);
    EXPECT_EQ(model.GetUpperProfile(1, 2)[0], 10.5f);
    EXPECT_EQ(model.GetUpperProfile(1, 2)[23], 33.5f);
    // Only the chosen band is written; the lower profile keeps its zero.
    EXPECT_EQ(model.GetLowerProfile(1, 2)[0], 0.0f);
}

// One screenshot a run: a dialog shot a second time in the same process keeps its first picture.
TEST_F(ProfileImportGui, AsciiWizardSecondStep) {
    const std::string path = folder_ / "levels.csv";
    vt_test::WriteFile(path, std::string("date;flow;pressure\n01/01;12.5;40\n01/01;13.25;41\n"));
    CAlarmConfig model;
    model.ApplyLoggerType(14, 0);
    CAsciiImportWizardDlg dlg(model, &images_, path, 0);
    ui_.check = [&](vt::CDialogViewWx& view) {
        // The delimited mode enables the delimiter edit.
        Click(view, CAsciiImportFormatPage::kDelimitedRadio);
        EXPECT_TRUE(view.IsEnabled(CAsciiImportFormatPage::kDelimiterEdit));
        view.SetText(CAsciiImportFormatPage::kDelimiterEdit, ";");
        Click(view, CAsciiImportWizardDlg::kNextButton);
        // Split on ';', the three header fields become three columns.
        EXPECT_EQ(view.GetText(vt::kDialogCaption), "ASCII Import - Step 2 of 2");
        EXPECT_EQ(view.GetItemCount(CAsciiImportColumnPage::kColumnList), 3);
        EXPECT_TRUE(view.IsShown(CAsciiImportColumnPage::kBandList));
        // The events are pumped so the page is painted before it is captured.
        vt_test::PumpEvents(50);
        EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "ascii_import_step2"));
        Click(view, vt::kIdCancel);
    };
    // Cancel ends the modal loop with the cancel id.
    EXPECT_EQ(dlg.DoModal(nullptr), vt::kIdCancel);
}

TEST_F(ProfileImportGui, AsciiFileChooserListsFilesWithoutADot) {
    // Text files of numbers are often named without an extension: the chooser's pattern for
    // every file must show them (GTK's "*.*" asks for a dot).
    CAlarmConfig model;
    model.ApplyLoggerType(12, 0);
    // The actions are built without a parent window, so the chooser opens on its own.
    const editor::ProfilePageActions actions = editor::MakeProfileImportActionsWx(model, &images_, nullptr);
    ASSERT_TRUE(actions.chooseAsciiFile);
    // The chooser is a native dialog: the modal hook meets it as it opens, and a timer in its
    // modal loop cancels it.
    struct Chooser final : wxModalDialogHook, wxTimer {
        wxFileDialog* dialog = nullptr;
        wxString wildcard;
        int Enter(wxDialog* d) override {
            dialog = dynamic_cast<wxFileDialog*>(d);
            if (dialog != nullptr) wildcard = dialog->GetWildcard();
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
        void Notify() override {
            // A tick that comes before the dialog is modal does nothing and waits for the next.
            if (dialog == nullptr || !dialog->IsModal()) return;
            Stop();
            dialog->EndModal(wxID_CANCEL);
        }
    } chooser;
    // The hook and the timer must be live before the chooser opens and are stopped and removed
    // after it so that neither outlives this local object.
    chooser.Register();
    chooser.Start(50);
    EXPECT_EQ(actions.chooseAsciiFile(), std::nullopt) << "cancelled";
    chooser.Stop();
    chooser.Unregister();
    ASSERT_NE(chooser.dialog, nullptr);
    // A name with no dot must match the wildcard, and one with an extension too.
    EXPECT_TRUE(wxMatchWild(chooser.wildcard, "PROFILE")) << chooser.wildcard;
    EXPECT_TRUE(wxMatchWild(chooser.wildcard, "week.txt")) << chooser.wildcard;
}

TEST_F(ProfileImportGui, OffsetsTemplateAndModes) {
    // The expected texts work out from 10 and 200 with a band of a tenth of 200: the fixed upper
    // offset is 20, the lower minimum 10 - 20 = -10, in percentage mode the upper maximum 200 *
    // 1.1 = 220, and ApplyUpper(50) gives 50 * 1.1 = 55.
    CProfileOffsetsDlg dlg(10.0f, 200.0f);
    ui_.check = [&](vt::CDialogViewWx& view) {
        EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kUpperFixedEdit), "20.000000");
        EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kLowerMinText), "-10.000000");
        Click(view, CProfileOffsetsDlg::kPercentRadio);
        // Percentage mode disables the fixed edits and enables the percent ones.
        EXPECT_FALSE(view.IsEnabled(CProfileOffsetsDlg::kUpperFixedEdit));
        EXPECT_TRUE(view.IsEnabled(CProfileOffsetsDlg::kUpperPercentEdit));
        EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kUpperMaxText), "220.000000");
        vt_test::SmokeTestDialog(view.Dialog(), "res/profile_offsets_dlg.xrc", "profile_offsets");
        Click(view, vt::kIdOk);
    };
    ASSERT_EQ(dlg.DoModal(nullptr), vt::kIdOk);
    // The mode chosen in the dialog is kept after it closes.
    EXPECT_EQ(dlg.Mode(), CProfileOffsetsDlg::OffsetMode::Percentage);
    EXPECT_FLOAT_EQ(dlg.ApplyUpper(50.0f), 55.0f);
}

}  // namespace
