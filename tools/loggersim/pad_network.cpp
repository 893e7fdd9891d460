/*
 * Implements the PAD over the pseudo-terminal in two modes. ServeCommandMode collects request
 * bytes and hands each CR-ended request to RunRequest, which answers it and, when the call handler
 * accepts an address, switches to data mode. In data mode, Read passes the program's bytes to the
 * logger. A DLE with kRecallGuardMs of silence on both sides leaves data mode and sends the
 * prompt. pending_ keeps the byte that proved a DLE to be data, and the next Read returns it
 * first.
 */
#include "pad_network.h"

#include <algorithm>

#include "sim_clock.h"

namespace sim {
namespace {

constexpr std::uint8_t kDle = 0x10;
// Characters past this length are dropped, but the request still runs on CR with its first 128.
constexpr std::size_t kRequestMax = 128;

bool IsAddress(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void PadNetwork::SendText(const std::string& text) {
    line_.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void PadNetwork::RunRequest(const std::string& request) {
    if (request.empty()) return;
    if (request == "CLR") {
        connected_ = false;
        return SendText("\r\nCLR CONF\r\n");
    }
    // Only digits make an address: "1234" places a call, while "12a" falls through to ERR.
    if (IsAddress(request)) {
        if (!call_(request)) return SendText("\r\nCLR NP C:" + std::to_string(kNotObtainable) + "\r\n");
        connected_ = dataMode_ = true;
        return SendText("\r\nCOM\r\n");
    }
    SendText("\r\nERR\r\n");
}

void PadNetwork::ServeCommandMode(int timeoutMs) {
    const std::int64_t deadline = NowMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
    while (!dataMode_) {
        // Whole milliseconds: less than 1 ms left counts as timed out.
        const std::int64_t left = (deadline - NowMicros()) / 1000;
        std::uint8_t b = 0;
        if (left <= 0 || !line_.Read(b, static_cast<int>(left))) return;
        // The top bit is cleared, so a byte arriving with its parity bit set still matches CR, DLE
        // and the request characters.
        b &= 0x7F;
        if (b == '\r') {
            std::string request;
            // Swapping first empties request_, so bytes of the next request never join this one.
            request.swap(request_);
            RunRequest(request);
        } else if (b == kDle) {
            SendText("\r\n*\r\n");  // already listening: the prompt again
        } else if (b != '\n' && b != 0 && request_.size() < kRequestMax) {
            request_ += static_cast<char>(b);
        }
    }
}

bool PadNetwork::Read(std::uint8_t& b, int timeoutMs) {
    if (!pending_.empty()) {
        b = pending_.front();
        pending_.pop_front();
        return true;
    }
    if (!dataMode_) return false;
    // Taken before the read, which moves the time of last input to this byte.
    const std::int64_t before = line_.LastInputMicros();
    if (!line_.Read(b, timeoutMs)) return false;
    const std::int64_t guard = static_cast<std::int64_t>(kRecallGuardMs) * 1000;
    // A DLE that comes, say, 100 ms after the previous byte is plain data.
    if (b != kDle || NowMicros() - before < guard) return true;
    // A DLE after silence: a recall when silence follows it too; else data (an escape).
    std::uint8_t next = 0;
    // A byte within the guard time makes the DLE data: the DLE is returned now and the follower
    // waits in pending_.
    if (line_.Read(next, kRecallGuardMs)) {
        pending_.push_back(next);
        return true;
    }
    dataMode_ = false;
    SendText("\r\n*\r\n");
    return false;
}

}  // namespace sim
