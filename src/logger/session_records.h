// The user's current choice of logger, link and work: which logger and how to reach it, what a
// download reads, what an upload writes, and a site picked from the location list. The main
// frame owns one of each for the whole run; dialogs edit a copy and write it back whole on OK,
// and the exchange and remote-programming dialogs take their own copy of the session record.
// They are plain values, copied whole, never written to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class CAlarmConfig;
struct SuiteConfigRecord;

// Connection types (SessionRecord::connectionType).
enum : std::uint8_t {
    kConnectionTelephone = 0,  // sub-kind chosen by the dial mode
    kConnectionCable = 1,
    kConnectionType2 = 2,
    kConnectionSms = 3,
    kConnectionType4 = 4,
    kConnectionType5 = 5,
    kConnectionInternet = 6,
    kConnectionType7 = 7,
};

// Sub-kinds of connection type 0 (SessionRecord::dialMode).
enum : std::uint8_t {
    kDialDirectCable = 0,
    kDialModem = 1,
    kDialPager = 2,
};

// SessionRecord::sessionMode.
enum : std::int32_t {
    kSessionModeNormal = 0,
    kSessionModeIdentifyOnly = 17,  // the download flow's identification-only session
};

struct SessionRecord {
    static constexpr std::size_t kNumberSize = 31;  // 30 characters and the NUL
    static constexpr std::size_t kModemInitSize = 40;
    static constexpr std::size_t kFtpHostSize = 201;
    static constexpr std::size_t kFtpFieldSize = 51;
    static constexpr std::size_t kUploadUrlSize = 204;
    static constexpr std::int32_t kDefaultFtpPort = 21;

    std::uint8_t connectionType = kConnectionCable;  // 0 to 7
    std::uint8_t baudCode = 0;                       // 1 to 9 (BaudCodeToRate)
    std::uint8_t loggerType = 255;                   // 255: not yet identified
    std::int32_t channelCount = 0;
    char telephone[kNumberSize] = {};
    char pager[kNumberSize] = {};
    std::uint8_t dialMode = kDialDirectCable;
    std::uint8_t pulseDial = 0;
    char modemInit[kModemInitSize] = {};
    std::int32_t sessionMode = kSessionModeNormal;
    std::uint8_t portIndex = 0;  // 0 = COM1
    std::uint32_t baudRate = 0;
    std::uint8_t crMode = 0;
    char loggerNumber[kNumberSize] = {};  // the logger's own number, '+' allowed
    char ftpHost[kFtpHostSize] = {};
    char ftpFolder[kFtpFieldSize] = {};
    char ftpUser[kFtpFieldSize] = {};
    char ftpPassword[kFtpFieldSize] = {};
    std::int32_t ftpPassive = 0;
    std::int32_t ftpPort = kDefaultFtpPort;
    char uploadUrl[kUploadUrlSize] = {};
};

struct DownloadOptions {
    std::int32_t loadOnly = 0;  // enter new or load stored parameters instead of downloading
    std::int32_t levels = 1;
    std::int32_t telephones = 1;
    std::int32_t comments = 1;
    std::int32_t profiles = 0;
    std::int32_t alarmEntries = 1;
    std::int32_t exceedances = 0;
    std::int32_t occurrences = 0;
    std::int32_t minMax = 0;
    std::int32_t profileChoice = 0;  // index in the configuration dialog's profile list
};

struct UploadOptions {
    std::int32_t levels = 1;
    std::int32_t telephones = 1;
    std::int32_t comments = 1;
    std::int32_t profiles = 0;
    std::int32_t alarmEntries = 1;
    std::int32_t profileChoice = 0;  // index in the upload-options dialog's profile list
};

// A site picked in the location-selection library.
struct LocationChoice {
    std::string zoneId;
    std::string zoneText;
    std::string locationId;
    std::string locationText;
};

static_assert(std::is_trivially_copyable_v<SessionRecord> && std::is_trivially_copyable_v<DownloadOptions> &&
                  std::is_trivially_copyable_v<UploadOptions>,
              "the records are copied whole");

// Stores `text` in a fixed text field of a record: at most N - 1 characters (a longer text
// keeps its first N - 1), NUL-terminated, the rest of the field zeroed.
template <std::size_t N>
void SetRecordText(char (&field)[N], std::string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

// The text of a fixed field, up to its first NUL or the field's end.
template <std::size_t N>
std::string_view RecordText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return {field, n};
}

// Back to a new session: the alarm configuration reset and re-typed to the suite's default
// logger type, the session record's reset fields from that type and the modem definition of
// the port in port choice B, and both option records to their defaults. The session mode,
// port index, baud rate and CR mode are left alone: the flows set them before every use.
void ResetSession(CAlarmConfig& config, SessionRecord& session, DownloadOptions& download,
                  UploadOptions& upload, const SuiteConfigRecord& suite);
