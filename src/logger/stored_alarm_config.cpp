/*
 * Stores an alarm configuration as a numbered record file, ALRM plus four digits, in the site
 * folder of its zone and location, and lists, finds, loads and deletes these files. Saving encodes
 * each part of the configuration into a zero-filled buffer per tag, chains one record request per
 * buffer and writes the whole chain in one call. Loading reads the same chain starting at tag 1,
 * resets the configuration, decodes only the records that came back with bytes, then repairs the
 * alarm entries. Listing reads just each file's comment record. Every numbered path comes from
 * StoredConfigPath: a number out of range or an unknown zone or location gives an empty path, and
 * then no file is touched.
 */
#include "logger/stored_alarm_config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/file_helpers.h"
#include "suite/file_search.h"
#include "suite/site_folders.h"
#include "suite/suite_config.h"

namespace sc = stored_config;
namespace le = vt::le;

namespace {

// The wildcard form of the names StoredConfigPath builds; HasStoredConfigs searches the site
// folder for it.
constexpr char kFilePattern[] = "ALRM????.dat";
// A telephone slot is stored only when it starts with this prefix, and only the characters after
// the prefix go into the file.
constexpr std::string_view kDialPrefix = "ATD";
// The two channel-field modes that EntryMode hands to the alarm channel getter and setter.
constexpr int kNarrowMode = 1;
constexpr int kWideMode = 0;

// The point times of the eight-point curves, seconds of day.
constexpr std::array<std::uint32_t, EightPointProfiles::kPoints> kPointTimes = {10800, 21600, 32400, 43200,
                                                                                54000, 64800, 75600, 86400};

using Buffers = std::array<std::vector<std::uint8_t>, sc::kTagCount>;

// Each buffer is sized by RecordSize and zeroed, so any byte Encode does not write is saved as
// zero. This covers rows past the channels and telephone slots without the prefix.
Buffers FreshBuffers() {
    Buffers b;
    for (int tag = 0; tag < sc::kTagCount; ++tag) b[tag].assign(sc::RecordSize(tag), 0);
    return b;
}

// The text of a field: up to its first zero byte, at most `limit` characters.
std::string FieldText(const std::uint8_t* field, std::size_t limit) {
    // When no zero byte appears within `limit` bytes, the text is exactly `limit` characters long
    // and nothing past the field is read.
    const auto* end = std::find(field, field + limit, std::uint8_t{0});
    return std::string(field, end);
}

// An explicit folder wins. Otherwise the suite configuration's data folder is used, and with no
// suite configuration the result is an empty string.
std::string DataFolderOr(const char* dataFolder) {
    if (dataFolder != nullptr) return dataFolder;
    return g_suiteConfig != nullptr ? std::string(g_suiteConfig->GetDataFolder()) : std::string();
}

// Writes `count` little-endian floats, 4 bytes apart, starting at byte `at`.
void PutFloats(std::vector<std::uint8_t>& b, std::size_t at, const float* values, int count) {
    for (int i = 0; i < count; ++i) le::PutF32(b, at + static_cast<std::size_t>(i) * 4, values[i]);
}

void GetFloats(const std::vector<std::uint8_t>& b, std::size_t at, float* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = le::F32(b, at + static_cast<std::size_t>(i) * 4);
}

// Save and load both call this, so a stored entry's channel byte is written and read back in the
// same field form for a given logger type and image.
int EntryMode(const CAlarmConfig& config) {
    return UsesNarrowChannelField(config.GetLoggerType(), &config.Image()) ? kNarrowMode : kWideMode;
}

using Requests = std::array<RecordRequest, sc::kTagCount>;

// One request per tag over the buffers, linked in tag order 0..28.
void LinkRequests(Buffers& b, Requests& nodes) {
    // Each request covers its whole buffer as a single record. Because the nodes form a chain, a
    // caller can begin at any node; LoadStoredConfig begins at tag 1.
    for (int tag = 0; tag < sc::kTagCount; ++tag) {
        nodes[tag] = {sc::kRecordType,
                      static_cast<std::uint8_t>(tag),
                      b[tag].data(),
                      1,
                      static_cast<std::int32_t>(b[tag].size()),
                      0,
                      nullptr};
        // The last node's next stays null, which ends the chain.
        if (tag > 0) nodes[tag - 1].next = &nodes[tag];
    }
}

// Every record of the configuration, rows past the 16 channels zero.
Buffers Encode(CAlarmConfig& config, const char* comment) {
    Buffers b = FreshBuffers();
    // The comment is cut at its first zero byte or after sc::kCommentLength characters. The rest
    // of its record stays zero.
    const std::string text =
        comment != nullptr ? FieldText(reinterpret_cast<const std::uint8_t*>(comment), sc::kCommentLength)
                           : std::string();
    std::copy(text.begin(), text.end(), b[sc::kTagComment].begin());
    // The short and long comments are copied at their full fixed sizes, zero bytes included.
    std::memcpy(b[sc::kTagShortComment].data(), config.GetShortComment(), CAlarmConfig::kShortCommentSize);
    std::memcpy(b[sc::kTagLongComment].data(), config.GetLongComment(), CAlarmConfig::kLongCommentSize);

    for (int slot = 0; slot < CAlarmConfig::kSlots; ++slot) {
        const auto& s = config.GetTelephoneSlot(slot)->bytes;
        // A slot without the prefix leaves its row all zero. On load, such a row becomes an empty
        // number.
        if (std::string_view(s.data(), kDialPrefix.size()) != kDialPrefix) continue;
        std::uint8_t* row =
            b[sc::kTagTelephones].data() + static_cast<std::size_t>(slot) * sc::kTelephoneRowSize;
        for (std::size_t i = 0; i < sc::kTelephoneNumberSize; ++i) {
            const char c = s[kDialPrefix.size() + i];
            // A carriage return becomes zero, so FieldText ends the number there on load. For
            // example, the slot "ATD123\r" is stored as 1, 2, 3 and then 0.
            row[i] = c == '\r' ? 0 : static_cast<std::uint8_t>(c);
        }
    }

    // Computed once, because every entry's channel field uses the same mode.
    const int mode = EntryMode(config);
    for (int ch = 0; ch < CAlarmConfig::kChannels; ++ch) {
        const AlarmLevels& l = *config.GetAlarmLevels(ch);
        const float levels[3] = {l.upper, l.lower, l.minimumNight};
        // Each channel gets 12 bytes: upper, lower and minimum-night levels. Channel 2 therefore
        // starts at byte 24.
        PutFloats(b[sc::kTagLevels], static_cast<std::size_t>(ch) * 12, levels, 3);
        le::PutF32(b[sc::kTagRates], static_cast<std::size_t>(ch) * 4, *config.GetRateOfChange(ch));

        const QuarterHourProfiles& q = *config.GetQuarterHourProfilesRaw(ch);
        const HourlyProfiles& h = *config.GetHourlyProfilesRaw(ch);
        const EightPointProfiles& e = *config.GetEightPointProfilesRaw(ch);
        // The lower exceedances fill the first kChannelRows bytes and the upper exceedances the
        // next kChannelRows bytes.
        b[sc::kTagExceedances][static_cast<std::size_t>(ch)] = q.lowerExceedance;
        b[sc::kTagExceedances][sc::kChannelRows + static_cast<std::size_t>(ch)] = q.upperExceedance;
        for (int d = 0; d < kDayTypes; ++d) {
            // Each day type has its own record (tag kTagQuarterHour + d). Each channel takes 96
            // floats, i.e. 384 bytes.
            PutFloats(b[sc::kTagQuarterHour + d], static_cast<std::size_t>(ch) * 96 * 4, q.Curve(d), 96);
            for (int band = 0; band < kProfileBands; ++band) {
                // Rows are ordered band first. Band 1 of channel 3 is row kChannelRows + 3, which
                // puts its hourly curve at byte (kChannelRows + 3) * 96.
                const std::size_t row = static_cast<std::size_t>(band * sc::kChannelRows + ch);
                PutFloats(b[sc::kTagHourly + d], row * 24 * 4, h.Band(d, band), 24);
                PutFloats(b[sc::kTagEightPoint + d], row * 8 * 4, e.Band(d, band), 8);
            }
        }
    }
    // The fixed point times go into the rows that start at 2 * kChannelRows of every eight-point
    // record. They are written for all rows, including rows without a channel. Decode reads only
    // the band rows, so these times are never read back.
    for (int d = 0; d < kDayTypes; ++d) {
        for (int row = 0; row < sc::kChannelRows; ++row) {
            for (std::size_t p = 0; p < kPointTimes.size(); ++p)
                le::PutU32(b[sc::kTagEightPoint + d],
                           (static_cast<std::size_t>(2 * sc::kChannelRows + row) * 8 + p) * 4,
                           kPointTimes[p]);
        }
    }

    // Each entry uses six bytes of its row: enabled, channel, type, telephone, persistence and
    // out-of count.
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        std::uint8_t* row = b[sc::kTagAlarms].data() + static_cast<std::size_t>(i) * sc::kAlarmRowSize;
        row[0] = config.IsAlarmEnabled(i) ? 1 : 0;
        row[1] = static_cast<std::uint8_t>(config.GetAlarmChannel(i, mode));
        row[2] = static_cast<std::uint8_t>(config.GetAlarmType(i));
        // Types 14 and 15 have no telephone slots: the nibble is cleared in the entry as well.
        row[3] = static_cast<std::uint8_t>(config.GetAlarmTelephone(i));
        row[4] = static_cast<std::uint8_t>(config.GetAlarmPersistence(i));
        row[5] = static_cast<std::uint8_t>(config.GetAlarmOutOf(i));
    }
    return b;
}

// Alarm rows come from a file and get the repairs of a logger's alarm table (channel, second
// channel, telephone of types 14/15, persistence and out-of count; the entry disabled where a
// field was bad). The alarm type keeps the stored rule (1..12, else 7), since types 11 and 12
// are valid in a stored configuration: the table goes through the repair with a valid type and
// the entry's own type is put back. The repair runs on a scratch configuration of the same
// logger, so that the loaded configuration does not take the table as read from a logger.
void RepairEntries(CAlarmConfig& config) {
    // The repair is given type 1 in place of each entry's own type, so an entry is never judged by
    // its type.
    constexpr std::uint8_t kAlwaysValidType = 1;
    std::array<std::uint8_t, CAlarmConfig::kAlarmTableSize> table{};
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        std::array<std::uint8_t, AlarmEntry::kSize> e = config.GetAlarmEntry(i)->bytes;
        // Only the low nibble of byte 1 holds the type. The high nibble is kept.
        e[1] = static_cast<std::uint8_t>((e[1] & 0xF0) | kAlwaysValidType);
        std::copy(e.begin(), e.end(), table.begin() + i * AlarmEntry::kSize);
    }
    CAlarmConfig scratch;
    // Only the CLoggerInfo part is copied, which gives the scratch configuration the same logger
    // for the repair.
    static_cast<CLoggerInfo&>(scratch).CopyFrom(config);
    scratch.SetAlarmTableRaw(table);
    // The repaired bytes replace each entry, and the type nibble read before the repair is then
    // put back.
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        AlarmEntry& entry = *config.GetAlarmEntry(i);
        const std::uint8_t type = entry.bytes[1] & 0x0F;
        entry.bytes = scratch.GetAlarmEntry(i)->bytes;
        entry.bytes[1] = static_cast<std::uint8_t>((entry.bytes[1] & 0xF0) | type);
    }
}

// The records read (present ones) into the reset configuration.
void Decode(CAlarmConfig& config, const Buffers& b, const std::array<bool, sc::kTagCount>& present) {
    // An absent record leaves the values that ResetConfiguration set.
    if (present[sc::kTagShortComment]) {
        std::memcpy(config.GetShortComment(), b[sc::kTagShortComment].data(),
                    CAlarmConfig::kShortCommentSize);
        // The last byte is forced to zero, so the text ends inside the buffer even when the file's
        // bytes do not.
        config.GetShortComment()[CAlarmConfig::kShortCommentSize - 1] = '\0';
    }
    if (present[sc::kTagLongComment]) {
        std::memcpy(config.GetLongComment(), b[sc::kTagLongComment].data(), CAlarmConfig::kLongCommentSize);
        config.GetLongComment()[CAlarmConfig::kLongCommentSize - 1] = '\0';
    }
    if (present[sc::kTagTelephones]) {
        for (int slot = 0; slot < CAlarmConfig::kSlots; ++slot) {
            const std::uint8_t* row =
                b[sc::kTagTelephones].data() + static_cast<std::size_t>(slot) * sc::kTelephoneRowSize;
            // An all-zero row sets an empty number.
            config.SetTelephoneNumber(slot, FieldText(row, sc::kTelephoneNumberSize).c_str());
        }
    }
    for (int ch = 0; ch < CAlarmConfig::kChannels; ++ch) {
        const auto c = static_cast<std::size_t>(ch);
        if (present[sc::kTagLevels]) {
            float levels[3];
            // The same 12-byte layout Encode uses: upper, lower, minimum night.
            GetFloats(b[sc::kTagLevels], c * 12, levels, 3);
            *config.GetAlarmLevels(ch) = AlarmLevels{levels[0], levels[1], levels[2]};
        }
        if (present[sc::kTagRates]) *config.GetRateOfChange(ch) = le::F32(b[sc::kTagRates], c * 4);
        QuarterHourProfiles& q = *config.GetQuarterHourProfilesRaw(ch);
        HourlyProfiles& h = *config.GetHourlyProfilesRaw(ch);
        EightPointProfiles& e = *config.GetEightPointProfilesRaw(ch);
        if (present[sc::kTagExceedances]) {
            q.lowerExceedance = b[sc::kTagExceedances][c];
            q.upperExceedance = b[sc::kTagExceedances][sc::kChannelRows + c];
        }
        for (int d = 0; d < kDayTypes; ++d) {
            // Each day type is checked on its own, so a file lacking some day records loads the
            // others.
            if (present[sc::kTagQuarterHour + d])
                GetFloats(b[sc::kTagQuarterHour + d], c * 96 * 4, q.Curve(d), 96);
            for (int band = 0; band < kProfileBands; ++band) {
                // The same band-first row order Encode uses.
                const std::size_t row = static_cast<std::size_t>(band * sc::kChannelRows) + c;
                if (present[sc::kTagHourly + d])
                    GetFloats(b[sc::kTagHourly + d], row * 24 * 4, h.Band(d, band), 24);
                if (present[sc::kTagEightPoint + d])
                    GetFloats(b[sc::kTagEightPoint + d], row * 8 * 4, e.Band(d, band), 8);
            }
        }
    }
    if (present[sc::kTagAlarms]) {
        const int mode = EntryMode(config);
        for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
            const std::uint8_t* row =
                b[sc::kTagAlarms].data() + static_cast<std::size_t>(i) * sc::kAlarmRowSize;
            // Any nonzero stored byte counts as enabled.
            config.SetAlarmEnabled(i, row[0] != 0 ? 1 : 0);
            config.SetAlarmChannel(i, row[1], mode);
            config.SetAlarmType(i, row[2]);
            // Only the low nibble of the telephone byte is used.
            config.SetAlarmTelephone(i, row[3] & 0x0F);
            config.SetAlarmPersistence(i, row[4]);
            config.SetAlarmOutOf(i, row[5]);
        }
        // Runs only after every entry has been set from the file, because the repair works on the
        // whole table.
        RepairEntries(config);
    }
}

}  // namespace

// Each profile kind spans seven consecutive tags. An unknown tag gets size 0, which gives it an
// empty buffer.
std::size_t stored_config::RecordSize(int tag) {
    if (tag == kTagComment) return kCommentSize;
    if (tag == kTagShortComment) return kShortCommentRecordSize;
    if (tag == kTagLongComment) return kLongCommentRecordSize;
    if (tag == kTagTelephones) return kTelephonesSize;
    if (tag == kTagLevels) return kLevelsSize;
    if (tag == kTagAlarms) return kAlarmsSize;
    if (tag >= kTagQuarterHour && tag < kTagQuarterHour + 7) return kQuarterHourSize;
    if (tag == kTagExceedances) return kExceedancesSize;
    if (tag >= kTagHourly && tag < kTagHourly + 7) return kHourlySize;
    if (tag == kTagRates) return kRatesSize;
    if (tag >= kTagEightPoint && tag < kTagEightPoint + 7) return kEightPointSize;
    return 0;
}

// A null zone is passed on as a null pointer. A null location or folder name becomes an empty
// string.
void BuildSiteFolderPath(const char* zoneId, const char* locationId, const char* folderName,
                         std::string& path, const char* dataFolder) {
    std::string zone = zoneId != nullptr ? zoneId : "";
    std::string location = locationId != nullptr ? locationId : "";
    BuildSiteFolderPathIn(DataFolderOr(dataFolder), zoneId != nullptr ? &zone : nullptr, location,
                          folderName != nullptr ? folderName : "", path);
}

namespace {

// The site folder of a configuration's zone and location; empty when either is unknown.
std::string SiteFolderOf(const char* zoneId, const char* locationId, const char* dataFolder) {
    // Both ids are required. With either one missing, every caller treats the configuration as
    // having no site folder.
    if (zoneId == nullptr || locationId == nullptr) return {};
    std::string folder;
    BuildSiteFolderPath(zoneId, locationId, nullptr, folder, dataFolder);
    return folder;
}

}  // namespace

std::string StoredConfigPath(const CAlarmConfig& config, int number, const char* dataFolder) {
    if (number < sc::kFirstNumber || number > sc::kLastNumber) return {};
    const std::string folder = SiteFolderOf(config.GetZoneId(), config.GetLocationId(), dataFolder);
    if (folder.empty()) return {};
    char name[16];
    // The number is zero-padded to four digits: 7 gives ALRM0007.dat.
    std::snprintf(name, sizeof name, "ALRM%04d.dat", number);
    return vt::path::Join(folder, name);
}

// Returns 0 when there is no path or the folder cannot be made, and otherwise the result of the
// write. The cause stays kCauseNone on those early returns.
int SaveStoredConfig(CAlarmConfig& config, int number, const char* comment, const char* dataFolder,
                     int* cause) {
    if (cause != nullptr) *cause = kCauseNone;
    const std::string path = StoredConfigPath(config, number, dataFolder);
    if (path.empty()) return 0;
    std::string folder = SiteFolderOf(config.GetZoneId(), config.GetLocationId(), dataFolder);
    // The folder is created only when it does not already exist.
    if (!FileExists(folder.c_str()) && CreateDirectoryPath(folder) != kDirectoryMade) return 0;

    Buffers b = Encode(config, comment);
    Requests nodes;
    LinkRequests(b, nodes);
    CRecordFile file;
    // Writes the chain from tag 0, so the comment is stored along with every other record.
    const int written = file.WriteRecordList(path.c_str(), &nodes[sc::kTagComment], 1);
    if (cause != nullptr) *cause = file.LastCause();
    return written;
}

int LoadStoredConfig(CAlarmConfig& config, int number, const char* dataFolder) {
    const std::string path = StoredConfigPath(config, number, dataFolder);
    Buffers b = FreshBuffers();
    // Tag 0, the list's comment, is not read back: the list starts at tag 1.
    Requests nodes;
    LinkRequests(b, nodes);
    CRecordFile file;
    // A ReadRecords result of 0 means success.
    const bool read = !path.empty() && file.ReadRecords(path.c_str(), &nodes[1]) == 0;
    // The reset happens before the failure check, so a failed load still leaves a reset
    // configuration.
    config.ResetConfiguration();
    if (!read) return 0;
    std::array<bool, sc::kTagCount> present{};
    // A record counts as present when it read any bytes. Tag 0 stays absent.
    for (int tag = 1; tag < sc::kTagCount; ++tag) present[tag] = nodes[tag].bytesRead > 0;
    Decode(config, b, present);
    return 1;
}

// Slot number - kFirstNumber holds that file's comment. A missing file, or a comment that cannot
// be read, leaves its slot empty.
StoredConfigList ListStoredConfigs(const CAlarmConfig& config, const char* dataFolder) {
    StoredConfigList list;
    for (int number = sc::kFirstNumber; number <= sc::kLastNumber; ++number) {
        const std::string path = StoredConfigPath(config, number, dataFolder);
        if (path.empty() || !FileExists(path.c_str())) continue;
        std::array<std::uint8_t, sc::kCommentSize> comment{};
        CRecordFile file;
        // Only the comment record is read, not the whole file.
        if (file.ReadRecord(path.c_str(), sc::kRecordType, sc::kTagComment, comment.data(), 1,
                            static_cast<std::int32_t>(comment.size()), 0) > 0)
            list[static_cast<std::size_t>(number - sc::kFirstNumber)] =
                FieldText(comment.data(), sc::kCommentLength);
    }
    return list;
}

bool HasStoredConfigs(const CAlarmConfig& config, const char* zoneId, const char* locationId,
                      const char* dataFolder) {
    // The configuration's ids are used only when both arguments are null. A single null id makes
    // SiteFolderOf return empty, which gives false.
    if (zoneId == nullptr && locationId == nullptr) {
        zoneId = config.GetZoneId();
        locationId = config.GetLocationId();
    }
    const std::string folder = SiteFolderOf(zoneId, locationId, dataFolder);
    if (folder.empty()) return false;
    CFileSearch search;
    // True when any file in the site folder matches the pattern, whatever its number.
    return search.FindFile(vt::path::Join(folder, kFilePattern).c_str());
}

int DeleteStoredConfig(const CAlarmConfig& config, int number, const char* dataFolder) {
    const std::string path = StoredConfigPath(config, number, dataFolder);
    // Returns 0 without trying when the number or the site folder gives no path.
    if (path.empty()) return 0;
    return DeleteFileIfPresent(path.c_str(), true);
}
