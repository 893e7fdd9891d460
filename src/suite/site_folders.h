// The folders of the suite's sites under the data folder, the check that a site exists in the
// logger database (its folder made on demand), the search of a site's logged-data files and
// the selection file that the suite's data viewer leaves behind.
//
// Zone ids, location ids and site names come from data; only their safe form (letters,
// digits and '_' '+' '-', see safe_name.h) reaches a path, so no id can lead out of the
// data folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct LoggerSetupRecord;

// The zone-id and location-id lengths of the site identifiers.
struct SiteIdLengths {
    int zone = 4;
    int location = 3;
};

// The configuration's lengths (4 and 3 for lengths outside the site identifier's rule).
SiteIdLengths ConfiguredSiteIdLengths();

// root/R<zone block>: the zone id cut to the zone length, left-padded with '_' to it and
// filled with '_' to 7 characters. The zone id is rewritten in its padded form when '_'
// characters were added.
void BuildZoneFolderPath(const std::string& root, std::string& zoneId, std::string& path,
                         SiteIdLengths lengths);
void BuildZoneFolderPath(const std::string& root, std::string& zoneId, std::string& path);

// The site folder: the zone folder, then "R", the padded zone id and the location id
// left-padded with '_' to its length. Without a zone id (null) the first 7 characters of the
// site name stand in for it and the folder is "R" and the whole site name. Ids that were
// padded are written back.
void BuildSiteFolderPathIn(const std::string& root, std::string* zoneId, std::string& locationId,
                           const std::string& siteName, std::string& path, SiteIdLengths lengths);
void BuildSiteFolderPathIn(const std::string& root, std::string* zoneId, std::string& locationId,
                           const std::string& siteName, std::string& path);

// 0 when the site's record was read from the logger database of the root (the configuration's
// data folder when null) and its folder exists or was made; 255 otherwise (nothing is made).
// The ids are padded in place. The record goes out when asked.
int FindSiteRecord(std::string& zoneId, std::string& locationId, LoggerSetupRecord* record, const char* root,
                   SiteIdLengths lengths);
int FindSiteRecord(std::string& zoneId, std::string& locationId, LoggerSetupRecord* record, const char* root);

// Finds the logged-data files "<letter>NNNNPPP.IIH" of a folder: the highest file number
// below `fileNumber` (any number when it is 0) goes back in `fileNumber` (0 when none), and
// flag index-1 is set for each index 1 to flags.size() of that number's files.
void FindDataFileSet(char letter, const std::string& folder, int& fileNumber, std::span<std::uint8_t> flags);
// FindDataFileSet without a limit.
void FindNewestDataFileSet(char letter, const std::string& folder, int& fileNumber,
                           std::span<std::uint8_t> flags);

// Reads "profile.exp" of the data folder (the configuration's when none is given): true when
// its 40 bytes were read; the outs are untouched otherwise.
bool ReadViewerSelection(char (&firstText)[8], char (&secondText)[13], std::int32_t& first,
                         std::int32_t& second, std::int32_t& third, const char* dataFolder = nullptr);
