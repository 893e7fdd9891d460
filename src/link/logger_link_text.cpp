// The simpler reply forms: the service lines of a packet network's PAD, the signal-quality
// reply, and the listening states that capture text, hand on CR-terminated lines or raw bytes
// and end on silence.
#include <array>
#include <cstring>
#include <string_view>

#include "link/logger_link.h"
#include "link/pad_line.h"

using namespace link_bytes;

namespace {

constexpr std::uint32_t kPadWaitMs = 750;
constexpr int kPadByteDelayMs = 10;
constexpr int kNoDelaySwitch = 1000;
constexpr int kLaterByteDelayMs = 1500;
constexpr int kTextKeep = 12288;      // the text readers start again beyond this
constexpr int kSignalSettleMs = 500;  // the rest of the reply after "CSQ:"
constexpr int kCancelEscapes = 4;     // ESC bytes that stop a line dialogue after a cancel
constexpr int kCancelEscapeGapMs = 100;
constexpr std::string_view kSignalQuality = "CSQ:";

}  // namespace

int CLoggerLink::StartPadCommand(const char* text, std::int32_t length, std::int32_t timeoutSeconds, int,
                                 bool addCR) {
    BeginOwnScript(timeoutSeconds);
    script_[0] = STATE_WAIT;
    params_[0] = kPadWaitMs;
    script_[1] = STATE_SEND_COMMAND;
    script_[2] = STATE_PAD_REPLY;
    SetCommand(reinterpret_cast<const std::uint8_t*>(text), length);
    if (addCR) send_[static_cast<std::size_t>(sendLength_++)] = kCr;
    modem_.Forget();
    pad_.line.clear();
    byteDelay_ = kPadByteDelayMs;
    delaySwitchCount_ = kNoDelaySwitch;
    laterByteDelay_ = kLaterByteDelayMs;
    return RunScriptFromStart();
}

void CLoggerLink::ReadPadReply() {
    port_->ClearErrors();
    std::array<std::uint8_t, kReadChunkMax> buf;
    int n;
    const std::int64_t since = ReadStart();
    while (KeepReading(since) && (n = ReadBytes(buf.data(), kReadChunkMax, false, false)) > 0) {
        for (int i = 0; i < n; ++i) {
            const auto c = static_cast<char>(buf[static_cast<std::size_t>(i)] & 0x7F);
            if (c != '\r' && c != '\n') {
                if (pad_.line.size() < static_cast<std::size_t>(kTextBufferSize - 1)) pad_.line += c;
                continue;
            }
            if (pad_.line.empty()) continue;
            const PadLineResult r = ClassifyPadLine(pad_.line);
            if (r.verdict == PadVerdict::Wait) continue;  // the line grows with the next input
            result_ = static_cast<std::int16_t>(r.result);
            if (r.verdict == PadVerdict::End) {
                EndOnThisTick();
                return;
            }
            DrainInput();
            ticksSinceProgress_ = 0;
            NextState();
            return;
        }
    }
    if (cancel_) EndOnThisTick();
}

bool CLoggerLink::ReadText(int keep) {
    if (rx_.Fill() > keep) rx_.Clear();
    bool got = false;
    const std::int64_t since = ReadStart();
    // One byte of the buffer stays free for the NUL that ends the text handed on.
    while (KeepReading(since) && rx_.Room() > 1) {
        const int n = ReadBytes(rx_.End(), std::min(rx_.Room() - 1, kReadChunkMax), false, true);
        if (n <= 0) break;
        rx_.Grow(n);
        got = true;
    }
    return got;
}

void CLoggerLink::ReadSignalQuality() {
    const int before = rx_.Fill() > kTextKeep ? 0 : rx_.Fill();
    if (ReadText(kTextKeep)) {
        ticksSinceProgress_ = 0;
        if (!CaptureWrite(decoded_, rx_.Data() + before, static_cast<std::size_t>(rx_.Fill() - before)))
            return;
    }
    const std::string_view text(reinterpret_cast<const char*>(rx_.Data()),
                                static_cast<std::size_t>(rx_.Fill()));
    if (text.find(kSignalQuality) == std::string_view::npos) {
        if (cancel_) EndOnThisTick();
        return;
    }
    // The values follow the tag: take what else arrives in a short while.
    SleeperRef().SleepMillis(kSignalSettleMs);
    const int from = rx_.Fill();
    if (ReadText(kReceiveBufferSize) &&
        !CaptureWrite(decoded_, rx_.Data() + from, static_cast<std::size_t>(rx_.Fill() - from)))
        return;
    DrainInput();
    result_ = LINK_OK;
    NextState();
}

void CLoggerLink::CaptureLines() {
    std::array<char, kReadChunkMax + 1> text;
    int n;
    const std::int64_t since = ReadStart();
    while (KeepReading(since) &&
           (n = ReadBytes(reinterpret_cast<std::uint8_t*>(text.data()), kReadChunkMax, false, true)) > 0) {
        ticksSinceProgress_ = 0;
        text[static_cast<std::size_t>(n)] = '\0';
        if (!CaptureWriteText(decoded_, text.data())) return;
        OnTextReceived(text.data());
    }
}

void CLoggerLink::ReadCrLines() {
    const int before = rx_.Fill() > kTextKeep ? 0 : rx_.Fill();
    ReadText(kTextKeep);
    for (int at = rx_.Find(kCr, before); at >= 0; at = rx_.Find(kCr, at + 1)) {
        ticksSinceProgress_ = 0;
        // The text held up to this CR, ended by a NUL (the byte after the CR is kept aside).
        const std::uint8_t next = rx_[at + 1];
        rx_[at + 1] = 0;
        const bool consumed = OnLineReceived(rx_.Data()) == 1;
        rx_[at + 1] = next;
        if (consumed) {
            rx_.Consume(at + 1);
            at = -1;
        }
    }
    if (!cancel_) return;
    EndOnThisTick();
    static constexpr std::uint8_t kStop = kEsc;
    for (int i = 0; i < kCancelEscapes; ++i) {
        if (i > 0) SleeperRef().SleepMillis(kCancelEscapeGapMs);
        WriteBytes(&kStop, 1, false);
    }
}

void CLoggerLink::CaptureRaw() {
    std::array<std::uint8_t, kReadChunkMax> buf;
    int n;
    const std::int64_t since = ReadStart();
    while (KeepReading(since) && (n = ReadBytes(buf.data(), kReadChunkMax, false, false)) > 0) {
        ticksSinceProgress_ = 0;
        OnBytesReceived(buf.data(), n);
    }
}
