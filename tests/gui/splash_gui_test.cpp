// The splash, logon, About and support dialogs for real under Xvfb: the smoke test of each
// template with its words, the masked password edit, and screenshots for a reviewer.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <functional>

#include "platform/services.h"
#include "shell/splash_dialog.h"
#include "suite/dialog_view_wx.h"
#include "suite/hyperlink_ctrl.h"
#include "suite/password_file.h"
#include "suite/user_session.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"

namespace {

class SplashGui : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words, 800);
        const std::pair<int, const char*> texts[] = {
            {89, "Tolvex Systems - water network loggers"},
            {92, "Logon name:"},
            {93, "Password:"},
            {94, "Logon path:"},
            {109, "Technical Support"},
            {621, "Web:"},
            {622, "E-mail:"},
            {623, "Sales:"},
            {624, "https://example.org/support"},
            {625, "support@example.org"},
            {626, "sales@example.org"},
        };
        for (auto [n, t] : texts) words.SetWord(t, static_cast<int>(std::string(t).size()), n);
        g_wordTable = &words;
        g_userSession = &session;
    }
    void TearDown() override {
        g_wordTable = nullptr;
        g_userSession = nullptr;
    }
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    CWordTable words;
    CUserSession session;
    vt_test::ShowingUi ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
};

TEST_F(SplashGui, LogonTemplateAndMaskedPassword) {
    std::vector<password_file::UserEntry> users(1);
    users[0].name = "ann";
    users[0].password = "secret";
    ASSERT_TRUE(password_file::WritePasswordFile(folder / "corvane.pwd", 1,
                                                 std::span<const password_file::UserEntry>(users),
                                                 password_file::kMinRounds));
    CSplashDlg dlg("Tolvex", "Vantrel", "V4.84", session);
    dlg.SetLogonPath(folder.Path().string());
    ui.check = [](vt::CDialogViewWx& view) {
        auto* password = dynamic_cast<wxTextCtrl*>(view.Control(CSplashDlg::kPasswordEdit));
        ASSERT_NE(password, nullptr);
        EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD)) << "the password is masked";
        EXPECT_TRUE(view.IsShown(vt::kIdOk));
        EXPECT_EQ(view.GetText(CSplashDlg::kNameLabel), "Logon name:");
        view.SetText(CSplashDlg::kNameEdit, "ann");
        vt_test::SmokeTestDialog(view.Dialog(), "res/splash_dlg.xrc", "splash_logon");
        view.SetText(CSplashDlg::kPasswordEdit, "secret");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        view.Control(vt::kIdOk)->GetEventHandler()->ProcessEvent(ok);
        vt_test::PumpEvents();
    };
    EXPECT_EQ(dlg.RunStartup(nullptr), vt::kIdOk);
    EXPECT_STREQ(session.GetUserName(), "ann");
}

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
    vt::Ui().RunDialog(nullptr, dlg);
}

TEST_F(SplashGui, TechnicalSupportTemplate) {
    vt_test::WriteFile(folder / "techsprt.txt",
                       std::string("Call the support desk on weekdays.\nWe answer within a day.\n"));
    CTechSupportDlg dlg;
    ui.check = [](vt::CDialogViewWx& view) {
        auto* mail = dynamic_cast<CHyperLink*>(view.Control(1048));
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->GetURL(), "mailto:support@example.org");
        EXPECT_EQ(view.GetText(1048), "support@example.org");
        vt_test::SmokeTestDialog(view.Dialog(), "res/tech_support_dlg.xrc", "tech_support");
    };
    vt::Ui().RunDialog(nullptr, dlg);
}

}  // namespace
