// The demo's internet road as scripts/run lays it: the receivers it starts beside the simulated
// loggers, the FTP site list that mkdemosuite then writes to name them, and an upload of the
// demo's internet site (logger type 12) to each site of the list through the remote
// programming dialog with the program's own senders.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/loopback_server.h"
#include "logger/alarm_config.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "platform/ui_services.h"
#include "remote/command_file.h"
#include "remote/curl_transfer.h"
#include "remote/fake_net.h"
#include "remote/internet_delivery.h"
#include "remote/remote_program_compose.h"
#include "remote/remote_program_dialog.h"
#include "suite/com_port_list.h"
#include "suite/ftp_site_list.h"
#include "suite/scoped_env.h"
#include "suite/suite_config.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadScript() {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/scripts/run");
    std::ostringstream s;
    s << in.rdbuf();
    std::string script = s.str();
    for (std::size_t at; (at = script.find("\\\n")) != std::string::npos;) script.erase(at, 2);
    return script;
}

// The receivers' command lines of scripts/run, with its folders put in and without the
// redirections.
std::vector<std::vector<std::string>> ReceiversOfRunScript(const std::string& suite) {
    std::vector<std::vector<std::string>> commands;
    std::istringstream lines(ReadScript());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("tools/demoreceivers/") == std::string::npos ||
            line.find("python3") == std::string::npos)
            continue;
        std::vector<std::string> argv;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            if (w.front() == '>' || w == "&" || w.starts_with("2>")) break;
            std::erase(w, '"');
            for (const auto& [name, value] :
                 {std::pair<std::string, std::string>{"$root", VT_SOURCE_DIR}, {"$suite", suite}})
                if (const std::size_t at = w.find(name); at != std::string::npos)
                    w.replace(at, name.size(), value);
            argv.push_back(w);
        }
        commands.push_back(argv);
    }
    return commands;
}

// Runs a program to its end; its exit status, or -1.
int RunToEnd(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class DemoInternetRoad : public ::testing::Test {
protected:
    DemoInternetRoad() {
        // Industrial Estate: a 4-channel logger of type 12 with levels, entries and a comment.
        model_.ApplyLoggerType(12, 0);
        for (int c = 0; c < 4; ++c) *model_.GetAlarmLevels(c) = {6.0f, 1.0f, 2.0f};
        model_.SetTelephoneNumber(0, "01632960001");
        session_.connectionType = kConnectionInternet;
        SetRecordText(session_.loggerNumber, "07700900456");
    }

    vt_test::ScratchFolder work_{vt_test::ScratchFolder::kEnter, "vt_demo_road"};
    std::string suite_ = work_.Sub("suite").string();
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
};

TEST_F(DemoInternetRoad, EachSiteOfTheListReachesAReceiverThatKeepsTheCommandFile) {
    // The suite, the receivers as scripts/run starts them, then the list as it has mkdemosuite
    // write it.
    ASSERT_EQ(RunToEnd({VT_MKDEMOSUITE, "--res", std::string(VT_SOURCE_DIR) + "/res", suite_}), 0);
    const std::vector<std::vector<std::string>> commands = ReceiversOfRunScript(suite_);
    ASSERT_EQ(commands.size(), 2u) << "scripts/run starts a web receiver and an FTP server";
    std::vector<std::unique_ptr<e2e::LoopbackServer>> receivers;
    int httpPort = 0, ftpPort = 0;
    for (const std::vector<std::string>& argv : commands) {
        receivers.push_back(std::make_unique<e2e::LoopbackServer>(argv));
        ASSERT_NE(receivers.back()->Port(), 0) << argv[1] << " did not start";
        (argv[1].ends_with("http_receiver.py") ? httpPort : ftpPort) = receivers.back()->Port();
    }
    ASSERT_NE(httpPort, 0);
    ASSERT_NE(ftpPort, 0);
    ASSERT_EQ(RunToEnd({VT_MKDEMOSUITE, "--ftp-sites-only", "--receivers",
                        std::to_string(httpPort) + "," + std::to_string(ftpPort), suite_}),
              0);

    const CFtpSiteList sites(suite_ + "/DATA");
    const std::string expected = HexText(*ComposeCommandBuffer(model_, options_, 900));
    // The command file's name: "Upload", the site's logger number and the time.
    constexpr const char* kFile = "Upload07700900456_231114221320.txt";
    const struct {
        int row;
        const char* legend;
        std::string landsIn;
    } cases[] = {
        {0, "the web receiver takes the POST", suite_ + "/received/http"},
        {1, "a site without a web address goes by FTP", suite_ + "/received/ftp/demo/upload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        // What the upload options dialog copies from the chosen site.
        const FtpSite& site = sites[c.row];
        SetRecordText(session_.ftpHost, site.host);
        SetRecordText(session_.ftpFolder, site.remoteFolder);
        SetRecordText(session_.ftpUser, site.user);
        SetRecordText(session_.ftpPassword, site.password);
        session_.ftpPassive = site.passive;
        session_.ftpPort = site.port;
        SetRecordText(session_.uploadUrl, site.baseUrl);

        auto view = vt_test::FakeDialogView::FromTemplate("remote_program_dlg.xrc");
        NetOptions net{"", 15000, 10000};
        CurlHttpClient http(net);
        CurlFtpClient ftp(net);
        CCommandFileSender sender(http, ftp, {});
        CRemoteProgramDlg dlg(&options_, &session_, &model_, 900, 0);
        dlg.SetConfig(&config_);
        dlg.SetSender(&sender);
        ui_.Clear();
        vt::InitialiseDialog(dlg, view, g_wordTable);
        EXPECT_TRUE(ui_.Boxes().empty());
        EXPECT_EQ(dlg.Outcome(), RemoteProgramOutcome::Sent);
        EXPECT_EQ(vt_test::ReadText(fs::path(c.landsIn) / kFile), expected);
        EXPECT_FALSE(fs::exists(work_ / kFile)) << "a delivered file is removed";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(suite_ + "/received/http"), fs::directory_iterator()), 1)
        << "the FTP-only site's file went past the web receiver";
}

}  // namespace
