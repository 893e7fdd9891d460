#include "soak/soak_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>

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
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/config_file.h"
#include "suite/logger_type_table.h"
#include "suite/suite_config.h"
#include "suite/suite_config_record.h"
#include "support/fake_dialog_view.h"

namespace soak {
namespace {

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

constexpr int kLateTickOneIn = 8;
constexpr int kLateTickMaxMs = 250;

}  // namespace

// Runs one exchange on the far end: a download fills `model`; an upload sends it.
Outcome RunOn(FarEnd& far, const Exchange& e, const std::vector<std::string>& faults, CAlarmConfig& model,
              LineStyle style) {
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
    EXPECT_TRUE(far.Script(faults)) << "a fault of " << Describe(faults) << " is not one";

    const auto type = static_cast<std::uint8_t>(e.type);
    // A download reads the whole configuration and the report.
    DownloadOptions downloadOptions;
    downloadOptions.profiles = downloadOptions.exceedances = downloadOptions.occurrences =
        downloadOptions.minMax = 1;
    UploadOptions uploadOptions;
    uploadOptions.profiles = e.profiles ? 1 : 0;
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
    for (const sim::FaultName& f : sim::kFaultNames) {
        o.fired[static_cast<std::size_t>(f.fault)] = far.plan.Fired(f.fault);
        o.seen[static_cast<std::size_t>(f.fault)] = far.plan.Seen(f.fault);
    }
    o.commands = far.commands;
    g_suiteConfig = nullptr;
    if (e.kind == Kind::kDownload)
        o.data = Snapshot(model);
    else
        o.image = far.image;  // an upload is compared by what the logger holds
    return o;
}

Verdict Judge(const Exchange& e, const Outcome& o, const Outcome& clean) {
    if (!o.ended) return Verdict::kHung;
    const bool ok = o.dialogResult == CCommsDlg::kIdOk;
    if (ok && !o.Same(clean)) return Verdict::kWrong;
    if (!o.portClosed) return Verdict::kOpen;
    if (o.endMs > TimeOutMs(e)) return Verdict::kLate;
    // A logger that sends one record or block for ever, or its reply again and again, never
    // completes what was asked: the exchange must end in an error, and soon after.
    if (o.stuckAtMs >= 0 && (ok || o.endMs - o.stuckAtMs > kStuckEndLimitMs)) return Verdict::kStuck;
    return ok ? Verdict::kRight : Verdict::kError;
}

const char* VerdictName(Verdict v) {
    switch (v) {
        case Verdict::kHung: return "hung";
        case Verdict::kWrong: return "wrong";
        case Verdict::kOpen: return "open";
        case Verdict::kLate: return "late";
        case Verdict::kStuck: return "stuck";
        case Verdict::kRight: return "right";
        case Verdict::kError: return "error";
    }
    return "?";
}

std::int64_t TimeOutMs(const Exchange& e) {
    constexpr std::int64_t kModemSessionMs = 60 * 60 * 1000, kCableSessionMs = 24 * kModemSessionMs;
    // The program's limit bounds the session's own steps; the hang-up that follows the step it
    // ended takes its own short time (the escape's guard times, the modem's answers).
    constexpr std::int64_t kHangUpMs = 60 * 1000;
    return std::min((e.modem ? kModemSessionMs : kCableSessionMs) + kHangUpMs, kExchangeLimitMs);
}

sim::LoggerImage StartOf(const Exchange& e) {
    return e.kind == Kind::kUpload ? sim::LoggerImage::HoldingOtherBytes(e.type)
                                   : sim::LoggerImage::Defaults(e.type);
}

Outcome Run(const Exchange& e, const std::vector<std::string>& faults, CAlarmConfig& model, LineStyle style,
            const sim::LoggerImage* start) {
    FarEnd far(e.modem, start ? *start : StartOf(e), e.writeReply);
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
std::optional<Outcome> RunFresh(const Exchange& e, const std::vector<std::string>& faults, LineStyle style,
                                const sim::LoggerImage* start) {
    std::unique_ptr<CAlarmConfig> model;
    if (e.kind == Kind::kUpload) {
        model = ChangedConfiguration(e.type);
        if (!model) return std::nullopt;
    } else {
        model = std::make_unique<CAlarmConfig>();
        model->ApplyLoggerType(static_cast<std::uint8_t>(e.type), 0);
    }
    return Run(e, faults, *model, style, start);
}

LineStyle StyleOf(const Exchange& e, std::mt19937_64* ticks) {
    return e.wake ? LineStyle{true, ticks} : LineStyle{};
}

// The faults a run picks from, with the occurrence they start at and how often they fire; the
// modem's own faults only for exchanges through the modem. One fault in three starts late, at
// an occurrence from 7 to 100, where a long reply or a long exchange meets it. Slow bytes (a
// frame that trickles out a byte every 300 ms) hold up a few frames, never every frame to the
// end: a logger that sends the whole of a long download at three bytes a second is no fault a
// line shows, and would keep an exchange that ends well going for hours.
constexpr const char* kFaultNames[] = {
    "bad-check",    "repeat-record", "missing-block", "noise",      "nul",     "split-escape",
    "slow-bytes",   "silence",       "nak",           "stubborn",   "stuck",   "replay",
    "refuse-write", "double-ack",    "late-ack",      "lost-write", "lost-end"};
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

// The seed of the run: VT_SOAK_SEED, else the current time.
std::uint64_t SeedOfRun() {
    const char* seedText = std::getenv("VT_SOAK_SEED");
    return seedText ? std::strtoull(seedText, nullptr, 10)
                    : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace soak
