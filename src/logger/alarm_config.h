// The alarm configuration of one logger: its alarm entries, telephone slots, channel levels,
// rates of change, differential levels, comments, day-type profiles and the alarm report data
// that a download brings back. It is a CLoggerInfo, so it also carries the logger's type,
// information block and site.
//
// Values are held in engineering units. Accessors that compute a result return a pointer into
// one result buffer per kind; a second call of the same kind overwrites the first result.
// Every index an accessor or setter takes is checked: outside its range a getter answers null
// (or 0, or an empty text) and a setter does nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "logger/alarm_profiles.h"
#include "logger/channel_table.h"
#include "logger/channel_units.h"
#include "logger/held_values.h"
#include "logger/info_block_readers.h"
#include "logger/logger_info.h"

class CLoggerLink;

// An alarm entry in the logger's own format.
//   byte 0: bit 7 enabled, bit 6 channel option off, bits 3-5 second channel and bits 0-2
//           channel (narrow mode), or bits 0-6 channel (wide mode)
//   byte 1: bits 0-3 alarm type 1..12, bits 4-7 telephone slot
//   byte 2: persistence count, byte 3: out-of count
struct AlarmEntry {
    static constexpr std::size_t kSize = 4;
    static constexpr std::uint8_t kEnabled = 0x80;
    static constexpr std::uint8_t kOptionOff = 0x40;
    std::array<std::uint8_t, kSize> bytes{};
};
static_assert(sizeof(AlarmEntry) == AlarmEntry::kSize);

// A telephone slot as the logger dials it: "ATD", up to 12 number characters, CR, spaces; 16
// spaces when not in use.
struct TelephoneSlot {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kNumberLength = 12;
    std::array<char, kSize> bytes{};
};
static_assert(sizeof(TelephoneSlot) == TelephoneSlot::kSize);

// A channel's levels in engineering units.
struct AlarmLevels {
    float upper = 0.0f;
    float lower = 0.0f;
    float minimumNight = 0.0f;
};
static_assert(sizeof(AlarmLevels) == 12);

// The report of one channel and day: three values, then two times of day.
struct MinMaxResult {
    std::array<float, 3> values{};
    std::uint8_t firstSeconds = 0, firstMinutes = 0, firstHours = 0;
    std::uint8_t secondSeconds = 0, secondMinutes = 0, secondHours = 0;
};

// The start and end time of day of one occurrence.
struct OccurrenceResult {
    std::uint8_t startSeconds = 0, startMinutes = 0, startHours = 0;
    std::uint8_t endSeconds = 0, endMinutes = 0, endHours = 0;
};

// Type helpers: free functions of a type code and an optional image.
int HasSixteenAlarms(int typeCode, const LoggerInfoImage* image = nullptr);
int IsSixAlarmLogger(int typeCode, const LoggerInfoImage* image = nullptr);
int HasChannelPairsFlag(int typeCode, const LoggerInfoImage* image);
// Sets or clears the channel-pair setup flag. Set on an image read from no logger, it also gives
// the image the channel-pair layout, without which the flag would not count.
void SetChannelPairsFlag(int flag, int typeCode, LoggerInfoImage* image);
int SupportsAlarmType10(int typeCode, const LoggerInfoImage* image);
void SetAlarmType10Flag(int flag, int typeCode, LoggerInfoImage* image);
int UsesNarrowChannelField(int typeCode, const LoggerInfoImage* image);
int UsesChannelOption(int typeCode, const LoggerInfoImage* image);
// The translated name of an alarm type 1..12 (type 7's name for any other value).
std::string GetAlarmTypeName(int alarmType);

class CAlarmConfig : public CLoggerInfo {
public:
    static constexpr int kChannels = 16;
    static constexpr int kEntries = 16;
    static constexpr int kSlots = 16;
    static constexpr int kReportDays = 32;
    static constexpr int kExceedances = 32;
    static constexpr int kOccurrences = 32;
    static constexpr std::size_t kCommentSize = kCommentBlockSize;
    static constexpr std::size_t kShortCommentSize = ::kShortCommentSize;
    static constexpr std::size_t kLongCommentSize = 128;
    static constexpr std::size_t kAlarmTableSize = kAlarmTableBlockSize;
    static constexpr std::size_t kExceedanceRecordSize = 4;
    static constexpr std::size_t kMinMaxRecordSize = 8;
    static constexpr std::size_t kMinMaxTableSize = kReportDays * kMinMaxRecordSize;
    static constexpr std::size_t kOccurrenceRecordSize = 2;
    static constexpr std::size_t kOccurrenceTableSize = kOccurrences * kOccurrenceRecordSize;
    static constexpr std::size_t kOccurrenceBlockSize =
        ::kOccurrenceBlockSize;  // 16 unused bytes, then the table
    static constexpr std::size_t kLevelRecordSize = kLevelBlockSizePerChannel;
    static constexpr std::size_t kQuarterHourBlockSize = ::kQuarterHourBlockSize;
    static constexpr std::size_t kHourlyBlockSize = kHourlyProfileSizePerChannel;
    static constexpr std::size_t kProfilePacketSize = 99;
    static constexpr std::uint8_t kProfilePacketCode = 113;
    static constexpr int kLabelSize = 200;
    static constexpr int kNarrowMode = 1;

    CAlarmConfig();
    ~CAlarmConfig() override;

    // Re-types the logger (SetLoggerType with `keep` as the valid flag). Without keep the
    // information block is cleared first; with keep the channel table is rebuilt from the
    // block. The channel units are reloaded either way.
    virtual void ApplyLoggerType(int typeCode, int keep);
    // Reads the information block; after a good read a logger whose site differs from the one
    // held is re-typed (with the type the read found, keeping the block) and reset. Answers
    // the result of the read.
    virtual int IdentifyLogger(CLoggerLink& link, int typeCode, int flag, const char* fileName = nullptr);
    // Every alarm setting back to its default; the image and the site stay.
    void ResetConfiguration();
    // A copy of the other configuration, except the stored-configuration number, the day-type
    // groups and the range-check byte.
    void CopyFrom(const CAlarmConfig& other);

    // Identity and channels.
    int GetAlarmCount() const;
    int IsChannelEnabled(int channel) const;
    int CanChannelAlarm(int channel) const;
    // "quantity - units" of the channel, in the label buffer.
    const char* GetChannelLabel(int channel);
    CChannelTable& Channels() { return *m_channels; }
    const CChannelTable& Channels() const { return *m_channels; }
    const ChannelUnits* GetChannelUnits(int channel) const;
    void SetChannelUnits(int channel, const ChannelUnits& units);
    const std::string& GetUnitsPath() const { return m_unitsPath; }
    UnitsSetting GetUnitsSetting() const { return m_unitsSetting; }

    // Alarm entries 0..15.
    AlarmEntry* GetAlarmEntry(int index);
    const AlarmEntry* GetAlarmEntry(int index) const;
    int IsAlarmEnabled(int index) const;
    void SetAlarmEnabled(int index, int enabled);
    int GetAlarmChannel(int index, int mode) const;
    void SetAlarmChannel(int index, int channel, int mode);
    int GetAlarmSecondChannel(int index) const;
    void SetAlarmSecondChannel(int index, int channel);
    int GetChannelOption(int index) const;
    void SetChannelOption(int index, int on);
    int GetAlarmType(int index) const;
    void SetAlarmType(int index, int alarmType);
    // Types 14 and 15 have no telephone slots: the nibble is cleared and 0 answered.
    int GetAlarmTelephone(int index);
    void SetAlarmTelephone(int index, int slot);
    int GetAlarmPersistence(int index) const;
    void SetAlarmPersistence(int index, int count);
    int GetAlarmOutOf(int index) const;
    void SetAlarmOutOf(int index, int count);
    // From the alarm table as last read from the logger; -1 when none was read.
    int GetLoggerAlarmType(int index) const;
    int GetLoggerAlarmChannel(int index) const;
    bool HasLoggerAlarmTable() const { return m_loggerAlarmTable.has_value(); }
    // Forgets the alarm table read from a logger, so that no other logger's table names the
    // channels and types of a later report.
    void ForgetLoggerAlarmTable() { m_loggerAlarmTable.reset(); }

    // Telephone slots 0..15.
    TelephoneSlot* GetTelephoneSlot(int slot);
    const TelephoneSlot* GetTelephoneSlot(int slot) const;
    // The number of the slot in the telephone text (empty when the slot is not a dial string).
    const char* GetTelephoneNumber(int slot);
    // "ATD", the number cut to 12 characters, CR, spaces. False, with the slot unchanged, when
    // the number holds a character that is not a dial character.
    bool SetTelephoneNumber(int slot, const char* text);

    // Levels in engineering units; null outside 0..15.
    AlarmLevels* GetAlarmLevels(int channel);
    float* GetRateOfChange(int channel);
    float* GetDifferentialLevel(int entry);
    // Display forms, converted with the channel's units into their result buffers.
    const AlarmLevels* GetAlarmLevelsDisplay(int channel);
    const float* GetRateOfChangeDisplay(int channel);
    const float* GetDifferentialLevelDisplay(int entry, int channel);
    void SetAlarmLevelsDisplay(int channel, float upper, float lower, float minimumNight);
    void SetRateOfChangeDisplay(int channel, float value);
    void SetDifferentialLevelDisplay(int entry, int channel, float value);
    float ToDisplayUnits(int channel, float value) const;
    float FromDisplayUnits(int channel, float value) const;

    // Comments: the 144-byte block (short comment first) and the long comment inside it.
    char* GetShortComment() { return m_comments.data(); }
    const char* GetShortComment() const { return m_comments.data(); }
    char* GetLongComment() { return m_comments.data() + kShortCommentSize; }
    const char* GetLongComment() const { return m_comments.data() + kShortCommentSize; }
    void SetLongCommentText(const char* editText);
    void GetLongCommentText(char* buffer, int length) const;
    // Type 1: puts "nnnn," of the logger's serial number in front of the short comment; 1 when
    // the comment was shifted to make room, else 0.
    int PrefixSerialNumber();

    // Report data.
    const std::uint8_t* GetExceedance(int index) const;
    const MinMaxResult* GetMinMaxEntry(int channel, int day);
    const OccurrenceResult* GetOccurrenceTimes(int channel, int index);
    // The date n days before the logger clock; empty when it is not known.
    void FormatReportDate(int n, std::string& out) const;

    void SetStoredConfigNumber(int number) { m_storedConfigNumber = number; }
    int GetStoredConfigNumber() const { return m_storedConfigNumber; }

    // Scalar conversions of a channel's raw logger values.
    float RawToValue(int channel, std::int16_t raw) const;
    // The same for the raw values of EncodeValueScaled with its multiplier.
    float RawToValueScaled(int channel, std::int16_t raw, int multiplier) const;
    // 1 when the value fits 16 bits; else 0, the range-check byte is cleared and, for the
    // first such value since ResetRangeCheck, the range record keeps its channel and value.
    int EncodeValue(int channel, float value, std::int16_t* out);
    // Always scaled, a kind-0 factor multiplied; leaves the range-check byte alone.
    int EncodeValueScaled(int channel, float value, int multiplier, std::int16_t* out) const;
    // The engineering value of a raw logger value as a download keeps it: RawToValue's, moved by
    // the few float steps it may take to encode back to the same raw value.
    float ValueOfRaw(int channel, std::int16_t raw) const;
    // The display value that the logger holds after an upload along `encoding` sent
    // `displayValue` as a value of `kind` of the channel, as a download then shows it; taken back
    // with FromDisplayUnits it encodes to the same logger value again. None when the value does
    // not fit the logger's range, or when the logger's scaling is not known yet (a serial upload
    // to a logger whose information block was never read, a remote road without a sample rate).
    std::optional<float> HeldDisplayValue(int channel, HeldValueKind kind, float displayValue,
                                          const UploadEncoding& encoding);
    // The same for a value as the model holds it (engineering units).
    std::optional<float> HeldDisplayValueOfModel(int channel, HeldValueKind kind, float value,
                                                 const UploadEncoding& encoding);

    // Encoders.
    void ResetRangeCheck() {
        m_rangeOk = 1;
        m_rangeChannel = -1;
        m_rangeValue = 0.0f;
    }
    int RangeCheckPassed() const { return m_rangeOk; }
    // The range record: the channel (from 0) and engineering value of the first value that did
    // not fit since ResetRangeCheck; channel -1 while every value fitted.
    int RangeFailedChannel() const { return m_rangeChannel; }
    float RangeFailedValue() const { return m_rangeValue; }
    // Upper, lower, minimum night and rate of change as 16-bit values; null when one does not fit.
    const std::int16_t* EncodeAlarmLevels(int channel);
    const std::int16_t* EncodeAlarmLevelsFor(int channel, int multiplier);
    const std::int16_t* EncodeDifferentialLevel(int entry, int channel);

    // Profiles.
    int GetProfileFamily() const;
    float* GetProfileBand(int dayType, int channel, int band);
    float* GetLowerProfile(int dayType, int channel) { return GetProfileBand(dayType, channel, 0); }
    float* GetUpperProfile(int dayType, int channel) { return GetProfileBand(dayType, channel, 1); }
    QuarterHourProfiles* GetQuarterHourProfilesRaw(int channel);
    HourlyProfiles* GetHourlyProfilesRaw(int channel);
    EightPointProfiles* GetEightPointProfilesRaw(int channel);
    void FillEightPointProfiles(int channel, float value);
    const float* GetQuarterHourProfile(int channel, int dayType);
    const float* GetHourlyProfile(int band, int channel, int dayType);
    const float* GetEightPointProfile(int band, int channel, int dayType);
    void SetQuarterHourProfileValue(int dayType, int channel, int point, float value);
    void SetHourlyProfileValue(int dayType, int channel, int band, int hour, float value);
    void SetEightPointProfileValue(int dayType, int channel, int band, int point, float value);
    int GetLowerExceedance(int channel) const;
    void SetLowerExceedance(int channel, int value);
    int GetUpperExceedance(int channel) const;
    void SetUpperExceedance(int channel, int value);
    const std::int16_t* EncodeQuarterHourProfiles(int channel);
    const std::int16_t* EncodeHourlyProfiles(int channel);
    void BuildDayTypeGroups(int channel);
    const std::array<std::uint8_t, kDayTypes>& GetDayTypeGroups() const { return m_dayTypeGroups; }
    int GetDayTypeGroupMask(int channel, int n);
    // channel and group counted from 1; 1 when built.
    int BuildProfilePacket(int channel, int group, std::span<std::uint8_t, kProfilePacketSize> out);

    // Setters fed by logger replies.
    void SetTelephoneSlotRaw(int slot, std::span<const std::uint8_t, TelephoneSlot::kSize> raw);
    void SetLevelsRaw(int channel, std::span<const std::uint8_t, kLevelRecordSize> record, int binary);
    void SetShortCommentRaw(std::span<const std::uint8_t, kShortCommentSize> raw);
    void SetLongCommentRaw(std::span<const std::uint8_t, kLongCommentSize> raw);
    void SetAlarmTableRaw(std::span<const std::uint8_t, kAlarmTableSize> raw);
    void SetExceedancesRaw(std::span<const std::uint8_t, kExceedances * kExceedanceRecordSize> raw);
    void SetMinMaxRaw(int channel, std::span<const std::uint8_t, kMinMaxTableSize> raw);
    void SetOccurrencesRaw(int channel, std::span<const std::uint8_t, kOccurrenceBlockSize> raw);
    void SetDifferentialLevelRaw(int entry, int channel, const std::uint8_t* raw);
    void SetQuarterHourProfilesRaw(int channel, std::span<const std::uint8_t, kQuarterHourBlockSize> raw);
    void SetHourlyProfilesRaw(int channel, std::span<const std::uint8_t, kHourlyBlockSize> raw);
    // Whole reply blocks as the download reads them.
    void SetTelephoneBlockRaw(std::span<const std::uint8_t> block);
    // The channels below `channelCount` that the block holds whole.
    void SetLevelBlockRaw(std::span<const std::uint8_t> block, int channelCount, int binary);
    void SetCommentBlockRaw(std::span<const std::uint8_t> block);
    // Entry i's differential level with the channel of its entry (narrow mode).
    void SetDifferentialBlockRaw(std::span<const std::uint8_t> block);
    void SetHourlyProfileBlockRaw(std::span<const std::uint8_t> block, int channelCount);
    // Types 14 and 15: entries, levels and eight-point profiles from the setup and alarm
    // areas of the image; answers 1.
    int LoadFromLoggerSetup();

private:
    bool ChannelOk(int channel) const { return channel >= 0 && channel < kChannels; }
    bool EntryOk(int index) const { return index >= 0 && index < kEntries; }
    bool DayTypeOk(int dayType) const { return dayType >= 0 && dayType < kDayTypes; }
    ChannelRecord* RecordOf(int channel) const;
    // The held display value of an engineering value; `display` is what shows where the road
    // takes the value as the model holds it.
    std::optional<float> HeldDisplayOf(int channel, HeldValueKind kind, float value, float display,
                                       const UploadEncoding& encoding);
    const ChannelUnits& UnitsOf(int channel) const;
    void ReloadChannelUnits();

    std::unique_ptr<CChannelTable> m_channels;
    std::string m_unitsPath;
    UnitsSetting m_unitsSetting = UnitsSetting::Metric;
    std::array<ChannelUnits, kChannels> m_channelUnits{};
    std::array<char, kLabelSize> m_label{};
    std::array<std::int16_t, QuarterHourProfiles::kPoints * kDayTypes> m_quarterHourEncode{};
    std::array<QuarterHourProfiles, kChannels> m_quarterHour{};
    QuarterHourProfiles m_quarterHourDisplay{};
    std::array<std::int16_t, HourlyProfiles::kPerDayType * kDayTypes> m_hourlyEncode{};
    std::array<HourlyProfiles, kChannels> m_hourly{};
    HourlyProfiles m_hourlyDisplay{};
    std::array<EightPointProfiles, kChannels> m_eightPoint{};
    EightPointProfiles m_eightPointDisplay{};
    std::uint8_t m_rangeOk = 1;
    int m_rangeChannel = -1;
    float m_rangeValue = 0.0f;
    std::array<char, kCommentSize> m_comments{};
    std::array<TelephoneSlot, kSlots> m_telephones{};
    std::array<char, TelephoneSlot::kNumberLength + 1> m_telephoneText{};
    std::array<std::int16_t, 6> m_levelEncode{};
    std::array<AlarmLevels, kChannels> m_levels{};
    AlarmLevels m_levelDisplay{};
    std::array<float, kChannels> m_rates{};
    float m_rateDisplay = 0.0f;
    std::int16_t m_differentialEncode = 0;
    std::array<float, kEntries> m_differentials{};
    float m_differentialDisplay = 0.0f;
    std::optional<std::array<std::uint8_t, kAlarmTableSize>> m_loggerAlarmTable;
    std::array<AlarmEntry, kEntries> m_entries{};
    std::array<std::uint8_t, kExceedances * kExceedanceRecordSize> m_exceedances{};
    std::array<std::array<std::uint8_t, kMinMaxTableSize>, kChannels> m_minMax{};
    std::array<std::array<std::uint8_t, kOccurrenceTableSize>, kChannels> m_occurrences{};
    MinMaxResult m_minMaxResult{};
    OccurrenceResult m_occurrenceResult{};
    int m_storedConfigNumber = 1;
    std::array<std::uint8_t, kDayTypes> m_dayTypeGroups{};
};
