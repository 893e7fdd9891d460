// Faults scripted for one run of the simulator. Each fault counts its own occurrences (of
// records, blocks, frames, replies or modem commands, by kind) and fires from occurrence
// `first` for `count` occurrences (count 0: every one from `first` on). A fault scripted more
// than once keeps every window and fires on each occurrence that any of them holds. The
// occurrences are counted whether a fault is scripted or not, so a run without faults tells
// where each kind's occurrences lie.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class Fault : std::uint8_t {
    BadCheck,      // a record, block or memory reply goes out with a wrong check
    RepeatRecord,  // a record, block or memory reply is sent twice
    MissingBlock,  // a record, block or memory reply is not sent at all
    Noise,         // junk bytes before a reply frame
    Nul,           // NUL bytes before a reply frame or a modem result
    SplitEscape,   // a pause between an escape byte and the byte it escapes
    SlowBytes,     // a reply frame trickles out a byte at a time
    Silence,       // a command is not answered at all
    Nak,           // a record or write frame received is answered with NAK
    Ring,          // a modem command is answered with RING
    Error,         // a modem command is answered with ERROR
    NoCarrier,     // a modem command is answered with NO CARRIER
    ModemSilence,  // a modem command gets no answer
    Stubborn,      // a refused record or block is sent again however often it is refused
    Stuck,         // a record or block is sent again and again for ever, whatever the answer
    Replay,        // a reply starts again from its first record or block, again and again for ever
    LostEscape,    // the modem misses an escape (noise in its guard time) and passes "+++" on as data
    EchoNul,       // the modem puts a NUL byte after a byte it echoes in command mode
    RefuseWrite,   // a memory write is refused: answered with the other status, nothing written
    DoubleAck,     // a write's acknowledgement goes out twice, the copy some tens of milliseconds later
    LateAck,       // a write's acknowledgement is held back until the program's next command began
    LostWrite,     // a record, write frame or memory write the program sent never reaches the logger
    LostEnd,       // the end record or end block of a reply is lost on the line
    kCount
};

struct FaultName {
    Fault fault;
    std::string_view name;
    std::string_view counts;  // what one occurrence is, for --help
};

inline constexpr std::array<FaultName, static_cast<std::size_t>(Fault::kCount)> kFaultNames = {{
    {Fault::BadCheck, "bad-check", "data record, block or memory reply"},
    {Fault::RepeatRecord, "repeat-record", "data record, block or memory reply"},
    {Fault::MissingBlock, "missing-block", "data record, block or memory reply"},
    {Fault::Noise, "noise", "reply frame"},
    {Fault::Nul, "nul", "reply frame or modem result"},
    {Fault::SplitEscape, "split-escape", "escaped byte sent"},
    {Fault::SlowBytes, "slow-bytes", "reply frame"},
    {Fault::Silence, "silence", "logger command"},
    {Fault::Nak, "nak", "record or write frame received"},
    {Fault::Ring, "ring", "modem command"},
    {Fault::Error, "error", "modem command"},
    {Fault::NoCarrier, "no-carrier", "modem command"},
    {Fault::ModemSilence, "modem-silence", "modem command"},
    {Fault::Stubborn, "stubborn", "armed for the whole run"},
    {Fault::Stuck, "stuck", "data record (ASCII) or block (binary)"},
    {Fault::Replay, "replay", "reply of data records (ASCII) or blocks (binary)"},
    {Fault::LostEscape, "lost-escape", "escape the modem would take"},
    {Fault::EchoNul, "echo-nul", "byte the modem echoes"},
    {Fault::RefuseWrite, "refuse-write", "memory write received"},
    {Fault::DoubleAck, "double-ack", "write acknowledged (ASCII record, binary frame, memory write)"},
    {Fault::LateAck, "late-ack", "write acknowledged (ASCII record, binary frame, memory write)"},
    {Fault::LostWrite, "lost-write", "record, write frame or memory write sent by the program"},
    {Fault::LostEnd, "lost-end", "end record (ASCII) or end block (binary) of a reply"},
}};

class FaultPlan {
public:
    // Adds the window "name[:first[:count]]" to the fault's windows; false (and nothing added)
    // when the text is not a fault.
    bool Add(std::string_view text);
    // Counts one occurrence of the fault's kind and tells whether the fault fires on it.
    bool Fire(Fault f);
    bool Armed(Fault f) const { return !slot(f).windows.empty(); }
    // How often the fault has fired so far.
    int Fired(Fault f) const { return slot(f).fired; }
    // How many occurrences of the fault's kind have been counted so far.
    int Seen(Fault f) const { return slot(f).seen; }
    // Interval of a byte under slow-bytes, in milliseconds.
    int slowByteMs = 300;
    // Logs every fault that fires to stderr.
    bool verbose = false;

private:
    struct Window {
        int first = 1;
        int count = 1;
    };
    struct Slot {
        std::vector<Window> windows;
        int seen = 0;
        int fired = 0;
    };
    Slot& slot(Fault f) { return slots_[static_cast<std::size_t>(f)]; }
    const Slot& slot(Fault f) const { return slots_[static_cast<std::size_t>(f)]; }
    std::array<Slot, static_cast<std::size_t>(Fault::kCount)> slots_{};
};

}  // namespace sim
