// Stored alarm configurations: up to ten per site, each a tagged record file "ALRM%04d.dat"
// (number 1..10) in the site folder of the configuration's zone and location. A file holds
// records of type 'S', one per tag:
//
//   tag 0      comment of the list (49 characters, zero-padded to 50 bytes)
//   tag 1, 2   the short comment (16 bytes) and the long comment (128 bytes), zero-padded
//   tag 3      32 telephone rows of 32 bytes: the number after "ATD" of slots 0..15
//   tag 4      40 level rows: float upper, lower, minimum night
//   tag 5      64 alarm rows: enabled, channel, type, telephone, persistence, out-of
//   tags 6-12  quarter-hour curves of day types 0..6: 40 rows of 96 floats
//   tag 13     the lower (bytes 0..39) and upper (40..79) exceedance settings per row
//   tags 14-20 hourly curves of day types 0..6: 40 lower rows of 24 floats, then 40 upper
//   tag 21     40 floats: rate of change per row
//   tags 22-28 eight-point curves of day types 0..6: 40 lower rows of 8 floats, 40 upper,
//              then 40 rows of the eight point times (unsigned seconds of day)
//
// Rows are laid out for 40 channels (64 alarms); the rows past the 16 the configuration holds
// are written as zeros (the point times excepted) and ignored on reading. A file is read as
// outside input: every text is read within its field and the alarm rows are repaired as a
// logger's alarm table is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class CAlarmConfig;

namespace stored_config {
inline constexpr std::uint8_t kRecordType = 'S';
inline constexpr int kFirstNumber = 1;
inline constexpr int kLastNumber = 10;
inline constexpr int kCount = kLastNumber - kFirstNumber + 1;
inline constexpr int kChannelRows = 40;
inline constexpr int kAlarmRows = 64;
inline constexpr int kTelephoneRows = 32;
inline constexpr std::size_t kTelephoneRowSize = 32;
inline constexpr std::size_t kTelephoneNumberSize = 13;  // positions 3..15 of a slot
inline constexpr std::size_t kAlarmRowSize = 6;
inline constexpr std::size_t kCommentSize = 50;
inline constexpr std::size_t kCommentLength = 49;
inline constexpr std::size_t kShortCommentRecordSize = 256;
inline constexpr std::size_t kLongCommentRecordSize = 1024;

enum Tag : std::uint8_t {
    kTagComment = 0,
    kTagShortComment = 1,
    kTagLongComment = 2,
    kTagTelephones = 3,
    kTagLevels = 4,
    kTagAlarms = 5,
    kTagQuarterHour = 6,  // + day type
    kTagExceedances = 13,
    kTagHourly = 14,  // + day type
    kTagRates = 21,
    kTagEightPoint = 22,  // + day type
    kTagCount = 29,
};

// The data size of each tag's record.
inline constexpr std::size_t kTelephonesSize = kTelephoneRows * kTelephoneRowSize;
inline constexpr std::size_t kLevelsSize = kChannelRows * 12;
inline constexpr std::size_t kAlarmsSize = kAlarmRows * kAlarmRowSize;
inline constexpr std::size_t kQuarterHourSize = kChannelRows * 96 * 4;
inline constexpr std::size_t kExceedancesSize = 2 * kChannelRows;
inline constexpr std::size_t kHourlySize = 2 * kChannelRows * 24 * 4;
inline constexpr std::size_t kRatesSize = kChannelRows * 4;
inline constexpr std::size_t kEightPointSize = 3 * kChannelRows * 8 * 4;
static_assert(kTelephonesSize == 1024 && kLevelsSize == 480 && kAlarmsSize == 384);
static_assert(kQuarterHourSize == 15360 && kExceedancesSize == 80 && kHourlySize == 7680);
static_assert(kRatesSize == 160 && kEightPointSize == 3840);

std::size_t RecordSize(int tag);
}  // namespace stored_config

// The site folder of a zone and location id under the data folder (the configuration's when
// null); without a zone id the folder name stands in, as for a site without ids.
void BuildSiteFolderPath(const char* zoneId, const char* locationId, const char* folderName,
                         std::string& path, const char* dataFolder = nullptr);

// The path of stored configuration `number` of the configuration's site; empty when the
// number is outside 1..10 or the site has no zone or location id.
std::string StoredConfigPath(const CAlarmConfig& config, int number, const char* dataFolder = nullptr);

// Writes the configuration under `number` with the comment (cut to 49 characters). The new
// file replaces the old one only when written whole. 1 on success, 0 when it could not be
// written (the old file is then unchanged). `cause`, when given, receives the file cause of a
// write that failed (a full disk is kCauseDiskFull), and kCauseNone otherwise.
int SaveStoredConfig(CAlarmConfig& config, int number, const char* comment, const char* dataFolder = nullptr,
                     int* cause = nullptr);

// Resets the configuration, then takes what the file of `number` holds. 1 when the file was
// read, 0 when it is missing or damaged (the configuration stays reset).
int LoadStoredConfig(CAlarmConfig& config, int number, const char* dataFolder = nullptr);

// The comments of stored configurations 1..10 (entry n - 1); none where the file is missing or
// its comment could not be read.
using StoredConfigList = std::array<std::optional<std::string>, stored_config::kCount>;
StoredConfigList ListStoredConfigs(const CAlarmConfig& config, const char* dataFolder = nullptr);

// Whether the site (the configuration's own when both ids are null) has any stored
// configuration; false when no zone or location id is known.
bool HasStoredConfigs(const CAlarmConfig& config, const char* zoneId = nullptr,
                      const char* locationId = nullptr, const char* dataFolder = nullptr);

// Deletes stored configuration `number`; 1 when it is gone (a missing file counts), else 0.
int DeleteStoredConfig(const CAlarmConfig& config, int number, const char* dataFolder = nullptr);
