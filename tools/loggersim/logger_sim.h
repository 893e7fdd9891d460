// The logger's side of the line: recognises the start of each command in the bytes that
// arrive (ASCII ".TOL10T", binary "....TOLBSC" frames, memory frames after line feeds, the
// "AAAA" wake-up) and lets the responder of that command set answer it.
#pragma once

#include <functional>
#include <string>

#include "fault_plan.h"
#include "logger_image.h"
#include "sim_port.h"
#include "write_ack.h"

namespace sim {

// How the logger answers a memory write: the payload of its reply. The description of the
// memory protocol gives the payload of a read's reply and none for a write's, so loggers differ.
enum class MemoryWriteReply {
    kStatusByte,  // one status byte: 0x00 taken, 0x01 refused
    kEmpty,       // nothing: the reply's code and check byte alone
    kReadForm,    // as a read's reply: the status byte, then the address that follows the data
};

struct SimSettings {
    int ackTimeoutMs = 3000;
    int blockSize = 128;
    bool noAck = false;
    bool verbose = false;
    // The variant byte of the identity that types 14 and 15 answer with (-1: 5 for type 14,
    // 6 for type 15).
    int firmwareVariant = -1;
    MemoryWriteReply memoryWriteReply = MemoryWriteReply::kStatusByte;
    // Told of each command the logger recognises, as the verbose log names it.
    std::function<void(const std::string&)> onCommand = nullptr;
};

class LoggerSim {
public:
    LoggerSim(FaultPlan& faults, const SimSettings& settings)
        : faults_(faults), settings_(settings), acks_(faults) {}

    // Reads until one command has been answered, the line goes off-line, or idleMs pass
    // without input.
    void Serve(SimPort& port, LoggerImage& img, int idleMs);

private:
    void Log(const std::string& what) const;
    void AnswerWakeUp(SimPort& port, const LoggerImage& img);

    FaultPlan& faults_;
    SimSettings settings_;
    WriteAck acks_;  // an acknowledgement held back outlives the command it answers
    std::string recent_;
    int wakeRun_ = 0;
};

}  // namespace sim
