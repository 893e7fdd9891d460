/*
 * Builds the caller's input up byte by byte in input_. When input_ starts with STX it is a block,
 * and TakeBlock decides each time whether the block is complete. Otherwise each CR ends a line
 * that drives log-on, hang-up or the "ID=" prompt. TakeBlock checks the checksum, appends an
 * accepted page to the log file and answers ACK or NAK. input_ is emptied after every line and
 * every complete block.
 */
#include "pager_service.h"

#include <cstdio>

namespace sim {
namespace {

constexpr char kStx = 0x02, kEtx = 0x03, kEot = 0x04, kAck = 0x06, kNak = 0x15, kEsc = 0x1B, kCr = 0x0D;
constexpr std::size_t kInputMax = 1024;
constexpr unsigned kChecksumMask = 0xFFF;
constexpr std::size_t kChecksumChars = 3;

}  // namespace

std::string PagerService::Checksum(const std::string& block) {
    unsigned sum = 0;
    for (unsigned char c : block) sum += c;
    sum &= kChecksumMask;
    std::string out;
    // A sum of 0x1A3 gives '0'+1, '0'+10, '0'+3, which is "1:3": a nibble above 9 yields a
    // character past '9'.
    for (int shift = 8; shift >= 0; shift -= 4) out += static_cast<char>('0' + ((sum >> shift) & 0xF));
    return out;
}

void PagerService::Answer(SimPort& port, const std::string& text) {
    port.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// A whole block is in: answers it and logs the page; false while it is incomplete.
bool PagerService::TakeBlock(SimPort& port) {
    const std::size_t etx = input_.find(kEtx);
    // A block is complete once ETX, the three checksum characters and one more byte have arrived;
    // that last byte is not checked to be CR.
    if (etx == std::string::npos || input_.size() < etx + 1 + kChecksumChars + 1) return false;
    const std::string block = input_.substr(0, etx + 1);
    const bool good = input_.compare(etx + 1, kChecksumChars, Checksum(block)) == 0;
    input_.clear();
    if (!good || faults_.Fire(Fault::Nak)) {
        Answer(port, std::string{kNak, kCr});
        return true;
    }
    // STX id CR message CR ETX
    const std::size_t idEnd = block.find(kCr);
    const std::string id = block.substr(1, idEnd - 1);
    // The length leaves out the CR and ETX at the end: for STX "42" CR "hi" CR ETX (8 bytes, CR at
    // 3), id is "42" and message is substr(4, 2), "hi".
    const std::string message = block.substr(idEnd + 1, block.size() - idEnd - 3);
    if (!logPath_.empty()) {
        if (std::FILE* f = std::fopen(logPath_.c_str(), "a")) {
            std::fprintf(f, "%s\t%s\n", id.c_str(), message.c_str());
            std::fclose(f);
        }
    }
    Answer(port, std::string{kAck, kCr});
    return true;
}

void PagerService::Serve(SimPort& port, int idleMs) {
    std::uint8_t b = 0;
    while (port.Online() && port.Read(b, idleMs)) {
        // Overlong input is thrown away, so this byte starts afresh.
        if (input_.size() >= kInputMax) input_.clear();
        input_ += static_cast<char>(b);
        // Once input starts with STX, every byte, CR included, belongs to the block until
        // TakeBlock completes it.
        if (input_[0] == kStx) {
            TakeBlock(port);
            continue;
        }
        if (b != kCr) continue;
        // The line without its CR.
        const std::string line = input_.substr(0, input_.size() - 1);
        input_.clear();
        if (line == std::string{kEsc} + "PG1") {
            loggedOn_ = true;
            Answer(port, std::string{kEsc} + "[p" + kCr);
        } else if (line == std::string{kEot}) {
            Answer(port, std::string{kEsc, kEot, kCr});
            // Reset so that the next call must log on again.
            loggedOn_ = false;
            return;
        } else if (!loggedOn_) {
            Answer(port, std::string("ID=") + kCr);
        }
    }
}

}  // namespace sim
