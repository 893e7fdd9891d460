// One end-to-end exchange set-up: a scratch working folder (the capture files land there),
// the simulated logger behind ports/com1 of that folder, and the link engine on the real port.
// Also the requests as the program's encoders put them together.
#pragma once

#include <cstdint>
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
    // `baud` in CR mode on a link of `linkKind` with the given reply time-out.
    Exchange(const std::vector<std::string>& simArgs, std::uint8_t linkKind, int timeoutSeconds,
             int baud = 115200);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool Ready() const { return openResult_ == 0; }
    int OpenResult() const { return openResult_; }
    LinkHost& Link() { return *link_; }

    // Starts a request and ticks it to its end. The result, or -1000 when it did not end
    // within maxMs (or -2000 when it could not start).
    int Run(const LinkRequest& request, int maxMs);
    // Ticks a request started by the caller (the link's own starters) to its end.
    int Finish(int started, int maxMs);
    std::int64_t LastElapsedMs() const { return elapsedMs_; }

private:
    std::string folder_;
    std::string previous_;
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<LinkHost> link_;
    int openResult_ = -1;
    std::int64_t elapsedMs_ = 0;
};

// Requests as the encoders build them; the reply spec and command text live in the object.
struct Request {
    std::string command;
    LinkReplySpec spec;
    LinkRequest request;
    Bytes data;

    const LinkRequest& Get();
};

// An ASCII read ".TOL10<letter>" acknowledged record by record.
Request AsciiRead(char letter, int timeoutSeconds, int preDelayMs = 1500, int byteDelayMs = 250);
// The ASCII "Z" write of one settings block, answered "u", records acknowledged one by one.
Request AsciiWrite(const Bytes& block, int timeoutSeconds, int preDelayMs = 1500, int byteDelayMs = 250);
// A binary command frame after "....TOLBSC" (first data byte 0x02: acknowledged blocks).
Request BinaryRead(char letter, const Bytes& params, int timeoutSeconds);
// The binary "W" write whose data is a block-write frame holding `payload`.
Request BinaryWrite(const Bytes& payload, int timeoutSeconds, int preDelayMs = 1500);

}  // namespace e2e
