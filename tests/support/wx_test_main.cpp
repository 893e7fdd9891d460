// Main of the GUI tests: starts an X server of the test's own with a window manager on it,
// starts wx on it without a main loop, runs the GoogleTest cases, closes wx, the window manager
// and the server.
//
// Each test process has a display to itself, so ctest runs GUI tests side by side and every
// screenshot shows only the test's own windows. The window manager is there because a user's
// desktop has one: without it no window keeps the keyboard once the pointer leaves it, and GTK
// tells an edit that it lost the focus only by chance, so every rule that acts when the user
// leaves an edit would go untested. VT_TEST_DISPLAY=shared keeps $DISPLAY instead, to watch a
// test on a desktop; such runs must not overlap.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// After the others: Xlib's macros (Bool, None, Status) would rename their names.
#include <X11/Xlib.h>

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        return true;
    }
};

// A wx assertion fails the running test and the run goes on. wx's own handler shows a modal box
// that nobody closes under Xvfb, so a failed assertion would otherwise hang the test until its
// time-out.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    std::fprintf(stderr, "wx assertion failed at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    ADD_FAILURE() << "wx assertion failed: " << cond.utf8_str().data() << " " << msg.utf8_str().data();
}
// Ends a child process this main started and waits for it; `pid` is then -1.
void EndChild(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// An Xvfb of this process's own, on the first free display number (which it reports through a
// pipe), ended with the process; it dies with the process too when a test crashes. It does not
// reset when its last client leaves: the wait for the window manager opens and closes a
// connection of its own, and a server resetting then turned away the window manager's.
class PrivateDisplay {
public:
    bool Start() {
        int report[2];
        if (::pipe(report) != 0) return false;
        const std::string fd = std::to_string(report[1]);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(report[0]);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-noreset", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(report[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(report[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(report[0]);
        if (pid_ <= 0 || number.empty()) return false;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~PrivateDisplay() { Stop(); }
    void Stop() { EndChild(pid_); }

private:
    pid_t pid_ = -1;
};

// Whether a window manager runs on $DISPLAY: an EWMH manager names its check window on the root.
bool WindowManagerRuns() {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool runs = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        runs = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                                  &format, &count, &after, &data) == Success &&
               count == 1;
        if (data) XFree(data);
    }
    XCloseDisplay(d);
    return runs;
}

// The light window manager of a desktop (openbox, which scripts/setup installs) on $DISPLAY,
// ended with the process. What it writes to its standard error is kept, to say why it could not
// start.
class WindowManager {
public:
    bool Start() {
        Stop();
        std::fflush(stderr);
        errors_ = std::tmpfile();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(errors_ != nullptr ? ::fileno(errors_) : null, STDOUT_FILENO);
            ::dup2(errors_ != nullptr ? ::fileno(errors_) : null, STDERR_FILENO);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ <= 0) return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            if (WindowManagerRuns()) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                Report("ended with status " + std::to_string(status));
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Report("did not announce itself in 30 s");
        Stop();
        return false;
    }
    ~WindowManager() {
        Stop();
        if (errors_ != nullptr) std::fclose(errors_);
    }
    void Stop() { EndChild(pid_); }

private:
    // Tells why the start failed, with what the window manager wrote.
    void Report(const std::string& what) {
        std::fprintf(stderr, "the window manager on %s %s\n", std::getenv("DISPLAY"), what.c_str());
        if (errors_ == nullptr) return;
        std::rewind(errors_);
        char buffer[1024];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors_)) > 0;)
            std::fwrite(buffer, 1, n, stderr);
        std::fclose(errors_);
        errors_ = nullptr;
    }

    pid_t pid_ = -1;
    std::FILE* errors_ = nullptr;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery lists the cases without a display. InitGoogleTest has taken the flag out
    // of argv, so it is read from GoogleTest's own flags.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    PrivateDisplay display;
    WindowManager manager;
    const char* choice = std::getenv("VT_TEST_DISPLAY");
    if (choice == nullptr || std::strcmp(choice, "shared") != 0) {
        if (!display.Start()) {
            std::fprintf(stderr, "cannot start an X server (Xvfb) for the GUI tests\n");
            return 2;
        }
        if (!manager.Start()) {
            std::fprintf(stderr, "cannot start a window manager (openbox) for the GUI tests\n");
            return 2;
        }
    }
    wxSetAssertHandler(FailOnAssert);
    wxApp::SetInstance(new TestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 2;
    wxTheApp->CallOnInit();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
