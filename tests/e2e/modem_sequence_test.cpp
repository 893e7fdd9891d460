// Sessions one after another through one simulated modem, as an office runs them: one modem
// process for every session, so each session meets the modem as the last one left it. The
// demo's dial-up site: a wake-up call to the logger's own number, the escape and the hang-up,
// the wait, then the call itself, with the suite's own initialisation string for the modem.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comms/comms_steps.h"
#include "comms/download_dialog.h"
#include "comms/upload_dialog.h"
#include "e2e/fault_case.h"
#include "e2e/session_exchange.h"
#include "e2e/upload_change.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/config_file.h"
#include "suite/suite_config.h"
#include "suite/suite_config_record.h"

namespace e2e {
namespace {

constexpr const char* kNumber = "0123456";
constexpr std::uint8_t kType = 56;
constexpr int kBaud = 9600;
constexpr int kReplyTimeout = 5;
constexpr int kSessionMs = 10 * 60 * 1000;
// The demo's wait between the wake-up call and the call.
constexpr int kWakeUpWaitSeconds = 5;

// The time between two sessions: VT_MODEM_PAUSE_SECONDS, else a few seconds.
int PauseSeconds() {
    const char* text = std::getenv("VT_MODEM_PAUSE_SECONDS");
    return text ? std::atoi(text) : 3;
}

class ModemSequence : public ::testing::Test {
protected:
    void SetUp() override {
        SuiteConfigRecord& r = config.GetRecord();
        SetConfigDefaults(r, ConfigDefaultsContext{});
        r.SetI32(SuiteConfigRecord::waitStepSeconds, kWakeUpWaitSeconds);
        g_suiteConfig = &config;
        // The session as the site's settings make it: the modem definition of the port (the
        // suite's default initialisation string), a wake-up call to the logger's own number.
        CAlarmConfig scratch;
        DownloadOptions download;
        UploadOptions upload;
        ResetSession(scratch, session, download, upload, r);
        session.connectionType = kConnectionTelephone;
        session.dialMode = kDialWakeCall;
        session.loggerType = kType;
        session.channelCount = LoggerTypeChannelCount(kType);
        session.baudRate = kBaud;
        session.crMode = 1;
        session.portIndex = 0;
        SetRecordText(session.telephone, kNumber);
        SetRecordText(session.pager, kNumber);
    }
    void TearDown() override { g_suiteConfig = nullptr; }

    std::vector<std::string> SimArgs() const {
        return Joined({"--type", std::to_string(kType), "--modem", "--number", kNumber},
                      SiteArgs("0001", "002"));
    }

    // The messages shown, one a line.
    std::string Boxes() const {
        std::string text;
        for (const auto& b : ui.Boxes()) text += b.text + "\n";
        return text;
    }

    CSuiteConfig config{ComPortSources{".", "/nonexistent"}};
    SessionRecord session;
    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
};

// The walk of the demo: a full download, then, some time later, an upload of a change to what
// came down; both reach the logger through the one modem.
TEST_F(ModemSequence, UploadAfterAFullDownloadReachesTheLogger) {
    SessionExchange ex(SimArgs(), LinkKindOfConnection(kConnectionTelephone), kReplyTimeout, kBaud);
    ASSERT_TRUE(ex.Ready());
    CAlarmConfig model;
    model.ApplyLoggerType(kType, 0);
    DownloadOptions everything;
    everything.profiles = everything.exceedances = everything.occurrences = everything.minMax = 1;
    {
        CDownloadDlg dlg(&everything, &session, &model);
        ASSERT_EQ(ex.Run(dlg, kSessionMs), CCommsDlg::kIdOk) << Boxes();
    }
    std::this_thread::sleep_for(std::chrono::seconds(PauseSeconds()));
    Change(model);
    UploadOptions options;
    CUploadDlg dlg(&options, &session, &model);
    EXPECT_EQ(ex.Run(dlg, kSessionMs), CCommsDlg::kIdOk) << Boxes();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();
    std::printf("modem sequence: the upload %d s after the download took %lld ms\n", PauseSeconds(),
                static_cast<long long>(ex.ElapsedMs()));
}

}  // namespace
}  // namespace e2e
