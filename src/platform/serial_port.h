// A serial port as the link engine uses it: opened by port index (0 = COM1), set to a line,
// written and read without blocking for long. The real port is termios on a device; tests use
// FakeSerialPort, whose peer answers at scheduled times of a fake clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/port_open_failure.h"

namespace vt {

enum class Parity : std::uint8_t { None, Even, Odd };

struct LineSettings {
    int baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
};

// Results of ISerialPort::Open, as the link reports them.
enum : int {
    kPortOpened = 0,
    kPortOtherError = -1,
    kPortRefusedSettings = -3,
    kPortNotFound = -5,
    kPortAccessDenied = -9,
};

class ISerialPort {
public:
    virtual ~ISerialPort() = default;
    // Opens the device of port index `portIndex` for exclusive use; one of the codes above.
    virtual int Open(int portIndex) = 0;
    // 0 when closed (or already closed), -1 when closing failed.
    virtual int Close() = 0;
    virtual bool IsOpen() const = 0;
    // Raw line with one stop bit and no flow control; 0, or kPortRefusedSettings.
    virtual int Configure(const LineSettings& line) = 0;
    // Sets or clears DTR; a device without modem lines is not an error. 0, or kPortRefusedSettings.
    virtual int SetDtr(bool on) = 0;
    // Writes up to `count` bytes; the number written (0 when the port accepted nothing within a
    // short wait), or -1 on an error.
    virtual int Write(const std::uint8_t* data, int count) = 0;
    // Reads what has arrived, waiting at most 10 ms for the first byte; the number read
    // (0 when nothing came), or -1 on an error.
    virtual int Read(std::uint8_t* buffer, int max) = 0;
    // The bytes written that have not yet left the line: still queued or still being sent. 0
    // once the last byte written has gone out, and on a port that cannot tell. Input that came
    // while this was above 0 came before the far end had what was written last.
    virtual int OutputPending() { return 0; }
    // Clears the device's error state (nothing to do on most drivers).
    virtual void ClearErrors() = 0;
    // Aborts pending I/O and discards both queues.
    virtual void Purge() = 0;
    // The device path of the open port, or empty.
    virtual std::string DevicePath() const = 0;
    // Why the last Open failed, as far as the port can tell (nothing after a good open).
    virtual PortOpenFailure LastOpenFailure() const { return {}; }
};

}  // namespace vt
