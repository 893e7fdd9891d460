// The 16 channels of the current logger: each channel's sensor description (ChannelRecord), its
// name and unit code (ChannelNameEntry) and a block of further channel settings (ChannelBlock),
// built from the logger's setup block and its record in the logger database.
//
// A channel whose record is not bound answers a null record; the conversions then use the
// identity scaling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "suite/channel_record.h"
#include "suite/logger_setup_record.h"

// A channel's name (30 bytes of text) and its unit code (int16, −1 = none).
struct ChannelNameEntry {
    static constexpr std::size_t kSize = 32;
    static constexpr std::size_t kNameSize = 30;
    static constexpr std::size_t kUnitCode = 30;
    static constexpr std::int16_t kNoUnit = -1;

    std::array<std::uint8_t, kSize> bytes{};

    std::string_view Name() const;
    std::int16_t UnitCode() const;
    void SetName(std::string_view name);
    void SetUnitCode(std::int16_t code);
};
static_assert(sizeof(ChannelNameEntry) == ChannelNameEntry::kSize);
static_assert(ChannelNameEntry::kSize == LoggerSetupRecord::kChannelNameSize);

// Further settings of a channel, carried with it and not interpreted here: a text of 80 bytes,
// then zeros, four bytes at 276 and four 32-bit values at 280.
struct ChannelBlock {
    static constexpr std::size_t kSize = 296;
    static constexpr std::size_t kTextSize = 80;
    static constexpr std::size_t kTail = 276;  // the four bytes and the four 32-bit values

    std::array<std::uint8_t, kSize> bytes{};
};
static_assert(sizeof(ChannelBlock) == ChannelBlock::kSize);
static_assert(ChannelBlock::kSize == LoggerSetupRecord::kBlock296Size);

// The block of channel i (0..15) of a logger record: its text and its tail; the rest zero. A
// channel outside 0..15 leaves the block zero.
void CopyChannelBlockFromSetupRecord(ChannelBlock& block, int channel, const LoggerSetupRecord& record);

class CChannelTable {
public:
    static constexpr int kChannels = 16;
    // Channel kind codes of the setup layout (m_channelType).
    static constexpr std::uint8_t kKindPlain = 0;
    static constexpr std::uint8_t kKindPlainAlt = 1;
    static constexpr std::uint8_t kKindCounting = 2;
    static constexpr std::uint8_t kKindCountingAlt = 3;

    // Every record zero, every name zero with unit code −1, every block zero; nothing bound.
    CChannelTable();

    // Binds every channel's record, name and block; with kinds given and a positive count,
    // copies that many kind bytes (at most 16) into m_channelType.
    void BindChannels(const std::uint8_t* kinds, int count);

    // Rebuilds the channels below `count` from their kinds (16 bytes), with the calibration
    // multiplier and offset of each channel (factors, offsets: `count` entries). Only channels
    // below the count whose slot (CSetupLayout::FoldChannel) an enabled channel (enable: 16
    // bytes) falls on stay bound.
    void BuildFromTypes(int type, int count, const std::uint8_t* kinds, const std::uint8_t* enable,
                        const float* factors, const float* offsets);

    // Rebuilds the table from a setup block (read through CSetupLayout, so a short block reads
    // as zeros) and, for the scaling of some types, the logger's database record (may be null).
    void BuildFromInfoBlock(int type, int count, std::span<const std::uint8_t> block, int flag,
                            const LoggerSetupRecord* record);

    // Takes each channel's record, name and block from a logger record whose channel's sensor
    // kind suits the channel's kind, keeping the channel's own calibration. Without a record
    // the record of zone + location is read from the logger database of the data folder
    // (nothing happens when an id is missing or the read fails).
    void MergeFromDatabase(const char* zoneId, const char* locationId, const LoggerSetupRecord* record);
    void MergeFromDatabase(const char* zoneId, const char* locationId, const LoggerSetupRecord* record,
                           const std::string& dataFolder);

    // Takes every bound channel's record, name and block from the logger record of zone +
    // location, its kind from the record's sensor kind, keeping the channel's own calibration.
    // Nothing changes when the record cannot be read.
    void LoadFromDatabase(const char* zoneId, const char* locationId);
    void LoadFromDatabase(const char* zoneId, const char* locationId, const std::string& dataFolder);

    // A copy of the other table: records with their calibration, names, whole blocks, kinds
    // and bindings, so that values encode through the copy exactly as through the original.
    void CopyFrom(const CChannelTable& other);

    // The channel's record, or null when the channel is not bound or outside 0..15.
    ChannelRecord* Record(int channel);
    const ChannelRecord* Record(int channel) const;
    // The channel's name entry and block, or null before BindChannels or outside 0..15.
    ChannelNameEntry* Name(int channel);
    const ChannelNameEntry* Name(int channel) const;
    ChannelBlock* Block(int channel);
    const ChannelBlock* Block(int channel) const;

    std::array<std::uint8_t, kChannels> m_channelType{};

private:
    // Whether the stored sensor kind suits a channel of this kind.
    static bool KindTakesSensor(std::uint8_t channelKind, std::uint8_t sensorKind);
    // The record, name and block of channel i from a logger record; the calibration stays.
    void TakeFromRecord(int channel, const LoggerSetupRecord& record);
    static bool ReadDatabaseRecord(const char* zoneId, const char* locationId, const std::string& dataFolder,
                                   LoggerSetupRecord& record);
    static bool InRange(int channel) { return channel >= 0 && channel < kChannels; }

    std::array<ChannelRecord, kChannels> records_{};
    std::array<ChannelNameEntry, kChannels> names_{};
    std::array<ChannelBlock, kChannels> blocks_{};
    std::array<bool, kChannels> recordBound_{};
    bool namesBound_ = false;
};
