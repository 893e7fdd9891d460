// Where each logger type keeps its channel flags, channel scaling, clock and recording mode in
// the setup block, the first part of the information block as the logger lays it out.
//
// Every operation reads through the span it is given, which starts at the setup block's
// offset 0 and may reach far beyond it (the setup extension at 426, and for some types bytes
// past 1800 of the information block). A value that does not lie wholly inside the span is
// refused and reads as 0 (a float as 0.0f); a write that does not fit is not made. So a short
// span never leads outside its memory; it reads as a block whose missing bytes are zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct LoggerSetupRecord;

// Checked access to a byte span: what lies outside it reads as 0 and is never written.
namespace setup_bytes {

constexpr bool Fits(std::size_t size, std::size_t offset, std::size_t width) {
    return offset <= size && width <= size - offset;
}
// The offset of entry `index` of a run of entries `step` bytes apart from `base`.
constexpr std::size_t At(std::size_t base, std::size_t step, int index) {
    return base + step * static_cast<std::size_t>(index);
}

std::uint8_t U8(std::span<const std::uint8_t> b, std::size_t offset);
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t offset);
std::int16_t I16(std::span<const std::uint8_t> b, std::size_t offset);
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t offset);
float F32(std::span<const std::uint8_t> b, std::size_t offset);
// True when the bit (0..7) of the byte at `offset` is set.
bool Bit(std::span<const std::uint8_t> b, std::size_t offset, int bit);

void PutU8(std::span<std::uint8_t> b, std::size_t offset, std::uint8_t v);
void PutU16(std::span<std::uint8_t> b, std::size_t offset, std::uint16_t v);
void PutU32(std::span<std::uint8_t> b, std::size_t offset, std::uint32_t v);
void PutF32(std::span<std::uint8_t> b, std::size_t offset, float v);
// Sets or clears one bit (0..7) of the byte at `offset`.
void PutBit(std::span<std::uint8_t> b, std::size_t offset, int bit, bool on);

}  // namespace setup_bytes

class CSetupLayout {
public:
    // The setup block and its extension inside the information block.
    static constexpr std::size_t kSetupBlockSize = 426;
    static constexpr std::size_t kExtensionOffset = 426;
    static constexpr std::size_t kExtensionSize = 110;
    // Extension byte 0 bit 0: the extension holds data; extension byte 109: one bit per channel.
    static constexpr std::size_t kExtensionValidOffset = kExtensionOffset;
    static constexpr std::size_t kExtensionChannelBitsOffset = kExtensionOffset + 109;
    static_assert(kExtensionOffset == kSetupBlockSize &&
                  kExtensionChannelBitsOffset < kExtensionOffset + kExtensionSize);
    // The channel flag bytes of the binary-protocol types (56 + 2c for channel c = 0..3) and
    // their bits, and the channel-type bytes (282 + c).
    static constexpr std::size_t kChannelFlagsOffset = 56;
    static constexpr int kEnableBit = 7;
    static constexpr int kAltEnableBit = 6;
    static constexpr int kPairEnableBit = 5;
    static constexpr int kPairKindBit = 4;
    static constexpr std::size_t kChannelTypeOffset = 282;

    // The channel's slot among the type's channel slots (4, 8 or 16 of them); a channel that
    // folds to no slot (a result outside 0 .. slots - 1) gives slot 0.
    static int FoldChannel(int type, int channel);

    // The logger clock of the setup block in seconds since 1970 (on the logger's own clock).
    // False, with 0 seconds, when the clock field does not lie inside the span.
    static bool ReadClockSeconds(std::span<const std::uint8_t> block, int type, std::int64_t* seconds);

    // The recording mode 0, 1 or 2; `selector` picks the second mode field of the types that
    // have two.
    static int GetRecordingMode(std::span<const std::uint8_t> block, int type, int selector);

    // The channel kind 0..3 (2 and 3 only for the binary-protocol types whose channel-type
    // nibble is 5, told apart by the extension's channel bits). `flag` picks the alternative
    // channel set of the types that have one; `record` (may be null) is the logger's database
    // record.
    static int GetChannelKind(int type, std::span<const std::uint8_t> block, int channel, int flag,
                              const LoggerSetupRecord* record = nullptr);
    // Writes the channel-type bits of `kind` for the binary-protocol types; nothing for others.
    static void SetChannelKind(int kind, int type, std::span<std::uint8_t> block, int channel);

    // The channel's scaling: numerator, denominator and offset (each may be null; all 0 unless
    // the type's rule sets them) and, when `factor` and `floatOffset` are given, the scaling as
    // floats (factor = numerator / denominator, or the numerator when the denominator is 0).
    static void GetChannelScaling(int type, std::span<const std::uint8_t> block, std::uint16_t* numerator,
                                  std::uint16_t* denominator, std::int16_t* offset, float* factor,
                                  float* floatOffset, int channel, const LoggerSetupRecord* record, int flag);

    // Fills out[j] for every channel j < out.size() with 1 when the channel is enabled, else 0,
    // and returns the number of enabled channels. `flag` picks the alternative enable map.
    static int GetChannelEnableMap(int type, std::span<const std::uint8_t> block, std::span<std::uint8_t> out,
                                   int flag);
};
