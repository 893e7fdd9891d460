// Arbitrary line input to the Intel HEX reply states: plain capture and its parse, record-wise
// capture with ACK/NAK and with request records, and the write and data replies.
#include <vector>

#include "link_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] % 4;
    linkfuzz::Rig rig;
    rig.Schedule(std::span<const std::uint8_t>(data + 1, size - 1));
    static const std::uint8_t kWrite[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    LinkReplySpec spec;
    spec.kind = mode == 3 ? REPLY_HEX_SEND_HEX_REPLY : REPLY_HEX_CAPTURE;
    spec.data = kWrite;
    spec.dataLength = sizeof kWrite;
    spec.startAddress = 0x100;
    spec.extraByte = 0x5A;
    spec.expectedTotal = 64;
    LinkRequest r = linkfuzz::Request(spec, mode == 3 ? 1 : mode, mode == 3 ? 2 : 0);
    r.firstBlock = -2;
    rig.link->StartRequest(r);
    rig.Run();
    std::vector<std::uint8_t> out(1024);
    rig.link->ReadCaptureRecords(out.data(), static_cast<std::int32_t>(out.size()), false);
    rig.link->ReadCaptureRecords(out.data(), 16, true);
    return 0;
}
