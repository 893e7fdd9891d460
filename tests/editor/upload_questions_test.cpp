// The two questions of the upload flow about what the engineer saw in the editor: the parts
// edited in this editor that Upload Options leaves out, on every road before anything starts,
// and, on the remote roads, the levels that the logger will hold under the sample rate chosen
// there otherwise than the editor showed them. The flows run with fake dialogs and sessions; the
// upload options and sample-rate dialogs are the real logic on fake views, so their OK writes
// back what a user leaves in them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "editor/alarm_flows.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "remote/remote_program_dialog.h"
#include "remote/sms_sample_rate_dialog.h"
#include "suite/suite_config.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::FakeDialogView;
using Trace = std::vector<std::string>;

// The result the fake runners give for OK; the editor stub gives 2 when the upload was called off.
constexpr int kOk = 1;

class UploadQuestionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every word 0 to 1099 reads "w<n>", so expected texts name the word used, such as the
        // caption "w850"; words 2580 to 2591 are then replaced with format strings that show their
        // arguments.
        vt_test::SizeEmptyTable(words_, kOwnWordList.first + kOwnWordList.count);
        for (int n = 0; n < 1100; ++n) {
            const std::string text = "w" + std::to_string(n);
            words_.SetWord(text.c_str(), static_cast<int>(text.size()), n);
        }
        for (const auto& [n, text] : {std::pair{2580, "under %s:"}, std::pair{2581, "ch%d up %s>%s"},
                                      std::pair{2582, "ch%d low %s>%s"}, std::pair{2583, "ch%d night %s>%s"},
                                      std::pair{2584, "send held?"}, std::pair{2585, "tel [%s]"},
                                      std::pair{2586, "levels [%s]"}, std::pair{2587, "comments [%s]"},
                                      std::pair{2588, "entries [%s]"}, std::pair{2589, "profiles [%s]"},
                                      std::pair{2590, "profiles of %s, only %d"}, std::pair{2591, "go on?"}})
            words_.SetWord(text, static_cast<int>(std::strlen(text)), n);
        g_wordTable = &words_;
        SuiteConfigRecord& r = config_.GetRecord();
        r.Span(SuiteConfigRecord::loggerTypeList)[0] = 0;
        r.SetU8(SuiteConfigRecord::portChoiceA, 0);
        g_suiteConfig = &config_;
        // Every modal dialog the flows open goes through RunDialog.
        ui_.SetDialogHandler([this](void*, vt::CDialogLogic& d) { return RunDialog(d); });
        model_.SetSite("AB12", "North", "007", "Bridge street");
    }
    void TearDown() override {
        g_suiteConfig = nullptr;
        g_wordTable = nullptr;
    }

    // Upload options runs on its real logic and presses OK unchanged; sample rate first selects
    // rateItem_ and sends SelectionChanged; a remote program dialog is only traced; any dialog
    // ends with OK, or -1 when OK did not end it.
    int RunDialog(vt::CDialogLogic& d) {
        if (dynamic_cast<CUploadOptionsDlg*>(&d)) {
            trace_.push_back("upload options");
            FakeDialogView view = FakeDialogView::FromTemplate("upload_options_dlg.xrc");
            vt::InitialiseDialog(d, view, g_wordTable);
            d.OnOK(view);
            return view.Ended().value_or(-1);
        }
        if (dynamic_cast<CSmsSampleRateDlg*>(&d)) {
            trace_.push_back("sample rate");
            FakeDialogView view = FakeDialogView::FromTemplate("sms_sample_rate_dlg.xrc");
            vt::InitialiseDialog(d, view, g_wordTable);
            view.SetSelection(CSmsSampleRateDlg::kRateCombo, rateItem_);
            d.OnCommand(view, CSmsSampleRateDlg::kRateCombo, vt::ControlEvent::SelectionChanged);
            d.OnOK(view);
            return view.Ended().value_or(-1);
        }
        if (dynamic_cast<CRemoteProgramDlg*>(&d)) trace_.push_back("remote");
        return kOk;
    }

    // The flows with an editor that makes the test's edit and presses OK once.
    editor::CAlarmFlows Flows() {
        editor::FlowRunners runners;
        runners.runExchange = [this](void*, CCommsDlg& d) {
            // Exchange dialogs are traced as "memory upload" or "upload" by their type.
            trace_.push_back(dynamic_cast<CMemoryUploadDlg*>(&d) ? "memory upload" : "upload");
            return kOk;
        };
        // The editor stub applies the case's edit, then asks to upload with profilesAvailable_; a
        // false result means the user went back, so the stub returns 2.
        runners.runEditor = [this](editor::AlarmEditorContext& c) {
            if (edit_) edit_(c.config);
            uploaded_ = c.upload(profilesAvailable_);
            return uploaded_ ? kOk : 2;
        };
        editor::CAlarmFlows flows({model_, session_, download_, upload_}, runners, nullptr, &config_);
        flows.SetDataFolder(data_);
        return flows;
    }

    // Each road starts from an empty session with the given connection and type, 4 channels, a
    // number and a URL, and from a reset model of that type, so no earlier case's edits remain.
    void Road(std::uint8_t connection, std::uint8_t type) {
        session_ = {};
        session_.connectionType = connection;
        session_.loggerType = type;
        session_.channelCount = 4;
        SetRecordText(session_.loggerNumber, "07700900456");
        SetRecordText(session_.uploadUrl, "http://web.example");
        model_.ApplyLoggerType(type, 0);
        model_.ResetConfiguration();
    }

    CWordTable words_;
    vt_test::ScratchFolder folder_;
    std::string data_ = folder_.Sub("data").string();
    CSuiteConfig config_{ComPortSources{folder_.Path().string(), "/nonexistent"}};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
    CAlarmConfig model_;
    SessionRecord session_;
    DownloadOptions download_;
    UploadOptions upload_;
    Trace trace_;
    int rateItem_ = 14;  // 15 minutes, as proposed for a site without logged data
    bool profilesAvailable_ = true;
    std::function<void(CAlarmConfig&)> edit_;
    bool uploaded_ = false;
};

// ---- edited parts that Upload Options leaves out ----

TEST_F(UploadQuestionsTest, APartEditedInTheEditorAndNotTickedIsAskedAboutBeforeTheUploadStarts) {
    using Edit = std::function<void(CAlarmConfig&)>;
    const Edit telephone = [](CAlarmConfig& m) { ASSERT_TRUE(m.SetTelephoneNumber(1, "0123")); };
    const Edit level = [](CAlarmConfig& m) { m.GetAlarmLevels(0)->lower = 1.2f; };
    const Edit rate = [](CAlarmConfig& m) { *m.GetRateOfChange(2) = 0.5f; };
    const Edit comment = [](CAlarmConfig& m) { m.GetShortComment()[0] = 'P'; };
    const Edit entry = [](CAlarmConfig& m) { m.SetAlarmPersistence(3, 5); };
    const Edit hourly = [](CAlarmConfig& m) { m.SetHourlyProfileValue(0, 2, 0, 2, 1.2f); };
    const Edit eightPoint = [](CAlarmConfig& m) { m.SetEightPointProfileValue(1, 0, 1, 3, 3.15f); };
    const Edit twoParts = [&](CAlarmConfig& m) {
        telephone(m);
        hourly(m);
    };
    struct Case {
        const char* legend;
        std::uint8_t connection;
        std::uint8_t type;
        Edit edit;
        // levels and profiles tick those parts in Upload Options; profileChoice 0 means every
        // channel, 2 means channel 1 and 4 means channel 3, as the cases show.
        std::int32_t levels, profiles, profileChoice;  // what Upload Options holds
        const char* question;                          // null: nothing is asked
        vt::BoxAnswer answer;
        Trace expected;
    };
    const vt::BoxAnswer kBack = vt::BoxAnswer::Cancel, kGoOn = vt::BoxAnswer::Ok;
    // Connections 1, 3 and 6 are the cable, SMS and internet roads, and each listed part gives one
    // line before "go on?"; on SMS and internet the trace stops at upload options, so the question
    // comes before the sample rate is asked.
    const Case cases[] = {
        {"cable: a telephone, levels not ticked",
         1,
         56,
         telephone,
         0,
         1,
         0,
         "tel [w894]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"cable: a level", 1, 56, level, 0, 1, 0, "levels [w894]\r\ngo on?", kBack, {"upload options"}},
        {"cable: a rate of change",
         1,
         56,
         rate,
         0,
         0,
         0,
         "levels [w894]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"cable: the comment",
         1,
         56,
         comment,
         0,
         0,
         0,
         "comments [w894]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"cable: an alarm entry",
         1,
         56,
         entry,
         0,
         0,
         0,
         "entries [w894]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"cable: a profile, profiles not ticked",
         1,
         56,
         hourly,
         1,
         0,
         0,
         "profiles [w895]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"cable: a profile, the user goes on",
         1,
         56,
         hourly,
         1,
         0,
         0,
         "profiles [w895]\r\ngo on?",
         kGoOn,
         {"upload options", "upload"}},
        {"cable: channel 3's profile, channel 1 chosen",
         1,
         56,
         hourly,
         1,
         1,
         2,
         "profiles of 3, only 1\r\ngo on?",
         kBack,
         {"upload options"}},
        {"cable: two parts, nothing ticked",
         1,
         56,
         twoParts,
         0,
         0,
         0,
         "tel [w894]\r\nprofiles [w895]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"SMS: asked before the sample rate",
         3,
         12,
         hourly,
         1,
         0,
         0,
         "profiles [w895]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"internet: asked before the sample rate",
         6,
         12,
         hourly,
         1,
         0,
         0,
         "profiles [w895]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"cable, six alarms: the eight-point curves go with the levels",
         1,
         14,
         eightPoint,
         0,
         1,
         0,
         "profiles [w894]\r\ngo on?",
         kBack,
         {"upload options"}},
        {"a level, levels ticked", 1, 56, level, 1, 0, 0, nullptr, kGoOn, {"upload options", "upload"}},
        {"channel 3's profile, channel 3 chosen",
         1,
         56,
         hourly,
         1,
         1,
         4,
         nullptr,
         kGoOn,
         {"upload options", "upload"}},
        {"channel 3's profile, every channel",
         1,
         56,
         hourly,
         1,
         1,
         0,
         nullptr,
         kGoOn,
         {"upload options", "upload"}},
        {"nothing edited, nothing ticked",
         1,
         56,
         Edit{},
         0,
         0,
         0,
         nullptr,
         kGoOn,
         {"upload options", "upload"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        ui_.Clear();
        Road(c.connection, c.type);
        upload_ = {};
        upload_.levels = c.levels;
        upload_.profiles = c.profiles;
        upload_.profileChoice = c.profileChoice;
        edit_ = c.edit;
        // An answer is queued only when a box is expected; Cancel goes back to the editor, and OK
        // lets the upload go on.
        if (c.question) ui_.QueueAnswer(c.answer);
        CAlarmConfig edited;
        Flows().OpenAlarmEditor();
        edited.CopyFrom(model_);

        // Exactly one box when a question is expected and none otherwise; the trace is printed on
        // failure.
        EXPECT_EQ(ui_.Boxes().size(), c.question ? 1u : 0u) << testing::PrintToString(trace_);
        if (c.question && ui_.Boxes().size() == 1) {
            EXPECT_EQ(ui_.Boxes()[0].text, c.question);
            EXPECT_EQ(ui_.Boxes()[0].caption, "w850");
            EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Warning);
            EXPECT_EQ(ui_.Boxes()[0].buttons, vt::BoxButtons::OkCancel);
        }
        EXPECT_EQ(trace_, c.expected);
        // uploaded_ is true exactly when the trace went past upload options.
        EXPECT_EQ(uploaded_, c.expected.size() > 1) << "going back keeps the editor open";
    }
}

// The question is about this editor's edits: an upload from the main window, with no editor
// open, asks nothing, and neither does an editor that changed a part back as it found it.
TEST_F(UploadQuestionsTest, OnlyWhatThisEditorChangedCounts) {
    Road(1, 56);
    upload_ = {};
    upload_.levels = 0;
    model_.GetAlarmLevels(1)->upper = 4.0f;  // as a download or an earlier editor left it
    // A level that differs from the default but was not changed in an editor starts no question,
    // even with levels unticked.
    EXPECT_TRUE(Flows().RunUploadFlow(true));
    EXPECT_TRUE(ui_.Boxes().empty());

    trace_.clear();
    // Changing the level and restoring it leaves the part as the editor found it, so nothing is
    // asked.
    edit_ = [](CAlarmConfig& m) {
        m.GetAlarmLevels(1)->upper = 5.0f;
        m.GetAlarmLevels(1)->upper = 4.0f;
    };
    Flows().OpenAlarmEditor();
    EXPECT_TRUE(ui_.Boxes().empty());
    EXPECT_EQ(trace_, (Trace{"upload options", "upload"}));
}

// ---- levels held under the chosen sample rate ----

// Industrial Estate: channels 2 to 4 hold an upper level of 7.77 and a lower one of 1.23, which
// the editor shows with the proposed rate of 15 minutes as 7.770000 and 1.230000.
TEST_F(UploadQuestionsTest, LevelsHeldOtherwiseUnderTheChosenRateAreShownBeforeAnythingGoes) {
    struct Case {
        const char* legend;
        std::uint8_t connection;
        int rateItem;
        std::int32_t levels;
        const char* question;  // null: nothing is asked
        vt::BoxAnswer answer;
        Trace expected;
    };
    // Under one second (word 193) 7.77 and 1.23 are held as 7 and 1; under one minute (word 194)
    // they are held as 7.766667 and 1.216667, as these texts show.
    const std::string oneSecond =
        "under 1 w193:\r\n"
        "ch2 up 7.770000>7.000000\r\nch2 low 1.230000>1.000000\r\n"
        "ch3 up 7.770000>7.000000\r\nch3 low 1.230000>1.000000\r\n"
        "ch4 up 7.770000>7.000000\r\nch4 low 1.230000>1.000000\r\n"
        "send held?";
    const std::string oneMinute =
        "under 1 w194:\r\n"
        "ch2 up 7.770000>7.766667\r\nch2 low 1.230000>1.216667\r\n"
        "ch3 up 7.770000>7.766667\r\nch3 low 1.230000>1.216667\r\n"
        "ch4 up 7.770000>7.766667\r\nch4 low 1.230000>1.216667\r\n"
        "send held?";
    const Trace asked = {"upload options", "sample rate"};
    const Trace went = {"upload options", "sample rate", "remote"};
    // Rate items 0, 8, 12 and 14 are 1 second, 1 minute, 5 minutes and 15 minutes; at 5 and 15
    // minutes the values stay as they are, and with levels unticked nothing is asked even at 1
    // second.
    const Case cases[] = {
        {"internet, 1 second: the user goes back", 6, 0, 1, oneSecond.c_str(), vt::BoxAnswer::Cancel, asked},
        {"internet, 1 second: the user goes on", 6, 0, 1, oneSecond.c_str(), vt::BoxAnswer::Ok, went},
        {"SMS, 1 minute: the user goes back", 3, 8, 1, oneMinute.c_str(), vt::BoxAnswer::Cancel, asked},
        {"internet, 15 minutes as proposed", 6, 14, 1, nullptr, vt::BoxAnswer::Ok, went},
        {"SMS, 5 minutes: each value is a step of it too", 3, 12, 1, nullptr, vt::BoxAnswer::Ok, went},
        {"internet, 1 second, levels not sent", 6, 0, 0, nullptr, vt::BoxAnswer::Ok, went},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        trace_.clear();
        ui_.Clear();
        Road(c.connection, 12);
        // Channels 1 to 3 are shown to the user as ch2 to ch4; channel 0 keeps zero levels and
        // never appears in the question.
        for (int channel = 1; channel < 4; ++channel) *model_.GetAlarmLevels(channel) = {7.77f, 1.23f, 0.0f};
        upload_ = {};
        upload_.levels = c.levels;
        rateItem_ = c.rateItem;
        if (c.question) ui_.QueueAnswer(c.answer);

        // The flow reports success only when the remote program dialog was reached.
        EXPECT_EQ(Flows().RunUploadFlow(true), c.expected == went);
        EXPECT_EQ(ui_.Boxes().size(), c.question ? 1u : 0u);
        if (c.question && ui_.Boxes().size() == 1) {
            EXPECT_EQ(ui_.Boxes()[0].text, c.question);
            EXPECT_EQ(ui_.Boxes()[0].caption, "w850");
            EXPECT_EQ(ui_.Boxes()[0].buttons, vt::BoxButtons::OkCancel);
        }
        EXPECT_EQ(trace_, c.expected);
        EXPECT_EQ(model_.GetAlarmLevels(1)->upper, 7.77f) << "the model keeps the value as edited";
    }
}

}  // namespace
