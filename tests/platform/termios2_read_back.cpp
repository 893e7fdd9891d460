// The rate a terminal reads back through termios2: kept apart, since the kernel's termbits
// cannot meet <termios.h> in one file.
#include "platform/termios2_read_back.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vt_test {

bool ReadBackRate(int fd, ReadBackSpeed* out) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    out->code = t.c_cflag & CBAUD;
    out->ownRate = out->code == BOTHER;
    out->ospeed = t.c_ospeed;
    out->ispeed = t.c_ispeed;
    return true;
}

}  // namespace vt_test
