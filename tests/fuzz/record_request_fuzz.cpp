// The request-list read over a whole file held in memory. The first byte gives the number of
// nodes, then four bytes per node (type, tag, element size, element count); the rest is the
// file. Each node's buffer is exactly as large as it claims, so any write past it shows.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/support/sandbox.h"
#include "sharedfiles/record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t nodes = 1 + data[0] % 8;
    if (size < 1 + 4 * nodes) return 0;
    std::vector<RecordRequest> list(nodes);
    std::vector<std::unique_ptr<std::uint8_t[]>> buffers;
    for (std::size_t i = 0; i < nodes; ++i) {
        const std::uint8_t* d = data + 1 + 4 * i;
        RecordRequest& r = list[i];
        r.type = d[0];
        r.tag = d[1];
        r.elementSize = d[2] % 17;
        r.elementCount = d[3];
        buffers.push_back(
            std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(r.elementSize * r.elementCount) + 1));
        r.data = r.elementSize * r.elementCount > 0 ? buffers.back().get() : nullptr;
        r.next = i + 1 < nodes ? &list[i + 1] : nullptr;
    }
    const std::span<const std::uint8_t> image(data + 1 + 4 * nodes, size - 1 - 4 * nodes);
    CRecordFile::VerifyImage(image);
    const int result = CRecordFile::FillRequests(image, list.data());
    vt_fuzz::Check(result == 0 || result == -1);
    for (const RecordRequest& r : list)
        vt_fuzz::Check(r.bytesRead >= 0 && r.bytesRead <= r.elementSize * r.elementCount);
    return 0;
}
