// Arbitrary line input to the escaped memory reply state, through a multi-part read, and the
// reader of the payloads it leaves.
#include <vector>

#include "link_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The read's length: up to three parts.
    const std::int32_t length = 1 + (data[0] | data[1] << 8) % 1500;
    linkfuzz::Rig rig;
    rig.Schedule(std::span<const std::uint8_t>(data + 1, size - 1));
    rig.link->RequestAlarmArea(14, 0, 0x1000, length, 0);
    rig.Run();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    rig.link->ReadCaptureBlocks(out.data(), length);
    return 0;
}
