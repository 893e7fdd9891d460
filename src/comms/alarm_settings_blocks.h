// The byte blocks and records that carry a logger's alarm settings from the model to the
// logger: the numbered settings blocks of an ASCII or binary upload and of remote programming,
// the binary-protocol records, and the memory records of the loggers that take their settings
// as memory writes (types 14 and 15). Pure functions of the configuration; every multi-byte
// value is little-endian.
//
// Every builder appends to `out` and answers the number of bytes it appended, or -1 when a
// value does not fit the logger's 16 bits (nothing is appended then; the model's range record
// names the value).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CAlarmConfig;

using SettingsBytes = std::vector<std::uint8_t>;

// Block numbers: the first byte of each block.
enum : std::uint8_t {
    kQuarterHourBlock = 1,
    kExceedanceBlock = 2,
    kTelephoneBlock = 4,
    kLevelBlock = 5,
    kAlarmEntryBlock = 6,
    kShortCommentBlock = 7,
    kLongCommentBlock = 8,
};
inline constexpr std::uint8_t kBlockEndByte = 255;

inline constexpr std::size_t kQuarterHourBlockLength = 201;
inline constexpr std::size_t kSerialAlarmEntryBlockLength = 82;
inline constexpr std::size_t kRemoteAlarmEntryBlockLength = 37;
inline constexpr std::size_t kShortCommentBlockLength = 17;
inline constexpr std::size_t kLongCommentBlockLength = 129;

// Who the block is for: the serial upload, or remote programming (SMS and command files).
enum class BlockTarget { Serial, Remote };

// Layouts of the telephone block: narrow (8 entries of 17 bytes, 138 bytes), wide (8 entries
// of 18 bytes, 146 bytes), short (3 entries of 18 bytes, 56 bytes: SMS).
enum class TelephoneLayout { Narrow, Wide, Short };

// Block 1: the quarter-hour profile of one day type (1..7) of channel 1..16. Clears the range
// record first; -1 when a value of the channel does not fit.
int BuildQuarterHourBlock(CAlarmConfig& config, int channel, int dayType, SettingsBytes& out);

// Block 2: the exceedance settings of the first `channelCount` channels (at most 16).
int BuildExceedanceBlock(const CAlarmConfig& config, int channelCount, SettingsBytes& out);

// Block 4: telephone slots 8 * half + 1 to 8 * half + 8 (narrow, wide; half 0 or 1) or slots
// 1 to 3 (short).
int BuildTelephoneBlock(const CAlarmConfig& config, TelephoneLayout layout, int half, SettingsBytes& out);

// Block 5 of the serial upload: the raw levels of the first `channelCount` channels (at most
// 16), always ending with 255. Clears the range record first; -1 when a level does not fit.
int BuildLevelBlock(CAlarmConfig& config, int channelCount, SettingsBytes& out);
// Block 5 of remote programming: levels scaled for the sample rate; the end byte only when
// fewer than 16 channels are sent. -1 when a level does not fit.
int BuildRemoteLevelBlock(CAlarmConfig& config, int channelCount, int sampleRate, SettingsBytes& out);

// Block 6: 16 entries (serial) or entries 1 to 7 (remote). In the all-off form no entry is
// marked enabled.
int BuildAlarmEntryBlock(CAlarmConfig& config, BlockTarget target, bool allOff, SettingsBytes& out);

// Block 7: the short comment; as held over the serial link, padded with spaces behind its text
// for remote programming.
int BuildShortCommentBlock(const CAlarmConfig& config, BlockTarget target, SettingsBytes& out);
// Block 8: the long comment (serial upload only).
int BuildLongCommentBlock(const CAlarmConfig& config, SettingsBytes& out);

// Binary-protocol records.
inline constexpr std::uint8_t kRateOfChangeRecord = 0x90;
inline constexpr std::uint8_t kDifferentialRecord = 0x77;
inline constexpr std::size_t kBinaryRecordLength = 4;
inline constexpr std::size_t kProfilePacketLength = 99;
using ProfilePacket = std::array<std::uint8_t, kProfilePacketLength>;

// The profile packets of the given channels (counted from 0), channel first and then day-type
// group 1 to 7, for every group that yields a packet. Clears the range record first; answers
// the number of packets appended, or -1 (nothing appended) when the range check fails.
int CollectProfilePackets(CAlarmConfig& config, std::span<const int> channels,
                          std::vector<ProfilePacket>& out);
// One rate-of-change record for each of the first `channelCount` channels.
int AppendRateOfChangeRecords(CAlarmConfig& config, int channelCount, SettingsBytes& out);
// The 16 differential-level records of the alarm entries, 64 bytes.
int AppendDifferentialRecords(CAlarmConfig& config, SettingsBytes& out);

// Memory records of types 14 and 15.
inline constexpr std::uint32_t LOGGER_ALARM_RECORDS_ADDR = 0x43FB00;
inline constexpr std::uint32_t LOGGER_PROFILE_AREAS_ADDR = 0x60002000;
inline constexpr std::uint32_t LOGGER_SETUP_FLAG_ADDR = 0x43FE26;
inline constexpr std::array<std::uint8_t, 2> kSetupFlagBytes = {63, 1};
inline constexpr std::size_t kMemoryAlarmRecordLength = 32;
inline constexpr std::size_t kEightPointAreaLength = 560;
inline constexpr std::size_t kEightPointDayLength = 80;
inline constexpr std::uint8_t kMemoryWriteRecord = 0x93;
inline constexpr std::size_t kMemoryWriteHeadLength = 6;

// The condition code of an alarm type (type & 0x7F); 0 for a type that has none.
std::uint16_t AlarmConditionCode(int alarmType);

// Writes the alarm record of every entry below GetAlarmCount into the model's information image
// and appends the records, in entry order, to `out`. Answers the bytes appended.
int BuildMemoryAlarmRecords(CAlarmConfig& config, SettingsBytes& out);
// The eight-point area of entry 0..5 in the model's image, first filled from the eight-point
// profiles of the entry's channel when its alarm type is 3; empty for another entry number.
std::span<const std::uint8_t> PrepareEightPointArea(CAlarmConfig& config, int entry);

// A memory-write record for a command buffer: 0x93, uint32 address, uint8 count, the data.
// -1 when the data are longer than 255 bytes.
int AppendMemoryWriteRecord(std::uint32_t address, std::span<const std::uint8_t> data, SettingsBytes& out);
// Every memory write of a remote programming of a type 14 or 15 logger: one record per alarm
// record, 7 records of 80 bytes per entry's eight-point area, then the setup flag.
int AppendMemorySettingsRecords(CAlarmConfig& config, SettingsBytes& out);
