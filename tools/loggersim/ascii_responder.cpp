#include "ascii_responder.h"

#include <algorithm>
#include <string>

#include "frame_writer.h"
#include "sim_clock.h"

namespace sim {
namespace {

constexpr std::size_t kFirstDataChar = 9;  // after ":LLAAAATT"

}  // namespace

AsciiResponder::Ack AsciiResponder::AwaitAck() {
    const std::int64_t deadline = NowMicros() + static_cast<std::int64_t>(ackTimeoutMs_) * 1000;
    for (;;) {
        const std::int64_t left = (deadline - NowMicros()) / 1000;
        std::uint8_t b = 0;
        if (left <= 0 || !port_.Read(b, static_cast<int>(left))) return Ack::kNone;
        if (b == kAck) return Ack::kAck;
        if (b == kNak) return Ack::kNak;
        if (b == 't') return Ack::kCancel;
    }
}

void AsciiResponder::Read(LoggerImage& img, char letter, int digit, bool acked) {
    const Bytes data = img.AsciiRead(letter, digit);
    const std::size_t records = (data.size() + kRecordBytes - 1) / kRecordBytes;
    FrameWriter out(port_, faults_);
    std::size_t i = 0;
    int tries = 0;
    bool repeatPending = false;
    // The record whose faults have been drawn: its copies and resends draw none, so a repeat
    // fault sends a record twice and not again and again.
    std::size_t drawnFor = records + 1;
    // A stuck logger sends this record again and again, whatever the answer, for as long as
    // the line is up.
    bool stuck = false;
    // A replaying logger starts the reply again from its first record where the end record
    // should go, for as long as the line is up. When every record of a pass was lost, the line
    // stays silent for the time the logger waits for an answer before it starts again: a
    // logger takes time, and one that sent nothing must not go round again in none.
    bool replayDrawn = false, replaying = false, sentInPass = false;
    // The end record is lost on the line at most once: the logger goes on as if it had gone out.
    bool endDrawn = false;
    while (i <= records && port_.Online()) {
        if (i == records && records > 0) {
            if (!replayDrawn) replaying = faults_.Fire(Fault::Replay);
            replayDrawn = true;
            if (replaying) {
                if (!sentInPass) SleepMillis(ackTimeoutMs_);
                sentInPass = false;
                i = 0;
                tries = 0;
            }
        }
        const bool isData = i < records;
        std::string text;
        if (isData) {
            const std::size_t at = i * kRecordBytes;
            const std::size_t n = std::min<std::size_t>(kRecordBytes, data.size() - at);
            text = HexRecord(static_cast<std::uint16_t>(at), std::span(data).subspan(at, n));
            if (tries == 0 && !repeatPending && drawnFor != i) {
                drawnFor = i;
                stuck = faults_.Fire(Fault::Stuck);
                if (!stuck && faults_.Fire(Fault::MissingBlock)) {
                    ++i;  // lost: the next record goes out as if this one had
                    continue;
                }
                repeatPending = faults_.Fire(Fault::RepeatRecord);
            }
            // A data digit changed on the line, the checksum left as sent: a reader that took the
            // record without checking it would store wrong data.
            if (faults_.Fire(Fault::BadCheck)) text[kFirstDataChar] = text[kFirstDataChar] == '0' ? '1' : '0';
        } else {
            text = kHexEndRecord;
        }
        bool lost = false;
        if (!isData && !endDrawn) {
            endDrawn = true;
            lost = faults_.Fire(Fault::LostEnd);
        }
        if (!lost) {
            out.SendText(text + "\r\n");
            sentInPass = true;
        }
        if (stuck) {
            if (acked) AwaitAck();
            continue;
        }
        if (!acked) {
            if (repeatPending) {
                repeatPending = false;
                continue;  // the same record once more
            }
            ++i;
            continue;
        }
        switch (AwaitAck()) {
            case Ack::kAck:
                tries = 0;
                if (repeatPending) {
                    repeatPending = false;  // as if the ACK had been lost: send it again
                    continue;
                }
                ++i;
                break;
            case Ack::kNak:
                // A stubborn logger sends the refused record again for as long as it is refused.
                if (++tries >= kMaxTries && !faults_.Armed(Fault::Stubborn)) return;
                break;
            case Ack::kNone:
                if (++tries >= kMaxTries) return;
                break;
            case Ack::kCancel: return;
        }
    }
}

void AsciiResponder::Write(LoggerImage& img, WriteAck& acks) {
    static constexpr std::uint8_t kGo = 'u';
    port_.Write({&kGo, 1});
    Bytes data;
    std::string text;
    for (;;) {
        std::uint8_t b = 0;
        if (!port_.Read(b, ackTimeoutMs_)) return;        // the writer gave up: nothing is applied
        if (b != '\r' && b != '\n') acks.OnInput(port_);  // the next record has begun
        if (b == ':')
            text = ":";
        else if (!text.empty() && b != '\r' && b != '\n')
            text += static_cast<char>(b);
        if (text.size() < 3) continue;
        const int len = HexByte(text, 1);
        if (len < 0) {
            text.clear();  // no record: wait for the next ':'
            continue;
        }
        if (text.size() < 11 + 2 * static_cast<std::size_t>(len)) continue;
        std::optional<HexLine> rec = ParseHexRecord(text);
        text.clear();
        // A record lost on the line is neither answered nor taken.
        if (faults_.Fire(Fault::LostWrite)) continue;
        if (!rec || faults_.Fire(Fault::Nak)) {
            port_.Write({&kNak, 1});
            continue;
        }
        // The blocks are taken with the end record, before its acknowledgement goes out.
        if (rec->type == 1) img.ApplyBlocks(data);
        acks.Send(port_, {&kAck, 1}, [this](std::span<const std::uint8_t> ack) { port_.Write(ack); });
        if (rec->type == 1) return;
        if (rec->type != 0) continue;
        if (data.size() < rec->address + rec->data.size()) data.resize(rec->address + rec->data.size());
        std::copy(rec->data.begin(), rec->data.end(), data.begin() + rec->address);
    }
}

}  // namespace sim
