/*
 * Opens a pseudo-terminal master and makes the slave reachable by its path or a symbolic link.
 * Reads come from in_, which Fill refills from the nonblocking master after poll. Chunks that
 * arrive while the slave's speed differs from listenBaud_ are counted and thrown away. A hang-up
 * seen by poll, or a failed write, sets slaveClosedSeen_, which DtrDropped reports once and then
 * clears. Write paces output with nextDueNanos_, which advances byteNanos_ per byte across calls,
 * so back-to-back writes still keep the line's rate.
 */
#include "pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "sim_clock.h"

namespace sim {

PtyLine::~PtyLine() {
    if (master_ >= 0) close(master_);
    // linkPath_ is set only when Open made the link, so only a link of our own is removed.
    if (!linkPath_.empty()) unlink(linkPath_.c_str());
}

bool PtyLine::Open(const std::string& linkPath, std::string* error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        *error = std::string("pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        *error = std::string("ptsname: ") + std::strerror(errno);
        return false;
    }
    slavePath_ = name;
    // Nonblocking, so a read after poll never waits, and a full output buffer shows up as EAGAIN
    // in WriteAll.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!linkPath.empty()) {
        struct stat st {};
        // lstat examines the link itself, not its target, so even a dangling link is found and
        // replaced.
        if (lstat(linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                *error = linkPath + " exists and is not a symbolic link";
                return false;
            }
            unlink(linkPath.c_str());
        }
        if (symlink(slavePath_.c_str(), linkPath.c_str()) != 0) {
            *error = "symlink " + linkPath + ": " + std::strerror(errno);
            return false;
        }
        linkPath_ = linkPath;
    }
    return true;
}

bool PtyLine::Fill(int timeoutMs) {
    const std::int64_t deadline = NowMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
    for (;;) {
        // A negative time-out waits forever in one-second polls; the deadline is only checked
        // otherwise.
        std::int64_t left = timeoutMs < 0 ? 1000 : (deadline - NowMicros()) / 1000;
        if (left < 0) left = 0;
        pollfd p{master_, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r > 0 && (p.revents & POLLIN)) {
            std::uint8_t buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            // The dropped bytes are still counted as received.
            if (n > 0 && listenBaud_ != 0 && PeerBaud() != listenBaud_) {
                bytesIn_ += static_cast<std::uint64_t>(n);
                continue;  // sent at a speed the logger does not listen at
            }
            if (n > 0) {
                in_.assign(buf, buf + n);
                inPos_ = 0;
                bytesIn_ += static_cast<std::uint64_t>(n);
                return true;
            }
        }
        // With no slave open the master reports a hang-up at once: wait a little instead of
        // spinning until the program opens the port.
        if (r > 0 && !(p.revents & POLLIN)) {
            slaveClosedSeen_ = true;
            // At most 20 ms and no longer than the time left, but at least 1 ms.
            SleepMillis(std::min<std::int64_t>(20, std::max<std::int64_t>(left, 1)));
        }
        if (r < 0 && errno != EINTR) SleepMillis(20);
        if (timeoutMs >= 0 && NowMicros() >= deadline) return false;
    }
}

bool PtyLine::DtrDropped() {
    // With no slave open the master reports a hang-up.
    pollfd p{master_, 0, 0};
    const bool closed = poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
    // Reports a close seen during earlier reads or writes even when the slave is open again now,
    // and clears it.
    return std::exchange(slaveClosedSeen_, false) || closed;
}

int PtyLine::PeerBaud() const {
    // The master reads the termios of the slave side: the speed the program set.
    termios t{};
    // A zero here or from an unlisted speed never equals a nonzero listen speed, so Fill then
    // drops all input.
    if (tcgetattr(master_, &t) != 0) return 0;
    struct Rate {
        speed_t code;
        int baud;
    };
    static constexpr Rate kRates[] = {{B300, 300},       {B1200, 1200},    {B2400, 2400},   {B4800, 4800},
                                      {B9600, 9600},     {B19200, 19200},  {B38400, 38400}, {B57600, 57600},
                                      {B115200, 115200}, {B230400, 230400}};
    const speed_t code = cfgetospeed(&t);
    for (const Rate& r : kRates)
        if (r.code == code) return r.baud;
    return 0;
}

bool PtyLine::Read(std::uint8_t& b, int timeoutMs) {
    if (inPos_ >= in_.size() && !Fill(timeoutMs)) return false;
    b = in_[inPos_++];
    // The time the logger took the byte, not when it reached the master.
    lastInput_ = NowMicros();
    return true;
}

void PtyLine::WriteAll(const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = write(master_, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
            bytesOut_ += static_cast<std::uint64_t>(w);
            continue;
        }
        // EAGAIN or EINTR waits up to 50 ms for room and retries. Any other error abandons the
        // rest of the bytes.
        if (w < 0 && errno != EAGAIN && errno != EINTR) {
            slaveClosedSeen_ = true;
            SleepMillis(20);  // no slave open: the bytes would be lost on a real line as well
            return;
        }
        pollfd pf{master_, POLLOUT, 0};
        poll(&pf, 1, 50);
    }
}

void PtyLine::Write(std::span<const std::uint8_t> bytes) {
    if (byteNanos_ == 0) {
        WriteAll(bytes.data(), bytes.size());
        return;
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::int64_t now = NowMicros() * 1000;
        // After idle time the schedule restarts from now, so no burst makes up for the gap.
        if (nextDueNanos_ < now) nextDueNanos_ = now;
        std::size_t k = i;
        // Everything due within the next millisecond goes out in one write.
        while (k < bytes.size() && nextDueNanos_ <= now + 1'000'000) {
            nextDueNanos_ += byteNanos_;
            ++k;
        }
        if (k > i) {
            WriteAll(bytes.data() + i, k - i);
            i = k;
        } else {
            // Nothing is due within the next millisecond: sleep until the next byte's time.
            SleepUntilMicros(nextDueNanos_ / 1000);
        }
    }
    // The last byte is on the wire only after its byte time.
    SleepUntilMicros(nextDueNanos_ / 1000);
}

}  // namespace sim
