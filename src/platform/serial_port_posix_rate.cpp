// termios2 lives in the kernel's headers, which clash with <termios.h>: this file uses only them.
#include "platform/serial_port_posix_rate.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vt {

bool ILineRateReadBack::ReadRates(int fd, LineRates* rates) {
    // termios2 gives the rates in baud for a rate of the codes and for one of its own alike.
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    rates->input = t.c_ispeed;
    rates->output = t.c_ospeed;
    return true;
}

ILineRateReadBack& RealLineRateReadBack() {
    static ILineRateReadBack readBack;
    return readBack;
}

bool SetArbitraryBaud(int fd, int baud) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace vt
