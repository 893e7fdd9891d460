// The record store's index reader: the input is the ".idx" file of a store whose data file
// holds two good records at offsets 0 and 26.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/sandbox.h"
#include "sharedfiles/retry_file.h"
#include "suite/record_store.h"

namespace {

void WriteDataFile(const vt_fuzz::Sandbox& box) {
    std::vector<std::uint8_t> d;
    for (const char* text : {"record", "another"}) {
        std::uint8_t head[20] = {};
        const auto length = static_cast<std::int32_t>(std::strlen(text));
        std::memcpy(head + 4, &length, 4);
        const std::int16_t sum = static_cast<std::int16_t>(CRecordStore::Checksum16(text, length));
        std::memcpy(head + 18, &sum, 2);
        d.insert(d.end(), head, head + 20);
        d.insert(d.end(), text, text + length);
    }
    box.Write("loggerdb.000", d.data(), d.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("record_store_index_fuzz");
    static bool ready = (WriteDataFile(box), true);
    vt_fuzz::Check(ready);
    box.Write("loggerdb.idx", data, size);

    CRecordStore store(box.Folder().c_str(), "loggerdb", false, false);
    std::int32_t version = 0, current = 0;
    std::uint8_t zone = 0, location = 0;
    const bool read = store.ReadIndexHeader(&version, &current, &zone, &location, 0);
    vt_fuzz::Check(read == (size >= CRecordStore::kIndexHeaderSize));
    vt_fuzz::Check(version > 210 || (zone == 4 && location == 3));

    for (const char* key : {"AB12007", "ab12007", "ABCDEFGHIJKL", ""}) {
        for (std::int32_t length : {0, 6, 64}) {
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length));
            const int r = store.ReadRecordRaw(key, buffer.data(), length);
            vt_fuzz::Check(r == 0 || r == -1);
            std::int32_t v = 0, c = 0;
            store.ReadRecord(key, buffer.data(), length, &v, &c);
        }
        CRetryFile index;
        if (index.OpenWithRetry(store.IndexPath().c_str(), CRetryFile::modeRead | CRetryFile::typeBinary)) {
            std::int64_t lastDeleted = 0;
            const std::int64_t pos = store.FindIndexEntry(index, key, &lastDeleted);
            vt_fuzz::Check(pos == -1 || (pos >= 132 && (pos - 132) % 24 == 0 &&
                                         pos + 24 <= static_cast<std::int64_t>(size)));
            vt_fuzz::Check(index.GetPosition() == 0);
        }
    }
    return 0;
}
