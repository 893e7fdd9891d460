// The splash, logon and About dialog and the support dialog, driven headless through the fake
// view: the splash closes by itself, the logon checks the typed password against the password
// file's hash and never shows it, the command line logs on, the About box lists its versions.
#include "shell/splash_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/services.h"
#include "suite/password_file.h"
#include "suite/shared_helpers.h"
#include "suite/user_session.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::FakeDialogView;

constexpr const char* kSecret = "s3cret pass";

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words, 800);
        for (int w : {89, 92, 93, 94, 109, 535, 536, 537, 538, 539, 540, 621, 624, 625}) {
            std::string text = "word " + std::to_string(w);
            words.SetWord(text.c_str(), static_cast<int>(text.size()), w);
        }
        g_wordTable = &words;
        g_userSession = &session;
        WritePasswords(1);
        ui.SetDialogHandler([this](void*, vt::CDialogLogic& d) {
            vt::InitialiseDialog(d, view, g_wordTable);
            if (script) script(d);
            return view.Ended().value_or(-1);
        });
    }
    void TearDown() override {
        g_wordTable = nullptr;
        g_userSession = nullptr;
    }
    void WritePasswords(std::int32_t logonFlag) {
        password_file::UserEntry ann;
        ann.name = "ann";
        ann.text1 = "Ann Smith";
        ann.password = kSecret;
        ann.userNumber = 7;
        ann.userClass = 3;
        password_file::UserEntry longName = ann;
        longName.name = std::string(41, 'n');
        longName.userNumber = 9;
        std::vector<password_file::UserEntry> users{ann, longName};
        // The least count the logon takes: these tests are about the logon's steps, not the hash.
        ASSERT_TRUE(password_file::WritePasswordFile(folder / "corvane.pwd", logonFlag,
                                                     std::span<const password_file::UserEntry>(users),
                                                     password_file::kMinRounds));
    }
    CSplashDlg Startup() {
        CSplashDlg dlg("Tolvex", "Vantrel", "V4.84", session);
        dlg.SetLogonPath(folder.Path().string());
        return dlg;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : ui.Boxes()) out.push_back(b.text);
        return out;
    }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    CWordTable words;
    CUserSession session;
    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    FakeDialogView view = FakeDialogView::FromTemplate("splash_dlg.xrc");
    std::function<void(vt::CDialogLogic&)> script;
};

TEST_F(SplashTest, WithoutALogonTheSplashClosesByItself) {
    WritePasswords(0);
    for (int millis : {CSplashDlg::kDefaultCloseMillis, CSplashDlg::kShortCloseMillis}) {
        view = FakeDialogView::FromTemplate("splash_dlg.xrc");
        CSplashDlg dlg = Startup();
        dlg.SetCloseTime(millis);
        script = [&](vt::CDialogLogic& d) {
            EXPECT_EQ(view.timers, (std::map<int, int>{{CSplashDlg::kCloseTimer, millis}}));
            d.OnTimer(view, CSplashDlg::kCloseTimer);
        };
        EXPECT_EQ(dlg.RunStartup(nullptr), vt::kIdOk);
        EXPECT_FALSE(dlg.IsLogonAsked());
        EXPECT_EQ(session.GetLogonRequired(), 0);
        for (int c :
             std::vector<int>{CSplashDlg::kNameLabel, CSplashDlg::kPathLabel, vt::kIdOk,
                              CSplashDlg::kNameEdit, CSplashDlg::kVersionEdit, CSplashDlg::kAnimation})
            EXPECT_FALSE(view.IsShown(c)) << c;
        EXPECT_EQ(view.GetText(CSplashDlg::kFooter), "word 89");
    }
    // Cancel on the plain splash lets the start-up go on.
    view = FakeDialogView::FromTemplate("splash_dlg.xrc");
    CSplashDlg dlg = Startup();
    script = [&](vt::CDialogLogic& d) { d.OnCancel(view); };
    EXPECT_EQ(dlg.RunStartup(nullptr), vt::kIdOk);
}

TEST_F(SplashTest, TheLogonChecksThePasswordAndKeepsTheDialogOnEveryFailure) {
    // A logon failure is told in the box every other failure of the program is told in.
    ShowErrorBox(nullptr, "%s", "another failure");
    ASSERT_EQ(ui.Boxes().size(), 1u);
    const vt::FakeUiServices::Box errorBox = ui.Boxes()[0];
    ASSERT_FALSE(errorBox.caption.empty());
    ui.Clear();
    CSplashDlg dlg = Startup();
    script = [&](vt::CDialogLogic& d) {
        EXPECT_TRUE(view.IsShown(vt::kIdOk));
        EXPECT_EQ(view.defaultButton, vt::kIdOk);
        EXPECT_EQ(view.focus, CSplashDlg::kNameEdit);
        EXPECT_EQ(view.GetText(CSplashDlg::kNameLabel), "word 92");
        EXPECT_TRUE(view.timers.empty()) << "a logon does not close by itself";
        const struct {
            const char* name;
            const char* password;
            const char* message;  // null: nothing happens
        } attempts[] = {
            {"", kSecret, nullptr},
            {"ann", "", nullptr},
            {"ann", "S3cret pass", "word 535"},
            {"bob", kSecret, "word 536"},
        };
        for (const auto& a : attempts) {
            ui.Clear();
            view.Type(CSplashDlg::kNameEdit, a.name);
            view.Type(CSplashDlg::kPasswordEdit, a.password);
            d.OnOK(view);
            EXPECT_EQ(BoxTexts(),
                      a.message ? std::vector<std::string>{a.message} : std::vector<std::string>{})
                << a.name << "/" << a.password;
            EXPECT_FALSE(view.Ended());
            for (const auto& box : ui.Boxes()) {
                EXPECT_EQ(box.caption, errorBox.caption) << box.text;
                EXPECT_EQ(box.icon, errorBox.icon) << box.text;
                EXPECT_EQ(box.buttons, errorBox.buttons) << box.text;
            }
        }
        view.Type(CSplashDlg::kNameEdit, "ann");
        view.Type(CSplashDlg::kPasswordEdit, kSecret);
        d.OnOK(view);
    };
    EXPECT_EQ(dlg.RunStartup(nullptr), vt::kIdOk);
    EXPECT_TRUE(dlg.IsLogonAsked());
    EXPECT_EQ(dlg.GetUserNumber(), 7);
    EXPECT_EQ(dlg.GetLogonPath(), folder.Path().string());
    EXPECT_STREQ(session.GetUserName(), "ann");
    EXPECT_STREQ(session.GetPassword(), kSecret) << "kept to pass on to the suite's programs";
    EXPECT_STREQ(session.GetUserText1(), "Ann Smith");
    EXPECT_EQ(session.GetUserClass(), 3);
}

TEST_F(SplashTest, ThePasswordIsNeverShownOutsideItsMaskedEdit) {
    CSplashDlg dlg = Startup();
    dlg.SetCommandLine({"vantrel", "username=ann", std::string("password=") + kSecret + "x"});
    script = [&](vt::CDialogLogic&) {};
    dlg.RunStartup(nullptr);
    EXPECT_EQ(view.At(CSplashDlg::kPasswordEdit).xrcClass, "wxTextCtrl");
    for (const auto& [number, control] : view.Controls())
        if (number != CSplashDlg::kPasswordEdit) {
            EXPECT_EQ(control.text.find(kSecret), std::string::npos) << number;
        }
    for (const auto& b : ui.Boxes()) EXPECT_EQ(b.text.find(kSecret), std::string::npos);
    EXPECT_EQ(ui.Boxes().size(), 2u);
}

TEST_F(SplashTest, TheCommandLineLogsOnAndAWrongPasswordIsToldTwice) {
    CSplashDlg right = Startup();
    right.SetCommandLine({"vantrel", "other", "username=ann", std::string("password=") + kSecret});
    script = nullptr;
    EXPECT_EQ(right.RunStartup(nullptr), vt::kIdOk) << "ended from the initialisation";
    EXPECT_TRUE(ui.Boxes().empty());

    view = FakeDialogView::FromTemplate("splash_dlg.xrc");
    CUserSession fresh;
    g_userSession = &fresh;
    CSplashDlg wrong("a", "b", "c", fresh);
    wrong.SetLogonPath(folder.Path().string());
    wrong.SetCommandLine({"vantrel", "username=ann", "password=nope"});
    script = [&](vt::CDialogLogic& d) { d.OnCancel(view); };
    EXPECT_EQ(wrong.RunStartup(nullptr), vt::kIdCancel) << "Cancel on the logon ends the program";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"word 535", "word 535"}));
}

TEST_F(SplashTest, ALongNameReachesThePasswordFileAsItsFirst41Characters) {
    CSplashDlg dlg = Startup();
    script = [&](vt::CDialogLogic& d) {
        EXPECT_EQ(view.At(CSplashDlg::kNameEdit).limit, CSplashDlg::kNameLimit);
        view.Type(CSplashDlg::kNameEdit, std::string(45, 'n'));
        view.Type(CSplashDlg::kPasswordEdit, kSecret);
        d.OnOK(view);
    };
    EXPECT_EQ(dlg.RunStartup(nullptr), vt::kIdOk);
    EXPECT_EQ(dlg.GetUserNumber(), 9);
}

TEST_F(SplashTest, WithoutAPasswordFileTheLogonSaysSo) {
    std::filesystem::remove(folder / "corvane.pwd");
    CSplashDlg dlg = Startup();
    script = [&](vt::CDialogLogic& d) {
        view.Type(CSplashDlg::kNameEdit, "ann");
        view.Type(CSplashDlg::kPasswordEdit, kSecret);
        d.OnOK(view);
        d.OnCancel(view);
    };
    EXPECT_EQ(dlg.RunStartup(nullptr), vt::kIdCancel);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"word 540"});
}

TEST_F(SplashTest, TheAboutBoxListsItsVersionLinesAndPaintsTheTitles) {
    CSplashDlg dlg("Tolvex", "Vantrel", "V4.84", session);
    dlg.SetAboutMode();
    dlg.AddVersionLine("/suite", std::nullopt);
    dlg.AddVersionLine(" ", std::nullopt);
    dlg.AddVersionLine("Ambrel.DLL", "1.0");
    dlg.AddVersionLine("Tarrow.DLL", "2.0");
    view.pictures = {CSplashDlg::kPicture};
    EXPECT_TRUE(vt::InitialiseDialog(dlg, view, &words));
    EXPECT_TRUE(view.IsShown(CSplashDlg::kVersionEdit));
    EXPECT_EQ(view.GetText(CSplashDlg::kVersionEdit),
              "/suite\r\n \r\nAmbrel.DLL\t1.0\r\nTarrow.DLL\t2.0\r\n");
    EXPECT_FALSE(view.IsShown(CSplashDlg::kPictureFrame)) << "the picture takes the frame's place";
    EXPECT_FALSE(view.IsShown(CSplashDlg::kNameEdit));
    dlg.OnCancel(view);
    EXPECT_EQ(view.Ended(), vt::kIdOk);

    vt_test::FakePainter painter;
    dlg.OnPaint(view, painter);
    const int x = view.GetControlRect(CSplashDlg::kTitleAnchor).x;
    ASSERT_EQ(painter.texts.size(), 4u);
    EXPECT_EQ(painter.texts[0].x, x);
    EXPECT_EQ(painter.texts[0].colour, (vt::Rgb{255, 255, 255}));
    EXPECT_EQ(painter.texts[1].x, x - 1);
    EXPECT_EQ(painter.texts[3].y, 55);
    EXPECT_EQ(painter.texts[3].text, "V4.84");
    ASSERT_EQ(painter.pictures.size(), 1u);
    EXPECT_EQ(painter.pictures[0].x, view.GetControlRect(CSplashDlg::kPictureFrame).x + 16);
}

TEST_F(SplashTest, TheSupportDialogReadsItsTextAndLinks) {
    vt_test::WriteFile(folder / "techsprt.txt",
                       std::string("Call us.\r\nLine two\n") + std::string(300, 'x'));
    CTechSupportDlg dlg;
    auto support = FakeDialogView::FromTemplate("tech_support_dlg.xrc");
    vt::InitialiseDialog(dlg, support, &words);
    EXPECT_EQ(support.GetText(CTechSupportDlg::kSupportText),
              "Call us.\r\nLine two\r\n" + std::string(254, 'x') + "\r\n" + std::string(46, 'x') + "\r\n");
    EXPECT_EQ(support.GetText(1044), "word 621");
    EXPECT_EQ(support.At(1047).link, "word 624");
    EXPECT_EQ(support.At(1048).link, "mailto:word 625");
    EXPECT_TRUE(support.IsShown(CTechSupportDlg::kPictureFrame)) << "no splash.bmp: the frame stays";
    vt_test::FakePainter painter;
    dlg.OnPaint(support, painter);
    EXPECT_TRUE(painter.pictures.empty());

    std::filesystem::remove(folder / "techsprt.txt");
    EXPECT_EQ(CTechSupportDlg().SupportText(), "");
}

}  // namespace
