// Main of the GUI tests: starts wx without a main loop, runs the GoogleTest cases, closes wx.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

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
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery lists the cases without a display. InitGoogleTest has taken the flag out
    // of argv, so it is read from GoogleTest's own flags.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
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
