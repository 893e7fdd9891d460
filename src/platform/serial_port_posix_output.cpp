// What the real port still has to send: the driver's output queue, and the byte the UART's
// transmitter may still be shifting out after the queue has emptied into it.
#include <sys/ioctl.h>

#include "platform/serial_port_posix.h"

namespace vt {

int PosixSerialPort::OutputPending() {
    if (fd_ < 0) return 0;
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    // The queue does not count the bytes in a UART's transmit FIFO. Drivers that can tell whether
    // the transmitter is empty (the line status) say so here; others (pseudo-terminals, many USB
    // adapters) refuse the call and are taken at their queue's word.
    unsigned int lineStatus = 0;
    if (queued == 0 && ioctl(fd_, TIOCSERGETLSR, &lineStatus) == 0 && (lineStatus & TIOCSER_TEMT) == 0)
        queued = 1;
    return queued;
}

}  // namespace vt
