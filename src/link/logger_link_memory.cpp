// The reply of the escaped memory protocol: LF, the reply code, the escaped payload and check
// byte, CR.
#include <cstring>

#include "link/logger_link.h"

using namespace link_bytes;

void CLoggerLink::ReadMemoryReply() {
    if (busy_) return;
    busy_ = 1;
    bool got = false;
    for (const std::int64_t since = ReadStart(); KeepReading(since) && ReadChunk(false, false) > 0;)
        got = true;
    if (got) {
        if (FrameGuardExpired()) {
            EndOnThisTick();
            busy_ = 0;
            return;
        }
        if (!cancel_) ticksSinceProgress_ = 0;
    }
    const std::uint8_t code = static_cast<std::uint8_t>(expectedMemoryCode_ + 0x80);
    for (;;) {
        if (!headerSeen_) {
            const auto* lf = static_cast<const std::uint8_t*>(
                std::memchr(rx_.data(), kLf, static_cast<std::size_t>(rxFill_)));
            if (!lf) {
                rxFill_ = 0;
                break;
            }
            ConsumeReceived(static_cast<int>(lf - rx_.data()));
            int after = rxFill_ - 1;
            if (after > 0 && rx_[static_cast<std::size_t>(rxFill_ - 1)] == kEsc) --after;
            if (after < 2) break;
            if (rx_[1] != code) {
                ConsumeReceived(1);
                continue;
            }
            headerSeen_ = 1;
            frameStartSec_ = NowSeconds();
            ticksSinceProgress_ = 0;
        }
        const auto* cr = static_cast<const std::uint8_t*>(
            std::memchr(rx_.data() + 2, kCr, static_cast<std::size_t>(rxFill_ - 2)));
        if (!cr) {
            if (rxFill_ >= kReceiveBufferSize) {  // no end in a full buffer: not a frame
                rxFill_ = 0;
                headerSeen_ = 0;
            }
            break;
        }
        const int end = static_cast<int>(cr - rx_.data());
        // Unescape the code, payload and check byte in place.
        int m = 0;
        for (int i = 1; i < end; ++i) {
            std::uint8_t b = rx_[static_cast<std::size_t>(i)];
            if (b == kEsc) {
                if (i + 1 >= end) break;
                b = static_cast<std::uint8_t>(~rx_[static_cast<std::size_t>(++i)]);
            }
            rx_[static_cast<std::size_t>(m++)] = b;
        }
        StepProgress(4);
        RestoreTimeout();
        std::uint8_t sum = 0;
        for (int i = 0; i + 1 < m; ++i)
            sum = static_cast<std::uint8_t>(sum + rx_[static_cast<std::size_t>(i)]);
        if (m >= 2 && static_cast<std::uint8_t>(-sum) == rx_[static_cast<std::size_t>(m - 1)]) {
            decoded_.Write(rx_.data() + 1, static_cast<std::size_t>(m - 2));
            retries_ = 0;
            result_ = LINK_OK;
        } else {
            result_ = LINK_CHECKSUM_ERROR;
        }
        rxFill_ = 0;
        headerSeen_ = 0;
        DrainInput();
        busy_ = 0;
        NextState();
        return;
    }
    busy_ = 0;
}
