// Arbitrary capture files given to every reader of them.
#include <cstdio>
#include <string>
#include <vector>

#include "link_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("capture_file_fuzz");
    // Each run overwrites the same sandbox file, and its path is computed once. Every reader below
    // then opens that file by name, with buffer lengths from 6 to 2048 bytes.
    box.Write("input.cap", data, size);
    static const std::string name = box.Path("input.cap");
    linkfuzz::Rig rig;
    std::vector<std::uint8_t> out(2048), extra(64);
    std::int32_t extras = 0;
    rig.link->ReadCaptureRaw(out.data(), 6, name.c_str());
    rig.link->ReadCaptureRecords(out.data(), 74, true, name.c_str());
    rig.link->ReadCaptureRecords(out.data(), 2048, false, name.c_str());
    rig.link->ReadCaptureAddressRange(out.data(), 426, true, name.c_str(), true, extra.data(), 64, &extras);
    rig.link->ReadCaptureAddressRange(out.data(), 2048, false, name.c_str(), false, nullptr, 0, nullptr);
    rig.link->ReadCaptureBlocks(out.data(), 1662, name.c_str());
    // The file is reopened for the block-record cursor, which reads records of kBlockRecordLong
    // bytes until ReadNextBlockRecord returns false. It is closed only when fopen succeeded.
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        BlockRecordCursor cursor{f, {}};
        std::vector<std::uint8_t> rec(kBlockRecordLong);
        while (ReadNextBlockRecord(rec.data(), cursor)) {
        }
        std::fclose(f);
    }
    return 0;
}
