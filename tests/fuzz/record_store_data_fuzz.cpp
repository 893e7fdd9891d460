// The record store's data-file reader: the input is data file ".000" of a store whose index
// points into it at fixed offsets, at the offset held in the input's first four bytes, and
// at a data file that does not exist.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/sandbox.h"
#include "suite/record_store.h"

namespace {

void WriteIndex(const vt_fuzz::Sandbox& box, std::int32_t inputOffset) {
    std::vector<std::uint8_t> idx(132, 0);
    const float version = 3.10f;
    std::memcpy(idx.data() + 124, &version, 4);
    const struct {
        const char* key;
        std::int16_t file;
        std::int32_t offset;
    } entries[] = {{"A", 0, 0}, {"B", 0, 20}, {"C", 0, 7}, {"D", 1, 0}, {"E", 0, inputOffset}};
    for (const auto& e : entries) {
        std::uint8_t entry[24] = {};
        std::memcpy(entry, e.key, std::strlen(e.key));
        std::memcpy(entry + 12, &e.file, 2);
        std::memcpy(entry + 14, &e.offset, 4);
        idx.insert(idx.end(), entry, entry + 24);
    }
    box.Write("loggerdb.idx", idx.data(), idx.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("record_store_data_fuzz");
    std::int32_t offset = 0;
    if (size >= 4) std::memcpy(&offset, data, 4);
    WriteIndex(box, offset);
    box.Write("loggerdb.000", data, size);

    CRecordStore store(box.Folder().c_str(), "loggerdb", false, false);
    for (const char* key : {"A", "B", "C", "D", "E"}) {
        for (std::int32_t length : {1, 16, 256}) {
            // One byte more than the reader may use, to see that it stays inside its length.
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length) + 1, 0x5A);
            const int r = store.ReadRecordRaw(key, buffer.data(), length);
            vt_fuzz::Check(r == 0 || r == -1);
            vt_fuzz::Check(buffer[static_cast<std::size_t>(length)] == 0x5A);
        }
    }
    return 0;
}
