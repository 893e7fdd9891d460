// The rate calls of the real serial port that need the kernel's termios2, which reads and sets
// any rate: its headers cannot meet <termios.h> in one file, so this header includes neither.
#pragma once

namespace vt {

// Reads back the rate a line sends at once it was set. A driver may round a rate or keep its
// own, and tcsetattr succeeds when any one of its settings took, so only the rate read back
// runs the line. Tests put in a driver that keeps its own rate, which a pseudo-terminal,
// taking every rate, never is.
class ILineRateReadBack {
public:
    virtual ~ILineRateReadBack() = default;
    // The rate in baud of the line on `fd`; false when the driver cannot tell.
    virtual bool ReadRate(int fd, unsigned* baud);
};

ILineRateReadBack& RealLineRateReadBack();

// Sets an arbitrary rate with termios2 (BOTHER); false when the driver refuses it.
bool SetArbitraryBaud(int fd, int baud);

}  // namespace vt
