#include "logger/channel_table.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "logger/channel_units.h"
#include "logger/setup_layout.h"
#include "platform/le_bytes.h"
#include "suite/record_store.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"

namespace le = vt::le;
using CR = ChannelRecord;
using R = LoggerSetupRecord;

namespace {

// Words of the default channel names.
constexpr int kFirstChannelWord = 60;  // unit code 1
constexpr int kOtherChannelWord = 61;  // unit code 2

// Setup-block fields of the type adjustments.
constexpr std::size_t kScaleTenths = 36;  // uint16: the scale in tenths
constexpr std::size_t kChannelCountMark = 56;
constexpr std::uint8_t kTwoChannelMark = 'R';

int ClampCount(int count) {
    return std::clamp(count, 0, CChannelTable::kChannels);
}

void SetScale(ChannelRecord& r, SensorKind kind, float scale) {
    r.bytes[CR::sensorKind] = static_cast<std::uint8_t>(kind);
    le::PutF32(r.bytes, CR::scale, scale);
    le::PutF32(r.bytes, CR::scaleOffset, 0.0f);
}

}  // namespace

std::string_view ChannelNameEntry::Name() const {
    return le::Text(bytes, 0, kNameSize);
}
std::int16_t ChannelNameEntry::UnitCode() const {
    return le::I16(bytes, kUnitCode);
}
void ChannelNameEntry::SetName(std::string_view name) {
    le::PutText(bytes, 0, kNameSize, name);
}
void ChannelNameEntry::SetUnitCode(std::int16_t code) {
    le::PutI16(bytes, kUnitCode, code);
}

void CopyChannelBlockFromSetupRecord(ChannelBlock& block, int channel, const LoggerSetupRecord& record) {
    block.bytes.fill(0);
    if (channel < 0 || channel >= R::kChannels) return;
    const std::uint8_t* from = record.bytes.data() + R::kChannelBlocks296 + R::kBlock296Size * channel;
    std::memcpy(block.bytes.data(), from, ChannelBlock::kTextSize);
    std::memcpy(block.bytes.data() + ChannelBlock::kTail, from + ChannelBlock::kTail,
                ChannelBlock::kSize - ChannelBlock::kTail);
}

CChannelTable::CChannelTable() {
    for (ChannelNameEntry& n : names_) n.SetUnitCode(ChannelNameEntry::kNoUnit);
}

void CChannelTable::BindChannels(const std::uint8_t* kinds, int count) {
    recordBound_.fill(true);
    namesBound_ = true;
    if (kinds != nullptr && count > 0) std::copy_n(kinds, ClampCount(count), m_channelType.begin());
}

void CChannelTable::BuildFromTypes(int type, int count, const std::uint8_t* kinds, const std::uint8_t* enable,
                                   const float* factors, const float* offsets) {
    count = ClampCount(count);
    BindChannels(kinds, count);
    std::array<bool, kChannels> marked{};
    for (int i = 0; i < kChannels; ++i)
        if (enable[i] != 0) marked[static_cast<std::size_t>(CSetupLayout::FoldChannel(type, i))] = true;

    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<std::size_t>(i);
        ChannelRecord& r = records_[c];
        r.bytes.fill(0);
        r.bytes[CR::calibrated] = 1;
        le::PutF32(r.bytes, CR::multiplier, factors[i]);
        le::PutF32(r.bytes, CR::calOffset, offsets[i]);
        const std::uint8_t kind = m_channelType[c];
        const bool other = kind == kKindPlainAlt;
        SetDefaultChannelRecord(r.Span(),
                                static_cast<int>(other                   ? SensorKind::Linear
                                                 : kind == kKindCounting ? SensorKind::OffsetFullScale
                                                                         : SensorKind::LinearFine));
        names_[c].SetUnitCode(other ? 2 : 1);
        names_[c].SetName(WordText(other ? kOtherChannelWord : kFirstChannelWord));
        blocks_[c].bytes.fill(0);
    }
    for (int i = count; i < kChannels; ++i) marked[static_cast<std::size_t>(i)] = false;
    for (std::size_t i = 0; i < marked.size(); ++i)
        if (!marked[i]) recordBound_[i] = false;
}

void CChannelTable::BuildFromInfoBlock(int type, int count, std::span<const std::uint8_t> block, int flag,
                                       const LoggerSetupRecord* record) {
    constexpr int kTwoChannelType = 49;
    if (type == kTwoChannelType) count = setup_bytes::U8(block, kChannelCountMark) == kTwoChannelMark ? 2 : 1;
    count = ClampCount(count);
    std::array<std::uint8_t, kChannels> kinds{};
    std::array<float, kChannels> factors{};
    std::array<float, kChannels> offsets{};
    for (int i = 0; i < count; ++i) {
        const auto c = static_cast<std::size_t>(i);
        kinds[c] = static_cast<std::uint8_t>(CSetupLayout::GetChannelKind(type, block, i, flag));
        CSetupLayout::GetChannelScaling(type, block, nullptr, nullptr, nullptr, &factors[c], &offsets[c], i,
                                        record, 0);
    }
    std::array<std::uint8_t, kChannels> enable{};
    CSetupLayout::GetChannelEnableMap(type, block, enable, flag);
    BuildFromTypes(type, count, kinds.data(), enable.data(), factors.data(), offsets.data());

    const float tenths = static_cast<float>(setup_bytes::U16(block, kScaleTenths) * 0.1);
    ChannelRecord& first = records_[0];
    switch (type) {
        case 9:
            first.bytes[CR::sensorKind] = static_cast<std::uint8_t>(SensorKind::OffsetFullScale);
            le::PutF32(first.bytes, CR::scale, 1600.0f);
            break;
        case 8:
        case 53:
            SetScale(first, SensorKind::Linear, tenths);
            if (type == 53) first.bytes[CR::calibrated] = 1;
            break;
        case kTwoChannelType:
            for (int i = 0; i < count; ++i) {
                const auto c = static_cast<std::size_t>(i);
                if (kinds[c] == kKindPlainAlt)
                    SetScale(records_[c], SensorKind::Linear, tenths);
                else
                    SetScale(records_[c], SensorKind::LinearFine, 0.1f);
            }
            break;
        default: break;
    }
}

bool CChannelTable::KindTakesSensor(std::uint8_t k, std::uint8_t e) {
    switch (k) {
        case kKindPlainAlt: return e <= 1;
        case kKindCounting: return e == 3;
        case kKindPlain:
        case kKindCountingAlt: return e >= 2 && e <= 6;
        default: return false;
    }
}

void CChannelTable::TakeFromRecord(int channel, const LoggerSetupRecord& record) {
    const auto c = static_cast<std::size_t>(channel);
    ChannelRecord& r = records_[c];
    std::array<std::uint8_t, 8> calibration;
    std::copy_n(r.bytes.begin() + CR::multiplier, calibration.size(), calibration.begin());
    const std::uint8_t* from = record.bytes.data() + R::kChannelBlocks + CR::kSize * c;
    std::copy_n(from, CR::kSize, r.bytes.begin());
    std::copy(calibration.begin(), calibration.end(), r.bytes.begin() + CR::multiplier);
    std::copy_n(record.bytes.data() + R::kChannelNames + R::kChannelNameSize * c, ChannelNameEntry::kSize,
                names_[c].bytes.begin());
    CopyChannelBlockFromSetupRecord(blocks_[c], channel, record);
}

bool CChannelTable::ReadDatabaseRecord(const char* zoneId, const char* locationId,
                                       const std::string& dataFolder, LoggerSetupRecord& record) {
    if (zoneId == nullptr || locationId == nullptr || *zoneId == '\0' || *locationId == '\0') return false;
    std::unique_ptr<CRecordStore> store =
        CRecordStore::OpenLoggerDb(dataFolder.c_str(), false, nullptr, false);
    if (!store) return false;
    const std::string key = std::string(zoneId) + locationId;
    return ReadLoggerSetup(*store, key.c_str(), record) == 0;
}

namespace {
std::string SuiteDataFolder() {
    return g_suiteConfig != nullptr ? std::string(g_suiteConfig->GetDataFolder()) : std::string();
}
}  // namespace

void CChannelTable::MergeFromDatabase(const char* zoneId, const char* locationId,
                                      const LoggerSetupRecord* record) {
    MergeFromDatabase(zoneId, locationId, record, SuiteDataFolder());
}

void CChannelTable::MergeFromDatabase(const char* zoneId, const char* locationId,
                                      const LoggerSetupRecord* record, const std::string& dataFolder) {
    std::unique_ptr<LoggerSetupRecord> read;
    if (record == nullptr) {
        read = std::make_unique<LoggerSetupRecord>();
        if (!ReadDatabaseRecord(zoneId, locationId, dataFolder, *read)) return;
        record = read.get();
    }
    for (int i = 0; i < kChannels; ++i) {
        const std::uint8_t sensor = record->bytes[R::kChannelBlocks + CR::kSize * i + CR::sensorKind];
        if (KindTakesSensor(m_channelType[static_cast<std::size_t>(i)], sensor)) TakeFromRecord(i, *record);
    }
}

void CChannelTable::LoadFromDatabase(const char* zoneId, const char* locationId) {
    LoadFromDatabase(zoneId, locationId, SuiteDataFolder());
}

void CChannelTable::LoadFromDatabase(const char* zoneId, const char* locationId,
                                     const std::string& dataFolder) {
    auto record = std::make_unique<LoggerSetupRecord>();
    if (!ReadDatabaseRecord(zoneId, locationId, dataFolder, *record)) return;
    for (int i = 0; i < kChannels; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (!recordBound_[c]) continue;
        const std::uint8_t sensor = record->bytes[R::kChannelBlocks + CR::kSize * c + CR::sensorKind];
        m_channelType[c] = sensor >= 2 && sensor <= 6 ? kKindPlain : kKindPlainAlt;
        TakeFromRecord(i, *record);
    }
}

void CChannelTable::CopyFrom(const CChannelTable& other) {
    *this = other;
}

ChannelRecord* CChannelTable::Record(int channel) {
    return InRange(channel) && recordBound_[static_cast<std::size_t>(channel)]
               ? &records_[static_cast<std::size_t>(channel)]
               : nullptr;
}
const ChannelRecord* CChannelTable::Record(int channel) const {
    return const_cast<CChannelTable*>(this)->Record(channel);
}
ChannelNameEntry* CChannelTable::Name(int channel) {
    return InRange(channel) && namesBound_ ? &names_[static_cast<std::size_t>(channel)] : nullptr;
}
const ChannelNameEntry* CChannelTable::Name(int channel) const {
    return const_cast<CChannelTable*>(this)->Name(channel);
}
ChannelBlock* CChannelTable::Block(int channel) {
    return InRange(channel) && namesBound_ ? &blocks_[static_cast<std::size_t>(channel)] : nullptr;
}
const ChannelBlock* CChannelTable::Block(int channel) const {
    return const_cast<CChannelTable*>(this)->Block(channel);
}
