// CRC frames: a command in a frame that starts with 0x01 (size code, flags, five constant
// bytes, the head's CRC as two characters, the data, the data's CRC as two characters, CR)
// is answered, when both CRCs are right, with frames carrying the data of the read whose
// letter is the command's first byte, at most 100 bytes a frame, the last one flagged.
#pragma once

#include <cstdint>
#include <span>

#include "fault_plan.h"
#include "logger_image.h"
#include "sim_port.h"

namespace sim {

class CrcResponder {
public:
    CrcResponder(SimPort& port, FaultPlan& faults, int byteTimeoutMs)
        : port_(port), faults_(faults), byteTimeoutMs_(byteTimeoutMs) {}

    // Called after the start byte of a frame; reads the rest and answers it.
    void Serve(LoggerImage& img);

    // CRC-16/MODBUS and the two characters that carry it on the line.
    static std::uint16_t Crc(std::span<const std::uint8_t> bytes);
    // One frame of `data` (1 to 115 bytes) as the logger sends it, without the final CR.
    static Bytes Frame(std::span<const std::uint8_t> data, bool last, bool spoil);

    static constexpr std::size_t kFrameData = 100;

private:
    SimPort& port_;
    FaultPlan& faults_;
    int byteTimeoutMs_;
};

}  // namespace sim
