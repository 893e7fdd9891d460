// The binary block command set: a command frame (after "....TOLBSC") answered with data
// blocks, each awaiting an acknowledgement frame when the command asked for them, then an end
// block; and the "W" write, answered with "W", then taking one block-write frame whose
// payload holds settings blocks, answered with ACK or NAK.
#pragma once

#include <optional>

#include "fault_plan.h"
#include "logger_image.h"
#include "sim_port.h"
#include "write_ack.h"

namespace sim {

class BinaryResponder {
public:
    BinaryResponder(SimPort& port, FaultPlan& faults, int ackTimeoutMs, int blockSize)
        : port_(port), faults_(faults), ackTimeoutMs_(ackTimeoutMs), blockSize_(blockSize) {}

    // Reads the command frame that follows "TOLBSC" and answers it; a write frame taken is
    // acknowledged through `acks`.
    void Serve(LoggerImage& img, WriteAck& acks);

    static constexpr int kMaxTries = 5;

private:
    // Reads an escaped frame up to EOT CR, within the time-out; the unescaped body after SYN.
    std::optional<Bytes> ReadFrame(int timeoutMs);
    void SendBlocks(const Bytes& stream, bool acked);
    void TakeWrite(LoggerImage& img, WriteAck& acks);

    SimPort& port_;
    FaultPlan& faults_;
    int ackTimeoutMs_;
    int blockSize_;
};

}  // namespace sim
