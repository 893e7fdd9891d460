// The master side of a pseudo-terminal. Output is paced at the byte time of the configured
// baud rate (ten bits a byte), since a pseudo-terminal itself has no speed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim_port.h"

namespace sim {

class PtyLine final : public SimLine {
public:
    PtyLine() = default;
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;
    ~PtyLine() override;

    // Opens the pseudo-terminal; with a link path, points a symbolic link there at the slave
    // (an existing symbolic link is replaced, any other file is refused).
    bool Open(const std::string& linkPath, std::string* error);
    const std::string& SlavePath() const { return slavePath_; }
    void SetBaud(int baud) { byteNanos_ = baud > 0 ? 10'000'000'000LL / baud : 0; }
    // The speed the logger's own port runs at (0: any). Bytes that arrive while the program's
    // end of the terminal is set to another speed are lost, as a real line garbles them.
    void SetListenBaud(int baud) { listenBaud_ = baud; }
    // The speed the program set on its end of the terminal (0 when unknown).
    int PeerBaud() const;

    bool Read(std::uint8_t& b, int timeoutMs) override;
    void Write(std::span<const std::uint8_t> bytes) override;
    bool Online() const override { return true; }
    // A pseudo-terminal has no modem lines: the program's closing of its end (the slave), which
    // drops DTR on a serial port, stands for DTR going off.
    bool DtrDropped() override;

    std::int64_t LastInputMicros() const override { return lastInput_; }
    std::uint64_t BytesOut() const { return bytesOut_; }
    std::uint64_t BytesIn() const { return bytesIn_; }

private:
    bool Fill(int timeoutMs);
    void WriteAll(const std::uint8_t* p, std::size_t n);

    int master_ = -1;
    std::string slavePath_;
    std::string linkPath_;
    std::vector<std::uint8_t> in_;
    std::size_t inPos_ = 0;
    std::int64_t byteNanos_ = 0;
    int listenBaud_ = 0;
    std::int64_t nextDueNanos_ = 0;
    std::int64_t lastInput_ = 0;
    std::uint64_t bytesOut_ = 0;
    std::uint64_t bytesIn_ = 0;
    bool slaveClosedSeen_ = false;  // since the last DtrDropped
};

}  // namespace sim
