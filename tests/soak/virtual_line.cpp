// The line of the running exchange, and the simulator's clock replaced by its virtual one.
#include "soak/virtual_line.h"

#include "loggersim/sim_clock.h"

namespace soak {
VirtualLine*& CurrentLine() {
    static VirtualLine* line = nullptr;
    return line;
}
}  // namespace soak

namespace sim {
std::int64_t NowMicros() {
    return soak::CurrentLine()->SimNowMicros();
}
void SleepUntilMicros(std::int64_t deadline) {
    soak::CurrentLine()->SimSleepUntil(deadline);
}
}  // namespace sim
