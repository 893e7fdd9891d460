// The main window under Xvfb: menus and panes read the words of the word table, the Start items
// follow the programs present, the status-bar clock runs on the fake clock, F1 and the help
// pane's buttons show, hide, search and widen it, New asks before it resets the session, About
// lists its version lines, and the commands that open the suite's dialogs and programs reach
// them. Screenshots for a reviewer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "logger/alarm_config.h"
#include "platform/services.h"
#include "shell/assertion_report_wx.h"
#include "shell/clock_config_fixture.h"
#include "shell/frame_commands.h"
#include "shell/help_bar_wnd.h"
#include "shell/launcher.h"
#include "shell/main_frame_wnd.h"
#include "shell/program_entry_wx.h"
#include "shell/splash_dialog.h"
#include "suite/dialog_view_wx.h"
#include "suite/logger_setup_record.h"
#include "suite/scoped_env.h"
#include "suite/store_writer.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "suitelibs/location_select_dialog.h"
#include "suitelibs/suite_settings_dialog.h"
#include "support/dialog_smoke.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"
#include "support/window_fit.h"

namespace {

// Word numbers paired with their texts; SetUp stores each text under its number, and the tests
// compare menu labels, tool tips, status text and message boxes against these strings, so changing
// a text here means changing every expectation that reads it.
const std::pair<int, const char*> kWords[] = {
    {5, "Datei"},           {13, "Ansicht"},        {699, "Einstellungen"}, {6, "Programme"},
    {7, "Hilfe"},           {989, "Neu && leer"},   {874, "Ort waehlen"},   {12, "Drucker"},
    {8, "Beenden"},         {876, "Alarme"},        {700, "Einstellung"},   {701, "Erweitert"},
    {9, "Hilfethemen"},     {11, "Unterstuetzung"}, {881, "Ueber"},         {136, "Datenbetrachter"},
    {137, "Waehler"},       {141, "Glimor"},        {138, "Abfrage"},       {591, "Sembrin"},
    {146, "Wardex"},        {148, "Naplix"},        {781, "Kexnorv"},       {459, "Bereit"},
    {788, "Vantrel"},       {723, "Index"},         {724, "Suche"},         {725, "Suchen nach:"},
    {726, "Wort eingeben"}, {729, "Nichts"},        {731, "Breiter"},       {732, "Schmaler"},
    {990, "Neu beginnen?"}, {991, "Neu"},           {846, "Ort"},           {871, "Hilfe zeigen"},
    {728, "Verbergen"},     {727, "Suchen"},        {730, "Register"},
};

// config, clock, ui and folder are used by the tests without being declared in this class; the
// fake clock is what makes the status-bar clock read a fixed time.
class MainFrameGui : public ::testing::Test, protected vt_test::ClockConfigFixture {
protected:
    void SetUp() override {
        // The table is sized past the highest word number used (991), so SetWord never writes
        // beyond its end.
        vt_test::SizeEmptyTable(words, 1100);
        // Each word gets its text's byte length; "Neu && leer" keeps the doubled ampersand, which
        // the menu test expects to see unchanged in the item label.
        for (auto [n, t] : kWords) words.SetWord(t, static_cast<int>(std::string(t).size()), n);
        // The globals must be set before Open, because the frame reads the words, configuration
        // and session while it builds its menus and panes.
        g_wordTable = &words;
        // The help pane is shown by default; the help test clears this flag before Open to start
        // with the pane hidden.
        config.GetRecord().SetU8(SuiteConfigRecord::helpPaneShown, 1);
        std::filesystem::create_directories(std::string(config.GetDataFolder()));
        g_suiteConfig = &config;
        g_userSession = &session;
        // The word "alarm" occurs three times in this file (the title Alarms and once in each
        // topic's text), which is what lets the search test expect more than two results.
        vt_test::WriteFile(
            folder / "Vantrel Help.eng",
            std::string("<TOLVEX HELP FILE>\n<T>Alarms\nAn alarm is raised when the level is high.\n"
                        "<T>Levels\nThe alarm levels.\n"));
    }
    void TearDown() override {
        // Frame destruction happens while the globals still point at this fixture's members, and
        // the pump lets the deferred destruction of the top-level window finish first; only then
        // are the pointers cleared so no later test sees members of a destroyed fixture.
        if (frame) frame->Destroy();
        vt_test::PumpEvents(3);
        g_wordTable = nullptr;
        g_suiteConfig = nullptr;
        g_userSession = nullptr;
    }
    // Builds the one frame a test uses and keeps it for TearDown; waiting until it is mapped and
    // pumping lets the first layout and timer events run before anything is checked.
    CMainFrame* Open() {
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Created());
        frame->Show();
        vt_test::WaitUntilMapped(frame);
        vt_test::PumpEvents();
        return frame;
    }
    wxString ItemText(int command) const {
        wxMenuItem* item = frame->GetMenuBar()->FindItem(CMainFrame::WxId(command));
        // A missing item yields a placeholder text, so the comparison fails instead of
        // dereferencing null.
        return item ? item->GetItemLabel() : wxString("<no item>");
    }

    CWordTable words;
    CUserSession session;
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameGui, MenusTitleAndPanesReadTheWords) {
    vt_test::WriteFile(folder / "cvdokmar.exe", std::string("#!/bin/sh\n"));  // the program of word 136
    Open();
    wxMenuBar* bar = frame->GetMenuBar();
    // The menu bar's labels in order are words 5, 13, 699, 6 and 7.
    const char* top[] = {"Datei", "Ansicht", "Einstellungen", "Programme", "Hilfe"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bar->GetMenuLabelText(i), top[i]);
    EXPECT_EQ(ItemText(frame_cmd::kNew), "Neu && leer\tCtrl+N") << "a literal '&' and the accelerator stay";
    EXPECT_EQ(ItemText(frame_cmd::kLocationSelect), "Ort waehlen\tCtrl+O");
    EXPECT_EQ(ItemText(frame_cmd::kAlarmConfiguration), "Alarme");
    EXPECT_EQ(ItemText(frame_cmd::kAdvancedConfiguration), "Erweitert");
    EXPECT_EQ(ItemText(frame_cmd::kAbout), "Ueber");
    EXPECT_EQ(ItemText(32795), "Naplix");
    EXPECT_EQ(frame->GetTitle(), "Vantrel V4.84");
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 3u) << "the program's icon at 16, 32 and 48 pixels";
    // The clock text is the fake clock's starting time; the fixed pane has two leading spaces, the
    // clock pane one.
    EXPECT_EQ(frame->PaneText(CMainFrame::kFixedPane), "  Bereit");
    EXPECT_EQ(frame->PaneText(CMainFrame::kClockPane), " 14/11/2023  23:13:20");

    EXPECT_TRUE(bar->IsEnabled(CMainFrame::WxId(32790))) << "its program is present";
    // None of these commands has its program file in the folder, so each stays disabled.
    for (int command : {32791, 32792, 32793, 32796, 32794, 32795, 32806})
        EXPECT_FALSE(bar->IsEnabled(CMainFrame::WxId(command)));
    EXPECT_FALSE(bar->IsEnabled(CMainFrame::WxId(frame_cmd::kAlarmConfiguration)))
        << "no download flow attached";
    // With no flows attached the alarm tool is disabled like its menu item, while location select
    // stays enabled; its short help is word 846.
    EXPECT_FALSE(frame->GetToolBar()->GetToolEnabled(CMainFrame::WxId(frame_cmd::kAlarmConfigurationTool)));
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(CMainFrame::WxId(frame_cmd::kLocationSelectTool)));
    EXPECT_EQ(frame->GetToolBar()->GetToolShortHelp(CMainFrame::WxId(frame_cmd::kLocationSelectTool)), "Ort");
    EXPECT_TRUE(vt_test::SaveScreenshot(frame, "main_frame"));
}

TEST_F(MainFrameGui, StatusClockRunsOnTheLoggerClock) {
    Open();
    EXPECT_EQ(frame->PaneText(CMainFrame::kClockPane), " 14/11/2023  23:13:20");
    // Advancing 2000 ms moves the seconds from 20 to 22; UpdateClock is called directly here,
    // without waiting for the timer.
    clock.Advance(2000);
    frame->UpdateClock();
    EXPECT_EQ(frame->PaneText(CMainFrame::kClockPane), " 14/11/2023  23:13:22");
    // At 2.5 s elapsed the displayed seconds still read 22, so this loop ends as soon as the pane
    // shows that.
    clock.Advance(500);
    // The timer itself drives the pane, twice a second.
    for (int i = 0; i < 100 && frame->PaneText(CMainFrame::kClockPane) != " 14/11/2023  23:13:22"; ++i)
        vt_test::PumpEvents(1);
    // Now 3.5 s have elapsed, and UpdateClock is not called again, so only the frame's own timer
    // can turn the pane to 23; up to 200 pumps give it time.
    clock.Advance(1000);
    bool moved = false;
    for (int i = 0; i < 200 && !moved; ++i) {
        vt_test::PumpEvents(1);
        moved = frame->PaneText(CMainFrame::kClockPane) == " 14/11/2023  23:13:23";
    }
    EXPECT_TRUE(moved) << "the clock timer updates the pane";
}

TEST_F(MainFrameGui, HelpPaneTogglesSearchesAndWidens) {
    // Cleared before Open, so the pane starts hidden and F1 is what shows it.
    config.GetRecord().SetU8(SuiteConfigRecord::helpPaneShown, 0);
    Open();
    CHelpBar* help = frame->HelpBar();
    ASSERT_NE(help, nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_FALSE(help->IsShown());
    EXPECT_FALSE(bar->IsChecked(CMainFrame::WxId(frame_cmd::kHelpTopics)));
    // Showing the pane also checks the Help Topics menu item and presses the pane's tool, so all
    // three stay in step.
    frame->OnCommand(frame_cmd::kHelp);  // F1
    EXPECT_TRUE(help->IsShown());
    EXPECT_TRUE(bar->IsChecked(CMainFrame::WxId(frame_cmd::kHelpTopics)));
    EXPECT_TRUE(frame->GetToolBar()->GetToolState(CMainFrame::WxId(frame_cmd::kHelpPaneTool)));

    // ChangeValue puts the text in without a change event; the search reads it only when the
    // button command arrives.
    static_cast<wxTextCtrl*>(help->FindWindow(CHelpBar::kSearchEdit))->ChangeValue("alarm");
    frame->OnCommand(CHelpBar::kSearchButton);
    EXPECT_TRUE(help->HoldsResults());
    EXPECT_GT(help->ResultList()->GetItemCount(), 2);
    // The term was typed in lower case but the highlight starts on "Alarm", so the search ignores
    // case.
    EXPECT_EQ(help->TextControl()->GetRange(help->Highlight().start, help->Highlight().start + 5), "Alarm");

    wxWindow* width = help->FindWindow(CHelpBar::kWidthButton);
    EXPECT_EQ(width->GetToolTipText(), "Breiter");
    const int narrow = help->DockedWidth();
    // Widening flips the button's tool tip from word 731 to 732; the second press puts the width
    // back before the hide steps.
    frame->OnCommand(CHelpBar::kWidthButton);
    EXPECT_GT(help->DockedWidth(), narrow);
    EXPECT_EQ(width->GetToolTipText(), "Schmaler");
    vt_test::PumpEvents();
    EXPECT_TRUE(vt_test::SaveScreenshot(frame, "main_frame_help_search"));
    frame->OnCommand(CHelpBar::kWidthButton);

    // Hide, the Help Topics item and the pane tool each toggle the same pane, and the menu check
    // follows it.
    frame->OnCommand(CHelpBar::kHideButton);
    EXPECT_FALSE(help->IsShown());
    EXPECT_FALSE(bar->IsChecked(CMainFrame::WxId(frame_cmd::kHelpTopics)));
    frame->OnCommand(frame_cmd::kHelpTopics);
    EXPECT_TRUE(help->IsShown());
    frame->OnCommand(frame_cmd::kHelpPaneTool);
    EXPECT_FALSE(help->IsShown());
}

TEST_F(MainFrameGui, NewAsksBeforeResetting) {
    // The configured default type 56 is what a fresh session starts with and what a confirmed New
    // restores.
    config.GetRecord().SetU8(SuiteConfigRecord::defaultLoggerType, 56);
    Open();
    EXPECT_EQ(frame->GetSessionRecord().loggerType, 56);
    frame->GetSessionRecord().loggerType = 7;
    frame->GetDownloadOptions().profiles = 1;
    // The answer is queued before the command, because the question box is answered from this
    // queue when New asks.
    ui.QueueAnswer(vt::BoxAnswer::No);
    frame->OnCommand(frame_cmd::kNew);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, "Neu beginnen?");
    EXPECT_EQ(ui.Boxes()[0].caption, "Neu");
    EXPECT_EQ(ui.Boxes()[0].buttons, vt::BoxButtons::YesNo);
    EXPECT_EQ(ui.Boxes()[0].icon, vt::BoxIcon::Question);
    EXPECT_EQ(frame->GetSessionRecord().loggerType, 7) << "No leaves the session as it was";
    EXPECT_EQ(frame->GetDownloadOptions().profiles, 1);
    ui.QueueAnswer(vt::BoxAnswer::Yes);
    // Yes restores the default type 56 and clears the download profiles to 0.
    frame->OnCommand(frame_cmd::kNew);
    EXPECT_EQ(frame->GetSessionRecord().loggerType, 56);
    EXPECT_EQ(frame->GetDownloadOptions().profiles, 0);
}

// The editor's flows as the window starts them, recorded.
class RecordingFlows final : public IFrameFlows {
public:
    // Each override only appends a tag, so a test can check which flows the frame started and in
    // what order.
    void RunDownloadFlow() override { calls.push_back("download"); }
    void RunUploadFlow(int) override { calls.push_back("upload"); }
    void SaveAlarmConfiguration() override { calls.push_back("save"); }
    void LoadSiteSettings(std::string_view, const LocationChoice& choice) override {
        // The store record named AB12007 arrives here as zone AB12 and location 007, giving the
        // expected "load AB12 007".
        calls.push_back("load " + choice.zoneId + " " + choice.locationId);
    }
    std::vector<std::string> calls;
};

// Location Select, from the menu and from the tool bar: the site chosen starts a new session,
// its settings are loaded and the download flow runs; a cancelled choice changes nothing.
TEST_F(MainFrameGui, LocationSelectLoadsTheChosenSiteAndDownloads) {
    LoggerSetupRecord site;
    // Only the type code is set in the site record; the rest of its bytes stay as constructed.
    site.bytes[LoggerSetupRecord::kTypeCode] = 56;
    rectest::StoreWriter(3.10f, 4, 3)
        .Record("AB12007", rectest::Bytes(site.bytes.begin(), site.bytes.end()))
        .Write(std::string(config.GetDataFolder()));
    config.GetRecord().SetU8(SuiteConfigRecord::defaultLoggerType, 56);
    Open();
    RecordingFlows flows;
    frame->SetFlows(&flows);
    // Both the menu command and the tool command are run, each first cancelled and then with a
    // site chosen, four rounds in all.
    for (const int command : {frame_cmd::kLocationSelect, frame_cmd::kLocationSelectTool}) {
        for (const bool choose : {false, true}) {
            SCOPED_TRACE(testing::Message() << command << (choose ? ", a site chosen" : ", cancelled"));
            flows.calls.clear();
            // The type is set back to 7 each round, so a 56 afterwards shows that a new session
            // began, and a 7 shows that cancelling left it alone.
            frame->GetSessionRecord().loggerType = 7;
            vt_test::FakeDialogView view;
            int shown = 0;
            // Any dialog other than location select is cancelled; location select is built from
            // its template, filled with the words, and then either cancelled or has its first row
            // selected and OK pressed.
            ui.SetDialogHandler([&](void*, vt::CDialogLogic& d) {
                if (dynamic_cast<CLocationSelectDlg*>(&d) == nullptr) return vt::kIdCancel;
                ++shown;
                view = vt_test::FakeDialogView::FromTemplate(std::string(d.TemplateName()) + "_dlg.xrc");
                vt::InitialiseDialog(d, view, g_wordTable);
                if (!choose) return vt::kIdCancel;
                view.SetSelection(CLocationSelectDlg::kLocationList, 0);
                d.OnCommand(view, CLocationSelectDlg::kLocationList, vt::ControlEvent::SelectionChanged);
                d.OnOK(view);
                // If OK did not end the dialog the result counts as a cancel.
                return view.Ended().value_or(vt::kIdCancel);
            });
            frame->OnCommand(command);
            EXPECT_EQ(shown, 1);
            const std::vector<std::string> expected =
                choose ? std::vector<std::string>{"load AB12 007", "download"} : std::vector<std::string>{};
            EXPECT_EQ(flows.calls, expected);
            // 56 is carried both by the site record and by the configured default.
            EXPECT_EQ(frame->GetSessionRecord().loggerType, choose ? 56 : 7);
        }
    }
    // The frame outlives flows (it is destroyed in TearDown), so the pointer is cleared before
    // flows goes out of scope.
    frame->SetFlows(nullptr);
}

// The two settings commands show their own page; what OK stores in the configuration file is
// read again, so the program goes on with it.
TEST_F(MainFrameGui, SettingsCommandsShowTheirPageAndReloadWhatWasStored) {
    Open();
    const struct {
        int command;
        const char* page;
        int control;
        const char* text;  // typed; null: the check box is turned over
    } cases[] = {
        {frame_cmd::kConfiguration, "suitelib_general", CSuiteSettingsDlg::kShortSplash, nullptr},
        {frame_cmd::kAdvancedConfiguration, "suitelib_advanced", CSuiteSettingsDlg::kCarrierWait, "77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The value is read before the dialog runs, so the check below can expect exactly its
        // flip.
        const int shortSplash = config.GetRecord().U8(SuiteConfigRecord::shortSplash);
        std::string page;
        vt_test::FakeDialogView view;
        // The handler records which page was shown, changes one control on it and presses OK,
        // which stores into the configuration record.
        ui.SetDialogHandler([&](void*, vt::CDialogLogic& d) {
            page = d.TemplateName();
            view = vt_test::FakeDialogView::FromTemplate(page + "_dlg.xrc");
            vt::InitialiseDialog(d, view, g_wordTable);
            if (c.text)
                view.SetText(c.control, c.text);
            else
                view.SetCheck(c.control, !view.GetCheck(c.control));
            d.OnOK(view);
            return view.Ended().value_or(vt::kIdCancel);
        });
        frame->OnCommand(c.command);
        EXPECT_EQ(page, c.page);
        // Typing 77 must arrive as carrierWaitSeconds 77; turning the check box over must change
        // shortSplash from 0 to 1, or from any other value to 0.
        if (c.text)
            EXPECT_EQ(config.GetRecord().I32(SuiteConfigRecord::carrierWaitSeconds), 77);
        else
            EXPECT_EQ(config.GetRecord().U8(SuiteConfigRecord::shortSplash), shortSplash == 0 ? 1 : 0);
    }
}

TEST_F(MainFrameGui, TechnicalSupportShowsItsDialog) {
    Open();
    // One entry per dialog shown, so both the count and the kind are checked: exactly one dialog,
    // and that one is the support dialog.
    std::vector<bool> support;  // of each dialog shown: whether it is the support dialog
    ui.SetDialogHandler([&](void*, vt::CDialogLogic& d) {
        support.push_back(dynamic_cast<CTechSupportDlg*>(&d) != nullptr);
        return vt::kIdOk;
    });
    frame->OnCommand(frame_cmd::kTechSupport);
    EXPECT_EQ(support, std::vector<bool>{true});
}

// A Start item starts its program from the suite's working folder (here a script that leaves a
// file behind).
TEST_F(MainFrameGui, StartItemStartsItsProgram) {
    // The launch row is found by its word; if several rows share the word, the last one wins.
    const StartMenuItem item = kStartMenu[6];
    const LaunchRow* row = nullptr;
    for (const LaunchRow& r : kLaunchTable)
        if (r.word == item.word) row = &r;
    ASSERT_NE(row, nullptr);
    // An empty sub-folder means the program lies directly in the working folder, where the script
    // is written.
    ASSERT_STREQ(row->subFolder, "");
    const std::string program = (std::filesystem::path(config.GetWorkingFolder()) / row->executable).string();
    // The script writes started.txt relative to its current folder, so finding the file in the
    // working folder shows the program was started from there.
    vt_test::WriteFile(program, std::string("#!/bin/sh\necho started > started.txt\n"));
    ::chmod(program.c_str(), 0755);
    Open();
    frame->OnCommand(item.command);
    const std::filesystem::path mark = std::filesystem::path(config.GetWorkingFolder()) / "started.txt";
    // The program runs apart from the test, so the file is polled for up to 100 times 50 ms, that
    // is 5 s.
    for (int i = 0; i < 100 && !std::filesystem::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(mark)) << row->executable << " was not started";
}

TEST_F(MainFrameGui, AboutListsTheVersionLines) {
    Open();
    vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("splash_dlg.xrc");
    std::string versions;
    ui.SetDialogHandler([&](void*, vt::CDialogLogic& d) {
        vt::InitialiseDialog(d, view, g_wordTable);
        versions = view.GetText(CSplashDlg::kVersionEdit);
        return vt::kIdOk;
    });
    frame->OnCommand(frame_cmd::kAbout);
    ASSERT_EQ(ui.Dialogs().size(), 1u);
    const std::string working = config.GetWorkingFolder();
    // The text begins with the working folder, then "\r\n \r\n": two, one and two characters,
    // hence the extra 5.
    EXPECT_EQ(versions.substr(0, working.size() + 5), working + "\r\n \r\n");
    EXPECT_NE(versions.find("\r\nAmbrel.DLL\t"), std::string::npos);
    EXPECT_NE(versions.find("\r\nTarrow.DLL\t"), std::string::npos);
}

// The pointer over a control of the help pane shows its tool tip's word in status pane 0, as
// over a tool of the tool bar; leaving it brings the pane's text back.
TEST_F(MainFrameGui, HelpPaneToolTipsReachStatusPaneZero) {
    Open();
    wxWindow* pane = frame->FindWindow(CHelpBar::kTemplateId);
    ASSERT_NE(pane, nullptr);
    // Pane 0's text before any hover is what each leave event must bring back.
    const wxString before = frame->GetStatusBar()->GetStatusText(0);
    const struct {
        int control;
        bool widenFirst;
        const char* word;
    } cases[] = {{CHelpBar::kHideButton, false, "Verbergen"}, {CHelpBar::kSearchEdit, false, "Wort eingeben"},
                 {CHelpBar::kSearchButton, false, "Suchen"},  {CHelpBar::kTabs, false, "Register"},
                 {CHelpBar::kWidthButton, false, "Breiter"},  {CHelpBar::kWidthButton, true, "Schmaler"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // The width button is pressed through the frame's event handler first, so its tool tip
        // becomes word 732 before the hover.
        if (c.widenFirst) {
            wxCommandEvent widen(wxEVT_BUTTON, CHelpBar::kWidthButton);
            frame->GetEventHandler()->ProcessEvent(widen);
        }
        wxWindow* control = pane->FindWindow(c.control);
        ASSERT_NE(control, nullptr);
        // Enter and leave are sent straight to the control's handler, with the control as event
        // object, without moving a real pointer.
        wxMouseEvent enter(wxEVT_ENTER_WINDOW);
        enter.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(enter);
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0).utf8_string(), c.word);
        wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
        leave.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(leave);
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), before);
    }
}

// The program's handler puts a failed assertion of the toolkit on its stream as one line.
TEST(AssertionReport, AFailedAssertionBecomesOneLineOnTheStream) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // The handler that was there before is put back straight after the probe, so no later
    // assertion writes to this file.
    const wxAssertHandler_t previous = InstallAssertionReport(out);
    wxFAIL_MSG("probe of the report");
    wxSetAssertHandler(previous);
    std::rewind(out);
    std::string written;
    // The file is read back from the start; the report must hold the message on exactly one line.
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) written += static_cast<char>(c);
    std::fclose(out);
    EXPECT_NE(written.find("probe of the report"), std::string::npos) << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
}

// The program's start installs that handler before the toolkit runs: a toolkit assertion
// during the run becomes one line on the error stream, never the box of the handler that was
// there before; the toolkit's answer becomes the program's status.
int g_assertionsSeenByTheEarlierHandler = 0;
// Counts every assertion that reaches it; it is installed just before the run, so a count of zero
// shows RunProgram replaced it.
void EarlierHandler(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++g_assertionsSeenByTheEarlierHandler;
}

TEST(AssertionReport, TheProgramsStartInstallsItBeforeTheToolkitRuns) {
    struct Case {
        int toolkitAnswer;
        int status;
    };
    // A toolkit answer of 0 gives status 0, and an answer of 3 gives status 1.
    for (const Case& c : {Case{0, 0}, Case{3, 1}}) {
        SCOPED_TRACE(c.toolkitAnswer);
        // Static, so the lambda without captures can still read the answer chosen for this round.
        static int answer = 0;
        answer = c.toolkitAnswer;
        std::FILE* captured = std::tmpfile();
        ASSERT_NE(captured, nullptr);
        // Flushing before the redirect keeps earlier buffered output out of the captured file.
        std::fflush(stderr);
        const int savedStderr = ::dup(2);
        ::dup2(::fileno(captured), 2);
        // SIGXFSZ is set to its default first, so what signal returns afterwards shows whether
        // RunProgram changed it.
        const auto savedSignal = std::signal(SIGXFSZ, SIG_DFL);
        // wxSetAssertHandler returns the handler it replaces, which is put back after the run.
        const wxAssertHandler_t testHandler = wxSetAssertHandler(EarlierHandler);
        g_assertionsSeenByTheEarlierHandler = 0;

        char name[] = "vantrel";
        char* argv[] = {name, nullptr};
        const int status = RunProgram(1, argv, [](int&, char**) {
            wxFAIL_MSG("probe of the start");
            return answer;
        });

        wxSetAssertHandler(testHandler);
        // Restoring the saved disposition returns the one RunProgram left, which must be SIG_IGN.
        const auto ignoredSignal = std::signal(SIGXFSZ, savedSignal);
        // Flushed again before the real stderr is restored, so the whole report lands in the
        // captured file.
        std::fflush(stderr);
        ::dup2(savedStderr, 2);
        ::close(savedStderr);
        std::rewind(captured);
        std::string written;
        for (int ch = std::fgetc(captured); ch != EOF; ch = std::fgetc(captured))
            written += static_cast<char>(ch);
        std::fclose(captured);

        EXPECT_EQ(status, c.status);
        EXPECT_EQ(g_assertionsSeenByTheEarlierHandler, 0);
        EXPECT_NE(written.find("probe of the start"), std::string::npos) << written;
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
        EXPECT_EQ(ignoredSignal, SIG_IGN) << "a write past the size limit fails instead of killing";
    }
}

}  // namespace

// Made as small as the user can drag it, the window keeps every part whole: the tool bar's
// tools, each status pane's text, and the help pane's controls.
TEST_F(MainFrameGui, TheWindowCannotBeMadeSmallerThanItsPartsNeed) {
    Open();
    frame->SetSize(300, 200);
    // Waits up to 2000 ms for the window manager to apply the new size before the minimum size is
    // checked.
    vt_test::PumpUntil([&] { return frame->GetSize() != wxSize(900, 640); }, 2000);
    vt_test::PumpEvents(20);
    const wxSize least = frame->GetMinSize();
    EXPECT_GE(frame->GetSize().x, least.x);
    EXPECT_GE(frame->GetSize().y, least.y);
    wxToolBar* tools = frame->GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_GE(tools->GetSize().x, tools->GetBestSize().x) << "the tool bar cuts its tools";
    wxStatusBar* status = frame->GetStatusBar();
    // Each pane, from the fixed pane up to kPaneCount, must be wide enough for its text and must
    // end inside the status bar's client area.
    for (int pane = CMainFrame::kFixedPane; pane < CMainFrame::kPaneCount; ++pane) {
        wxRect field;
        ASSERT_TRUE(status->GetFieldRect(pane, field));
        EXPECT_GE(field.width, status->GetTextExtent(status->GetStatusText(pane)).x) << "pane " << pane;
        EXPECT_LE(field.GetRight(), status->GetClientSize().x) << "pane " << pane;
    }
    CHelpBar* help = frame->HelpBar();
    ASSERT_NE(help, nullptr);
    // FitFaults checks the help pane's controls against its layout file; an empty list means every
    // control fits.
    EXPECT_EQ(vt_test::FitFaults(help, frame, "res/help_bar_wnd.xrc"), std::vector<std::string>{});
    EXPECT_TRUE(vt_test::SaveScreenshot(frame, "main_frame_smallest"));
}
