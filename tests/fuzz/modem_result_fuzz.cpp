// Arbitrary modem bytes around a modem command: what comes while the command goes out (its echo,
// NUL bytes, unsolicited lines), which the link drains and searches for the echo, and what comes
// after, which is read for the command's result.
#include <algorithm>

#include "link_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    linkfuzz::Rig rig;
    // The first byte chooses the command, the second the length of the pieces the rest comes in,
    // one piece every 20 ms from the moment the command's first byte goes out: the first pieces
    // come before the drain of the command's last two bytes, the rest after it.
    constexpr std::int64_t kFirstByteMs = 60;
    const std::size_t piece = 1 + data[1] % 16;
    const std::span<const std::uint8_t> input(data + 2, size - 2);
    std::int64_t at = kFirstByteMs;
    for (std::size_t off = 0; off < input.size(); off += piece, at += 20) {
        rig.port->Deliver(at, input.subspan(off, std::min(piece, input.size() - off)));
    }
    switch (data[0] % 4) {
        case 0: rig.link->DialNumber("0123456", "", false, false, 0, 5, false); break;
        case 1: rig.link->DialNumber("51", "9", false, true, 0, 5, false); break;
        case 2: rig.link->SendModemReset(); break;
        default: rig.link->SendHangUp(); break;
    }
    rig.Run();
    return 0;
}
