// Sends one reply frame of the logger, applying the scripted line faults that concern the
// frame as a whole: noise or NUL bytes before it, bytes trickling out one at a time, and a
// pause between an escape byte and the byte it escapes (so the two arrive in separate reads).
#pragma once

#include <cstdint>
#include <span>

#include "fault_plan.h"
#include "sim_port.h"

namespace sim {

class FrameWriter {
public:
    FrameWriter(SimPort& port, FaultPlan& faults) : port_(port), faults_(faults) {}
    // escapeByte: the protocol's escape character (0 when the frame has none).
    void Send(std::span<const std::uint8_t> frame, std::uint8_t escapeByte = 0);
    void SendText(std::string_view text);

    static constexpr int kSplitPauseMs = 250;  // longer than the program's 100 ms tick

private:
    SimPort& port_;
    FaultPlan& faults_;
};

}  // namespace sim
