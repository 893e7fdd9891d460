// How the two upload sessions end, headless over a recording link that has no logger behind it:
// a value out of range, a choice with nothing to write, memory steps tried again after a
// time-out, and the list each session puts into the exchange.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comms/comms_errors.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "comms/upload_messages.h"
#include "comms_fakes.h"
#include "link/link_request.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace {

using commstest::FakeLink;
using Codes = std::vector<std::int32_t>;

constexpr std::uint8_t kCable = 1;
constexpr std::uint8_t kModem = 5;
// An ASCII logger of the "10" command set; without an information block its values convert
// unscaled.
constexpr std::uint8_t kUnscaledType = 52;

SessionRecord Record(std::uint8_t type, std::uint8_t connection) {
    SessionRecord s;
    s.connectionType = connection;
    s.loggerType = type;
    s.channelCount = 2;
    s.baudRate = 9600;
    s.crMode = 1;
    SetRecordText(s.telephone, "555");
    return s;
}

Codes Head(const StepList& steps) {
    Codes out;
    for (std::int32_t code : steps) {
        if (code == STEP_END) break;
        out.push_back(code);
    }
    return out;
}

class UploadOutcome : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words, 1100);
        for (const auto& [n, t] : {std::pair<int, std::string>{1035, "Out of range."},
                                   {1033, "Channel %d: %g"},
                                   {1036, "Limits %g to %g"},
                                   {565, "Bad check"},
                                   {566, "Time-out"}})
            words.SetWord(t.c_str(), static_cast<int>(t.size()), n);
        g_wordTable = &words;
        model.ApplyLoggerType(kUnscaledType, 0);
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Starts the dialog over a fake link and ends every request it starts, with the results
    // given in turn (success once they run out), until the dialog ends.
    void Run(CCommsDlg& dlg, std::vector<int> results = {}) {
        auto owned = std::make_unique<FakeLink>();
        link = owned.get();
        dlg.AttachLink(std::move(owned), view);
        dlg.OnInitDialog(view);
        std::size_t next = 0;
        for (int guard = 0; guard < 200 && !view.Ended(); ++guard) {
            ASSERT_TRUE(link->busy) << "the exchange stopped with no request running";
            link->busy = false;
            link->result = next < results.size() ? results[next++] : 0;
            dlg.OnSessionDone();
        }
        ASSERT_TRUE(view.Ended().has_value());
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& b : ui.Boxes()) texts.push_back(b.text);
        return texts;
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : link->calls) n += c.rfind(call, 0) == 0 ? 1 : 0;
        return n;
    }

    CWordTable words;
    vt::FakeUiServices ui;
    vt::FakeClock clock;
    vt::ScopedServices services{&clock, nullptr, &ui};
    vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
    CAlarmConfig model;
    FakeLink* link = nullptr;
};

TEST_F(UploadOutcome, ValueOutOfRangePassesOverTheSessionAndNamesTheValue) {
    UploadOptions options;
    options.comments = 0;
    options.alarmEntries = 0;
    model.GetAlarmLevels(1)->upper = 1e9f;
    SessionRecord record = Record(kUnscaledType, kModem);
    CUploadDlg dlg(&options, &record, &model);
    Run(dlg);
    EXPECT_EQ(view.Ended(), CCommsDlg::kIdCancel);
    EXPECT_EQ(dlg.RangeOk(), 0);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("Out of range.\n\nChannel 2: 1e+09\n\nLimits -32768 to 32767", 0), 0u)
        << Boxes()[0];
    // The session's steps, its checks with them, are passed over; the modem's closing steps
    // still run.
    EXPECT_EQ(Head(dlg.Steps()),
              (Codes{STEP_ESCAPE, STEP_MODEM_RESET, STEP_ANSWER_OFF, STEP_MODEM_SETUP, STEP_MODEM_INIT,
                     STEP_DIAL, STEP_UPLOAD_INFO, STEP_PASSED_OVER, STEP_PASSED_OVER, STEP_PASSED_OVER,
                     STEP_PASSED_OVER, STEP_PASSED_OVER, STEP_ESCAPE, STEP_HANG_UP, STEP_ANSWER_OFF}));
    EXPECT_EQ(Count("hangup"), 1);
}

TEST_F(UploadOutcome, NothingWrittenIsNoSuccess) {
    struct Case {
        const char* legend;
        bool memory;
        UploadOptions options;
        Codes session;
    };
    UploadOptions telephones;
    telephones.levels = telephones.comments = telephones.alarmEntries = 0;
    UploadOptions nothing = telephones;
    nothing.telephones = 0;
    const Codes memorySteps = MemoryUploadSessionSteps(telephones);
    const Case cases[] = {
        {"memory logger, telephones only", true, telephones, memorySteps},
        {"memory logger, nothing chosen", true, nothing, {}},
        {"nothing chosen", false, nothing, {STEP_UPLOAD_INFO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui.Clear();
        view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
        UploadOptions options = c.options;
        SessionRecord record = Record(c.memory ? 14 : kUnscaledType, kCable);
        std::unique_ptr<CCommsDlg> dlg;
        if (c.memory)
            dlg = std::make_unique<CMemoryUploadDlg>(&options, &record, &model);
        else
            dlg = std::make_unique<CUploadDlg>(&options, &record, &model);
        Run(*dlg);
        EXPECT_EQ(Head(dlg->Steps()), c.session);
        EXPECT_EQ(view.Ended(), CCommsDlg::kIdCancel);
        EXPECT_EQ(Boxes(), std::vector<std::string>{kNothingWrittenText});
    }
}

// Time-outs are tried again twice per step, generic steps included; the counter starts again
// after a success, and a third time-out stays.
TEST_F(UploadOutcome, MemoryStepsAreTriedAgainAfterTimeOuts) {
    struct Case {
        const char* legend;
        std::vector<int> results;  // of the requests in turn
        int dials;
        int modemResets;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"two time-outs of the dial",
         {0, 0, 0, 0, 0, LINK_TIMEOUT, LINK_TIMEOUT},
         3,
         1,
         {kNothingWrittenText}},
        {"a time-out of the reset, then two of the dial",
         {0, LINK_TIMEOUT, 0, 0, 0, 0, LINK_TIMEOUT, LINK_TIMEOUT},
         3,
         2,
         {kNothingWrittenText}},
        {"three time-outs of the dial",
         {0, 0, 0, 0, 0, LINK_TIMEOUT, LINK_TIMEOUT, LINK_TIMEOUT},
         3,
         2,
         {"Time-out"}},
        {"a checksum error is not tried again", {0, 0, 0, 0, 0, LINK_CHECKSUM_ERROR}, 1, 2, {"Bad check"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui.Clear();
        view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
        UploadOptions options;
        SessionRecord record = Record(14, kModem);
        CMemoryUploadDlg dlg(&options, &record, &model);
        Run(dlg, c.results);
        EXPECT_EQ(Count("dial"), c.dials);
        // One reset opens the exchange; after an error the hang-up list resets the modem again.
        EXPECT_EQ(Count("reset"), c.modemResets);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(view.Ended(), CCommsDlg::kIdCancel);
    }
}

}  // namespace
