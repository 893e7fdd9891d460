// One exchange dialog (its logic and its session) run against the simulated logger in the same
// process, on the soak run's virtual line: the logger's responders, and a modem in front of them
// when the line is a telephone one. Time moves only with the test's tick loop, so every second
// of an exchange that takes minutes on a real line is exact here and costs milliseconds.
//
// What the dialog does is kept with its virtual time: every write to the line, the progress
// bar's state and the time-remaining text after every tick, the moment Abort was pressed and
// the moment the dialog ended.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comms/comms_dialog.h"
#include "comms/exchange_link.h"
#include "link/link_host.h"
#include "link/logger_connection.h"
#include "link/segment_progress.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "loggersim/fault_plan.h"
#include "loggersim/logger_image.h"
#include "loggersim/logger_sim.h"
#include "loggersim/modem_front.h"
#include "platform/services.h"
#include "soak/virtual_line.h"
#include "suite/logger_type_table.h"
#include "suite/suite_config.h"
#include "suite/suite_config_record.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace vx {

// The line and the logger at its far end.
struct LineSetup {
    bool modem = false;         // through a modem that answers the site's number
    int loggerType = 56;        // what the simulated logger is
    int baud = 9600;            // the session's and the logger's speed
    bool numberAnswers = true;  // false: the dialled number never answers (NO CARRIER after the dial)
    int dialMs = 500;           // how long the modem takes to dial
    int carrierWaitSeconds = 0;
    std::vector<std::string> faults;  // the simulator's, as its --fault takes them
    sim::SimSettings sim{};           // how the simulated logger answers
};

// One write of the program to the line.
struct LineWrite {
    std::int64_t atMs;
    std::string bytes;
};

// The dialog as it stood after one tick.
struct Sample {
    std::int64_t atMs;
    int barDone;
    int barCount;
    std::string timeText;
    std::string status;
    bool waitShown;  // the bar shows the wait before a command passing
};

// The connection of the exchange: the bar's model behind the progress calls, the dialog behind
// the notices, and the end of a multi-part transfer posted past the tick as the window posts it.
class Connection final : private SegmentProgress, public CBasicLinkHost, public CLoggerConnection {
public:
    Connection(std::uint8_t linkKind, std::unique_ptr<vt::ISerialPort> port, vt::IClock& clock,
               vt::ISleeper& sleeper, CCommsDlg& dialog)
        : CLoggerConnection(linkKind, static_cast<ILinkHost&>(*this), std::move(port), &clock, &sleeper),
          dialog_(dialog) {
        SetEndPoster([this](std::function<void()> fn) { posted_.push_back(std::move(fn)); });
    }
    void ResumeTicks() override { ticking = true; }
    void PauseTicks() override { ticking = false; }
    void SetTickInterval(int ms) override { intervalMs = ms; }
    void BeginProgress(int units) override { Reset(units, nullptr); }
    void StepProgress(int colour) override { StepSegment(colour, nullptr); }
    void ExtendProgress(int units) override { Extend(units); }
    int GetProgressPos() override { return Done(); }
    int GetProgressRange() override { return Count(); }
    void ShowTimeRemaining(int seconds) override { dialog_.OnTimeRemaining(seconds); }
    void OnBaudRateChanged(int baud) override { dialog_.OnBaudRateChanged(baud); }
    // As the program's link window: every end reaches the dialog.
    int OnSessionDone() override {
        const int r = CLoggerConnection::OnSessionDone();
        return reporting ? dialog_.OnSessionDone() : r;
    }
    // Runs what was posted during the last tick.
    void RunPosted() {
        while (!posted_.empty()) {
            auto fn = std::move(posted_.front());
            posted_.pop_front();
            fn();
        }
    }
    const SegmentProgress& Bar() const { return *this; }

    bool ticking = false;
    bool reporting = true;
    int intervalMs = kTickMs;

private:
    CCommsDlg& dialog_;
    std::deque<std::function<void()>> posted_;
};

// The program's side of the line, keeping every write with its time.
class RecordingPort final : public vt::ISerialPort {
public:
    RecordingPort(soak::VirtualLine& line, std::vector<LineWrite>& writes)
        : inner_(line), line_(line), writes_(writes) {}
    int Open(int i) override { return inner_.Open(i); }
    int Close() override { return inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    int Configure(const vt::LineSettings& s) override { return inner_.Configure(s); }
    int SetDtr(bool on) override { return inner_.SetDtr(on); }
    int Write(const std::uint8_t* data, int count) override {
        const int n = inner_.Write(data, count);
        if (n > 0)
            writes_.push_back({line_.NowMicros() / 1000, std::string(reinterpret_cast<const char*>(data),
                                                                     static_cast<std::size_t>(n))});
        return n;
    }
    int Read(std::uint8_t* buffer, int max) override { return inner_.Read(buffer, max); }
    void ClearErrors() override { inner_.ClearErrors(); }
    void Purge() override { inner_.Purge(); }
    std::string DevicePath() const override { return inner_.DevicePath(); }

private:
    soak::ProgramPort inner_;
    soak::VirtualLine& line_;
    std::vector<LineWrite>& writes_;
};

// The run of one exchange dialog. Construct, make the dialog with Session(), then Run().
class VirtualExchange final : private ICommsWindows {
public:
    static constexpr const char* kNumber = "555";
    static constexpr std::int64_t kLimitMs = 2 * 60 * 60 * 1000;

    explicit VirtualExchange(LineSetup setup)
        : setup_(std::move(setup)),
          clock_(line_),
          sleeper_(line_),
          services_(&clock_, &sleeper_, &ui_),
          config_(ComPortSources{".", "/nonexistent"}),
          settings_(setup_.sim),
          image_(sim::LoggerImage::Defaults(setup_.loggerType)),
          logger_(plan_, settings_),
          simSide_(line_),
          modem_(
              simSide_, plan_, [this](const std::string& d) { return setup_.numberAnswers && d == kNumber; },
              setup_.dialMs) {
        soak::CurrentLine() = &line_;
        SuiteConfigRecord& r = config_.GetRecord();
        r.SetI32(SuiteConfigRecord::carrierWaitSeconds, setup_.carrierWaitSeconds);
        r.SetI32(SuiteConfigRecord::carrierWaitSecondsKind17, setup_.carrierWaitSeconds);
        g_suiteConfig = &config_;
        // Every word reads "word N", the program's own ones too.
        const int words = kOwnWordList.first + kOwnWordList.count;
        vt_test::SizeEmptyTable(words_, words);
        for (int n = 1; n < words; ++n) {
            const std::string text = "word " + std::to_string(n);
            words_.SetWord(text.c_str(), static_cast<int>(text.size()), n);
        }
        g_wordTable = &words_;
        for (const std::string& f : setup_.faults) EXPECT_TRUE(plan_.Add(f)) << f;
        line_.StartSim([this] {
            while (!line_.Stopping()) {
                if (setup_.modem && !modem_.InDataMode()) {
                    modem_.ServeCommandMode(1000);
                    continue;
                }
                logger_.Serve(setup_.modem ? static_cast<sim::SimPort&>(modem_) : simSide_, image_, 1000);
            }
        });
    }
    ~VirtualExchange() override {
        dialog_.reset();
        connection_.reset();
        line_.StopSim();
        soak::CurrentLine() = nullptr;
        g_suiteConfig = nullptr;
        g_wordTable = nullptr;
    }
    VirtualExchange(const VirtualExchange&) = delete;
    VirtualExchange& operator=(const VirtualExchange&) = delete;

    // The session record of the line: the given logger type (255: to be identified).
    SessionRecord Session(int loggerType) const {
        SessionRecord record;
        record.connectionType = setup_.modem ? kConnectionTelephone : kConnectionCable;
        record.loggerType = static_cast<std::uint8_t>(loggerType);
        record.channelCount = FindLoggerTypeRow(record.loggerType).channels;
        record.baudCode = static_cast<std::uint8_t>(BaudRateToCode(setup_.baud));
        record.baudRate = static_cast<std::uint32_t>(setup_.baud);
        record.crMode = 1;
        record.portIndex = 0;
        SetRecordText(record.telephone, kNumber);
        SetRecordText(record.modemInit, "ATX4");
        return record;
    }

    // Runs the dialog from its initialisation to its end (or the limit). `abortWhen` is asked
    // after every tick until it answers true; then Abort is pressed.
    void Run(std::unique_ptr<CCommsDlg> dialog, std::function<bool(const VirtualExchange&)> abortWhen = {}) {
        dialog_ = std::move(dialog);
        dialog_->SetWindows(this);
        dialog_->OnInitDialog(view_);
        std::int64_t nextTickUs = line_.NowMicros();
        while (!dialog_->EndedWith() && NowMs() < kLimitMs) {
            const int interval = connection_ ? connection_->intervalMs : CLoggerLink::kTickMs;
            nextTickUs = std::max(nextTickUs + interval * 1000, line_.NowMicros());
            line_.AdvanceTo(nextTickUs);
            if (connection_ && connection_->ticking) connection_->OnTick();
            if (connection_) connection_->RunPosted();
            Sample s{
                NowMs(), 0, 0, view_.GetText(CCommsDlg::kTimeRemaining), view_.GetText(CCommsDlg::kStatus),
                false};
            if (connection_) {
                s.barDone = connection_->Bar().Done();
                s.barCount = connection_->Bar().Count();
                s.waitShown = connection_->BarShowsWait();
            }
            samples_.push_back(std::move(s));
            if (!abortAtMs_ && abortWhen && abortWhen(*this)) {
                abortAtMs_ = NowMs();
                dialog_->OnCancel(view_);
            }
        }
        endMs_ = NowMs();
        if (connection_) connection_->reporting = false;
    }

    std::int64_t NowMs() const { return line_.NowMicros() / 1000; }
    std::optional<int> Ended() const { return dialog_ ? dialog_->EndedWith() : std::nullopt; }
    std::optional<std::int64_t> AbortAtMs() const { return abortAtMs_; }
    std::int64_t EndMs() const { return endMs_; }
    const std::vector<LineWrite>& Writes() const { return writes_; }
    // Everything written from `fromMs` on, in one text.
    std::string WrittenFrom(std::int64_t fromMs) const {
        std::string out;
        for (const LineWrite& w : writes_)
            if (w.atMs >= fromMs) out += w.bytes;
        return out;
    }
    // How often `text` was written so far.
    int TimesWritten(const std::string& text) const {
        const std::string all = WrittenFrom(0);
        int n = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    const std::vector<Sample>& Samples() const { return samples_; }
    const std::vector<vt::FakeUiServices::Box>& Boxes() const { return ui_.Boxes(); }
    vt_test::FakeDialogView& View() { return view_; }
    CCommsDlg& Dialog() { return *dialog_; }
    bool PortOpen() const { return connection_ && connection_->Port().IsOpen(); }
    // The modem is in a call and passes bytes on to the logger.
    bool ModemInCall() const { return modem_.InCallOnLine(); }
    // How often a scripted fault of the simulator fired, and how many occurrences of its kind
    // the simulator has counted so far.
    int Fired(sim::Fault f) const { return plan_.Fired(f); }
    int Seen(sim::Fault f) const { return plan_.Seen(f); }
    // What the simulated logger holds. The simulator runs only while the test's tick loop
    // waits, so a test may change it between ticks (or before Run) as a logger would have it.
    sim::LoggerImage& Image() { return image_; }

private:
    std::unique_ptr<IExchangeLink> CreateLink(vt::IDialogView&, CCommsDlg& dialog, int, std::uint8_t linkKind,
                                              vt::ControlRect) override {
        connection_ = std::make_unique<Connection>(linkKind, std::make_unique<RecordingPort>(line_, writes_),
                                                   clock_, sleeper_, dialog);
        return std::make_unique<CConnectionLink>(*connection_);
    }
    void PlayAnimation(vt::IDialogView&, bool) override {}

    LineSetup setup_;
    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};  // the capture files land here
    soak::VirtualLine line_;
    soak::VirtualClock clock_;
    soak::VirtualSleeper sleeper_;
    vt::FakeUiServices ui_;
    vt::ScopedServices services_;
    CSuiteConfig config_;
    CWordTable words_;
    sim::FaultPlan plan_;
    sim::SimSettings settings_;
    sim::LoggerImage image_;
    sim::LoggerSim logger_;
    soak::SimSide simSide_;
    sim::ModemFront modem_;
    vt_test::FakeDialogView view_ = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<CCommsDlg> dialog_;
    std::vector<LineWrite> writes_;
    std::vector<Sample> samples_;
    std::optional<std::int64_t> abortAtMs_;
    std::int64_t endMs_ = 0;
};

}  // namespace vx
