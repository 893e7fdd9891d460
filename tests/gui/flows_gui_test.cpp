// The editor's flows for real under Xvfb, started by the main window's commands: every dialog
// is the generic view on screen (pressed by the test, with a screenshot of each), the exchange
// sessions run in the exchange dialog against the simulated logger on a pseudo-terminal, and a
// stand-in editor changes the downloaded configuration and presses OK. The whole road runs
// twice: over the cable and through the simulated modem; a second download shows the change.
// Uploads by SMS queue a request file, over the internet they reach a loopback HTTP server;
// stored configurations are saved, listed, loaded and deleted.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "comms/comms_steps.h"
#include "e2e/loopback_server.h"
#include "e2e/sim_process.h"
#include "e2e/upload_change.h"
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
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"

namespace {

constexpr const char* kLoggerNumber = "5551234";

// The dialogs by the template the view loaded.
std::string KindOf(const vt::CDialogViewWx& view) {
    // Any template name missing here becomes "other", so all such dialogs share one answer queue
    // and one screenshot.
    static const std::map<wxString, std::string> kinds = {
        {"dialog193", "configuration"}, {"dialog195", "upload_options"}, {"dialog228", "stored_config"},
        {"dialog249", "sample_rate"},   {"dialog232", "remote_program"},
    };
    const auto found = kinds.find(view.Dialog()->GetName());
    return found != kinds.end() ? found->second : std::string("other");
}

// Each dialog on screen: a screenshot the first time its kind appears, the test's own action,
// then OK or Cancel as scripted (OK when nothing is scripted).
struct Script {
    void Act(vt::CDialogViewWx& view) {
        const std::string kind = KindOf(view);
        shown.push_back(kind);
        // A dialog that ended itself is still recorded in shown, but it gets no screenshot, action
        // or press and consumes none of its kind's answers.
        if (view.EndedWith()) return;  // ended itself while initialising
        // insert().second is true only for a kind's first showing, so a repeated dialog is not
        // photographed again.
        if (screens.insert(kind).second) vt_test::SaveScreenshot(view.Dialog(), "flows_" + kind);
        if (auto act = actions.find(kind); act != actions.end()) act->second(view);
        int press = vt::kIdOk;
        // answers[kind] creates an empty queue for an unscripted kind, which then gets OK;
        // scripted answers are used one per showing, e.g. {OK, OK, Cancel} gives Cancel to the
        // third.
        if (auto& queue = answers[kind]; !queue.empty()) {
            press = queue.front();
            queue.pop_front();
        }
        // The test's action may already have ended the dialog; a click is only sent while it is
        // still open.
        if (!view.EndedWith()) {
            wxCommandEvent click(wxEVT_BUTTON, press == vt::kIdOk ? wxID_OK : wxID_CANCEL);
            view.Dialog()->GetEventHandler()->ProcessEvent(click);
        }
        // The end can arrive only after further events are processed, so events are pumped until
        // the view reports it, within the 20000 limit; the dialog is then hidden.
        vt_test::PumpUntil([&] { return view.EndedWith().has_value(); }, 20000);
        view.Dialog()->Hide();
    }

    // Every kind in showing order, self-ended dialogs included; the tests compare this list whole.
    std::vector<std::string> shown;
    std::set<std::string> screens;
    std::map<std::string, std::deque<int>> answers;
    std::map<std::string, std::function<void(vt::CDialogViewWx&)>> actions;
};

// The change a user makes in the editor: levels of channel 1 a few raw steps away, telephone
// slot 1, and alarm entry 1's persistence and out-of counts.
void Change(CAlarmConfig& m) {
    // Index 0 is channel 1; moving by whole raw steps keeps the change visible after the levels
    // are encoded.
    AlarmLevels* l = m.GetAlarmLevels(0);
    l->upper = e2e::RawStepsAway(m, l->upper, 7);
    l->lower = e2e::RawStepsAway(m, l->lower, 3);
    m.SetAlarmPersistence(0, 3);
    m.SetAlarmOutOf(0, 5);
    // A failed ASSERT here returns from Change only; the calling test carries on.
    ASSERT_TRUE(m.SetTelephoneNumber(0, "0123456789"));
}

// What a download shows of the change.
struct Seen {
    std::int16_t upper = 0, lower = 0;
    int persistence = 0, outOf = 0;
    std::string telephone;
    // The defaulted comparison covers all five fields, which EXPECT_NE in the download test relies
    // on.
    bool operator==(const Seen&) const = default;
};
Seen Look(CAlarmConfig& m) {
    // When no encoded levels are returned, upper and lower stay 0; otherwise element 0 is the
    // upper and element 1 the lower raw level.
    const std::int16_t* raw = m.EncodeAlarmLevels(0);
    Seen s;
    if (raw) {
        s.upper = raw[0];
        s.lower = raw[1];
    }
    s.persistence = m.GetAlarmPersistence(0);
    s.outOf = m.GetAlarmOutOf(0);
    s.telephone = m.GetTelephoneNumber(0);
    return s;
}

class FlowsGui : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::NumberedWordTable(words, 1200);
        g_wordTable = &words;
        std::filesystem::create_directory(folder / "ports");
        SuiteConfigRecord& r = config.GetRecord();
        r.Span(SuiteConfigRecord::loggerTypeList)[0] = 0;
        r.SetText(SuiteConfigRecord::dataFolder, data.string());
        r.SetU8(SuiteConfigRecord::portChoiceA, 0);  // the cable on COM1
        r.SetU8(SuiteConfigRecord::portChoiceB, 1);  // the telephone modem on COM2
        g_suiteConfig = &config;
        g_userSession = &user;
        // The lambda goes through this, so it reaches the Script the tests reassign with ui = {}
        // rather than a copy.
        screen.check = [this](vt::CDialogViewWx& view) { ui.Act(view); };
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Created());
        frame->Show();
        vt_test::WaitUntilMapped(frame);
        vt_test::PumpEvents();
        // The site's "AB12" and "007" match the SiteArgs the download test passes to the
        // simulator.
        frame->Model().SetSite("AB12", "North", "007", "Bridge street");
    }
    void TearDown() override {
        if (frame) {
            // The flows object belongs to the test body and is already destroyed here, so the
            // frame's pointer to it is cleared before the frame goes.
            frame->SetFlows(nullptr);
            frame->Destroy();
        }
        // Destroy is deferred by wxWidgets; pumping lets it happen before the globals the frame
        // uses are cleared.
        vt_test::PumpEvents(3);
        g_suiteConfig = nullptr;
        g_userSession = nullptr;
        g_wordTable = nullptr;
    }
    // The flows of the frame with the stand-in editor.
    std::unique_ptr<CFrameFlows> Attach(editor::RunAlarmEditorFn editorFn) {
        // The caller owns the returned flows and must keep them alive while the frame points to
        // them, until SetFlows(nullptr).
        editor::FlowRunners runners;
        runners.runEditor = std::move(editorFn);
        auto flows = std::make_unique<CFrameFlows>(*frame, runners);
        frame->SetFlows(flows.get());
        return flows;
    }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::filesystem::path data = folder.Sub("data");
    CWordTable words;
    // The port sources point at the scratch folder, where SetUp makes the ports folder the
    // simulator links to.
    CSuiteConfig config{ComPortSources{folder.Path().string(), "/nonexistent"}};
    CUserSession user;
    vt_test::ShowingUi screen;
    Script ui;
    vt::ScopedServices services{nullptr, nullptr, &screen};
    CMainFrame* frame = nullptr;
};

TEST_F(FlowsGui, DownloadEditUploadAndDownloadAgainFromTheMainWindow) {
    struct Line {
        const char* legend;
        std::uint8_t connection;
        std::uint8_t dialMode;
        const char* port;
        std::vector<std::string> simArgs;
    };
    // The modem line also gives the simulator its number and a dial delay; the cable line needs no
    // extra options.
    const Line lines[] = {
        {"modem",
         kConnectionTelephone,
         kDialModem,
         "ports/com2",
         {"--modem", "--number", kLoggerNumber, "--dial-ms", "100"}},
        {"cable", kConnectionCable, kDialDirectCable, "ports/com1", {}},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.legend);
        // The simulator's type 56 matches the loggerType put in the session record below.
        std::vector<std::string> args{"--type", "56",    "--link", std::string(folder / line.port),
                                      "--baud", "115200"};
        args.insert(args.end(), line.simArgs.begin(), line.simArgs.end());
        const std::vector<std::string> site = e2e::SiteArgs("AB12", "007");  // the frame's site
        args.insert(args.end(), site.begin(), site.end());
        e2e::SimProcess sim(args);
        ASSERT_FALSE(sim.Path().empty());

        SessionRecord& s = frame->GetSessionRecord();
        // The record is emptied each time so the modem run's connection and dial mode do not carry
        // into the cable run.
        s = {};
        s.loggerType = 56;
        s.connectionType = line.connection;
        s.dialMode = line.dialMode;
        SetRecordText(s.telephone, kLoggerNumber);
        SetRecordText(s.modemInit, "ATE0");
        ui = {};
        screen.boxes.clear();
        // Three configuration dialogs are expected: the first two are confirmed and the third is
        // cancelled, ending the run as the shown list below requires.
        ui.answers["configuration"] = {vt::kIdOk, vt::kIdOk, vt::kIdCancel};

        std::vector<Seen> seen;
        std::vector<bool> uploads;
        Seen changed;
        // On the first call the editor records the download, makes the change and uploads; on any
        // later call it only records and cancels, so seen[1] is the second download's view of the
        // change.
        auto flows = Attach([&](editor::AlarmEditorContext& c) {
            seen.push_back(Look(c.config));
            if (seen.size() > 1) return vt::kIdCancel;
            Change(c.config);
            changed = Look(c.config);
            uploads.push_back(c.upload(false));
            // OK is returned only when the upload succeeded, otherwise Cancel.
            return uploads.back() ? vt::kIdOk : vt::kIdCancel;
        });
        frame->OnCommand(frame_cmd::kDownload);

        EXPECT_EQ(ui.shown, (std::vector<std::string>{"configuration", "upload_options", "configuration",
                                                      "configuration"}));
        EXPECT_TRUE(screen.boxes.empty()) << testing::PrintToString(screen.boxes);
        EXPECT_EQ(uploads, std::vector<bool>{true});
        ASSERT_EQ(seen.size(), 2u) << "the editor opened after each download";
        // Without a real difference from the logger's first state, the equalities with seen[1]
        // would prove nothing.
        EXPECT_NE(seen[0], changed) << "the change differs from what the logger held";
        EXPECT_EQ(seen[1].telephone, changed.telephone);
        EXPECT_EQ(seen[1].persistence, changed.persistence);
        EXPECT_EQ(seen[1].outOf, changed.outOf);
        // Each way through the scaling truncates: a level may come back one raw step lower.
        EXPECT_NEAR(seen[1].upper, changed.upper, 1);
        EXPECT_NEAR(seen[1].lower, changed.lower, 1);
        EXPECT_EQ(frame->GetSessionRecord().loggerType, 56) << "identified as the type it is";
        EXPECT_EQ(frame->GetSessionRecord().sessionMode, kSessionModeNormal);
        // Cleared on each pass because flows is destroyed at the end of the loop body.
        frame->SetFlows(nullptr);
    }
}

TEST_F(FlowsGui, UploadBySmsQueuesRequestsAndOverTheInternetPostsTheCommandFile) {
    std::filesystem::create_directories(data / "allusers");
    const std::string log = std::string(folder / "http.log");
    // The server logs each request to http.log and answers the receiver path with 200 "OK queued".
    e2e::LoopbackServer http(
        std::vector<std::string>{e2e::kPython, e2e::ServerScript("http_server.py"), log,
                                 R"({"/in/httpmessagereceiver.ashx": [200, "OK queued"]})"});
    ASSERT_NE(http.Port(), 0);
    // No editor is needed: the upload flow is started directly below.
    auto flows = Attach({});
    CAlarmConfig& model = frame->Model();
    model.ApplyLoggerType(12, 0);
    ASSERT_TRUE(model.SetTelephoneNumber(0, "0123456789"));

    struct Case {
        const char* legend;
        std::uint8_t connection;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"SMS", kConnectionSms, {"upload_options", "sample_rate", "remote_program"}},
        {"internet", kConnectionInternet, {"upload_options", "sample_rate", "remote_program"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        SessionRecord& s = frame->GetSessionRecord();
        s = {};
        s.loggerType = 12;
        s.connectionType = c.connection;
        SetRecordText(s.loggerNumber, "+447700900123");
        // The upload URL points at the loopback server's port.
        SetRecordText(s.uploadUrl, ("http://127.0.0.1:" + std::to_string(http.Port()) + "/IN/").c_str());
        ui = {};
        screen.boxes.clear();
        EXPECT_TRUE(flows->Flows().RunUploadFlow(true));
        EXPECT_EQ(ui.shown, c.shown);
        EXPECT_TRUE(screen.boxes.empty()) << testing::PrintToString(screen.boxes);
    }
    // Only the SMS case writes a request file; the data/allusers folder for it was made at the
    // start of the test.
    EXPECT_TRUE(std::filesystem::exists(data / "allusers/remoterequest.001")) << "SMS requests queued";
    std::ifstream in(log);
    // The whole log is read so both the POST method and the receiver path can be searched for.
    std::string request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(request.find("\"method\": \"POST\""), std::string::npos) << request;
    EXPECT_NE(request.find("httpmessagereceiver"), std::string::npos) << request;
}

TEST_F(FlowsGui, SaveListLoadAndDeleteStoredConfigurations) {
    auto flows = Attach({});
    CAlarmConfig& model = frame->Model();
    model.ApplyLoggerType(52, 0);
    // Two saves under numbers 2 and 5, each with its own telephone number and comment.
    const std::pair<int, const char*> saves[] = {{2, "0111"}, {5, "0555"}};
    for (auto [number, telephone] : saves) {
        ASSERT_TRUE(model.SetTelephoneNumber(0, telephone));
        // SetSelection does not fire the combo's handler, so the selection event is sent by hand
        // before the comment is typed; combo index number - 1 stands for that stored number.
        ui.actions["stored_config"] = [number, telephone](vt::CDialogViewWx& view) {
            view.SetSelection(CStoredConfigDlg::kNumberCombo, number - 1);
            wxCommandEvent pick(wxEVT_COMBOBOX, CStoredConfigDlg::kNumberCombo);
            pick.SetInt(number - 1);
            view.Control(CStoredConfigDlg::kNumberCombo)->GetEventHandler()->ProcessEvent(pick);
            view.SetText(CStoredConfigDlg::kCommentEdit, std::string("calls ") + telephone);
        };
        frame->OnCommand(frame_cmd::kSave);
    }
    EXPECT_TRUE(screen.boxes.empty()) << testing::PrintToString(screen.boxes);
    const std::string folderText = data.string();
    StoredConfigList list = ListStoredConfigs(model, folderText.c_str());
    // The list is indexed by number - 1 for numbers 1 to 10; only 2 and 5 were saved.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(list[n - 1].has_value(), n == 2 || n == 5) << n;
    EXPECT_EQ(list[1].value_or(""), "calls 0111");
    EXPECT_EQ(list[4].value_or(""), "calls 0555");

    // A separate model with the same site and logger type, so the load is checked apart from the
    // frame's model; a result of 1 counts as loaded.
    CAlarmConfig loaded;
    loaded.SetSite("AB12", "North", "007", "Bridge street");
    loaded.ApplyLoggerType(52, 0);
    ASSERT_EQ(LoadStoredConfig(loaded, 2, folderText.c_str()), 1);
    EXPECT_STREQ(loaded.GetTelephoneNumber(0), "0111");

    // The dialog of a third save lists the comments of those kept.
    ui.actions["stored_config"] = [](vt::CDialogViewWx& view) {
        // Index 4 is number 5, whose saved comment the dialog must show when it is picked.
        view.SetSelection(CStoredConfigDlg::kNumberCombo, 4);
        wxCommandEvent pick(wxEVT_COMBOBOX, CStoredConfigDlg::kNumberCombo);
        pick.SetInt(4);
        view.Control(CStoredConfigDlg::kNumberCombo)->GetEventHandler()->ProcessEvent(pick);
        EXPECT_EQ(view.GetText(CStoredConfigDlg::kCommentEdit), "calls 0555");
    };
    // Cancelled, so this third showing stores nothing.
    ui.answers["stored_config"] = {vt::kIdCancel};
    frame->OnCommand(frame_cmd::kSave);

    // After deleting number 2, slot 1 is empty while number 5 in slot 4 remains.
    ASSERT_EQ(DeleteStoredConfig(model, 2, folderText.c_str()), 1);
    list = ListStoredConfigs(model, folderText.c_str());
    EXPECT_FALSE(list[1].has_value());
    EXPECT_TRUE(list[4].has_value());
    // One stored_config dialog for each of the three save commands.
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"stored_config", "stored_config", "stored_config"}));
}

}  // namespace
