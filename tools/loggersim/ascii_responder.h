// The ASCII command set: read commands answered with Intel HEX records (record by record,
// each awaiting ACK or NAK when the logger acknowledges), and the "Z" write, answered with
// "u" and then taking Intel HEX records, each answered with ACK or NAK.
#pragma once

#include "fault_plan.h"
#include "logger_image.h"
#include "sim_port.h"
#include "write_ack.h"

namespace sim {

class AsciiResponder {
public:
    AsciiResponder(SimPort& port, FaultPlan& faults, int ackTimeoutMs)
        : port_(port), faults_(faults), ackTimeoutMs_(ackTimeoutMs) {}

    // Sends the data of a read as 16-byte records from address 0 and the end record. With
    // acked, each record waits for ACK (next), NAK (again) or 't' (transfer cancelled).
    void Read(LoggerImage& img, char letter, int digit, bool acked);
    // Takes the records of a "Z" write and applies the data as settings blocks; each record
    // taken is acknowledged through `acks`.
    void Write(LoggerImage& img, WriteAck& acks);

    static constexpr int kRecordBytes = 16;
    static constexpr int kMaxTries = 5;

private:
    enum class Ack { kAck, kNak, kCancel, kNone };
    Ack AwaitAck();

    SimPort& port_;
    FaultPlan& faults_;
    int ackTimeoutMs_;
};

}  // namespace sim
