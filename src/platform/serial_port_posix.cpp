#include "platform/serial_port_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/path.h"
#include "platform/serial_port_posix_failure.h"

namespace vt {

namespace {

struct RateCode {
    int baud;
    speed_t code;
};

constexpr std::array<RateCode, 18> kRates = {{{50, B50},
                                              {75, B75},
                                              {110, B110},
                                              {150, B150},
                                              {300, B300},
                                              {600, B600},
                                              {1200, B1200},
                                              {1800, B1800},
                                              {2400, B2400},
                                              {4800, B4800},
                                              {9600, B9600},
                                              {19200, B19200},
                                              {38400, B38400},
                                              {57600, B57600},
                                              {115200, B115200},
                                              {230400, B230400},
                                              {460800, B460800},
                                              {921600, B921600}}};

bool StandardRate(int baud, speed_t* code) {
    for (const auto& r : kRates) {
        if (r.baud == baud) {
            *code = r.code;
            return true;
        }
    }
    return false;
}

int OpenErrorCode(int err) {
    switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR: return kPortNotFound;
        case EACCES:
        case EPERM:
        case EBUSY: return kPortAccessDenied;
        default: return kPortOtherError;
    }
}

// A rate read back counts as the rate asked for within 1/50 (2 %) of it. A USB adapter runs the
// line at the rate its clock divides to (115384 for 115200, 0.16 % off), and an asynchronous
// frame still reads right when the two ends differ by a few per cent; the kernel itself takes a
// rate within 2 % of a standard one as that one. A rate further off is another rate (9600 kept
// at 38400), which would garble every byte.
constexpr std::int64_t kRateToleranceParts = 50;

bool RunsAt(unsigned back, int asked) {
    const std::int64_t off = static_cast<std::int64_t>(back) - asked;
    return asked > 0 && (off < 0 ? -off : off) * kRateToleranceParts <= asked;
}

// A device without modem lines (a pseudo-terminal) answers these.
bool NoModemLines(int err) {
    return err == ENOTTY || err == EINVAL || err == ENOTSUP || err == EIO;
}

}  // namespace

std::string SerialDevicePath(int portIndex, std::string_view workFolder) {
    const std::string link = path::Join(workFolder, "ports/com" + std::to_string(portIndex + 1));
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) return link;
    return "/dev/ttyS" + std::to_string(portIndex);
}

PosixSerialPort::~PosixSerialPort() {
    Close();
}

int PosixSerialPort::Open(int portIndex) {
    if (portIndex < 0) return kPortNotFound;
    return OpenPath(SerialDevicePath(portIndex));
}

int PosixSerialPort::OpenPath(const std::string& path) {
    Close();
    failure_ = {};
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The result says what the program does next; the cause says what the user is told.
        const int err = errno;
        failure_ = ExplainOpenFailure(path, err, false);
        return OpenErrorCode(err);
    }
    if (!isatty(fd)) {
        ::close(fd);
        return kPortOtherError;
    }
    // Exclusive use: no further opens of the device (TIOCEXCL) and no other program that
    // locks it (flock).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) return kPortOtherError;
        failure_ = ExplainOpenFailure(path, err, true);
        return kPortAccessDenied;
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return kPortOtherError;
    }
    fd_ = fd;
    path_ = path;
    return kPortOpened;
}

int PosixSerialPort::Close() {
    if (fd_ < 0) return 0;
    ioctl(fd_, TIOCNXCL);
    flock(fd_, LOCK_UN);
    // The descriptor is released even when close reports an error, so it is never kept (a later
    // close could hit a descriptor reused by something else).
    const bool failed = ::close(fd_) != 0 && errno != EINTR;
    fd_ = -1;
    path_.clear();
    return failed ? -1 : 0;
}

void MakeRawLine(termios& t, const LineSettings& line) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CRTSCTS | CSTOPB | CSIZE | PARENB | PARODD);
    t.c_cflag |= line.dataBits == 7 ? CS7 : CS8;
    if (line.parity != Parity::None) {
        t.c_cflag |= PARENB;
        if (line.parity == Parity::Odd) t.c_cflag |= PARODD;
        t.c_iflag |= INPCK;
    }
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t code = B230400;
    StandardRate(line.baud, &code);
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
}

int PosixSerialPort::Configure(const LineSettings& line) {
    if (fd_ < 0) return kPortRefusedSettings;
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return kPortRefusedSettings;
    MakeRawLine(t, line);
    if (tcsetattr(fd_, TCSANOW, &t) != 0) return kPortRefusedSettings;
    speed_t code;
    if (!StandardRate(line.baud, &code) && !SetArbitraryBaud(fd_, line.baud)) return kPortRefusedSettings;
    // tcsetattr succeeds when any of the settings took, and a driver may divide a rate to what its
    // clock allows or keep its own: the line runs at the rate asked for only when the port reads
    // it back, for receiving and for sending.
    LineRates back;
    if (!readBack_.ReadRates(fd_, &back) || !RunsAt(back.input, line.baud) || !RunsAt(back.output, line.baud))
        return kPortRefusedSettings;
    return 0;
}

int PosixSerialPort::SetDtr(bool on) {
    if (fd_ < 0) return kPortRefusedSettings;
    int bits = TIOCM_DTR;
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) != 0 && !NoModemLines(errno)) return kPortRefusedSettings;
    return 0;
}

int PosixSerialPort::Write(const std::uint8_t* data, int count) {
    if (fd_ < 0) return -1;
    if (count <= 0) return 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ssize_t n = ::write(fd_, data, static_cast<std::size_t>(count));
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (attempt == 1) break;
        // The output queue is full: wait for the port to take bytes before calling it a zero write.
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, kWriteWaitMs) <= 0) break;
    }
    return 0;
}

int PosixSerialPort::Read(std::uint8_t* buffer, int max) {
    if (fd_ < 0) return -1;
    if (max <= 0) return 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(max));
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        if (attempt == 1) break;
        pollfd p{fd_, POLLIN, 0};
        int r = poll(&p, 1, kReadWaitMs);
        if (r <= 0) break;
        if ((p.revents & POLLIN) == 0 && (p.revents & (POLLHUP | POLLERR)) != 0) {
            // The far end hung up: nothing to read, and no busy loop on a dead line.
            poll(nullptr, 0, kReadWaitMs);
            break;
        }
    }
    return 0;
}

void PosixSerialPort::Purge() {
    if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
}

}  // namespace vt
