// The logger's side of the line: recognises the start of each command in the bytes that
// arrive (ASCII ".TOL10T", binary "....TOLBSC" frames, memory frames after line feeds, the
// "AAAA" wake-up) and lets the responder of that command set answer it.
#pragma once

#include <string>

#include "fault_plan.h"
#include "logger_image.h"
#include "sim_port.h"
#include "write_ack.h"

namespace sim {

struct SimSettings {
    int ackTimeoutMs = 3000;
    int blockSize = 128;
    bool noAck = false;
    bool verbose = false;
    // The variant byte of the identity that types 14 and 15 answer with (-1: 5 for type 14,
    // 6 for type 15).
    int firmwareVariant = -1;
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
