// The remote programming dialog end to end: SMS mode leaves its requests in the request file
// that the polling program reads; internet mode delivers its command file to a real HTTP
// receiver on 127.0.0.1, falls back to a real FTP server, and shows every failure as one,
// leaving no command file behind.
#include "remote/remote_program_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "e2e/loopback_server.h"
#include "logger/alarm_config.h"
#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "platform/ui_services.h"
#include "remote/command_file.h"
#include "remote/curl_transfer.h"
#include "remote/fake_net.h"
#include "remote/internet_delivery.h"
#include "remote/pollex_request.h"
#include "remote/remote_program_compose.h"
#include "suite/com_port_list.h"
#include "suite/scoped_env.h"
#include "suite/suite_config.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using e2e::LoopbackServer;
using R = PollexRequest;

// Same receiver path and FTP credentials as the delivery tests; the constructor puts them in the
// session and StartFtp gives them to the server.
constexpr const char* kReceiver = "/in/httpmessagereceiver.ashx";
constexpr const char* kUser = "vantrel";
constexpr const char* kPassword = "pa55-word";

std::vector<std::string> Lines(const std::filesystem::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class RemoteProgramDialogE2E : public ::testing::Test {
protected:
    // Points the data folder into the scratch folder, where SMS mode writes under data/allusers,
    // and fills the session with the number and the FTP settings that internet mode uses.
    RemoteProgramDialogE2E() {
        config_.GetRecord().SetText(SuiteConfigRecord::dataFolder, (work_.Path() / "data").string());
        ftpRoot_ = work_.Sub("ftproot");
        // A 4-channel logger with the channel-pair layout: settings in two messages and the
        // differential levels in a third.
        model_.ApplyLoggerType(56, 0);
        model_.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
        model_.Image().block[LoggerInfoImage::kSetupFlags] |= LoggerInfoImage::kSetupFlagChannelPairs;
        // The composed command is checked against CommandHex, which builds it from this same
        // model.
        for (int c = 0; c < 4; ++c) *model_.GetAlarmLevels(c) = {8.0f, 2.0f, 4.0f};
        model_.SetTelephoneNumber(0, "01234567");
        SetRecordText(session_.loggerNumber, "+44 7700 900123");
        SetRecordText(session_.ftpHost, "127.0.0.1");
        SetRecordText(session_.ftpFolder, "in");
        SetRecordText(session_.ftpUser, kUser);
        SetRecordText(session_.ftpPassword, kPassword);
        session_.ftpPassive = 1;
    }

    // A one-route table: for 200 and "ok" it gives {"/in/httpmessagereceiver.ashx": [200, "ok"]}.
    std::unique_ptr<LoopbackServer> StartHttp(int status, const char* body) {
        const std::string routes =
            std::string("{\"") + kReceiver + "\": [" + std::to_string(status) + ", \"" + body + "\"]}";
        auto server = std::make_unique<LoopbackServer>(
            std::vector<std::string>{e2e::kPython, e2e::ServerScript("http_server.py"), httpLog_, routes});
        EXPECT_NE(server->Port(), 0) << "HTTP server did not start";
        return server;
    }
    std::unique_ptr<LoopbackServer> StartFtp() {
        auto server = std::make_unique<LoopbackServer>(
            std::vector<std::string>{e2e::kPython, e2e::ServerScript("ftp_server.py"), ftpRoot_.string(),
                                     kUser, kPassword, "elradfmw"});
        EXPECT_NE(server->Port(), 0) << "FTP server did not start";
        return server;
    }

    // Runs the dialog, with the real transfers, on a fake view, then OK; answers how it ended.
    RemoteProgramOutcome Run(std::uint8_t connectionType) {
        // The connection type selects SMS or internet delivery for this run.
        session_.connectionType = connectionType;
        // A fresh view for each run, so Ended and endings report only this run.
        view_ = vt_test::FakeDialogView::FromTemplate("remote_program_dlg.xrc");
        CurlHttpClient http(net_);
        CurlFtpClient ftp(net_);
        CCommandFileSender sender(http, ftp, {});
        CRemoteProgramDlg dlg(&options_, &session_, &model_, 900, 0);
        dlg.SetConfig(&config_);
        dlg.SetSender(&sender);
        vt::InitialiseDialog(dlg, view_, g_wordTable);
        // OK is pressed only if initialisation did not already end the dialog.
        if (!view_.Ended()) dlg.OnOK(view_);
        return dlg.Outcome();
    }
    // Recomposes the buffer from the same model and options, with the same 900 that Run gives the
    // dialog, so it must equal what was sent.
    std::string CommandHex() { return HexText(*ComposeCommandBuffer(model_, options_, 900)); }
    bool LocalFileKept() const { return std::filesystem::exists(work_ / kFile); }
    // The command files in the working folder, whatever their names.
    std::vector<std::string> CommandFiles() const {
        std::vector<std::string> names;
        // Any name starting with Upload counts, so a command file left under another name is
        // caught too.
        for (const auto& entry : std::filesystem::directory_iterator(work_.Path()))
            if (entry.path().filename().string().starts_with("Upload"))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Only the digits and '+' of the number name the file.
    static constexpr const char* kFile = "Upload+447700900123_231114221320.txt";

    vt_test::ScratchFolder work_{vt_test::ScratchFolder::kEnter, "vt_remote_dlg_e2e"};
    // Fixes the zone so the time in kFile's name does not depend on the machine.
    envtest::ScopedEnv utc_{"TZ", "UTC"};
    vt::FakeClock clock_;  // 14 November 2023, 22:13:20
    vt::FakeSleeper sleeper_{&clock_};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{&clock_, &sleeper_, &ui_};
    remote_test::ScopedWords words_{{kWordUploadFailed, "Upload failed"}};
    CSuiteConfig config_{ComPortSources{work_.Path().string(), "/nonexistent"}};
    CAlarmConfig model_;
    UploadOptions options_;
    SessionRecord session_;
    NetOptions net_{"", 15000, 10000};
    // Replaced on each Run.
    vt_test::FakeDialogView view_ = vt_test::FakeDialogView::FromTemplate("remote_program_dlg.xrc");
    std::filesystem::path ftpRoot_;
    std::string httpLog_ = work_ / "http.log";
};

TEST_F(RemoteProgramDialogE2E, SmsModeLeavesCommandBlocksInTheRequestFile) {
    // The request file's folder must exist before the run.
    work_.Sub("data/allusers");
    ASSERT_EQ(Run(kConnectionSms), RemoteProgramOutcome::Queued);
    EXPECT_EQ(view_.Ended(), vt::kIdOk);
    // The file as the polling program reads it: records after a 6-byte head (kind 0 in use).
    const std::vector<std::uint8_t> file =
        vt_test::ReadBytes(work_.Path() / "data/allusers/remoterequest.001");
    // Three records, each a 6-byte head followed by R::kSize bytes.
    ASSERT_EQ(file.size(), 3 * (6 + R::kSize))
        << "settings in two messages, the differential levels in a third";
    for (int i = 0; i < 3; ++i) {
        // Record i's body starts at i * (6 + R::kSize) + 6.
        const std::span<const std::uint8_t> record(file.data() + i * (6 + R::kSize) + 6, R::kSize);
        EXPECT_EQ(vt::le::U16(file, static_cast<std::size_t>(i) * (6 + R::kSize)), 0) << i;
        EXPECT_EQ(record[R::kType], 'S') << i;
        // The telephone field holds the session's number as entered, with spaces and '+' kept.
        EXPECT_EQ(vt::le::Text(record, R::kTelephone, R::kTelephoneSize), "+44 7700 900123") << i;
        // Each payload is one whole command block: lead byte, "_" before the check byte, sum 0.
        const std::size_t length = vt::le::U16(record, R::kPayloadLength);
        // At least the lead byte, the '_' and the check byte.
        ASSERT_GE(length, 3u) << i;
        ASSERT_LE(length, R::kPayloadMax) << i;
        const auto payload = record.subspan(R::kPayload, length);
        EXPECT_EQ(payload[0], 0x04) << i;
        EXPECT_EQ(payload[length - 2], '_') << i;
        // The byte sum's low eight bits; the check byte makes them zero.
        EXPECT_EQ(std::accumulate(payload.begin(), payload.end(), 0u) & 0xFF, 0u) << i;
    }
    const std::span<const std::uint8_t> last(file.data() + 2 * (6 + R::kSize) + 6, R::kSize);
    // 3 framing bytes plus 64 for 16 records, four bytes each.
    EXPECT_EQ(vt::le::U16(last, R::kPayloadLength), 3u + 64u) << "the 16 differential-level records";
    EXPECT_EQ(last[R::kPayload + 1], 0x77);
}

TEST_F(RemoteProgramDialogE2E, InternetModePostsTheCommandFile) {
    auto http = StartHttp(200, "ok");
    SetRecordText(session_.uploadUrl, "http://127.0.0.1:" + std::to_string(http->Port()) + "/IN/");
    ASSERT_EQ(Run(kConnectionInternet), RemoteProgramOutcome::Sent);
    EXPECT_EQ(view_.Ended(), vt::kIdOk);
    EXPECT_FALSE(LocalFileKept()) << "a delivered file is removed";
    const auto log = Lines(httpLog_);
    ASSERT_EQ(log.size(), 1u);
    // The body's name part drops the '+' and the ".txt" that kFile keeps.
    EXPECT_NE(log[0].find("\"body\": \"command=447700900123_231114221320%2C" + CommandHex() + "\""),
              std::string::npos)
        << log[0].substr(0, 300);
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(RemoteProgramDialogE2E, RefusedPostFallsBackToFtp) {
    // A 500 is refused even with an ok body, which sends the dialog on to FTP.
    auto http = StartHttp(500, "ok");
    auto ftp = StartFtp();
    SetRecordText(session_.uploadUrl, "http://127.0.0.1:" + std::to_string(http->Port()));
    session_.ftpPort = ftp->Port();
    ASSERT_EQ(Run(kConnectionInternet), RemoteProgramOutcome::Sent);
    // FTP stores the file under the session's folder "in" plus upload, keeping kFile's name.
    EXPECT_EQ(vt_test::ReadText(ftpRoot_ / "in/upload" / kFile), CommandHex());
    EXPECT_EQ(Lines(httpLog_).size(), 1u) << "the POST came first";
    EXPECT_FALSE(LocalFileKept());
    EXPECT_EQ(view_.Ended(), vt::kIdOk);
}

// A send that fails says so and leaves no command file behind, under its own name or any
// other: nothing that was not sent waits to be sent later.
TEST_F(RemoteProgramDialogE2E, EveryFailureShowsAndLeavesNoCommandFile) {
    // A 200 without ok is refused, so the first case goes on to FTP and its bad login.
    auto http = StartHttp(200, "refused");
    auto ftp = StartFtp();
    const int deadPort = e2e::FreeLoopbackPort();
    const struct {
        const char* legend;
        int httpPort;
        int ftpPort;
        const char* password;
    } cases[] = {
        {"receiver refuses, FTP login refused", http->Port(), ftp->Port(), "Wr0ng-Pa55"},
        {"nobody listening", deadPort, deadPort, kPassword},
    };
    for (const auto& c : cases) {
        ui_.Clear();
        // Removed first so that any command file found afterwards comes from this run.
        std::filesystem::remove(work_ / kFile);
        SetRecordText(session_.uploadUrl, "http://127.0.0.1:" + std::to_string(c.httpPort));
        session_.ftpPort = c.ftpPort;
        SetRecordText(session_.ftpPassword, c.password);
        EXPECT_EQ(Run(kConnectionInternet), RemoteProgramOutcome::Failed) << c.legend;
        ASSERT_EQ(ui_.Boxes().size(), 1u) << c.legend;
        EXPECT_EQ(ui_.Boxes()[0].text, "Upload failed") << c.legend;
        // The dialog ended exactly once, with Cancel, while handling OK; it never closed as OK.
        EXPECT_EQ(view_.endings, std::vector<int>{vt::kIdCancel}) << c.legend << ": closed by itself";
        EXPECT_EQ(CommandFiles(), std::vector<std::string>{}) << c.legend;
    }
    // Neither case stored anything on the FTP server.
    EXPECT_FALSE(std::filesystem::exists(ftpRoot_ / "in/upload" / kFile));
}

}  // namespace
