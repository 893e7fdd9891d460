// The launcher with small stand-in programs in a scratch folder: which row a word selects,
// case-insensitive names, the sub-folder found as working folder, and the user passed on as single
// arguments, never through a shell.
#include "shell/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A stand-in that writes its working folder and each argument on a line of "<out>".
void WriteStandIn(const fs::path& file, const fs::path& out) {
    vt_test::WriteFile(file, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                 out.string() + ".tmp'\nmv '" + out.string() + ".tmp' '" + out.string() +
                                 "'\n");
    fs::permissions(file, fs::perms::owner_all);
}

std::string WaitForText(const fs::path& file) {
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return vt_test::ReadText(file);
}

class LauncherTest : public ::testing::Test {
protected:
    vt_test::ScratchFolder folder;
    CSuiteConfig config{ComPortSources{folder.Path().string()}};
    CUserSession session;
};

TEST_F(LauncherTest, AWordSelectsItsLastRowAndNamesMatchWithoutCase) {
    vt_test::WriteFile(folder / "WARDEX32.EXE", std::string("x"));
    CLauncher launcher(config, &session);
    EXPECT_EQ(launcher.LaunchSibling(146, false), 0) << "word 146 seeks row 11, WARDEX.EXE";
    vt_test::WriteFile(folder / "wardex.exe", std::string("x"));
    EXPECT_EQ(launcher.LaunchSibling(146, false), 1);
    EXPECT_EQ(launcher.LaunchSibling(146 + 65536, false), 1) << "compared as a 16-bit word";
    EXPECT_EQ(launcher.LaunchSibling(12345, false), 0);
    fs::create_directories(folder.Path() / "POLLEX.EXE");
    EXPECT_EQ(launcher.LaunchSibling(138, false), 0) << "a folder is not a program";
}

TEST_F(LauncherTest, StartsInTheSubFolderFoundWithTheUserAsSingleArguments) {
    // Suite folders copied from Windows keep whatever capitals they had: the program starts in
    // the folder that exists, however it is spelt.
    for (const char* spelling : {"mirrel", "Mirrel", "MIRREL"}) {
        SCOPED_TRACE(spelling);
        vt_test::ScratchFolder suite;
        CSuiteConfig suiteConfig{ComPortSources{suite.Path().string()}};
        const fs::path sub = suite.Sub(spelling);
        const fs::path out = suite.Path() / "args.txt";
        WriteStandIn(sub / "KEXNORV.EXE", out);
        session.SetUserName("ann o'neil; rm -rf /");
        session.SetPassword("p w\"$HOME`id`");
        CLauncher launcher(suiteConfig, &session);
        ASSERT_EQ(launcher.LaunchSibling(781, true), 1);
        const std::string program = (sub / "KEXNORV.EXE").string();
        EXPECT_EQ(WaitForText(out), sub.string() + "\n" + program +
                                        "\nusername=ann o'neil; rm -rf /\npassword=p w\"$HOME`id`\n");
    }
}

TEST_F(LauncherTest, WithoutALogonOnlyTheProgramsPathIsPassed) {
    const fs::path out = folder.Path() / "args.txt";
    WriteStandIn(folder.Path() / "Naplix.exe", out);
    session.SetUserName("ann");  // a name without a password passes nothing
    CLauncher launcher(config, &session);
    ASSERT_EQ(launcher.LaunchSibling(148, true), 1);
    EXPECT_EQ(WaitForText(out),
              folder.Path().string() + "\n" + (folder.Path() / "Naplix.exe").string() + "\n");
}

TEST_F(LauncherTest, AProgramThatCannotStartAnswersZero) {
    vt_test::WriteFile(folder / "GLIMOR.EXE", std::string("not a program"));
    fs::permissions(folder / "GLIMOR.EXE", fs::perms::owner_read | fs::perms::owner_write);
    CLauncher launcher(config, &session);
    EXPECT_EQ(launcher.LaunchSibling(141, false), 1);
    EXPECT_EQ(launcher.LaunchSibling(141, true), 0);
}

TEST(StartMenu, EveryItemNamesARowOfTheLaunchTable) {
    for (const StartMenuItem& item : kStartMenu) {
        bool found = false;
        for (const LaunchRow& row : kLaunchTable) found = found || row.word == item.word;
        EXPECT_TRUE(found) << item.command;
    }
}

}  // namespace
