// The line as the simulated logger sees it: bytes in with a time-out, bytes out (paced at
// the line's baud rate). Directly on the pseudo-terminal, or behind the modem while it is
// connected.
#pragma once

#include <cstdint>
#include <span>

#include "sim_clock.h"

namespace sim {

class SimPort {
public:
    virtual ~SimPort() = default;
    // One byte, waiting at most timeoutMs; false on time-out or when the line went off-line.
    virtual bool Read(std::uint8_t& b, int timeoutMs) = 0;
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    // The logger waits between bytes it sends. A modem in front of it goes on hearing the
    // program meanwhile.
    virtual void Pause(int ms) { SleepMillis(ms); }
    // False once the modem has left the data connection (escape or hang-up).
    virtual bool Online() const = 0;
};

// A whole line (the pseudo-terminal, or a line of the soak run): also tells when its last
// input byte came, which the modem needs to see the guard time around an escape.
class SimLine : public SimPort {
public:
    // Time the last input byte was taken, in microseconds of the simulator's clock.
    virtual std::int64_t LastInputMicros() const = 0;
    // Whether the program's DTR is off, or went off since the last call: a port that closes
    // drops DTR, however soon it opens again.
    virtual bool DtrDropped() = 0;
};

}  // namespace sim
