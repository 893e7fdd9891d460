// The program itself, run as a child process on a demo suite written by mkdemosuite: the demo
// user logs on with the arguments the launcher passes to the suite's programs, the main window
// is shown, and closing it through the X server ends the program with status 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/launcher.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "support/scratch_folder.h"
#include "support/x_window.h"

#if defined(VT_VANTREL) && defined(VT_MKDEMOSUITE)

namespace {

using namespace std::chrono_literals;

// Starts `arguments[0]` with `arguments` in `folder`; the child's pid.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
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

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        suite_ = scratch_.Path().string() + "/suite";
        ChildGuard writer{Spawn({VT_MKDEMOSUITE, "--res", std::string(VT_SOURCE_DIR) + "/res", suite_}, ".")};
        const int status = WaitForExit(writer.pid, 120s);
        writer.reaped = status >= 0;
        ASSERT_EQ(status, 0) << "mkdemosuite failed";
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

    vt_test::ScratchFolder scratch_{false, "vt_program"};
    std::string suite_;
    vt_x::XConnection x_;
};

TEST_F(ProgramRunTest, DemoUserReachesTheMainWindowAndClosingItEndsTheProgramCleanly) {
    const auto [name, password] = DemoUser();
    ASSERT_FALSE(password.empty());
    const std::vector<std::string> arguments = LaunchArguments(name, password);
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(arguments[2], "username=" + name);

    ChildGuard program{Spawn(arguments, suite_)};
    ASSERT_GT(program.pid, 0);
    const auto main = vt_x::WaitForShownWindow(x_.Get(), program.pid, "Vantrel", 120s);
    ASSERT_TRUE(main.has_value()) << "the main window was not shown";
    // The logon runs over the shown main window; once it is done the main window stands alone.
    ASSERT_TRUE(OnlyMainWindowShown(program.pid, *main, 120s)) << "the logon did not finish";

    vt_x::RequestClose(x_.Get(), *main);
    const int status = WaitForExit(program.pid, 120s);
    program.reaped = status >= 0;
    EXPECT_EQ(status, 0);
}

TEST_F(ProgramRunTest, WrongPasswordKeepsTheLogonOpenWithItsMessage) {
    const auto [name, password] = DemoUser();
    ChildGuard program{Spawn(LaunchArguments(name, password + "-wrong"), suite_)};
    const auto main = vt_x::WaitForShownWindow(x_.Get(), program.pid, "Vantrel", 120s);
    ASSERT_TRUE(main.has_value());
    // The logon dialog and its wrong-password message stay over the main window.
    EXPECT_FALSE(OnlyMainWindowShown(program.pid, *main, 5s));
    EXPECT_GE(vt_x::ShownWindows(x_.Get(), program.pid).size(), 2u);
    EXPECT_EQ(WaitForExit(program.pid, 0ms), -1) << "the program ended instead of waiting for the user";
}

}  // namespace

#endif
