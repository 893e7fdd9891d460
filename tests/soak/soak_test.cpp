// The soak run: many downloads, each with faults of the simulated logger chosen at random from
// a seed that the run prints, the simulator's responders in process on a virtual clock. None
// may hang, crash or end as success with data other than a clean download of the same logger
// gives; each must end within its time-out with its port closed. The count and the seed come
// from VT_SOAK_COUNT and VT_SOAK_SEED (defaults 1000 and the current time).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "comms/download_dialog.h"
#include "comms/exchange_link.h"
#include "link/link_host.h"
#include "link/logger_connection.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "loggersim/fault_plan.h"
#include "loggersim/logger_image.h"
#include "loggersim/logger_sim.h"
#include "loggersim/sim_clock.h"
#include "platform/services.h"
#include "soak/virtual_line.h"
#include "suite/logger_type_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace soak {
VirtualLine*& CurrentLine() {
    static VirtualLine* line = nullptr;
    return line;
}
}  // namespace soak

// The simulator's clock, replaced by the virtual one of the running exchange.
namespace sim {
std::int64_t NowMicros() {
    return soak::CurrentLine()->NowMicros();
}
void SleepUntilMicros(std::int64_t deadline) {
    soak::CurrentLine()->SimSleepUntil(deadline);
}
}  // namespace sim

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

// What a download brought back: the alarm settings and the information block.
std::vector<std::uint8_t> Snapshot(CAlarmConfig& c) {
    std::vector<std::uint8_t> out;
    auto put = [&out](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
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
    return out;
}

struct Outcome {
    bool ended = false;
    int dialogResult = -1;
    int linkResult = 0;
    bool portClosed = false;
    std::int64_t endMs = 0;
    std::vector<std::uint8_t> data;
};

constexpr std::int64_t kExchangeLimitMs = 20 * 60 * 1000;  // a download's own time-out, virtual

Outcome RunDownload(int type, int baud, const std::vector<std::string>& faults) {
    Outcome o;
    VirtualLine line;
    soak::CurrentLine() = &line;
    soak::VirtualClock clock(line);
    soak::VirtualSleeper sleeper(line);
    vt::FakeUiServices ui;
    vt::ScopedServices services(&clock, &sleeper, &ui);

    sim::FaultPlan plan;
    for (const std::string& f : faults) plan.Add(f);
    sim::SimSettings settings;
    sim::LoggerImage image = sim::LoggerImage::Defaults(type);
    sim::LoggerSim logger(plan, settings);
    soak::SimSide simSide(line);
    line.StartSim([&] {
        while (!line.Stopping()) logger.Serve(simSide, image, 1000);
    });

    CAlarmConfig model;
    model.ApplyLoggerType(type, 0);
    DownloadOptions options;
    SessionRecord record;
    record.connectionType = kConnectionCable;
    record.loggerType = static_cast<std::uint8_t>(type);
    record.channelCount = FindLoggerTypeRow(static_cast<std::uint8_t>(type)).channels;
    record.baudCode = static_cast<std::uint8_t>(BaudRateToCode(baud));
    record.baudRate = static_cast<std::uint32_t>(baud);
    record.crMode = 1;
    record.portIndex = 0;
    {
        SoakWindows windows(line, clock, sleeper);
        CDownloadDlg dialog(&options, &record, &model);
        dialog.SetWindows(&windows);
        vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
        dialog.OnInitDialog(view);
        std::int64_t nextTickUs = line.NowMicros();
        while (!dialog.EndedWith() && line.NowMicros() / 1000 < kExchangeLimitMs) {
            SoakConnection* c = windows.connection.get();
            const int interval = c ? c->intervalMs : CLoggerLink::kTickMs;
            nextTickUs = std::max(nextTickUs + interval * 1000, line.NowMicros());
            line.AdvanceTo(nextTickUs);
            if (c && c->ticking) c->OnTick();
        }
        o.ended = dialog.EndedWith().has_value();
        o.dialogResult = dialog.EndedWith().value_or(-1);
        o.linkResult = dialog.Result();
        o.endMs = line.NowMicros() / 1000;
        o.portClosed = !windows.connection || !windows.connection->ProgramSide().IsOpen();
        if (windows.connection) windows.connection->dialog = nullptr;
    }
    line.StopSim();
    soak::CurrentLine() = nullptr;
    o.data = Snapshot(model);
    return o;
}

// The faults a run picks from, with the occurrence they start at and how often they fire.
constexpr const char* kFaultNames[] = {"bad-check",    "repeat-record", "missing-block", "noise", "nul",
                                       "split-escape", "slow-bytes",    "silence",       "nak",   "stubborn"};

std::string Describe(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += (s.empty() ? "" : " ") + f;
    return s;
}

TEST(Soak, DownloadsWithRandomFaultsEndInTimeWithTheRightData) {
    const char* countText = std::getenv("VT_SOAK_COUNT");
    const char* seedText = std::getenv("VT_SOAK_SEED");
    const int count = countText ? std::atoi(countText) : 1000;
    const std::uint64_t seed =
        seedText ? std::strtoull(seedText, nullptr, 10)
                 : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::printf("soak: %d exchanges, seed %llu (VT_SOAK_SEED=%llu repeats the run)\n", count,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    vt_test::ScratchFolder here(vt_test::ScratchFolder::kEnter);  // capture files land here

    // A clean download of each logger type and speed is the reference for the faulty ones;
    // a type the simulator does not answer without faults is left out.
    const int kTypes[] = {1, 2, 3, 11, 49, 50, 51, 52, 53, 56, 60, 61, 62, 63, 65, 66, 67, 68, 14, 15};
    const int kBauds[] = {115200, 9600};
    std::map<std::pair<int, int>, std::vector<std::uint8_t>> reference;
    for (int type : kTypes)
        for (int baud : kBauds) {
            Outcome clean = RunDownload(type, baud, {});
            if (clean.ended && clean.dialogResult == CCommsDlg::kIdOk)
                reference[{type, baud}] = clean.data;
            else
                std::printf("soak: type %d at %d: no clean download (result %d, link %d), left out\n", type,
                            baud, clean.dialogResult, clean.linkResult);
        }
    ASSERT_FALSE(reference.empty());
    std::vector<std::pair<int, int>> kinds;
    for (const auto& [k, v] : reference) kinds.push_back(k);

    std::mt19937_64 rng(seed);
    int ok = 0, failed = 0, hung = 0, wrong = 0, open = 0;
    std::map<int, int> byResult;
    std::int64_t slowestMs = 0;
    std::string slowest;
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < count; ++n) {
        const auto [type, baud] = kinds[rng() % kinds.size()];
        std::vector<std::string> faults;
        const int nFaults = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < nFaults; ++i) {
            const char* name = kFaultNames[rng() % std::size(kFaultNames)];
            const int first = 1 + static_cast<int>(rng() % 6);
            const int times = static_cast<int>(rng() % 4);  // 0: every one from first on
            faults.push_back(std::string(name) + ":" + std::to_string(first) + ":" + std::to_string(times));
        }
        const Outcome o = RunDownload(type, baud, faults);
        const std::string what = "#" + std::to_string(n) + " type " + std::to_string(type) + " at " +
                                 std::to_string(baud) + " with " + Describe(faults);
        if (!o.ended) {
            ++hung;
            ADD_FAILURE() << what << ": no end within " << kExchangeLimitMs << " ms";
            continue;
        }
        if (!o.portClosed) {
            ++open;
            ADD_FAILURE() << what << ": ended with the port open";
        }
        if (o.dialogResult == CCommsDlg::kIdOk) {
            ++ok;
            if (o.data != reference[{type, baud}]) {
                ++wrong;
                const auto& ref = reference[{type, baud}];
                std::size_t at = 0;
                while (at < ref.size() && at < o.data.size() && ref[at] == o.data[at]) ++at;
                ADD_FAILURE() << what
                              << ": ended as success with data that differ from a clean download at byte "
                              << at;
            }
        } else {
            ++failed;
            ++byResult[o.linkResult];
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
    for (const auto& [result, times] : byResult) std::printf("soak:   error result %d: %d\n", result, times);
    std::printf("soak: slowest ending %lld ms on the line: %s\n", static_cast<long long>(slowestMs),
                slowest.c_str());
}

}  // namespace
