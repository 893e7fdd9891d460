// One end-to-end exchange set-up: a scratch working folder (the capture files land there),
// the simulated logger behind ports/com1 of that folder, and the link engine on the real port.
// Also the requests as the program's encoders put them together.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/link_host.h"
#include "e2e/sim_process.h"
#include "link/link_request.h"

namespace e2e {

using Bytes = std::vector<std::uint8_t>;

class Exchange {
public:
    // Starts the simulator with the arguments (plus --link and --baud) and opens COM1 at
    // `baud` in CR mode on a link of `linkKind` with the given reply time-out (and sleeper,
    // the real one unless given).
    Exchange(const std::vector<std::string>& simArgs, std::uint8_t linkKind, int timeoutSeconds,
             int baud = 115200, vt::ISleeper* sleeper = nullptr);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool Ready() const { return openResult_ == 0; }
    int OpenResult() const { return openResult_; }
    LinkHost& Link() { return *link_; }

    // Starts a request and ticks it to its end. The result, or -1000 when it did not end
    // within maxMs (or -2000 when it could not start).
    // With cancelAtTick the request is cancelled after that many ticks.
    int Run(const LinkRequest& request, int maxMs, int cancelAtTick = -1);
    // Ticks a request started by the caller (the link's own starters) to its end.
    int Finish(int started, int maxMs, int cancelAtTick = -1);
    std::int64_t LastElapsedMs() const { return elapsedMs_; }

private:
    std::string folder_;
    std::string previous_;
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<LinkHost> link_;
    int openResult_ = -1;
    std::int64_t elapsedMs_ = 0;
};

// Requests as the encoders build them; the reply description and command text live in the object.
struct Request {
    std::string command;
    LinkReplySpec spec;
    LinkRequest request;
    Bytes data;

    const LinkRequest& Get();
};

// An ASCII read ".TOL10<letter>" acknowledged record by record.
Request AsciiRead(char letter, int timeoutSeconds, int preDelayMs = 1500, int byteDelayMs = 250);
// ".TOL50<letter>" as sent on the direct cable: the reply is captured whole, unacknowledged.
Request AsciiPlainRead(char letter, int timeoutSeconds, int preDelayMs, int byteDelayMs);
// The ASCII "Z" write of one settings block, answered "u", records acknowledged one by one.
Request AsciiWrite(const Bytes& block, int timeoutSeconds, int preDelayMs = 1500, int byteDelayMs = 250);
// A binary command frame after "....TOLBSC" (first data byte 0x02: acknowledged blocks).
Request BinaryRead(char letter, const Bytes& params, int timeoutSeconds);
// The binary "W" write whose data is a block-write frame holding `payload`.
Request BinaryWrite(const Bytes& payload, int timeoutSeconds, int preDelayMs = 1500);

// ---- definitions ----

namespace detail {

// The escaped binary command frame: "....TOLBSC", SYN, then kind 2, address 0, length, the
// data and the two check bytes with DLE escaping, then EOT CR.
inline std::string CommandFrame(const Bytes& data) {
    Bytes body{0x02, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(data.size())};
    body.insert(body.end(), data.begin(), data.end());
    std::uint8_t c1 = 0, c2 = 0;
    CLoggerLink::CheckBytes(body.data(), static_cast<std::int32_t>(body.size()), &c1, &c2, false);
    body.push_back(c1);
    body.push_back(c2);
    std::string out = "....TOLBSC";
    out += static_cast<char>(link_bytes::kSyn);
    for (std::uint8_t b : body) {
        if (b == 0x04 || b == 0x0D || b == 0x10 || b == 0x16) {
            out += static_cast<char>(link_bytes::kDle);
            b = static_cast<std::uint8_t>(b + 0x20);
        }
        out += static_cast<char>(b);
    }
    out += "\x04\r";
    return out;
}

}  // namespace detail

inline Exchange::Exchange(const std::vector<std::string>& simArgs, std::uint8_t linkKind, int timeoutSeconds,
                          int baud, vt::ISleeper* sleeper) {
    char tmpl[] = "/tmp/vt-e2e-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    folder_ = tmpl;
    std::filesystem::create_directory(folder_ + "/ports");
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder_);
    std::vector<std::string> args = simArgs;
    args.insert(args.end(), {"--link", folder_ + "/ports/com1", "--baud", std::to_string(baud)});
    sim_ = std::make_unique<SimProcess>(args);
    if (sim_->Path().empty()) return;
    link_ = std::make_unique<LinkHost>(linkKind, timeoutSeconds, sleeper);
    openResult_ = link_->OpenPort(0, baud, 1);
}

inline Exchange::~Exchange() {
    if (link_) link_->ClosePort();
    link_.reset();
    sim_.reset();
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

inline int Exchange::Finish(int started, int maxMs, int cancelAtTick) {
    const std::int64_t t0 = detail::NowMs();
    const bool ended = started >= 0 && link_->RunUntilDone(maxMs, cancelAtTick);
    elapsedMs_ = detail::NowMs() - t0;
    if (started < 0) return -2000;
    return ended ? link_->Result() : -1000;
}

inline int Exchange::Run(const LinkRequest& request, int maxMs, int cancelAtTick) {
    link_->Arm();
    return Finish(link_->StartRequest(request) >= 0 ? 0 : -1, maxMs, cancelAtTick);
}

inline const LinkRequest& Request::Get() {
    request.command = command.c_str();
    request.commandLength = static_cast<std::int32_t>(command.size());
    spec.data = data.empty() ? nullptr : data.data();
    spec.dataLength = static_cast<std::int32_t>(data.size());
    request.reply = &spec;
    return request;
}

inline Request AsciiRead(char letter, int timeoutSeconds, int preDelayMs, int byteDelayMs) {
    Request r;
    r.command = std::string(".TOL10") + letter;
    r.spec.kind = REPLY_HEX_CAPTURE;
    r.request.ackMode = r.request.ackModeB = 1;
    r.request.firstBlock = -2;
    r.request.timeoutSeconds = timeoutSeconds;
    r.request.progressUnits = 7 + 8 - 1;
    r.request.byteDelayMs = byteDelayMs;
    r.request.preDelayMs = preDelayMs;
    return r;
}

inline Request AsciiPlainRead(char letter, int timeoutSeconds, int preDelayMs, int byteDelayMs) {
    Request r = AsciiRead(letter, timeoutSeconds, preDelayMs, byteDelayMs);
    r.command = std::string(".TOL50") + letter;
    r.request.ackMode = r.request.ackModeB = 0;
    r.request.firstBlock = 0;
    return r;
}

inline Request AsciiWrite(const Bytes& block, int timeoutSeconds, int preDelayMs, int byteDelayMs) {
    Request r = AsciiRead('Z', timeoutSeconds, preDelayMs, byteDelayMs);
    r.spec.kind = REPLY_TERMINATOR_THEN_HEX_SEND;
    r.spec.terminator = 'u';
    r.spec.appendEndRecord = 1;
    r.spec.startAddress = 0;
    r.data = block;
    r.request.progressUnits = 7 + static_cast<int>(block.size()) / 32 - 1;
    return r;
}

inline Request BinaryRead(char letter, const Bytes& params, int timeoutSeconds) {
    Request r;
    Bytes data{0x02, static_cast<std::uint8_t>(letter)};
    data.insert(data.end(), params.begin(), params.end());
    r.command = detail::CommandFrame(data);
    r.spec.kind = REPLY_BINARY_DOWNLOAD;
    r.request.ackMode = r.request.ackModeB = 1;
    r.request.timeoutSeconds = timeoutSeconds;
    r.request.progressUnits = static_cast<int>(r.command.size()) + 2 - 1;
    // On the direct cable: 50 ms before each of the first four bytes, 25 ms after.
    r.request.byteDelayMs = 50;
    r.request.preDelayMs = 50;
    r.request.delaySwitchCount = 4;
    r.request.laterByteDelayMs = 25;
    return r;
}

inline Request BinaryWrite(const Bytes& payload, int timeoutSeconds, int preDelayMs) {
    std::vector<std::uint8_t> frame;
    std::int32_t pos = CLoggerLink::BeginBinaryFrame(frame, 2500);
    std::int32_t count = 0, start = 0, length = 0;
    CLoggerLink::AppendStuffedBytes(frame, &pos, payload.data(), static_cast<std::int32_t>(payload.size()),
                                    &count);
    CLoggerLink::FinishBinaryFrame(frame, pos, count, &start, &length, false);
    Request r;
    r.command = detail::CommandFrame({0x02, 'W', 0x00});
    r.data.assign(frame.begin() + start, frame.begin() + start + length);
    r.spec.kind = REPLY_TERMINATOR_THEN_CHUNKS_2;
    r.spec.terminator = 'W';
    r.request.ackMode = r.request.ackModeB = 1;
    r.request.timeoutSeconds = timeoutSeconds;
    r.request.progressUnits = static_cast<int>(r.command.size()) + length / 20 + 2 - 1;
    r.request.byteDelayMs = 50;
    r.request.preDelayMs = preDelayMs;
    r.request.delaySwitchCount = 5000;
    return r;
}

}  // namespace e2e
