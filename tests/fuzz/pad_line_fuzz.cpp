// Arbitrary service lines from a packet network's PAD: the classifier alone, and the PAD reply
// state after a call (7-bit masking, line ends, the line that grows).
#include <cstdlib>
#include <string_view>

#include "link/pad_line.h"
#include "link_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
    const PadLineResult r = ClassifyPadLine(line);
    // A clear's cause is 0 to 255; every other ending result is the network's error.
    if (r.verdict == PadVerdict::End && r.result != LINK_LOGGER_ERROR &&
        (r.result < LINK_LOGGER_CODE_BASE || r.result > LINK_LOGGER_CODE_BASE + 255))
        std::abort();
    if (r.verdict != PadVerdict::End && r.result != LINK_OK) std::abort();

    linkfuzz::Rig rig;
    // After the call's 750 ms pause and its bytes.
    rig.Schedule(std::span<const std::uint8_t>(data, size), 900);
    if (data[0] & 1)
        rig.link->SendPadCall("5550100", 1);
    else
        rig.link->SendPadClear();
    rig.Run();
    return 0;
}
