// Main of the GUI tests: starts an X server of the test's own, starts wx on it without a main
// loop, runs the GoogleTest cases, closes wx and the server.
//
// Each test process has a display to itself, so ctest runs GUI tests side by side and every
// screenshot shows only the test's own windows. VT_TEST_DISPLAY=shared keeps $DISPLAY instead,
// to watch a test on a desktop; such runs must not overlap.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
// An Xvfb of this process's own, on the first free display number (which it reports through a
// pipe), ended with the process; it dies with the process too when a test crashes.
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
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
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
    ~PrivateDisplay() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery lists the cases without a display. InitGoogleTest has taken the flag out
    // of argv, so it is read from GoogleTest's own flags.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    PrivateDisplay display;
    const char* choice = std::getenv("VT_TEST_DISPLAY");
    if ((choice == nullptr || std::strcmp(choice, "shared") != 0) && !display.Start()) {
        std::fprintf(stderr, "cannot start an X server (Xvfb) for the GUI tests\n");
        return 2;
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
