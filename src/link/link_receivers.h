// The receive state of each protocol the link engine speaks, one small object per protocol,
// owned by the engine. Each holds only what its states keep from one read to the next; the
// engine's handlers (one file per protocol) read the port and decide.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "link/link_request.h"

// The bytes read and not yet used, and where the frame being parsed started.
class ReceiveBuffer {
public:
    ReceiveBuffer() : bytes_(kReceiveBufferSize, 0) {}

    std::uint8_t* Data() { return bytes_.data(); }
    const std::uint8_t* Data() const { return bytes_.data(); }
    std::uint8_t& operator[](int i) { return bytes_[static_cast<std::size_t>(i)]; }
    std::uint8_t operator[](int i) const { return bytes_[static_cast<std::size_t>(i)]; }
    int Fill() const { return fill_; }
    int Room() const { return kReceiveBufferSize - fill_; }
    std::uint8_t* End() { return bytes_.data() + fill_; }
    void Grow(int n) { fill_ = std::clamp(fill_ + n, 0, kReceiveBufferSize); }
    void SetFill(int n) { fill_ = std::clamp(n, 0, kReceiveBufferSize); }
    void Clear() { fill_ = 0; }
    // Removes the first `count` bytes.
    void Consume(int count) {
        count = std::clamp(count, 0, fill_);
        std::memmove(bytes_.data(), bytes_.data() + count, static_cast<std::size_t>(fill_ - count));
        fill_ -= count;
    }
    // The offset of the first `b` at or after `from`, or -1.
    int Find(std::uint8_t b, int from = 0) const {
        if (from >= fill_) return -1;
        const void* p = std::memchr(bytes_.data() + from, b, static_cast<std::size_t>(fill_ - from));
        return p ? static_cast<int>(static_cast<const std::uint8_t*>(p) - bytes_.data()) : -1;
    }
    // Drops what comes before the first `b`; false (and empty) when there is none.
    bool SkipTo(std::uint8_t b) {
        const int at = Find(b);
        if (at < 0) {
            fill_ = 0;
            return false;
        }
        Consume(at);
        return true;
    }

    std::int32_t frameStart = -1;  // -1: no frame begun

private:
    std::vector<std::uint8_t> bytes_;
    int fill_ = 0;
};

// Intel HEX: the record list being sent and the state of the captures.
struct HexReceiver {
    // Sending.
    std::vector<std::string> records;
    std::size_t current = 0;
    std::int16_t writeAddress = 0;  // the running address the logger's 'A' replies confirm
    // Capturing.
    std::uint8_t endMatch = 0;  // characters of ":00" seen by the plain capture
    bool endAckSent = false;    // the end record was acknowledged on its type
    std::uint16_t expectedAddress = 0;
    std::int16_t prevRecordAddress = 0;
    std::array<std::uint8_t, kHexCaptureRecordSize> record{};
    // The plain capture's watch for a record sent again and again, and for the reply going
    // back: the start (':', length and address) of the record coming in and of the one before
    // it, how many copies of that one have come in a row, how many starts came, and the address
    // after the last record begun with the data bytes the records begun so far announced.
    static constexpr std::size_t kRecordStart = 7;  // ":LLAAAA"
    std::array<std::uint8_t, kRecordStart> startIn{}, startBefore{};
    std::size_t startInLength = 0;  // 0: no record begun
    int copiesInARow = 0;
    int starts = 0;
    std::uint16_t startsExpected = 0;
    std::int64_t startsTaken = 0;

    void ClearRecords() {
        records.clear();
        current = 0;
    }
    void ResetCapture() {
        endMatch = 0;
        endAckSent = false;
        expectedAddress = 0;
        startInLength = 0;
        startBefore.fill(0);
        copiesInARow = 0;
        starts = 0;
        startsExpected = 0;
        startsTaken = 0;
    }
    const std::string* CurrentRecord() const {
        return records.empty() ? nullptr : &records[std::min(current, records.size() - 1)];
    }
    // Feeds one received byte to the watch for the end record's ":00"; true once it is seen.
    bool MatchEnd(std::uint8_t b) {
        if (b == ':')
            endMatch = 1;
        else if (b == '0' && endMatch >= 1 && endMatch < 3)
            ++endMatch;
        else
            endMatch = 0;
        return endMatch == 3;
    }
    // Feeds one received byte to the watch for copies; true when it completes the start of a
    // record (then copiesInARow tells whether it has the length and address of the record
    // before it).
    bool MatchStart(std::uint8_t b) {
        if (b == ':') {
            startIn[0] = b;
            startInLength = 1;
            return false;
        }
        if (startInLength == 0 || startInLength >= kRecordStart) return false;
        startIn[startInLength++] = b;
        if (startInLength < kRecordStart) return false;
        copiesInARow = startIn == startBefore ? copiesInARow + 1 : 0;
        startBefore = startIn;
        ++starts;
        return true;
    }
};

// Binary blocks: the escape that may end one read, the record being assembled and the
// previous block's address.
struct BlockReceiver {
    bool dlePending = false;
    std::uint32_t prevBlockAddress = 0xFFFFFFFFu;
    std::int32_t cancelAcks = 0;  // acknowledgements sent since a cancel
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(kBlockRecordLong, 0);

    // Replaces each DLE pair from `from` on by the byte it stands for, in place, also across
    // two reads.
    void Unescape(ReceiveBuffer& rx, int from) {
        int out = from;
        for (int i = from; i < rx.Fill(); ++i) {
            const std::uint8_t b = rx[i];
            if (dlePending && b == link_bytes::kSyn) {
                // No escape ends in SYN: the DLE was noise and the SYN starts a frame.
                rx[out++] = b;
                dlePending = false;
            } else if (dlePending) {
                rx[out++] = static_cast<std::uint8_t>(b - 0x20);
                dlePending = false;
            } else if (b == link_bytes::kDle) {
                dlePending = true;
            } else {
                rx[out++] = b;
            }
        }
        rx.SetFill(out);
    }
};

// Escaped memory frames: the reply code awaited and whether its header has been seen.
struct MemoryReceiver {
    std::uint8_t expectedCode = 0;  // the command byte; the reply code is this + 0x80
    bool headerSeen = false;
    // A good frame of another length was dropped in this request: later frames keep the
    // first one's start time, so stray copies never hold the request past its frame guard.
    bool strayDropped = false;
};

// Modem results: the line being read, the result recognised, and the part of the command's
// echo still to come, which is skipped once.
struct ModemReceiver {
    std::vector<std::uint8_t> text = std::vector<std::uint8_t>(kTextBufferSize, 0);
    std::int16_t textIndex = -1;
    std::int8_t resultIndex = -1;
    bool resent = false;          // the command has been sent once more
    std::int32_t noResponse = 0;  // requests that ended without any result
    // The echo still to come is the command's bytes from echoNext up to echoEnd.
    std::int32_t echoNext = 0;
    std::int32_t echoEnd = 0;
    // The modem's last answer was a CONNECT: it passes what it gets on to the far end until an
    // escape, a hang-up or a reset brings it back to its commands.
    bool online = false;
    // The escape that runs (0: none) goes out at most kEscapeTries times while the modem was on
    // line and has not answered one of them with its OK.
    std::int32_t escapeTries = 0;
    bool escapeHeard = false;

    // Forgets the answer read so far, before a command is sent or sent again.
    void Forget() {
        textIndex = -1;
        resultIndex = -1;
        echoNext = 0;
        echoEnd = 0;
    }
};

// PAD service lines: the line read so far (7-bit characters, without CR and LF).
struct PadReceiver {
    std::string line;  // at most kTextBufferSize - 1 characters
};
