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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "comms/comms_dialog.h"
#include "soak/soak_run.h"
#include "support/scratch_folder.h"

namespace {

using namespace soak;

// How the exchanges of one row of a table ended.
struct Tally {
    int drawn = 0;  // the fault tables: exchanges the fault was scripted for
    int right = 0, error = 0, wrongOrHung = 0;
    int Fired() const { return right + error + wrongOrHung; }
};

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

}  // namespace
