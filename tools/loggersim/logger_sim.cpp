#include "logger_sim.h"

#include <cctype>
#include <cstdio>

#include "ascii_responder.h"
#include "binary_responder.h"
#include "crc_responder.h"
#include "memory_responder.h"

namespace sim {
namespace {

constexpr std::size_t kRecentMax = 16;
constexpr std::uint8_t kCrcStart = 0x01;
constexpr int kWakeUpRun = 4;
constexpr int kWakeUpEndMs = 100;  // silence that ends a run of "A" without a CR

bool IsPrefix(std::string_view s) {
    return s == "TOL" || s == "GSM";
}

}  // namespace

void LoggerSim::Log(const std::string& what) const {
    if (settings_.verbose) std::fprintf(stderr, "loggersim: %s\n", what.c_str());
    if (settings_.onCommand) settings_.onCommand(what);
}

void LoggerSim::AnswerWakeUp(SimPort& port, const LoggerImage& img) {
    const bool woken = wakeRun_ >= kWakeUpRun;
    wakeRun_ = 0;
    if (!woken || !img.AnswersWakeUp()) return;
    Log("wake-up");
    static constexpr std::uint8_t kA = 'A';
    port.Write({&kA, 1});
}

void LoggerSim::Serve(SimPort& port, LoggerImage& img, int idleMs) {
    std::uint8_t b = 0;
    for (;;) {
        // The wake-up is answered once its run of "A" has ended (the program drains its input
        // before the last bytes of a command, so an earlier answer would be lost).
        if (!port.Online()) return;
        if (!port.Read(b, wakeRun_ > 0 ? kWakeUpEndMs : idleMs)) {
            if (wakeRun_ == 0) return;
            AnswerWakeUp(port, img);
            continue;
        }
        // A line end closes the command before; a memory request begins with its line feed.
        if (b != kCr && (b != kLf || img.SpeaksMemory())) acks_.OnInput(port);
        if (b == kCrcStart) {
            recent_.clear();
            Log("CRC frame");
            CrcResponder(port, faults_, settings_.ackTimeoutMs).Serve(img);
            return;
        }
        if (b == kLf) {
            recent_.clear();
            Log("memory frame");
            MemoryResponder(port, faults_, settings_.ackTimeoutMs, settings_.firmwareVariant,
                            settings_.memoryWriteReply)
                .Serve(img, acks_);
            return;
        }
        if (b == 'A')
            ++wakeRun_;
        else
            AnswerWakeUp(port, img);
        recent_ += static_cast<char>(b);
        if (recent_.size() > kRecentMax) recent_.erase(0, recent_.size() - kRecentMax);
        const std::size_t n = recent_.size();
        if (n >= 6 && recent_.compare(n - 6, 6, "TOLBSC") == 0) {
            recent_.clear();
            Log("binary command");
            if (img.SpeaksBinary())
                BinaryResponder(port, faults_, settings_.ackTimeoutMs, settings_.blockSize).Serve(img, acks_);
            return;
        }
        if (n < 6 || !IsPrefix(std::string_view(recent_).substr(n - 6, 3)) ||
            !std::isdigit(static_cast<unsigned char>(recent_[n - 3])) ||
            !std::isdigit(static_cast<unsigned char>(recent_[n - 2])) ||
            !std::isalpha(static_cast<unsigned char>(recent_[n - 1])))
            continue;
        const std::string set = recent_.substr(n - 3, 2);
        const char letter = recent_[n - 1];
        recent_.clear();
        int digit = 0;
        if ((letter == 'M' || letter == 'P' || letter == 'p') && (set == "10" || set == "20")) {
            std::uint8_t d = 0;
            if (!port.Read(d, settings_.ackTimeoutMs)) return;
            digit = d - '0';
        }
        Log(std::string("ASCII command ") + set + letter);
        // A command of a set the logger does not speak goes unanswered, as a real one ignores it.
        if (!img.SpeaksAsciiSet(set) || faults_.Fire(Fault::Silence)) return;
        AsciiResponder ascii(port, faults_, settings_.ackTimeoutMs);
        if (letter == 'Z')
            ascii.Write(img, acks_);
        else
            ascii.Read(img, letter, digit,
                       !settings_.noAck && img.AwaitsRecordAcks() && set != "40" && set != "50");
        return;
    }
}

}  // namespace sim
