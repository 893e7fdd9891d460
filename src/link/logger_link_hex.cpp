// Intel HEX: the record list that is sent, the replies that are captured plainly or record by
// record with acknowledgements, and the small waiting states of those scripts.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "link/logger_link.h"
#include "platform/le_bytes.h"

using namespace link_bytes;

namespace {

constexpr int kRecordBytesMax = 32;
constexpr char kEndRecord[] = ":00000001FF";
static_assert(sizeof kEndRecord - 1 == kHexEndRecordLength);
// Below this baud rate (integer division) sending a record list extends the time-out by a tick.
constexpr int kSlowLineBaud = 946;
// Characters of a sent record that are not data pairs: ':', length, address, type, checksum
// (11), the extra byte's pair (2) and the CR of CR mode.
constexpr int kSentRecordOverhead = 13;
constexpr int kSentRecordOverheadCr = 14;
// The repeat-request record: ":03000000" 'A' low high; its byte sum before the checksum is
// 3 (the length) + 'A' (0x41) + low + high.
constexpr unsigned kRepeatRequestLetter = 'A';
constexpr unsigned kRepeatRequestSumBase = 3 + kRepeatRequestLetter;
static_assert(kRepeatRequestSumBase == 0x44);

void AppendHex(std::string& s, unsigned value, int digits) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    s += buf;
}

bool IsDataReplyLetter(std::uint8_t c) {
    static constexpr char kLetters[] = "HJLMhjlm";
    return c != 0 && std::memchr(kLetters, c, sizeof kLetters - 1) != nullptr;
}

// Fields of an Intel HEX record text starting at its ':'.
struct HexHeader {
    int length;
    std::uint16_t address;
    int type;  // low four bits of the type's second character
    int textLength;
};

HexHeader DecodeHeader(const std::uint8_t* t) {
    HexHeader h{};
    h.length = CHexPairDecoder::HexPairToByte(t[1], t[2]);
    h.address = static_cast<std::uint16_t>(CHexPairDecoder::HexPairToByte(t[3], t[4]) << 8 |
                                           CHexPairDecoder::HexPairToByte(t[5], t[6]));
    h.type = t[8] & 0x0F;
    h.textLength = 2 * h.length + 11;
    return h;
}

// The byte sum of every pair after the colon (length through checksum) is 0 and no character
// has bit 7 set. `out` receives the data bytes and the checksum byte.
bool RecordChecks(const std::uint8_t* t, int textLength, std::uint8_t* out) {
    std::uint8_t sum = 0;
    const int pairs = (textLength - 1) / 2;
    for (int i = 0; i < pairs; ++i) {
        const std::uint8_t hi = t[1 + 2 * i];
        const std::uint8_t lo = t[2 + 2 * i];
        if ((hi | lo) & 0x80) return false;
        const std::uint8_t b = CHexPairDecoder::HexPairToByte(hi, lo);
        sum = static_cast<std::uint8_t>(sum + b);
        if (out && i >= 4) out[i - 4] = b;
    }
    return sum == 0;
}

}  // namespace

void CLoggerLink::BuildHexRecords(const std::uint8_t* data, std::int32_t length, bool appendEnd,
                                  std::int16_t startAddress, std::uint8_t extraByte) {
    if (baud_ > 0) timeoutTicks_ += kSlowLineBaud / baud_;
    hex_.ClearRecords();
    std::uint16_t address = static_cast<std::uint16_t>(startAddress);
    for (std::int32_t off = 0; data && off < length; off += kRecordBytesMax) {
        const int n = std::min<std::int32_t>(kRecordBytesMax, length - off);
        const int ll = n + (extraByte ? 1 : 0);
        unsigned sum = static_cast<unsigned>(ll) + (address >> 8) + (address & 0xFF) + extraByte;
        std::string rec = ":";
        AppendHex(rec, static_cast<unsigned>(ll), 2);
        AppendHex(rec, address, 4);
        rec += "00";
        if (extraByte) AppendHex(rec, extraByte, 2);
        for (int i = 0; i < n; ++i) {
            AppendHex(rec, data[off + i], 2);
            sum += data[off + i];
        }
        AppendHex(rec, (0x100 - (sum & 0xFF)) & 0xFF, 2);
        if (crMode_) rec += '\r';
        hex_.records.push_back(std::move(rec));
        address = static_cast<std::uint16_t>(address + n);
    }
    if (appendEnd) hex_.records.push_back(std::string(kEndRecord) + (crMode_ ? "\r" : ""));
    // The logger's write replies are checked against the address from the first record on.
    hex_.writeAddress = startAddress;
}

void CLoggerLink::SendHexRecord() {
    if (hex_.current >= hex_.records.size()) {
        NextState();
        return;
    }
    ticksSinceProgress_ = 0;
    const std::string& rec = hex_.records[hex_.current];
    const bool lastIsEnd = hex_.current + 1 == hex_.records.size() &&
                           rec.size() == static_cast<std::size_t>(kHexEndRecordLength);
    if (lastIsEnd) {
        ackModeB_ = 0;
    } else {
        DrainInput();
    }
    WriteBytes(reinterpret_cast<const std::uint8_t*>(rec.data()), static_cast<int>(rec.size()), true);
    if (ackModeB_ == 1 || ackModeB_ == 2) {
        state_ = ackModeB_ == 1 ? STATE_AWAIT_RECORD_ACK : STATE_HEX_WRITE_REPLY;
        sentPending_ = true;
        AwaitSent();
    } else {
        AdvanceHexRecord();
    }
}

void CLoggerLink::AdvanceHexRecord() {
    ++hex_.current;
    if (hex_.current >= hex_.records.size()) NextState();
}

void CLoggerLink::AwaitRecordAck() {
    int decision = 0;  // 1 ACK, 2 NAK
    if (NextScriptState() == STATE_CAPTURE_HEX) {
        // One byte at a time, so that the reply after the acknowledgement stays unread.
        std::uint8_t b = 0;
        const std::int64_t since = ReadStart();
        while (decision == 0 && KeepReading(since) && ReadInput(&b, 1) == 1) {
            if (b == ackText_[0])
                decision = 1;
            else if (b == nakText_[0])
                decision = 2;
        }
    } else {
        // An ACK names no record: one next to a NAK may be a late copy of the ACK of the record
        // before, while a NAK only costs the record one more sending (a record carries its
        // address). So a NAK among what came decides; otherwise an ACK does.
        std::uint8_t buf[kReadChunkMax];
        const int n = ReadInput(buf, kReadChunkMax);
        for (int i = 0; i < n; ++i) {
            if (buf[i] == ackText_[0]) {
                if (decision == 0) decision = 1;
            } else if (buf[i] == nakText_[0]) {
                decision = 2;
            }
        }
    }
    if (decision == 1) {
        ticksSinceProgress_ = 0;
        retries_ = 0;
        ++hex_.current;
        if (hex_.current >= hex_.records.size()) {
            NextState();
        } else {
            SendHexRecord();
        }
    } else if (decision == 2) {
        ticksSinceProgress_ = 0;
        if (retries_ > 3) return;
        ++retries_;
        SendHexRecord();
    }
}

void CLoggerLink::SendAckText(bool ack) {
    WriteBytes(ack ? ackText_.data() : nakText_.data(), ack ? ackLength_ : nakLength_, false);
}

void CLoggerLink::SendRepeatRequest(std::int16_t address) {
    if (cancel_ || retries_ >= kRetryLimit) return;
    DrainInput();
    const auto a = static_cast<std::uint16_t>(address);
    const unsigned lo = a & 0xFF, hi = a >> 8;
    std::string rec = ":03000000";
    AppendHex(rec, kRepeatRequestLetter, 2);
    AppendHex(rec, lo, 2);
    AppendHex(rec, hi, 2);
    AppendHex(rec, (0x100 - ((kRepeatRequestSumBase + lo + hi) & 0xFF)) & 0xFF, 2);
    if (crMode_) rec += '\r';
    WriteBytes(reinterpret_cast<const std::uint8_t*>(rec.data()), static_cast<int>(rec.size()), false);
    ++retries_;
    ticksSinceProgress_ = 0;
}

bool CLoggerLink::StoreHexRecord(const std::uint8_t* text, int textLength) {
    const HexHeader h = DecodeHeader(text);
    std::span<std::uint8_t> rec(hex_.record);
    rec[0] = static_cast<std::uint8_t>(h.length);
    vt::le::PutI16(rec, 2, static_cast<std::int16_t>(h.address));
    vt::le::PutU16(rec, 4, static_cast<std::uint16_t>(h.type));
    // Data bytes and the checksum byte; the rest stays as earlier records left it.
    RecordChecks(text, textLength, hex_.record.data() + 6);
    rec[40] = 0;
    return CaptureWrite(decoded_, hex_.record.data(), hex_.record.size());
}

void CLoggerLink::ReadHexReplies() {
    bool got = std::exchange(keptAfterSent_, false);
    for (const std::int64_t since = ReadStart(); KeepReading(since) && ReadChunk(false, false) > 0;) {
        got = true;
        ticksSinceProgress_ = 0;
    }
    bool acknowledged = false, refused = false, dataReceived = false;
    for (;;) {
        if (!rx_.SkipTo(':')) break;
        if (rx_.Fill() < 9) break;
        const HexHeader h = DecodeHeader(rx_.Data());
        if (h.type > 2 || h.length > kHexRecordDataMax) {
            if (h.length > kHexRecordDataMax) result_ = LINK_CHECKSUM_ERROR;
            rx_.Consume(1);
            continue;
        }
        if (rx_.Fill() < h.textLength) break;
        if (h.address == 0 && h.type == 0) {
            std::uint8_t data[kHexRecordDataMax + 1] = {};
            if (!RecordChecks(rx_.Data(), h.textLength, data)) {
                result_ = LINK_CHECKSUM_ERROR;
            } else if (h.length >= 3 && data[0] == 'A' && state_ == STATE_HEX_WRITE_REPLY &&
                       hex_.CurrentRecord()) {
                const std::uint16_t reported = static_cast<std::uint16_t>(data[1] | data[2] << 8);
                const std::string& sent = *hex_.CurrentRecord();
                const int sentCount = (static_cast<int>(sent.size()) -
                                       (crMode_ ? kSentRecordOverheadCr : kSentRecordOverhead)) /
                                      2;
                const auto want = static_cast<std::uint16_t>(hex_.writeAddress + sentCount);
                if (reported == want) {
                    hex_.writeAddress = static_cast<std::int16_t>(want);
                    acknowledged = true;
                } else {
                    refused = true;
                }
            } else if (h.length >= 1 && IsDataReplyLetter(data[0]) &&
                       (state_ == STATE_HEX_REPLY || NextScriptState() == STATE_HEX_REPLY)) {
                if (!StoreHexRecord(rx_.Data(), h.textLength)) return;
                StepBar(LINK_COLOUR_RECEIVED);
                dataReceived = true;
            }
        }
        rx_.Consume(h.textLength);
    }
    if (!got) return;
    ticksSinceProgress_ = 0;
    DrainInput();
    if (acknowledged && !hex_.records.empty()) {
        retries_ = 0;
        ++hex_.current;
        if (hex_.current < hex_.records.size()) {
            SendHexRecord();
        } else {
            NextState();
        }
    } else if (refused && !hex_.records.empty()) {
        if (retries_ <= 3) {
            ++retries_;
            SendHexRecord();
        }
    } else if (dataReceived) {
        if (NextScriptState() == STATE_HEX_REPLY) ++index_;
        NextState();
    }
}

void CLoggerLink::CaptureHex() {
    static constexpr char kTail[] = "000001FF";  // what follows ":00" in the end record
    std::uint8_t buf[kReadChunkMax];
    bool ended = false;
    int n;
    const std::int64_t since = ReadStart();
    while (!ended && KeepReading(since) && (n = ReadInput(buf, kReadChunkMax)) > 0) {
        ticksSinceProgress_ = 0;
        int i = 0;
        for (; i < n; ++i) {
            const std::uint8_t b = buf[i];
            // A logger that sends one record for ever, or its reply again and again, would keep
            // the capture going: copies and restarts (from the first block, or from any record
            // already taken when the replay lost its first ones) are taken as often as the limit
            // allows, and the next ends the request.
            if (hex_.MatchStart(b)) {
                if (hex_.copiesInARow > kRetryLimit) {
                    result_ = LINK_DUPLICATE_BLOCK;
                    EndOnThisTick();
                    state_ = STATE_END;
                    return;
                }
                const std::uint8_t* t = hex_.startIn.data();
                const int length = HexPairToByte(t[1], t[2]);
                const auto address =
                    static_cast<std::uint16_t>(HexPairToByte(t[3], t[4]) << 8 | HexPairToByte(t[5], t[6]));
                // The end record (length 0) is no restart, whatever its address; a copy brings
                // nothing new.
                if (hex_.copiesInARow == 0 && length > 0) {
                    const bool back = hex_.starts > 1 &&
                                      (address == firstBlock_ || GoesBack(hex_.startsExpected, address,
                                                                          hex_.startsTaken, kHexAddressSpan));
                    if (back && !MayRestart()) return;
                    hex_.startsExpected = static_cast<std::uint16_t>(address + length);
                    hex_.startsTaken += length;
                }
            }
            if (b == ':') StepBar(LINK_COLOUR_RECEIVED);
            if (b == ':') {
                hex_.endMatch = 1;
            } else if (b == '0' && hex_.endMatch >= 1 && hex_.endMatch < 3) {
                ++hex_.endMatch;
            } else {
                hex_.endMatch = 0;
            }
            if (hex_.endMatch == 3) break;
        }
        if (hex_.endMatch != 3) {
            if (!CaptureWrite(raw_, buf, static_cast<std::size_t>(n))) return;
            continue;
        }
        // The end record has begun: keep what the chunk holds of it and complete the rest.
        int j = i + 1, k = 0;
        while (j < n && k < 8 && buf[j] == kTail[k]) ++j, ++k;
        if (!CaptureWrite(raw_, buf, static_cast<std::size_t>(j)) ||
            !CaptureWrite(raw_, kTail + k, static_cast<std::size_t>(8 - k)))
            return;
        ended = true;
    }
    if (!ended) return;
    NextState();
    ParseHexCapture();
}

void CLoggerLink::ParseHexCapture() {
    std::vector<std::uint8_t> all;
    if (!ReadWholeRaw(all)) return;
    const int size = static_cast<int>(all.size());
    int stored = 0;
    std::uint16_t expected = 0, previous = 0;
    int sinceTolerated = -1;
    int pos = 0;
    while (pos < size) {
        const auto* colon = static_cast<const std::uint8_t*>(
            std::memchr(all.data() + pos, ':', static_cast<std::size_t>(size - pos)));
        if (!colon) break;
        const int p = static_cast<int>(colon - all.data());
        if (p + 9 > size) break;
        HexHeader h = DecodeHeader(all.data() + p);
        std::uint8_t text[2 * 255 + 12];
        if (h.type == 1) {
            // The end record needs no more input: complete it in place.
            std::memcpy(text, all.data() + p, 9);
            text[9] = 'F';
            text[10] = 'F';
            h.textLength = 11;
            if (h.length != 0) {
                result_ = LINK_CHECKSUM_ERROR;
                pos = p + 1;
                continue;
            }
        } else if (h.type > 2) {
            pos = p + 1;
            continue;
        } else if (h.length > kHexRecordDataMax) {
            result_ = LINK_CHECKSUM_ERROR;
            pos = p + 1;
            continue;
        } else {
            if (p + h.textLength > size) break;
            std::memcpy(text, all.data() + p, static_cast<std::size_t>(h.textLength));
        }
        pos = p + h.textLength;
        if (sinceTolerated >= 0) ++sinceTolerated;
        if (stored > 0 && h.address != expected && h.address != firstBlock_ && h.type != 1) {
            if (h.address == previous) {
                result_ = LINK_DUPLICATE_BLOCK;
                continue;
            }
            if (bytesReceived_ != spec_.expectedTotal) {
                const bool lowMatches = (h.address & 0xFF) == (expected & 0xFF);
                if (lowMatches && (sinceTolerated < 0 || sinceTolerated > 9)) {
                    sinceTolerated = 0;
                } else {
                    result_ = LINK_SEQUENCE_ERROR;
                    continue;
                }
            }
        }
        if (!RecordChecks(text, h.textLength, nullptr)) {
            result_ = LINK_CHECKSUM_ERROR;
            continue;
        }
        ++stored;
        bytesReceived_ += h.length;
        if (!StoreHexRecord(text, h.textLength)) return;
        previous = h.address;
        expected = static_cast<std::uint16_t>(h.address + h.length);
    }
}

void CLoggerLink::CaptureHexWithAck() {
    bool got = false;
    for (const std::int64_t since = ReadStart(); KeepReading(since) && ReadChunk(false, false) > 0;) {
        got = true;
        if (!cancel_) ticksSinceProgress_ = 0;
    }
    if (got && rx_.frameStart >= 0 && FrameGuardExpired()) {
        EndOnThisTick();
        return;
    }
    const bool requests = ackMode_ == 2;
    // Refuses the record in hand; false once the record has been refused as often as the
    // limit allows (the request then ends with this result).
    auto refuse = [&](std::int16_t result) {
        result_ = result;
        if (!MayRefuseAgain()) return false;
        if (requests) {
            SendRepeatRequest(static_cast<std::int16_t>(hex_.expectedAddress));
        } else {
            SendAckText(false);
            ++retries_;
        }
        return true;
    };
    // Answers a copy of the record stored last (the logger missed its acknowledgement); false
    // once copies have come as often as the limit allows: a logger that resends for ever is
    // not acknowledged for ever.
    auto repeat = [&]() {
        result_ = LINK_DUPLICATE_BLOCK;
        if (!MayRefuseAgain()) return false;
        if (requests) {
            SendRepeatRequest(static_cast<std::int16_t>(hex_.expectedAddress));
        } else {
            SendAckText(true);
            ++retries_;
        }
        return true;
    };
    auto dropRecord = [&](int count) {
        rx_.Consume(count);
        rx_.frameStart = -1;
        hex_.endAckSent = false;
    };
    for (;;) {
        const int colon = rx_.Find(':');
        if (colon < 0) {
            rx_.Clear();
            break;
        }
        if (colon > 0) {
            rx_.Consume(colon);
            rx_.frameStart = -1;
            hex_.endAckSent = false;
        }
        if (rx_.frameStart < 0) {
            rx_.frameStart = 0;
            frameStartSec_ = NowSeconds();
        }
        if (rx_.Fill() < 9) break;
        HexHeader h = DecodeHeader(rx_.Data());
        if (h.type > 2) {
            dropRecord(1);
            continue;
        }
        if (h.length > kHexRecordDataMax) {
            const bool goOn = refuse(LINK_CHECKSUM_ERROR);
            dropRecord(1);
            if (!goOn) return;
            continue;
        }
        if (h.type == 1) {
            h.textLength = 2 * h.length + 11;
            if (!hex_.endAckSent && !requests) SendAckText(true);
            hex_.endAckSent = true;
        }
        const bool sequenceApplies = recordsAccepted_ > 0 && h.type != 1;
        // A record at the first block starts the block again, unless the record stored last
        // was there too: then it is a copy of that one, and a logger that sends it for ever
        // must not have it taken again and again.
        const bool restart =
            h.address == firstBlock_ && h.address != static_cast<std::uint16_t>(hex_.prevRecordAddress);
        // A data record that holds nothing does not move the reply on: one at the address of the
        // record stored last is a copy of that record, or a logger stuck on it would have it
        // taken again and again.
        const bool emptyCopy =
            h.type == 0 && h.length == 0 && h.address == static_cast<std::uint16_t>(hex_.prevRecordAddress);
        const bool outOfSequence = (h.address != hex_.expectedAddress || emptyCopy) && !restart;
        if (rx_.Fill() < h.textLength) {
            if (rx_.Fill() >= h.textLength - 2 && sequenceApplies && outOfSequence &&
                h.address == static_cast<std::uint16_t>(hex_.prevRecordAddress)) {
                const bool goOn = repeat();
                dropRecord(rx_.Fill());
                if (!goOn) return;
            }
            break;
        }
        if (h.type == 2) {
            if (!requests) SendAckText(true);
            recordsAccepted_ = 0;
            dropRecord(h.textLength);
            continue;
        }
        const bool restarting = sequenceApplies && h.address != hex_.expectedAddress && restart;
        if (sequenceApplies && outOfSequence) {
            if (h.address == static_cast<std::uint16_t>(hex_.prevRecordAddress)) {
                const bool goOn = repeat();
                dropRecord(h.textLength);
                if (!goOn) return;
                continue;
            }
            // A good record behind the expected one brings back what was taken: the reply going
            // back (a replay that lost its first records), however it is answered below. A
            // record spoilt on the line says nothing of where the logger is.
            if (GoesBack(hex_.expectedAddress, h.address, bytesReceived_, kHexAddressSpan) &&
                RecordChecks(rx_.Data(), h.textLength, nullptr) && !MayRestart()) {
                dropRecord(h.textLength);
                return;
            }
            if (bytesReceived_ == spec_.expectedTotal) {
                hex_.expectedAddress = h.address;
            } else {
                const bool goOn = refuse(LINK_SEQUENCE_ERROR);
                dropRecord(h.textLength);
                if (!goOn) return;
                continue;
            }
        }
        if (!RecordChecks(rx_.Data(), h.textLength, nullptr)) {
            const bool goOn = refuse(LINK_CHECKSUM_ERROR);
            dropRecord(h.textLength);
            if (!goOn) return;
            continue;
        }
        if (restarting && !MayRestart()) {
            dropRecord(h.textLength);
            return;
        }
        retries_ = 0;
        const bool moreFollows = rx_.Find(':', h.textLength) >= 0;
        if (!moreFollows || h.type == 1) {
            if (requests) {
                SendRepeatRequest(static_cast<std::int16_t>(h.address + h.length - 1));
            } else {
                SendAckText(true);
            }
            if (h.type != 1 || result_ == LINK_DUPLICATE_BLOCK) result_ = LINK_OK;
        }
        ++recordsAccepted_;
        bytesReceived_ += h.length;
        if (!StoreHexRecord(rx_.Data(), h.textLength)) return;
        hex_.prevRecordAddress = static_cast<std::int16_t>(h.address);
        hex_.expectedAddress = static_cast<std::uint16_t>(h.address + h.length - (requests ? 1 : 0));
        StepBar(LINK_COLOUR_RECEIVED);
        dropRecord(h.textLength);
        if (h.type == 1) {
            DrainInput();
            NextState();
            return;
        }
    }
}

void CLoggerLink::AwaitTerminator() {
    std::uint8_t buf[kReadChunkMax];
    bool any = false, found = false;
    int n;
    const std::int64_t since = ReadStart();
    while (!found && KeepReading(since) && (n = ReadBytes(buf, kReadChunkMax, false, false)) > 0) {
        any = true;
        ticksSinceProgress_ = 0;
        found = std::memchr(buf, spec_.terminator, static_cast<std::size_t>(n)) != nullptr;
    }
    if (found) {
        StepBar(LINK_COLOUR_RECEIVED);
        result_ = LINK_OK;
        NextState();
    } else if (any) {
        result_ = LINK_NO_TERMINATOR;
    }
}

void CLoggerLink::SendDataChunk() {
    ticksSinceProgress_ = 0;
    const auto remaining = static_cast<std::int32_t>(pending_.size()) - pendingPos_;
    if (remaining > 0) {
        const int n = std::min(20, remaining);
        pendingPos_ += WriteBytes(pending_.data() + pendingPos_, n, true);
    }
    if (pendingPos_ < static_cast<std::int32_t>(pending_.size())) return;
    if (state_ == STATE_SEND_DATA_THEN_ACK) {
        state_ = STATE_AWAIT_ACK;
        sentPending_ = true;
        AwaitSent();
    } else {
        NextState();
    }
}

void CLoggerLink::AwaitAck() {
    std::uint8_t buf[kReadChunkMax];
    int decision = 0;  // 1 ACK, 2 NAK
    int n;
    const std::int64_t since = ReadStart();
    // As for a record: an ACK names no write and may be a late copy of an earlier one, while a
    // NAK only costs the write one more sending. So a NAK among what came at once decides;
    // otherwise an ACK does. A later ACK, on another tick, still ends the write well.
    while (KeepReading(since) && (n = ReadInput(buf, kReadChunkMax)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (buf[i] == ackText_[0]) {
                if (decision == 0) decision = 1;
            } else if (buf[i] == nakText_[0]) {
                decision = 2;
            }
        }
    }
    if (decision == 1) {
        ticksSinceProgress_ = 0;
        result_ = LINK_OK;
        NextState();
    } else if (decision == 2) {
        ticksSinceProgress_ = 0;
        result_ = LINK_NAK;
    }
}
