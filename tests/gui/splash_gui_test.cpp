// The splash, logon, About and support dialogs for real under Xvfb: the smoke test of each
// template with its words, the masked password edit, and screenshots for a reviewer.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>

#include "platform/services.h"
#include "shell/splash_dialog.h"
#include "suite/dialog_view_wx.h"
#include "suite/hyperlink_ctrl.h"
#include "suite/password_file.h"
#include "suite/shared_helpers.h"
#include "suite/user_session.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"

// After the others: it brings in Xlib.
#include "gui/real_box_ui.h"

namespace {

// Fixture for the splash, About and support dialogs. It gives them a word table holding every text
// they look up by number, points the program's globals at this test's table and session, and
// routes dialogs to a ShowingUi.
class SplashGui : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is sized to 800 before any word is set, which is above the largest number used
        // here (626).
        vt_test::SizeEmptyTable(words, 800);
        const std::pair<int, const char*> texts[] = {
            {89, "Tolvex Systems - water network loggers"},
            {92, "Logon name:"},
            {93, "Password:"},
            {94, "Logon path:"},
            {535, "The password is not correct."},
            {109, "Technical Support"},
            {621, "Web:"},
            {622, "E-mail:"},
            {623, "Sales:"},
            {624, "https://example.org/support"},
            {625, "support@example.org"},
            {626, "sales@example.org"},
        };
        // The length passed is the text's byte count without the terminator; "Password:" passes 9.
        for (auto [n, t] : texts) words.SetWord(t, static_cast<int>(std::string(t).size()), n);
        // The globals point at members of this fixture, so TearDown resets them before those
        // members are destroyed.
        g_wordTable = &words;
        g_userSession = &session;
    }
    void TearDown() override {
        g_wordTable = nullptr;
        g_userSession = nullptr;
    }
    // The password file with one user, in the folder the logon reads.
    bool WriteOneUser(const char* name, const char* password) {
        // Only the name and password are set; every other field of the single entry keeps its
        // default.
        std::vector<password_file::UserEntry> users(1);
        users[0].name = name;
        users[0].password = password;
        // The count of 1 matches the single entry. kMinRounds keeps the hashing short because the
        // dialogs are under test, not the hash. The bool result goes straight to the callers'
        // ASSERT.
        return password_file::WritePasswordFile(folder / "corvane.pwd", 1,
                                                std::span<const password_file::UserEntry>(users),
                                                password_file::kMinRounds);
    }
    // Members are built in declaration order, so ui exists before services takes its address. In
    // reverse order, services is torn down first.
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    CWordTable words;
    CUserSession session;
    vt_test::ShowingUi ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
};

// The check runs while the logon is shown. It fills both edits around the smoke test, clicks OK,
// and the run must end with OK and "ann" logged on.
TEST_F(SplashGui, LogonTemplateAndMaskedPassword) {
    ASSERT_TRUE(WriteOneUser("ann", "secret"));
    CSplashDlg dlg("Tolvex", "Vantrel", "V4.84", session);
    dlg.SetLogonPath(folder.Path().string());
    ui.check = [](vt::CDialogViewWx& view) {
        auto* password = dynamic_cast<wxTextCtrl*>(view.Control(CSplashDlg::kPasswordEdit));
        ASSERT_NE(password, nullptr);
        // Masking is the wxTE_PASSWORD style on the edit, so the style flag is what is checked.
        EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD)) << "the password is masked";
        EXPECT_TRUE(view.IsShown(vt::kIdOk));
        EXPECT_EQ(view.GetText(CSplashDlg::kNameLabel), "Logon name:");
        view.SetText(CSplashDlg::kNameEdit, "ann");
        // The smoke test sees the dialog with the name typed and the password still empty.
        vt_test::SmokeTestDialog(view.Dialog(), "res/splash_dlg.xrc", "splash_logon");
        view.SetText(CSplashDlg::kPasswordEdit, "secret");
        // The click is delivered straight to the OK button's handler as a wxID_OK button event.
        // PumpEvents then lets the dialog finish closing before the check returns.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        view.Control(vt::kIdOk)->GetEventHandler()->ProcessEvent(ok);
        vt_test::PumpEvents();
    };
    // The logon is only accepted if "secret" matches the password file written above for "ann".
    EXPECT_EQ(dlg.RunStartup(nullptr), vt::kIdOk);
    EXPECT_STREQ(session.GetUserName(), "ann");
}

// A wrong password is told in the program's own error box: the user reads the message under
// the title that every other error box of the program carries, and the logon stays open.
TEST_F(SplashGui, AWrongPasswordIsToldUnderTheTitleOfTheProgramsErrorBoxes) {
    ASSERT_TRUE(WriteOneUser("ann", "secret"));
    // Two UIs are used here. RealBoxUi shows message boxes for real and hands each dialog to
    // `dialogs`, whose check drives the logon.
    vt_test::ShowingUi dialogs;
    vt_test::RealBoxUi boxes([&](void* owner, vt::CDialogLogic& d) { return dialogs.RunDialog(owner, d); });
    vt::ScopedServices real{nullptr, nullptr, &boxes};
    // One screen name for each of the two boxes this test expects, in the order they appear.
    boxes.screenNames = {"error_box", "logon_wrong_password"};
    // Another failure of the program, as every error box shows it.
    ShowErrorBox(nullptr, "%s", "The logger did not answer.");

    CSplashDlg dlg("Tolvex", "Vantrel", "V4.84", session);
    dlg.SetLogonPath(folder.Path().string());
    dialogs.check = [](vt::CDialogViewWx& view) {
        view.SetText(CSplashDlg::kNameEdit, "ann");
        // "Secret" differs from the stored "secret" only in case, so the logon must refuse it.
        view.SetText(CSplashDlg::kPasswordEdit, "Secret");
        // OK comes first and must leave the logon open behind the error box. Cancel then ends it,
        // which is why RunStartup returns kIdCancel.
        for (const int button : {vt::kIdOk, vt::kIdCancel}) {
            wxCommandEvent click(wxEVT_BUTTON, button == vt::kIdOk ? wxID_OK : wxID_CANCEL);
            view.Control(button)->GetEventHandler()->ProcessEvent(click);
            vt_test::PumpEvents();
            if (button == vt::kIdOk) {
                EXPECT_FALSE(view.EndedWith()) << "the logon stays after the message";
            }
        }
    };
    EXPECT_EQ(dlg.RunStartup(nullptr), vt::kIdCancel);

    // Exactly two boxes are seen: the one raised before the logon, and the logon's own.
    ASSERT_EQ(boxes.Seen().size(), 2u);
    const vt_test::RealBoxUi::SeenBox& other = boxes.Seen()[0];
    const vt_test::RealBoxUi::SeenBox& logon = boxes.Seen()[1];
    EXPECT_FALSE(other.title.empty());
    EXPECT_EQ(logon.title, other.title);
    EXPECT_TRUE(logon.titleListed) << "the window list shows the box by its title";
    EXPECT_EQ(logon.text, "The password is not correct.");
    EXPECT_EQ(logon.buttons, std::vector<std::string>{"OK"});
    // GetUserName gives nullptr while no user is logged on.
    EXPECT_EQ(session.GetUserName(), nullptr) << "nobody is logged on";
}

// In About mode the version lines fill the version edit. They are the folder path, a blank line,
// and two libraries with versions, all added before the dialog is shown.
TEST_F(SplashGui, AboutBoxTemplate) {
    CSplashDlg dlg("Tolvex", "Vantrel", "V4.84", session);
    dlg.SetAboutMode();
    dlg.AddVersionLine(folder.Path().string(), std::nullopt);
    dlg.AddVersionLine(" ", std::nullopt);
    dlg.AddVersionLine("Ambrel.DLL", "1.0");
    dlg.AddVersionLine("Tarrow.DLL", "1.0");
    ui.check = [](vt::CDialogViewWx& view) {
        EXPECT_TRUE(view.IsShown(CSplashDlg::kVersionEdit));
        vt_test::SmokeTestDialog(view.Dialog(), "res/splash_dlg.xrc", "about");
    };
    // The dialog is run through the UI services, so the fixture's ShowingUi shows it and runs the
    // check.
    vt::Ui().RunDialog(nullptr, dlg);
}

// Pixels of `shot` within `area` that `match` accepts.
template <class Match>
int CountPixels(const wxImage& shot, const wxRect& area, Match match) {
    // The loops clamp the area to the image. For a rect at x=-1, 120 wide, GetRight is 118, so
    // columns run from 0 to 118.
    int n = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.GetBottom() + 1, shot.GetHeight()); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.GetRight() + 1, shot.GetWidth()); ++x)
            if (match(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y))) ++n;
    return n;
}

// The suite's picture may be larger than the place the dialog keeps for it: the three title
// lines stay readable beside it, in the About box and the splash alike.
TEST_F(SplashGui, AllThreeTitleLinesShowBesideALargePicture) {
    // A plain blue 360 by 140 picture, so the blue matcher picks out picture pixels and nothing
    // else. It is saved by relative name into the working folder.
    wxImage picture(360, 140);
    picture.SetRGB(wxRect(0, 0, 360, 140), 0, 0, 255);
    ASSERT_TRUE(picture.SaveFile("splash.bmp", wxBITMAP_TYPE_BMP));
    // The same checks run once in About mode and once as the start-up splash.
    for (const bool about : {true, false}) {
        SCOPED_TRACE(about ? "about" : "splash");
        CSplashDlg dlg("Alarm Programming", "Vantrel", "V4.84", session);
        if (about) dlg.SetAboutMode();
        ui.check = [&](vt::CDialogViewWx& view) {
            const wxImage shot = vt_test::GrabWindow(view.Dialog());
            // The title anchor's left edge splits the shot: the titles lie to its right and the
            // picture to its left.
            const int x = view.Control(CSplashDlg::kTitleAnchor)->GetPosition().x;
            auto dark = [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; };
            auto blue = [](int r, int g, int b) { return r < 60 && g < 60 && b > 180; };
            // Line 2 in its 18-pixel font from row 35, line 3 in its 16-pixel font from row 55.
            EXPECT_GT(CountPixels(shot, wxRect(x - 1, 35, 120, 18), dark), 20) << "the program's name";
            // More than 20 dark pixels in a band means text was drawn there.
            EXPECT_GT(CountPixels(shot, wxRect(x - 1, 55, 120, 16), dark), 20) << "the version";
            // The band checked starts one pixel left of the anchor, spans the top 80 rows, and
            // must contain no blue at all.
            EXPECT_EQ(CountPixels(shot, wxRect(x - 1, 0, shot.GetWidth() - x, 80), blue), 0)
                << "the picture covers the title";
            EXPECT_GT(CountPixels(shot, wxRect(0, 0, x, shot.GetHeight()), blue), 0) << "the picture shows";
            EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), about ? "about_picture" : "splash_picture"));
        };
        // About mode runs as an ordinary dialog; the splash runs through the start-up path.
        if (about)
            vt::Ui().RunDialog(nullptr, dlg);
        else
            dlg.RunStartup(nullptr);
    }
}

TEST_F(SplashGui, TechnicalSupportTemplate) {
    // The support text file is written into the scratch folder before the dialog is built.
    vt_test::WriteFile(folder / "techsprt.txt",
                       std::string("Call the support desk on weekdays.\nWe answer within a day.\n"));
    CTechSupportDlg dlg;
    ui.check = [](vt::CDialogViewWx& view) {
        // Control 1048 must be a hyperlink. Its URL is word 625 prefixed with "mailto:", and its
        // text is the word alone.
        auto* mail = dynamic_cast<CHyperLink*>(view.Control(1048));
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->GetURL(), "mailto:support@example.org");
        EXPECT_EQ(view.GetText(1048), "support@example.org");
        vt_test::SmokeTestDialog(view.Dialog(), "res/tech_support_dlg.xrc", "tech_support");
    };
    vt::Ui().RunDialog(nullptr, dlg);
}

}  // namespace
