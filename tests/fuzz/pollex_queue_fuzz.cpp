// The polling program's queue file "POLX<name>.PLS": read and polled whatever it holds.
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz/support/sandbox.h"
#include "platform/le_bytes.h"
#include "remote/pollex_queue_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = vt_fuzz::WriteInput("POLXL1.PLS", data, size);
    CPollexQueueFile queue("L1", folder);
    std::array<std::uint8_t, CPollexQueueFile::kHeaderSize> header{};
    std::vector<std::uint8_t> body(CPollexQueueFile::kBodySize, 0xEE);
    const int answer = queue.Poll(header.data(), body.data());
    vt_fuzz::Check(answer >= -1 && answer <= 4);
    if (size < CPollexQueueFile::kHeaderSize) {
        vt_fuzz::Check(answer == CPollexQueueFile::kPollIdle && header[0] == 0);
    } else {
        // The body beyond the file is zero-filled.
        const std::size_t inBody = size - CPollexQueueFile::kHeaderSize;
        if (inBody < body.size()) vt_fuzz::Check(body[inBody] == 0 && body.back() == 0);
    }
    return 0;
}
