// How the logger acknowledges a write it has taken (the ACK of an ASCII record or of a binary
// write frame, the reply to a memory write): at once, or as the scripted faults have it: twice,
// the copy some tens of milliseconds after the first (a reply echoed by the line, a logger that
// answers again), or late, held back until the program's next command has begun to arrive.
#pragma once

#include <functional>
#include <span>

#include "fault_plan.h"
#include "sim_port.h"
#include "wire_codec.h"

namespace sim {

class WriteAck {
public:
    explicit WriteAck(FaultPlan& faults) : faults_(faults) {}

    // Acknowledges one write with `ack`: `send` puts it on the line the way the command set
    // sends its replies; a copy or a late acknowledgement goes out as the bytes alone.
    void Send(SimPort& port, std::span<const std::uint8_t> ack,
              const std::function<void(std::span<const std::uint8_t>)>& send);
    // Called for each byte from the program that may begin a command or record: an
    // acknowledgement held back goes out now, before the byte is taken.
    void OnInput(SimPort& port);

    static constexpr int kCopyAfterMs = 30;

private:
    void SendCopy(SimPort& port, std::span<const std::uint8_t> ack);

    FaultPlan& faults_;
    Bytes held_;
    bool heldTwice_ = false;
};

}  // namespace sim
