// The speed of the real serial port, read back from a pseudo-terminal: every rate of the baud
// codes runs at its own termios rate, a rate without a termios code runs at exactly that rate
// (termios2).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/serial_port_posix.h"
#include "platform/termios2_read_back.h"
#include "support/pty_com1.h"

namespace {

struct PortOnPty {
    PortOnPty() { EXPECT_EQ(port.Open(0), vt::kPortOpened); }
    ~PortOnPty() { port.Close(); }
    // The rate the port reads back: a standard code's rate, or termios2's own.
    vt_test::ReadBackSpeed ReadBack() const {
        vt_test::ReadBackSpeed r;
        EXPECT_TRUE(vt_test::ReadBackRate(port.Fd(), &r));
        return r;
    }

    vt_test::PtyAsCom1 line;
    vt::PosixSerialPort port;
};

TEST(SerialPortSpeed, EachRateReadsBackAsSet) {
    struct Case {
        int baud;
        speed_t code;  // the rate's termios code; 0: a rate without one
    };
    const Case cases[] = {
        {300, B300},       {1200, B1200},     {2400, B2400},   {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400}, {57600, B57600},
        {115200, B115200}, {230400, B230400}, {14400, 0},      {256000, 0},
    };
    PortOnPty pty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        ASSERT_EQ(pty.port.Configure({c.baud, vt::Parity::None, 8}), 0);
        const vt_test::ReadBackSpeed back = pty.ReadBack();
        EXPECT_EQ(back.ownRate, c.code == 0);
        if (c.code != 0) {
            EXPECT_EQ(back.code, c.code);
        }
        EXPECT_EQ(back.ospeed, static_cast<unsigned>(c.baud));
        EXPECT_EQ(back.ispeed, static_cast<unsigned>(c.baud));
    }
}

}  // namespace
