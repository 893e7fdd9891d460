// The start-up decisions, headless: which answers of the splash, the rights, the database check
// and the database-path chooser let the program run, which show the refusal box and which end
// it silently, and in what order the steps reach the program.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "suite/dialog_view.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace {

struct Row {
    const char* legend;
    bool windowCreated;
    int dialogResult;
    bool logonAsked;
    bool rightsLoad;
    bool startRight;
    bool databaseOk;
    int chooserAnswer;
    bool databaseOkAfterReload;
    StartupResult expected;
    bool refusalShown;
    const char* steps;
};

class FakeHost final : public IStartupHost {
public:
    explicit FakeHost(const Row& row) : row_(row) {}
    bool CreateMainWindow() override { return Step("window"), row_.windowCreated; }
    bool ShortSplash() const override { return shortSplash; }
    SplashOutcome RunSplash(int closeMillis) override {
        Step("splash");
        closeTime = closeMillis;
        return {row_.dialogResult, row_.logonAsked, "/suite/logon", 7};
    }
    bool LoadRights(const std::string& folder, int userNumber) override {
        Step("rights");
        rightsFolder = folder;
        rightsUser = userNumber;
        return row_.rightsLoad;
    }
    bool HasStartRight() const override { return row_.startRight; }
    void SaveLogonPath(const std::string& folder) override {
        Step("save");
        savedPath = folder;
    }
    void InitialiseUserDatabasePath() override { Step("init"); }
    void ApplyUserRights() override { Step("apply"); }
    bool CheckDatabase() override {
        Step("check");
        return reloaded ? row_.databaseOkAfterReload : row_.databaseOk;
    }
    int ChooseDatabasePath() override { return Step("choose"), row_.chooserAnswer; }
    void ReloadConfiguration() override {
        Step("reload");
        reloaded = true;
    }

    std::string steps;
    bool shortSplash = false;
    int closeTime = 0;
    std::string rightsFolder;
    int rightsUser = -1;
    std::string savedPath;
    bool reloaded = false;

private:
    void Step(const char* name) {
        if (!steps.empty()) steps += ' ';
        steps += name;
    }
    const Row& row_;
};

constexpr int kOk = vt::kIdOk;
constexpr int kCancel = vt::kIdCancel;
constexpr auto kRun = StartupResult::Run;
constexpr auto kExit = StartupResult::Exit;

// clang-format off
const Row kRows[] = {
    // legend                                   window dialog  asked  rights right3 db     chooser dbAfter result shown steps
    {"no logon, database readable",             true,  kOk,    false, false, false, true,  0,      false,  kRun,  false, "window splash apply check"},
    {"no logon, splash cancelled",              true,  kCancel,false, false, false, true,  0,      false,  kExit, false, "window splash apply"},
    {"logon with the start right",              true,  kOk,    true,  true,  true,  true,  0,      false,  kRun,  false, "window splash rights save init apply check"},
    {"logon cancelled: no rights read",         true,  kCancel,true,  true,  true,  true,  0,      false,  kExit, false, "window splash apply"},
    {"rights cannot be read",                   true,  kOk,    true,  false, true,  true,  0,      false,  kExit, true,  "window splash rights apply"},
    {"start right refused",                     true,  kOk,    true,  true,  false, true,  0,      false,  kExit, true,  "window splash rights apply"},
    {"database bad, chooser cancelled",         true,  kOk,    true,  true,  true,  false, 0,      false,  kExit, false, "window splash rights save init apply check choose"},
    {"database bad, path fixed",                true,  kOk,    false, false, false, false, 1,      true,   kRun,  false, "window splash apply check choose reload check"},
    {"database bad, still bad after the chooser",true, kOk,    false, false, false, false, 1,      false,  kExit, false, "window splash apply check choose reload check"},
    {"main window not created",                 false, kOk,    false, false, false, true,  0,      false,  kExit, false, "window"},
};
// clang-format on

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words, 800);
        words.SetWord("No right to run", 15, kNoStartRightWord);
        words.SetWord("Refused", 7, kNoStartRightCaption);
        g_wordTable = &words;
    }
    void TearDown() override { g_wordTable = nullptr; }

    CWordTable words;
    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
};

TEST_F(StartupTest, EachAnswerRunsEndsOrRefuses) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.legend);
        ui.Clear();
        FakeHost host(row);
        EXPECT_EQ(RunStartup(host), row.expected);
        EXPECT_EQ(host.steps, row.steps);
        ASSERT_EQ(ui.Boxes().size(), row.refusalShown ? 1u : 0u);
        if (row.refusalShown) {
            const auto& box = ui.Boxes()[0];
            EXPECT_EQ(box.owner, nullptr);
            EXPECT_EQ(box.text, "No right to run");
            EXPECT_EQ(box.caption, "Refused");
            EXPECT_EQ(box.icon, vt::BoxIcon::Error);
        }
    }
}

TEST_F(StartupTest, RightsAndLogonPathComeFromTheLogon) {
    const Row& row = kRows[2];
    FakeHost host(row);
    ASSERT_EQ(RunStartup(host), kRun);
    EXPECT_EQ(host.rightsFolder, "/suite/logon");
    EXPECT_EQ(host.rightsUser, 7);
    EXPECT_EQ(host.savedPath, "/suite/logon");
}

TEST_F(StartupTest, ShortSplashClosesSooner) {
    for (bool shortSplash : {false, true}) {
        FakeHost host(kRows[0]);
        host.shortSplash = shortSplash;
        RunStartup(host);
        EXPECT_EQ(host.closeTime, shortSplash ? 400 : 3000);
    }
}

}  // namespace
