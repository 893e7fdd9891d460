/*
 * Reads a record store's index header, then its whole entry table in one read. Each live entry
 * whose key is non-empty and not seen before becomes an Entry, and a key-to-position map is built
 * alongside for Find. ReadSetup then reads a record straight from the file number and offset that
 * an entry names, upgrading older layouts on the way. The constructor must read the header first:
 * the version it sets decides how ReadSetup reads, and entries are read only when the header was
 * valid.
 */
#include "suitelibs/logger_db_catalog.h"

#include <span>

#include "platform/le_bytes.h"
#include "sharedfiles/retry_file.h"
#include "suite/logger_setup_record.h"
#include "suite/logger_setup_upgrade.h"

// Only the bytes a to z change and every other byte passes through, so "abc_1" becomes "ABC_1".
std::string UpperKey(std::string_view key) {
    std::string out(key);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

CLoggerDbCatalog::CLoggerDbCatalog(const std::string& folder, const char* storeName)
    : store_(folder.c_str(), storeName, false, false) {
    // The zone and location lengths start at 4 and 3, the same as the members' defaults, so the
    // lengths stay 4 and 3 if the header read leaves them as they were.
    std::int32_t current = CRecordStore::kCurrentVersion;
    std::uint8_t zone = 4;
    std::uint8_t location = 3;
    valid_ = store_.ReadIndexHeader(&version_, &current, &zone, &location, 0);
    zoneLength_ = zone;
    locationLength_ = location;
    if (valid_) ReadEntries();
}

// The whole index in one read, then one walk over its entries.
void CLoggerDbCatalog::ReadEntries() {
    CRetryFile index;
    if (!index.OpenWithRetry(store_.IndexPath().c_str(), CRetryFile::modeRead | CRetryFile::typeBinary))
        return;
    const std::int64_t length = index.GetLength();
    // An index no longer than its header holds no entries, and entries_ is left empty.
    if (length <= static_cast<std::int64_t>(CRecordStore::kIndexHeaderSize)) return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length) - CRecordStore::kIndexHeaderSize);
    if (!index.Seek(CRecordStore::kIndexHeaderSize, SEEK_SET)) return;
    // The buffer shrinks to what was actually read. A short read, or a length of header plus 2.5
    // entries, leaves a partial entry at the end, which the loop's bound drops.
    bytes.resize(index.Read(bytes.data(), bytes.size()));

    const std::size_t count = bytes.size() / CRecordStore::kEntrySize;
    entries_.reserve(count);
    byKey_.reserve(count);
    for (std::size_t at = 0; at + CRecordStore::kEntrySize <= bytes.size(); at += CRecordStore::kEntrySize) {
        const std::span<const std::uint8_t> e(bytes.data() + at, CRecordStore::kEntrySize);
        if (e[CRecordStore::kEntryDeletedOffset] != 0) continue;
        Entry entry{UpperKey(vt::le::Text(e, 0, CRecordStore::kKeySize)),
                    vt::le::I16(e, CRecordStore::kEntryFileOffset),
                    vt::le::I32(e, CRecordStore::kEntryRecordOffset)};
        // An empty key is skipped. emplace fails for a key already mapped, so a duplicate keeps
        // its first live entry. byKey_ holds positions, not pointers, so growing entries_ never
        // invalidates it.
        if (entry.key.empty() || !byKey_.emplace(entry.key, entries_.size()).second) continue;
        entries_.push_back(std::move(entry));
    }
}

const CLoggerDbCatalog::Entry* CLoggerDbCatalog::Find(std::string_view key) const {
    auto found = byKey_.find(UpperKey(key));
    return found == byKey_.end() ? nullptr : &entries_[found->second];
}

int CLoggerDbCatalog::ReadSetup(const Entry& entry, LoggerSetupRecord& record,
                                const LoggerSetupDefaults& defaults) {
    // In the current layout the record is read in place and fixed up against the defaults only
    // when the read returned 0. Any other read result is passed back unchanged.
    if (version_ == LoggerSetupRecord::kVersion) {
        const int read = store_.ReadRecordAt(entry.fileNumber, entry.offset, record.bytes.data(),
                                             static_cast<std::int32_t>(LoggerSetupRecord::kSize));
        if (read == 0) FixUpLoggerSetup(record, defaults);
        return read;
    }
    // An older layout is read into a buffer sized for its version and upgraded into record. Any
    // failed read becomes -1.
    std::vector<std::uint8_t> old = AllocSetupRecordForVersion(version_);
    if (store_.ReadRecordAt(entry.fileNumber, entry.offset, old.data(),
                            static_cast<std::int32_t>(old.size())) != 0)
        return -1;
    UpgradeLoggerSetup(old, version_, record, defaults);
    return 0;
}
