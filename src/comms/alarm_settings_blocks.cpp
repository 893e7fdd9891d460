/*
 * Builds the byte blocks and records that carry logger alarm settings, reading them from a
 * CAlarmConfig. Each builder fills a local buffer and appends it to `out` through Emit, returning
 * its length; builders that can fail return -1 without appending anything. Multi-byte values are
 * little-endian. Encodings that are range-checked reset the check first and test it after the
 * loop, so one value out of range fails the whole block. The memory path writes alarm records and
 * profile areas into the config's image, then wraps slices of them in memory write records with
 * their addresses, with the setup flag written last.
 */
#include "comms/alarm_settings_blocks.h"

#include <algorithm>
#include <cstring>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"

namespace {

constexpr int kMaxChannels = CAlarmConfig::kChannels;
constexpr int kSerialEntries = CAlarmConfig::kEntries;
constexpr int kRemoteEntries = 7;
// An entry not in use, as the remote block holds it behind its number: channel 1, alarm type 6,
// persistence 1, out of 1.
constexpr std::uint8_t kUnusedEntry[] = {1, 6, 1, 1};
// Byte lengths of one entry; the static_asserts tie them to the layouts built below.
constexpr std::size_t kLevelEntryLength = 7;
constexpr std::size_t kExceedanceEntryLength = 7;
constexpr std::size_t kAlarmEntryLength = 5;
// The high bit of an entry number marks the alarm as enabled.
constexpr std::uint8_t kEntryEnabledBit = 0x80;
// This bit is set in the channel byte when the entry's channel option is anything other than 1.
constexpr std::uint8_t kChannelOptionOffBit = 0x40;
constexpr std::uint8_t kPadSpace = ' ';

// Raw level words in the order EncodeAlarmLevels gives them.
constexpr int kUpperWord = 0, kLowerWord = 1, kNightWord = 2, kRateWord = 3;

int ClampChannels(int channelCount) {
    return std::clamp(channelCount, 0, kMaxChannels);
}

// Writes the low byte first; for example, -2 becomes 0xFE 0xFF.
void PutI16(SettingsBytes& out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

void PutU16(SettingsBytes& out, std::uint16_t v) {
    PutI16(out, static_cast<std::int16_t>(v));
}

// Appends `block` to `out` and answers its length.
int Emit(const SettingsBytes& block, SettingsBytes& out) {
    out.insert(out.end(), block.begin(), block.end());
    return static_cast<int>(block.size());
}

// Condition codes by alarm type 0..12.
constexpr std::uint16_t kConditionCodes[] = {0, 0, 0, 256, 1, 2, 3, 4, 16, 32, 8, 64, 128};

// Byte 28 of a memory alarm record: persistence - 1 in the high nibble, out-of count - 1 in the
// low one. The logger reads each nibble back as a count of 1 to 16, so a count outside that
// range would spill into the other nibble or wrap; it is limited to 1..16 first.
std::uint8_t PackCounts(int persistence, int outOf) {
    // For example, persistence 3 and out-of 5 pack to 0x24, and a persistence of 20 is limited to
    // 16, giving a high nibble of 0xF.
    const int p = std::clamp(persistence, 1, 16) - 1;
    const int o = std::clamp(outOf, 1, 16) - 1;
    return static_cast<std::uint8_t>(((p & 0x0F) << 4) | (o & 0x0F));
}

// Byte offsets inside a memory alarm record; each level is a 4-byte float, so `r` must hold at
// least 30 bytes.
constexpr std::size_t kRecordChannels = 0, kRecordProfile = 1, kRecordCondition = 2, kRecordLower = 4,
                      kRecordUpper = 8, kRecordNight = 12, kRecordRate = 16, kRecordDifferential = 20,
                      kRecordSpare = 24, kRecordCounts = 28, kRecordZero = 29;
constexpr std::uint16_t kSlotTimeStep = 5400;  // 3 hours in units of 2 seconds
constexpr int kMemoryAreaEntries = static_cast<int>(LoggerInfoImage::kProfileAlarmBlockCount);
static_assert(kEightPointAreaLength == LoggerInfoImage::kProfileAlarmBlockSize &&
              kEightPointAreaLength == kDayTypes * kEightPointDayLength);

// Byte 0 holds the channel in its low nibble and the second channel in its high one. The profile
// byte is the entry number plus 1, but only for type 3. The condition is 0 for a disabled entry.
// The levels and rate are looked up by channel, while the differential level is looked up by
// entry.
void WriteMemoryAlarmRecord(CAlarmConfig& config, int i, std::span<std::uint8_t> r) {
    const int channel = config.GetAlarmChannel(i, CAlarmConfig::kNarrowMode) & 0x0F;
    const int type = config.GetAlarmType(i) & 0x7F;
    r[kRecordChannels] = static_cast<std::uint8_t>(channel | ((config.GetAlarmSecondChannel(i) & 0x0F) << 4));
    r[kRecordProfile] = static_cast<std::uint8_t>(type == 3 ? i + 1 : 0);
    vt::le::PutU16(r, kRecordCondition, config.IsAlarmEnabled(i) ? AlarmConditionCode(type) : 0);
    const AlarmLevels& levels = *config.GetAlarmLevels(channel);
    vt::le::PutF32(r, kRecordLower, levels.lower);
    vt::le::PutF32(r, kRecordUpper, levels.upper);
    vt::le::PutF32(r, kRecordNight, levels.minimumNight);
    vt::le::PutF32(r, kRecordRate, *config.GetRateOfChange(channel));
    vt::le::PutF32(r, kRecordDifferential, *config.GetDifferentialLevel(i));
    vt::le::PutU32(r, kRecordSpare, 0);
    r[kRecordCounts] = PackCounts(config.GetAlarmPersistence(i), config.GetAlarmOutOf(i));
    r[kRecordZero] = 0;
}

}  // namespace

// `channel` counts from 1 and `dayType` runs from 1 to `kDayTypes`. The three header bytes are
// padded with zeros to 9, followed by one 16-bit word per point of the chosen day; day type 2, for
// example, starts `kPoints` words into the encoded values. Returns -1 for bad arguments, a null
// encoding or a failed range check.
int BuildQuarterHourBlock(CAlarmConfig& config, int channel, int dayType, SettingsBytes& out) {
    if (channel < 1 || channel > kMaxChannels || dayType < 1 || dayType > kDayTypes) return -1;
    config.ResetRangeCheck();
    const std::int16_t* values = config.EncodeQuarterHourProfiles(channel - 1);
    if (!values || !config.RangeCheckPassed()) return -1;
    SettingsBytes b{kQuarterHourBlock, static_cast<std::uint8_t>(channel),
                    static_cast<std::uint8_t>(dayType)};
    b.resize(9, 0);
    const std::int16_t* day = values + (dayType - 1) * QuarterHourProfiles::kPoints;
    for (int k = 0; k < QuarterHourProfiles::kPoints; ++k) PutI16(b, day[k]);
    return Emit(b, out);
}

// The channel count is clamped to 0..`kMaxChannels`, and zero channels give only the block code
// and the end byte. Each channel adds 7 bytes: its 1-based number, the lower and upper exceedance
// truncated to a byte, then two words of 1.
int BuildExceedanceBlock(const CAlarmConfig& config, int channelCount, SettingsBytes& out) {
    const int n = ClampChannels(channelCount);
    SettingsBytes b{kExceedanceBlock};
    for (int c = 0; c < n; ++c) {
        b.push_back(static_cast<std::uint8_t>(c + 1));
        b.push_back(static_cast<std::uint8_t>(config.GetLowerExceedance(c)));
        b.push_back(static_cast<std::uint8_t>(config.GetUpperExceedance(c)));
        PutU16(b, 1);
        PutU16(b, 1);
    }
    b.push_back(kBlockEndByte);
    static_assert(kExceedanceEntryLength == 7);
    return Emit(b, out);
}

// The short layout always sends slots 0..2 and ignores `half`; the others send slots 0..7 for half
// 0 and 8..15 for half 1. The narrow layout leaves out the zero byte after each slot's bytes.
int BuildTelephoneBlock(const CAlarmConfig& config, TelephoneLayout layout, int half, SettingsBytes& out) {
    const bool isShort = layout == TelephoneLayout::Short;
    if (!isShort && half != 0 && half != 1) return -1;
    const int first = isShort ? 0 : 8 * half;
    const int count = isShort ? 3 : 8;
    SettingsBytes b{kTelephoneBlock};
    for (int k = 0; k < count; ++k) {
        const int slot = first + k;
        b.push_back(static_cast<std::uint8_t>(slot + 1));
        const TelephoneSlot* s = config.GetTelephoneSlot(slot);
        b.insert(b.end(), s->bytes.begin(), s->bytes.end());
        if (layout != TelephoneLayout::Narrow) b.push_back(0);
    }
    b.push_back(kBlockEndByte);
    return Emit(b, out);
}

// The range check covers every channel and is tested only after the loop. The rate word is left
// out here and goes in the rate-of-change records instead.
int BuildLevelBlock(CAlarmConfig& config, int channelCount, SettingsBytes& out) {
    const int n = ClampChannels(channelCount);
    config.ResetRangeCheck();
    SettingsBytes b{kLevelBlock};
    for (int c = 0; c < n; ++c) {
        const std::int16_t* raw = config.EncodeAlarmLevels(c);
        if (!raw) return -1;
        b.push_back(static_cast<std::uint8_t>(c + 1));
        PutI16(b, raw[kUpperWord]);
        PutI16(b, raw[kLowerWord]);
        PutI16(b, raw[kNightWord]);
    }
    if (!config.RangeCheckPassed()) return -1;
    b.push_back(kBlockEndByte);
    static_assert(kLevelEntryLength == 7);
    return Emit(b, out);
}

// Runs no range check, and adds the end byte only when fewer than `kMaxChannels` channels are
// sent, so a full block ends with the last channel.
int BuildRemoteLevelBlock(CAlarmConfig& config, int channelCount, int sampleRate, SettingsBytes& out) {
    const int n = ClampChannels(channelCount);
    SettingsBytes b{kLevelBlock};
    for (int c = 0; c < n; ++c) {
        const std::int16_t* raw = config.EncodeAlarmLevelsFor(c, sampleRate);
        if (!raw) return -1;
        b.push_back(static_cast<std::uint8_t>(c + 1));
        PutI16(b, raw[kUpperWord]);
        PutI16(b, raw[kLowerWord]);
        PutI16(b, raw[kNightWord]);
    }
    if (n < kMaxChannels) b.push_back(kBlockEndByte);
    return Emit(b, out);
}

// Each entry is 5 bytes: the number with bit 7 set when enabled, the channel, the telephone in the
// high nibble with the type below it, the persistence, and the out-of count. `allOff` clears every
// enabled bit. For a serial narrow target the channel byte carries channel + 1 in bits 0..2 and
// the second channel + 1 in bits 3..5; for example, channels 2 and 4 give 3 | 5 << 3 = 0x2B.
int BuildAlarmEntryBlock(CAlarmConfig& config, BlockTarget target, bool allOff, SettingsBytes& out) {
    const bool serial = target == BlockTarget::Serial;
    const int count = serial ? kSerialEntries : kRemoteEntries;
    const LoggerInfoImage* image = &config.Image();
    const int type = config.GetLoggerType();
    const int narrow = UsesNarrowChannelField(type, image);
    const int option = UsesChannelOption(type, image);
    SettingsBytes b{kAlarmEntryBlock};
    for (int i = 0; i < count; ++i) {
        std::uint8_t number = static_cast<std::uint8_t>(i + 1);
        // An entry the logger does not have (the seventh of a six-alarm logger) goes out not in
        // use, whatever the model still holds there of another logger.
        if (i >= config.GetAlarmCount()) {
            b.insert(b.end(), {number, kUnusedEntry[0], kUnusedEntry[1], kUnusedEntry[2], kUnusedEntry[3]});
            continue;
        }
        if (!allOff && config.IsAlarmEnabled(i)) number |= kEntryEnabledBit;
        std::uint8_t channel = static_cast<std::uint8_t>(config.GetAlarmChannel(i, narrow) + 1);
        if (serial && narrow)
            channel = static_cast<std::uint8_t>((channel & 0x07) |
                                                (((config.GetAlarmSecondChannel(i) + 1) & 0x07) << 3));
        if (serial && option && config.GetChannelOption(i) != 1) channel |= kChannelOptionOffBit;
        b.push_back(number);
        b.push_back(channel);
        b.push_back(static_cast<std::uint8_t>(((config.GetAlarmTelephone(i) & 0x0F) << 4) |
                                              (config.GetAlarmType(i) & 0x7F)));
        b.push_back(static_cast<std::uint8_t>(config.GetAlarmPersistence(i)));
        b.push_back(static_cast<std::uint8_t>(config.GetAlarmOutOf(i)));
    }
    b.push_back(kBlockEndByte);
    static_assert(kAlarmEntryLength * kSerialEntries + 2 == kSerialAlarmEntryBlockLength);
    static_assert(kAlarmEntryLength * kRemoteEntries + 2 == kRemoteAlarmEntryBlockLength);
    return Emit(b, out);
}

// Copies `kShortCommentSize` bytes whatever their terminator. For a remote target, everything from
// the first zero onward becomes spaces, so "AB" then zeros turns into "AB" then spaces; with no
// zero nothing is changed.
int BuildShortCommentBlock(const CAlarmConfig& config, BlockTarget target, SettingsBytes& out) {
    const char* text = config.GetShortComment();
    SettingsBytes b{kShortCommentBlock};
    b.insert(b.end(), text, text + kShortCommentSize);
    if (target == BlockTarget::Remote) {
        const auto end = std::find(b.begin() + 1, b.end(), 0);
        std::fill(end, b.end(), kPadSpace);
    }
    return Emit(b, out);
}

// Copies `kLongCommentSize` bytes as they stand, zeros included.
int BuildLongCommentBlock(const CAlarmConfig& config, SettingsBytes& out) {
    const char* text = config.GetLongComment();
    SettingsBytes b{kLongCommentBlock};
    b.insert(b.end(), text, text + CAlarmConfig::kLongCommentSize);
    return Emit(b, out);
}

// `channels` counts from 0. One packet is built per channel and day group, and any packet
// BuildProfilePacket declines is skipped. A failed range check appends nothing; otherwise the
// number of packets added is returned.
int CollectProfilePackets(CAlarmConfig& config, std::span<const int> channels,
                          std::vector<ProfilePacket>& out) {
    config.ResetRangeCheck();
    std::vector<ProfilePacket> packets;
    for (const int c : channels)
        for (int group = 1; group <= kDayTypes; ++group) {
            ProfilePacket p{};
            if (config.BuildProfilePacket(c + 1, group, p)) packets.push_back(p);
        }
    if (!config.RangeCheckPassed()) return -1;
    out.insert(out.end(), packets.begin(), packets.end());
    return static_cast<int>(packets.size());
}

// Each record is 4 bytes: the record code, the 0-based channel and the rate word. The range check
// is not reset or tested here.
int AppendRateOfChangeRecords(CAlarmConfig& config, int channelCount, SettingsBytes& out) {
    const int n = ClampChannels(channelCount);
    SettingsBytes b;
    for (int c = 0; c < n; ++c) {
        const std::int16_t* raw = config.EncodeAlarmLevels(c);
        if (!raw) return -1;
        b.push_back(kRateOfChangeRecord);
        b.push_back(static_cast<std::uint8_t>(c));
        PutI16(b, raw[kRateWord]);
    }
    return Emit(b, out);
}

// Writes one record for every entry up to `kEntries`; the index byte is 0-based.
int AppendDifferentialRecords(CAlarmConfig& config, SettingsBytes& out) {
    SettingsBytes b;
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        // The entries a six-alarm logger does not have carry no level of another logger.
        const std::int16_t none = 0;
        const std::int16_t* raw =
            i < config.GetAlarmCount()
                ? config.EncodeDifferentialLevel(i, config.GetAlarmChannel(i, CAlarmConfig::kNarrowMode))
                : &none;
        if (!raw) return -1;
        b.push_back(kDifferentialRecord);
        b.push_back(static_cast<std::uint8_t>(i));
        PutI16(b, *raw);
    }
    return Emit(b, out);
}

// The top bit of the type is ignored, and types past the table give 0.
std::uint16_t AlarmConditionCode(int alarmType) {
    const int t = alarmType & 0x7F;
    return t < static_cast<int>(std::size(kConditionCodes)) ? kConditionCodes[t] : 0;
}

// Each record is written into the image's setup area before it is copied, so the image changes as
// a side effect.
int BuildMemoryAlarmRecords(CAlarmConfig& config, SettingsBytes& out) {
    LoggerInfoImage& image = config.Image();
    const int count = config.GetAlarmCount();
    SettingsBytes b;
    for (int i = 0; i < count; ++i) {
        std::span<std::uint8_t> r = image.SetupAreaAlarmRecord(static_cast<std::size_t>(i));
        WriteMemoryAlarmRecord(config, i, r);
        b.insert(b.end(), r.begin(), r.end());
    }
    return Emit(b, out);
}

// An entry out of range gives an empty span. Only a type 3 entry has its area rewritten; any other
// entry's area is returned as the image holds it.
std::span<const std::uint8_t> PrepareEightPointArea(CAlarmConfig& config, int entry) {
    if (entry < 0 || entry >= kMemoryAreaEntries) return {};
    std::span<std::uint8_t> area = config.Image().ProfileAlarmBlock(static_cast<std::size_t>(entry));
    if ((config.GetAlarmType(entry) & 0x7F) == 3) {
        const int channel = config.GetAlarmChannel(entry, CAlarmConfig::kNarrowMode) & 0x0F;
        const EightPointProfiles& p = *config.GetEightPointProfilesRaw(channel);
        for (int d = 0; d < kDayTypes; ++d)
            for (int k = 0; k < EightPointProfiles::kPoints; ++k) {
                const std::size_t at = d * kEightPointDayLength + k * kEightPointRecordSize;
                // Point k's time is `kSlotTimeStep` × (k + 1): 5400 for the first point and 10800
                // for the second, each followed by two floats.
                vt::le::PutU16(area, at, static_cast<std::uint16_t>(kSlotTimeStep * (k + 1)));
                vt::le::PutF32(area, at + 2, p.Band(d, 0)[k]);
                vt::le::PutF32(area, at + 6, p.Band(d, 1)[k]);
            }
    }
    return area;
}

// The record is the code, a 4-byte little-endian address, a one-byte length and the data, so data
// longer than 255 bytes is refused. For example, 30 bytes of data make a 36-byte record.
int AppendMemoryWriteRecord(std::uint32_t address, std::span<const std::uint8_t> data, SettingsBytes& out) {
    if (data.size() > 255) return -1;
    SettingsBytes b{kMemoryWriteRecord, 0, 0, 0, 0, static_cast<std::uint8_t>(data.size())};
    vt::le::PutU32(b, 1, address);
    b.insert(b.end(), data.begin(), data.end());
    return Emit(b, out);
}

// Alarm records are written first, at consecutive addresses one record length apart. The per-day
// profile areas follow, one day per record; for example, entry 1, day 2 goes at
// `kEightPointDayLength` × (`kDayTypes` + 2) past the areas' base. The setup flag is written after
// all of them.
int AppendMemorySettingsRecords(CAlarmConfig& config, SettingsBytes& out) {
    SettingsBytes records;
    BuildMemoryAlarmRecords(config, records);
    SettingsBytes b;
    const int count = config.GetAlarmCount();
    for (int i = 0; i < count; ++i)
        AppendMemoryWriteRecord(
            LOGGER_ALARM_RECORDS_ADDR + static_cast<std::uint32_t>(kMemoryAlarmRecordLength * i),
            std::span(records).subspan(kMemoryAlarmRecordLength * i, kMemoryAlarmRecordLength), b);
    // Only the entries that both exist and have a profile area in the image get their areas sent.
    for (int e = 0; e < std::min(count, kMemoryAreaEntries); ++e) {
        std::span<const std::uint8_t> area = PrepareEightPointArea(config, e);
        for (int d = 0; d < kDayTypes; ++d)
            AppendMemoryWriteRecord(
                LOGGER_PROFILE_AREAS_ADDR +
                    static_cast<std::uint32_t>(kEightPointDayLength * (kDayTypes * e + d)),
                area.subspan(kEightPointDayLength * d, kEightPointDayLength), b);
    }
    AppendMemoryWriteRecord(LOGGER_SETUP_FLAG_ADDR, kSetupFlagBytes, b);
    return Emit(b, out);
}
