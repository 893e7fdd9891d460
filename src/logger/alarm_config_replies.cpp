// Reply blocks of a download decoded into the alarm configuration, and the type 14/15
// configuration rebuilt from the setup and alarm areas of the image.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "link/dial_text.h"
#include "logger/alarm_config.h"
#include "platform/le_bytes.h"

namespace {

constexpr std::string_view kDialPrefix = "ATD";
constexpr char kCr = '\r';
// A downloaded table accepts alarm types 1 to 10; any other type is replaced with kResetAlarmType.
constexpr int kMaxAlarmType = 10;
constexpr int kResetAlarmType = 6;
// Both count bytes of an entry must lie in 1 to 32.
constexpr int kMaxCount = 32;
// Type 14/15 alarm record fields.
constexpr std::size_t kRecordProfile = 1;
constexpr std::size_t kRecordFlags = 2;
constexpr std::size_t kRecordLower = 4;
constexpr std::size_t kRecordUpper = 8;
constexpr std::size_t kRecordNight = 12;
constexpr std::size_t kRecordRate = 16;
constexpr std::size_t kRecordDifferential = 20;
constexpr std::size_t kRecordCounts = 28;
// An alarm record is enabled when any of the nine lowest kind flags is set.
constexpr std::uint16_t kEnabledKinds = 0x01FF;
// Setup-area bytes that govern the profile blocks.
constexpr std::size_t kProfileBlocksInUse = 1574;
// 0xFF in this byte means there are no profile blocks; bit n-1 of the byte before marks block n in
// use.
constexpr std::size_t kProfileBlocksNone = 1575;
// The short comment of a type 14/15 logger in its setup block.
constexpr std::size_t kSetupShortComment = 120;

// The alarm type of a type 14/15 alarm record's kind flags; later tests win.
int AlarmTypeOfKinds(std::uint16_t flags) {
    // With no flags the result is 6. Example: flags 0x003 give 6 at the second test, 0x002 alone
    // gives 5, and 0x101 ends as 3 because the last test overrides the first.
    int type = kResetAlarmType;
    if (flags & 0x001) type = 4;
    if (flags & 0x002) type = (flags & 0x001) ? 6 : 5;
    if (flags & 0x004) type = 7;
    if (flags & 0x008) type = 10;
    if (flags & 0x010) type = 8;
    if (flags & 0x020) type = 9;
    if (flags & 0x040) type = 11;
    if (flags & 0x080) type = 12;
    if (flags & 0x100) type = 3;
    return type;
}

}  // namespace

void CAlarmConfig::SetTelephoneSlotRaw(int slot, std::span<const std::uint8_t, TelephoneSlot::kSize> raw) {
    TelephoneSlot* s = GetTelephoneSlot(slot);
    if (!s) return;
    std::memcpy(s->bytes.data(), raw.data(), TelephoneSlot::kSize);
    // A slot is kept only if it starts with the dial prefix and every byte from there to the first
    // carriage return, or to the end when there is none, is a dial character; otherwise the whole
    // slot is blanked with spaces.
    bool usable = std::string_view(s->bytes.data(), kDialPrefix.size()) == kDialPrefix;
    auto number = s->bytes.begin() + kDialPrefix.size();
    auto cr = std::find(number, s->bytes.end(), kCr);
    // A number that holds anything but dial characters is never sent back to a logger.
    if (usable) usable = std::all_of(number, cr, IsDialCharacter);
    if (!usable) {
        s->bytes.fill(' ');
        return;
    }
    // Bytes after the carriage return are padded with spaces, so leftover bytes behind the number
    // are dropped.
    if (cr != s->bytes.end()) std::fill(cr + 1, s->bytes.end(), ' ');
}

void CAlarmConfig::SetLevelsRaw(int channel, std::span<const std::uint8_t, kLevelRecordSize> record,
                                int binary) {
    if (!ChannelOk(channel)) return;
    AlarmLevels& l = m_levels[channel];
    // Record layout: upper at byte 0, lower at 2 and night level at 4, as little-endian 16-bit raw
    // values.
    l = AlarmLevels{};
    // Each value as it encodes back to the raw value read, so that an upload of what a download
    // read writes the logger's own values again.
    l.lower = ValueOfRaw(channel, vt::le::I16(record, 2));
    l.upper = ValueOfRaw(channel, vt::le::I16(record, 0));
    l.minimumNight = ValueOfRaw(channel, vt::le::I16(record, 4));
    // Bytes 6 and 7 hold a raw rate of change when binary is 1, otherwise the lower and upper
    // exceedance counts; whichever is not read is left as it was.
    if (binary == 1) {
        m_rates[channel] = ValueOfRaw(channel, vt::le::I16(record, 6));
    } else {
        m_quarterHour[channel].lowerExceedance = record[6];
        m_quarterHour[channel].upperExceedance = record[7];
    }
}

void CAlarmConfig::SetShortCommentRaw(std::span<const std::uint8_t, kShortCommentSize> raw) {
    std::memcpy(m_comments.data(), raw.data(), kShortCommentSize);
    // The last byte is forced to 0 so the comment is always terminated.
    m_comments[kShortCommentSize - 1] = 0;
}

void CAlarmConfig::SetLongCommentRaw(std::span<const std::uint8_t, kLongCommentSize> raw) {
    // The long comment follows the short one in the same buffer, whose last byte is zeroed.
    std::memcpy(m_comments.data() + kShortCommentSize, raw.data(), kLongCommentSize);
    m_comments[kCommentSize - 1] = 0;
}

void CAlarmConfig::SetAlarmTableRaw(std::span<const std::uint8_t, kAlarmTableSize> raw) {
    // The logger's table is kept as read, next to the checked per-entry copies below.
    m_loggerAlarmTable.emplace();
    std::copy(raw.begin(), raw.end(), m_loggerAlarmTable->begin());
    const int type = GetLoggerType();
    const bool memoryType = IsSixAlarmLogger(type) != 0;
    const bool pairs = HasChannelPairsFlag(type, m_image.get()) != 0;
    // Memory-type loggers and loggers with the pairs flag keep the channel in three bits, others
    // in seven.
    const bool narrow = memoryType || pairs;
    const int channels = m_image->ChannelCount();
    for (int i = 0; i < kEntries; ++i) {
        std::array<std::uint8_t, AlarmEntry::kSize>& e = m_entries[i].bytes;
        std::copy_n(raw.begin() + i * AlarmEntry::kSize, AlarmEntry::kSize, e.begin());
        const auto disable = [&e] { e[0] &= static_cast<std::uint8_t>(~AlarmEntry::kEnabled); };
        const int alarmType = e[1] & 0x0F;
        // Each out-of-range field is replaced by a fixed value, and the entry is disabled.
        if (alarmType < 1 || alarmType > kMaxAlarmType) {
            e[1] = static_cast<std::uint8_t>((e[1] & 0xF0) | kResetAlarmType);
            disable();
        }
        const int channel = e[0] & (narrow ? 0x07 : 0x7F);
        if (channel >= channels) {
            // For memory-type loggers and loggers without the pairs flag only bit 7 survives; with
            // pairs only the three channel bits are cleared.
            e[0] &= (memoryType || !pairs) ? 0x80 : 0xF8;
            disable();
        }
        // Bits 3 to 5 hold a second channel; an out-of-range one is cleared without disabling the
        // entry.
        if (((e[0] >> 3) & 0x07) >= channels) e[0] &= static_cast<std::uint8_t>(~0x38);
        if (memoryType) e[1] &= 0x0F;
        // Example: a count of 0 or 33 becomes 1 and disables the entry.
        if (e[2] < 1 || e[2] > kMaxCount) {
            e[2] = 1;
            disable();
        }
        if (e[3] < 1 || e[3] > kMaxCount) {
            e[3] = 1;
            disable();
        }
    }
}

void CAlarmConfig::SetExceedancesRaw(
    std::span<const std::uint8_t, kExceedances * kExceedanceRecordSize> raw) {
    std::copy(raw.begin(), raw.end(), m_exceedances.begin());
}

void CAlarmConfig::SetMinMaxRaw(int channel, std::span<const std::uint8_t, kMinMaxTableSize> raw) {
    if (ChannelOk(channel)) std::copy(raw.begin(), raw.end(), m_minMax[channel].begin());
}

void CAlarmConfig::SetOccurrencesRaw(int channel, std::span<const std::uint8_t, kOccurrenceBlockSize> raw) {
    if (!ChannelOk(channel)) return;
    // Only the last kOccurrenceTableSize bytes of the block are kept; the leading bytes are
    // skipped.
    std::copy(raw.begin() + (kOccurrenceBlockSize - kOccurrenceTableSize), raw.end(),
              m_occurrences[channel].begin());
}

void CAlarmConfig::SetDifferentialLevelRaw(int entry, int channel, const std::uint8_t* raw) {
    if (!EntryOk(entry) || !raw) return;
    m_differentials[entry] = ValueOfRaw(channel, vt::le::I16(std::span<const std::uint8_t>(raw, 2), 0));
}

void CAlarmConfig::SetQuarterHourProfilesRaw(int channel,
                                             std::span<const std::uint8_t, kQuarterHourBlockSize> raw) {
    if (!ChannelOk(channel)) return;
    std::array<float, kDayTypes* QuarterHourProfiles::kPoints>& v = m_quarterHour[channel].values;
    // Raw word i becomes value i, in the same day-type-major order that EncodeQuarterHourProfiles
    // uses.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = ValueOfRaw(channel, vt::le::I16(raw, 2 * i));
}

void CAlarmConfig::SetHourlyProfilesRaw(int channel, std::span<const std::uint8_t, kHourlyBlockSize> raw) {
    if (!ChannelOk(channel)) return;
    std::array<float, kDayTypes* HourlyProfiles::kPerDayType>& v = m_hourly[channel].values;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = ValueOfRaw(channel, vt::le::I16(raw, 2 * i));
}

void CAlarmConfig::SetTelephoneBlockRaw(std::span<const std::uint8_t> block) {
    for (int s = 0; s < kSlots && (s + 1) * TelephoneSlot::kSize <= block.size(); ++s)
        SetTelephoneSlotRaw(s, block.subspan(s * TelephoneSlot::kSize).first<TelephoneSlot::kSize>());
}

void CAlarmConfig::SetLevelBlockRaw(std::span<const std::uint8_t> block, int channelCount, int binary) {
    const int inBlock = static_cast<int>(block.size() / kLevelRecordSize);
    // Example: a block holding two whole records with channelCount 4 sets channels 0 and 1 only.
    const int n = std::min({channelCount, inBlock, kChannels});
    for (int c = 0; c < n; ++c)
        SetLevelsRaw(c, block.subspan(c * kLevelRecordSize).first<kLevelRecordSize>(), binary);
}

void CAlarmConfig::SetCommentBlockRaw(std::span<const std::uint8_t> block) {
    // A block shorter than kCommentSize leaves both comments unchanged.
    if (block.size() < kCommentSize) return;
    SetShortCommentRaw(block.first<kShortCommentSize>());
    SetLongCommentRaw(block.subspan(kShortCommentSize).first<kLongCommentSize>());
}

void CAlarmConfig::SetDifferentialBlockRaw(std::span<const std::uint8_t> block) {
    // Each entry's value is scaled with the channel that GetAlarmChannel gives for that entry at
    // the time of this call.
    for (int i = 0; i < kEntries && static_cast<std::size_t>(2 * i + 2) <= block.size(); ++i)
        SetDifferentialLevelRaw(i, GetAlarmChannel(i, kNarrowMode), block.data() + 2 * i);
}

void CAlarmConfig::SetHourlyProfileBlockRaw(std::span<const std::uint8_t> block, int channelCount) {
    const int inBlock = static_cast<int>(block.size() / kHourlyBlockSize);
    const int n = std::min({channelCount, inBlock, kChannels});
    for (int c = 0; c < n; ++c)
        SetHourlyProfilesRaw(c, block.subspan(c * kHourlyBlockSize).first<kHourlyBlockSize>());
}

int CAlarmConfig::LoadFromLoggerSetup() {
    // Rebuilds the configuration from the image's setup area, whose values are floats stored
    // without raw conversion.
    ResetConfiguration();
    const int count = GetAlarmCount();
    const LoggerInfoImage& image = *m_image;
    for (int i = 0; i < count; ++i) {
        std::span<const std::uint8_t> r = image.SetupAreaAlarmRecord(static_cast<std::size_t>(i));
        std::array<std::uint8_t, AlarmEntry::kSize>& e = m_entries[i].bytes;
        // Channel bits 0 to 2 stay, and bits 4 to 6 move down to 3 to 5: r[0] = 0x25 gives 0x15.
        e[0] = static_cast<std::uint8_t>((r[0] & 0x07) | ((r[0] >> 1) & 0x38));
        const std::uint16_t kinds = vt::le::U16(r, kRecordFlags);
        e[1] = static_cast<std::uint8_t>((e[1] & 0xF0) | AlarmTypeOfKinds(kinds));
        const bool enabled = (kinds & kEnabledKinds) != 0;
        if (enabled) e[0] |= AlarmEntry::kEnabled;
        // Each nibble of the counts byte holds a count minus one, so 0x3F gives 4 and 16.
        e[2] = static_cast<std::uint8_t>((r[kRecordCounts] >> 4) + 1);
        e[3] = static_cast<std::uint8_t>((r[kRecordCounts] & 0x0F) + 1);
        // Levels, rate and differential are taken only from enabled records that name no profile
        // block.
        if (r[kRecordProfile] == 0 && enabled) {
            const int c = r[0] & 0x0F;
            m_levels[c].lower = vt::le::F32(r, kRecordLower);
            m_levels[c].upper = vt::le::F32(r, kRecordUpper);
            m_levels[c].minimumNight = vt::le::F32(r, kRecordNight);
            m_rates[c] = vt::le::F32(r, kRecordRate);
            m_differentials[i] = vt::le::F32(r, kRecordDifferential);
        }
    }
    std::span<const std::uint8_t> area = image.SetupArea();
    for (int i = 0; i < count; ++i) {
        // Second pass: only type 3 entries, the type AlarmTypeOfKinds gives for flag 0x100, read
        // eight-point profiles.
        if (GetAlarmType(i) != 3) continue;
        const int c = m_entries[i].bytes[0] & 0x07;
        const int n = image.SetupAreaAlarmRecord(static_cast<std::size_t>(i))[kRecordProfile];
        // The one-based block number must lie within the alarm count and be marked in use: n = 2
        // needs bit 0x02 of the in-use byte.
        if (n < 1 || n > count || area[kProfileBlocksNone] == 0xFF ||
            !(area[kProfileBlocksInUse] & (1u << (n - 1))))
            continue;
        // The channel's points are reset to UNSET_PROFILE_VALUE before the block's records are
        // accumulated into them.
        FillEightPointProfiles(c, UNSET_PROFILE_VALUE);
        std::span<const std::uint8_t> block = image.ProfileAlarmBlock(static_cast<std::size_t>(n - 1));
        for (int d = 0; d < kDayTypes; ++d)
            for (int k = 0; k < EightPointProfiles::kPoints; ++k) {
                const std::size_t at = d * kEightPointDayTypeSize + k * kEightPointRecordSize;
                AccumulateEightPointRecord(block.subspan(at).first<kEightPointRecordSize>(),
                                           m_eightPoint[c].DayType(d));
            }
    }
    // Runs over every channel, including those for which no profile block was read.
    for (EightPointProfiles& p : m_eightPoint)
        for (int d = 0; d < kDayTypes; ++d) FillUnsetEightPoints(p.DayType(d));
    // Only the short comment comes from the setup block, at byte 120, and it is terminated like a
    // downloaded one.
    std::memcpy(m_comments.data(), image.block.data() + kSetupShortComment, kShortCommentSize);
    m_comments[kShortCommentSize - 1] = 0;
    return 1;
}
