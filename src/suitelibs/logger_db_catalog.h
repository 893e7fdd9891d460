// Every site of a logger database at once: the store's index read in one pass into a list of
// its live entries, with a look-up by key built at the same time, so that a chooser over a
// store of 100,000 sites opens without searching the index once per site. Records are then
// read straight from the place their entry names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "suite/record_store.h"

struct LoggerSetupDefaults;
struct LoggerSetupRecord;

class CLoggerDbCatalog {
public:
    struct Entry {
        std::string key;  // upper case, up to 12 characters
        std::int16_t fileNumber = 0;
        std::int32_t offset = 0;
    };

    // Reads the index of `storeName` in `folder`. Valid() is false when the index header
    // cannot be read; the entries are those that could be read whole.
    CLoggerDbCatalog(const std::string& folder, const char* storeName = CRecordStore::kLoggerDb);
    CLoggerDbCatalog(const CLoggerDbCatalog&) = delete;
    CLoggerDbCatalog& operator=(const CLoggerDbCatalog&) = delete;

    bool Valid() const { return valid_; }
    // The layout version x 100 and the site-id lengths of the index header.
    std::int32_t Version() const { return version_; }
    int ZoneIdLength() const { return zoneLength_; }
    int LocationIdLength() const { return locationLength_; }

    // The live entries in index order; a key that occurs twice counts once, at its first live
    // entry, as a search of the index would find it.
    const std::vector<Entry>& Entries() const { return entries_; }
    // The live entry of a key (compared without regard to case), or null.
    const Entry* Find(std::string_view key) const;

    // Reads an entry's record in the current layout (older layouts upgraded): 0 when read,
    // -1 when it is missing, too long for its layout or fails its checksum.
    int ReadSetup(const Entry& entry, LoggerSetupRecord& record, const LoggerSetupDefaults& defaults);

private:
    void ReadEntries();

    CRecordStore store_;
    bool valid_ = false;
    std::int32_t version_ = -1;
    int zoneLength_ = 4;
    int locationLength_ = 3;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> byKey_;
};

// A key in upper case (a to z only), as keys are compared.
std::string UpperKey(std::string_view key);
