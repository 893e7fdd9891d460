// Life cycle, re-typing, identity and the type helpers of the alarm configuration.
#include "logger/alarm_config.h"

#include <algorithm>
#include <cstring>

#include "logger/setup_layout.h"
#include "logger/unit_files.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"

namespace {

// Types whose setup flags byte holds the hourly-profile, channel-pair and alarm-type-10 bits.
constexpr int kFlagTypes[] = {12, 13, 56, 65, 68, 79, 83, 84};
// The flag types that also offer alarm type 10 by a setup flag.
constexpr int kType10FlagTypes[] = {12, 13, 56, 65, 68, 79, 83};
// The layout marker value under which the channel-pair flag bit counts; SetChannelPairsFlag also
// writes it into an image not read from a logger.
constexpr std::uint8_t kChannelPairLayout = 21;

template <std::size_t N>
bool IsOneOf(int type, const int (&list)[N]) {
    return std::find(std::begin(list), std::end(list), type) != std::end(list);
}

bool IsMemoryType(int type) {
    // Types 14 and 15 get six alarms, alarm type 10 without a flag and a narrow channel field, but
    // no channel option.
    return type == 14 || type == 15;
}

void SetFlag(LoggerInfoImage* image, std::uint8_t bit, int on) {
    std::uint8_t& b = image->block[LoggerInfoImage::kSetupFlags];
    b = static_cast<std::uint8_t>(on ? (b | bit) : (b & ~bit));
}

}  // namespace

int HasSixteenAlarms(int typeCode, const LoggerInfoImage*) {
    return IsMemoryType(typeCode) ? 0 : 1;
}

int IsSixAlarmLogger(int typeCode, const LoggerInfoImage*) {
    return IsMemoryType(typeCode) ? 1 : 0;
}

int HasChannelPairsFlag(int typeCode, const LoggerInfoImage* image) {
    // Zero for a null image or a type outside kFlagTypes; after that, a set bit counts only under
    // the channel-pair layout marker.
    if (!image || !IsOneOf(typeCode, kFlagTypes)) return 0;
    if (image->block[LoggerInfoImage::kLayoutMarker] != kChannelPairLayout) return 0;
    return (image->block[LoggerInfoImage::kSetupFlags] & LoggerInfoImage::kSetupFlagChannelPairs) ? 1 : 0;
}

void SetChannelPairsFlag(int flag, int typeCode, LoggerInfoImage* image) {
    if (!image || !IsOneOf(typeCode, kFlagTypes)) return;
    SetFlag(image, LoggerInfoImage::kSetupFlagChannelPairs, flag);
    // The flag counts only in the channel-pair layout. An image read from no logger (entered new,
    // re-typed without its data) has no layout of its own, so the flag set on it brings that
    // layout along; an image read from a logger keeps the layout the logger gave it.
    if (flag && !image->IsValid()) image->block[LoggerInfoImage::kLayoutMarker] = kChannelPairLayout;
}

int SupportsAlarmType10(int typeCode, const LoggerInfoImage* image) {
    // Memory types offer type 10 whatever the image holds; type 84 carries the setup flags but is
    // not in kType10FlagTypes, so it never offers it.
    if (IsMemoryType(typeCode)) return 1;
    if (!image || !IsOneOf(typeCode, kType10FlagTypes)) return 0;
    return (image->block[LoggerInfoImage::kSetupFlags] & LoggerInfoImage::kSetupFlagAlarmType10) ? 1 : 0;
}

void SetAlarmType10Flag(int flag, int typeCode, LoggerInfoImage* image) {
    if (image && IsOneOf(typeCode, kType10FlagTypes))
        SetFlag(image, LoggerInfoImage::kSetupFlagAlarmType10, flag);
}

int UsesNarrowChannelField(int typeCode, const LoggerInfoImage* image) {
    return IsMemoryType(typeCode) ? 1 : HasChannelPairsFlag(typeCode, image);
}

int UsesChannelOption(int typeCode, const LoggerInfoImage* image) {
    return IsMemoryType(typeCode) ? 0 : HasChannelPairsFlag(typeCode, image);
}

std::string GetAlarmTypeName(int alarmType) {
    // Types 1..6 have words 814..819; 7 and every unknown value 820.
    static constexpr int kLaterWords[] = {1023, 1024, 1038, 1052, 1053};  // types 8..12
    int word = 820;
    // Example: type 3 gives word 816, type 10 gives 1038, and 0, 7 or 13 give 820; with no word
    // table the name is empty.
    if (alarmType >= 1 && alarmType <= 6) word = 813 + alarmType;
    if (alarmType >= 8 && alarmType <= 12) word = kLaterWords[alarmType - 8];
    return g_wordTable ? g_wordTable->GetWordString(word) : std::string();
}

CAlarmConfig::CAlarmConfig() : m_channels(std::make_unique<CChannelTable>()) {
    m_channels->BindChannels(nullptr, 0);
    int units = 0;
    if (g_suiteConfig) units = g_suiteConfig->GetRecord().U8(SuiteConfigRecord::units);
    // A stored units value outside 0 to 2 falls back to 0 before it becomes a UnitsSetting and
    // picks the units file path.
    if (units < 0 || units > 2) units = 0;
    m_unitsSetting = static_cast<UnitsSetting>(units);
    m_unitsPath = CUnitFiles().GetPath(units);
    ResetConfiguration();
}

CAlarmConfig::~CAlarmConfig() = default;

void CAlarmConfig::ReloadChannelUnits() {
    for (int c = 0; c < kChannels; ++c) {
        const ChannelNameEntry* name = m_channels->Name(c);
        const int code = name ? name->UnitCode() : ChannelNameEntry::kNoUnit;
        UnitExtraRecord extra;
        LoadChannelUnits(code, m_unitsPath, m_channelUnits[c], extra);
    }
}

void CAlarmConfig::ResetConfiguration() {
    for (AlarmEntry& e : m_entries) e.bytes = {0, 6, 1, 1};
    m_loggerAlarmTable.reset();
    for (TelephoneSlot& s : m_telephones) s.bytes.fill(' ');
    m_exceedances.fill(0);
    for (auto& t : m_minMax) t.fill(0);
    for (auto& t : m_occurrences) t.fill(0);
    for (int c = 0; c < kChannels; ++c) {
        m_quarterHour[c] = QuarterHourProfiles{};
        m_hourly[c] = HourlyProfiles{};
        m_eightPoint[c] = EightPointProfiles{};
        m_levels[c] = AlarmLevels{};
        m_rates[c] = 0.0f;
    }
    m_differentials.fill(0.0f);
    // Both comments, the short one at 0 and the next at kShortCommentSize, are emptied by a
    // terminator at their start.
    m_comments[0] = 0;
    m_comments[kShortCommentSize] = 0;
    ReloadChannelUnits();
}

void CAlarmConfig::ApplyLoggerType(int typeCode, int keep) {
    // Without keep the image is cleared, and types in kFlagTypes start with only the
    // hourly-profile bit set.
    if (!keep) {
        m_image->block.fill(0);
        if (IsOneOf(typeCode, kFlagTypes))
            m_image->block[LoggerInfoImage::kSetupFlags] = LoggerInfoImage::kSetupFlagHourlyProfiles;
    }
    CLoggerInfo::SetLoggerType(typeCode, static_cast<std::uint32_t>(keep));
    if (keep) {
        // The whole block: the channel kinds of some types lie in the setup extension.
        m_channels->BuildFromInfoBlock(GetLoggerType(), m_image->ChannelCount(), m_image->Block(), 0,
                                       nullptr);
        m_channels->MergeFromDatabase(GetZoneId(), GetLocationId(), nullptr);
    } else if (GetZoneId() && GetLocationId()) {
        m_channels->LoadFromDatabase(GetZoneId(), GetLocationId());
    }
    ReloadChannelUnits();
}

int CAlarmConfig::IdentifyLogger(CLoggerLink& link, int typeCode, int flag, const char* fileName) {
    // Copied before the read so that the identity the read leaves can be compared with the one
    // before.
    const std::optional<std::string> oldZone = m_zoneId;
    const std::optional<std::string> oldLocation = m_locationId;
    const int read = ReadInfoBlock(link, typeCode, flag, fileName);
    // A failed read leaves the model as the read left it (not valid); only a logger that
    // answered is re-typed, with the type the read found.
    if (!read) return read;
    // New when there was no location before, when a known zone changed, or when the location
    // differs; an unknown old zone with the same location is not new.
    const bool isNew = !oldLocation || (oldZone && oldZone != m_zoneId) || oldLocation != m_locationId;
    if (isNew) {
        // Re-typed keeping the block just read, then every alarm setting goes back to its default.
        ApplyLoggerType(GetLoggerType(), 1);
        ResetConfiguration();
    }
    return read;
}

void CAlarmConfig::CopyFrom(const CAlarmConfig& other) {
    if (&other == this) return;
    CLoggerInfo::CopyFrom(other);
    // Each object keeps its own channel table; the other's contents are copied into it.
    m_channels->CopyFrom(*other.m_channels);
    m_entries = other.m_entries;
    m_loggerAlarmTable = other.m_loggerAlarmTable;
    m_telephones = other.m_telephones;
    m_exceedances = other.m_exceedances;
    m_minMax = other.m_minMax;
    m_occurrences = other.m_occurrences;
    m_levelEncode = other.m_levelEncode;
    m_levels = other.m_levels;
    m_levelDisplay = other.m_levelDisplay;
    m_rates = other.m_rates;
    m_rateDisplay = other.m_rateDisplay;
    m_quarterHourEncode = other.m_quarterHourEncode;
    m_quarterHour = other.m_quarterHour;
    m_quarterHourDisplay = other.m_quarterHourDisplay;
    m_hourlyEncode = other.m_hourlyEncode;
    m_hourly = other.m_hourly;
    m_hourlyDisplay = other.m_hourlyDisplay;
    m_eightPoint = other.m_eightPoint;
    m_eightPointDisplay = other.m_eightPointDisplay;
    m_comments = other.m_comments;
    m_minMaxResult = other.m_minMaxResult;
    m_occurrenceResult = other.m_occurrenceResult;
    m_telephoneText = other.m_telephoneText;
    m_channelUnits = other.m_channelUnits;
    m_label = other.m_label;
    m_differentialEncode = other.m_differentialEncode;
    m_differentials = other.m_differentials;
}

int CAlarmConfig::GetAlarmCount() const {
    return IsMemoryType(GetLoggerType()) ? 6 : kEntries;
}

int CAlarmConfig::IsChannelEnabled(int channel) const {
    // Out of range gives 0; an image not read from a logger enables every channel in range;
    // otherwise the setup layout's enable map decides, and a channel past kChannels is off.
    if (channel < 0 || channel >= m_image->ChannelCount()) return 0;
    if (!m_image->IsValid()) return 1;
    std::array<std::uint8_t, kChannels> map{};
    CSetupLayout::GetChannelEnableMap(GetLoggerType(), m_image->Block(), map, 0);
    return channel < kChannels && map[channel] == 1 ? 1 : 0;
}

int CAlarmConfig::CanChannelAlarm(int channel) const {
    static constexpr int kFourChannelTypes[] = {11, 12, 13, 14, 15, 56, 60, 63,
                                                65, 66, 67, 68, 69, 72, 79, 83};
    // Types outside the list let any channel 0 or above alarm, with no upper bound; listed types
    // allow channels 0 to 3, all of them while the image's valid field is not 1.
    if (!IsOneOf(GetLoggerType(), kFourChannelTypes)) return channel >= 0 ? 1 : 0;
    if (channel < 0 || channel > 3) return 0;
    if (m_image->valid != 1) return 1;
    // The low nibble of the channel's type byte decides: 0x25 gives 5 and can alarm, while 0x24
    // gives 4 and cannot.
    switch (m_image->block[CSetupLayout::kChannelTypeOffset + channel] & 0x0F) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 6:
        case 7: return 1;
        default: return 0;
    }
}

const char* CAlarmConfig::GetChannelLabel(int channel) {
    // The returned text lives in m_label and is overwritten by the next call; an invalid channel
    // gets an empty string.
    m_label.fill(0);
    if (!ChannelOk(channel)) return m_label.data();
    const ChannelNameEntry* name = m_channels->Name(channel);
    std::string text = GetQuantityName(name ? name->UnitCode() : ChannelNameEntry::kNoUnit);
    text += " - ";
    text += m_channelUnits[channel].Name();
    // Cut to one byte short of the buffer so that the cleared last byte stays a terminator.
    const std::size_t n = std::min(text.size(), m_label.size() - 1);
    std::memcpy(m_label.data(), text.data(), n);
    return m_label.data();
}

const ChannelUnits* CAlarmConfig::GetChannelUnits(int channel) const {
    return ChannelOk(channel) ? &m_channelUnits[channel] : nullptr;
}

void CAlarmConfig::SetChannelUnits(int channel, const ChannelUnits& units) {
    if (ChannelOk(channel)) m_channelUnits[channel] = units;
}

ChannelRecord* CAlarmConfig::RecordOf(int channel) const {
    return m_channels->Record(channel);
}

const ChannelUnits& CAlarmConfig::UnitsOf(int channel) const {
    // A bad channel gets engineering units, built once and shared by every call.
    static const ChannelUnits kEngineering = ChannelUnits::Engineering();
    return ChannelOk(channel) ? m_channelUnits[channel] : kEngineering;
}
