// The soak run: many exchanges (downloads, uploads with and without their profiles and memory
// uploads of every family, over the cable, through the modem and through the modem after a
// wake-up call), each with faults of the simulated logger chosen at random from a seed that the
// run prints, the simulator's responders in process on a virtual clock. An upload starts from a
// logger that holds other bytes wherever it writes, so that a write lost, refused or taken for
// another leaves a trace. None may hang, crash or end as success with data other than a clean
// exchange of the same kind gives from the same logger (the model a download fills, the logger
// an upload leaves); each must end within its time-out (the program's own limit on a session)
// with its port closed; an exchange whose logger got stuck on one record or block, or replays
// its reply from the first block for ever, must end in an error soon after. A download is
// compared whole: settings, information block, profiles and report tables. The run prints its
// outcomes by exchange, by family and by fault (drawn, in play, and how those ended). The count
// and the seed come from VT_SOAK_COUNT and VT_SOAK_SEED (defaults 1000 and the current time);
// VT_SOAK_CASE="KIND LINE TYPE BAUD [profiles] [write-reply:FORM] [ticks:N] FAULT..."
// (download|upload, cable|modem|wake-up, write-reply:status|empty|read-form for how a memory
// logger answers a write, ticks:N for the late ticks of a wake-up exchange) runs one exchange and
// prints how it ended (tests/soak/sweep.sh runs many). A second run keeps one modem and one
// logger for sequences of sessions (VT_SOAK_SESSIONS of them, default 500), as an office uses
// them (sequence_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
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
#include "suite/logger_type_table.h"
#include "support/scratch_folder.h"

namespace {

using namespace soak;

// How the exchanges of one row of a table ended.
// How the exchanges of one row of a table ended: each counted under its one verdict.
constexpr Verdict kVerdicts[] = {Verdict::kRight, Verdict::kError, Verdict::kWrong, Verdict::kHung,
                                 Verdict::kOpen,  Verdict::kLate,  Verdict::kStuck};
struct Tally {
    int drawn = 0;  // the fault tables: exchanges the fault was scripted for
    std::array<int, std::size(kVerdicts)> by{};
    int& operator[](Verdict v) { return by[static_cast<std::size_t>(v)]; }
    int Fired() const {
        int n = 0;
        for (int x : by) n += x;
        return n;
    }
};
// The heads of a table's verdict columns, and one row of them.
std::string VerdictHeads() {
    std::string s;
    for (Verdict v : kVerdicts) {
        char cell[16];
        std::snprintf(cell, sizeof cell, " %6s", VerdictName(v));
        s += cell;
    }
    return s;
}
std::string VerdictRow(const Tally& t) {
    std::string s;
    for (Verdict v : kVerdicts) {
        char cell[16];
        std::snprintf(cell, sizeof cell, " %6d", t.by[static_cast<std::size_t>(v)]);
        s += cell;
    }
    return s;
}

// The faults that came into play in a run, or the occurrences it counted of each kind: "name
// count" for each kind with any.
std::string Counts(const std::array<int, static_cast<std::size_t>(sim::Fault::kCount)>& counts) {
    std::string s;
    for (const sim::FaultName& f : sim::kFaultNames)
        if (const int n = counts[static_cast<std::size_t>(f.fault)]; n > 0)
            s += (s.empty() ? "" : " ") + std::string(f.name) + " " + std::to_string(n);
    return s.empty() ? "none" : s;
}

// The commands the logger recognised in an exchange, each with the occurrences of every fault's
// kind counted before it: "what: kind count ..." separated by "; ".
std::string Commands(const std::vector<CommandMark>& commands) {
    std::string s;
    for (const CommandMark& m : commands) s += (s.empty() ? "" : "; ") + m.what + ": " + Counts(m.seen);
    return s.empty() ? "none" : s;
}

constexpr sim::MemoryWriteReply kWriteReplies[] = {
    sim::MemoryWriteReply::kStatusByte, sim::MemoryWriteReply::kEmpty, sim::MemoryWriteReply::kReadForm};

// A case line "KIND LINE TYPE BAUD [profiles] [write-reply:FORM] [ticks:N] FAULT...", read whole; none, with
// what is wrong in `why`, when any word of it is not what its place takes (a fault the simulator does not
// know, an occurrence or count out of range, a speed that is no number).
struct CaseLine {
    Exchange e;
    std::vector<std::string> faults;
    std::optional<std::uint64_t> ticks;
};
std::optional<CaseLine> ReadCase(const std::string& text, std::string& why) {
    std::istringstream in(text);
    std::string kind, line, type, baud;
    in >> kind >> line >> type >> baud;
    const auto number = [](const std::string& w, std::uint64_t& v) {
        const char* end = w.data() + w.size();
        const auto [p, ec] = std::from_chars(w.data(), end, v);
        return !w.empty() && ec == std::errc() && p == end;
    };
    CaseLine c;
    std::uint64_t n = 0;
    if (kind != "download" && kind != "upload") {
        why = "\"" + kind + "\" is neither download nor upload";
        return std::nullopt;
    }
    if (line != "cable" && line != "modem" && line != "wake-up") {
        why = "\"" + line + "\" is none of cable, modem and wake-up";
        return std::nullopt;
    }
    if (!number(type, n) || n > 255) {
        why = "\"" + type + "\" is no logger type";
        return std::nullopt;
    }
    c.e.type = static_cast<int>(n);
    if (!number(baud, n) || n > 4'000'000 ||
        BaudCodeToRate(BaudRateToCode(static_cast<std::int32_t>(n))) != static_cast<std::int32_t>(n)) {
        why = "\"" + baud + "\" is no speed of the line";
        return std::nullopt;
    }
    c.e.baud = static_cast<int>(n);
    c.e.kind = kind == "upload" ? Kind::kUpload : Kind::kDownload;
    c.e.modem = line == "modem" || line == "wake-up";
    c.e.wake = line == "wake-up";
    for (std::string w; in >> w;) {
        if (w == "profiles") {
            c.e.profiles = true;
        } else if (w.rfind("write-reply:", 0) == 0) {
            const std::string form = w.substr(12);
            const auto named = std::find_if(std::begin(kWriteReplies), std::end(kWriteReplies),
                                            [&](auto f) { return form == WriteReplyName(f); });
            if (named == std::end(kWriteReplies)) {
                why = "\"" + w + "\" takes status, empty or read-form";
                return std::nullopt;
            }
            c.e.writeReply = *named;
        } else if (w.rfind("ticks:", 0) == 0) {
            if (!c.e.wake || !number(w.substr(6), n)) {
                why = "\"" + w + "\" takes a number, on the wake-up road only";
                return std::nullopt;
            }
            c.ticks = n;
        } else if (sim::FaultPlan plan; !plan.Add(w)) {
            why = "\"" + w + "\" is not a fault (NAME[:FIRST[:COUNT]], FIRST from 1, COUNT from 0)";
            return std::nullopt;
        } else {
            c.faults.push_back(w);
        }
    }
    return c;
}

// The faults of a case that never came into play: the case does not test what it names. A
// stubborn logger answers every refusal its own way for the whole run: it never fires.
std::vector<std::string> Unfired(const std::vector<std::string>& faults, const Outcome& o) {
    std::vector<std::string> unfired;
    for (const std::string& f : faults) {
        const std::optional<sim::Fault> fault = FaultOf(FaultName(f));
        if (fault && *fault != sim::Fault::Stubborn && o.fired[static_cast<std::size_t>(*fault)] == 0)
            unfired.push_back(f);
    }
    return unfired;
}

// VT_SOAK_CASE="KIND LINE TYPE BAUD [profiles] [write-reply:FORM] [ticks:N] FAULT...": one
// exchange and its clean reference (the same exchange without faults from the same logger). A line with a
// word that is not what its place takes is refused ("soak: refused") and runs nothing. The "soak:" line tells
// how the exchange ended, whether its data are those of the clean reference, whether the clean
// reference itself ended right, the exchange's time-out, the faults that never fired, and the
// verdict: "badref" when the reference did not end right, "unfired" when the exchange ended
// right yet a fault of the case never came into play (it did not test what it names), else the
// judge's
// (tests/soak/sweep.sh counts the cases by it). The "soak-counts:" line gives the occurrences of
// each fault's kind in the clean reference (where a sweep places its faults) and the faults that
// fired; the "soak-commands:" line, the commands of the clean reference with the occurrences of
// each kind before each.
TEST(Soak, OneExchangeAskedFor) {
    const char* one = std::getenv("VT_SOAK_CASE");
    if (!one) GTEST_SKIP() << "no VT_SOAK_CASE";
    std::string why;
    const std::optional<CaseLine> c = ReadCase(one, why);
    if (!c) {
        std::printf("soak: refused \"%s\": %s\n", one, why.c_str());
        FAIL() << "the case line is refused: " << why;
    }
    vt_test::ScratchFolder here(vt_test::ScratchFolder::kEnter);  // capture files land here
    const Exchange& e = c->e;
    // "ticks:N" replays the late ticks of a wake-up road exchange of the run.
    std::optional<std::mt19937_64> ticks;
    if (c->ticks) ticks.emplace(*c->ticks);
    const std::optional<Outcome> clean = RunFresh(e, {}, StyleOf(e, nullptr));
    const std::optional<Outcome> o = RunFresh(e, c->faults, StyleOf(e, ticks ? &*ticks : nullptr));
    ASSERT_TRUE(clean && o) << "no configuration to upload";
    const bool badRef = !clean->ended || clean->dialogResult != CCommsDlg::kIdOk || !clean->portClosed ||
                        clean->endMs > TimeOutMs(e);
    const Verdict v = Judge(e, *o, *clean);
    const std::vector<std::string> unfired = Unfired(c->faults, *o);
    const std::string verdict = badRef                                     ? "badref"
                                : v == Verdict::kRight && !unfired.empty() ? "unfired"
                                                                           : VerdictName(v);
    std::printf("soak: %s with %s: ended %d, dialog %d, clean %d, link %d, %lld ms, port %s, %s",
                Describe(e).c_str(), Describe(c->faults).c_str(), o->ended, o->dialogResult,
                clean->dialogResult, o->linkResult, static_cast<long long>(o->endMs),
                o->portClosed ? "closed" : "open", o->Same(*clean) ? "as clean" : "differs from clean");
    if (o->stuckAtMs >= 0)
        std::printf(", stuck from %lld ms (ends within %lld ms after)", static_cast<long long>(o->stuckAtMs),
                    static_cast<long long>(kStuckEndLimitMs));
    std::printf("; clean ended %d in %lld ms, port %s; time-out %lld ms; unfired %s; verdict %s\n",
                clean->ended, static_cast<long long>(clean->endMs), clean->portClosed ? "closed" : "open",
                static_cast<long long>(TimeOutMs(e)), unfired.empty() ? "none" : Describe(unfired).c_str(),
                verdict.c_str());
    std::printf("soak-counts: clean %s; fired %s\n", Counts(clean->seen).c_str(), Counts(o->fired).c_str());
    std::printf("soak-commands: clean %s\n", Commands(clean->commands).c_str());
}

// An upload starts from a logger that holds other bytes wherever it writes, so that a write
// that does not land leaves a trace: no byte the clean upload wrote may equal what the logger
// held there. The same upload from the built-in logger tells the bytes it writes (they end
// alike in both) from those it leaves alone (they keep what each logger held).
void ExpectEveryWriteToShow(const Exchange& e, const Outcome& clean) {
    const sim::LoggerImage builtIn = sim::LoggerImage::Defaults(e.type);
    const std::optional<Outcome> fromBuiltIn = RunFresh(e, {}, StyleOf(e, nullptr), &builtIn);
    ASSERT_TRUE(fromBuiltIn && fromBuiltIn->dialogResult == CCommsDlg::kIdOk)
        << Describe(e) << ": no clean upload to the built-in logger";
    const sim::Bytes start = StartOf(e).Contents(), held = builtIn.Contents(), wrote = clean.image.Contents(),
                     wroteOverBuiltIn = fromBuiltIn->image.Contents();
    ASSERT_TRUE(start.size() == held.size() && wrote.size() == held.size() &&
                wroteOverBuiltIn.size() == held.size());
    std::vector<std::size_t> unchanged;
    for (std::size_t p = 0; p < start.size(); ++p)
        if (start[p] != held[p] && wrote[p] == start[p] && wroteOverBuiltIn[p] == start[p])
            unchanged.push_back(p);
    EXPECT_TRUE(unchanged.empty()) << Describe(e) << ": " << unchanged.size()
                                   << " bytes written as the logger held them, the first at "
                                   << unchanged.front();
}

TEST(Soak, ExchangesWithRandomFaultsEndInTimeWithTheRightData) {
    if (std::getenv("VT_SOAK_CASE")) GTEST_SKIP() << "one exchange asked for";
    const char* countText = std::getenv("VT_SOAK_COUNT");
    const int count = countText ? std::atoi(countText) : 1000;
    const std::uint64_t seed = SeedOfRun();
    vt_test::ScratchFolder here(vt_test::ScratchFolder::kEnter);  // capture files land here

    std::printf("soak: %d exchanges, seed %llu (VT_SOAK_SEED=%llu repeats the run)\n", count,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));

    // A clean exchange of each kind is the reference for the faulty ones; a kind the simulator
    // does not serve without faults is left out. Uploads go with and without the profiles (the
    // memory loggers keep none in what an upload writes).
    const int kTypes[] = {1, 2, 3, 11, 49, 50, 51, 52, 53, 56, 60, 61, 62, 63, 65, 66, 67, 68, 14, 15};
    const int kBauds[] = {115200, 9600};
    std::map<Exchange, Outcome> reference;
    for (Kind kind : {Kind::kDownload, Kind::kUpload})
        for (int type : kTypes)
            for (int baud : kBauds)
                for (const auto& [modem, wake] : {std::pair{false, false}, {true, false}, {true, true}})
                    for (bool profiles : {false, true}) {
                        if (profiles && (kind == Kind::kDownload || FamilyOf(type) == "memory")) continue;
                        const Exchange e{kind, type, baud, modem, wake, profiles};
                        std::optional<Outcome> clean = RunFresh(e, {}, StyleOf(e, nullptr));
                        if (clean && clean->ended && clean->dialogResult == CCommsDlg::kIdOk) {
                            if (kind == Kind::kUpload) ExpectEveryWriteToShow(e, *clean);
                            reference[e] = std::move(*clean);
                        } else if (e.kind == Kind::kUpload && HasNoUploadCommandSet(e.type)) {
                            std::printf(
                                "soak: %s: the type has no command set for an upload, nothing is "
                                "written (result %d, link %d), left out\n",
                                Describe(e).c_str(), clean ? clean->dialogResult : -1,
                                clean ? clean->linkResult : 0);
                        } else {
                            std::printf("soak: %s: no clean exchange (result %d, link %d), left out\n",
                                        Describe(e).c_str(), clean ? clean->dialogResult : -1,
                                        clean ? clean->linkResult : 0);
                        }
                    }
    ASSERT_FALSE(reference.empty());
    std::vector<Exchange> kinds;
    for (const auto& [k, v] : reference) kinds.push_back(k);

    std::mt19937_64 rng(seed);
    Tally total;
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
        const std::string kindName = std::string(e.kind == Kind::kDownload ? "download" : "upload") +
                                     (e.wake    ? " wake-up"
                                      : e.modem ? " modem"
                                                : " cable") +
                                     (e.profiles ? " profiles" : "");
        const std::optional<Outcome> run = RunFresh(e, faults, StyleOf(e, &ticks));
        ASSERT_TRUE(run) << what << ": the configuration to upload did not come down";
        const Outcome& o = *run;
        // The rows this exchange counts in: the run's, its kind, its family and each fault that
        // fired in it.
        std::vector<Tally*> rows = {&total, &byKind[kindName], &byFamily[FamilyOf(e.type)]};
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
        const Verdict v = Judge(e, o, reference[e]);
        for (Tally* t : rows) ++(*t)[v];
        switch (v) {
            case Verdict::kHung:
                ADD_FAILURE() << what << ": no end within " << kExchangeLimitMs << " ms";
                break;
            case Verdict::kWrong:
                ADD_FAILURE() << what << ": ended as success with data that differ from a clean exchange";
                break;
            case Verdict::kOpen: ADD_FAILURE() << what << ": ended with the port open"; break;
            case Verdict::kLate:
                ADD_FAILURE() << what << ": ended " << o.endMs << " ms on, past its time-out of "
                              << TimeOutMs(e) << " ms";
                break;
            case Verdict::kStuck:
                ADD_FAILURE() << what << ": the logger got stuck or replayed at " << o.stuckAtMs
                              << " ms, and the exchange ended "
                              << (o.dialogResult == CCommsDlg::kIdOk ? "OK" : "in an error") << " at "
                              << o.endMs << " ms";
                break;
            case Verdict::kError: ++byResult[kindName + " result " + std::to_string(o.linkResult)]; break;
            case Verdict::kRight: break;
        }
        if (!o.ended) continue;
        if (o.stuckAtMs >= 0 && o.endMs - o.stuckAtMs > slowestStuckMs) {
            slowestStuckMs = o.endMs - o.stuckAtMs;
            slowestStuck = what;
        }
        if (o.endMs > slowestMs) {
            slowestMs = o.endMs;
            slowest = what;
        }
    }
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "soak: %d run in %.1f s: %d ended OK with the right data, %d ended with an error, %d hung, "
        "%d wrong data, %d with the port open, %d past their time-out, %d after a stuck or replaying "
        "logger ended OK or late\n",
        count, wallS, total[Verdict::kRight], total[Verdict::kError], total[Verdict::kHung],
        total[Verdict::kWrong], total[Verdict::kOpen], total[Verdict::kLate], total[Verdict::kStuck]);
    std::printf("soak: %-26s%s\n", "by exchange", VerdictHeads().c_str());
    for (const auto& [k, t] : byKind) std::printf("soak:   %-24s%s\n", k.c_str(), VerdictRow(t).c_str());
    std::printf("soak: %-26s%s\n", "by family", VerdictHeads().c_str());
    for (const auto& [k, t] : byFamily) std::printf("soak:   %-24s%s\n", k.c_str(), VerdictRow(t).c_str());
    std::printf("soak: %-26s %6s %6s%s\n", "by fault", "drawn", "fired", VerdictHeads().c_str());
    for (const auto& [k, t] : byFault)
        std::printf("soak:   %-24s %6d %6d%s\n", k.c_str(), t.drawn, t.Fired(), VerdictRow(t).c_str());
    std::printf("soak: results of the exchanges that ended in an error\n");
    for (const auto& [result, times] : byResult) std::printf("soak:   %s: %d\n", result.c_str(), times);
    std::printf("soak: slowest ending %lld ms on the line: %s\n", static_cast<long long>(slowestMs),
                slowest.c_str());
    if (slowestStuckMs >= 0)
        std::printf("soak: slowest ending after a stuck or replaying logger %lld ms: %s\n",
                    static_cast<long long>(slowestStuckMs), slowestStuck.c_str());
}

}  // namespace
