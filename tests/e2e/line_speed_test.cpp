// The speed of the line end to end: a logger that listens at one speed only is reached when the
// program sets its port to that speed, and the port reads that speed back (a pseudo-terminal
// keeps the speed it is given, so a rate set as another one shows).
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "e2e/exchange_fixture.h"
#include "link/logger_connection.h"
#include "platform/serial_port_posix.h"

namespace e2e {
namespace {

constexpr int kTimeout = 2;

TEST(LineSpeed, ALoggerListeningAtOneSpeedIsReachedAtThatSpeed) {
    struct Case {
        int baud;
        speed_t code;
    };
    for (const Case& c : {Case{115200, B115200}, Case{230400, B230400}}) {
        SCOPED_TRACE(c.baud);
        Exchange ex({"--type", "1", "--line-baud", std::to_string(c.baud)}, 1, kTimeout, c.baud);
        ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
        auto* counting = dynamic_cast<CountingPort*>(&ex.Link().Port());
        ASSERT_NE(counting, nullptr);
        auto* port = dynamic_cast<vt::PosixSerialPort*>(&counting->Inner());
        ASSERT_NE(port, nullptr);
        termios t{};
        ASSERT_EQ(tcgetattr(port->Fd(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.code);
        EXPECT_EQ(cfgetispeed(&t), c.code);
        ex.Link().Arm();
        EXPECT_EQ(ex.Finish(ex.Link().RequestInfoBlock(1, {}, false, 0, false), 20000), LINK_OK);
        EXPECT_EQ(ex.Link().BaudRate(), c.baud);
    }
}

}  // namespace
}  // namespace e2e
