// A whole exchange session (an exchange dialog's logic with its session) run end to end: the
// simulated logger behind ports/com1 of a scratch working folder, the session's link on the real
// port with the real clock, and a loop that ticks the link at the interval it asks for until the
// dialog ends. The dialog's controls are a fake view, so no display is needed. After the session
// the same connection serves reads that show what the logger now holds.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comms/comms_dialog.h"
#include "comms/exchange_link.h"
#include "e2e/link_host.h"
#include "e2e/sim_process.h"
#include "link/link_host.h"
#include "link/logger_connection.h"
#include "support/fake_dialog_view.h"

namespace e2e {

// The port of a session's connection: records everything the program writes to the line.
class RecordingPort final : public vt::ISerialPort {
public:
    explicit RecordingPort(std::string& sink) : sink_(sink) {}
    int Open(int portIndex) override { return inner_.Open(portIndex); }
    int Close() override { return inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    int Configure(const vt::LineSettings& line) override { return inner_.Configure(line); }
    int SetDtr(bool on) override { return inner_.SetDtr(on); }
    int Write(const std::uint8_t* data, int count) override {
        const int n = inner_.Write(data, count);
        if (n > 0) sink_.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
        return n;
    }
    int Read(std::uint8_t* buffer, int max) override { return inner_.Read(buffer, max); }
    void ClearErrors() override { inner_.ClearErrors(); }
    void Purge() override { inner_.Purge(); }
    std::string DevicePath() const override { return inner_.DevicePath(); }

private:
    vt::PosixSerialPort inner_;
    std::string& sink_;
};

// What the program wrote to the line (a base, so that it exists before the port that fills it).
struct WrittenLine {
    std::string written_;
};

// The connection of a session: its end of a request reaches the dialog, as the link window's does.
class SessionConnection final : private WrittenLine, public CBasicLinkHost, public CLoggerConnection {
public:
    SessionConnection(std::uint8_t linkKind, int replyTimeoutSeconds)
        : CLoggerConnection(linkKind, static_cast<ILinkHost&>(*this),
                            std::make_unique<RecordingPort>(written_), &g_realClock, &g_realSleeper) {
        firstTimeout_ = secondTimeout_ = thirdTimeout_ = atTimeout_ = replyTimeoutSeconds;
    }
    void ResumeTicks() override { ticking_ = true; }
    void PauseTicks() override { ticking_ = false; }
    void SetTickInterval(int ms) override { intervalMs_ = ms; }
    int OnSessionDone() override {
        if (IsSessionClosed()) return 1;
        const int r = CLoggerConnection::OnSessionDone();
        done_ = true;
        return dialog_ ? dialog_->OnSessionDone() : r;
    }

    void SetDialog(CCommsDlg* dialog) { dialog_ = dialog; }
    bool Ticking() const { return ticking_; }
    int IntervalMs() const { return intervalMs_; }
    bool Done() const { return done_; }
    void Arm() { done_ = false; }
    // Everything the program wrote to the line.
    const std::string& Written() const { return written_; }

private:
    CCommsDlg* dialog_ = nullptr;
    bool ticking_ = false;
    bool done_ = false;
    int intervalMs_ = kTickMs;
};

class SessionExchange {
public:
    // Starts the simulator with the arguments (plus --link and --baud).
    SessionExchange(const std::vector<std::string>& simArgs, std::uint8_t linkKind, int timeoutSeconds,
                    int baud = 115200) {
        char tmpl[] = "/tmp/vt-e2e-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        folder_ = tmpl;
        std::filesystem::create_directory(folder_ + "/ports");
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(folder_);
        std::vector<std::string> args = simArgs;
        args.insert(args.end(), {"--link", folder_ + "/ports/com1", "--baud", std::to_string(baud)});
        sim_ = std::make_unique<SimProcess>(args);
        conn_ = std::make_unique<SessionConnection>(linkKind, timeoutSeconds);
    }
    ~SessionExchange() {
        if (conn_) conn_->ClosePort();
        conn_.reset();
        sim_.reset();
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    SessionExchange(const SessionExchange&) = delete;
    SessionExchange& operator=(const SessionExchange&) = delete;

    bool Ready() const { return sim_ && !sim_->Path().empty(); }
    SessionConnection& Connection() { return *conn_; }
    vt_test::FakeDialogView& View() { return view_; }

    // Runs the dialog from its initialisation to its end; the result it ended with, or nothing
    // when it had not ended after maxMs.
    std::optional<int> Run(CCommsDlg& dialog, int maxMs) {
        conn_->SetDialog(&dialog);
        dialog.AttachLink(std::make_unique<CConnectionLink>(*conn_), view_);
        dialog.OnInitDialog(view_);
        const std::int64_t start = g_realClock.MonotonicMillis();
        while (!dialog.EndedWith()) {
            if (g_realClock.MonotonicMillis() - start > maxMs) break;
            g_realSleeper.SleepMillis(conn_->IntervalMs());
            if (conn_->Ticking()) conn_->OnTick();
        }
        conn_->SetDialog(nullptr);
        elapsedMs_ = g_realClock.MonotonicMillis() - start;
        return dialog.EndedWith();
    }
    std::int64_t ElapsedMs() const { return elapsedMs_; }

    // Opens the port for reads of its own (after a session closed it).
    int OpenPort(int baud = 115200) { return conn_->OpenPort(0, baud, true); }
    // Ticks a request started by the caller to its end: its result, or -1000 after maxMs.
    int Finish(int started, int maxMs) {
        if (started < 0) return -2000;
        const std::int64_t start = g_realClock.MonotonicMillis();
        while (!conn_->Done()) {
            if (g_realClock.MonotonicMillis() - start > maxMs) return -1000;
            g_realSleeper.SleepMillis(conn_->IntervalMs());
            if (conn_->Ticking()) conn_->OnTick();
        }
        return conn_->Result();
    }

private:
    std::string folder_;
    std::string previous_;
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<SessionConnection> conn_;
    vt_test::FakeDialogView view_ = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
    std::int64_t elapsedMs_ = 0;
};

}  // namespace e2e
