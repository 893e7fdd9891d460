// The catalog of a logger database: the input is the ".idx" file of a store whose data file
// holds a good record at offset 0 and a record with a wrong checksum at offset 21; the chooser's
// model is built over whatever the index lists.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/sandbox.h"
#include "suite/logger_setup_record.h"
#include "suite/record_store.h"
#include "suitelibs/location_select_model.h"
#include "suitelibs/logger_db_catalog.h"

namespace {

void WriteDataFile(const vt_fuzz::Sandbox& box) {
    std::vector<std::uint8_t> d;
    for (std::int16_t skew : {0, 1}) {
        const std::uint8_t record[1] = {56};
        std::uint8_t head[CRecordStore::kDataHeadSize] = {};
        const std::int32_t length = 1;
        std::memcpy(head + CRecordStore::kHeadLengthOffset, &length, 4);
        const auto sum = static_cast<std::int16_t>(CRecordStore::Checksum16(record, length) + skew);
        std::memcpy(head + CRecordStore::kHeadChecksumOffset, &sum, 2);
        d.insert(d.end(), head, head + sizeof head);
        d.insert(d.end(), record, record + 1);
    }
    box.Write("loggerdb.000", d.data(), d.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("logger_db_catalog_fuzz");
    static bool ready = (WriteDataFile(box), true);
    vt_fuzz::Check(ready);
    box.Write("loggerdb.idx", data, size);

    CLoggerDbCatalog catalog(box.Folder());
    vt_fuzz::Check(catalog.Valid() == (size >= CRecordStore::kIndexHeaderSize));
    const std::size_t entries = size < CRecordStore::kIndexHeaderSize
                                    ? 0
                                    : (size - CRecordStore::kIndexHeaderSize) / CRecordStore::kEntrySize;
    vt_fuzz::Check(catalog.Entries().size() <= entries);
    for (const CLoggerDbCatalog::Entry& e : catalog.Entries()) {
        vt_fuzz::Check(!e.key.empty() && e.key.size() <= CRecordStore::kKeySize);
        vt_fuzz::Check(catalog.Find(e.key) == &e);
    }

    CLocationSelectModel model(catalog, size % 2 == 0, nullptr);
    std::size_t listed = 0;
    for (std::size_t z = 0; z < model.Zones().size(); ++z) listed += model.Locations(z).size();
    vt_fuzz::Check(listed == catalog.Entries().size());
    for (std::size_t n = 0; n < model.Locations(0).size() && n < 8; ++n) {
        const LocationDetails& d = model.Details(model.SiteIndex(0, n));
        vt_fuzz::Check(!d.read || d.name.size() <= 20);
    }
    return 0;
}
