/*
 * Maps zone ids, location ids and site names to folders under a root, and checks sites against the
 * logger database. BuildZoneFolderPath and BuildSiteFolderPathIn pad the ids in place and pass
 * them through vt::SafeName before joining them to the root. FindSiteRecord builds the site folder
 * path first, then reads the logger setup record under the padded ids, and makes the folder only
 * after a successful read. The overloads without lengths take theirs from a new CSiteIdCodec,
 * which reads the suite configuration. FindDataFileSet scans file names for the newest file
 * number, and ReadViewerSelection decodes a fixed 40-byte file.
 */
#include "suite/site_folders.h"

#include <array>
#include <cstring>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/retry_file.h"
#include "suite/file_helpers.h"
#include "suite/file_search.h"
#include "suite/logger_setup_record.h"
#include "suite/record_store.h"
#include "suite/safe_name.h"
#include "suite/site_id_codec.h"
#include "suite/suite_config.h"

namespace {

// Each zone block in a folder name is filled with '_' up to this width after the zone id.
constexpr std::size_t kZoneBlockWidth = 7;

// Negative lengths count as 0, so that a negative length does not wrap to a huge size_t in the
// substr and padding calls.
std::size_t Length(int n) {
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// The id left-padded with '_' to `width` characters (a longer id is kept whole).
std::string PadLeft(const std::string& id, std::size_t width) {
    return id.size() >= width ? id : std::string(width - id.size(), '_') + id;
}

// The value of the leading decimal digits of a text, as the suite's file names carry them.
int LeadingNumber(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Empty when g_suiteConfig is null.
std::string DataFolder() {
    return g_suiteConfig != nullptr ? std::string(g_suiteConfig->GetDataFolder()) : std::string();
}

}  // namespace

SiteIdLengths ConfiguredSiteIdLengths() {
    // The codec holds the configuration's lengths, with its fallback for lengths outside the
    // site identifier's rule.
    const CSiteIdCodec codec;
    return {codec.ZoneIdLength(), codec.LocationIdLength()};
}

void BuildZoneFolderPath(const std::string& root, std::string& zoneId, std::string& path,
                         SiteIdLengths lengths) {
    const std::size_t z = Length(lengths.zone);
    // Only a shorter id is rewritten. A longer one keeps its full text, but only its first z
    // characters reach the block. Example: with zone length 4, the id "AB" becomes "__AB", the
    // block "__AB___" and the folder root/R__AB___.
    if (zoneId.size() < z) zoneId = PadLeft(zoneId, z);
    std::string block = vt::SafeName(std::string_view(zoneId).substr(0, z));
    if (block.size() < kZoneBlockWidth) block.append(kZoneBlockWidth - block.size(), '_');
    path = vt::path::Join(root, "R" + block);
}

void BuildZoneFolderPath(const std::string& root, std::string& zoneId, std::string& path) {
    BuildZoneFolderPath(root, zoneId, path, ConfiguredSiteIdLengths());
}

void BuildSiteFolderPathIn(const std::string& root, std::string* zoneId, std::string& locationId,
                           const std::string& siteName, std::string& path, SiteIdLengths lengths) {
    std::string zoneFolder;
    if (zoneId == nullptr) {
        std::string standIn = siteName.substr(0, kZoneBlockWidth);
        BuildZoneFolderPath(root, standIn, zoneFolder, lengths);
        path = vt::path::Join(zoneFolder, "R" + vt::SafeName(siteName));
        return;
    }
    BuildZoneFolderPath(root, *zoneId, zoneFolder, lengths);
    // Example: zone "AB" and location "7", with lengths 4 and 3, become "__AB" and "__7", and the
    // path is root/R__AB___/R__AB__7.
    locationId = PadLeft(locationId, Length(lengths.location));
    const std::string site = zoneId->substr(0, Length(lengths.zone)) + locationId;
    path = vt::path::Join(zoneFolder, "R" + vt::SafeName(site));
}

void BuildSiteFolderPathIn(const std::string& root, std::string* zoneId, std::string& locationId,
                           const std::string& siteName, std::string& path) {
    BuildSiteFolderPathIn(root, zoneId, locationId, siteName, path, ConfiguredSiteIdLengths());
}

int FindSiteRecord(std::string& zoneId, std::string& locationId, LoggerSetupRecord* record, const char* root,
                   SiteIdLengths lengths) {
    const std::string folder = root != nullptr ? std::string(root) : DataFolder();
    std::string path;
    BuildSiteFolderPathIn(folder, &zoneId, locationId, std::string(), path, lengths);

    LoggerSetupRecord scratch;
    // The read needs a target even when the caller asks for no record, so it goes into a local one
    // that is then dropped.
    LoggerSetupRecord& out = record != nullptr ? *record : scratch;
    std::unique_ptr<CRecordStore> store = CRecordStore::OpenLoggerDb(folder.c_str(), false, nullptr, false);
    // The key joins the ids as BuildSiteFolderPathIn left them, padded.
    const std::string key = zoneId + locationId;
    // A missing database or a failed read returns 255 before the folder is looked at, so no folder
    // is made for an unknown site.
    if (!store || ReadLoggerSetup(*store, key.c_str(), out) != 0) return 255;
    if (vt::path::IsDirectory(path)) return 0;
    // The folder is made only when it is not already a directory. A failed creation also gives
    // 255.
    return CreateDirectoryPath(path) == kDirectoryMade ? 0 : 255;
}

int FindSiteRecord(std::string& zoneId, std::string& locationId, LoggerSetupRecord* record,
                   const char* root) {
    return FindSiteRecord(zoneId, locationId, record, root, ConfiguredSiteIdLengths());
}

void FindDataFileSet(char letter, const std::string& folder, int& fileNumber, std::span<std::uint8_t> flags) {
    std::memset(flags.data(), 0, flags.size());
    // The caller's value is an exclusive upper limit; 0 means no limit.
    const int limit = fileNumber;
    int best = 0;
    CFileSearch search;
    const std::string pattern = vt::path::Join(folder, std::string(1, letter) + "???????.??H");
    for (bool more = search.FindFile(pattern.c_str()); more; more = search.FindNextFile()) {
        const std::string name = search.GetFileName();
        // Take a 12-character name such as "A0012003.01H". The four characters that start 11 from
        // the end ("0012") give file number 12, and characters 9 and 10 ("01") give index 1.
        // Shorter names get -1 and never match best.
        const int number =
            name.size() >= 12 ? LeadingNumber(std::string_view(name).substr(name.size() - 11, 4)) : -1;
        // A higher number under the limit clears the flags, so they describe only the files of the
        // best number so far. Names numbered 0 match the starting best of 0 and set flags until a
        // higher number appears.
        const bool better = limit != 0 ? (number > best && number < limit) : number > best;
        if (better) {
            best = number;
            std::memset(flags.data(), 0, flags.size());
        }
        if (number != best) continue;
        const int index = LeadingNumber(std::string_view(name).substr(9, 2));
        // Indexes outside 1 to flags.size(), 0 among them, are skipped.
        if (index >= 1 && static_cast<std::size_t>(index) <= flags.size())
            flags[static_cast<std::size_t>(index - 1)] = 1;
    }
    fileNumber = best;
}

void FindNewestDataFileSet(char letter, const std::string& folder, int& fileNumber,
                           std::span<std::uint8_t> flags) {
    // Setting the number to 0 turns the limit off.
    fileNumber = 0;
    FindDataFileSet(letter, folder, fileNumber, flags);
}

bool ReadViewerSelection(char (&firstText)[8], char (&secondText)[13], std::int32_t& first,
                         std::int32_t& second, std::int32_t& third, const char* dataFolder) {
    const std::string folder = dataFolder != nullptr ? std::string(dataFolder) : DataFolder();
    const std::string path = vt::path::Join(folder, "profile.exp");
    std::array<std::uint8_t, 40> data{};
    CRetryFile file;
    // A missing file, or one that cannot be opened, returns false with every out unchanged.
    if (!FileExists(path.c_str()) ||
        !file.OpenWithRetry(path.c_str(), CRetryFile::modeRead | CRetryFile::typeBinary)) {
        return false;
    }
    const bool full = file.Read(data.data(), data.size()) == data.size();
    file.Close();
    // A short read also gives false. The outs are written only after all 40 bytes have arrived.
    if (!full) return false;
    // Layout: bytes 0-6 hold the first text and bytes 8-19 the second. Bytes 28, 32 and 36 start
    // three little-endian 32-bit values. Bytes 7 and 20-27 are not read.
    std::memcpy(firstText, data.data(), 7);
    firstText[7] = '\0';
    std::memcpy(secondText, data.data() + 8, 12);
    secondText[12] = '\0';
    first = vt::le::I32(data, 28);
    second = vt::le::I32(data, 32);
    third = vt::le::I32(data, 36);
    return true;
}
