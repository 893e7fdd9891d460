/*
 * Applies the scripted LateAck and DoubleAck faults to write acknowledgements: Send delivers
 * through send at once or parks the bytes in held_, and OnInput writes a parked one straight to
 * the port; in both paths a copy follows after kCopyAfterMs when DoubleAck fired.
 */
#include "write_ack.h"

#include <utility>

#include "sim_clock.h"

namespace sim {

void WriteAck::Send(SimPort& port, std::span<const std::uint8_t> ack,
                    const std::function<void(std::span<const std::uint8_t>)>& send) {
    const bool late = faults_.Fire(Fault::LateAck);
    const bool twice = faults_.Fire(Fault::DoubleAck);
    if (late) {
        held_.assign(ack.begin(), ack.end());
        heldTwice_ = twice;
        return;
    }
    send(ack);
    if (twice) SendCopy(port, ack);
}

void WriteAck::OnInput(SimPort& port) {
    if (held_.empty()) return;
    // held_ is emptied before writing, so each held acknowledgement goes out only once.
    const Bytes ack = std::exchange(held_, {});
    port.Write(ack);
    if (std::exchange(heldTwice_, false)) SendCopy(port, ack);
}

void WriteAck::SendCopy(SimPort& port, std::span<const std::uint8_t> ack) {
    // The logger takes no input meanwhile; what arrives waits on the line for it.
    SleepMillis(kCopyAfterMs);
    port.Write(ack);
}

}  // namespace sim
