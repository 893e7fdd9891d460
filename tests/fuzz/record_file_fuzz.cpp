// The tagged record file's readers and its writers over an arbitrary file: the replacing writer,
// and the in-place writer (the file given a second name), which first undoes a write in place
// whose journal ends the file.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/sandbox.h"
#include "sharedfiles/in_place_journal.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/retry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("record_file_fuzz");
    const std::string first = box.Path("X0012001.01H");
    box.Write("X0012001.01H", data, size);
    CRecordFile rf;

    std::vector<std::uint8_t> buffer(64);
    for (std::uint8_t verify : {0, 1}) {
        const std::int32_t n = rf.ReadRecord(first.c_str(), 34, 1, buffer.data(), 2, 32, verify);
        vt_fuzz::Check(n >= 0 && n <= 64);
    }
    rf.HasRecordWithKey(first.c_str(), 6, 129, "KEY", 1, 3, 8);
    {
        CRetryFile file;
        if (file.OpenWithRetry(first.c_str(), CRetryFile::modeRead | CRetryFile::typeBinary)) {
            const int v = rf.Verify(file);
            vt_fuzz::Check(v == CRecordFile::VerifyImage({data, size}));
            file.Seek(CRecordFile::kFirstRecordOffset, SEEK_SET);
            std::int32_t length = 0;
            rf.FindRecord(file, 34, 81, &length);
        }
    }
    for (std::uint8_t tag : {1, 81}) {
        std::int32_t total = 0;
        rf.GetSeriesSize(first.c_str(), tag, &total);
        vt_fuzz::Check(total >= 0);
        std::vector<std::uint8_t> series(3 * 40);
        rf.ReadSeries(first.c_str(), tag, series.data(), 3, 40, 0xFF);
    }

    // A replacing write over whatever the file holds, then one in place: afterwards a file
    // whose first record was intact (as readers take it: before a write in place that died)
    // verifies again.
    const std::vector<std::uint8_t> readable =
        RolledBack({data, size}).value_or(std::vector<std::uint8_t>(data, data + size));
    const bool intact = readable.size() >= 12 && readable[4] == CRecordFile::kIdentityType;
    std::uint8_t payload[5] = {1, 2, 3, 4, 5};
    RecordRequest node;
    node.type = 34;
    node.tag = 1;
    node.data = payload;
    node.elementSize = 1;
    node.elementCount = static_cast<std::int32_t>(size % 6);
    const std::string second = box.Path("second name");
    // The write in place syncs several times: it runs for every file that ends in a journal and for
    // one in eight of the others, so that a replay stays short.
    const bool alsoInPlace = FindJournal({data, size}).has_value() || size % 8 == 0;
    for (const bool inPlace : {false, true}) {
        if (inPlace && !alsoInPlace) break;
        box.Write("X0012001.01H", data, size);
        ::unlink(second.c_str());
        if (inPlace) vt_fuzz::Check(::link(first.c_str(), second.c_str()) == 0);
        vt_fuzz::Check(rf.WriteRecordList(first.c_str(), &node, 1) == 1);
        if (intact) {
            CRetryFile file;
            vt_fuzz::Check(file.OpenWithRetry(first.c_str(), CRetryFile::modeRead | CRetryFile::typeBinary) !=
                           0);
            vt_fuzz::Check(rf.Verify(file) == CRecordFile::kValid);
        }
    }
    ::unlink(second.c_str());
    return 0;
}
