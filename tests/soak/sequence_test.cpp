// Sessions one after another through one modem and one logger, as an office runs them: see
// SessionsOneAfterAnotherOnOneModemEndRight.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "comms/comms_dialog.h"
#include "soak/soak_run.h"
#include "support/scratch_folder.h"

namespace {

using namespace soak;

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

// How the sessions of one row of the sequences' table ended: each counted under its one verdict.
constexpr Verdict kColumns[] = {Verdict::kRight, Verdict::kError, Verdict::kHung, Verdict::kWrong,
                                Verdict::kOpen,  Verdict::kLate,  Verdict::kStuck};
struct SessionTally {
    std::array<int, std::size(kColumns)> by{};
    int& operator[](Verdict v) { return by[static_cast<std::size_t>(v)]; }
};

// An office's sessions through one modem and one logger, one after another: downloads and
// uploads, with and without the wake-up call, up to three minutes apart, each with the suite's
// settings for the modem and some of the window's ticks late, as on a loaded machine. Some
// sessions have faults of the logger or the modem, some a hang-up that fails. An upload finds the
// logger holding other bytes wherever it writes. A session with no
// fault of its own must end right whatever the session before it left in the modem; none may
// hang, end as success with data other than a clean session of its kind gives from the same
// logger, leave its port open or end past its time-out, and a session whose logger got stuck or
// replays its reply for ever must end in an error soon after: the rules of the exchanges' run.
// VT_SOAK_SESSIONS sets the count (default 500).
TEST(Soak, SessionsOneAfterAnotherOnOneModemEndRight) {
    if (std::getenv("VT_SOAK_CASE")) GTEST_SKIP() << "one exchange asked for";
    const char* countText = std::getenv("VT_SOAK_SESSIONS");
    const int count = countText ? std::atoi(countText) : 500;
    const std::uint64_t seed = SeedOfRun();
    vt_test::ScratchFolder here(vt_test::ScratchFolder::kEnter);
    std::printf("soak: %d sessions in sequences on one modem, seed %llu\n", count,
                static_cast<unsigned long long>(seed));

    // The lines whose clean sessions of every kind end right through the modem from the logger
    // a session of the kind starts from.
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
                    const Exchange e{kind, type, baud, true, wake};
                    const Outcome& o =
                        references.Of(e, StartOf(e), kind == Kind::kUpload ? uploads[type].get() : nullptr);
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
            // An upload finds the logger holding other bytes wherever it writes, whatever the
            // sessions before left there, so that a write that does not land shows.
            if (kind == Kind::kUpload) far.image = StartOf(e);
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
            const Verdict v = Judge(e, o, clean);
            for (SessionTally* t : rows) ++(*t)[v];
            if (IsFault(v))
                ADD_FAILURE() << what << ": " << VerdictName(v) << " (ended " << o.ended << ", result "
                              << o.dialogResult << ", link " << o.linkResult << ", " << o.endMs
                              << " ms, port " << (o.portClosed ? "closed" : "open") << ", stuck from "
                              << o.stuckAtMs << " ms)";
            if (v == Verdict::kError) {
                EXPECT_FALSE(faults.empty())
                    << what << ": a session without faults ended with " << o.linkResult;
            }
            EXPECT_EQ(clean.dialogResult, CCommsDlg::kIdOk)
                << what << ": the clean session of its kind ended with " << clean.linkResult;
            before = hangUpFailed                                    ? "after a failed hang-up"
                     : o.ended && o.dialogResult == CCommsDlg::kIdOk ? "after one that ended right"
                                                                     : "after an error";
        }
    }
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("soak: %d sessions run in %.1f s\n", count, wallS);
    const auto table = [](const char* title, const std::map<std::string, SessionTally>& rows) {
        std::printf("soak: %-34s", title);
        for (Verdict v : kColumns) std::printf(" %6s", VerdictName(v));
        std::printf("\n");
        for (const auto& [k, t] : rows) {
            std::printf("soak:   %-32s", k.c_str());
            for (Verdict v : kColumns) std::printf(" %6d", t.by[static_cast<std::size_t>(v)]);
            std::printf("\n");
        }
    };
    table("sequences", {{"all sessions", total}});
    table("by session", byKind);
    table("by the session before", byBefore);
    table("without faults, by the one before", cleanByBefore);
    table("by its own faults", byFaults);
}

}  // namespace
