// The reply of the escaped memory protocol: LF, the reply code, the escaped payload and check
// byte, CR.
#include <cstring>

#include "link/logger_link.h"

using namespace link_bytes;

namespace {

constexpr std::uint8_t kMemoryReplyCodeOffset = 0x80;  // reply code = command byte + this

}  // namespace

void CLoggerLink::ReadMemoryReply() {
    if (busy_) return;
    busy_ = true;
    bool got = false;
    for (const std::int64_t since = ReadStart(); KeepReading(since) && ReadChunk(false, false) > 0;)
        got = true;
    if (got) {
        if (FrameGuardExpired()) {
            EndOnThisTick();
            busy_ = false;
            return;
        }
        if (!cancel_) ticksSinceProgress_ = 0;
    }
    const std::uint8_t code = static_cast<std::uint8_t>(memory_.expectedCode + kMemoryReplyCodeOffset);
    for (;;) {
        if (!memory_.headerSeen) {
            if (!rx_.SkipTo(kLf)) break;
            int after = rx_.Fill() - 1;
            if (after > 0 && rx_[rx_.Fill() - 1] == kEsc) --after;
            if (after < 2) break;
            if (rx_[1] != code) {
                rx_.Consume(1);
                continue;
            }
            memory_.headerSeen = true;
            if (!memory_.strayDropped) frameStartSec_ = NowSeconds();
            ticksSinceProgress_ = 0;
        }
        const int end = rx_.Find(kCr, 2);
        if (end < 0) {
            if (rx_.Room() <= 0) {  // no end in a full buffer: not a frame
                rx_.Clear();
                memory_.headerSeen = false;
            }
            break;
        }
        // Unescape the code, payload and check byte in place.
        int m = 0;
        for (int i = 1; i < end; ++i) {
            std::uint8_t b = rx_[i];
            if (b == kEsc) {
                if (i + 1 >= end) break;
                b = static_cast<std::uint8_t>(~rx_[++i]);
            }
            rx_[m++] = b;
        }
        std::uint8_t sum = 0;
        for (int i = 0; i + 1 < m; ++i) sum = static_cast<std::uint8_t>(sum + rx_[i]);
        const bool good = m >= 2 && static_cast<std::uint8_t>(-sum) == rx_[m - 1];
        const int payload = m - 2;
        if (good && spec_.expectedTotal > 0 && payload != spec_.expectedTotal + kMemoryReadPayloadOverhead) {
            // A read reply names neither its address nor its part, and no two parts of a read ask
            // for the same length: a good frame of another length answers another part (a late
            // copy of an earlier reply). It is dropped, and this part's own reply is waited for
            // behind it.
            rx_.Consume(end + 1);
            memory_.headerSeen = false;
            memory_.strayDropped = true;
            continue;
        }
        StepBar(LINK_COLOUR_RECEIVED);
        RestoreTimeout();
        // A write's reply ends the write whatever its payload: what it holds no description of
        // the protocol names (loggers send one status byte, nothing, or a read reply's leading
        // and trailing bytes), and every write is read back, which finds one the logger did not
        // take.
        if (!good) {
            result_ = LINK_CHECKSUM_ERROR;
        } else {
            retries_ = 0;
            result_ = LINK_OK;
            CaptureWrite(decoded_, rx_.Data() + 1, static_cast<std::size_t>(payload));
        }
        rx_.Clear();
        memory_.headerSeen = false;
        DrainInput();
        busy_ = false;
        NextState();
        return;
    }
    busy_ = false;
}
