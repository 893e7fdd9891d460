// The rate calls of the real serial port that need the kernel's termios2, which reads and sets
// any rate: its headers cannot meet <termios.h> in one file, so this header includes neither.
#pragma once

namespace vt {

// The rates in baud a line receives and sends at.
struct LineRates {
    unsigned input = 0;
    unsigned output = 0;
};

// Reads back the rates a line runs at once it was set. A driver may keep a rate of its own, or
// run the line at the rate its clock divides to (a USB adapter reads back 115384 for 115200),
// and tcsetattr succeeds when any one of its settings took, so only the rates read back tell
// what the line runs at. Tests put in a driver that reads back other rates, which a
// pseudo-terminal, taking every rate as it is, never does.
class ILineRateReadBack {
public:
    virtual ~ILineRateReadBack() = default;
    // The rates of the line on `fd`; false when the driver cannot tell.
    virtual bool ReadRates(int fd, LineRates* rates);
};

ILineRateReadBack& RealLineRateReadBack();

// Sets an arbitrary rate with termios2 (BOTHER); false when the driver refuses it.
bool SetArbitraryBaud(int fd, int baud);

}  // namespace vt
