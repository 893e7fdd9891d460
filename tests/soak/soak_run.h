// What the soak's runs share: one exchange of the program against the simulated logger on a
// virtual line (downloads, uploads and memory uploads, over the cable, through the modem and
// through the modem after a wake-up call), the far end it runs on, how its outcome is judged,
// and the faults a run draws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "loggersim/fault_plan.h"
#include "loggersim/logger_image.h"
#include "loggersim/logger_sim.h"
#include "loggersim/modem_front.h"
#include "soak/virtual_line.h"

namespace soak {

enum class Kind { kDownload, kUpload };

// One exchange of the run: what it does, with which logger, at which speed, over which line.
struct Exchange {
    Kind kind = Kind::kDownload;
    int type = 1;
    int baud = 115200;
    bool modem = false;
    bool wake = false;      // through the modem with a wake-up call first (the suite's settings)
    bool profiles = false;  // an upload that sends the profiles too
    // How the logger answers a memory write (types 14 and 15).
    sim::MemoryWriteReply writeReply = sim::MemoryWriteReply::kStatusByte;
    auto operator<=>(const Exchange&) const = default;
};

// The name of a form of a memory write's reply, as a case line gives it, and back.
inline const char* WriteReplyName(sim::MemoryWriteReply form) {
    switch (form) {
        case sim::MemoryWriteReply::kEmpty: return "empty";
        case sim::MemoryWriteReply::kReadForm: return "read-form";
        case sim::MemoryWriteReply::kStatusByte: break;
    }
    return "status";
}

inline std::string Describe(const Exchange& e) {
    return std::string(e.kind == Kind::kDownload ? "download" : "upload") + " " +
           (e.modem ? "modem" : "cable") + (e.wake ? " wake-up" : "") + " type " + std::to_string(e.type) +
           " at " + std::to_string(e.baud) + (e.profiles ? " +profiles" : "") +
           (e.writeReply != sim::MemoryWriteReply::kStatusByte
                ? std::string(" write-reply:") + WriteReplyName(e.writeReply)
                : "");
}

inline std::string Describe(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += (s.empty() ? "" : " ") + f;
    return s;
}

// A command the logger recognised during an exchange, and the occurrences of each fault's kind
// counted before it.
struct CommandMark {
    std::string what;
    std::array<int, static_cast<std::size_t>(sim::Fault::kCount)> seen{};
};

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
    std::array<int, static_cast<std::size_t>(sim::Fault::kCount)> seen{};   // occurrences of each kind
    std::vector<CommandMark> commands;  // what the logger was asked, in order
    bool Same(const Outcome& o) const { return data == o.data && image == o.image; }
};

// How long the run waits for an exchange to end, virtual: past it, the exchange hung.
constexpr std::int64_t kExchangeLimitMs = 4 * 60 * 60 * 1000;
// The time-out of an exchange: the program's own limit on a session, an hour through the modem
// and a day on the cable, and a minute for the hang-up after it, as far as the run waits.
std::int64_t TimeOutMs(const Exchange& e);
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
    FarEnd(bool modemLine, sim::LoggerImage loggerImage,
           sim::MemoryWriteReply writeReply = sim::MemoryWriteReply::kStatusByte)
        : image(std::move(loggerImage)),
          modemLine_(modemLine),
          outer_(soak::CurrentLine()),
          settings_{.verbose = std::getenv("VT_SOAK_VERBOSE") != nullptr,
                    .memoryWriteReply = writeReply,
                    .onCommand = [this](const std::string& what) { Mark(what); }} {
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

    // The faults of the next exchange, counted afresh, and its commands; false (and the plan
    // left without it) when a fault is not one.
    bool Script(const std::vector<std::string>& faults) {
        plan = sim::FaultPlan();
        commands.clear();
        bool all = true;
        for (const std::string& f : faults) all = plan.Add(f) && all;
        plan.verbose = std::getenv("VT_SOAK_VERBOSE") != nullptr;
        return all;
    }

    VirtualLine line;
    soak::VirtualClock clock{line};
    soak::VirtualSleeper sleeper{line};
    sim::FaultPlan plan;
    sim::LoggerImage image;
    std::vector<CommandMark> commands;

private:
    void Mark(const std::string& what) {
        CommandMark m{what, {}};
        for (const sim::FaultName& f : sim::kFaultNames)
            m.seen[static_cast<std::size_t>(f.fault)] = plan.Seen(f.fault);
        commands.push_back(std::move(m));
    }

    bool modemLine_;
    VirtualLine* outer_;
    sim::SimSettings settings_;
    sim::LoggerSim logger_{plan, settings_};
    soak::SimSide simSide_{line};
    sim::ModemFront modem_{simSide_, plan, [](const std::string& dialled) { return dialled == kNumber; },
                           kDialMs};
};

// default initialisation string, which sets a half-second escape guard time, a two-minute wait
// after a wake-up call) on the wake-up road and in sequences. A loaded machine delivers some of
// the window's ticks late: with `lateTicks` one tick in eight comes up to 250 ms late.
struct LineStyle {
    bool suiteSettings = false;
    std::mt19937_64* lateTicks = nullptr;
};

// How one exchange ended, judged against the clean exchange of its kind from the same logger:
// exactly one of these, the first that holds.
enum class Verdict {
    kHung,   // did not end within the run's wait
    kWrong,  // ended OK with data other than the clean exchange's
    kOpen,   // ended with its port open
    kLate,   // ended past its time-out
    kStuck,  // its logger got stuck or replayed for ever, and it ended OK or long after
    kRight,  // ended OK with the clean exchange's data, port closed, in time
    kError,  // ended in an error, port closed, in time
};
Verdict Judge(const Exchange& e, const Outcome& o, const Outcome& clean);
const char* VerdictName(Verdict v);
// The verdicts that are faults of the program.
inline bool IsFault(Verdict v) {
    return v != Verdict::kRight && v != Verdict::kError;
}

// Runs one exchange on the far end: a download fills `model`; an upload sends it.
Outcome RunOn(FarEnd& far, const Exchange& e, const std::vector<std::string>& faults, CAlarmConfig& model,
              LineStyle style = {});
// The logger an exchange starts from: for a download one of the type's built-in contents; for
// an upload one that holds other bytes wherever the upload writes, so that every write that
// does not land leaves a trace.
sim::LoggerImage StartOf(const Exchange& e);
// Runs one exchange against a fresh logger: `start`, else as StartOf() makes it.
Outcome Run(const Exchange& e, const std::vector<std::string>& faults, CAlarmConfig& model,
            LineStyle style = {}, const sim::LoggerImage* start = nullptr);
// The configuration an upload to a logger of the type sends: a clean download of it, changed.
// Null when the type does not download cleanly.
std::unique_ptr<CAlarmConfig> ChangedConfiguration(int type);
// Runs an exchange from its start: a download into a new model, an upload of the changed
// configuration, each against a fresh logger (`start`, else as StartOf() makes it). Null when
// an upload has nothing to send.
std::optional<Outcome> RunFresh(const Exchange& e, const std::vector<std::string>& faults,
                                LineStyle style = {}, const sim::LoggerImage* start = nullptr);
// The wake-up road meets the modem as the suite's settings leave it, with the window's ticks
// late at random from `ticks`.
LineStyle StyleOf(const Exchange& e, std::mt19937_64* ticks);

// The faults a run draws for one exchange (the modem's own too when it goes through the modem).
std::vector<std::string> DrawFaults(std::mt19937_64& rng, bool modem);
// The name of a scripted fault, and the fault it names.
std::string FaultName(const std::string& fault);
std::optional<sim::Fault> FaultOf(const std::string& name);
// The command set a type's exchanges run in.
std::string FamilyOf(int type);
// A type that takes no upload over the serial link: neither ASCII command set nor the binary
// protocol, and not one of the memory loggers.
bool HasNoUploadCommandSet(int type);
// The seed of the run: VT_SOAK_SEED, else the current time.
std::uint64_t SeedOfRun();

}  // namespace soak
