// Internet delivery of command files against real servers on 127.0.0.1: an HTTP(S) receiver,
// an FTP server with faults and an HTTP proxy, all started and stopped here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e/loopback_server.h"
#include "platform/services.h"
#include "platform/ui_services.h"
#include "remote/command_file.h"
#include "remote/curl_transfer.h"
#include "remote/fake_net.h"
#include "remote/ftp_session.h"
#include "remote/internet_delivery.h"
#include "suite/scoped_env.h"
#include "support/scratch_folder.h"

namespace {

using e2e::LoopbackServer;
using Bytes = std::vector<std::uint8_t>;

// The path every test routes on the HTTP server; the first test expects the POST to land here even
// though Url's base ends in "/IN/".
constexpr const char* kReceiver = "/in/httpmessagereceiver.ashx";
// FTP credentials handed to ftp_server.py and to each delivery;
// EveryFailureIsReportedAndTheFileKept swaps the password to make the login fail, then checks that
// the password it used never reaches the error file.
constexpr const char* kUser = "vantrel";
constexpr const char* kPassword = "pa55-word";

// Builds the JSON route table that http_server.py takes as one argument, each path mapping to
// [status, body]. A comma goes in only once the text holds more than the opening brace, so
// Routes({{"/a", {200, "ok"}}}) gives {"/a": [200, "ok"]}. Paths and bodies are pasted in as
// given.
std::string Routes(std::initializer_list<std::pair<const char*, std::pair<int, const char*>>> routes) {
    std::string json = "{";
    for (const auto& [path, answer] : routes) {
        if (json.size() > 1) json += ",";
        json += "\"" + std::string(path) + "\": [" + std::to_string(answer.first) + ", \"" + answer.second +
                "\"]";
    }
    return json + "}";
}

// A file that cannot be opened yields an empty list, which the tests read as no request logged.
std::vector<std::string> Lines(const std::filesystem::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Spawns argv[0] by its full path, since posix_spawn does no PATH search, with stdout and stderr
// sent to /dev/null. Answers the exit status, or -1 when the spawn fails or the child does not
// exit normally.
int RunCommand(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = ::posix_spawn(&pid, args[0], &quiet, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RemoteDeliveryE2E : public ::testing::Test {
protected:
    // Names the command file from the number and a fixed logger time and writes it as hex text.
    // WriteHexTextFile takes the bare name while LocalFileKept looks under work_, so the scratch
    // folder is the working directory by the time this body runs.
    RemoteDeliveryE2E() {
        LoggerTime t;
        t.year = 26;
        t.month = 12;
        t.day = 14;
        t.hours = 10;
        file_ = CommandFileName("+44 7700 900123", t);
        // A command buffer larger than one network read, so that a broken upload leaves a
        // partial file behind.
        for (int i = 0; i < 60000; ++i) command_.push_back(static_cast<std::uint8_t>(i * 7));
        EXPECT_TRUE(WriteHexTextFile(file_, command_));
        // hex_ is what an FTP upload must store and what the POST body carries after the name
        // part; byte i is (i * 7) mod 256, so byte 40 is 24.
        hex_ = HexText(command_);
        ftpRoot_ = work_.Sub("ftproot");
    }

    // Starts http_server.py, which logs each request as one line to httpLog_ and answers by the
    // route table; a cert and key make it serve HTTPS. A Port() of 0 marks a server that did not
    // start.
    std::unique_ptr<LoopbackServer> StartHttp(const std::string& routes, const std::string& cert = {},
                                              const std::string& key = {}) {
        std::vector<std::string> argv{e2e::kPython, e2e::ServerScript("http_server.py"), httpLog_, routes};
        if (!cert.empty()) argv.insert(argv.end(), {cert, key});
        auto server = std::make_unique<LoopbackServer>(argv);
        EXPECT_NE(server->Port(), 0) << "HTTP server did not start";
        return server;
    }
    // perm holds the server's permission letters for the user; FtpFaults drops the m to have
    // folder creation refused. faults are extra server arguments, such as --drops, that break
    // uploads off.
    std::unique_ptr<LoopbackServer> StartFtp(const std::string& perm, std::vector<std::string> faults = {}) {
        std::vector<std::string> argv{
            e2e::kPython, e2e::ServerScript("ftp_server.py"), ftpRoot_.string(), kUser, kPassword, perm};
        argv.insert(argv.end(), faults.begin(), faults.end());
        auto server = std::make_unique<LoopbackServer>(argv);
        EXPECT_NE(server->Port(), 0) << "FTP server did not start";
        return server;
    }
    std::unique_ptr<LoopbackServer> StartProxy() {
        const int port = e2e::FreeLoopbackPort();
        const std::string conf = work_ / "tinyproxy.conf";
        std::ofstream(conf) << "Port " << port
                            << "\nListen 127.0.0.1\nTimeout 20\nAllow 127.0.0.1\nLogFile \"" << proxyLog_
                            << "\"\nLogLevel Info\nMaxClients 20\n";
        auto server = std::make_unique<LoopbackServer>(
            std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", conf}, port);
        EXPECT_NE(server->Port(), 0) << "tinyproxy did not start";
        return server;
    }
    ProxyChoice Proxy(int port) const {
        ProxyChoice p;
        p.mode = ProxyChoice::Mode::Manual;
        p.address = "127.0.0.1";
        p.port = port;
        return p;
    }

    // Builds fresh curl clients from options_ on every call, so a change a test makes to options_
    // (caFile, totalTimeoutMillis) applies to the next delivery. An ftpPort of 0 passes an empty
    // FTP host, so these calls exercise only the POST.
    bool Deliver(const std::string& baseUrl, int ftpPort, ProxyChoice proxy = {}, std::string folder = "in") {
        CurlHttpClient http(options_);
        CurlFtpClient ftp(options_);
        CCommandFileSender sender(http, ftp, proxy);
        return sender.UploadCommandFile(&view_, file_, baseUrl, ftpPort ? "127.0.0.1" : "", folder, kUser,
                                        kPassword, true, ftpPort, true, false);
    }
    std::string Url(int port, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/IN/";
    }
    bool LocalFileKept() const { return std::filesystem::exists(work_ / file_); }
    std::string Uploaded() const { return vt_test::ReadText(ftpRoot_ / "in/upload" / file_); }
    // Checks the whole failure path: the file kept, exactly one "Upload failed" box and one close
    // of the view. Boxes and closes add up within a test, so a loop that calls this must clear
    // them between rounds.
    void ExpectFailureReported(const char* legend) {
        EXPECT_TRUE(LocalFileKept()) << legend;
        ASSERT_EQ(ui_.Boxes().size(), 1u) << legend;
        EXPECT_EQ(ui_.Boxes()[0].text, "Upload failed") << legend;
        EXPECT_EQ(view_.closes, 1) << legend;
    }

    // First member, so the scratch folder exists before httpLog_, proxyLog_ and the constructor
    // body use it.
    vt_test::ScratchFolder work_{vt_test::ScratchFolder::kEnter, "vt_remote_e2e"};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
    // Gives kWordUploadFailed the text that ExpectFailureReported compares against.
    remote_test::ScopedWords words_{{kWordUploadFailed, "Upload failed"}};
    // Connections get the program's own time to connect: a loaded machine may keep a test server
    // from answering for seconds.
    NetOptions options_{"", 15000, 15000};
    remote_test::RecordingView view_;
    std::string file_;
    Bytes command_;
    std::string hex_;
    std::filesystem::path ftpRoot_;
    // Every HTTP server a test starts writes here, so line counts add up across servers.
    std::string httpLog_ = work_ / "http.log";
    std::string proxyLog_ = work_ / "proxy.log";
};

TEST_F(RemoteDeliveryE2E, AcceptedPostDeliversTheFileAndDeletesIt) {
    auto http = StartHttp(Routes({{kReceiver, {200, "OK queued"}}}));
    ASSERT_TRUE(Deliver(Url(http->Port()), 0));
    EXPECT_FALSE(LocalFileKept());
    EXPECT_TRUE(ui_.Boxes().empty());
    const auto log = Lines(httpLog_);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(Contains(log[0], "\"method\": \"POST\""));
    EXPECT_TRUE(Contains(log[0], std::string("\"path\": \"") + kReceiver + "\"")) << log[0].substr(0, 200);
    EXPECT_TRUE(Contains(log[0], "\"User-Agent\": \"HTTPTool/1.0\""));
    EXPECT_TRUE(Contains(log[0], "\"Content-Type\": \"application/x-www-form-urlencoded\""));
    // The number's '+' is dropped from the name part; the comma between the parts is escaped.
    EXPECT_TRUE(Contains(log[0], "\"body\": \"command=447700900123_261214100000%2C" + hex_ + "\""));
}

// The cases show what counts as refused: a status other than 200 even with an ok body, a 200 whose
// body only ends in ok (while "OK queued" is accepted), and a 302, which is not followed. Each one
// falls back to FTP and succeeds.
TEST_F(RemoteDeliveryE2E, RefusedPostsFallBackToFtp) {
    struct Case {
        const char* legend;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"server error with ok", 500, "ok"},
        {"ok too late", 200, "accepted, but not ok"},
        {"redirect", 302, "ok"},
    };
    auto ftp = StartFtp("elradfmw");
    for (const Case& c : cases) {
        auto http = StartHttp(Routes({{kReceiver, {c.status, c.body}}}));
        // Rewritten each round because the previous round's delivery deleted it.
        ASSERT_TRUE(WriteHexTextFile(file_, command_));
        // Cleared so that Uploaded reads only this round's upload.
        std::filesystem::remove_all(ftpRoot_ / "in");
        ASSERT_TRUE(Deliver(Url(http->Port()), ftp->Port())) << c.legend;
        EXPECT_EQ(Uploaded(), hex_) << c.legend;
        EXPECT_FALSE(LocalFileKept()) << c.legend;
    }
    // Every case made its POST before falling back.
    EXPECT_EQ(Lines(httpLog_).size(), std::size(cases));
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(RemoteDeliveryE2E, HttpsWithTheTestCertificateAsAuthority) {
    const std::string cert = work_ / "cert.pem", key = work_ / "key.pem";
    ASSERT_EQ(RunCommand({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                          "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                          "subjectAltName=IP:127.0.0.1"}),
              0);
    auto https = StartHttp(Routes({{kReceiver, {200, "ok"}}}), cert, key);

    // Without the authority the certificate is refused: nothing is sent, the failure shows.
    ASSERT_FALSE(Deliver(Url(https->Port(), "https"), 0));
    ExpectFailureReported("unknown authority");
    EXPECT_TRUE(Lines(httpLog_).empty());

    // Trusts the test certificate as the authority; the retry also shows that the scheme is
    // matched without regard to case.
    options_.caFile = cert;
    ASSERT_TRUE(Deliver(Url(https->Port(), "HTTPS"), 0));
    EXPECT_FALSE(LocalFileKept());
    ASSERT_EQ(Lines(httpLog_).size(), 1u);
}

TEST_F(RemoteDeliveryE2E, ProxySettingDecidesTheRoute) {
    auto http = StartHttp(Routes({{kReceiver, {200, "ok"}}}));
    auto proxy = StartProxy();
    // A loopback port with no listener, so any request routed through it fails.
    const std::string dead = "http://127.0.0.1:" + std::to_string(e2e::FreeLoopbackPort());

    // The configured proxy carries the request.
    ASSERT_TRUE(Deliver(Url(http->Port()), 0, Proxy(proxy->Port())));
    // A request through a proxy names the full URL, so the proxy log shows the receiver's whole
    // address.
    const std::string relayed = vt_test::ReadText(proxyLog_);
    EXPECT_TRUE(Contains(relayed, "POST http://127.0.0.1:" + std::to_string(http->Port()) + kReceiver))
        << relayed;

    // No proxy: the environment's proxy variables are not used.
    ASSERT_TRUE(WriteHexTextFile(file_, command_));
    {
        envtest::ScopedEnv env("http_proxy", dead.c_str());
        // Going through dead would fail, so this success shows the request went direct.
        ASSERT_TRUE(Deliver(Url(http->Port()), 0));
    }
    // The system's settings are the environment's.
    ASSERT_TRUE(WriteHexTextFile(file_, command_));
    {
        envtest::ScopedEnv env("http_proxy", dead.c_str());
        ProxyChoice system;
        system.mode = ProxyChoice::Mode::System;
        // Same environment but System mode: the request goes to dead and fails.
        ASSERT_FALSE(Deliver(Url(http->Port()), 0, system));
        ExpectFailureReported("system proxy down");
    }
    // Only the manual-proxy and no-proxy deliveries reached the receiver.
    EXPECT_EQ(Lines(httpLog_).size(), 2u);
}

TEST_F(RemoteDeliveryE2E, FtpThroughTheProxy) {
    auto ftp = StartFtp("elradfmw");
    auto proxy = StartProxy();
    ASSERT_TRUE(Deliver("", ftp->Port(), Proxy(proxy->Port())));
    EXPECT_EQ(Uploaded(), hex_);
    // FTP through an HTTP proxy is tunnelled with CONNECT to the server's control port.
    EXPECT_TRUE(Contains(vt_test::ReadText(proxyLog_), "CONNECT 127.0.0.1:" + std::to_string(ftp->Port())));
}

TEST_F(RemoteDeliveryE2E, FtpFaults) {
    // A connection dropped mid-upload leaves a partial file that the next try replaces.
    {
        const std::string drops = work_ / "drops.log";
        // The server breaks off two uploads and writes one line to drops for each break.
        auto ftp = StartFtp("elradfmw", {"--drop-after", "1", "--drops", "2", "--drop-log", drops});
        ASSERT_TRUE(Deliver("", ftp->Port()));
        EXPECT_EQ(Uploaded(), hex_);
        EXPECT_EQ(Lines(drops).size(), 2u) << "two tries broke off before the third completed";
    }
    // A partial file from an earlier delivery is not taken as done.
    {
        // Rewritten because the block above delivered the file and deleted it.
        ASSERT_TRUE(WriteHexTextFile(file_, command_));
        // A 1000-character prefix of the right content sits where the upload goes; the full
        // comparison below shows that it was overwritten, neither kept nor appended to.
        vt_test::WriteFile(ftpRoot_ / "in/upload" / file_, hex_.substr(0, 1000));
        auto ftp = StartFtp("elradfmw");
        ASSERT_TRUE(Deliver("", ftp->Port()));
        EXPECT_EQ(Uploaded(), hex_);
    }
    // A refused folder creation fails the delivery.
    {
        ASSERT_TRUE(WriteHexTextFile(file_, command_));
        auto ftp = StartFtp("elradfw");
        // The "new" folder has to be created, which the server without m refuses.
        ASSERT_FALSE(Deliver("", ftp->Port(), {}, "new"));
        ExpectFailureReported("folder refused");
        EXPECT_FALSE(std::filesystem::exists(ftpRoot_ / "new"));
        EXPECT_FALSE(std::filesystem::exists(ftpRoot_ / file_)) << "nothing stored in another folder";
    }
}

TEST_F(RemoteDeliveryE2E, EveryFailureIsReportedAndTheFileKept) {
    struct Case {
        const char* legend;
        std::string routes;
        std::vector<std::string> ftpFaults;
        bool ftpUp;
    };
    const Case cases[] = {
        {"nobody listening", "", {}, false},
        {"receiver never answers, FTP login refused", Routes({{kReceiver, {0, ""}}}), {}, true},
        {"receiver refuses, every upload breaks off",
         Routes({{kReceiver, {200, "no"}}}),
         {"--drop-after", "1", "--drops", "1000"},
         true},
    };
    // Keeps the receiver that never answers from holding each case for the full 15 seconds.
    options_.totalTimeoutMillis = 2000;
    for (const Case& c : cases) {
        // Each case starts with no boxes, no closes and no error file, so the checks below see
        // only its own.
        ui_.Clear();
        view_.closes = 0;
        std::filesystem::remove(CFtpSession::kErrorFileName);
        std::unique_ptr<LoopbackServer> http = c.routes.empty() ? nullptr : StartHttp(c.routes);
        std::unique_ptr<LoopbackServer> ftp = c.ftpUp ? StartFtp("elradfmw", c.ftpFaults) : nullptr;
        // A server left down is replaced by a free port with nothing listening, so the connection
        // is refused.
        const int httpPort = http ? http->Port() : e2e::FreeLoopbackPort();
        const int ftpPort = ftp ? ftp->Port() : e2e::FreeLoopbackPort();
        CurlHttpClient httpClient(options_);
        CurlFtpClient ftpClient(options_);
        CCommandFileSender sender(httpClient, ftpClient, {});
        // The login case is picked out by its legend and given a wrong password.
        const bool wrongLogin = std::string(c.legend).find("login") != std::string::npos;
        const char* password = wrongLogin ? "Wr0ng-Pa55" : kPassword;
        // file_ is not rewritten between cases: each failure keeps it, as ExpectFailureReported
        // checks.
        EXPECT_FALSE(sender.UploadCommandFile(&view_, file_, Url(httpPort), "127.0.0.1", "in", kUser,
                                              password, true, ftpPort, true, false))
            << c.legend;
        ExpectFailureReported(c.legend);
        // The FTP error file is checked only where FTP failed to connect or log in; it names the
        // port and user but must not contain the password used.
        if (!c.ftpUp || wrongLogin) {
            const std::string error = vt_test::ReadText(CFtpSession::kErrorFileName);
            EXPECT_TRUE(Contains(error, "<Port>" + std::to_string(ftpPort) + "</Port>")) << c.legend << error;
            EXPECT_TRUE(Contains(error, std::string("<User>") + kUser)) << c.legend;
            EXPECT_FALSE(Contains(error, password)) << c.legend;
        }
    }
}

}  // namespace
