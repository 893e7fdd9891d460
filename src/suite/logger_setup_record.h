// The logger database record of one site (layout 310, 12,476 bytes, little-endian), its
// defaults, the fix-up that every record read from the store receives, and the check of a
// channel's sensor options. Fields that this program neither shows nor uses are carried as
// bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "suite/channel_record.h"

class CRecordStore;

struct LoggerSetupRecord {
    static constexpr std::size_t kSize = 12476;
    static constexpr int kVersion = 310;
    static constexpr int kChannels = 16;

    // Field offsets.
    static constexpr std::size_t kTypeCode = 0;
    static constexpr std::size_t kLoggerId = 1;  // char[8]
    static constexpr std::size_t kLoggerIdSize = 8;
    static constexpr std::size_t kCleared9 = 9;
    static constexpr std::size_t kBaudCode = 60;
    static constexpr std::size_t kConnectionType = 61;
    static constexpr std::size_t kSetting62 = 62;  // int32
    static constexpr std::size_t kSetting66 = 66;  // int32
    static constexpr std::size_t kValue70 = 70;    // float32 (int32 before layout 230)
    static constexpr std::size_t kValue74 = 74;    // float32
    static constexpr std::size_t kTelephone = 78;  // char[31]
    static constexpr std::size_t kTextSize31 = 31;
    static constexpr std::size_t kDialMode = 109;
    static constexpr std::size_t kCleared110 = 110;
    static constexpr std::size_t kStartTime = 112;       // int32 seconds on the logger clock
    static constexpr std::size_t kInterval = 116;        // int32 seconds
    static constexpr std::size_t kChannelValuesA = 124;  // int32[16]
    static constexpr std::size_t kChannelValuesB = 188;  // int32[16]
    static constexpr std::size_t kFlagsA = 252;          // uint8[16] each
    static constexpr std::size_t kFlagsB = 268;
    static constexpr std::size_t kFlagsC = 284;
    static constexpr std::size_t kFlagsD = 300;
    static constexpr std::size_t kPagerNumber = 316;    // char[31]
    static constexpr std::size_t kChannelBlocks = 348;  // 16 x ChannelRecord
    static constexpr std::size_t kChannelNames = 1788;  // 16 x ChannelNameEntry
    static constexpr std::size_t kChannelNameSize = 32;
    static constexpr std::size_t kChannelNameText = 30;  // char[30], then int16 unit code
    static constexpr std::size_t kUnitsBlocks = 2300;    // 16 x 38
    static constexpr std::size_t kUnitsBlockSize = 38;
    static constexpr std::size_t kChannelExtra = 2908;  // 16 x 166
    static constexpr std::size_t kChannelExtraSize = 166;
    static constexpr std::size_t kPollingGroup = 5564;  // 40 bytes
    static constexpr std::size_t kPollingGroupSize = 40;
    static constexpr std::size_t kPollingName = 20;         // char[20] within the polling group
    static constexpr std::size_t kChannelBlocks296 = 5604;  // 16 x 296 (ChannelBlock)
    static constexpr std::size_t kBlock296Size = 296;
    static constexpr std::size_t kChannelTexts = 10340;  // 16 x 41
    static constexpr std::size_t kChannelTextSize = 41;
    static constexpr std::size_t kEntries = 10996;       // 20 x 24
    static constexpr std::size_t kArea11476 = 11476;     // 100 bytes
    static constexpr std::size_t kSetting11576 = 11576;  // int16
    static constexpr std::size_t kSetting11578 = 11578;  // int16, at least 1
    static constexpr std::size_t kSetting11580 = 11580;  // int16, at least 1
    static constexpr std::size_t kArea11582 = 11582;     // 96 bytes
    static constexpr std::size_t kSetting11678 = 11678;  // int16
    static constexpr std::size_t kArea11682 = 11682;     // 640 bytes
    static constexpr std::size_t kLetter1 = 12322;
    static constexpr std::size_t kLetter2 = 12323;
    static constexpr std::size_t kSetting12328 = 12328;   // int32
    static constexpr std::size_t kInterval12332 = 12332;  // int32 seconds
    static constexpr std::size_t kSetting12336 = 12336;   // int32
    static constexpr std::size_t kSetting12404 = 12404;   // int32
    static constexpr std::size_t kOwnTelephone = 12418;   // char[31]
    static constexpr std::size_t kDigits = 12457;         // char[3]
    static constexpr std::size_t kPipeSize = 12460;       // float32
    static constexpr std::size_t kSettings12464 = 12464;  // int16 x 3
    static constexpr std::size_t kDigit0 = 12470;
    static constexpr std::size_t kDigit1 = 12471;
    static constexpr std::size_t kSetting12472 = 12472;  // int16

    std::array<std::uint8_t, kSize> bytes{};

    std::span<std::uint8_t, kSize> Span() { return bytes; }
    std::span<const std::uint8_t, kSize> Span() const { return bytes; }
    std::span<std::uint8_t, ChannelRecord::kSize> Channel(int channel) {
        return std::span<std::uint8_t, ChannelRecord::kSize>(
            bytes.data() + kChannelBlocks + static_cast<std::size_t>(channel) * ChannelRecord::kSize,
            ChannelRecord::kSize);
    }
};

// The layout's fields in ascending order with their widths: the layout check below proves
// that they neither overlap nor run past the record, and that the channel groups adjoin as
// the stored layout has them.
namespace logger_setup_layout {
struct Field {
    std::size_t offset;
    std::size_t width;
};
using R = LoggerSetupRecord;
inline constexpr Field kFields[] = {
    {R::kTypeCode, 1},
    {R::kLoggerId, R::kLoggerIdSize},
    {R::kCleared9, 1},
    {R::kBaudCode, 1},
    {R::kConnectionType, 1},
    {R::kSetting62, 4},
    {R::kSetting66, 4},
    {R::kValue70, 4},
    {R::kValue74, 4},
    {R::kTelephone, R::kTextSize31},
    {R::kDialMode, 1},
    {R::kCleared110, 1},
    {R::kStartTime, 4},
    {R::kInterval, 4},
    {R::kChannelValuesA, 64},
    {R::kChannelValuesB, 64},
    {R::kFlagsA, 16},
    {R::kFlagsB, 16},
    {R::kFlagsC, 16},
    {R::kFlagsD, 16},
    {R::kPagerNumber, R::kTextSize31},
    {R::kChannelBlocks, 16 * ChannelRecord::kSize},
    {R::kChannelNames, 16 * R::kChannelNameSize},
    {R::kUnitsBlocks, 16 * R::kUnitsBlockSize},
    {R::kChannelExtra, 16 * R::kChannelExtraSize},
    {R::kPollingGroup, R::kPollingGroupSize},
    {R::kChannelBlocks296, 16 * R::kBlock296Size},
    {R::kChannelTexts, 16 * R::kChannelTextSize},
    {R::kEntries, 20 * 24},
    {R::kArea11476, 100},
    {R::kSetting11576, 2},
    {R::kSetting11578, 2},
    {R::kSetting11580, 2},
    {R::kArea11582, 96},
    {R::kSetting11678, 2},
    {R::kArea11682, 640},
    {R::kLetter1, 1},
    {R::kLetter2, 1},
    {R::kSetting12328, 4},
    {R::kInterval12332, 4},
    {R::kSetting12336, 4},
    {R::kSetting12404, 4},
    {R::kOwnTelephone, R::kTextSize31},
    {R::kDigits, 3},
    {R::kPipeSize, 4},
    {R::kSettings12464, 6},
    {R::kDigit0, 1},
    {R::kDigit1, 1},
    {R::kSetting12472, 2},
};

constexpr bool FieldsAscendAndFit() {
    std::size_t end = 0;
    for (const Field& f : kFields) {
        if (f.offset < end) return false;
        end = f.offset + f.width;
    }
    return end <= R::kSize;
}
// Groups that follow one another without a gap in the stored layout.
constexpr bool Adjoins(std::size_t first, std::size_t width, std::size_t next) {
    return first + width == next;
}

static_assert(FieldsAscendAndFit());
static_assert(Adjoins(R::kChannelBlocks, 16 * ChannelRecord::kSize, R::kChannelNames));
static_assert(Adjoins(R::kChannelNames, 16 * R::kChannelNameSize, R::kUnitsBlocks));
static_assert(Adjoins(R::kUnitsBlocks, 16 * R::kUnitsBlockSize, R::kChannelExtra));
static_assert(Adjoins(R::kChannelExtra, 16 * R::kChannelExtraSize, R::kPollingGroup));
static_assert(Adjoins(R::kPollingGroup, R::kPollingGroupSize, R::kChannelBlocks296));
static_assert(Adjoins(R::kChannelBlocks296, 16 * R::kBlock296Size, R::kChannelTexts));
static_assert(Adjoins(R::kChannelTexts, 16 * R::kChannelTextSize, R::kEntries));
static_assert(Adjoins(R::kFlagsA, 16, R::kFlagsB) && Adjoins(R::kFlagsC, 16, R::kFlagsD));
static_assert(Adjoins(R::kEntries, 480, R::kArea11476));
static_assert(Adjoins(R::kArea11476, 100, R::kSetting11576) && Adjoins(R::kArea11682, 640, R::kLetter1));
static_assert(Adjoins(R::kDigits, 3, R::kPipeSize));
}  // namespace logger_setup_layout

// What the defaults of a new logger record take from the suite: the configuration's values,
// two words, the clock and the folder of "defloctn.cfg".
struct LoggerSetupDefaults {
    std::uint8_t loggerType = 56;  // the configuration's default logger type
    std::uint8_t baudCode = 4;     // the baud code of the configuration's first port choice
    std::string newLoggerText;     // the name given to a new logger for the polling program
    std::uint8_t letters[2] = {'A', 'W'};
    std::int64_t now = 0;            // the configuration's clock, seconds on the logger clock
    std::string channel0Name;        // word 60
    std::string channelName;         // word 61
    std::string configFolder;        // folder of "defloctn.cfg"; empty: the current folder
    double defaultPipeSize = 100.0;  // 4.0 for US or Imperial units

    // The start of the day after `now`.
    std::int32_t Tomorrow() const;
};

// The defaults of the running program (configuration, word table, clock).
LoggerSetupDefaults SuiteSetupDefaults();

void SetSetupRecordDefaults(LoggerSetupRecord& record, const LoggerSetupDefaults& defaults);
void SetSetupRecordDefaults(LoggerSetupRecord& record);

// The defaults, then a record of type 112, tag 0 and 12,476 bytes from "defloctn.cfg" over them.
void LoadSetupRecordDefaults(LoggerSetupRecord& record, const LoggerSetupDefaults& defaults);
void LoadSetupRecordDefaults(LoggerSetupRecord& record);

// Makes a channel's sensor options valid for its sensor kind.
void SanitiseChannelRecord(std::span<std::uint8_t, ChannelRecord::kSize> channel);

// The repairs that every record read from the store receives.
void FixUpLoggerSetup(LoggerSetupRecord& record, const LoggerSetupDefaults& defaults);
void FixUpLoggerSetup(LoggerSetupRecord& record);

// Reads the record of a key (zone id followed by location id) from the logger database,
// upgraded to the current layout and fixed up: 0 when read, -1 otherwise (the record is
// then as the read left it).
int ReadLoggerSetup(CRecordStore& store, const char* key, LoggerSetupRecord& record,
                    const LoggerSetupDefaults& defaults);
int ReadLoggerSetup(CRecordStore& store, const char* key, LoggerSetupRecord& record);
