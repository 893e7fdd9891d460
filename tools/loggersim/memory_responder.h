// The escaped memory command set of types 14 and 15: a request frame (line feeds, escaped
// command and fields, check byte, CR) answered by one reply frame: the identity, a read of at
// most 500 bytes, or the outcome of a write.
#pragma once

#include "fault_plan.h"
#include "logger_image.h"
#include "logger_sim.h"
#include "sim_port.h"
#include "write_ack.h"

namespace sim {

class MemoryResponder {
public:
    // firmwareVariant: the identity's variant byte; -1 for the one of the logger's type.
    MemoryResponder(SimPort& port, FaultPlan& faults, int byteTimeoutMs, int firmwareVariant = -1,
                    MemoryWriteReply writeReply = MemoryWriteReply::kStatusByte)
        : port_(port),
          faults_(faults),
          byteTimeoutMs_(byteTimeoutMs),
          firmwareVariant_(firmwareVariant),
          writeReply_(writeReply) {}

    // Called after the first LF of a request; reads the rest of the frame and answers it. The
    // reply to a write goes out through `acks`.
    void Serve(LoggerImage& img, WriteAck& acks);
    // The reply payload of one request frame (command byte first, check byte last, both
    // unescaped); empty when the frame is not answered.
    static Bytes Answer(LoggerImage& img, std::span<const std::uint8_t> request, int firmwareVariant = -1,
                        MemoryWriteReply writeReply = MemoryWriteReply::kStatusByte);
    // The payload of a write's reply in the given form: taken or refused.
    static Bytes WriteReply(MemoryWriteReply form, bool taken, std::span<const std::uint8_t> request);

    static constexpr std::size_t kMaxRead = 500;

private:
    SimPort& port_;
    FaultPlan& faults_;
    int byteTimeoutMs_;
    int firmwareVariant_;
    MemoryWriteReply writeReply_;
};

}  // namespace sim
