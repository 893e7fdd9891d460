/*
 * Edits a setup block and its extension in place through the bounds-checked byte helpers of
 * setup_bytes, so any write outside the bound span is dropped. InitSetupBlock lays down the
 * defaults of a new block and ends with the clock, its flag and the spaces; the setters then
 * change single fields. Every per-channel setter returns without writing for a channel outside 0
 * to 3, and the setters that take a type act only for the types in their lists. Channel kinds go
 * through CSetupLayout, which keeps the channel-type nibble and the extension's channel bit in
 * step.
 */
#include "logger/setup_block_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "logger/setup_layout.h"

namespace {

using namespace setup_bytes;

// Bit 7 of time A's first byte. SetClock saves it before writing the time and ORs it back
// afterwards, because writing the time rewrites that byte.
constexpr std::uint8_t kClockFlag = 0x80;
constexpr std::uint8_t kMarkBit = 0x80;
constexpr std::uint8_t kDefaultFlagBits = 0x03;  // bits 0-1 of a channel flag byte
constexpr std::uint8_t kNibbleMask = 0x0F;
constexpr int kPresetFlagBit = 1;
constexpr int kPresetOnBit = 4;
// SetChannelSensor reads and writes the kind through layout 65, so each listed type gets type 65's
// nibble rule, whatever its own table row says.
constexpr int kSensorKindLayout = 65;  // every binary-protocol type keeps its kinds as type 65

// Default values of a fresh block.
constexpr std::uint8_t kDefaultTimeOfDay[3] = {0, 15, 0};  // seconds, minutes, hours
// Fresh channel defaults. The scale code is written through SetChannelScaleCode as type 68, which
// is in kChannelSettingTypes, so that setter's type filter lets the write through.
constexpr std::uint16_t kDefaultFirstSensorWord = 10;
constexpr std::uint8_t kDefaultChannelType = 1;
constexpr std::uint8_t kDefaultScaleCode = 3;
constexpr int kDefaultScaleCodeType = 68;
// Fills the site bytes when either id is null or empty. Only the site buffer's length is copied,
// so the terminating NUL is not copied.
constexpr char kNoSite[] = "_0000000";
// Extension channel record: four 32-bit values at 0, 4, 8, 12, then three bytes.
constexpr std::size_t kExtRecordByte16 = 16;
// In a fresh block, offsets 16 and 18 of each 19-byte extension record get 255 and 99, and the
// 32-bit values at 0, 8 and 12 get 0.
constexpr std::size_t kExtRecordByte18 = 18;
constexpr std::uint8_t kExtRecordDefault16 = 255;
constexpr std::uint8_t kExtRecordDefault18 = 99;

// The long comment holds 95 characters for the types in kShortLongCommentTypes and 127 for the
// rest. With its terminator byte, the field is 96 or 128 bytes.
constexpr std::size_t kLongCommentShort = 95;
constexpr std::size_t kLongCommentLong = 127;

// Both lists are searched linearly by Listed. The second list is the first one plus 81, 82 and 84.
constexpr std::array<int, 9> kShortLongCommentTypes = {12, 13, 14, 15, 65, 67, 68, 69, 72};
constexpr std::array<int, 12> kChannelSettingTypes = {12, 13, 14, 15, 65, 67, 68, 69, 72, 81, 82, 84};

bool Listed(std::span<const int> types, int type) {
    return std::ranges::find(types, type) != types.end();
}

// The recording presets: flag bits 1 and 4, and the four preset bytes where the type has them.
struct PresetRow {
    int type;
    // A row with writesBytes false sets only the two flag bits and leaves the four preset bytes as
    // they were.
    bool writesBytes;
    std::uint8_t bytes[4];
};
// SetPresetRecording searches these rows in order. A type found in no row leaves the preset flag
// bit clear.
constexpr PresetRow kPresetRows[] = {
    {12, true, {0, 2, 3, 3}}, {65, true, {0, 2, 3, 3}},  {13, true, {0, 2, 2, 2}}, {14, true, {0, 2, 2, 2}},
    {15, true, {0, 2, 2, 2}}, {67, true, {0, 2, 2, 2}},  {68, true, {0, 2, 2, 2}}, {69, true, {0, 2, 2, 2}},
    {72, true, {0, 2, 2, 2}}, {84, false, {0, 0, 0, 0}},
};

bool ValidChannel(int c) {
    return c >= 0 && c < CSetupBlockEditor::kChannels;
}

// The truncation of a sensor value scaled to a word, as 16 bits; nothing for a value that is
// not a number or lies beyond 32-bit integers.
std::optional<std::uint16_t> SensorWord(double scaled) {
    // The range test comes before the casts because converting a non-finite or out-of-range double
    // to int32 is undefined. Inside the range, the int32 is cut to its low 16 bits, so -11 gives
    // 65525.
    if (!std::isfinite(scaled) || scaled <= -2147483649.0 || scaled >= 2147483648.0) return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(scaled));
}

}  // namespace

// The editor keeps only the span. The caller must keep the bytes alive for every later call.
CSetupBlockEditor::CSetupBlockEditor(std::span<std::uint8_t> block) : m_block(block) {}

void CSetupBlockEditor::InitSetupBlock(const char* zoneId, const char* locationId) {
    // Clears the setup block and its extension, or the whole span if the span is shorter.
    const std::size_t cleared =
        std::min(m_block.size(), CSetupLayout::kExtensionOffset + CSetupLayout::kExtensionSize);
    std::fill_n(m_block.begin(), cleared, std::uint8_t{0});
    // SetChannelSensor writes the extension range floats only while this valid bit is set.
    PutU8(m_block, CSetupLayout::kExtensionValidOffset, 1);

    char site[CSiteIdCodec::kSiteIdLength];
    // A site id is joined only when both ids are non-null and non-empty; otherwise kNoSite fills
    // the field.
    if (zoneId && *zoneId && locationId && *locationId)
        m_siteId.JoinSiteId(site, zoneId, locationId);
    else
        std::memcpy(site, kNoSite, sizeof site);
    for (std::size_t i = 0; i < sizeof site; ++i)
        PutU8(m_block, kSiteId + i, static_cast<std::uint8_t>(site[i]));

    PutU8(m_block, kMarkedByte1, kMarkBit);
    PutU8(m_block, kMarkedByte2, kMarkBit);
    // Both times of day start as 0 s, 15 min, 0 h.
    for (std::size_t i = 0; i < 3; ++i) {
        PutU8(m_block, kFirstTimeOfDay + i, kDefaultTimeOfDay[i]);
        PutU8(m_block, kSecondTimeOfDay + i, kDefaultTimeOfDay[i]);
    }

    // Both scaling pairs are set to 1/1, so under the pair-choice scaling rule a fresh channel
    // reads as factor 1 whichever pair is chosen.
    for (int c = 0; c < kChannels; ++c) {
        PutU16(m_block, At(kScaling, 4, c), 1);
        PutU16(m_block, At(kScaling + 2, 4, c), 1);
        PutU16(m_block, At(kSecondScaling, 4, c), 1);
        PutU16(m_block, At(kSecondScaling + 2, 4, c), 1);
        PutU8(m_block, At(kChannelType, 1, c), kDefaultChannelType);
        // Writes the whole flag byte, so bits 0 and 1 start set and every other flag bit starts
        // clear.
        PutU8(m_block, At(kChannelFlags, 2, c), kDefaultFlagBits);
        PutU16(m_block, At(kFirstSensorWord, 2, c), kDefaultFirstSensorWord);
        PutU16(m_block, At(kSecondSensorWord, 2, c), 0);
        SetChannelScaleCode(kDefaultScaleCodeType, c, 0, kDefaultScaleCode);
        // The channel's 19-byte record in the extension starts at 426 + 1 + 19c.
        const std::size_t record =
            At(CSetupLayout::kExtensionOffset + kExtChannelRecords, kExtChannelRecordSize, c);
        PutU8(m_block, record + kExtRecordByte18, kExtRecordDefault18);
        PutU32(m_block, record, 0);
        PutU8(m_block, record + kExtRecordByte16, kExtRecordDefault16);
        PutU32(m_block, record + 8, 0);
        PutU32(m_block, record + 12, 0);
    }

    // now goes to the logger clock, dayEnd to times B and A, and dayEndCopy to time C. All four
    // are written only when the span holds the whole setup block.
    LoggerTime now, dayEnd, dayEndCopy;
    CSiteIdCodec::CurrentLoggerTime(&now, &dayEnd, &dayEndCopy);
    if (Fits(m_block.size(), 0, CSetupLayout::kSetupBlockSize)) {
        now.ToBytes(m_block, kLoggerClock);
        dayEnd.ToBytes(m_block, kTimeB);
        dayEnd.ToBytes(m_block, kTimeA);
        dayEndCopy.ToBytes(m_block, kTimeC);
    }
    // Must run after time A is written, since writing the time rewrites bit 7. Value 0 sets the
    // flag.
    SetClockFlag(0);

    // Eight spaces at 274, which the zero fill above would otherwise have left as 0.
    for (std::size_t i = 0; i < kSpacesSize; ++i) PutU8(m_block, kSpaces + i, ' ');
}

// A span too short for time A is left untouched, flag included.
void CSetupBlockEditor::SetClock(std::int64_t seconds) {
    if (!Fits(m_block.size(), kTimeA, LoggerTime::kSize)) return;
    const std::uint8_t flag = m_block[kTimeA] & kClockFlag;
    LoggerTime t;
    CSiteIdCodec::SecondsToLoggerTime(seconds, &t);
    t.ToBytes(m_block, kTimeA);
    m_block[kTimeA] |= flag;
}

void CSetupBlockEditor::SetClockFlag(int value) {
    // Sets the bit for 0 and clears it for any other value. PutBit skips the write when the byte
    // lies outside the span.
    PutBit(m_block, kTimeA, 7, value == 0);
}

void CSetupBlockEditor::SetDateTime(int selector, std::int64_t seconds) {
    const std::size_t at = selector != 0 ? kTimeC : kTimeB;
    // Nothing is written unless the whole time fits in the span.
    if (!Fits(m_block.size(), at, LoggerTime::kSize)) return;
    LoggerTime t;
    CSiteIdCodec::SecondsToLoggerTime(seconds, &t);
    t.ToBytes(m_block, at);
}

// Splits the seconds into a seconds byte, a minutes byte and an hours byte: 3725 gives 5, 2 and 1.
void CSetupBlockEditor::SetTimeOfDay(std::int32_t seconds, int selector) {
    const std::size_t at = selector != 0 ? kSecondTimeOfDay : kFirstTimeOfDay;
    PutU8(m_block, at, static_cast<std::uint8_t>(seconds % 60));
    PutU8(m_block, at + 1, static_cast<std::uint8_t>(seconds % 3600 / 60));
    PutU8(m_block, at + 2, static_cast<std::uint8_t>(seconds / 3600));
}

// Example: "abc\0def" stores "abc" followed by 13 NULs. When no NUL is found, find returns npos,
// so min keeps 16 characters and writes no terminator.
void CSetupBlockEditor::SetShortComment(std::string_view text) {
    // The text up to its first NUL; the field is NUL-padded, with no terminator when full.
    text = text.substr(0, std::min(text.find('\0'), kShortCommentSize));
    for (std::size_t i = 0; i < kShortCommentSize; ++i)
        PutU8(m_block, kShortComment + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void CSetupBlockEditor::SetLongComment(int type, std::string_view text) {
    // Type 65 writes bytes 298 to 393, and the channel scale values follow at 394. Other types
    // write 298 to 425, which is the setup block's last byte.
    const std::size_t field = Listed(kShortLongCommentTypes, type) ? kLongCommentShort : kLongCommentLong;
    text = text.substr(0, std::min(text.find('\0'), field));
    // The characters, NUL padding and the terminator at the field's end; nothing after it, as
    // the shorter field is followed by the channel scale values.
    for (std::size_t i = 0; i <= field; ++i)
        PutU8(m_block, kLongComment + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// The high nibble is kept: byte 0xA7 with value 5 becomes 0xA5, and with value 4 becomes 0xA0.
void CSetupBlockEditor::SetChannelType(int channel, int value) {
    if (!ValidChannel(channel)) return;
    const std::size_t at = At(kChannelType, 1, channel);
    const bool known = value == 1 || value == 2 || value == 3 || value == 5 || value == 6;
    const auto kept = static_cast<std::uint8_t>(U8(m_block, at) & ~kNibbleMask);
    PutU8(m_block, at, static_cast<std::uint8_t>(kept | (known ? value : 0)));
}

void CSetupBlockEditor::SetChannelEnable(int selector, int channel, bool on) {
    if (ValidChannel(channel))
        PutBit(m_block, At(kChannelFlags, 2, channel),
               selector != 0 ? CSetupLayout::kAltEnableBit : CSetupLayout::kEnableBit, on);
}

void CSetupBlockEditor::SetPairEnable(int channel, bool on) {
    if (ValidChannel(channel))
        PutBit(m_block, At(kChannelFlags, 2, channel), CSetupLayout::kPairEnableBit, on);
}

void CSetupBlockEditor::SetPairKind(int channel, int value) {
    // Any value other than 1 clears the bit.
    if (ValidChannel(channel))
        PutBit(m_block, At(kChannelFlags, 2, channel), CSetupLayout::kPairKindBit, value == 1);
}

// Stores raw bits. SetChannelSensor writes floats into the same two extension words.
void CSetupBlockEditor::SetExtensionRange(int channel, std::uint32_t a, std::uint32_t b) {
    if (!ValidChannel(channel)) return;
    PutU32(m_block, At(CSetupLayout::kExtensionOffset + kExtRangeA, 4, channel), a);
    PutU32(m_block, At(CSetupLayout::kExtensionOffset + kExtRangeB, 4, channel), b);
}

// The scale value is at 394 + 4c and the code at 412 + c.
void CSetupBlockEditor::SetChannelScaleCode(int type, int channel, std::uint32_t value, std::uint8_t code) {
    if (!ValidChannel(channel) || !Listed(kChannelSettingTypes, type)) return;
    PutU32(m_block, At(kScaleValue, 4, channel), value);
    PutU8(m_block, At(kScaleCode, 1, channel), code);
}

void CSetupBlockEditor::SetChannelSensor(int type, int channel, int kind, float p, float q) {
    if (!ValidChannel(channel) || !Listed(kChannelSettingTypes, type)) return;
    // The kind is rewritten only when it differs, so an unchanged kind leaves the nibble and the
    // extension channel bit alone.
    if (CSetupLayout::GetChannelKind(kSensorKindLayout, m_block, channel, 0) != kind)
        CSetupLayout::SetChannelKind(kind, kSensorKindLayout, m_block, channel);
    // Kind 2 stops after the kind is set, leaving the range and both sensor words as they were.
    if (kind == 2) return;
    if (Bit(m_block, CSetupLayout::kExtensionValidOffset, 0)) {
        PutF32(m_block, At(CSetupLayout::kExtensionOffset + kExtRangeA, 4, channel), p);
        PutF32(m_block, At(CSetupLayout::kExtensionOffset + kExtRangeB, 4, channel), q);
    }
    std::optional<std::uint16_t> first, second;
    // Kind 1 keeps tenths: p 2.34 gives 23.9, which truncates to word 23. p 0.01 gives 0.6, which
    // truncates to 0 and is then raised to 1, so that first word is never 0. Other kinds keep
    // thousandths: 1.5 gives 1500.
    if (kind == 1) {
        first = SensorWord(p * 10 + 0.5);
        if (first == 0) first = 1;
        second = SensorWord(static_cast<float>(q * 10 + 0.5));
    } else {
        first = SensorWord(p * 1000 + 0.5);
        second = SensorWord(q * 1000 + 0.5);
    }
    // A value with no word (NaN, infinite or beyond 32 bits) leaves that word as it was.
    if (first) PutU16(m_block, At(kFirstSensorWord, 2, channel), *first);
    if (second) PutU16(m_block, At(kSecondSensorWord, 2, channel), *second);
}

// Bit 1 is cleared on every call, but bit 4 is only ever set here, never cleared. Type 65 gets the
// same preset bytes as type 12.
void CSetupBlockEditor::SetPresetRecording(int type, bool on) {
    PutBit(m_block, kSetupFlags, kPresetFlagBit, false);
    if (!on) return;
    for (const PresetRow& row : kPresetRows) {
        if (row.type != type) continue;
        PutBit(m_block, kSetupFlags, kPresetFlagBit, true);
        PutBit(m_block, kSetupFlags, kPresetOnBit, true);
        if (row.writesBytes)
            for (std::size_t i = 0; i < 4; ++i) PutU8(m_block, kRecordingPreset + i, row.bytes[i]);
        return;
    }
}
