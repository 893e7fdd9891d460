// What an upload wrote, and whether the logger holds it. A reply that only acknowledges a write
// (one status byte, an ACK) does not say which request it answers: a late copy of one write's
// acknowledgement can pass for the next one's while that write never reached the logger. So
// every write that went out is kept with the bytes it sent and with where those bytes must
// stand in what a check step reads back from the logger; the check compares its read with them
// and names the writes to send again, a bounded number of times, before the upload gives up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class CAlarmConfig;

// Bytes that must stand at `at` in a read-back (for the memory loggers: at that address).
struct HeldBytes {
    std::size_t at = 0;
    std::vector<std::uint8_t> bytes;
};

// What one write leaves in the logger, as one check step reads it back.
struct Expectation {
    std::int32_t check = 0;
    std::vector<HeldBytes> pieces;
    // An alarm entry block: the logger keeps the entries in a table of its own form, so the
    // table read back is made into the block again and compared with this one.
    std::vector<std::uint8_t> entryBlock;
};

// One write that went out: the step that sent it, what it sent (the block, the closed frame or
// the memory data, sent again as it stands), and what it leaves in the logger.
struct SentWrite {
    std::int32_t step = 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t address = 0;  // memory writes
    std::vector<Expectation> expected;
};

class CUploadReadBack {
public:
    enum class Verdict {
        kHeld,        // the logger holds every write the check reads back
        kWriteAgain,  // some do not: PendingRewrite() gives them in turn, then the check reads again
        kNotHeld,     // some still do not after the repeats: NotHeldStep() names the first
    };

    // Keeps a write that went out (in place of an earlier one of the same step).
    void Sent(SentWrite write);
    // Whether a write that went out is read back by the check.
    bool Checks(std::int32_t check) const;
    // The addresses [first, end) that the memory writes read back by the check cover.
    std::pair<std::uint32_t, std::uint32_t> WrittenRange(std::int32_t check) const;

    // The next write to send again, or null.
    const SentWrite* PendingRewrite() const;
    // The pending write went out again.
    void RewriteSent();

    // Compares what the check read back (none: the reply could not be read; `base`: the offset
    // or address its first byte stands for) with every write it checks. `model` is the
    // configuration the writes were made from, for the alarm entries.
    Verdict Compare(std::int32_t check, std::optional<std::span<const std::uint8_t>> read, std::size_t base,
                    const CAlarmConfig& model);
    // After kNotHeld: the write the logger does not hold (the first of the check's).
    std::int32_t NotHeldStep() const { return notHeldStep_; }

private:
    std::vector<SentWrite> writes_;
    std::vector<std::size_t> rewrites_;  // indexes into writes_, in the order they go out
    std::map<std::int32_t, int> repeats_;
    std::int32_t notHeldStep_ = 0;
};

// The error of an upload whose check still finds, after the repeats, that the logger does not
// hold what was written.
inline constexpr int kUploadErrorNotHeld = 52;

// What a check read back from the logger, and the offset or address its first byte stands for.
struct CheckRead {
    std::vector<std::uint8_t> bytes;
    std::size_t base = 0;
};

// The flow of the check steps, the same in both uploads. A check step first sends again, one
// request at a time, the writes the logger did not hold at the last read; then it reads its part
// back and compares: held, it goes on; not held, the step runs again to send the writes that
// differ; still not held after the repeats, the upload ends in the "not held" error. The flow
// also keeps each write while it goes out, until its request ended well, and knows what went
// wrong for the message of an upload that failed after a write had started.
class CUploadCheckFlow {
public:
    // What the step engine does after a check step's request.
    enum class Next {
        kGoOn,      // on to the next step
        kRunAgain,  // the same check step once more (to send the next write again, or to read)
        kNotHeld,   // the upload fails with kUploadErrorNotHeld
    };

    // A write that is about to go out: kept for its check once its request ends well. A step
    // that is about to send nothing to be checked forgets the one of the step before.
    void Expect(SentWrite write) { pending_ = std::move(write); }
    void Forget() { pending_.reset(); }
    // The request of the current step has ended: a write that went out well is kept.
    void RequestEnded(bool wentOut);

    // Issues a check step: a write the logger does not hold goes out again through `sendAgain`,
    // else the part is read back through `startRead` (each answering 0 when a request started).
    // Answers the request's start, or -1 when the step starts nothing: no write of the upload is
    // read back by it, or the logger's type has no request for it (the part is then kept among
    // those sent unchecked).
    int Issue(std::int32_t check, const std::function<int(const SentWrite&)>& sendAgain,
              const std::function<int()>& startRead);
    // Whether the running check request sends a write again (rather than reading back).
    bool Rewriting() const { return rewriting_; }
    // A check step's request ended well: `read` gives what it read back (none when the reply
    // could not be read), compared with the writes for `model`'s configuration.
    Next OnReply(std::int32_t check, const std::function<std::optional<CheckRead>()>& read,
                 const CAlarmConfig& model);
    // A check step's request ended in an error. `writesAhead`: writes of the upload were still
    // to go out after this step.
    void Failed(bool writesAhead);

    // The message of an upload that ended in an error after a write had started; false when
    // `result` is none of its cases.
    bool ReportError(void* owner, int result, bool writeStarted) const;
    // The parts sent that the check could not read back (the checks that name them).
    const std::vector<std::int32_t>& NotCheckable() const { return notCheckable_; }

    const CUploadReadBack& ReadBack() const { return readBack_; }

private:
    CUploadReadBack readBack_;
    std::optional<SentWrite> pending_;
    bool rewriting_ = false;
    std::int32_t notHeldCheck_ = 0;
    std::vector<std::int32_t> notCheckable_;
    // A check's read was cut short after every write had gone out: whether the logger holds
    // them is not known.
    bool cutAfterEveryWrite_ = false;
};

// Where the blocks of an upload stand in what their checks read back.
// The telephone block (narrow or wide): each slot at its place in the 16 slots of 16 bytes.
std::vector<HeldBytes> TelephoneSlotsHeld(std::span<const std::uint8_t> block);
// The level block: each channel's raw upper, lower and minimum-night level at the start of its
// 12-byte level record.
std::vector<HeldBytes> LevelsHeld(std::span<const std::uint8_t> block);
// The exceedance block: each channel's settings behind the three levels of its level record.
std::vector<HeldBytes> ExceedancesHeld(std::span<const std::uint8_t> block);
// Rate-of-change records: each channel's rate behind the three levels of its level record.
std::vector<HeldBytes> RatesOfChangeHeld(std::span<const std::uint8_t> records);
// Differential-level records: each entry's raw value at its place in the differential block.
std::vector<HeldBytes> DifferentialsHeld(std::span<const std::uint8_t> records);
// A comment block (short or long): its text at `at`.
std::vector<HeldBytes> CommentHeld(std::span<const std::uint8_t> block, std::size_t at);
// A quarter-hour block: the day type's 96 values at their place in the channel's profile block.
std::vector<HeldBytes> QuarterHourDayHeld(std::span<const std::uint8_t> block);
// A binary profile packet: its two hourly bands at the place of each day type it names.
std::vector<HeldBytes> ProfilePacketHeld(std::span<const std::uint8_t> packet);
