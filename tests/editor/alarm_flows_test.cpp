// The download, upload and save flows with every dialog, session and the editor replaced by
// fakes: which dialogs and sessions run in which order for each choice and answer, what the
// main frame's session record holds when each session starts and after the flow, and what
// each flow answers. The link dialogs and the stored-configuration dialog are the real logic
// on fake views built from their templates, so their OK writes back as it does on screen.
#include "editor/alarm_flows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comms/download_dialog.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "editor/configuration_dialog.h"
#include "editor/stored_config_dialog.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "platform/services.h"
#include "remote/remote_program_dialog.h"
#include "remote/sms_sample_rate_dialog.h"
#include "suite/fake_sysfs.h"
#include "suite/held_file_words.h"
#include "suite/records_test_support.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/lock_holder.h"
#include "support/private_disk.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::FakeDialogView;
using Trace = std::vector<std::string>;

// The result each fake dialog and session hands back: OK lets a flow go on to its next step, and
// cancel stops that step.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// What a session saw of the main frame's record when it started.
struct SessionSeen {
    // The trace name of the session: "identify", "download", "upload" or "memory upload", as
    // RunExchange chooses it.
    std::string kind;
    std::uint8_t loggerType;
    std::uint8_t portIndex;
    std::uint32_t baudRate;
    std::uint8_t crMode;
    std::int32_t sessionMode;
};

// Maps a dialog's logic to its trace and answer-queue name by dynamic_cast, first match winning.
// Any other dialog is "other", which RunDialog answers from its queue without building a view.
std::string KindOf(vt::CDialogLogic& d) {
    if (dynamic_cast<CConfigurationDlg*>(&d)) return "configuration";
    if (dynamic_cast<CUploadOptionsDlg*>(&d)) return "upload options";
    if (dynamic_cast<CStoredConfigDlg*>(&d)) return "stored config";
    if (dynamic_cast<CSmsSampleRateDlg*>(&d)) return "sample rate";
    if (dynamic_cast<CRemoteProgramDlg*>(&d)) return "remote";
    return "other";
}

// Routes every dialog through RunDialog and every session through RunExchange, and appends each
// one's name to trace_ in the order the flow opens them. The word table and suite configuration
// globals point at the fixture's members while a test runs.
class AlarmFlowsTest : public ::testing::Test {
protected:
    // Word n reads "w" followed by n for n below 1100, so a box text such as "w992" names word
    // 992. The four questions are given readable templates at their own numbers so their formatted
    // text can be checked.
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, kOwnWordList.first + kOwnWordList.count);
        for (int n = 0; n < 1100; ++n) {
            const std::string text = "w" + std::to_string(n);
            words_.SetWord(text.c_str(), static_cast<int>(text.size()), n);
        }
        // The questions before an upload that leaves numbers behind, by road, and before one
        // that leaves the long comment behind.
        for (const auto& [n, text] : {std::pair{2310, "sms 1-%d: %s"}, std::pair{2311, "net 1-%d: %s"},
                                      std::pair{2312, "net none: %s"}, std::pair{2313, "no long comment"}})
            words_.SetWord(text, static_cast<int>(std::strlen(text)), n);
        // Flows and dialogs reach the word table and the suite configuration through these
        // globals; TearDown clears both again.
        g_wordTable = &words_;
        SuiteConfigRecord& r = config_.GetRecord();
        r.Span(SuiteConfigRecord::loggerTypeList)[0] = 0;
        r.SetU8(SuiteConfigRecord::portChoiceA, 0);  // the cable: COM1
        r.SetU8(SuiteConfigRecord::portChoiceB, 1);  // the telephone modem: COM2
        g_suiteConfig = &config_;
        // The parent pointer is ignored: each modal dialog comes straight to RunDialog, and its
        // result is what the flow reads as the dialog's end code.
        ui_.SetDialogHandler([this](void*, vt::CDialogLogic& d) { return RunDialog(d); });
        // The site the model starts with. Tests that check site texts, saved folders or the upload
        // options rely on these ids and names.
        model_.SetSite("AB12", "North", "007", "Bridge street");
    }
    // The globals would otherwise still point at this fixture's members after they are destroyed.
    void TearDown() override {
        g_suiteConfig = nullptr;
        g_wordTable = nullptr;
    }

    // The next scripted answer of a dialog or session kind (OK when none is left).
    int Answer(const std::string& kind) {
        // operator[] creates an empty queue for a kind that has none, so that kind answers OK
        // every time. For example, {kOk, kCancel} for "configuration" lets the first showing go on
        // and makes the second one end the download flow.
        auto& queue = answers_[kind];
        if (queue.empty()) return kOk;
        const int a = queue.front();
        queue.pop_front();
        return a;
    }

    // Dialogs that have a template and are answered OK run their real logic on a fake view, so
    // OnOK writes back exactly as on screen. Any other answer is returned without running the
    // dialog's logic.
    int RunDialog(vt::CDialogLogic& d) {
        const std::string kind = KindOf(d);
        trace_.push_back(kind);
        const int answer = Answer(kind);
        // The sample-rate dialog is handled on its own below, and the remote dialog and any other
        // kind get no view at all.
        const char* xrc = kind == "configuration"    ? "configuration_dlg.xrc"
                          : kind == "upload options" ? "upload_options_dlg.xrc"
                          : kind == "stored config"  ? "stored_config_dlg.xrc"
                                                     : nullptr;
        // The rate is taken before the answer is applied, so a test can check what the flow handed
        // to remote programming even when that step is cancelled.
        if (kind == "remote") remoteRate_ = dynamic_cast<CRemoteProgramDlg&>(d).SampleRate();
        // Selection 18 is the 2-hour entry, which the remote dialog then receives as 7200: 2 ×
        // 3600 seconds. A cancel skips this branch and returns the answer with no view.
        if (kind == "sample rate" && answer == kOk) {
            // The user picks the entry of 2 hours.
            FakeDialogView view = FakeDialogView::FromTemplate("sms_sample_rate_dlg.xrc");
            vt::InitialiseDialog(d, view, g_wordTable);
            view.SetSelection(CSmsSampleRateDlg::kRateCombo, 18);
            d.OnCommand(view, CSmsSampleRateDlg::kRateCombo, vt::ControlEvent::SelectionChanged);
            d.OnOK(view);
            // The dialog's own end code after OnOK; -1 if OnOK did not end the dialog.
            return view.Ended().value_or(-1);
        }
        if (xrc == nullptr || answer != kOk) return answer;
        FakeDialogView view = FakeDialogView::FromTemplate(xrc);
        vt::InitialiseDialog(d, view, g_wordTable);
        // Records the four statics as the real options dialog filled them from the model's site,
        // for the test that compares them with the logger's site.
        if (kind == "upload options")
            optionsSite_.push_back({view.GetText(editor::CLinkDialog::kZoneIdText),
                                    view.GetText(editor::CLinkDialog::kZoneText),
                                    view.GetText(editor::CLinkDialog::kLocationIdText),
                                    view.GetText(editor::CLinkDialog::kLocationText)});
        // The combo counts from 0, so the default storeNumber_ of 3 selects index 2. The change
        // event is fired so the dialog's logic sees the new number before the comment is written
        // and OK is pressed.
        if (kind == "stored config") {
            view.SetSelection(CStoredConfigDlg::kNumberCombo, storeNumber_ - 1);
            d.OnCommand(view, CStoredConfigDlg::kNumberCombo, vt::ControlEvent::SelectionChanged);
            view.SetText(CStoredConfigDlg::kCommentEdit, "after the burst");
        }
        d.OnOK(view);
        return view.Ended().value_or(-1);
    }

    // A download dialog whose record is in identify-only mode counts as "identify". A memory
    // upload dialog is named as such, and any other session is "upload".
    int RunExchange(CCommsDlg& d) {
        std::string kind = "upload";
        if (auto* dl = dynamic_cast<CDownloadDlg*>(&d))
            kind = dl->Session().sessionMode == kSessionModeIdentifyOnly ? "identify" : "download";
        else if (dynamic_cast<CMemoryUploadDlg*>(&d))
            kind = "memory upload";
        trace_.push_back(kind);
        // A snapshot of the main frame's record at the moment this session starts. The tests
        // compare it with what each step should have set before opening a port.
        seen_.push_back({kind, session_.loggerType, session_.portIndex, session_.baudRate, session_.crMode,
                         session_.sessionMode});
        const int answer = Answer(kind);
        // Every session reads the logger's information block first, which names the logger's
        // site by its ids alone.
        if (loggerSite_)
            model_.SetSite(loggerSite_->first.c_str(), nullptr, loggerSite_->second.c_str(), nullptr);
        // The logger that answers: a download fills the model in place.
        if (answer == kOk && (kind == "identify" || kind == "download") && foundType_ != 0)
            model_.ApplyLoggerType(foundType_, 0);
        // A failed download still passes through ReadReport, which then writes the exceedances
        // alone.
        if (kind == "download" && reportLogger_) ReadReport(answer == kOk);
        return answer;
    }

    // The report parts the download asks for, as a logger sends them: every byte of a part is
    // the number of this download. A download that fails has read the exceedances only.
    void ReadReport(bool whole) {
        // The first download fills its parts with 1 and the second with 2, so GetExceedance(0)[0]
        // in the editor tells which download the data came from.
        const auto marker = static_cast<std::uint8_t>(++downloads_);
        std::array<std::uint8_t, CAlarmConfig::kExceedances * CAlarmConfig::kExceedanceRecordSize>
            exceedances;
        exceedances.fill(marker);
        // Each part is written only when the download options ask for it, so a part that was not
        // asked keeps whatever the model held before.
        if (download_.exceedances) model_.SetExceedancesRaw(exceedances);
        if (!whole) return;
        // The logger's alarm table names the channel and type of each exceedance's entry.
        std::array<std::uint8_t, CAlarmConfig::kAlarmTableSize> table;
        table.fill(marker);
        if (download_.alarmEntries) model_.SetAlarmTableRaw(table);
        std::array<std::uint8_t, CAlarmConfig::kMinMaxTableSize> minMax;
        minMax.fill(marker);
        std::array<std::uint8_t, CAlarmConfig::kOccurrenceBlockSize> occurrences;
        occurrences.fill(marker);
        // The min/max table and the occurrence block are written once for each channel.
        for (int c = 0; c < CAlarmConfig::kChannels; ++c) {
            if (download_.minMax) model_.SetMinMaxRaw(c, minMax);
            if (download_.occurrences) model_.SetOccurrencesRaw(c, occurrences);
        }
    }

    // Builds flows over the fixture's model, session record and option records, so the effects of
    // a flow stay visible in those members afterwards. Tests that pass no rights object expect
    // every step to run.
    editor::CAlarmFlows Flows(const CUserSession* rights = nullptr) {
        editor::FlowRunners runners;
        runners.runExchange = [this](void*, CCommsDlg& d) { return RunExchange(d); };
        // The editor step records whether report data was asked for, lets editorAction_ inspect
        // the model or call upload and save, then closes with kCancel.
        runners.runEditor = [this](editor::AlarmEditorContext& c) {
            trace_.push_back("editor");
            reportWanted_.push_back(c.reportWanted);
            if (editorAction_) editorAction_(c);
            return kCancel;
        };
        editor::CAlarmFlows flows({model_, session_, download_, upload_}, runners, rights, &config_);
        // Saves go under data_. The full-disk test reassigns data_ before it calls Flows(), so the
        // new folder takes effect.
        flows.SetDataFolder(data_);
        return flows;
    }

    // A rights file that grants the module's positions as given (download, upload, save).
    std::unique_ptr<CUserSession> Rights(std::initializer_list<std::uint8_t> flags) {
        // The rights flags are copied just past the text part of the record, and the rest of the
        // record stays 0. For example, {1, 1, 0} grants download and upload but not save.
        std::vector<std::uint8_t> record(CUserSession::kRightsRecordSize, 0);
        std::copy(flags.begin(), flags.end(), record.begin() + CUserSession::kRightsTextSize);
        // Each call writes its file in a new numbered subfolder, so one test can load several
        // different rights files without them mixing.
        const auto file = folder_.Sub("rights" + std::to_string(++rightsFiles_)) / "vantrix.prf";
        // EXPECT rather than ASSERT, because an ASSERT cannot stop a function that returns a
        // value; the record is written under id 5, which LoadRights must find and answer 1 for.
        EXPECT_TRUE(records_test::AddRecord(file, CUserSession::kRightsRecordKind, 5, record));
        auto session = std::make_unique<CUserSession>();
        EXPECT_EQ(session->LoadRights(file.parent_path().c_str(), 5), 1);
        return session;
    }

    CWordTable words_;
    vt_test::ScratchFolder folder_;
    // Both data_ and config_ use folder_ in their initialisers, so folder_ must stay declared
    // above them.
    std::string data_ = folder_.Sub("data").string();
    CSuiteConfig config_{ComPortSources{folder_.Path().string(), "/nonexistent"}};
    vt::FakeUiServices ui_;
    // Installs ui_ as the UI service for the fixture's lifetime. Its place below ui_ means it is
    // destroyed before ui_.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
    CAlarmConfig model_;
    SessionRecord session_;
    DownloadOptions download_;
    UploadOptions upload_;

    // One queue of scripted answers per dialog or session name; Answer pops from the front of it.
    std::map<std::string, std::deque<int>> answers_;
    Trace trace_;
    std::vector<SessionSeen> seen_;
    // The type the answering logger reports to identify or download; 0 means the model is not
    // retyped.
    std::uint8_t foundType_ = 0;
    // One entry for each time the editor opened, holding the reportWanted flag the flow gave it.
    std::vector<bool> reportWanted_;
    // When set, runs inside the editor step with the flow's context. Tests use it to read the
    // model or to press upload and save.
    std::function<void(editor::AlarmEditorContext&)> editorAction_;
    // The stored-configuration number the fake dialog picks, counted from 1.
    int storeNumber_ = 3;
    int rightsFiles_ = 0;
    // The sample rate the last remote-programming dialog held when it was shown.
    int remoteRate_ = 0;
    // When set, each download also fills the report parts through ReadReport.
    bool reportLogger_ = false;
    // Counts downloads that reached ReadReport; its value is the marker byte.
    int downloads_ = 0;
    // The zone and location ids that the logger's information block holds (none: not read).
    std::optional<std::pair<std::string, std::string>> loggerSite_;
    // What each showing of the upload options put in the zone id, zone, location id and
    // location statics.
    std::vector<std::array<std::string, 4>> optionsSite_;
};

// ---- download ----

TEST_F(AlarmFlowsTest, DownloadFlowRunsItsStepsUntilTheConfigurationDialogIsCancelled) {
    // Each case gives the record's type and connection, whether the configuration dialog is set to
    // load only, the scripted answers, and the steps expected in order.
    struct Case {
        const char* legend;
        std::uint8_t type;
        std::uint8_t connection;
        bool loadOnly;
        std::map<std::string, std::deque<int>> answers;
        Trace expected;
    };
    // For example, "identified first": configuration OK, identify and download answer OK by
    // default, the editor closes, and the second configuration answer cancels. "Enter new" answers
    // configuration OK twice and opens the editor twice with no session at all.
    const Case cases[] = {
        {"cancel at the first showing", 52, 1, false, {{"configuration", {kCancel}}}, {"configuration"}},
        {"a logger that needs no probe",
         52,
         1,
         false,
         {{"configuration", {kOk, kCancel}}},
         {"configuration", "download", "editor", "configuration"}},
        {"a logger that is identified first",
         56,
         0,
         false,
         {{"configuration", {kOk, kCancel}}},
         {"configuration", "identify", "download", "editor", "configuration"}},
        {"identification cancelled: back to the dialog, no download",
         56,
         0,
         false,
         {{"configuration", {kOk, kCancel}}, {"identify", {kCancel}}},
         {"configuration", "identify", "configuration"}},
        {"a failed download opens no editor",
         52,
         1,
         false,
         {{"configuration", {kOk, kCancel}}, {"download", {kCancel}}},
         {"configuration", "download", "configuration"}},
        {"enter new or load stored: no session",
         52,
         1,
         true,
         {{"configuration", {kOk, kOk, kCancel}}},
         {"configuration", "editor", "configuration", "editor", "configuration"}},
    };
    // The record, the options and the answers are reset for each case, so one case's leftovers
    // cannot steer the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        seen_.clear();
        session_ = {};
        session_.loggerType = c.type;
        session_.connectionType = c.connection;
        download_ = {};
        download_.loadOnly = c.loadOnly;
        answers_ = c.answers;
        // Kept to check that a flow cancelled at its first dialog leaves the record untouched.
        const SessionRecord before = session_;
        Flows().RunDownloadFlow();
        EXPECT_EQ(trace_, c.expected);
        // Identification switches the record's mode, and every case expects normal mode again once
        // the flow returns.
        EXPECT_EQ(session_.sessionMode, kSessionModeNormal) << "identification's mode is put back";
        if (trace_.size() == 1) {
            // A bytewise compare, padding included: nothing in the record may change when the
            // first dialog is cancelled.
            EXPECT_EQ(std::memcmp(&session_, &before, sizeof before), 0);
        }
        // Connection 0 uses the telephone modem port (portChoiceB = 1 in SetUp) and any other
        // connection uses the cable port (portChoiceA = 0). Identify runs with type 255 in
        // identify-only mode, and download runs in normal mode with the record's type.
        for (const SessionSeen& s : seen_) {
            EXPECT_EQ(s.crMode, 1) << s.kind;
            EXPECT_EQ(s.sessionMode, s.kind == "identify" ? kSessionModeIdentifyOnly : kSessionModeNormal)
                << s.kind;
            EXPECT_EQ(s.loggerType, s.kind == "identify" ? 255 : c.type) << s.kind;
            EXPECT_EQ(s.portIndex, c.connection == 0 ? 1 : 0) << "the telephone has its own port";
        }
        // None of these flows may show a message box.
        EXPECT_TRUE(ui_.Boxes().empty());
    }
}

TEST_F(AlarmFlowsTest, LoadOnlyRetypesTheModelAndSetsTheTypesSetupFlags) {
    // Type 65 carries both setup flags and type 52 neither. UsesNarrowChannelField then answers 1
    // and 0 for them.
    constexpr std::uint8_t kBoth =
        LoggerInfoImage::kSetupFlagChannelPairs | LoggerInfoImage::kSetupFlagAlarmType10;
    struct Case {
        std::uint8_t type;
        std::uint8_t flags;  // the setup flags the type carries
        int pairs;           // the entries read their channels as pairs
    };
    for (const Case c : {Case{65, kBoth, 1}, Case{52, 0, 0}}) {
        SCOPED_TRACE(int(c.type));
        session_.loggerType = c.type;
        session_.connectionType = 1;
        download_.loadOnly = 1;
        // The model is retyped to 20 and its flags are cleared first, so the type and flags the
        // editor sees can only have come from the flow.
        model_.ApplyLoggerType(20, 0);
        model_.Image().block[LoggerInfoImage::kSetupFlags] = 0;
        answers_["configuration"] = {kOk, kCancel};
        // -1 stays in place if the editor never opens, and the expectations below then fail.
        int typeInEditor = -1, flags = -1, pairs = -1;
        editorAction_ = [&](editor::AlarmEditorContext& e) {
            typeInEditor = e.config.GetLoggerType();
            flags = e.config.Image().block[LoggerInfoImage::kSetupFlags] & kBoth;
            pairs = UsesNarrowChannelField(typeInEditor, &e.config.Image());
        };
        Flows().RunDownloadFlow();
        EXPECT_EQ(typeInEditor, c.type);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(pairs, c.pairs) << "the pair flag set for a new configuration takes effect";
        // With load only, no session starts, so seen_ stays empty.
        EXPECT_TRUE(seen_.empty()) << "no port is opened";
    }
}

TEST_F(AlarmFlowsTest, IdentificationTakesTheFoundTypeAndPutsTheModeBack) {
    session_.loggerType = 56;
    session_.connectionType = 0;
    session_.sessionMode = 0;
    answers_["configuration"] = {kOk, kCancel};
    // The identifying logger reports type 14, which must replace the record's 56 for the download
    // that follows.
    foundType_ = 14;
    Flows().RunDownloadFlow();
    ASSERT_EQ(trace_, (Trace{"configuration", "identify", "download", "editor", "configuration"}));
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[1].loggerType, 14) << "the download runs for the type found";
    EXPECT_EQ(session_.loggerType, 14);
    EXPECT_EQ(session_.channelCount, 4);
    EXPECT_EQ(session_.sessionMode, kSessionModeNormal);
    // The download's rate must match the baud code the identification left in the record,
    // converted by BaudCodeToRate.
    EXPECT_EQ(seen_[1].baudRate, static_cast<std::uint32_t>(BaudCodeToRate(session_.baudCode)))
        << "the download runs at the rate of the code the identification left";
}

TEST_F(AlarmFlowsTest, ProfilesAskedOfALoggerWithoutQuarterHourOrHourlyProfilesWarnThenEdit) {
    struct Case {
        std::uint8_t found;
        bool profiles;
        bool warned;
    };
    // Type 14 with profiles asked for is the one warned case. The assertion below ties that to the
    // model's profile family, which must be neither 1 nor 2.
    const Case cases[] = {{14, true, true}, {14, false, false}, {52, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.found) << " profiles " << c.profiles);
        ui_.Clear();
        trace_.clear();
        session_ = {};
        session_.loggerType = c.found;
        session_.connectionType = 1;
        foundType_ = c.found;
        download_ = {};
        download_.profiles = c.profiles;
        answers_["configuration"] = {kOk, kCancel};
        Flows().RunDownloadFlow();
        const int family = model_.GetProfileFamily();
        // Guards the test's own table: if the family for a type changes, this fails before the box
        // checks can mislead.
        ASSERT_EQ(c.warned, family != 1 && family != 2 && c.profiles) << "the fixture's family " << family;
        ASSERT_EQ(ui_.Boxes().size(), c.warned ? 1u : 0u);
        if (c.warned) {
            // Word 992 and its caption, word 993, following the "w" naming from SetUp.
            EXPECT_EQ(ui_.Boxes()[0].text, "w992");
            EXPECT_EQ(ui_.Boxes()[0].caption, "w993");
            EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Warning);
        }
        // Whether identify appears follows NeedsLoggerProbe for the type. The warning shows and
        // then the flow goes on: the download and the editor still run.
        const Trace probe = NeedsLoggerProbe(c.found) ? Trace{"identify"} : Trace{};
        Trace expected{"configuration"};
        expected.insert(expected.end(), probe.begin(), probe.end());
        expected.insert(expected.end(), {"download", "editor", "configuration"});
        EXPECT_EQ(trace_, expected);
    }
}

TEST_F(AlarmFlowsTest, EditorIsToldWhetherReportDataWasAsked) {
    session_.loggerType = 52;
    session_.connectionType = 1;
    download_.loadOnly = 0;
    answers_["configuration"] = {kOk, kCancel};
    // The configuration dialog writes its own copy of the options back: set them before it opens.
    for (auto field :
         {&DownloadOptions::exceedances, &DownloadOptions::occurrences, &DownloadOptions::minMax}) {
        // All three fields are cleared and then one is set through a member pointer, so each of
        // the three runs asks for exactly one report part.
        download_.exceedances = download_.occurrences = download_.minMax = 0;
        download_.*field = 1;
        answers_["configuration"] = {kOk, kCancel};
        Flows().RunDownloadFlow();
    }
    download_.exceedances = download_.occurrences = download_.minMax = 0;
    answers_["configuration"] = {kOk, kCancel};
    Flows().RunDownloadFlow();
    // One run for each single part, each telling the editor the report was asked for, and a last
    // run with none asked, which tells it the report was not.
    EXPECT_EQ(reportWanted_, (std::vector<bool>{true, true, true, false}));
}

// A report belongs to the logger it was read from. The editor shows the report page only over
// the site whose logger the report came from: not after Enter New on another site, nor after a
// download there that failed; and a download keeps no part of an earlier logger's report that
// it did not read again.
TEST_F(AlarmFlowsTest, TheReportIsShownOnlyUnderTheSiteItWasReadFrom) {
    struct Pass {
        const char* legend;
        const char* location;
        bool loadOnly;
        bool minMax;  // besides the exceedances and occurrences
        int download;
        bool editor;
        bool shown;
        int exceedances;  // the download whose exceedances the editor holds (0: none)
        bool minMaxHeld;  // the editor holds min/max data
        bool tableHeld;   // the editor holds a logger's alarm table (the exceedances' channels and types)
    };
    // Every download but the one without min/max also reads the levels and alarm entries, and with
    // them the logger's alarm table.
    const Pass passes[] = {
        {"download at 007 with the whole report", "007", false, true, kOk, true, true, 1, true, true},
        {"Enter New at 008", "008", true, true, kOk, true, false, 1, true, true},
        {"Enter New back at 007", "007", true, true, kOk, true, true, 1, true, true},
        {"download at 008 without min/max", "008", false, false, kOk, true, true, 2, false, false},
        {"download at 007 that fails", "007", false, true, kCancel, false, false, 0, false, false},
        {"Enter New at 007 after it", "007", true, true, kOk, true, false, 0, false, false},
    };
    // From here on each download fills the report parts, marked with its running count.
    reportLogger_ = true;
    session_.loggerType = 52;
    session_.connectionType = 1;
    // One set of flows for the program's whole run, as the main window keeps it.
    editor::CAlarmFlows flows = Flows();
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.legend);
        reportWanted_.clear();
        trace_.clear();
        // The site is chosen again before each pass. The flows must compare it with the site the
        // report was read under.
        model_.SetSite("AB12", "North", p.location, "Bridge street");
        download_ = {};
        download_.loadOnly = p.loadOnly;
        download_.exceedances = download_.occurrences = 1;
        download_.minMax = p.minMax;
        // Levels are asked together with min/max, so a pass without min/max also reads no alarm
        // entries.
        download_.levels = p.minMax;  // the alarm entries come with the levels
        answers_["configuration"] = {kOk, kCancel};
        // Pass 5's download is cancelled, which opens no editor and fills the exceedances alone.
        answers_["download"] = {p.download};
        int exceedances = -1;
        // Start as true, so a pass whose editor did not run cannot pass by default.
        bool minMaxHeld = true;
        bool tableHeld = true;
        editorAction_ = [&](editor::AlarmEditorContext& e) {
            // The marker byte shows which download's exceedances the editor holds. Pass 4 expects
            // 2, since only pass 1 downloaded before it; Enter New passes run no session.
            exceedances = e.config.GetExceedance(0)[0];
            // Any nonzero marker byte makes the value nonzero, while cleared min/max data reads 0.
            minMaxHeld = e.config.GetMinMaxEntry(0, 0)->values[0] != 0.0f;
            tableHeld = e.config.HasLoggerAlarmTable();
        };
        flows.RunDownloadFlow();
        // The trace is printed on failure to show where the flow stopped.
        ASSERT_EQ(reportWanted_.size(), p.editor ? 1u : 0u) << testing::PrintToString(trace_);
        if (!p.editor) continue;
        EXPECT_EQ(reportWanted_[0], p.shown);
        if (p.shown) {
            EXPECT_EQ(exceedances, p.exceedances);
            EXPECT_EQ(minMaxHeld, p.minMax) << "only what this logger sent";
            EXPECT_EQ(tableHeld, p.tableHeld)
                << "no other logger's channels and types beside the exceedances";
        }
    }
}

TEST_F(AlarmFlowsTest, WithoutTheDownloadRightNothingRuns) {
    // The download position is 0, so the flow must stop before its first dialog and show no box.
    const auto rights = Rights({0, 1, 1});
    Flows(rights.get()).RunDownloadFlow();
    EXPECT_TRUE(trace_.empty());
    EXPECT_TRUE(ui_.Boxes().empty());
}

// ---- upload ----

TEST_F(AlarmFlowsTest, UploadFlowChoosesTheSessionByConnectionAndLoggerType) {
    struct Case {
        const char* legend;
        std::uint8_t connection;
        std::uint8_t type;
        std::map<std::string, std::deque<int>> answers;
        Trace expected;
        bool result;
        const char* box;
    };
    // Connections 1, 3 and 6 are named cable, SMS and internet by the cases. The types decide
    // between serial, memory and remote sessions, and whether a sample-rate dialog is shown.
    const Case cases[] = {
        {"serial upload", 1, 52, {}, {"upload options", "upload"}, true, nullptr},
        {"serial upload that fails",
         1,
         52,
         {{"upload", {kCancel}}},
         {"upload options", "upload"},
         false,
         nullptr},
        {"memory logger over the cable", 1, 14, {}, {"upload options", "memory upload"}, true, nullptr},
        {"options cancelled", 1, 52, {{"upload options", {kCancel}}}, {"upload options"}, false, nullptr},
        {"internet, type without remote programming", 6, 160, {}, {"upload options"}, false, "w1011"},
        {"SMS, type without remote programming", 3, 70, {}, {"upload options"}, false, "w1011"},
        {"SMS, memory logger: no sample-rate dialog", 3, 14, {}, {"upload options", "remote"}, true, nullptr},
        {"SMS, rate confirmed", 3, 12, {}, {"upload options", "sample rate", "remote"}, true, nullptr},
        {"internet, rate confirmed", 6, 84, {}, {"upload options", "sample rate", "remote"}, true, nullptr},
        {"SMS, rate dialog cancelled",
         3,
         63,
         {{"sample rate", {kCancel}}},
         {"upload options", "sample rate"},
         false,
         nullptr},
        {"SMS, remote programming failed",
         3,
         72,
         {{"remote", {kCancel}}},
         {"upload options", "sample rate", "remote"},
         false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        seen_.clear();
        ui_.Clear();
        session_ = {};
        session_.connectionType = c.connection;
        session_.loggerType = c.type;
        // Remote programming needs the logger's number and, over the internet, a destination.
        SetRecordText(session_.loggerNumber, "07700900456");
        SetRecordText(session_.uploadUrl, "http://web.example");
        // The model is typed like the record, since the flow reads type-dependent features from
        // the model.
        model_.ApplyLoggerType(c.type, 0);
        answers_ = c.answers;
        remoteRate_ = 0;
        EXPECT_EQ(Flows().RunUploadFlow(true), c.result);
        EXPECT_EQ(trace_, c.expected);
        // A type without remote programming is refused with a box holding word 1011, after the
        // options and before any session.
        ASSERT_EQ(ui_.Boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(ui_.Boxes()[0].text, c.box);
        }
        // Only cable cases start a session. The session must use the cable port at the rate of the
        // record's baud code.
        if (!seen_.empty()) {
            EXPECT_EQ(seen_[0].portIndex, 0);
            EXPECT_EQ(seen_[0].crMode, 1);
            EXPECT_EQ(seen_[0].baudRate, static_cast<std::uint32_t>(BaudCodeToRate(session_.baudCode)));
        }
        // The memory logger gets no sample-rate dialog, yet the remote dialog is handed 900.
        if (c.type == 14 && c.connection == 3) {
            EXPECT_EQ(remoteRate_, 900);
        }
        // 7200 follows from the 2-hour entry RunDialog picks, 2 × 3600.
        if (c.type == 12 && c.result) {
            EXPECT_EQ(remoteRate_, 7200) << "the rate the user picked";
        }
    }
}

// A remote upload carries only the first telephone slots: an SMS three, a command file eight,
// a six-alarm logger's command file none. When a slot past them holds a number, the user is
// told which slots are not sent before anything goes, and either goes on or keeps editing.
TEST_F(AlarmFlowsTest, NumbersThatARemoteUploadLeavesBehindAreToldBeforeItGoes) {
    struct Case {
        const char* legend;
        std::uint8_t connection;
        std::uint8_t type;
        std::vector<int> slots;  // the slots (from 1) that hold a number
        bool telephones;         // levels, telephones and comments are chosen
        const char* question;    // null: nothing is asked
        vt::BoxAnswer answer;
        Trace expected;
        bool result;
    };
    // A question text is word 2310 or 2311 filled with the slot count and the slots left behind.
    // For example, SMS with slots 1 and 5 set gives "sms 1-3: 5".
    const Case cases[] = {
        {"SMS, slot 5: the user keeps editing",
         3,
         14,
         {1, 5},
         true,
         "sms 1-3: 5",
         vt::BoxAnswer::Cancel,
         {"upload options"},
         false},
        {"SMS, slot 5: the user goes on",
         3,
         14,
         {1, 5},
         true,
         "sms 1-3: 5",
         vt::BoxAnswer::Ok,
         {"upload options", "remote"},
         true},
        {"SMS, asked before the sample rate",
         3,
         12,
         {2, 4, 16},
         true,
         "sms 1-3: 4, 16",
         vt::BoxAnswer::Ok,
         {"upload options", "sample rate", "remote"},
         true},
        {"SMS, slots 1 to 3 only",
         3,
         14,
         {1, 2, 3},
         true,
         nullptr,
         vt::BoxAnswer::Ok,
         {"upload options", "remote"},
         true},
        {"internet, slot 8 goes",
         6,
         12,
         {8},
         true,
         nullptr,
         vt::BoxAnswer::Ok,
         {"upload options", "sample rate", "remote"},
         true},
        {"internet, slot 10",
         6,
         12,
         {1, 10},
         true,
         "net 1-8: 10",
         vt::BoxAnswer::Cancel,
         {"upload options"},
         false},
        {"internet to a six-alarm logger: no slot goes",
         6,
         14,
         {1},
         true,
         "net none: 1",
         vt::BoxAnswer::Cancel,
         {"upload options"},
         false},
        {"no telephones chosen",
         3,
         14,
         {5},
         false,
         nullptr,
         vt::BoxAnswer::Ok,
         {"upload options", "remote"},
         true},
        {"the serial upload sends every slot",
         1,
         52,
         {16},
         true,
         nullptr,
         vt::BoxAnswer::Ok,
         {"upload options", "upload"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        ui_.Clear();
        session_ = {};
        session_.connectionType = c.connection;
        session_.loggerType = c.type;
        SetRecordText(session_.loggerNumber, "07700900456");
        SetRecordText(session_.uploadUrl, "http://web.example");
        upload_ = {};
        upload_.levels = c.telephones;
        model_.ApplyLoggerType(c.type, 0);
        // Every slot is emptied first, so only the case's slots hold a number.
        for (int slot = 0; slot < CAlarmConfig::kSlots; ++slot)
            ASSERT_TRUE(model_.SetTelephoneNumber(slot, ""));
        // Slots are counted from 1 in the cases and from 0 in the model. Slot 5 holds "01234565"
        // at index 4.
        for (int slot : c.slots)
            ASSERT_TRUE(model_.SetTelephoneNumber(slot - 1, ("0123456" + std::to_string(slot)).c_str()));
        // An answer is queued only when a question is expected.
        if (c.question) ui_.QueueAnswer(c.answer);

        EXPECT_EQ(Flows().RunUploadFlow(true), c.result);
        EXPECT_EQ(trace_, c.expected);
        ASSERT_EQ(ui_.Boxes().size(), c.question ? 1u : 0u);
        if (c.question) {
            EXPECT_EQ(ui_.Boxes()[0].text, c.question);
            // Word 850 is the caption of both questions asked before an upload.
            EXPECT_EQ(ui_.Boxes()[0].caption, "w850");
            EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Warning);
            EXPECT_EQ(ui_.Boxes()[0].buttons, vt::BoxButtons::OkCancel);
        }
        // Whether the user goes on or keeps editing, the numbers past the sent slots stay in the
        // model.
        for (int slot : c.slots)
            EXPECT_EQ(model_.GetTelephoneNumber(slot - 1), "0123456" + std::to_string(slot))
                << "kept as edited";
    }
}

TEST_F(AlarmFlowsTest, ALongCommentThatTheUploadLeavesBehindIsToldBeforeItGoes) {
    struct Case {
        const char* legend;
        std::uint8_t connection;
        std::uint8_t type;
        bool binary;              // the information block read last says the logger speaks binary
        const char* longComment;  // the model's long comment
        bool comments;            // levels, telephones and comments are chosen
        bool asked;
        vt::BoxAnswer answer;
        Trace expected;
        bool result;
    };
    // The two outcomes most cases share: sent over the cable, or stopped after the options.
    const Trace serial{"upload options", "upload"};
    const Trace notSent{"upload options"};
    const Case cases[] = {
        {"cable, type 3 keeps no long comment: the user keeps editing", 1, 3, false, "Pump 2 replaced", true,
         true, vt::BoxAnswer::Cancel, notSent, false},
        {"cable, type 3: the user goes on", 1, 3, false, "Pump 2 replaced", true, true, vt::BoxAnswer::Ok,
         serial, true},
        {"cable, type 50", 1, 50, false, "Pump 2 replaced", true, true, vt::BoxAnswer::Cancel, notSent,
         false},
        {"cable, type 3 without a long comment", 1, 3, false, "", true, false, vt::BoxAnswer::Ok, serial,
         true},
        {"cable, type 3, comments not chosen", 1, 3, false, "Pump 2 replaced", false, false,
         vt::BoxAnswer::Ok, serial, true},
        {"cable, type 52 takes the long comment", 1, 52, false, "Pump 2 replaced", true, false,
         vt::BoxAnswer::Ok, serial, true},
        {"cable, type 13 over the ASCII commands has no command for it", 1, 13, false, "Pump 2 replaced",
         true, true, vt::BoxAnswer::Cancel, notSent, false},
        {"cable, type 12 over the binary protocol sends it", 1, 12, true, "Pump 2 replaced", true, false,
         vt::BoxAnswer::Ok, serial, true},
        {"cable, type 12 without the binary protocol", 1, 12, false, "Pump 2 replaced", true, true,
         vt::BoxAnswer::Ok, serial, true},
        {"cable, a memory logger's editor shows no long comment: one left from another site is not asked "
         "about",
         1,
         14,
         false,
         "Pump 2 replaced",
         true,
         false,
         vt::BoxAnswer::Ok,
         {"upload options", "memory upload"},
         true},
        {"SMS carries the short comment only: the user keeps editing", 3, 12, true, "Pump 2 replaced", true,
         true, vt::BoxAnswer::Cancel, notSent, false},
        {"SMS, the user goes on",
         3,
         12,
         true,
         "Pump 2 replaced",
         true,
         true,
         vt::BoxAnswer::Ok,
         {"upload options", "sample rate", "remote"},
         true},
        {"internet carries the short comment only",
         6,
         84,
         true,
         "Pump 2 replaced",
         true,
         true,
         vt::BoxAnswer::Ok,
         {"upload options", "sample rate", "remote"},
         true},
        {"internet to a memory logger, whose editor shows no long comment",
         6,
         14,
         false,
         "Pump 2 replaced",
         true,
         false,
         vt::BoxAnswer::Ok,
         {"upload options", "remote"},
         true},
        {"internet to a sixteen-alarm logger is asked", 6, 12, true, "Pump 2 replaced", true, true,
         vt::BoxAnswer::Cancel, notSent, false},
        {"SMS without a long comment",
         3,
         12,
         true,
         "",
         true,
         false,
         vt::BoxAnswer::Ok,
         {"upload options", "sample rate", "remote"},
         true},
        {"SMS, comments not chosen",
         3,
         12,
         true,
         "Pump 2 replaced",
         false,
         false,
         vt::BoxAnswer::Ok,
         {"upload options", "sample rate", "remote"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        ui_.Clear();
        session_ = {};
        session_.connectionType = c.connection;
        session_.loggerType = c.type;
        SetRecordText(session_.loggerNumber, "07700900456");
        SetRecordText(session_.uploadUrl, "http://web.example");
        upload_ = {};
        upload_.levels = c.comments;
        model_.ApplyLoggerType(c.type, 0);
        // The flag that tells the binary protocol stands at byte 55 of these types' block.
        std::uint8_t& flags = model_.Image().Block()[55];
        // Only bit 0 of that byte is changed, so the type's other flags stay as ApplyLoggerType
        // set them.
        flags = static_cast<std::uint8_t>(c.binary ? flags | 0x01 : flags & ~0x01);
        model_.SetLongCommentText(c.longComment);
        if (c.asked) ui_.QueueAnswer(c.answer);

        EXPECT_EQ(Flows().RunUploadFlow(true), c.result);
        EXPECT_EQ(trace_, c.expected);
        ASSERT_EQ(ui_.Boxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // Word 2313's text, with caption 850 as for the numbers question.
            EXPECT_EQ(ui_.Boxes()[0].text, "no long comment");
            EXPECT_EQ(ui_.Boxes()[0].caption, "w850");
            EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Warning);
            EXPECT_EQ(ui_.Boxes()[0].buttons, vt::BoxButtons::OkCancel);
        }
        // The long comment is neither cleared nor cut, whether or not the upload went.
        EXPECT_STREQ(model_.GetLongComment(), c.longComment) << "kept as edited";
    }
}

TEST_F(AlarmFlowsTest, BothQuestionsOfARemoteUploadAreAskedAndEitherCancelStopsIt) {
    struct Case {
        const char* legend;
        std::vector<vt::BoxAnswer> answers;
        std::size_t boxes;
        bool result;
    };
    // The numbers question comes first. A cancel there means the long-comment question is never
    // shown, hence one box.
    const Case cases[] = {
        {"numbers first: cancelled", {vt::BoxAnswer::Cancel}, 1, false},
        {"then the long comment: cancelled", {vt::BoxAnswer::Ok, vt::BoxAnswer::Cancel}, 2, false},
        {"both accepted", {vt::BoxAnswer::Ok, vt::BoxAnswer::Ok}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        ui_.Clear();
        session_ = {};
        session_.connectionType = 3;
        session_.loggerType = 12;  // a sixteen-alarm logger, whose editor shows the long comment
        SetRecordText(session_.loggerNumber, "07700900456");
        upload_ = {};
        upload_.levels = 1;
        model_.ApplyLoggerType(12, 0);
        // Index 4 is slot 5, past the three an SMS carries, which gives "sms 1-3: 5".
        ASSERT_TRUE(model_.SetTelephoneNumber(4, "01234565"));
        model_.SetLongCommentText("Pump 2 replaced");
        for (const vt::BoxAnswer a : c.answers) ui_.QueueAnswer(a);
        EXPECT_EQ(Flows().RunUploadFlow(true), c.result);
        ASSERT_EQ(ui_.Boxes().size(), c.boxes);
        EXPECT_EQ(ui_.Boxes()[0].text, "sms 1-3: 5");
        if (c.boxes > 1) {
            EXPECT_EQ(ui_.Boxes()[1].text, "no long comment");
        }
        // The remote steps run only when both questions were accepted.
        const Trace expected =
            c.result ? Trace{"upload options", "sample rate", "remote"} : Trace{"upload options"};
        EXPECT_EQ(trace_, expected);
    }
}

TEST_F(AlarmFlowsTest, TheUploadOptionsNameTheSiteThatTheLoggerHolds) {
    struct Case {
        const char* legend;
        std::pair<std::string, std::string> loggerSite;  // the ids in the logger's block
        std::array<std::string, 4> shown;                // zone id, zone, location id, location
    };
    const Case cases[] = {
        {"the chosen site's logger", {"AB12", "007"}, {"AB12", "North", "007", "Bridge street"}},
        // Names of the chosen site would be wrong beside the ids of another one.
        {"a logger that holds another site", {"CD34", "042"}, {"CD34", "", "042", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        optionsSite_.clear();
        answers_.clear();
        model_.SetSite("AB12", "North", "007", "Bridge street");
        session_ = {};
        session_.connectionType = 1;
        session_.loggerType = 52;
        download_ = {};
        download_.levels = 1;
        // Each session start puts these ids into the model's site and clears its names, as
        // RunExchange does.
        loggerSite_ = c.loggerSite;
        answers_["configuration"] = {kOk, kCancel};
        // The second upload follows one that read the logger's block again.
        editorAction_ = [](editor::AlarmEditorContext& e) {
            e.upload(false);
            e.upload(false);
        };
        Flows().RunDownloadFlow();
        ASSERT_EQ(trace_, (Trace{"configuration", "download", "editor", "upload options", "upload",
                                 "upload options", "upload", "configuration"}));
        ASSERT_EQ(optionsSite_.size(), 2u);
        // For another site's logger the names are left empty, since the chosen site's names would
        // not match its ids.
        EXPECT_EQ(optionsSite_[0], c.shown);
        EXPECT_EQ(optionsSite_[1], c.shown);
    }
}

TEST_F(AlarmFlowsTest, ALoggerDownloadedBeforeAnySiteWasChosenGoesOutBySms) {
    // The configuration dialog lets a download run before a site is chosen: the model's site
    // texts are then unset, and the SMS flow's sample-rate dialog gets an empty site.
    model_.SetSite(nullptr, nullptr, nullptr, nullptr);
    session_.connectionType = 3;
    session_.loggerType = 12;
    SetRecordText(session_.loggerNumber, "07700900456");
    model_.ApplyLoggerType(12, 0);
    EXPECT_TRUE(Flows().RunUploadFlow(true));
    EXPECT_EQ(trace_, (Trace{"upload options", "sample rate", "remote"}));
    // The sample-rate dialog still ran its OK, so the picked 2 hours arrive as 7200.
    EXPECT_EQ(remoteRate_, 7200);
}

TEST_F(AlarmFlowsTest, APortIndexWithTheTopBitSetEndsTheUploadSilently) {
    // Cable port choice with the top bit set: the upload stops after the options, without a
    // session or a box.
    config_.GetRecord().SetU8(SuiteConfigRecord::portChoiceA, 0x80);
    session_.connectionType = 1;
    session_.loggerType = 52;
    EXPECT_FALSE(Flows().RunUploadFlow(true));
    EXPECT_EQ(trace_, (Trace{"upload options"}));
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(AlarmFlowsTest, TheInterfaceDevicesPortTurnsAnyUploadIntoAMemoryUpload) {
    porttest::FakeSystem sys;
    // A fake USB serial device that presents itself as the interface device and is linked as COM3,
    // port index 2.
    sys.UsbTty("ttyUSB0", "1-1", "USB KEVTAR Interface", "ff", "00", "00");
    sys.Link(3, "/dev/ttyUSB0");  // COM3
    CSuiteConfig config(sys.Sources());
    // The configuration is loaded from the fake system's port sources, not the fixture's.
    config.Load();
    config.GetRecord().Span(SuiteConfigRecord::loggerTypeList)[0] = 0;
    // Index 2 makes COM3, the interface device's port, the cable port.
    config.GetRecord().SetU8(SuiteConfigRecord::portChoiceA, 2);
    g_suiteConfig = &config;
    session_.connectionType = 1;
    session_.loggerType = 52;
    editor::FlowRunners runners;
    runners.runExchange = [this](void*, CCommsDlg& d) { return RunExchange(d); };
    // No editor runner is given, because this upload is started directly.
    editor::CAlarmFlows flows({model_, session_, download_, upload_}, runners, nullptr, &config);
    EXPECT_TRUE(flows.RunUploadFlow(false));
    EXPECT_EQ(trace_, (Trace{"upload options", "memory upload"}));
    ASSERT_EQ(seen_.size(), 1u);
    // The record says type 52, yet the session runs as a memory upload for type 14 at 115200 baud
    // on the interface device's port.
    EXPECT_EQ(seen_[0].loggerType, 14);
    EXPECT_EQ(seen_[0].baudRate, 115200u);
    EXPECT_EQ(seen_[0].portIndex, 2);
}

TEST_F(AlarmFlowsTest, WithoutTheUploadRightTheFlowAnswersNoAndShowsNothing) {
    // The upload position is 0: the answer is no, and no dialog or box is shown.
    const auto rights = Rights({1, 0, 1});
    EXPECT_FALSE(Flows(rights.get()).RunUploadFlow(true));
    EXPECT_TRUE(trace_.empty());
    EXPECT_TRUE(ui_.Boxes().empty());
}

// ---- save ----

TEST_F(AlarmFlowsTest, SaveWritesTheChosenNumberWithItsComment) {
    model_.ApplyLoggerType(52, 0);
    // Index 2 is a number the save must carry, checked after loading it back.
    ASSERT_TRUE(model_.SetTelephoneNumber(2, "0123456789"));
    storeNumber_ = 4;
    EXPECT_TRUE(Flows().SaveAlarmConfiguration());
    EXPECT_EQ(trace_, (Trace{"stored config"}));
    const StoredConfigList list = ListStoredConfigs(model_, data_.c_str());
    // Lists stored numbers 1 to 10, and only number 4 is present. It carries the comment RunDialog
    // typed into the dialog.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(list[n - 1].has_value(), n == 4) << n;
    EXPECT_EQ(list[3].value_or(""), "after the burst");
    // A fresh model with the same site and type loads number 4 from the data folder and must find
    // the number saved in it.
    CAlarmConfig back;
    back.SetSite("AB12", "North", "007", "Bridge street");
    back.ApplyLoggerType(52, 0);
    ASSERT_EQ(LoadStoredConfig(back, 4, data_.c_str()), 1);
    EXPECT_STREQ(back.GetTelephoneNumber(2), "0123456789");
}

TEST_F(AlarmFlowsTest, SaveRefusalsWriteNothing) {
    struct Case {
        const char* legend;
        const char* zoneId;
        const char* locationId;
        std::initializer_list<std::uint8_t> rights;
        int dialogAnswer;
        bool dialogShown;
        const char* boxText;
    };
    // A missing zone or location id is refused with word 853 under caption 852 before the dialog
    // opens. Without the save right nothing is shown, and a cancelled number dialog writes
    // nothing.
    const Case cases[] = {
        {"no zone id", "", "007", {1, 1, 1}, kOk, false, "w853"},
        {"no location id", "AB12", "", {1, 1, 1}, kOk, false, "w853"},
        {"no save right", "AB12", "007", {1, 1, 0}, kOk, false, nullptr},
        {"number dialog cancelled", "AB12", "007", {1, 1, 1}, kCancel, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        ui_.Clear();
        model_.SetSite(c.zoneId, "North", c.locationId, "Bridge street");
        answers_["stored config"] = {c.dialogAnswer};
        const auto rights = Rights(c.rights);
        EXPECT_FALSE(Flows(rights.get()).SaveAlarmConfiguration());
        EXPECT_EQ(trace_, c.dialogShown ? Trace{"stored config"} : Trace{});
        ASSERT_EQ(ui_.Boxes().size(), c.boxText ? 1u : 0u);
        if (c.boxText) {
            EXPECT_EQ(ui_.Boxes()[0].text, c.boxText);
            EXPECT_EQ(ui_.Boxes()[0].caption, "w852");
            EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Error);
        }
        // No folder for zone AB12 may have been created under the data folder.
        EXPECT_FALSE(std::filesystem::exists(data_ + "/AB12")) << "nothing written";
    }
}

TEST_F(AlarmFlowsTest, ASaveThatCannotBeWrittenIsShownAndAnsweredNo) {
    model_.ApplyLoggerType(52, 0);
    // The site folder's place is taken by a file: nothing can be written under it.
    std::string siteFolder;
    // Yields the path of the site folder the save would write under.
    BuildSiteFolderPath("AB12", "007", nullptr, siteFolder, data_.c_str());
    std::filesystem::create_directories(std::filesystem::path(siteFolder).parent_path());
    // A regular file in place of the site folder, so the save cannot create anything beneath it.
    std::ofstream(siteFolder) << "not a folder";
    EXPECT_FALSE(Flows().SaveAlarmConfiguration());
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    // The save-failed text with the error icon, and the flow answers false.
    EXPECT_EQ(ui_.Boxes()[0].text, editor::kSaveFailedText);
    EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Error);
}

TEST_F(AlarmFlowsTest, ASaveOnAFullDiskSaysTheDiskIsFullAndIsNotedInTheLog) {
    // The data folder lies on a small disk: a save with room is written; with no room left the
    // user reads that the disk is full, "FileErrors.txt" (in the working folder) names the
    // stored configuration with the full disk as its cause, and the flow answers no.
    words_.SetWord("disk full: not saved", 20, editor::kSaveDiskFullWord);
    model_.ApplyLoggerType(52, 0);
    const std::string disk = folder_.Sub("disk").string();
    // The path the second save targets, which the log line must name.
    const std::string file = StoredConfigPath(model_, storeNumber_, disk.c_str());
    // Runs the saves with the data folder on a private 1 MiB disk. What the user saw and what was
    // logged are reported back through report to be split below.
    const vt_test::PrivateDiskRun run = vt_test::RunOnPrivateDisk(disk, 1 << 20, [&](int report) {
        // FileErrors.txt is written in the working folder, so it must land in the scratch folder.
        if (::chdir(folder_.Path().c_str()) != 0) return 1;
        // Set before Flows() is called, so these flows save to the small disk.
        data_ = disk;
        std::string text = Flows().SaveAlarmConfiguration() ? "saved\n" : "not saved\n";
        vt_test::DiskFiller filler(disk);
        // Fills the disk to zero free pages, so the second save finds no room.
        if (!filler.LeaveFreePages(0)) return 1;
        text += Flows().SaveAlarmConfiguration() ? "saved\n" : "not saved\n";
        for (const auto& box : ui_.Boxes())
            text += box.text + " | " + box.caption + (box.icon == vt::BoxIcon::Error ? " | error\n" : "\n");
        return vt_test::ReportSeenAndLogged(report, text, vt_test::ReadText(folder_ / "FileErrors.txt"));
    });
    // Where a private disk cannot be made, the test is skipped with the runner's report.
    if (!run.ran) GTEST_SKIP() << run.report;
    ASSERT_EQ(run.status, 0) << run.report;
    const std::optional<vt_test::SeenAndLogged> got = vt_test::SplitSeenAndLogged(run.report);
    ASSERT_TRUE(got) << run.report;
    EXPECT_EQ(got->seen, "saved\nnot saved\ndisk full: not saved | w852 | error\n");
    EXPECT_EQ(std::count(got->logged.begin(), got->logged.end(), '\n'), 1) << got->logged;
    // Exactly one log line, naming the stored configuration's file after a single try.
    EXPECT_TRUE(got->logged.ends_with(" " + file + " (tries:1 cause:13)\n")) << got->logged;
}

TEST_F(AlarmFlowsTest, ASaveThatGaveUpOnAFileAnotherProgramHeldNamesTheFile) {
    // Another program holds the stored configuration through every try: the user reads that
    // it was not written, which file another program held, and the file keeps its old bytes.
    words_.SetWord("%s: held", 8, kHeldFileGaveUpWord);
    model_.ApplyLoggerType(52, 0);
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());  // where "FileErrors.txt" goes
    // Counts each wait instead of sleeping, so 60 retries cost no time.
    struct Waits final : vt::ISleeper {
        int count = 0;
        void SleepMillis(std::int64_t) override { ++count; }
    } waits;
    vt::ScopedServices noWaiting{nullptr, &waits, nullptr};
    // The first save, with no file held, creates the file whose bytes must survive the held
    // attempt.
    ASSERT_TRUE(Flows().SaveAlarmConfiguration());
    const std::string file = StoredConfigPath(model_, storeNumber_, data_.c_str());
    const std::vector<std::uint8_t> before = vt_test::ReadBytes(file);
    {
        // Holds the file for the whole scope, through every try of the second save.
        vt_test::LockHolder other(file);
        // Changes the model, so a written file would differ from the saved bytes.
        std::strcpy(model_.GetShortComment(), "changed");
        EXPECT_FALSE(Flows().SaveAlarmConfiguration());
    }
    std::filesystem::current_path(cwd);
    // The save's dialog lists the comment of each stored configuration, this one's too, before
    // the write: both wait out their tries.
    EXPECT_EQ(waits.count, 2 * 60);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text, std::string(editor::kSaveFailedText) + "\n" + file + ": held");
    EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Error);
    EXPECT_EQ(vt_test::ReadBytes(file), before);
    // The log names the held file with its 60 tries.
    EXPECT_NE(vt_test::ReadText(folder_ / "FileErrors.txt").find(file + " (tries:60 cause:12)\n"),
              std::string::npos);
}

// ---- the editor's OK and Save ----

TEST_F(AlarmFlowsTest, TheEditorsOkAndSaveRunTheFlowsOnTheMainModel) {
    session_.loggerType = 52;
    session_.connectionType = 1;
    // Load only opens the editor without a session, so the only sessions run are the editor's
    // uploads.
    download_.loadOnly = 1;
    answers_["configuration"] = {kOk, kCancel};
    // The first upload from the editor fails and the second succeeds; the save's dialog answers OK
    // by default.
    answers_["upload"] = {kCancel, kOk};
    std::vector<bool> uploads;
    bool saved = false;
    editorAction_ = [&](editor::AlarmEditorContext& c) {
        // The editor must act on the fixture's own model, record and data folder, not on copies.
        EXPECT_EQ(&c.config, &model_);
        EXPECT_EQ(&c.session, &session_);
        EXPECT_EQ(c.services.dataFolder, data_);
        ASSERT_TRUE(c.upload && c.save);
        uploads.push_back(c.upload(false));  // a failed upload keeps the editor open
        uploads.push_back(c.upload(false));
        saved = c.save();
    };
    Flows().RunDownloadFlow();
    // The editor sees each upload's own result. A failed one does not end the editor: the second
    // upload and the save still run from it.
    EXPECT_EQ(uploads, (std::vector<bool>{false, true}));
    EXPECT_TRUE(saved);
    EXPECT_EQ(trace_, (Trace{"configuration", "editor", "upload options", "upload", "upload options",
                             "upload", "stored config", "configuration"}));
}

}  // namespace
