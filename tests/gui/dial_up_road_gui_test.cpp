// The demo's dial-up site walked through the program's own windows under Xvfb, as an office runs
// it: Download on the main window identifies the logger in one exchange and downloads it in the
// next at once, the editor's OK uploads a change; every exchange goes through the one simulated
// modem, which dials the logger's own number for a wake-up call first, hangs up and calls again.
// The windows are held up now and then meanwhile, as a loaded machine holds up a program's
// repaints, so the link's timer ticks come late at times. Each exchange must end right: no
// message box on the way. The simulator's log (its modem's commands, calls and escapes) is
// printed with the test's output.
//
// tests/gui/repeat_dial_up_road.sh runs this walk many times, also with every processor busy.
#include <gtest/gtest.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comms/comms_steps.h"
#include "e2e/sim_process.h"
#include "editor/telephone_pages.h"
#include "logger/alarm_config.h"
#include "shell/frame_commands.h"
#include "shell/main_frame_wnd.h"
#include "suite/dialog_view_wx.h"
#include "support/demo_suite_writer.h"
#include "support/dialog_smoke.h"
#include "support/road_gui_fixture.h"
#include "support/step_ui.h"
#include "support/wx_clicks.h"

#if defined(VT_MKDEMOSUITE) && defined(VT_LOGGERSIM)

namespace {

// The dial-up site of the demo suite and its logger behind the modem on COM2, as scripts/run
// starts it.
constexpr const char* kZone = "0001";
constexpr const char* kLocation = "002";
constexpr const char* kSiteName = "Hill Street PRV";
constexpr const char* kNumber = "0123456";
constexpr std::uint8_t kType = 56;

// Holds up the user-interface thread for `stallMs` every `everyMs` while it lives: the timer
// events of the windows, the link's ticks among them, wait meanwhile and then come late.
class WindowStalls {
public:
    WindowStalls(int everyMs, int stallMs) {
        handler_.Bind(wxEVT_TIMER, [stallMs](wxTimerEvent&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
        });
        timer_.Start(everyMs);
    }
    ~WindowStalls() { timer_.Stop(); }
    WindowStalls(const WindowStalls&) = delete;
    WindowStalls& operator=(const WindowStalls&) = delete;

private:
    wxEvtHandler handler_;
    wxTimer timer_{&handler_};
};

// A stall longer than the gap the modem allows between the characters of its escape (half a
// second with the suite's own initialisation string), in a period that it often falls in.
constexpr int kStallEveryMs = 1300;
constexpr int kStallMs = 600;

class DialUpRoadGui : public vt_test::RoadGuiTest {
protected:
    void SetUp() override {
        RoadGuiTest::SetUp();
        ASSERT_TRUE(vt_test::WriteDemoSuite(suite.string())) << "mkdemosuite failed";
        std::filesystem::current_path(suite);
        config = std::make_unique<CSuiteConfig>(ComPortSources{suite.string(), "/nonexistent"});
        config->Load();
        g_suiteConfig = config.get();
        ASSERT_TRUE(OpenFrame());
    }

    std::filesystem::path suite = folder.Sub("suite");
    std::unique_ptr<CSuiteConfig> config;
};

TEST_F(DialUpRoadGui, IdentifyDownloadAndUploadOneAfterAnotherWhileTheWindowsStall) {
    e2e::SimProcess sim({"--link", (suite / "ports/com2").string(), "--type", std::to_string(kType),
                         "--modem", "--number", kNumber, "--zone", kZone, "--location", kLocation,
                         "--verbose"});
    ASSERT_FALSE(sim.Path().empty());

    // The site, as Location Select gives it to the main window.
    editorFrame.flows->LoadSiteSettings(config->GetDataFolder(), {kZone, "North Zone", kLocation, kSiteName});
    const SessionRecord& site = frame->GetSessionRecord();
    ASSERT_EQ(site.loggerType, kType);
    ASSERT_EQ(site.dialMode, kDialWakeCall) << "the site's logger is woken by a call first";

    const std::string comment = "HILL ST CHANGED";
    ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdOk); });
    ui.steps["dialog256"].push_back([&](vt::CDialogViewWx& view) {
        EXPECT_EQ(frame->Model().GetLoggerType(), kType) << "the download found the site's logger";
        vt_test::ShowPage(view, editor::EditorPageKind::Comments);
        vt_test::Type(vt_test::PageOf(view, editor::EditorPageKind::Comments), CCommentsPage::kShortEdit,
                      comment);
        ui.steps["dialog195"].push_back(
            [](vt::CDialogViewWx& options) { vt_test::Press(options, vt::kIdOk); });
        vt_test::Press(view, vt::kIdOk);
        EXPECT_EQ(view.EndedWith(), vt::kIdOk) << "the upload succeeded";
    });
    ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdCancel); });

    const auto start = std::chrono::steady_clock::now();
    {
        WindowStalls stalls(kStallEveryMs, kStallMs);
        frame->OnCommand(frame_cmd::kDownload);
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(ui.boxes, std::vector<std::string>{}) << "every exchange ended right";
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"dialog193", "dialog256", "dialog195", "dialog193"}));
    std::printf("dial-up road: identification, download and upload took %lld s\n",
                static_cast<long long>(seconds));
}

}  // namespace

#endif
