/*
 * Wraps the serial port so the bytes written and read are counted, and runs the logger connection
 * from a test with the real clock and sleeper. The host sets every reply time-out to one value,
 * marks the request done when the session ends, and ticks at its interval until then or until a
 * deadline.
 */
#include "e2e/link_host.h"

#include "platform/serial_port_posix.h"

namespace e2e {

int CountingPort::Write(const std::uint8_t* data, int count) {
    const int n = inner_->Write(data, count);
    // Only positive results are counted, so a failed write leaves the total as it was.
    if (n > 0) written += n;
    return n;
}

int CountingPort::Read(std::uint8_t* buffer, int max) {
    const int n = inner_->Read(buffer, max);
    if (n > 0) read += n;
    return n;
}

namespace {

// The real clock and sleeper; they hold no state, so one of each serves every link.
vt::RealClock g_clock;
vt::RealSleeper g_sleeper;

}  // namespace

LinkHost::LinkHost(std::uint8_t linkKind, int replyTimeoutSeconds)
    : CLoggerConnection(linkKind, std::make_unique<CountingPort>(std::make_unique<vt::PosixSerialPort>()),
                        &g_clock, &g_sleeper) {
    firstTimeout_ = secondTimeout_ = thirdTimeout_ = atTimeout_ = replyTimeoutSeconds;
}

int LinkHost::OnSessionDone() {
    const int r = CLoggerConnection::OnSessionDone();
    // Set after the base handler returns; this is the flag that ends the loop in RunUntilDone.
    done_ = true;
    return r;
}

bool LinkHost::RunUntilDone(int maxMs) {
    const std::int64_t start = g_clock.MonotonicMillis();
    while (!done_) {
        // The deadline is checked before each sleep, so a run may overshoot maxMs by up to one
        // interval plus one tick.
        if (g_clock.MonotonicMillis() - start > maxMs) return false;
        g_sleeper.SleepMillis(intervalMs_);
        // While ticks are paused the loop still sleeps and checks the deadline.
        if (ticking_) {
            ++ticks_;
            OnTick();
        }
    }
    return true;
}

}  // namespace e2e
