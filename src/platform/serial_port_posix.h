// The real serial port: a termios device, fully raw, held exclusively (TIOCEXCL and flock).
// COM n is the device that the symbolic link "ports/com<n>" of the working folder points to,
// else /dev/ttyS<n-1>.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

#include "platform/serial_port.h"
#include "platform/serial_port_posix_rate.h"

namespace vt {

// The device path for a port index (0 = COM1), looked up in `workFolder` ("" = the working folder).
std::string SerialDevicePath(int portIndex, std::string_view workFolder = {});

// Makes `t` fully raw with the line's framing and speed: no echo, no line editing, no
// translation, no flow control, CLOCAL and CREAD, one stop bit, reads that return at once.
// A rate without a termios code is set as 230400 here and exactly by SetArbitraryBaud.
void MakeRawLine(termios& t, const LineSettings& line);

class PosixSerialPort final : public ISerialPort {
public:
    // `readBack` reads the rate the driver runs the line at (the real driver unless a test
    // puts in another).
    explicit PosixSerialPort(ILineRateReadBack& readBack = RealLineRateReadBack()) : readBack_(readBack) {}
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    int Open(int portIndex) override;
    // Opens a device by path (what Open does after choosing the path).
    int OpenPath(const std::string& path);
    int Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    int Configure(const LineSettings& line) override;
    int SetDtr(bool on) override;
    int Write(const std::uint8_t* data, int count) override;
    int Read(std::uint8_t* buffer, int max) override;
    int OutputPending() override;  // serial_port_posix_output.cpp
    void ClearErrors() override {}
    void Purge() override;
    std::string DevicePath() const override { return path_; }
    PortOpenFailure LastOpenFailure() const override { return failure_; }

    int Fd() const { return fd_; }
    // How long a write that would block waits for the port to accept bytes.
    static constexpr int kWriteWaitMs = 100;
    static constexpr int kReadWaitMs = 10;

private:
    ILineRateReadBack& readBack_;
    int fd_ = -1;
    std::string path_;
    PortOpenFailure failure_;
};

}  // namespace vt
