#include "frame_writer.h"

#include <array>
#include <string_view>

#include "sim_clock.h"

namespace sim {
namespace {

// Junk a line picks up: no ':' (Intel HEX), no SYN (binary blocks) and an LF followed by a
// byte that is no reply code (memory frames), so every reader must skip it.
constexpr std::array<std::uint8_t, 9> kNoise = {'~', '#', 0x7F, '?', 0x0A, '!', 0xFE, 0x15, 0x81};
constexpr std::array<std::uint8_t, 4> kNuls = {0, 0, 0, 0};

}  // namespace

void FrameWriter::SendText(std::string_view text) {
    Send({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void FrameWriter::Send(std::span<const std::uint8_t> frame, std::uint8_t escapeByte) {
    if (faults_.Fire(Fault::Noise)) port_.Write(kNoise);
    if (faults_.Fire(Fault::Nul)) port_.Write(kNuls);
    if (faults_.Fire(Fault::SlowBytes)) {
        // The logger stops once the line is down (the call ended or the modem left data mode).
        for (std::uint8_t b : frame) {
            if (!port_.Online()) return;
            port_.Write({&b, 1});
            port_.Pause(faults_.slowByteMs);
        }
        return;
    }
    std::size_t start = 0;
    if (escapeByte != 0 && faults_.Armed(Fault::SplitEscape)) {
        for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
            if (frame[i] != escapeByte) continue;
            if (!faults_.Fire(Fault::SplitEscape)) {
                ++i;  // the escaped byte itself is no escape
                continue;
            }
            port_.Write(frame.subspan(start, i + 1 - start));
            SleepMillis(kSplitPauseMs);
            start = i + 1;
        }
    }
    port_.Write(frame.subspan(start));
}

}  // namespace sim
