// Arbitrary line input to the CRC frame state and the parse of its raw capture; every stored
// record must hold no more data than a record has room for.
#include <cstdlib>
#include <vector>

#include "link/crc_frame.h"
#include "link_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::array<std::uint8_t, crc_frame::kRecordSize> record{};
    crc_frame::ToRecord(std::span<const std::uint8_t>(data, size), record);

    linkfuzz::Rig rig;
    rig.Schedule(std::span<const std::uint8_t>(data, size));
    LinkReplySpec spec;
    spec.kind = REPLY_CRC_BLOCKS;
    rig.link->StartRequest(linkfuzz::Request(spec, 0, 0));
    rig.Run();
    std::vector<std::uint8_t> decoded(crc_frame::kRecordSize);
    CRetryFile f;
    if (!f.Open(rig.link->DecodedFileName().c_str(), CRetryFile::modeRead | CRetryFile::typeBinary)) return 0;
    while (f.Read(decoded.data(), decoded.size()) == decoded.size())
        if (decoded[1] > crc_frame::kRecordDataMax) std::abort();
    return 0;
}
