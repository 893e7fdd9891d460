// What a simulated logger holds before anything is written to it: the contents of a logger
// that has been logging for a while. Its clock and times are valid, its channels enabled and
// scaled one to one, its levels ordered (upper above minimum night above lower), its comments
// text, its telephone slots dial strings, its alarm entries on its own channels, and its report
// times of day within the day.
#include <algorithm>
#include <cstdio>
#include <string>

#include "logger_image.h"
#include "platform/le_bytes.h"

namespace sim {
namespace {

// ---- times ----

struct Time {
    int year, month, day, hour, minute, second;
};

// The logger's clock: 4 March 2026, 13:16:22. Its bytes (22, 16, 13, 4) are ones the binary
// protocol escapes, so an information block read carries escaped bytes.
constexpr Time kClock = {2026, 3, 4, 13, 16, 22};
constexpr Time kLoggingStarted = {2026, 1, 19, 6, 30, 0};
constexpr std::int64_t kDay = 86400;

std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

std::int64_t Seconds(const Time& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kDay + t.hour * 3600 + t.minute * 60 + t.second;
}

Time FromSeconds(std::int64_t s) {
    std::int64_t z = s / kDay + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
    const std::int64_t r = s % kDay;
    return {year,
            month,
            day,
            static_cast<int>(r / 3600),
            static_cast<int>(r / 60 % 60),
            static_cast<int>(r % 60)};
}

// Six bytes: seconds, minutes, hours, day, month, year modulo 100.
void PutTime(std::span<std::uint8_t> b, std::size_t at, const Time& t) {
    const int fields[] = {t.second, t.minute, t.hour, t.day, t.month, t.year % 100};
    for (int i = 0; i < 6; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(fields[i]);
}

// ---- the day's shape ----

// Demand through the day in percent of the mean, hour by hour: low at night, a morning and an
// evening peak.
constexpr int kDemand[24] = {55,  50,  47, 45,  46,  55,  80,  115, 130, 120, 110, 105,
                             102, 100, 98, 100, 108, 120, 128, 122, 105, 88,  72,  62};

// A channel's expected raw value at a quarter hour of a day type; weekends run lower.
int Expected(int channel, int dayType, int quarter) {
    const int hour = quarter / 4 % 24, next = (hour + 1) % 24, q = quarter % 4;
    const int percent = kDemand[hour] + (kDemand[next] - kDemand[hour]) * q / 4;
    const int base = 40 + 10 * channel;
    return base * percent / 100 - (dayType >= 5 ? 4 : 0);
}

// ---- the information block ----

constexpr std::size_t kLayoutMarker = 1, kSetupFlags = 55, kVariant384 = 200, kBinary384 = 219,
                      kVariant = 274;
constexpr std::uint8_t kPairsLayout = 21;
constexpr std::uint8_t kBinaryFlag = 0x01, kPairsFlag = 0x08, kAlarmType10Flag = 0x40;
constexpr std::size_t kEarlyRecordCount = 64, kEarlyFlags = 71;
constexpr std::uint16_t kEarlyRecords = 4096;
constexpr std::uint8_t kType4Mark = 0x40;
constexpr std::uint8_t kRecordingWrapped = 2;

constexpr std::uint8_t kShortAsciiTypes[] = {1, 2, 4, 5, 6, 48, 51, 52, 57, 144, 145, 146};
constexpr std::uint8_t kTwentyTypes[] = {3, 50};
constexpr std::uint8_t kBlock384Types[] = {10, 61, 62};
constexpr std::uint8_t kBlock426Types[] = {11, 12, 13, 56, 60, 63, 65, 66, 67,
                                           68, 69, 72, 79, 81, 82, 83, 84};

bool In(std::span<const std::uint8_t> types, int type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Where a layout keeps the enable bits, the scaling and the recording mode of its channels.
void SetUpChannels(Bytes& info, int type, int channels) {
    if (In(kShortAsciiTypes, type)) {
        // Enable bit 0 of bytes 2 and 3; numerator and denominator at 16 + 4s and 18 + 4s.
        for (int s = 0; s < std::min(channels, 2); ++s) {
            info[2 + static_cast<std::size_t>(s)] |= 1;
            vt::le::PutU16(info, 16 + 4 * static_cast<std::size_t>(s), 1);
            vt::le::PutU16(info, 18 + 4 * static_cast<std::size_t>(s), 1);
        }
        info[kEarlyFlags] = static_cast<std::uint8_t>((info[kEarlyFlags] & ~3) | kRecordingWrapped);
    } else if (In(kTwentyTypes, type)) {
        // Enable bit 0 of 22 + j (bit 4 picks the channel kind); scaling at 40 + 4s, 42 + 4s.
        for (int s = 0; s < std::min(channels, 7); ++s) {
            info[22 + static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s % 2 ? 0x01 : 0x11);
            vt::le::PutU16(info, 40 + 4 * static_cast<std::size_t>(s), 1);
            vt::le::PutU16(info, 42 + 4 * static_cast<std::size_t>(s), 1);
        }
        info[180] = kRecordingWrapped;
    } else if (In(kBlock426Types, type)) {
        // Flag bytes at 56 + 2c (bit 7 enabled), channel-type nibbles at 282 + c (2 flow,
        // 1 pressure), scaling pairs at 72 + 4s and 88 + 4s.
        constexpr std::uint8_t kChannelTypes[] = {2, 1, 1, 2};
        for (int s = 0; s < std::min(channels, 4); ++s) {
            const auto c = static_cast<std::size_t>(s);
            info[56 + 2 * c] = 0x80;
            info[282 + c] = kChannelTypes[c];
            for (std::size_t at : {72 + 4 * c, 88 + 4 * c}) {
                vt::le::PutU16(info, at, 1);
                vt::le::PutU16(info, at + 2, 1);
            }
        }
        info[270] = kRecordingWrapped;
    } else if (In(kBlock384Types, type)) {
        // Two groups of eight channels of kind 0: counts at 257 and 289, enable words at 258, 290.
        for (std::size_t g = 0; g < 2; ++g) {
            info[257 + 32 * g] = 8;
            vt::le::PutU16(info, 258 + 32 * g, 0x00FF);
        }
        info[196] = kRecordingWrapped;
    }
}

void FillInfo(LoggerImage& img) {
    Bytes& info = img.Info();
    const int type = img.Type();
    info.assign(kInfoSize, 0);
    info[kSetupFlags] = img.SpeaksBinary() ? kBinaryFlag : 0;
    info[kVariant384] = '1';
    info[kBinary384] = img.SpeaksBinary() ? 1 : 0;
    info[kVariant] = '1';
    MarkIdentity(info, type);
    // Channel pairs and alarm type 10 on where the type has them and its marks leave room.
    if (CanPairChannels(type) && info[kLayoutMarker] == 0) {
        info[kLayoutMarker] = kPairsLayout;
        info[kSetupFlags] |= kPairsFlag;
    }
    if (CanOfferAlarmType10(type)) info[kSetupFlags] |= kAlarmType10Flag;
    // The early loggers that answer the type 1 command tell themselves apart by their record
    // count at offset 64; bit 6 of byte 71 marks the type 4 variant.
    if (type == 4 || type == 5 || type == 6) {
        vt::le::PutU16(info, kEarlyRecordCount, kEarlyRecords);
        if (type == 4) info[kEarlyFlags] |= kType4Mark;
    }
    SetUpChannels(info, type, img.Channels());
    PutTime(info, ClockOffsetOf(type), kClock);
    int k = 0;
    for (const std::uint16_t at : TimeOffsetsOf(type))
        PutTime(info, at, FromSeconds(Seconds(kLoggingStarted) + kDay * 3 * k++));
}

// ---- the tables ----

void FillComments(LoggerImage& img) {
    char shortText[LoggerImage::kShortComment] = {};
    std::snprintf(shortText, sizeof shortText, "Type %d logger", img.Type());
    const std::string longText = "Simulated logger of type " + std::to_string(img.Type()) + ": " +
                                 std::to_string(img.Channels()) + " channels, logging every 15 minutes.";
    Bytes longBytes(LoggerImage::kLongComment, 0);
    std::copy_n(longText.begin(), std::min(longText.size(), longBytes.size() - 1), longBytes.begin());
    img.SetComments({reinterpret_cast<const std::uint8_t*>(shortText), sizeof shortText}, longBytes);
}

// Alarm entries: a high and a low level alarm for each channel while entries last (a rate of
// change alarm on a logger that offers it, a differential alarm between the first two channels
// of a logger that pairs them), then disabled entries.
void FillAlarmTable(LoggerImage& img) {
    const int channels = std::min(img.Channels(), 8);
    const bool pairs = img.PairsChannels();
    Bytes& t = img.Tables().alarms;
    t.assign(LoggerImage::kAlarmEntry * LoggerImage::kAlarmEntries, 0);
    constexpr std::uint8_t kHighLevel = 1, kLowLevel = 2, kRateOfChange = 5, kDifferential = 6;
    struct Entry {
        int channel, second;
        std::uint8_t type;
    };
    std::vector<Entry> entries;
    for (int c = 0; c < channels && entries.size() < 8; ++c) {
        entries.push_back({c, 0, kHighLevel});
        entries.push_back({c, 0, kLowLevel});
    }
    if (img.KeepsRatesOfChange()) entries.push_back({0, 0, kRateOfChange});
    if (pairs && channels > 1) entries.push_back({0, 1, kDifferential});
    for (int i = 0; i < LoggerImage::kAlarmEntries; ++i) {
        std::uint8_t* e = t.data() + LoggerImage::kAlarmEntry * static_cast<std::size_t>(i);
        if (i >= static_cast<int>(entries.size())) {
            e[1] = kDifferential;  // disabled, as a logger leaves an unused entry
            e[2] = e[3] = 1;
            continue;
        }
        const Entry& a = entries[static_cast<std::size_t>(i)];
        e[0] = static_cast<std::uint8_t>(0x80 | a.channel | (pairs ? a.second << 3 : 0));
        e[1] = static_cast<std::uint8_t>((a.channel % 4) << 4 | a.type);  // telephone slot, type
        e[2] = static_cast<std::uint8_t>(2 + i % 3);                      // persistence
        e[3] = static_cast<std::uint8_t>(e[2] + 2);                       // out of
    }
}

void FillLevels(LoggerImage& img) {
    Bytes& t = img.Tables().levels;
    t.assign(LoggerImage::kLevelRecord * img.LevelChannels(), 0);
    for (std::size_t c = 0; c < img.LevelChannels(); ++c) {
        const auto ch = static_cast<int>(c);
        const std::size_t r = c * LoggerImage::kLevelRecord;
        vt::le::PutI16(t, r + 0, static_cast<std::int16_t>(72 + 8 * ch));  // upper
        vt::le::PutI16(t, r + 2, static_cast<std::int16_t>(18 + 2 * ch));  // lower
        vt::le::PutI16(t, r + 4, static_cast<std::int16_t>(30 + 3 * ch));  // minimum night
        if (img.KeepsRatesOfChange()) {
            vt::le::PutI16(t, r + 6, static_cast<std::int16_t>(5 + ch));
        } else {
            t[r + 6] = 10;  // lower and upper exceedance settings, in percent
            t[r + 7] = 15;
        }
        vt::le::PutU16(t, r + 8, 1);
        vt::le::PutU16(t, r + 10, 1);
    }
}

void FillTelephones(LoggerImage& img) {
    Bytes& t = img.Tables().telephones;
    t.assign(16 * LoggerImage::kTelephoneSlot, ' ');
    for (int slot = 0; slot < 4; ++slot) {
        char text[LoggerImage::kTelephoneSlot + 1];
        std::snprintf(text, sizeof text, "ATD0170%04d\r", slot + 1);
        std::copy_n(text, std::char_traits<char>::length(text), t.begin() + slot * 16);
    }
}

void FillReport(LoggerImage& img) {
    LoggerTables& t = img.Tables();
    // Exceedances: the alarm entry in the low nibble, then minute, hour and day of the month.
    int enabled = 0;
    while (enabled < LoggerImage::kAlarmEntries && (t.alarms[LoggerImage::kAlarmEntry * enabled] & 0x80))
        ++enabled;
    t.exceedances.assign(128, 0);
    for (int k = 0; k < 32; ++k) {
        std::uint8_t* r = t.exceedances.data() + 4 * k;
        r[0] = static_cast<std::uint8_t>(k % std::max(enabled, 1));
        r[1] = static_cast<std::uint8_t>((7 + 13 * k) % 60);
        r[2] = static_cast<std::uint8_t>((2 + 5 * k) % 24);
        r[3] = static_cast<std::uint8_t>(1 + 3 * k % 28);
    }
    for (std::size_t c = 0; c < kChannelTables; ++c) {
        Bytes& mm = t.minMax[c];
        Bytes& occ = t.occurrences[c];
        mm.assign(256, 0);
        occ.assign(80, 0);
        if (static_cast<int>(c) >= img.Channels()) continue;
        const auto ch = static_cast<int>(c);
        for (int i = 0; i < 32; ++i) {
            // Average, minimum and maximum, then the times of the minimum and the maximum as
            // counts of quarter hours.
            const int average = Expected(ch, i % 7, 48) + i % 5;
            const std::size_t r = 8 * static_cast<std::size_t>(i);
            vt::le::PutI16(mm, r, static_cast<std::int16_t>(average));
            vt::le::PutI16(mm, r + 2, static_cast<std::int16_t>(average * 45 / 100 + i % 3));
            vt::le::PutI16(mm, r + 4, static_cast<std::int16_t>(average * 130 / 100 + i % 4 * 2));
            mm[r + 6] = static_cast<std::uint8_t>(12 + i % 8);
            mm[r + 7] = static_cast<std::uint8_t>(30 + i * 5 % 40);
            // Occurrences after 16 unused bytes: start and end as counts of quarter hours.
            const int start = 26 + i * 3 % 50;
            occ[16 + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start);
            occ[17 + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start + 1 + i % 6);
        }
    }
}

void FillProfiles(LoggerImage& img) {
    LoggerTables& t = img.Tables();
    for (std::size_t c = 0; c < kChannelTables; ++c) {
        const auto ch = static_cast<int>(c);
        const bool has = ch < img.Channels();
        t.quarterHour[c].assign(has ? 7 * 96 * 2 : 0, 0);
        t.hourly[c].assign(has ? 7 * 48 * 2 : 0, 0);
        if (!has) continue;
        for (int d = 0; d < 7; ++d) {
            for (int q = 0; q < 96; ++q)
                vt::le::PutI16(t.quarterHour[c], 2 * static_cast<std::size_t>(d * 96 + q),
                               static_cast<std::int16_t>(Expected(ch, d, q)));
            for (int h = 0; h < 24; ++h) {
                const int v = Expected(ch, d, 4 * h);
                vt::le::PutI16(t.hourly[c], 2 * static_cast<std::size_t>(d * 48 + h),
                               static_cast<std::int16_t>(v * 80 / 100));
                vt::le::PutI16(t.hourly[c], 2 * static_cast<std::size_t>(d * 48 + 24 + h),
                               static_cast<std::int16_t>(v * 125 / 100 + 2));
            }
        }
    }
    t.differentials.assign(32, 0);
    for (std::size_t i = 0; i < 16; ++i)
        vt::le::PutI16(t.differentials, 2 * i, static_cast<std::int16_t>(12 + i));
}

// ---- the memory of types 14 and 15 ----

constexpr std::uint32_t kStatusArea = 0x43F000, kSetupArea = 0x43F800, kRunState = 0x60000000,
                        kAlarmArea = 0x60002000;
constexpr std::size_t kStatusSize = 1662, kSetupSize = 2048, kRunStateSize = 234, kAlarmAreaSize = 3360;
constexpr std::uint32_t kInterval = 900;  // seconds between records

// Channel codes of the four channels: two pressures and two flows.
constexpr std::uint8_t kChannelCodes[] = {9, 10, 1, 2};

// Setup area: pair table at 90 (kind, code), code list at 224, interval at 106, time of the
// first record at 110, short comment at 592, alarm records at 768, profile blocks in use at 1574.
constexpr std::size_t kSaSerial = 0, kSaSensorValues = 18, kSaPairs = 90, kSaInterval = 106,
                      kSaFirstRecord = 110, kSaCodes = 224, kSaComment = 592, kSaAlarms = 768,
                      kSaProfileMask = 1574, kSaProfileOff = 1575;
constexpr std::size_t kAlarmRecord = 32, kProfileBlock = 560, kProfileDay = 80, kEightPointRecord = 10;

struct MemoryAlarm {
    int channel;
    std::uint16_t condition;  // 0: not enabled
    int profileBlock;         // 1..6 for a profile alarm, else 0
};
// Level alarms of types 4, 5 and 7 on the first two channels (condition codes 1, 2 and 4), a
// profile alarm on the second channel (code 256, profile block 4), two entries not in use.
constexpr MemoryAlarm kMemoryAlarms[] = {{0, 1, 0}, {1, 2, 0}, {0, 4, 0}, {1, 256, 4}, {0, 0, 0}, {0, 0, 0}};

void FillMemory(LoggerImage& img) {
    const std::int64_t clock = Seconds(kClock);
    Bytes status(kStatusSize, 0);
    // An event log of times, newest first.
    for (std::size_t k = 0; k < 181; ++k)
        PutTime(status, 6 * k, FromSeconds(clock - 9437 * static_cast<std::int64_t>(k)));

    Bytes setup(kSetupSize, 0);
    vt::le::PutU16(setup, kSaSerial, 0x0101);
    for (std::size_t i = 0; i < std::size(kChannelCodes); ++i) {
        setup[kSaPairs + 2 * i] = 1;
        setup[kSaPairs + 2 * i + 1] = kChannelCodes[i];
        setup[kSaCodes + i] = kChannelCodes[i];
        vt::le::PutF32(setup, kSaSensorValues + 8 * i, 0.0f);
        vt::le::PutF32(setup, kSaSensorValues + 8 * i + 4, 100.0f);
    }
    vt::le::PutU32(setup, kSaInterval, kInterval);
    vt::le::PutU32(setup, kSaFirstRecord, static_cast<std::uint32_t>(Seconds(kLoggingStarted)));
    const std::string comment = "Type " + std::to_string(img.Type()) + " logger";
    std::copy(comment.begin(), comment.end(), setup.begin() + kSaComment);

    Bytes area(kAlarmAreaSize, 0);
    for (std::size_t r = 0; r < kAlarmAreaSize / kEightPointRecord; ++r)
        vt::le::PutU16(area, r * kEightPointRecord, 0xFFFF);  // empty
    std::uint8_t blocksInUse = 0;
    for (std::size_t i = 0; i < std::size(kMemoryAlarms); ++i) {
        const MemoryAlarm& a = kMemoryAlarms[i];
        const std::size_t r = kSaAlarms + kAlarmRecord * i;
        setup[r] = static_cast<std::uint8_t>(a.channel);
        setup[r + 1] = static_cast<std::uint8_t>(a.profileBlock);
        vt::le::PutU16(setup, r + 2, a.condition);
        vt::le::PutF32(setup, r + 4, 12.5f + static_cast<float>(a.channel));         // lower
        vt::le::PutF32(setup, r + 8, 48.0f + 2.0f * static_cast<float>(a.channel));  // upper
        vt::le::PutF32(setup, r + 12, 20.0f);                                        // minimum night
        vt::le::PutF32(setup, r + 16, 1.5f);                                         // rate of change
        vt::le::PutF32(setup, r + 20, 0.75f + 0.25f * static_cast<float>(i));        // differential
        setup[r + 28] = (2 - 1) << 4 | (3 - 1);  // persistence 2, out of 3
        if (a.profileBlock == 0) continue;
        blocksInUse |= static_cast<std::uint8_t>(1 << (a.profileBlock - 1));
        // Seven days of eight records every three hours: time in 2-second units, lower, upper.
        for (int d = 0; d < 7; ++d)
            for (int k = 1; k <= 8; ++k) {
                const std::size_t at =
                    (a.profileBlock - 1u) * kProfileBlock + d * kProfileDay + (k - 1u) * kEightPointRecord;
                const float v = static_cast<float>(Expected(a.channel, d, 12 * (k - 1))) / 4.0f;
                vt::le::PutU16(area, at, static_cast<std::uint16_t>(5400 * k));
                vt::le::PutF32(area, at + 2, v * 0.8f);
                vt::le::PutF32(area, at + 6, v * 1.25f);
            }
    }
    setup[kSaProfileMask] = blocksInUse;
    setup[kSaProfileOff] = blocksInUse ? 1 : 0xFF;

    // Run state: clock and clock setting in seconds, memory start and span, interval in
    // minutes, recording mode, counters.
    Bytes run(kRunStateSize, 0);
    vt::le::PutU32(run, 0, static_cast<std::uint32_t>(clock));
    vt::le::PutU32(run, 4, 0x1000);
    vt::le::PutU32(run, 8, 0x20000);
    vt::le::PutU32(run, 12, 0x400);
    vt::le::PutU32(run, 16, static_cast<std::uint32_t>(Seconds(kLoggingStarted)));
    run[68] = kInterval / 60;
    run[76] = kRecordingWrapped;
    for (std::size_t v = 0; v < 4; ++v) {
        vt::le::PutU16(run, 38 + 4 * v, static_cast<std::uint16_t>(120 + 7 * v));
        vt::le::PutU32(run, 192 + 8 * v, static_cast<std::uint32_t>(50000 + 1234 * v));
    }

    img.AddMemory(kStatusArea, std::move(status));
    img.AddMemory(kSetupArea, std::move(setup));
    img.AddMemory(kRunState, std::move(run));
    img.AddMemory(kAlarmArea, std::move(area));
}

// ---- other bytes where an upload writes ----

// Bits 7, 5, 2 and 0 turned over: text is no longer text, and the byte lies at least 91 away
// from what it was. Where that would give 0x00 or 0xFF, the bytes an upload sends for what its
// configuration does not hold, bits 7 and 0 instead (129 away).
constexpr std::uint8_t kOtherBits = 0xA5, kOtherBitsBesideFill = 0x81;
constexpr std::uint32_t kAlarmRecordsAt = kSetupArea + kSaAlarms, kSetupFlagsAt = kSetupArea + kSaProfileMask;
constexpr std::size_t kSetupFlagBytes = 2;

void TurnOver(std::span<std::uint8_t> bytes) {
    for (std::uint8_t& b : bytes) {
        const std::uint8_t other = b ^ kOtherBits;
        b = other == 0x00 || other == 0xFF ? b ^ kOtherBitsBesideFill : other;
    }
}

void TurnOverMemory(LoggerImage& img, std::uint32_t address, std::size_t count) {
    Bytes bytes;
    if (!img.ReadMemory(address, count, bytes)) return;
    TurnOver(bytes);
    img.WriteMemory(address, bytes);
}

}  // namespace

LoggerImage LoggerImage::HoldingOtherBytes(int type) {
    LoggerImage img = Defaults(type);
    if (img.SpeaksMemory()) {
        // An upload writes memory here, and nothing of the tables.
        TurnOverMemory(img, kAlarmRecordsAt, std::size(kMemoryAlarms) * kAlarmRecord);
        TurnOverMemory(img, kAlarmArea, kAlarmAreaSize);
        TurnOverMemory(img, kSetupFlagsAt, kSetupFlagBytes);
        return img;
    }
    LoggerTables& t = img.tables_;
    for (Bytes* table : {&t.telephones, &t.levels, &t.alarms, &t.differentials}) TurnOver(*table);
    for (std::size_t c = 0; c < kChannelTables; ++c) {
        TurnOver(t.quarterHour[c]);
        TurnOver(t.hourly[c]);
    }
    // The comments wherever the type keeps them: apart, or in its information block.
    Bytes comments = img.Comments();
    TurnOver(comments);
    const std::span<const std::uint8_t> all(comments);
    img.SetComments(all.first(kShortComment), all.subspan(kShortComment));
    return img;
}

LoggerImage LoggerImage::Defaults(int type) {
    LoggerImage img;
    img.type_ = type;
    FillInfo(img);
    FillTelephones(img);
    FillLevels(img);
    FillComments(img);
    FillAlarmTable(img);
    FillReport(img);
    FillProfiles(img);
    if (img.SpeaksMemory()) FillMemory(img);
    img.SetSite(kDefaultZone, kDefaultLocation);
    return img;
}

}  // namespace sim
