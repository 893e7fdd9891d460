// The answer to what the link has just sent: a state that takes it waits for the link's last
// byte to leave the port, and drops what comes meanwhile.
#include <algorithm>
#include <array>
#include <cstring>

#include "link/logger_link.h"

namespace {

// The states that send, and those that take the answer to what was sent.
constexpr std::array<std::uint8_t, 4> kSendStates = {STATE_SEND_COMMAND, STATE_SEND_HEX_RECORDS,
                                                     STATE_SEND_DATA, STATE_SEND_DATA_THEN_ACK};
constexpr std::array<std::uint8_t, 5> kAnswerStates = {
    STATE_MEMORY_REPLY, STATE_AWAIT_RECORD_ACK, STATE_HEX_WRITE_REPLY, STATE_HEX_REPLY, STATE_AWAIT_ACK};
constexpr std::int64_t kBitsPerByte = 10;  // start bit, eight data bits, stop bit

}  // namespace

bool CLoggerLink::TakesAnswerTo(std::uint8_t from, std::uint8_t to) {
    return std::find(kSendStates.begin(), kSendStates.end(), from) != kSendStates.end() &&
           std::find(kAnswerStates.begin(), kAnswerStates.end(), to) != kAnswerStates.end();
}

bool CLoggerLink::AwaitSent() {
    const std::int64_t since = ClockRef().MonotonicMillis();
    bool kept = false;
    for (int pending = port_->OutputPending(); pending > 0;) {
        // Read first, then ask: what a read brought while bytes were still to go came before
        // the last one left.
        const std::int64_t readAt = ClockRef().MonotonicMillis();
        const int got = ReadChunk(false, false);
        pending = port_->OutputPending();
        if (pending <= 0) {
            kept = got > 0;
            break;
        }
        rx_.Clear();
        const std::int64_t used = ClockRef().MonotonicMillis() - since;
        if (got > 0) {
            if (used < kSentWaitMaxMs) continue;
            return false;
        }
        // Nothing came: look again while the rest goes out soon; a longer rest is looked at
        // again on the next tick. A port whose read waits for a first byte (a real one) has let
        // the time pass already; after one that answers at once, the link waits a byte's time.
        const std::int64_t baud = std::max(baud_, 1);
        const std::int64_t restMs = (pending * kBitsPerByte * 1000 + baud - 1) / baud;
        if (used + restMs > kSentWaitMaxMs) return false;
        if (ClockRef().MonotonicMillis() == readAt)
            SleeperRef().SleepMillis((kBitsPerByte * 1000 + baud - 1) / baud);
    }
    sentPending_ = false;
    keptAfterSent_ = kept;
    return true;
}

int CLoggerLink::ReadInput(std::uint8_t* buffer, int max) {
    if (rx_.Fill() == 0 || max <= 0) return ReadBytes(buffer, max, false, false);
    const int n = std::min(rx_.Fill(), max);
    std::memcpy(buffer, rx_.Data(), static_cast<std::size_t>(n));
    rx_.Consume(n);
    return n;
}
