// The soak run: many exchanges (downloads, uploads and memory uploads of every family, over the
// cable, through the modem and through the modem after a wake-up call), each with faults of the simulated
// logger chosen at random from a seed that the run prints, the simulator's responders in process on a virtual
// clock. None may hang, crash or end as success with data other than a clean exchange of the same kind gives
// (the model a download fills, the logger an upload leaves); each must end within its time-out with its port
// closed; an exchange whose logger got stuck on one record or block, or replays its reply from the first
// block for ever, must end in an error soon after. A download is compared whole: settings, information block,
// profiles and report tables. The run prints its outcomes by exchange, by family and by fault (drawn, in
// play, and how those ended). The count and the seed come from VT_SOAK_COUNT and VT_SOAK_SEED (defaults 1000
// and the current time); VT_SOAK_CASE="KIND LINE TYPE BAUD FAULT..." (download|upload, cable|modem|wake-up,
// and ticks:N for the late ticks of a wake-up exchange) runs one exchange and prints how it ended. A second
// run keeps one modem and one logger for sequences of sessions (VT_SOAK_SESSIONS of them, default 500), as an
// office uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "comms/comms_steps.h"
#include "comms/download_dialog.h"
#include "comms/exchange_link.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "comms/upload_steps.h"
#include "e2e/upload_change.h"
#include "link/link_host.h"
#include "link/logger_connection.h"
#include "link/logger_protocol.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "loggersim/fault_plan.h"
#include "loggersim/logger_image.h"
#include "loggersim/logger_sim.h"
#include "loggersim/modem_front.h"
#include "loggersim/sim_clock.h"
#include "platform/services.h"
#include "soak/virtual_line.h"
#include "suite/config_file.h"
#include "suite/logger_type_table.h"
#include "suite/suite_config.h"
#include "suite/suite_config_record.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using soak::VirtualLine;

// The connection of one exchange: reports the end of each request to the dialog.
class SoakConnection final : public CBasicLinkHost, public CLoggerConnection {
public:
    SoakConnection(std::uint8_t linkKind, VirtualLine& line, vt::IClock& clock, vt::ISleeper& sleeper)
        : CLoggerConnection(linkKind, static_cast<ILinkHost&>(*this),
                            std::make_unique<soak::ProgramPort>(line), &clock, &sleeper) {}
    void ResumeTicks() override { ticking = true; }
    void PauseTicks() override { ticking = false; }
    void SetTickInterval(int ms) override { intervalMs = ms; }
    int OnSessionDone() override {
        const int r = CLoggerConnection::OnSessionDone();
        if (dialog) dialog->OnSessionDone();
        return r;
    }
    soak::ProgramPort& ProgramSide() { return static_cast<soak::ProgramPort&>(Port()); }

    CCommsDlg* dialog = nullptr;
    bool ticking = false;
    int intervalMs = kTickMs;
};

class SoakWindows final : public ICommsWindows {
public:
    SoakWindows(VirtualLine& line, vt::IClock& clock, vt::ISleeper& sleeper)
        : line_(line), clock_(clock), sleeper_(sleeper) {}
    std::unique_ptr<IExchangeLink> CreateLink(vt::IDialogView&, CCommsDlg& dialog, int, std::uint8_t linkKind,
                                              vt::ControlRect) override {
        connection = std::make_unique<SoakConnection>(linkKind, line_, clock_, sleeper_);
        connection->dialog = &dialog;
        return std::make_unique<CConnectionLink>(*connection);
    }
    void PlayAnimation(vt::IDialogView&, bool) override {}

    std::unique_ptr<SoakConnection> connection;

private:
    VirtualLine& line_;
    vt::IClock& clock_;
    vt::ISleeper& sleeper_;
};

// What a download brought back: the alarm settings, the information block, the profiles of
// every channel and the report tables.
std::vector<std::uint8_t> Snapshot(CAlarmConfig& c) {
    std::vector<std::uint8_t> out;
    auto put = [&out](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    auto putValues = [&put](const auto& values) { put(values.data(), values.size() * sizeof values[0]); };
    put(c.Image().block.data(), c.Image().block.size());
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) put(c.GetAlarmEntry(i)->bytes.data(), AlarmEntry::kSize);
    for (int s = 0; s < CAlarmConfig::kSlots; ++s)
        put(c.GetTelephoneSlot(s)->bytes.data(), TelephoneSlot::kSize);
    for (int ch = 0; ch < CAlarmConfig::kChannels; ++ch) {
        put(c.GetAlarmLevels(ch), sizeof(AlarmLevels));
        put(c.GetRateOfChange(ch), sizeof(float));
    }
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) put(c.GetDifferentialLevel(i), sizeof(float));
    put(c.GetShortComment(), CAlarmConfig::kCommentSize);
    for (int ch = 0; ch < CAlarmConfig::kChannels; ++ch) {
        const QuarterHourProfiles& q = *c.GetQuarterHourProfilesRaw(ch);
        putValues(q.values);
        put(&q.lowerExceedance, 1);
        put(&q.upperExceedance, 1);
        putValues(c.GetHourlyProfilesRaw(ch)->values);
        putValues(c.GetEightPointProfilesRaw(ch)->values);
    }
    for (int i = 0; i < CAlarmConfig::kExceedances; ++i)
        put(c.GetExceedance(i), CAlarmConfig::kExceedanceRecordSize);
    for (int ch = 0; ch < CAlarmConfig::kChannels; ++ch) {
        for (int day = 0; day < CAlarmConfig::kReportDays; ++day) {
            const MinMaxResult m = *c.GetMinMaxEntry(ch, day);
            putValues(m.values);
            for (std::uint8_t t : {m.firstSeconds, m.firstMinutes, m.firstHours, m.secondSeconds,
                                   m.secondMinutes, m.secondHours})
                put(&t, 1);
        }
        for (int i = 0; i < CAlarmConfig::kOccurrences; ++i) {
            const OccurrenceResult o = *c.GetOccurrenceTimes(ch, i);
            for (std::uint8_t t :
                 {o.startSeconds, o.startMinutes, o.startHours, o.endSeconds, o.endMinutes, o.endHours})
                put(&t, 1);
        }
    }
    return out;
}

enum class Kind { kDownload, kUpload };

// One exchange of the run: what it does, with which logger, at which speed, over which line.
struct Exchange {
    Kind kind = Kind::kDownload;
    int type = 1;
    int baud = 115200;
    bool modem = false;
    bool wake = false;  // through the modem with a wake-up call first (the suite's settings)
    auto operator<=>(const Exchange&) const = default;
};

std::string Describe(const Exchange& e) {
    return std::string(e.kind == Kind::kDownload ? "download" : "upload") + " " +
           (e.modem ? "modem" : "cable") + (e.wake ? " wake-up" : "") + " type " + std::to_string(e.type) +
           " at " + std::to_string(e.baud);
}

std::string Describe(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += (s.empty() ? "" : " ") + f;
    return s;
}

struct Outcome {
    bool ended = false;
    int dialogResult = -1;
    int linkResult = 0;
    bool portClosed = false;
    std::int64_t endMs = 0;
    std::vector<std::uint8_t> data;  // a download: what the model holds
    sim::LoggerImage image;          // an upload: what the logger holds
    std::int64_t stuckAtMs = -1;     // when the logger got stuck or began replaying for ever (-1: never)
    std::array<int, static_cast<std::size_t>(sim::Fault::kCount)> fired{};  // how often each fault fired
    bool Same(const Outcome& o) const { return data == o.data && image == o.image; }
};

constexpr std::int64_t kExchangeLimitMs = 4 * 60 * 60 * 1000;  // an exchange's own time-out, virtual
constexpr const char* kNumber = "555";
constexpr int kDialMs = 2000;
constexpr int kCarrierWaitSeconds = 60;
// How long an exchange may run on once the logger is stuck on one record or block, or replays
// its reply for ever, virtual: a few copies of a record or a few replays, each perhaps a byte
// at a time under slow-bytes, and the hang-up; far below the session limit (an hour, a day on
// the cable) that would otherwise end it.
constexpr std::int64_t kStuckEndLimitMs = 10 * 60 * 1000;

// The far end of the line: the simulated logger, behind a modem on a telephone line, on a
// virtual line of its own. One exchange runs on it, or several one after another, as an office
// runs its sessions through one modem: each then meets the modem and the logger as the one
// before left them.
class FarEnd {
public:
    // The simulator's clock is the line of the far end made last (a far end made while another
    // lives, for a reference, hands the clock back when it ends).
    FarEnd(bool modemLine, sim::LoggerImage loggerImage)
        : image(std::move(loggerImage)), modemLine_(modemLine), outer_(soak::CurrentLine()) {
        soak::CurrentLine() = &line;
        line.StartSim([this] {
            while (!line.Stopping()) {
                if (modemLine_ && !modem_.InDataMode()) {
                    modem_.ServeCommandMode(1000);
                    continue;
                }
                logger_.Serve(modemLine_ ? static_cast<sim::SimPort&>(modem_) : simSide_, image, 1000);
            }
        });
    }
    ~FarEnd() {
        line.StopSim();
        soak::CurrentLine() = outer_;
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    // The faults of the next exchange, counted afresh.
    void Script(const std::vector<std::string>& faults) {
        plan = sim::FaultPlan();
        for (const std::string& f : faults) plan.Add(f);
        plan.verbose = std::getenv("VT_SOAK_VERBOSE") != nullptr;
    }

    VirtualLine line;
    soak::VirtualClock clock{line};
    soak::VirtualSleeper sleeper{line};
    sim::FaultPlan plan;
    sim::LoggerImage image;

private:
    bool modemLine_;
    VirtualLine* outer_;
    sim::SimSettings settings_{.verbose = std::getenv("VT_SOAK_VERBOSE") != nullptr};
    sim::LoggerSim logger_{plan, settings_};
    soak::SimSide simSide_{line};
    sim::ModemFront modem_{simSide_, plan, [](const std::string& dialled) { return dialled == kNumber; },
                           kDialMs};
};

// How the program meets the modem. The soak's own settings by default; the suite's (its
// default initialisation string, which sets a half-second escape guard time, a two-minute wait
// after a wake-up call) on the wake-up road and in sequences. A loaded machine delivers some of
// the window's ticks late: with `lateTicks` one tick in eight comes up to 250 ms late.
struct LineStyle {
    bool suiteSettings = false;
    std::mt19937_64* lateTicks = nullptr;
};

constexpr int kLateTickOneIn = 8;
constexpr int kLateTickMaxMs = 250;

// Runs one exchange on the far end: a download fills `model`; an upload sends it.
Outcome RunOn(FarEnd& far, const Exchange& e, const std::vector<std::string>& faults, CAlarmConfig& model,
              LineStyle style = {}) {
    Outcome o;
    VirtualLine& line = far.line;
    vt::FakeUiServices ui;
    vt::ScopedServices services(&far.clock, &far.sleeper, &ui);
    CSuiteConfig config(ComPortSources{".", "/nonexistent"});
    if (style.suiteSettings) {
        SetConfigDefaults(config.GetRecord(), ConfigDefaultsContext{});
    } else {
        config.GetRecord().SetI32(SuiteConfigRecord::carrierWaitSeconds, kCarrierWaitSeconds);
        config.GetRecord().SetI32(SuiteConfigRecord::carrierWaitSecondsKind17, kCarrierWaitSeconds);
    }
    g_suiteConfig = &config;
    far.Script(faults);

    const auto type = static_cast<std::uint8_t>(e.type);
    // A download reads the whole configuration and the report.
    DownloadOptions downloadOptions;
    downloadOptions.profiles = downloadOptions.exceedances = downloadOptions.occurrences =
        downloadOptions.minMax = 1;
    UploadOptions uploadOptions;
    SessionRecord record;
    if (style.suiteSettings) {
        // As the site's settings make it: the modem definition of the port.
        CAlarmConfig scratch;
        DownloadOptions d;
        UploadOptions u;
        ResetSession(scratch, record, d, u, config.GetRecord());
    } else {
        SetRecordText(record.modemInit, "ATX4");
    }
    record.connectionType = e.modem ? kConnectionTelephone : kConnectionCable;
    record.loggerType = type;
    record.channelCount = FindLoggerTypeRow(type).channels;
    record.baudCode = static_cast<std::uint8_t>(BaudRateToCode(e.baud));
    record.baudRate = static_cast<std::uint32_t>(e.baud);
    record.crMode = 1;
    record.portIndex = 0;
    SetRecordText(record.telephone, kNumber);
    if (e.wake) {
        // The wake-up call goes to the logger's own number.
        record.dialMode = kDialWakeCall;
        SetRecordText(record.pager, kNumber);
    }
    {
        SoakWindows windows(line, far.clock, far.sleeper);
        std::unique_ptr<CCommsDlg> dialog;
        if (e.kind == Kind::kDownload)
            dialog = std::make_unique<CDownloadDlg>(&downloadOptions, &record, &model);
        else if (e2e::IsMemoryLoggerType(type))
            dialog = std::make_unique<CMemoryUploadDlg>(&uploadOptions, &record, &model);
        else
            dialog = std::make_unique<CUploadDlg>(&uploadOptions, &record, &model);
        dialog->SetWindows(&windows);
        vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
        dialog->OnInitDialog(view);
        const std::int64_t startMs = line.NowMicros() / 1000;
        std::int64_t nextTickUs = line.NowMicros();
        while (!dialog->EndedWith() && line.NowMicros() / 1000 - startMs < kExchangeLimitMs) {
            SoakConnection* c = windows.connection.get();
            const int interval = c ? c->intervalMs : CLoggerLink::kTickMs;
            nextTickUs = std::max(nextTickUs + interval * 1000, line.NowMicros());
            if (style.lateTicks && (*style.lateTicks)() % kLateTickOneIn == 0)
                nextTickUs += static_cast<std::int64_t>((*style.lateTicks)() % (kLateTickMaxMs * 1000));
            line.AdvanceTo(nextTickUs);
            if (o.stuckAtMs < 0 && far.plan.Fired(sim::Fault::Stuck) + far.plan.Fired(sim::Fault::Replay) > 0)
                o.stuckAtMs = line.NowMicros() / 1000 - startMs;
            if (c && c->ticking) c->OnTick();
        }
        o.ended = dialog->EndedWith().has_value();
        o.dialogResult = dialog->EndedWith().value_or(-1);
        o.linkResult = dialog->Result();
        o.endMs = line.NowMicros() / 1000 - startMs;
        o.portClosed = !windows.connection || !windows.connection->ProgramSide().IsOpen();
        if (windows.connection) windows.connection->dialog = nullptr;
    }
    for (const sim::FaultName& f : sim::kFaultNames)
        o.fired[static_cast<std::size_t>(f.fault)] = far.plan.Fired(f.fault);
    g_suiteConfig = nullptr;
    if (e.kind == Kind::kDownload)
        o.data = Snapshot(model);
    else
        o.image = far.image;  // an upload is compared by what the logger holds
    return o;
}

// Runs one exchange against a fresh logger of the type's built-in contents.
Outcome Run(const Exchange& e, const std::vector<std::string>& faults, CAlarmConfig& model,
            LineStyle style = {}) {
    FarEnd far(e.modem, sim::LoggerImage::Defaults(e.type));
    return RunOn(far, e, faults, model, style);
}

// The configuration an upload to a logger of the type sends: a clean download of it, changed.
// Null when the type does not download cleanly.
std::unique_ptr<CAlarmConfig> ChangedConfiguration(int type) {
    auto model = std::make_unique<CAlarmConfig>();
    model->ApplyLoggerType(static_cast<std::uint8_t>(type), 0);
    const Outcome o = Run({Kind::kDownload, type, 115200, false}, {}, *model);
    if (o.dialogResult != CCommsDlg::kIdOk) return nullptr;
    e2e::Change(*model);
    return model;
}

// Runs an exchange from its start: a download into a new model, an upload of the changed
// configuration. Null when an upload has nothing to send.
std::optional<Outcome> RunFresh(const Exchange& e, const std::vector<std::string>& faults,
                                LineStyle style = {}) {
    std::unique_ptr<CAlarmConfig> model;
    if (e.kind == Kind::kUpload) {
        model = ChangedConfiguration(e.type);
        if (!model) return std::nullopt;
    } else {
        model = std::make_unique<CAlarmConfig>();
        model->ApplyLoggerType(static_cast<std::uint8_t>(e.type), 0);
    }
    return Run(e, faults, *model, style);
}

// The wake-up road meets the modem as the suite's settings leave it, with the window's ticks
// late at random from `ticks`.
LineStyle StyleOf(const Exchange& e, std::mt19937_64* ticks) {
    return e.wake ? LineStyle{true, ticks} : LineStyle{};
}

// The faults a run picks from, with the occurrence they start at and how often they fire; the
// modem's own faults only for exchanges through the modem. One fault in three starts late, at
// an occurrence from 7 to 100, where a long reply or a long exchange meets it. Slow bytes (a
// frame that trickles out a byte every 300 ms) hold up a few frames, never every frame to the
// end: a logger that sends the whole of a long download at three bytes a second is no fault a
// line shows, and would keep an exchange that ends well going for hours.
constexpr const char* kFaultNames[] = {"bad-check", "repeat-record", "missing-block", "noise",
                                       "nul",       "split-escape",  "slow-bytes",    "silence",
                                       "nak",       "stubborn",      "stuck",         "replay"};
constexpr const char* kModemFaultNames[] = {"ring", "error", "no-carrier", "modem-silence", "lost-escape"};
constexpr int kEarlyLast = 6;
constexpr int kSlowFramesAtMost = 3;
constexpr int kLateFirst = 7, kLateLast = 100;

std::vector<std::string> DrawFaults(std::mt19937_64& rng, bool modem) {
    std::vector<std::string> faults;
    const int nFaults = 1 + static_cast<int>(rng() % 3);
    const std::size_t kinds = std::size(kFaultNames) + (modem ? std::size(kModemFaultNames) : 0);
    for (int i = 0; i < nFaults; ++i) {
        const std::size_t pick = rng() % kinds;
        const char* name = pick < std::size(kFaultNames) ? kFaultNames[pick]
                                                         : kModemFaultNames[pick - std::size(kFaultNames)];
        const bool late = rng() % 3 == 0;
        const int first = late ? kLateFirst + static_cast<int>(rng() % (kLateLast - kLateFirst + 1))
                               : 1 + static_cast<int>(rng() % kEarlyLast);
        int times = static_cast<int>(rng() % 4);  // 0: every one from first on
        if (std::string_view(name) == "slow-bytes" && times == 0) times = kSlowFramesAtMost;
        faults.push_back(std::string(name) + ":" + std::to_string(first) + ":" + std::to_string(times));
    }
    return faults;
}

std::string FaultName(const std::string& fault) {
    return fault.substr(0, fault.find(':'));
}

std::optional<sim::Fault> FaultOf(const std::string& name) {
    for (const sim::FaultName& f : sim::kFaultNames)
        if (f.name == name) return f.fault;
    return std::nullopt;
}

// The command set a type's exchanges run in.
std::string FamilyOf(int type) {
    const sim::LoggerImage img = sim::LoggerImage::Defaults(type);
    return img.SpeaksMemory() ? "memory" : img.SpeaksBinary() ? "binary" : "ASCII";
}

// A type that takes no upload over the serial link: neither ASCII command set nor the binary
// protocol, and not one of the memory loggers.
bool HasNoUploadCommandSet(int type) {
    const sim::LoggerImage img = sim::LoggerImage::Defaults(type);
    return !img.SpeaksMemory() && UploadCommandSetOf(type) == UploadCommandSet::kNone &&
           !LoggerUsesBinaryProtocol(type, img.Info());
}

// How the exchanges of one row of a table ended.
struct Tally {
    int drawn = 0;  // the fault tables: exchanges the fault was scripted for
    int right = 0, error = 0, wrongOrHung = 0;
    int Fired() const { return right + error + wrongOrHung; }
};

// The seed of the run: VT_SOAK_SEED, else the current time.
std::uint64_t SeedOfRun() {
    const char* seedText = std::getenv("VT_SOAK_SEED");
    return seedText ? std::strtoull(seedText, nullptr, 10)
                    : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

TEST(Soak, ExchangesWithRandomFaultsEndInTimeWithTheRightData) {
    const char* countText = std::getenv("VT_SOAK_COUNT");
    const int count = countText ? std::atoi(countText) : 1000;
    const std::uint64_t seed = SeedOfRun();
    vt_test::ScratchFolder here(vt_test::ScratchFolder::kEnter);  // capture files land here

    if (const char* one = std::getenv("VT_SOAK_CASE")) {
        std::istringstream in(one);
        std::string kind, line;
        Exchange e;
        in >> kind >> line >> e.type >> e.baud;
        e.kind = kind == "upload" ? Kind::kUpload : Kind::kDownload;
        e.modem = line == "modem" || line == "wake-up";
        e.wake = line == "wake-up";
        // "ticks:N" replays the late ticks of a wake-up road exchange of the run.
        std::vector<std::string> faults;
        std::optional<std::mt19937_64> ticks;
        for (std::string f; in >> f;) {
            if (f.rfind("ticks:", 0) == 0)
                ticks.emplace(std::strtoull(f.c_str() + 6, nullptr, 10));
            else
                faults.push_back(f);
        }
        const std::optional<Outcome> clean = RunFresh(e, {}, StyleOf(e, nullptr));
        const std::optional<Outcome> o = RunFresh(e, faults, StyleOf(e, ticks ? &*ticks : nullptr));
        ASSERT_TRUE(clean && o) << "no configuration to upload";
        std::printf("soak: %s with %s: ended %d, dialog %d, clean %d, link %d, %lld ms, port %s, %s",
                    Describe(e).c_str(), Describe(faults).c_str(), o->ended, o->dialogResult,
                    clean->dialogResult, o->linkResult, static_cast<long long>(o->endMs),
                    o->portClosed ? "closed" : "open", o->Same(*clean) ? "as clean" : "differs from clean");
        if (o->stuckAtMs >= 0) std::printf(", stuck from %lld ms", static_cast<long long>(o->stuckAtMs));
        std::printf("\n");
        return;
    }
    std::printf("soak: %d exchanges, seed %llu (VT_SOAK_SEED=%llu repeats the run)\n", count,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));

    // A clean exchange of each kind is the reference for the faulty ones; a kind the simulator
    // does not serve without faults is left out.
    const int kTypes[] = {1, 2, 3, 11, 49, 50, 51, 52, 53, 56, 60, 61, 62, 63, 65, 66, 67, 68, 14, 15};
    const int kBauds[] = {115200, 9600};
    std::map<Exchange, Outcome> reference;
    for (Kind kind : {Kind::kDownload, Kind::kUpload})
        for (int type : kTypes)
            for (int baud : kBauds)
                for (const auto& [modem, wake] : {std::pair{false, false}, {true, false}, {true, true}}) {
                    const Exchange e{kind, type, baud, modem, wake};
                    std::optional<Outcome> clean = RunFresh(e, {}, StyleOf(e, nullptr));
                    if (clean && clean->ended && clean->dialogResult == CCommsDlg::kIdOk)
                        reference[e] = std::move(*clean);
                    else if (e.kind == Kind::kUpload && HasNoUploadCommandSet(e.type))
                        std::printf(
                            "soak: %s: the type has no command set for an upload, nothing is "
                            "written (result %d, link %d), left out\n",
                            Describe(e).c_str(), clean ? clean->dialogResult : -1,
                            clean ? clean->linkResult : 0);
                    else
                        std::printf("soak: %s: no clean exchange (result %d, link %d), left out\n",
                                    Describe(e).c_str(), clean ? clean->dialogResult : -1,
                                    clean ? clean->linkResult : 0);
                }
    ASSERT_FALSE(reference.empty());
    std::vector<Exchange> kinds;
    for (const auto& [k, v] : reference) kinds.push_back(k);

    std::mt19937_64 rng(seed);
    int ok = 0, failed = 0, hung = 0, wrong = 0, open = 0;
    std::map<std::string, int> byResult;
    std::map<std::string, Tally> byKind, byFamily, byFault;
    std::int64_t slowestMs = 0, slowestStuckMs = -1;
    std::string slowest, slowestStuck;
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < count; ++n) {
        const Exchange e = kinds[rng() % kinds.size()];
        const std::vector<std::string> faults = DrawFaults(rng, e.modem);
        const std::uint64_t tickSeed = e.wake ? rng() : 0;
        std::mt19937_64 ticks(tickSeed);
        const std::string what = "#" + std::to_string(n) + " " + Describe(e) + " with " + Describe(faults) +
                                 (e.wake ? " ticks:" + std::to_string(tickSeed) : "");
        const std::string kindName =
            std::string(e.kind == Kind::kDownload ? "download" : "upload") + (e.wake    ? " wake-up"
                                                                              : e.modem ? " modem"
                                                                                        : " cable");
        const std::optional<Outcome> run = RunFresh(e, faults, StyleOf(e, &ticks));
        ASSERT_TRUE(run) << what << ": the configuration to upload did not come down";
        const Outcome& o = *run;
        // The rows this exchange counts in: its kind, its family and each fault that fired in it.
        std::vector<Tally*> rows = {&byKind[kindName], &byFamily[FamilyOf(e.type)]};
        std::map<std::string, bool> drawn;
        for (const std::string& f : faults) drawn[FaultName(f)] = true;
        for (const auto& [name, _] : drawn) {
            Tally& t = byFault[name];
            ++t.drawn;
            // A stubborn logger answers every refusal its own way for the whole run: it never
            // fires, it is in play whenever it is scripted.
            const std::optional<sim::Fault> fault = FaultOf(name);
            if (fault && (*fault == sim::Fault::Stubborn || o.fired[static_cast<std::size_t>(*fault)] > 0))
                rows.push_back(&t);
        }
        auto count_in = [&rows](int Tally::*column) {
            for (Tally* t : rows) ++(t->*column);
        };
        if (!o.ended) {
            ++hung;
            count_in(&Tally::wrongOrHung);
            ADD_FAILURE() << what << ": no end within " << kExchangeLimitMs << " ms";
            continue;
        }
        if (!o.portClosed) {
            ++open;
            ADD_FAILURE() << what << ": ended with the port open";
        }
        if (o.dialogResult == CCommsDlg::kIdOk) {
            ++ok;
            if (!o.Same(reference[e])) {
                ++wrong;
                count_in(&Tally::wrongOrHung);
                ADD_FAILURE() << what << ": ended as success with data that differ from a clean exchange";
            } else {
                count_in(&Tally::right);
            }
        } else {
            ++failed;
            count_in(&Tally::error);
            ++byResult[kindName + " result " + std::to_string(o.linkResult)];
        }
        if (o.stuckAtMs >= 0) {
            // A logger that sends one record or block for ever, or its reply again and again,
            // never completes what was asked: the exchange must end in an error, and soon after.
            EXPECT_NE(o.dialogResult, CCommsDlg::kIdOk)
                << what << ": a stuck or replaying logger's exchange ended as success";
            const std::int64_t afterMs = o.endMs - o.stuckAtMs;
            EXPECT_LE(afterMs, kStuckEndLimitMs)
                << what << ": ended " << afterMs << " ms after the logger got stuck";
            if (afterMs > slowestStuckMs) {
                slowestStuckMs = afterMs;
                slowestStuck = what;
            }
        }
        if (o.endMs > slowestMs) {
            slowestMs = o.endMs;
            slowest = what;
        }
    }
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "soak: %d run in %.1f s: %d ended OK with the right data, %d ended with an error, %d hung, "
        "%d wrong data, %d with the port open\n",
        count, wallS, ok - wrong, failed, hung, wrong, open);
    std::printf("soak: %-22s %6s %6s %6s\n", "by exchange", "right", "error", "hung or wrong");
    for (const auto& [k, t] : byKind)
        std::printf("soak:   %-20s %6d %6d %6d\n", k.c_str(), t.right, t.error, t.wrongOrHung);
    std::printf("soak: %-22s %6s %6s %6s\n", "by family", "right", "error", "hung or wrong");
    for (const auto& [k, t] : byFamily)
        std::printf("soak:   %-20s %6d %6d %6d\n", k.c_str(), t.right, t.error, t.wrongOrHung);
    std::printf("soak: %-22s %6s %6s %6s %6s %6s\n", "by fault", "drawn", "fired", "right", "error",
                "hung or wrong");
    for (const auto& [k, t] : byFault)
        std::printf("soak:   %-20s %6d %6d %6d %6d %6d\n", k.c_str(), t.drawn, t.Fired(), t.right, t.error,
                    t.wrongOrHung);
    std::printf("soak: results of the exchanges that ended in an error\n");
    for (const auto& [result, times] : byResult) std::printf("soak:   %s: %d\n", result.c_str(), times);
    std::printf("soak: slowest ending %lld ms on the line: %s\n", static_cast<long long>(slowestMs),
                slowest.c_str());
    if (slowestStuckMs >= 0)
        std::printf("soak: slowest ending after a stuck or replaying logger %lld ms: %s\n",
                    static_cast<long long>(slowestStuckMs), slowestStuck.c_str());
}

// ---- Sessions one after another through one modem ----

// A clean session of each kind, on a fresh modem whose logger holds what a session of a
// sequence found in it: the reference that session is judged by.
class SequenceReferences {
public:
    const Outcome& Of(const Exchange& e, const sim::LoggerImage& start, const CAlarmConfig* upload) {
        for (const Entry& r : entries_)
            if (r.e == e && r.start == start) return r.outcome;
        FarEnd far(true, start);
        CAlarmConfig model;
        if (upload)
            model.CopyFrom(*upload);
        else
            model.ApplyLoggerType(static_cast<std::uint8_t>(e.type), 0);
        entries_.push_back({e, start, RunOn(far, e, {}, model, LineStyle{true, nullptr})});
        return entries_.back().outcome;
    }

private:
    struct Entry {
        Exchange e;
        sim::LoggerImage start;
        Outcome outcome;
    };
    std::deque<Entry> entries_;
};

// The escapes a session's modem takes while on line: the wake-up call's, then the closing one.
int ClosingEscape(const Exchange& e) {
    return e.wake ? 2 : 1;
}

// The faults of one session of a sequence: none in four sessions of ten, the random ones of the
// main run in four, and in two a hang-up that fails because the modem misses the closing escape
// (the error's hang-up then hears the next one, or, in one of those in two, misses every escape:
// the call stays up until the port closes).
std::vector<std::string> DrawSessionFaults(std::mt19937_64& rng, const Exchange& e) {
    const int pick = static_cast<int>(rng() % 10);
    if (pick < 4) return {};
    if (pick < 8) return DrawFaults(rng, true);
    return {"lost-escape:" + std::to_string(ClosingEscape(e)) + ":" + (rng() % 2 ? "1" : "0")};
}

constexpr int kSequenceLongest = 6;
constexpr int kPauseMostSeconds = 180;

// How the sessions of one row of the sequences' table ended.
struct SessionTally {
    int right = 0, error = 0, hung = 0, wrong = 0, open = 0;
};

// An office's sessions through one modem and one logger, one after another: downloads and
// uploads, with and without the wake-up call, up to three minutes apart, each with the suite's
// settings for the modem and some of the window's ticks late, as on a loaded machine. Some
// sessions have faults of the logger or the modem, some a hang-up that fails. A session with no
// fault of its own must end right whatever the session before it left in the modem; none may
// hang, end as success with data other than a clean session of its kind gives from the same
// logger, or leave its port open. VT_SOAK_SESSIONS sets the count (default 500).
TEST(Soak, SessionsOneAfterAnotherOnOneModemEndRight) {
    if (std::getenv("VT_SOAK_CASE")) GTEST_SKIP() << "one exchange asked for";
    const char* countText = std::getenv("VT_SOAK_SESSIONS");
    const int count = countText ? std::atoi(countText) : 500;
    const std::uint64_t seed = SeedOfRun();
    vt_test::ScratchFolder here(vt_test::ScratchFolder::kEnter);
    std::printf("soak: %d sessions in sequences on one modem, seed %llu\n", count,
                static_cast<unsigned long long>(seed));

    // The lines whose clean sessions of every kind end right through the modem from the
    // logger's built-in contents.
    const int kTypes[] = {1, 2, 3, 11, 49, 50, 51, 52, 53, 56, 60, 61, 62, 63, 65, 66, 67, 68, 14, 15};
    const int kBauds[] = {115200, 9600};
    std::map<int, std::unique_ptr<CAlarmConfig>> uploads;  // the configuration an upload sends
    for (int type : kTypes)
        if (!HasNoUploadCommandSet(type))
            if (std::unique_ptr<CAlarmConfig> changed = ChangedConfiguration(type))
                uploads[type] = std::move(changed);
    SequenceReferences references;
    std::vector<std::pair<int, int>> lines;
    for (int type : kTypes)
        for (int baud : kBauds) {
            bool clean = true;
            for (Kind kind : {Kind::kDownload, Kind::kUpload})
                for (bool wake : {false, true}) {
                    if (kind == Kind::kUpload && !uploads.count(type)) continue;
                    const Outcome& o =
                        references.Of({kind, type, baud, true, wake}, sim::LoggerImage::Defaults(type),
                                      kind == Kind::kUpload ? uploads[type].get() : nullptr);
                    clean = clean && o.dialogResult == CCommsDlg::kIdOk;
                }
            if (clean)
                lines.emplace_back(type, baud);
            else
                std::printf("soak: type %d at %d: no clean session through the modem, left out\n", type,
                            baud);
        }
    ASSERT_FALSE(lines.empty());

    std::mt19937_64 rng(seed);
    SessionTally total;
    std::map<std::string, SessionTally> byKind, byBefore, cleanByBefore, byFaults;
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0, sequence = 0; n < count; ++sequence) {
        const auto [type, baud] = lines[rng() % lines.size()];
        FarEnd far(true, sim::LoggerImage::Defaults(type));
        const int sessions = 2 + static_cast<int>(rng() % (kSequenceLongest - 1));
        std::string before = "first of a sequence";
        for (int i = 0; i < sessions && n < count; ++i, ++n) {
            const Kind kind = rng() % 2 || !uploads.count(type) ? Kind::kDownload : Kind::kUpload;
            const Exchange e{kind, type, baud, true, rng() % 2 == 0};
            const std::vector<std::string> faults = DrawSessionFaults(rng, e);
            const std::uint64_t tickSeed = rng();
            std::mt19937_64 ticks(tickSeed);
            far.line.AdvanceTo(far.line.NowMicros() +
                               static_cast<std::int64_t>(rng() % (kPauseMostSeconds + 1)) * 1'000'000);
            const sim::LoggerImage start = far.image;
            const CAlarmConfig* upload = kind == Kind::kUpload ? uploads[type].get() : nullptr;
            CAlarmConfig model;
            if (upload)
                model.CopyFrom(*upload);
            else
                model.ApplyLoggerType(static_cast<std::uint8_t>(type), 0);
            const Outcome o = RunOn(far, e, faults, model, LineStyle{true, &ticks});
            const Outcome& clean = references.Of(e, start, upload);
            const std::string what = "sequence " + std::to_string(sequence) + " session " +
                                     std::to_string(i) + " (" + before + "): " + Describe(e) + " with " +
                                     (faults.empty() ? "no faults" : Describe(faults)) + ", ticks " +
                                     std::to_string(tickSeed);

            const bool hangUpFailed = o.fired[static_cast<std::size_t>(sim::Fault::LostEscape)] > 0;
            const std::string kindName = std::string(kind == Kind::kDownload ? "download" : "upload") +
                                         (e.wake ? " wake-up" : " modem");
            const std::string faultName = faults.empty() ? "none"
                                          : hangUpFailed ? "failed hang-up"
                                                         : "faults";
            std::vector<SessionTally*> rows = {&total, &byKind[kindName], &byBefore[before],
                                               &byFaults[faultName]};
            if (faults.empty()) rows.push_back(&cleanByBefore[before]);
            auto countIn = [&rows](int SessionTally::*column) {
                for (SessionTally* t : rows) ++(t->*column);
            };
            if (!o.ended) {
                countIn(&SessionTally::hung);
                ADD_FAILURE() << what << ": no end within " << kExchangeLimitMs << " ms";
            } else if (o.dialogResult == CCommsDlg::kIdOk && !o.Same(clean)) {
                countIn(&SessionTally::wrong);
                ADD_FAILURE() << what << ": ended as success with data that differ from a clean session";
            } else if (o.dialogResult == CCommsDlg::kIdOk) {
                countIn(&SessionTally::right);
            } else {
                countIn(&SessionTally::error);
                EXPECT_FALSE(faults.empty())
                    << what << ": a session without faults ended with " << o.linkResult;
            }
            EXPECT_EQ(clean.dialogResult, CCommsDlg::kIdOk)
                << what << ": the clean session of its kind ended with " << clean.linkResult;
            if (o.ended && !o.portClosed) {
                countIn(&SessionTally::open);
                ADD_FAILURE() << what << ": ended with the port open";
            }
            before = hangUpFailed                                    ? "after a failed hang-up"
                     : o.ended && o.dialogResult == CCommsDlg::kIdOk ? "after one that ended right"
                                                                     : "after an error";
        }
    }
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("soak: %d sessions run in %.1f s\n", count, wallS);
    const auto table = [](const char* title, const std::map<std::string, SessionTally>& rows) {
        std::printf("soak: %-34s %6s %6s %6s %6s %6s\n", title, "right", "error", "hung", "wrong", "open");
        for (const auto& [k, t] : rows)
            std::printf("soak:   %-32s %6d %6d %6d %6d %6d\n", k.c_str(), t.right, t.error, t.hung, t.wrong,
                        t.open);
    };
    table("sequences", {{"all sessions", total}});
    table("by session", byKind);
    table("by the session before", byBefore);
    table("without faults, by the one before", cleanByBefore);
    table("by its own faults", byFaults);
}

}  // namespace
