/*
 * Converts between site identifiers, zone and location ids, logger clock values and stored comment
 * texts. Each codec holds its own zone and location lengths, taken from the suite configuration
 * when it is built and checked by SetIdLengths. Every join and split lays the ids out against
 * those lengths, right-aligned and padded with '_'. The clock helpers turn a LoggerTime into a day
 * start plus seconds of the day, and back through the platform clock. ResolveSiteId normalises a
 * logger's id and tries several layouts of it against a site lookup, by default FindSiteRecord in
 * the configured data folder.
 */
#include "suite/site_id_codec.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/services.h"
#include "suite/site_folders.h"
#include "suite/suite_config.h"
#include "suite/suite_config_record.h"

namespace {

constexpr char kFiller = '_';
constexpr std::int64_t kSecondsPerDay = 86400;

// The naming mode used when no configuration is loaded; under it ResolveSiteId keeps the plain
// layout.
constexpr int kDefaultNamingMode = 2;

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Copies `length` characters of `id` into `out`, right-aligned: a shorter id is padded with
// the filler on the left, a longer one keeps its first characters.
void PlaceRightAligned(char* out, int length, const char* id) {
    // Example: length 4 gives "__AB" for "AB", "ABCD" for "ABCDE" and "____" for a null id. `out`
    // is not terminated.
    int n = 0;
    if (id) {
        while (n < length && id[n] != '\0') ++n;
    }
    std::memset(out, kFiller, static_cast<std::size_t>(length - n));
    if (n > 0) std::memcpy(out + (length - n), id, static_cast<std::size_t>(n));
}

}  // namespace

CSiteIdCodec::CSiteIdCodec(int, int) {
    // Without a configuration the members keep 4 and 3. With one, the configured lengths still
    // pass the check in SetIdLengths.
    if (g_suiteConfig) SetIdLengths(g_suiteConfig->GetZoneIdLength(), g_suiteConfig->GetLocationIdLength());
}

void CSiteIdCodec::LoggerTimeToDayAndSeconds(const LoggerTime& t, std::int32_t* timeOfDay,
                                             std::int64_t* dayStart) {
    std::int64_t day = DateToSeconds(t.year, t.month, t.day);
    // The date's count is rounded down to a multiple of 86400 seconds, one whole day.
    if (dayStart) *dayStart = day - day % kSecondsPerDay;
    if (timeOfDay) *timeOfDay = static_cast<std::int32_t>(TimeToSeconds(t.hours, t.minutes, t.Seconds()));
}

std::int64_t CSiteIdCodec::LoggerTimeToSeconds(const LoggerTime& t) {
    std::int32_t timeOfDay = 0;
    std::int64_t dayStart = 0;
    LoggerTimeToDayAndSeconds(t, &timeOfDay, &dayStart);
    return dayStart + timeOfDay;
}

// Negative counts are clamped to 0 before UtcTime, so 0 stands for any time before it.
void CSiteIdCodec::SecondsToLoggerTime(std::int64_t seconds, LoggerTime* out) {
    *out = LoggerTimeFromBrokenDown(vt::UtcTime(seconds < 0 ? 0 : seconds));
}

void CSiteIdCodec::CurrentLoggerTime(LoggerTime* now, LoggerTime* dayEnd, LoggerTime* dayEndCopy) {
    // The configuration's clock is used when there is one; without it the local wall time is read.
    std::int64_t seconds = g_suiteConfig ? g_suiteConfig->GetNow(nullptr, 0) : LocalLoggerSeconds(0, nullptr);
    SecondsToLoggerTime(seconds, now);
    if (!dayEnd) return;
    *dayEnd = *now;
    // Only the time of day changes, so dayEnd keeps the date of now.
    dayEnd->seconds = 0;
    dayEnd->minutes = 45;
    dayEnd->hours = 23;
    if (dayEndCopy) *dayEndCopy = *dayEnd;
}

std::int64_t LocalLoggerSeconds(std::int64_t offsetSeconds, LoggerTime* out) {
    LoggerTime t = LoggerTimeFromBrokenDown(vt::LocalTime(vt::Clock().NowSeconds() + offsetSeconds));
    if (out) *out = t;
    return CSiteIdCodec::LoggerTimeToSeconds(t);
}

void CSiteIdCodec::SetIdLengths(int zoneIdLength, int locationIdLength) {
    // Both lengths fall back together. The lower bound of 2 lets SplitSerialNumber write its two
    // digits from length-2. The sum limit keeps JoinSiteId inside 8 bytes after its leading '_'.
    // Example: 5 and 3 sum to 8, so 4 and 3 are used.
    bool valid =
        zoneIdLength >= 2 && locationIdLength >= 2 && zoneIdLength + locationIdLength <= kSiteIdLength - 1;
    zoneIdLength_ = valid ? zoneIdLength : kDefaultZoneIdLength;
    locationIdLength_ = valid ? locationIdLength : kDefaultLocationIdLength;
}

void CSiteIdCodec::JoinSiteId(char* out, const char* zoneId, const char* locationId) const {
    // Example with lengths 4 and 3: zone "12" and location "5" give "___12__5". With these lengths
    // the location ends on the last byte.
    std::memset(out, kFiller, kSiteIdLength);
    PlaceRightAligned(out + 1, zoneIdLength_, zoneId);
    PlaceRightAligned(out + 1 + zoneIdLength_, locationIdLength_, locationId);
}

void CSiteIdCodec::SplitSiteId(const char* siteId, char* zoneId, char* locationId) const {
    char id[kSiteIdLength];
    // The id is first right-aligned to 8 characters, so a shorter text gains leading '_' and the
    // zone still starts at index 1. Example: "_ab1_003" with lengths 4 and 3 gives "AB1_" and
    // "003".
    PlaceRightAligned(id, kSiteIdLength, siteId);
    for (int i = 0; i < zoneIdLength_; ++i) zoneId[i] = Upper(id[1 + i]);
    zoneId[zoneIdLength_] = '\0';
    for (int i = 0; i < locationIdLength_; ++i) locationId[i] = Upper(id[1 + zoneIdLength_ + i]);
    locationId[locationIdLength_] = '\0';
}

void CSiteIdCodec::SplitSiteIdRecord(const std::uint8_t* record, char* zoneId, char* locationId) const {
    char id[kSiteIdLength + 1];
    // The stored order puts the identifier's first character last, so record bytes 7, 0, 1 … 6
    // rebuild it.
    id[0] = static_cast<char>(record[kSiteIdLength - 1]);
    std::memcpy(id + 1, record, kSiteIdLength - 1);
    id[kSiteIdLength] = '\0';
    // A NUL inside the record would shorten the text; the stored order always has 8 bytes.
    for (int i = 0; i < kSiteIdLength; ++i)
        if (id[i] == '\0') id[i] = kFiller;
    SplitSiteId(id, zoneId, locationId);
}

void CSiteIdCodec::SplitSerialNumber(unsigned serialNumber, char* zoneId, char* locationId) const {
    char digits[16];
    // Only the low 15 bits are used, printed with at least four digits. The first two digits end
    // the zone id and the next two end the location id. Example: 1234 with lengths 4 and 3 gives
    // "__12" and "_34".
    std::snprintf(digits, sizeof digits, "%04u", serialNumber & 0x7FFFu);
    std::memset(zoneId, kFiller, static_cast<std::size_t>(zoneIdLength_));
    zoneId[zoneIdLength_ - 2] = digits[0];
    zoneId[zoneIdLength_ - 1] = digits[1];
    zoneId[zoneIdLength_] = '\0';
    std::memset(locationId, kFiller, static_cast<std::size_t>(locationIdLength_));
    locationId[locationIdLength_ - 2] = digits[2];
    locationId[locationIdLength_ - 1] = digits[3];
    locationId[locationIdLength_] = '\0';
}

void CSiteIdCodec::CopyCommentOut(const char* field, int fieldLength, char* buffer, int bufferLength) {
    // With no room at all, nothing is written, not even a terminator.
    if (bufferLength <= 0) return;
    // The stored text ends at the field's last byte at the latest.
    int stored = 0;
    while (stored < fieldLength - 1 && field[stored] != '\0') ++stored;
    int written = 0;
    // Stopping two short of the buffer's end leaves room for an added LF and the terminator. A
    // lone CR gains an LF, and a CR already followed by LF is copied as it is.
    for (int i = 0; i < stored && written < bufferLength - 2; ++i) {
        buffer[written++] = field[i];
        if (field[i] == '\r' && (i + 1 >= stored || field[i + 1] != '\n')) buffer[written++] = '\n';
    }
    // Example: "A\rB\r" is copied as "A\r\nB\r\n", and the trailing pair is then cut, giving
    // "A\r\nB".
    buffer[written] = '\0';
    // A trailing line break is dropped.
    if (written >= 2 && buffer[written - 2] == '\r') buffer[written - 2] = '\0';
}

void CSiteIdCodec::CopyCommentIn(const char* editText, char* field, int fieldLength) {
    int n = 0;
    // Line feeds are dropped, so each CR LF pair is stored as CR. At most fieldLength characters
    // are kept.
    for (const char* p = editText; p && *p != '\0' && n < fieldLength; ++p)
        if (*p != '\n') field[n++] = *p;
    // Zeroes up to and including index fieldLength, so `field` must hold fieldLength + 1 bytes.
    // Example: "A\r\nB" is stored as "A\rB" followed by NULs.
    std::memset(field + n, 0, static_cast<std::size_t>(fieldLength + 1 - n));
}

void CSiteIdCodec::NormaliseSiteId(char* text, int length) {
    // Stops at the first NUL; characters after it are left as they are.
    for (int i = 0; i < length && text[i] != '\0'; ++i)
        text[i] = IsLetterOrDigit(text[i]) ? Upper(text[i]) : kFiller;
}

void CSiteIdCodec::ResolveSiteId(char* siteId, char* zoneId, char* locationId) const {
    const int mode =
        g_suiteConfig ? g_suiteConfig->GetRecord().U8(SuiteConfigRecord::siteIdSpelling) : kDefaultNamingMode;
    const SiteIdLengths lengths{zoneIdLength_, locationIdLength_};
    ResolveSiteId(siteId, zoneId, locationId, mode, [lengths](std::string& zone, std::string& location) {
        // The lookup searches the configured data folder with this codec's lengths. When
        // FindSiteRecord finds the site, it may also make the site's folder.
        return FindSiteRecord(zone, location, nullptr, nullptr, lengths) == 0;
    });
}

void CSiteIdCodec::ResolveSiteId(char* siteId, char* zoneId, char* locationId, int namingMode,
                                 const SiteLookup& lookup) const {
    // The id is eight characters, NUL bytes included; each becomes '_' like any other mark.
    for (int i = 0; i < kSiteIdLength; ++i) {
        siteId[i] = IsLetterOrDigit(siteId[i]) ? Upper(siteId[i]) : kFiller;
    }
    // All 8 bytes are now '_', letters or digits, so the copy needs no terminator.
    const std::string id(siteId, kSiteIdLength);
    const auto z = static_cast<std::size_t>(zoneIdLength_);
    const auto l = static_cast<std::size_t>(locationIdLength_);
    struct Candidate {
        std::string zone, location;
    };
    // Without a lookup nothing is found, and the plain layout is the answer.
    const auto found = [&lookup](const Candidate& c) {
        if (!lookup) return false;
        std::string zone = c.zone, location = c.location;  // the lookup may pad its copies
        return lookup(zone, location);
    };
    // Layout a reads the zone from index 0. Example with lengths 4 and 3 and id "AB123456": a is
    // "AB12"/"345", b is "B123"/"_56", c is "__34"/"_56".
    const Candidate a{id.substr(0, z), id.substr(z, l)};
    Candidate answer = a;
    if (!found(a)) {
        // Layout b exists only for 4-character zones. For other lengths it equals a, which the
        // lookup has already turned down.
        const Candidate b = z == 4 ? Candidate{id.substr(1, 4), "_" + id.substr(6, 2)} : a;
        const Candidate c{std::string(z - 2, kFiller) + id.substr(4, 2),
                          std::string(l - 2, kFiller) + id.substr(6, 2)};
        // Mode 0 tries b, then c; mode 1 tries only b. Any other mode, the default 2 among them,
        // keeps a.
        if ((namingMode == 0 || namingMode == 1) && found(b)) {
            answer = b;
        } else if (namingMode == 0 && found(c)) {
            answer = c;
        }
    }
    // The copies include the terminator. A zone can be at most 5 characters long, since the
    // location needs at least 2 of the 7, so the answer fits the 9-byte buffers.
    std::memcpy(zoneId, answer.zone.c_str(), answer.zone.size() + 1);
    std::memcpy(locationId, answer.location.c_str(), answer.location.size() + 1);
}
