// A stored configuration saved from the main window under Xvfb while another program (a child
// process holding the suite's lock on the file) keeps it: while the program waits, the window's
// status line names the file and says that another program uses it, the cursor over the window
// is the busy one, and the window keeps drawing (its status-bar clock goes on on the real clock);
// after the last try the message, the program's real box, names the file another program held,
// and the file keeps its old bytes. The tries are spaced 40 ms apart instead of 500 ms, so the
// wait takes a few seconds; their count is the program's. Screenshots of the waiting window and
// of the box go to build/screens.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "editor/alarm_flows.h"
#include "editor/stored_config_dialog.h"
#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "platform/services.h"
#include "shell/frame_commands.h"
#include "shell/frame_flows_wx.h"
#include "shell/main_frame_wnd.h"
#include "suite/dialog_view_wx.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/lock_holder.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"

namespace {

// Spaces the tries 40 ms apart on the real clock and lets the test look at the window at each.
class PacedSleeper final : public vt::ISleeper {
public:
    void SleepMillis(std::int64_t ms) override {
        EXPECT_EQ(ms, 500);
        ++waits;
        if (onWait) onWait(waits);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    std::function<void(int)> onWait;
    int waits = 0;
};

}  // namespace

// After the others: Xlib's macros (Bool, None, Status) would rename their names.
#include <X11/extensions/Xfixes.h>

#include "gui/real_box_ui.h"

namespace {

// The name of the cursor that the X server shows at the pointer, as a user sees it.
std::string CursorAtPointer() {
    vt_x::XConnection x;
    if (!x) return "<no display>";
    XFixesCursorImage* image = XFixesGetCursorImage(x.Get());
    std::string name = image != nullptr && image->name != nullptr ? image->name : "";
    if (image != nullptr) XFree(image);
    return name;
}

// Puts the pointer over the middle of the window.
void PointAt(wxWindow* window) {
    vt_x::XConnection x;
    if (!x) return;
    const wxRect r(window->GetScreenPosition(), window->GetSize());
    XWarpPointer(x.Get(), 0, DefaultRootWindow(x.Get()), 0, 0, 0, 0, r.x + r.width / 2, r.y + r.height / 2);
    XSync(x.Get(), 0);
}

class HeldFileGui : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::LoadEnglishWords(words);
        g_wordTable = &words;
        SuiteConfigRecord& r = config.GetRecord();
        r.Span(SuiteConfigRecord::loggerTypeList)[0] = 0;
        r.SetText(SuiteConfigRecord::dataFolder, data.string());
        g_suiteConfig = &config;
        g_userSession = &user;
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Created());
        frame->Show();
        vt_test::WaitUntilMapped(frame);
        vt_test::PumpEvents();
        frame->Model().SetSite("AB12", "North", "007", "Bridge street");
        frame->Model().ApplyLoggerType(52, 0);
        flows = std::make_unique<CFrameFlows>(*frame, editor::FlowRunners{});
        frame->SetFlows(flows.get());
        dialogs.check = [](vt::CDialogViewWx& view) {
            view.SetSelection(CStoredConfigDlg::kNumberCombo, 2);
            wxCommandEvent pick(wxEVT_COMBOBOX, CStoredConfigDlg::kNumberCombo);
            pick.SetInt(2);
            view.Control(CStoredConfigDlg::kNumberCombo)->GetEventHandler()->ProcessEvent(pick);
            view.SetText(CStoredConfigDlg::kCommentEdit, "night levels");
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            view.Dialog()->GetEventHandler()->ProcessEvent(ok);
            vt_test::PumpUntil([&] { return view.EndedWith().has_value(); }, 20000);
            view.Dialog()->Hide();
        };
    }
    void TearDown() override {
        if (frame) {
            frame->SetFlows(nullptr);
            frame->Destroy();
        }
        vt_test::PumpEvents(3);
        g_suiteConfig = nullptr;
        g_userSession = nullptr;
        g_wordTable = nullptr;
    }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::filesystem::path data = folder.Sub("data");
    CWordTable words;
    CSuiteConfig config{ComPortSources{folder.Path().string(), "/nonexistent"}};
    CUserSession user;
    vt_test::ShowingUi dialogs;
    vt_test::RealBoxUi boxes{
        [this](void* owner, vt::CDialogLogic& logic) { return dialogs.RunDialog(owner, logic); }};
    PacedSleeper sleeper;
    vt::ScopedServices services{nullptr, &sleeper, &boxes};
    CMainFrame* frame = nullptr;
    std::unique_ptr<CFrameFlows> flows;
};

TEST_F(HeldFileGui, TheWindowSaysWhichFileItWaitsForAndTheMessageNamesTheFileAnotherProgramHeld) {
    frame->OnCommand(frame_cmd::kSave);  // the stored configuration 3 is made
    const std::string file = StoredConfigPath(frame->Model(), 3, data.string().c_str());
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(boxes.Seen().empty());
    const std::string before = vt_test::ReadText(file);
    const std::string ready = frame->PaneText(CMainFrame::kMessagePane);

    const std::string waiting = "Another program is using RAB12007/ALRM0003.dat: waiting for it.";
    std::set<std::string> statusLines;  // what status pane 0 said at the waits
    // The cursors the pointer over the window showed at the busy waits, and how often each. The
    // busy cursor is put up again after each repaint. Under a heavy load the toolkit, which keeps
    // its own idea of the window under a pointer that never moves, at some waits leaves the
    // window's own cursor up for that wait (seen at up to 44 waits of 120 while the whole test
    // run and two builds shared the machine); the watch still shows at most waits. Without the
    // busy cursor the watch shows at no wait, and without putting it up again after the repaint
    // at one or two waits of sixty: a quarter of the waits tells both apart from a loaded machine.
    std::map<std::string, int> cursors;
    PointAt(frame);
    vt_test::PumpEvents(3);
    const std::string idle = CursorAtPointer();
    sleeper.waits = 0;
    std::string firstClock, lastClock;
    sleeper.onWait = [&](int wait) {
        statusLines.insert(frame->PaneText(CMainFrame::kMessagePane));
        if (wxIsBusy()) ++cursors[CursorAtPointer()];
        if (wait == 1) firstClock = frame->PaneText(CMainFrame::kClockPane);
        if (wait == 100) lastClock = frame->PaneText(CMainFrame::kClockPane);
        if (wait == 110) {
            EXPECT_TRUE(vt_test::SaveScreenshot(frame, "held_file_waiting"));
        }
    };
    boxes.screenNames = {"held_file_message"};
    {
        vt_test::LockHolder other(file);
        frame->OnCommand(frame_cmd::kSave);
    }
    sleeper.onWait = nullptr;

    // The save's dialog lists the comment of each stored configuration, this one's too, before
    // the write: both wait out their tries.
    EXPECT_EQ(sleeper.waits, 2 * 60);
    EXPECT_EQ(statusLines, std::set<std::string>{waiting}) << "every wait names the file";
    int busyWaits = 0;
    for (const auto& [name, count] : cursors) busyWaits += count;
    EXPECT_EQ(busyWaits, 2 * 60);
    EXPECT_GE(cursors["watch"] * 4, busyWaits)
        << "the busy cursor stands over the window through the wait: " << cursors["watch"] << " of "
        << busyWaits << " waits; at each wait: " << [&] {
               std::string seen;
               for (const auto& [name, count] : cursors)
                   seen += "\"" + name + "\" " + std::to_string(count) + " ";
               return seen;
           }();
    EXPECT_NE(idle, "watch");
    EXPECT_EQ(CursorAtPointer(), idle) << "the cursor is given back";
    EXPECT_NE(firstClock, lastClock) << "the status-bar clock went on while the program waited";
    EXPECT_EQ(frame->PaneText(CMainFrame::kMessagePane), ready) << "the status line is given back";
    EXPECT_FALSE(wxIsBusy());

    ASSERT_EQ(boxes.Seen().size(), 1u);
    const std::string message = boxes.Seen()[0].text;
    EXPECT_EQ(message.rfind(editor::kSaveFailedText, 0), 0u) << message;
    EXPECT_NE(message.find(file + " was held by another program"), std::string::npos) << message;
    EXPECT_EQ(vt_test::ReadText(file), before) << "the file keeps its old bytes";
}

TEST_F(HeldFileGui, AModalDialogInFrontOfTheMainWindowSaysTheWaitInItsTitle) {
    // The alarm editor covers the main window and its status line: the dialog in front says
    // what the program waits for in its title, and has its own title back after the wait.
    frame->OnCommand(frame_cmd::kSave);
    const std::string file = StoredConfigPath(frame->Model(), 3, data.string().c_str());
    ASSERT_TRUE(std::filesystem::exists(file));
    wxDialog editor(frame, wxID_ANY, "Alarm Configuration");
    std::set<std::string> titles;
    sleeper.onWait = [&](int) { titles.insert(editor.GetTitle().utf8_string()); };
    std::string after;
    editor.CallAfter([&] {
        {
            vt_test::LockHolder other(file);
            frame->OnCommand(frame_cmd::kSave);
        }
        after = editor.GetTitle().utf8_string();
        editor.EndModal(wxID_CANCEL);
    });
    editor.ShowModal();
    sleeper.onWait = nullptr;
    EXPECT_EQ(titles,
              std::set<std::string>{"Another program is using RAB12007/ALRM0003.dat: waiting for it."});
    EXPECT_EQ(after, "Alarm Configuration");
}

}  // namespace
