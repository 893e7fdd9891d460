// Arbitrary line input to the binary block states: the single reply and the download, with and
// without acknowledgements, and the reader of the block records they leave.
#include <vector>

#include "link_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] % 3;
    linkfuzz::Rig rig;
    rig.Schedule(std::span<const std::uint8_t>(data + 1, size - 1));
    LinkReplySpec spec;
    spec.kind = mode == 2 ? REPLY_BINARY_SINGLE : REPLY_BINARY_DOWNLOAD;
    spec.expectedTotal = 300;
    rig.link->StartRequest(linkfuzz::Request(spec, 0, mode == 0 ? 0 : 1));
    rig.Run();
    std::vector<std::uint8_t> out(600), extra(100);
    std::int32_t extras = 0;
    rig.link->ReadCaptureAddressRange(out.data(), 426, true, nullptr, true, extra.data(), 100, &extras);
    rig.link->ReadCaptureAddressRange(out.data(), 600, false, nullptr, false, nullptr, 0, nullptr);
    return 0;
}
