// The binary block protocol: frames framed by SYN with two check bytes and DLE escaping, the
// single reply before a download, the download itself, acknowledgement and status frames, and
// the block-write frame.
#include <algorithm>
#include <cstring>

#include "link/logger_link.h"
#include "platform/le_bytes.h"

using namespace link_bytes;

namespace {

constexpr std::uint8_t kKindShort = 0, kKindEnd = 1, kKindAck = 3, kKindStatus = 4, kKindStatusBlock = 5,
                       kKindMedium = 64, kKindLong = 128;
constexpr int kFrameHeadEnd = 11;              // where the payload of a block-write frame starts
constexpr std::uint8_t kStatusDownload = 'D';  // the status that starts the blocks of a download
constexpr int kCancelAcksBeforeEnd = 3;        // acknowledgements after a cancel before the end

bool NeedsEscape(std::uint8_t b) {
    return b == kEot || b == kCr || b == kDle || b == kSyn;
}

void PutEscaped(std::vector<std::uint8_t>& out, std::uint8_t b) {
    if (NeedsEscape(b)) {
        out.push_back(kDle);
        out.push_back(static_cast<std::uint8_t>(b + 0x20));
    } else {
        out.push_back(b);
    }
}

int LengthBytes(std::uint8_t kind) {
    return kind == kKindMedium ? 2 : kind == kKindLong ? 3 : 1;
}

bool IsReceivedKind(std::uint8_t kind) {
    return kind == kKindShort || kind == kKindEnd || kind == kKindStatusBlock || kind == kKindMedium ||
           kind == kKindLong;
}

bool IsDataKind(std::uint8_t kind) {
    return kind == kKindShort || kind == kKindMedium || kind == kKindLong;
}

}  // namespace

void CLoggerLink::CheckBytes(const std::uint8_t* bytes, std::int32_t length, std::uint8_t* check1,
                             std::uint8_t* check2, bool unescape) {
    std::uint8_t sum = 0, total = 0;
    for (std::int32_t i = 0; i < length; ++i) {
        std::uint8_t b = bytes[i];
        if (unescape && b == kDle && i + 1 < length) b = static_cast<std::uint8_t>(bytes[++i] - 0x20);
        sum = static_cast<std::uint8_t>(sum + b);
        total = static_cast<std::uint8_t>(total + sum);
    }
    *check1 = static_cast<std::uint8_t>(-(sum + total));
    *check2 = total;
}

int CLoggerLink::BeginBinaryFrame(std::vector<std::uint8_t>& frame, std::int32_t size) {
    frame.assign(static_cast<std::size_t>(std::max(size, kFrameHeadEnd)), 0);
    return kFrameHeadEnd;
}

bool CLoggerLink::AppendStuffedBytes(std::vector<std::uint8_t>& frame, std::int32_t* pos,
                                     const std::uint8_t* data, std::int32_t length,
                                     std::int32_t* payloadCount) {
    std::vector<std::uint8_t> escaped;
    for (std::int32_t i = 0; i < length; ++i) PutEscaped(escaped, data[i]);
    if (*pos < 0 || static_cast<std::size_t>(*pos) + escaped.size() > frame.size()) return false;
    std::copy(escaped.begin(), escaped.end(), frame.begin() + *pos);
    *pos += static_cast<std::int32_t>(escaped.size());
    *payloadCount += length;
    return true;
}

bool CLoggerLink::FinishBinaryFrame(std::vector<std::uint8_t>& frame, std::int32_t pos,
                                    std::int32_t payloadCount, std::int32_t* start, std::int32_t* length,
                                    bool tenPads) {
    const int pads = tenPads ? 10 : 1;
    std::vector<std::uint8_t> count;
    const std::int32_t total = payloadCount + pads;
    for (int i = 0; i < 3; ++i) PutEscaped(count, static_cast<std::uint8_t>(total >> (8 * i)));
    const int head = 5 + static_cast<int>(count.size());  // SYN, kind, three address bytes, count
    const int first = kFrameHeadEnd - head;
    if (pos < kFrameHeadEnd || first < 0) return false;
    // Pads, two escaped check bytes (4 at most) and EOT CR must fit.
    if (static_cast<std::size_t>(pos) + static_cast<std::size_t>(pads) + 6 > frame.size()) return false;
    std::fill_n(frame.begin() + pos, pads, static_cast<std::uint8_t>('_'));
    pos += pads;
    std::size_t p = static_cast<std::size_t>(first);
    frame[p++] = kSyn;
    frame[p++] = kKindLong;
    frame[p++] = 0;
    frame[p++] = 0;
    frame[p++] = 0;
    for (std::uint8_t b : count) frame[p++] = b;
    std::uint8_t c1 = 0, c2 = 0;
    CheckBytes(frame.data() + first + 1, pos - first - 1, &c1, &c2, true);
    std::vector<std::uint8_t> tail;
    PutEscaped(tail, c1);
    PutEscaped(tail, c2);
    tail.push_back(kEot);
    tail.push_back(kCr);
    std::copy(tail.begin(), tail.end(), frame.begin() + pos);
    pos += static_cast<std::int32_t>(tail.size());
    *start = first;
    *length = pos - first;
    return true;
}

namespace {

// SYN, kind, 24-bit address, length 1, one status byte, check bytes; escaped from the kind on.
std::vector<std::uint8_t> ControlFrame(std::uint8_t kind, std::uint32_t address, std::uint8_t status) {
    const std::uint8_t body[] = {kind,
                                 static_cast<std::uint8_t>(address),
                                 static_cast<std::uint8_t>(address >> 8),
                                 static_cast<std::uint8_t>(address >> 16),
                                 1,
                                 status};
    std::uint8_t c1 = 0, c2 = 0;
    CLoggerLink::CheckBytes(body, sizeof body, &c1, &c2, false);
    std::vector<std::uint8_t> frame{kSyn};
    for (std::uint8_t b : body) PutEscaped(frame, b);
    PutEscaped(frame, c1);
    PutEscaped(frame, c2);
    return frame;
}

}  // namespace

void CLoggerLink::SendBlockAck(std::uint8_t status, std::uint32_t address) {
    if (retries_ >= kRetryLimit) return;
    ++retries_;
    if (cancel_) status = kNak;
    const std::vector<std::uint8_t> frame = ControlFrame(kKindAck, address, status);
    static constexpr std::uint8_t kEnd[] = {kEot, kCr};
    DrainInput();
    WriteBytes(frame.data(), static_cast<std::int32_t>(frame.size()), false);
    DrainInput();
    WriteBytes(kEnd, 2, false);
    if (!cancel_) {
        ticksSinceProgress_ = 0;
    } else if (++block_.cancelAcks >= kCancelAcksBeforeEnd) {
        EndOnThisTick();
    }
}

void CLoggerLink::SendBlockStatus(std::uint8_t status) {
    if (cancel_ || retries_ >= kRetryLimit) return;
    ++retries_;
    const std::vector<std::uint8_t> frame = ControlFrame(kKindStatus, 0, status);
    static constexpr std::uint8_t kEnd[] = {kEot, kCr};
    DrainInput();
    WriteBytes(frame.data(), static_cast<std::int32_t>(frame.size()), false);
    DrainInput();
    WriteBytes(kEnd, 2, false);
    ticksSinceProgress_ = 0;
}

bool CLoggerLink::ReadUnescaped() {
    bool got = false;
    const std::int64_t since = ReadStart();
    for (int from = rx_.Fill(); KeepReading(since) && ReadChunk(false, false) > 0; from = rx_.Fill()) {
        got = true;
        block_.Unescape(rx_, from);
    }
    if (got && !cancel_) ticksSinceProgress_ = 0;
    return got;
}

// Finds the frame at the front of the receive buffer (unescaped): true with its length when it
// is complete, false when more input is needed. A frame whose length cannot be a block's is
// refused like a bad one and the search goes on after its SYN.
bool CLoggerLink::FindBinaryFrame(int* frameLength) {
    for (;;) {
        const int syn = rx_.Find(kSyn);
        if (syn < 0) {
            rx_.Clear();
            rx_.frameStart = -1;
            return false;
        }
        if (syn > 0) {
            rx_.Consume(syn);
            rx_.frameStart = -1;
        }
        if (rx_.Fill() < 2) return false;
        const std::uint8_t kind = rx_[1];
        if (!IsReceivedKind(kind)) {
            rx_.Consume(1);
            rx_.frameStart = -1;
            continue;
        }
        if (rx_.frameStart < 0) {
            rx_.frameStart = 0;
            frameStartSec_ = NowSeconds();
        }
        const int head = 5 + LengthBytes(kind);
        if (rx_.Fill() < head) return false;
        std::uint32_t length = 0;
        for (int i = 0; i < LengthBytes(kind); ++i)
            length |= static_cast<std::uint32_t>(rx_[5 + i]) << (8 * i);
        if (length > static_cast<std::uint32_t>(kBlockDataMax)) {
            result_ = LINK_CHECKSUM_ERROR;
            if (!RefuseBlock(vt::le::U32(block_.record, 1))) return false;
            rx_.Consume(1);
            rx_.frameStart = -1;
            continue;
        }
        const int total = head + static_cast<int>(length) + 2;
        if (rx_.Fill() < total) return false;
        *frameLength = total;
        return true;
    }
}

// Takes the complete frame at the front of the buffer into the block record. True when the
// frame was good.
bool CLoggerLink::AcceptBinaryFrame(int frameLength, bool singleReply) {
    std::span<std::uint8_t> rec(block_.record);
    const std::uint8_t kind = rx_[1];
    const std::uint32_t received = rx_[2] | rx_[3] << 8 | static_cast<std::uint32_t>(rx_[4]) << 16;
    const int head = 5 + LengthBytes(kind);
    const std::uint32_t length = static_cast<std::uint32_t>(frameLength - head - 2);
    const bool acks = ackModeB_ == 1;
    std::uint32_t address = vt::le::U32(rec, 1);
    bool restarting = false;  // a block at the first block after others: the reply again

    // The end block names the address after the last data byte: one past a gap means blocks
    // were lost on the way, and it is held to the same rules as a data block.
    if (!singleReply && (IsDataKind(kind) || kind == kKindEnd)) {
        const std::uint32_t expected = address;
        if (((expected ^ received) & 0xFFFFFF) == 0 || recordsAccepted_ < 2 || expected == 12) {
            address = received;
        } else if (received == block_.prevBlockAddress) {
            // A copy of the block stored last (the logger missed its acknowledgement) is
            // acknowledged again, as often as the limit allows: a logger that sends it for ever
            // ends the request instead of keeping it alive.
            result_ = LINK_DUPLICATE_BLOCK;
            if (!MayRefuseAgain()) return false;
            if (acks)
                SendBlockAck(kAck, expected);
            else
                ++retries_;
            return false;
        } else if (bytesReceived_ != spec_.expectedTotal && received != firstBlock_) {
            result_ = LINK_SEQUENCE_ERROR;
            RefuseBlock(expected);
            return false;
        } else {
            restarting = received == firstBlock_;
            address = expected;
        }
    }
    rec[0] = kind;
    vt::le::PutU32(rec, 1, address);
    vt::le::PutU32(rec, 5, length);
    std::memcpy(rec.data() + 9, rx_.Data() + head, length);
    std::uint8_t c1 = 0, c2 = 0;
    CheckBytes(rx_.Data() + 1, frameLength - 3, &c1, &c2, false);
    if (c1 != rx_[frameLength - 2] || c2 != rx_[frameLength - 1]) {
        result_ = LINK_CHECKSUM_ERROR;
        RefuseBlock(address);
        return false;
    }
    if (restarting && !MayRestart()) return false;
    retries_ = 0;
    if (singleReply) return true;
    if (acks) SendBlockAck(kAck, address + length);
    if (kind != kKindEnd || result_ == LINK_DUPLICATE_BLOCK) result_ = LINK_OK;
    if (kind == kKindStatusBlock) {
        recordsAccepted_ = 0;
    } else {
        ++recordsAccepted_;
    }
    bytesReceived_ += static_cast<std::int32_t>(length);
    const bool longRecord = kind == kKindMedium || kind == kKindLong;
    if (!CaptureWrite(decoded_, rec.data(),
                      static_cast<std::size_t>(longRecord ? kBlockRecordLong : kBlockRecordShort)))
        return false;
    if (kind != kKindStatusBlock) {
        block_.prevBlockAddress = address;
        vt::le::PutU32(rec, 1, address + length);
    }
    StepBar(LINK_COLOUR_RECEIVED);
    return true;
}

void CLoggerLink::ReadBinaryReply() {
    ReadUnescaped();
    int frameLength = 0;
    for (;;) {
        if (!FindBinaryFrame(&frameLength)) return;
        const bool good = AcceptBinaryFrame(frameLength, true);
        const int head = 5 + LengthBytes(rx_[1]);
        const int length = frameLength - head - 2;
        const std::uint8_t waitSeconds = length >= 5 ? rx_[head + 4] : 0;
        rx_.Consume(frameLength);
        rx_.frameStart = -1;
        if (state_ == STATE_END) return;  // refused as often as allowed
        if (!good) continue;
        // The logger announces in its reply how much longer it needs before the first block.
        savedTimeout_ = timeoutTicks_;
        timeoutTicks_ += waitSeconds * (1000 / tickMs_);
        timeoutExtended_ = true;
        SendBlockStatus(kStatusDownload);
        result_ = LINK_OK;
        recordsAccepted_ = 0;
        StepBar(LINK_COLOUR_RECEIVED);
        NextState();
        return;
    }
}

void CLoggerLink::ReadBinaryBlocks() {
    if (busy_) return;
    busy_ = true;
    const bool got = ReadUnescaped();
    if (got && rx_.frameStart >= 0 && FrameGuardExpired()) {
        EndOnThisTick();
        busy_ = false;
        return;
    }
    int frameLength = 0;
    for (;;) {
        if (!FindBinaryFrame(&frameLength)) break;
        RestoreTimeout();
        const bool endBlock = rx_[1] == kKindEnd;
        const bool good = AcceptBinaryFrame(frameLength, false);
        rx_.Consume(frameLength);
        rx_.frameStart = -1;
        if (state_ == STATE_END || captureFailed_) break;  // refused as often as allowed
        if (good && endBlock) {
            DrainInput();
            busy_ = false;
            NextState();
            return;
        }
        if (ackModeB_ == 1) break;  // one frame a tick while each is acknowledged
    }
    busy_ = false;
}

// Answers a bad block with NAK (when blocks are acknowledged, the logger sends it again);
// false once it has been refused as often as the limit allows: the request then ends with the
// result it holds.
bool CLoggerLink::RefuseBlock(std::uint32_t address) {
    if (ackModeB_ != 1) return true;
    if (!MayRefuseAgain()) return false;
    SendBlockAck(kNak, address);
    return true;
}
