// The program's start-up on a small suite folder under Xvfb, with the program's own objects,
// main window and splash: the logon arguments that the launcher passes log a user on; a user
// with the start right reaches the main window, one without it gets the refusal and the
// program ends, and a logger database of a newer layout whose path chooser is cancelled ends it.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "platform/le_bytes.h"
#include "platform/services.h"
#include "shell/main_frame_wnd.h"
#include "shell/program_objects.h"
#include "shell/program_startup_host_wx.h"
#include "shell/splash_dialog.h"
#include "shell/startup.h"
#include "suite/dialog_view_wx.h"
#include "suite/password_file.h"
#include "suite/records_test_support.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"

namespace {

// Shows the splash for real (the logon arguments end it by themselves); answers every other
// dialog with Cancel and records every box.
class StartupUi final : public vt::IUiServices {
public:
    vt::BoxAnswer MessageBox(void*, const std::string& text, const std::string& caption, vt::BoxIcon icon,
                             vt::BoxButtons) override {
        boxes.push_back(caption + "|" + text + "|" + std::to_string(static_cast<int>(icon)));
        return vt::BoxAnswer::Ok;
    }
    int RunDialog(void* owner, vt::CDialogLogic& logic) override {
        if (dynamic_cast<CSplashDlg*>(&logic) == nullptr) {
            ++otherDialogs;
            return vt::kIdCancel;
        }
        vt::CDialogViewWx view(static_cast<wxWindow*>(owner), logic);
        EXPECT_TRUE(view.Valid());
        view.Initialise(g_wordTable);
        view.Dialog()->Show();
        vt_test::WaitUntilMapped(view.Dialog());
        for (int i = 0; i < 100 && !view.EndedWith(); ++i) vt_test::PumpEvents(1);
        return view.EndedWith().value_or(-1);
    }
    std::vector<std::string> boxes;
    int otherDialogs = 0;
};

std::vector<std::uint8_t> RightsRecord(std::vector<std::uint8_t> flags) {
    std::vector<std::uint8_t> r(CUserSession::kRightsRecordSize, 0);
    std::copy(flags.begin(), flags.end(), r.begin() + CUserSession::kRightsTextSize);
    return r;
}

void WriteIndex(const std::string& folder, float version) {
    std::vector<std::uint8_t> header(132, 0);
    header[122] = 4;
    header[123] = 3;
    vt::le::PutF32(header, 124, version);
    std::filesystem::create_directories(folder);
    vt_test::WriteFile(folder + "/loggerdb.idx", header);
}

struct Case {
    const char* legend;
    const char* user;
    float databaseLayout;
    StartupResult expected;
    bool refused;
    int chooserRuns;
};

const Case kCases[] = {
    {"user with every right reaches the main window", "ann", 3.10f, StartupResult::Run, false, 0},
    {"user without the start right is refused", "bob", 3.10f, StartupResult::Exit, true, 0},
    {"newer database layout, chooser cancelled", "ann", 3.20f, StartupResult::Exit, false, 1},
};

TEST(StartupGui, LogonRightsAndDatabaseDecideTheStart) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.legend);
        vt_test::ScratchFolder folder(vt_test::ScratchFolder::kEnter);
        const std::vector<password_file::UserEntry> users = {
            {0, "ann", "Ann", "", "pw-ann", 5, 3, 0},
            {0, "bob", "Bob", "", "pw-bob", 6, 3, 0},
        };
        // The logon files lie in their own folder, which the configuration names.
        const std::string logon = folder / "logon";
        std::filesystem::create_directories(logon);
        // Hashed at the least count the logon takes: the start-up's decisions are what is tested.
        ASSERT_TRUE(password_file::WritePasswordFile(logon + "/corvane.pwd", 1,
                                                     std::span<const password_file::UserEntry>(users),
                                                     password_file::kMinRounds));
        ASSERT_TRUE(records_test::AddRecord(logon + "/vantrix.prf", 82, 5, RightsRecord({1, 1, 1, 1})));
        ASSERT_TRUE(records_test::AddRecord(logon + "/vantrix.prf", 82, 6, RightsRecord({1, 1, 1, 0})));

        StartupUi ui;
        vt::FakeClock clock;
        vt::FakeSleeper sleeper(&clock);
        vt::ScopedServices services(&clock, &sleeper, &ui);
        CProgramObjects objects;
        objects.Words().SetWord("Not allowed", 11, kNoStartRightWord);
        objects.Words().SetWord("Vantrel refused", 15, kNoStartRightCaption);
        WriteIndex(std::string(objects.Config().GetDataFolder()), c.databaseLayout);
        ASSERT_TRUE(objects.Config().GetRecord().SetText(SuiteConfigRecord::logonPath, logon));

        CMainFrame* frame = nullptr;
        const std::string password = std::string("password=pw-") + c.user;
        CProgramStartupHost host(objects, frame,
                                 {"vantrel", "vantrel", std::string("username=") + c.user, password});
        EXPECT_EQ(RunStartup(host), c.expected);
        EXPECT_STREQ(objects.Session().GetUserName(), c.user) << "the logon arguments logged on";
        if (c.refused) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0],
                      "Vantrel refused|Not allowed|" + std::to_string(static_cast<int>(vt::BoxIcon::Error)));
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
        EXPECT_EQ(ui.otherDialogs, c.chooserRuns);
        ASSERT_NE(frame, nullptr) << "the main window is built before the logon";
        if (c.expected == StartupResult::Run) {
            EXPECT_TRUE(frame->IsShown());
            EXPECT_EQ(objects.Session().HasRight(CUserSession::kThisModule, 3), 1)
                << "rights of the logon folder";
            EXPECT_TRUE(vt_test::SaveScreenshot(frame, "startup_main_window"));
        }
        frame->Destroy();
        vt_test::PumpEvents(3);
    }
}

}  // namespace
