// Site identifiers and logger clock values: the 8-character site identifier that joins a zone
// id and a location id, the six-byte logger clock, and the comment texts of logger records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "suite/date_formatter.h"
#include "suite/logger_time.h"

class CSiteIdCodec : public CDateFormatter {
public:
    static constexpr int kSiteIdLength = 8;
    static constexpr int kDefaultZoneIdLength = 4;
    static constexpr int kDefaultLocationIdLength = 3;

    // The two arguments are not used; the id lengths come from the suite configuration (4 and
    // 3 without one).
    CSiteIdCodec(int unused1 = 0, int unused2 = 0);

    // Sets the zone-id and location-id lengths. Lengths outside the site identifier's rule
    // (each at least 2, together at most 7) give 4 and 3.
    void SetIdLengths(int zoneIdLength, int locationIdLength);
    int ZoneIdLength() const { return zoneIdLength_; }
    int LocationIdLength() const { return locationIdLength_; }

    // Seconds since 1970 on the logger clock (64 bits: the two-digit years reach 2049).
    static std::int64_t LoggerTimeToSeconds(const LoggerTime& t);
    static void LoggerTimeToDayAndSeconds(const LoggerTime& t, std::int32_t* timeOfDay,
                                          std::int64_t* dayStart);
    // A negative count is taken as 0.
    static void SecondsToLoggerTime(std::int64_t seconds, LoggerTime* out);
    // Now on the logger clock; the second and third (each may be null) get the same day at
    // 23:45:00.
    static void CurrentLoggerTime(LoggerTime* now, LoggerTime* dayEnd, LoggerTime* dayEndCopy);

    // Eight characters, no terminator: '_', the zone id, the location id, '_' after them. Ids
    // shorter than their length are padded with '_' on the left; longer ones are cut.
    void JoinSiteId(char* out, const char* zoneId, const char* locationId) const;
    // The zone and location ids of a site identifier, upper-case and terminated. The buffers
    // hold at least the id length + 1 bytes.
    void SplitSiteId(const char* siteId, char* zoneId, char* locationId) const;
    // The same from a stored record, whose byte 7 is the identifier's first character.
    void SplitSiteIdRecord(const std::uint8_t* record, char* zoneId, char* locationId) const;
    void SplitSerialNumber(unsigned serialNumber, char* zoneId, char* locationId) const;

    // Rewrites an id from a logger in place so that it can name a folder: letters and digits
    // upper-case, every other character '_'. The text ends at its NUL or after `length`.
    static void NormaliseSiteId(char* text, int length);
    // Whether a site of the suite has the zone id and location id (the ids may be padded).
    using SiteLookup = std::function<bool(std::string& zoneId, std::string& locationId)>;
    // The zone and location ids of the 8-character site id of a logger that keeps its ids in
    // one of several layouts: the id is normalised in place, then the first layout that names
    // a known site is taken (the plain one when none does). The out buffers hold at least 9
    // bytes. The first form looks sites up in the logger database and takes the naming mode
    // from the suite configuration.
    void ResolveSiteId(char* siteId, char* zoneId, char* locationId) const;
    void ResolveSiteId(char* siteId, char* zoneId, char* locationId, int namingMode,
                       const SiteLookup& lookup) const;

    // A stored comment (CR line breaks) to an edit control's text (CR LF) and back.
    static void CopyCommentOut(const char* field, int fieldLength, char* buffer, int bufferLength);
    static void CopyCommentIn(const char* editText, char* field, int fieldLength);

private:
    int zoneIdLength_ = kDefaultZoneIdLength;
    int locationIdLength_ = kDefaultLocationIdLength;
};

// The local wall time plus `offsetSeconds`, read as a logger clock value: its count of
// seconds, and its broken-down form in `out` when given.
std::int64_t LocalLoggerSeconds(std::int64_t offsetSeconds, LoggerTime* out);
