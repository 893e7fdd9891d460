// Writes the setup block of the binary-protocol logger types and its 110-byte setup extension
// in place: a fresh default block, the clock and other times, the comments and the per-channel
// settings. The editor works on a span that starts at the setup block (offset 0 of the
// information block); the extension follows at 426. It owns neither; a write that does not fit
// inside the span is not made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "logger/setup_layout.h"
#include "suite/site_id_codec.h"

class CSetupBlockEditor {
public:
    // Offsets into the setup block.
    static constexpr std::size_t kTimeA = 2;  // bit 7 of its first byte is the clock flag
    static constexpr std::size_t kTimeB = 8;
    static constexpr std::size_t kTimeC = 14;
    static constexpr std::size_t kFirstTimeOfDay = 20;  // seconds, minutes, hours
    static constexpr std::size_t kSecondTimeOfDay = 24;
    static constexpr std::size_t kMarkedByte1 = 28;
    static constexpr std::size_t kMarkedByte2 = 29;
    static constexpr std::size_t kSiteId = 38;  // 8 characters
    static constexpr std::size_t kLoggerClock = 46;
    static constexpr std::size_t kSetupFlags = 55;
    static constexpr std::size_t kChannelFlags = CSetupLayout::kChannelFlagsOffset;  // + 2c
    static constexpr std::size_t kScaling = 72;  // numerator + 4c, denominator + 4c + 2
    static constexpr std::size_t kSecondScaling = 88;
    static constexpr std::size_t kFirstSensorWord = 104;  // + 2c
    static constexpr std::size_t kSecondSensorWord = 112;
    static constexpr std::size_t kShortComment = 120;
    static constexpr std::size_t kShortCommentSize = 16;
    static constexpr std::size_t kSpaces = 274;
    static constexpr std::size_t kSpacesSize = 8;
    static constexpr std::size_t kChannelType = CSetupLayout::kChannelTypeOffset;  // + c
    static constexpr std::size_t kRecordingPreset = 286;
    static constexpr std::size_t kLongComment = 298;
    static constexpr std::size_t kScaleValue = 394;  // + 4c
    static constexpr std::size_t kScaleCode = 412;   // + c

    // Offsets into the setup extension.
    static constexpr std::size_t kExtChannelRecords = 1;  // four records of 19 bytes
    static constexpr std::size_t kExtChannelRecordSize = 19;
    static constexpr std::size_t kExtRangeA = 77;  // + 4c
    static constexpr std::size_t kExtRangeB = 93;  // + 4c

    static constexpr int kChannels = 4;

    // The channel records, then ranges A and B, end at the extension's channel-bit byte; the
    // long comment's longer field ends at the setup block's last byte.
    static_assert(kExtChannelRecords + kChannels * kExtChannelRecordSize == kExtRangeA);
    static_assert(kExtRangeB + 4 * kChannels ==
                  CSetupLayout::kExtensionChannelBitsOffset - CSetupLayout::kExtensionOffset);
    static_assert(kLongComment + 127 == CSetupLayout::kSetupBlockSize - 1);

    // Binds the editor to the information block; the extension is the block + 426.
    explicit CSetupBlockEditor(std::span<std::uint8_t> block);

    // A fresh default block and extension for the site (either id may be null: no site), the
    // logger clock set to now.
    void InitSetupBlock(const char* zoneId, const char* locationId);
    // Time A = the time, the clock flag kept as it was.
    void SetClock(std::int64_t seconds);
    // The clock flag is set when the value is 0, else cleared.
    void SetClockFlag(int value);
    // Time C (selector nonzero) or time B (selector 0).
    void SetDateTime(int selector, std::int64_t seconds);
    // The second time of day (selector nonzero) or the first (selector 0).
    void SetTimeOfDay(std::int32_t seconds, int selector);
    // At most 16 characters, not terminated when 16 long.
    void SetShortComment(std::string_view text);
    // At most 95 characters for the types with a short comment field, else 127, then the
    // terminator at the field's end.
    void SetLongComment(int type, std::string_view text);
    // The low 4 bits of the channel-type byte: 1, 2, 3, 5 or 6, any other value gives 0.
    void SetChannelType(int channel, int value);
    // The alternative (selector nonzero) or normal (selector 0) enable bit of the channel.
    void SetChannelEnable(int selector, int channel, bool on);
    void SetPairEnable(int channel, bool on);
    // Pair kind bit = (value is 1).
    void SetPairKind(int channel, int value);
    // The extension's range values of the channel, as the raw 32-bit values given.
    void SetExtensionRange(int channel, std::uint32_t a, std::uint32_t b);
    // The channel's scale value and code for the types that keep them; nothing for others.
    void SetChannelScaleCode(int type, int channel, std::uint32_t value, std::uint8_t code);
    // The channel's kind and sensor words (and the extension range as floats) for the
    // binary-protocol types; nothing for others.
    void SetChannelSensor(int type, int channel, int kind, float p, float q);
    // Clears the preset bit, then for the types that have one sets the recording preset.
    void SetPresetRecording(int type, bool on);

private:
    CSiteIdCodec m_siteId;
    std::span<std::uint8_t> m_block;
};
