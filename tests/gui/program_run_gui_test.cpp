// The program itself, run as a child process on a demo suite written by mkdemosuite: the demo
// user logs on with the arguments the launcher passes to the suite's programs, the main window
// is shown with the logon over it, and closing it through the X server ends the program with
// status 0. What the program writes to its standard error is kept: the toolkit must have nothing
// to complain of.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/le_bytes.h"
#include "shell/launcher.h"
#include "shell/program_objects.h"
#include "suite/checked_format.h"
#include "suite/password_file.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/demo_suite_writer.h"
#include "support/english_words.h"
#include "support/scratch_folder.h"
#include "support/toolkit_noise.h"
#include "support/x_window.h"

#if defined(VT_VANTREL) && defined(VT_MKDEMOSUITE)

namespace {

using namespace std::chrono_literals;

// Starts `arguments[0]` with `arguments` in `folder`, with `environment` ("NAME=value"
// entries) and its standard error into the file `errors`; the child's pid.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder,
            const std::vector<std::string>& environment, const std::string& errors) {
    auto pointers = [](const std::vector<std::string>& texts) {
        std::vector<char*> p;
        for (const std::string& t : texts) p.push_back(const_cast<char*>(t.c_str()));
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || dup2(file, STDERR_FILENO) < 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// This process's environment.
std::vector<std::string> Environment() {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
    return entries;
}

// Waits for the child to end; its exit status, or 128 + the signal, or -1 when it still runs
// after `timeout`.
int WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(20ms);
    }
}

// Kills the child unless it has been reaped.
struct ChildGuard {
    pid_t pid;
    bool reaped = false;
    ~ChildGuard() {
        if (!reaped && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The demo user's name and password, from the demo's users source.
std::pair<std::string, std::string> DemoUser() {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/res/demo/users.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, password;
        std::getline(fields, name, '\t');
        std::getline(fields, password, '\t');
        if (name == "demo") return {name, password};
    }
    return {};
}

// Hashes the user's password in the suite's password file again at the least count the logon
// takes: these tests are about the program's start and end, and the sanitizer build would spend
// most of a minute on the demo suite's own count (checked with the demo suite's writer).
bool RehashPassword(const std::string& file, const std::string& name, const std::string& password) {
    using namespace password_file;
    std::vector<std::uint8_t> bytes = vt_test::ReadBytes(file);
    bool found = false;
    for (std::size_t at = kHeaderSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        if (bytes[at + kKind] != kKindUser || vt::le::Text(bytes, at + kName, kNameSize) != name) continue;
        std::array<char, kPasswordSize> hash{};
        if (!MakePasswordHash(password, hash, kMinRounds)) return false;
        std::memcpy(bytes.data() + at + kPassword, hash.data(), hash.size());
        found = true;
    }
    vt_test::WriteFile(file, bytes);
    return found;
}

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        suite_ = scratch_.Path().string() + "/suite";
        ASSERT_TRUE(vt_test::WriteDemoSuite(suite_)) << "mkdemosuite failed";
        const auto [name, password] = DemoUser();
        ASSERT_TRUE(RehashPassword(suite_ + "/" + GetPasswordFileName(), name, password));
        ASSERT_TRUE(x_) << "no X display";
    }

    // The arguments the launcher starts a suite program with, for this user.
    std::vector<std::string> LaunchArguments(const std::string& name, const std::string& password) {
        CSuiteConfig config;
        CUserSession session;
        session.SetUserName(name.c_str());
        session.SetPassword(password.c_str());
        CLauncher launcher(config, &session);
        return launcher.Arguments(VT_VANTREL);
    }

    // Polls until the child shows exactly one window, the main window, for a second on end.
    bool OnlyMainWindowShown(pid_t pid, Window main, std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        auto alone = std::chrono::steady_clock::time_point::max();
        while (std::chrono::steady_clock::now() < end) {
            const std::vector<Window> shown = vt_x::ShownWindows(x_.Get(), pid);
            const bool only = shown.size() == 1 && shown[0] == main;
            const auto now = std::chrono::steady_clock::now();
            if (!only) alone = std::chrono::steady_clock::time_point::max();
            if (only && alone == std::chrono::steady_clock::time_point::max()) alone = now;
            if (only && now - alone >= 1s) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Polls until the child shows at least `count` windows.
    bool ShowsWindows(pid_t pid, std::size_t count, std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (vt_x::ShownWindows(x_.Get(), pid).size() >= count) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The child's shown windows, lowest first, with their titles, for a failure's message.
    std::string Windows(pid_t pid) {
        std::string text = "; shown, lowest first:";
        for (Window w : vt_x::ShownWindows(x_.Get(), pid))
            text += " '" + vt_x::WindowTitle(x_.Get(), w) + "'" +
                    (vt_x::TransientFor(x_.Get(), w) ? " (dialog)" : "");
        return text;
    }

    // Runs the program with `arguments` on the demo suite as the demo user: its main window
    // comes, the logon ends, and closing the main window ends the program with status 0.
    void RunUntilClosed(const std::vector<std::string>& arguments) {
        ChildGuard program{Spawn(arguments, suite_, Environment(), errors_)};
        ASSERT_GT(program.pid, 0);
        const auto main = vt_x::WaitForShownWindow(x_.Get(), program.pid, "Vantrel", 120s);
        ASSERT_TRUE(main.has_value()) << "the main window was not shown";
        // The logon runs over the shown main window; once it is done the main window stands alone.
        ASSERT_TRUE(OnlyMainWindowShown(program.pid, *main, 120s))
            << "the logon did not finish" << Windows(program.pid);

        // The start-up may still be checking the password when the main window first stands
        // alone; a close asked for meanwhile is dropped and asked again.
        ASSERT_TRUE(vt_x::CloseWindow(x_.Get(), program.pid, *main, 300s)) << "the main window did not close";
        const int status = WaitForExit(program.pid, 120s);
        program.reaped = status >= 0;
        EXPECT_EQ(status, 0);
    }

    // What the program wrote to its standard error.
    std::string Errors() const {
        std::ifstream in(errors_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    vt_test::ScratchFolder scratch_{false, "vt_program"};
    std::string suite_;
    std::string errors_ = scratch_.Path().string() + "/stderr.txt";
    vt_x::XConnection x_;
};

TEST_F(ProgramRunTest, DemoUserReachesTheMainWindowAndClosingItEndsTheProgramCleanly) {
    const auto [name, password] = DemoUser();
    ASSERT_FALSE(password.empty());
    const std::vector<std::string> arguments = LaunchArguments(name, password);
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[2], "username=" + name);

    RunUntilClosed(arguments);
    const std::string errors = Errors();
    EXPECT_EQ(vt_test::ToolkitNoise(errors), std::vector<std::string>{}) << errors;
}

// The program's own messages read right however it is installed. A copy of the program in a
// folder of its own runs without its own word file beside it, with it, and with only a
// translation of it that changes one word, the message its log gives when the English file is
// missing. Without the file the program reads the English built into it and its log says so
// once; with the file it says nothing; a translation beside it wins.
TEST_F(ProgramRunTest, OwnWordsReadRightWithAndWithoutTheirFileBesideTheProgram) {
    const auto [name, password] = DemoUser();
    CWordTable english;
    vt_test::LoadEnglishWords(english);
    const std::string builtFile = std::filesystem::path(VT_VANTREL).parent_path() / "vntrown.eng";
    ASSERT_TRUE(std::filesystem::exists(builtFile));
    const std::string german = "Eigene Wortdatei %s fehlt.";
    // The English texts of the list up to the log's message, that one translated.
    std::vector<vt_test::WordRecord> translated;
    for (int n = kOwnWordList.first; n <= kOwnWordFileMissingWord; ++n) {
        std::string text = english.GetWord(n);
        if (n == kOwnWordFileMissingWord)
            text = german;
        else if (text == CWordTable::kMissingWord)
            text = "[word " + std::to_string(n) + "]";
        translated.push_back({"W" + std::to_string(n), text});
    }
    const std::string languageFile = suite_ + "/default.lan";
    const std::vector<std::uint8_t> englishChoice = vt_test::ReadBytes(languageFile);

    struct Case {
        const char* legend;
        bool englishFile;  // the build's vntrown.eng beside the program
        bool translation;  // vntrown.deu beside it, and the suite chooses that language
        const char* said;  // the log's message, its file's path left to fill in; null for none
    };
    const std::string missing = english.GetWord(kOwnWordFileMissingWord);
    ASSERT_NE(missing, CWordTable::kMissingWord);
    const Case cases[] = {
        {"no word file beside the program", false, false, missing.c_str()},
        {"the English word file beside it", true, false, nullptr},
        {"only a translation beside it", false, true, german.c_str()},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::filesystem::path folder = scratch_.Sub("program" + std::to_string(++run));
        const std::filesystem::path program = folder / "vantrel";
        std::filesystem::copy_file(VT_VANTREL, program);
        if (c.englishFile) std::filesystem::copy_file(builtFile, folder / "vntrown.eng");
        if (c.translation) {
            vt_test::WriteFile(folder / "vntrown.deu", vt_test::WordFile(translated));
            vt_test::WriteFile(languageFile, vt_test::LanguageRecord("Deutsch", "deu"));
        } else {
            vt_test::WriteFile(languageFile, englishChoice);
        }
        std::vector<std::string> arguments = LaunchArguments(name, password);
        arguments[0] = arguments[1] = program.string();
        RunUntilClosed(arguments);
        if (HasFatalFailure()) return;

        // The lines of the log that speak of the program's own word file.
        const std::string errors = Errors();
        std::vector<std::string> said;
        std::istringstream lines(errors);
        for (std::string line; std::getline(lines, line);)
            if (line.find("vntrown") != std::string::npos) said.push_back(line);
        std::vector<std::string> expected;
        if (c.said)
            expected.push_back(
                "vantrel: " +
                vt::CheckedFormat(c.said, {(std::filesystem::canonical(folder) / "vntrown.eng").string()}));
        EXPECT_EQ(said, expected) << errors;
        EXPECT_EQ(errors.find(CWordTable::kMissingWord), std::string::npos) << errors;
        EXPECT_EQ(vt_test::ToolkitNoise(errors), std::vector<std::string>{}) << errors;
    }
}

// The program as a package installs it, from the root the package was unpacked into
// (VT_INSTALLED_ROOT, its files under usr/): run only by tests/package/package_test.sh, which
// builds the package and unpacks it first. Started without a logon, it shows its logon window
// over the main window; started as the launcher starts it, the demo user reaches the main
// window and closing it ends the program. Each time it reads its own word list from the
// package's data folder (its log says nothing of a missing one) and the toolkit has nothing
// to complain of.
TEST_F(ProgramRunTest, DISABLED_InstalledProgramRunsFromItsPrefix) {
    const char* root = std::getenv("VT_INSTALLED_ROOT");
    ASSERT_NE(root, nullptr) << "VT_INSTALLED_ROOT names no unpacked package";
    const std::string program = std::string(root) + "/usr/bin/vantrel";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    ASSERT_TRUE(std::filesystem::exists(std::string(root) + "/usr/share/vantrel/vntrown.eng"));
    const auto ownWordLines = [](const std::string& errors) {
        std::vector<std::string> said;
        std::istringstream lines(errors);
        for (std::string line; std::getline(lines, line);)
            if (line.find("vntrown") != std::string::npos) said.push_back(line);
        return said;
    };
    {
        SCOPED_TRACE("no logon given");
        ChildGuard child{Spawn({program}, suite_, Environment(), errors_)};
        ASSERT_GT(child.pid, 0);
        const auto main = vt_x::WaitForShownWindow(x_.Get(), child.pid, "Vantrel", 120s);
        ASSERT_TRUE(main.has_value()) << "the main window was not shown";
        ASSERT_TRUE(ShowsWindows(child.pid, 2, 120s)) << "no logon window" << Windows(child.pid);
        const std::vector<Window> shown = vt_x::ShownWindows(x_.Get(), child.pid);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](Window w) { return vt_x::TransientFor(x_.Get(), w) != 0; }))
            << "no dialog over the main window" << Windows(child.pid);
        EXPECT_EQ(WaitForExit(child.pid, 0ms), -1) << "the program ended instead of waiting for the user";
        kill(child.pid, SIGTERM);
        child.reaped = WaitForExit(child.pid, 30s) >= 0;
        const std::string errors = Errors();
        EXPECT_EQ(ownWordLines(errors), std::vector<std::string>{}) << errors;
        EXPECT_EQ(vt_test::ToolkitNoise(errors), std::vector<std::string>{}) << errors;
    }
    {
        SCOPED_TRACE("logged on as the launcher does");
        const auto [name, password] = DemoUser();
        std::vector<std::string> arguments = LaunchArguments(name, password);
        arguments[0] = arguments[1] = program;
        RunUntilClosed(arguments);
        if (HasFatalFailure()) return;
        const std::string errors = Errors();
        EXPECT_EQ(ownWordLines(errors), std::vector<std::string>{}) << errors;
        EXPECT_EQ(errors.find(CWordTable::kMissingWord), std::string::npos) << errors;
        EXPECT_EQ(vt_test::ToolkitNoise(errors), std::vector<std::string>{}) << errors;
    }
}

TEST_F(ProgramRunTest, WrongPasswordKeepsTheLogonOpenWithItsMessage) {
    const auto [name, password] = DemoUser();
    ChildGuard program{Spawn(LaunchArguments(name, password + "-wrong"), suite_, Environment(), errors_)};
    const auto main = vt_x::WaitForShownWindow(x_.Get(), program.pid, "Vantrel", 120s);
    ASSERT_TRUE(main.has_value());
    // The wrong-password message comes over the main window once the password is checked
    // (seconds in the sanitizer build), and it stays with the logon: the program waits for the user.
    ASSERT_TRUE(ShowsWindows(program.pid, 2, 300s)) << "no message over the main window";
    EXPECT_FALSE(OnlyMainWindowShown(program.pid, *main, 5s));
    const std::vector<Window> shown = vt_x::ShownWindows(x_.Get(), program.pid);
    EXPECT_GE(shown.size(), 2u);
    // The logon and its message lie over the main window, where the user sees them, not behind it.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), *main) << "a window lies behind the main window" << Windows(program.pid);
    EXPECT_EQ(WaitForExit(program.pid, 0ms), -1) << "the program ended instead of waiting for the user";
    const std::string errors = Errors();
    EXPECT_EQ(vt_test::ToolkitNoise(errors), std::vector<std::string>{}) << errors;
}

}  // namespace

#endif
