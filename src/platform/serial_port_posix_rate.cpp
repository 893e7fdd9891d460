// termios2 lives in the kernel's headers, which clash with <termios.h>: this file uses only them.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vt {

bool SetArbitraryBaud(int fd, int baud) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    if (ioctl(fd, TCSETS2, &t) != 0) return false;
    // The driver may round the rate or keep its own: only the rate read back runs the line.
    struct termios2 back {};
    return ioctl(fd, TCGETS2, &back) == 0 && (back.c_cflag & CBAUD) == BOTHER &&
           back.c_ospeed == static_cast<speed_t>(baud);
}

}  // namespace vt
