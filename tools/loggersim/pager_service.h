// An alphanumeric paging service behind the modem, as a caller sees it after dialling it:
// each CR is answered with "ID=" until the caller logs on with ESC "PG1" CR (answered ESC
// "[p" CR); then each block STX id CR message CR ETX, three checksum characters and CR is
// answered ACK CR when its checksum is right (NAK CR otherwise, or when the nak fault fires);
// EOT CR ends the call (ESC EOT CR). Accepted pages are appended to a log file, one
// "id<TAB>message" line each.
#pragma once

#include <string>

#include "fault_plan.h"
#include "sim_port.h"

namespace sim {

class PagerService {
public:
    PagerService(FaultPlan& faults, std::string logPath) : faults_(faults), logPath_(std::move(logPath)) {}

    // Reads and answers until the caller hangs up, the line goes off-line, or idleMs pass
    // without input.
    void Serve(SimPort& port, int idleMs);

    // The checksum of a block from STX through ETX: the character sum, 12 bits, as three
    // characters '0' + each nibble.
    static std::string Checksum(const std::string& block);

private:
    void Answer(SimPort& port, const std::string& text);
    bool TakeBlock(SimPort& port);

    FaultPlan& faults_;
    std::string logPath_;
    std::string input_;
    bool loggedOn_ = false;
};

}  // namespace sim
