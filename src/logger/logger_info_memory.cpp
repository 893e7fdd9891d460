// Types 14 and 15: their memory areas are read whole, and the setup area and the run state are
// converted into the common setup block of the binary-protocol loggers, so that the rest of
// the program treats them like those.
#include <algorithm>
#include <array>

#include "link/logger_link.h"
#include "logger/channel_code_table.h"
#include "logger/logger_info.h"
#include "logger/setup_block_editor.h"
#include "logger/setup_layout.h"
#include "platform/le_bytes.h"

namespace {

// The conversion writes the setup block as a type 14 block.
constexpr int kMemoryLayoutType = 14;
constexpr int kConvertedChannels = 4;
constexpr int kNormal = 0;  // the normal (not the alternative) enable bit

// Setup area.
constexpr std::size_t kSaSerial = 0;
constexpr std::size_t kSaSiteId = 2;
constexpr std::size_t kSaChannelValues = 18;  // two 32-bit values per pair
constexpr std::size_t kSaPairs = 90;          // pair-kind byte, channel code
constexpr std::size_t kSaPairCount = 8;
constexpr std::size_t kSaFirstTime = 106;
constexpr std::size_t kSaSecondTime = 110;
constexpr std::size_t kSaCodes = 224;
constexpr std::size_t kSaShortComment = 592;
constexpr std::size_t kSaShortCommentSize = 16;
constexpr std::size_t kSaFlags = 754;
constexpr std::uint8_t kSaRangeFlag = 0x80;
constexpr std::size_t kSaParameters = 1296;  // four 11-byte channel parameter records
constexpr std::size_t kParameterSize = 11;
// Status area.
constexpr std::size_t kStParameters = 1640;  // two more parameter records
constexpr std::size_t kStPairs = 1088;
// Run state.
constexpr std::size_t kRsClock = 0;
constexpr std::size_t kRsStart = 4;
constexpr std::size_t kRsSpan = 8;
constexpr std::size_t kRsThird = 12;
constexpr std::size_t kRsSetClock = 16;
constexpr std::size_t kRsCounterValues = 38;  // 16-bit, 4 bytes a value slot
constexpr std::size_t kRsInterval = 68;
constexpr std::size_t kRsIntervalWide = 70;
constexpr std::size_t kRsMode = 76;
constexpr std::size_t kRsTotals = 192;  // two 32-bit values, 8 bytes a value slot
// Setup block.
constexpr std::size_t kSbInterval = 23;
constexpr std::size_t kSbClockTime = 156;  // seconds, minutes, hours
constexpr std::size_t kSbStart = 136;
constexpr std::size_t kSbEnd = 140;
constexpr std::size_t kSbThird = 144;
constexpr std::size_t kSbCounters = 148;
constexpr std::size_t kSbWrapCount = 202;
constexpr std::size_t kSbWrapFlag = 203;
constexpr std::size_t kSbMode = 270;
constexpr std::size_t kSbSerial = 290;
constexpr std::size_t kScalingDenominator = CSetupBlockEditor::kScaling + 2;
// Setup extension channel record.
constexpr std::size_t kExtValueA = 0;
constexpr std::size_t kExtValueB = 4;
constexpr std::size_t kExtTotalA = 8;
constexpr std::size_t kExtTotalB = 12;
constexpr std::size_t kExtParamKind = 16;
constexpr std::size_t kExtParamA = 17;
constexpr std::size_t kExtParamB = 18;

constexpr std::uint16_t kWideIntervalMask = 0x7FFF;
constexpr std::uint16_t kWideIntervalMinimum = 40;
constexpr std::uint8_t kModeWrapping = 2;
constexpr std::uint8_t kModeOldWrapping = 3;
constexpr std::uint8_t kModeStop = 1;

// Channels that no conversion may touch: marked in the code list as an input or a relay.
bool IsMarkedChannel(std::span<const std::uint8_t> sa, std::size_t pair) {
    const std::uint8_t mark = sa[kSaCodes + pair];
    return mark == 'I' || mark == 'R';
}

constexpr std::array<std::uint8_t, 4> kRangeCodes = {5, 70, 71, 83};
constexpr std::array<std::uint8_t, 9> kCountingCodes = {9, 10, 11, 12, 13, 15, 16, 66, 67};
constexpr std::array<std::uint8_t, 7> kTotalCodes = {9, 10, 11, 12, 13, 15, 16};
constexpr std::array<std::uint8_t, 4> kCounterCodes = {1, 2, 3, 4};

template <std::size_t N>
bool Listed(const std::array<std::uint8_t, N>& codes, std::uint32_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Where the channel parameter record of a code stands: the setup area or the status area.
struct ParameterSource {
    std::uint8_t code;
    bool inStatusArea;
    std::size_t offset;
};
constexpr std::array<ParameterSource, 9> kParameterSources = {{
    {9, false, kSaParameters},
    {13, false, kSaParameters},
    {10, false, kSaParameters + kParameterSize},
    {15, false, kSaParameters + kParameterSize},
    {11, false, kSaParameters + 2 * kParameterSize},
    {16, false, kSaParameters + 2 * kParameterSize},
    {12, false, kSaParameters + 3 * kParameterSize},
    {66, true, kStParameters},
    {67, true, kStParameters + kParameterSize},
}};

struct CodeRow {
    std::uint8_t kind;
    std::uint8_t typeByte;
};
// A code without a row is taken as a plain channel.
CodeRow RowOf(std::uint32_t code) {
    const ChannelCodeRow* row = FindChannelCode(code);
    return row ? CodeRow{row->kind, row->typeByte} : CodeRow{0, 6};
}

bool IsChannel(int idx) {
    return idx >= 0 && idx < kConvertedChannels;
}

}  // namespace

int CLoggerInfo::ReadSetupArea(CLoggerLink& link, int typeCode, const char* fileName) {
    std::span<std::uint8_t> sa = m_image->SetupArea();
    if (link.ReadCaptureBlocks(sa.data(), static_cast<std::int32_t>(sa.size()), fileName) != 0) return 0;
    return ConvertSetupArea(typeCode);
}

int CLoggerInfo::ConvertSetupArea(int typeCode) {
    const std::span<std::uint8_t> block = m_image->Block();
    const std::span<const std::uint8_t> sa = m_image->SetupArea();
    const std::span<const std::uint8_t> st = m_image->StatusArea();
    m_image->SetupExtension()[0] = 1;

    char zone[CSiteIdCodec::kSiteIdLength + 1] = {};
    char location[CSiteIdCodec::kSiteIdLength + 1] = {};
    m_siteId.SplitSiteIdRecord(sa.data() + kSaSiteId, zone, location);
    CSiteIdCodec::NormaliseSiteId(zone, CSiteIdCodec::kSiteIdLength);
    CSiteIdCodec::NormaliseSiteId(location, CSiteIdCodec::kSiteIdLength);
    SetSite(zone, nullptr, location, nullptr);

    CSetupBlockEditor editor(block);
    editor.InitSetupBlock(zone, location);
    editor.SetShortComment(vt::le::Text(sa, kSaShortComment, kSaShortCommentSize));
    editor.SetLongComment(kMemoryLayoutType, "");
    editor.SetTimeOfDay(vt::le::I32(sa, kSaFirstTime), 0);
    editor.SetDateTime(0, vt::le::U32(sa, kSaSecondTime));

    BuildChannelSlotOrder(sa);
    std::array<bool, kConvertedChannels> active{};
    active.fill(true);
    const auto setKindAndType = [&](int channel, std::uint32_t code) {
        const CodeRow row = RowOf(code);
        CSetupLayout::SetChannelKind(row.kind, kMemoryLayoutType, block, channel);
        editor.SetChannelType(channel, row.typeByte);
    };
    for (int i = 0; i < kConvertedChannels; ++i) {
        setKindAndType(i, m_slotOrder[static_cast<std::size_t>(i)]);
        editor.SetChannelEnable(kNormal, i, false);
        editor.SetPairEnable(i, false);
    }
    // The first channel of each of the first four pairs.
    for (std::size_t j = 0; j < kConvertedChannels; ++j) {
        const std::uint8_t code = sa[kSaPairs + 2 * j + 1];
        const int idx = FindChannelSlot(sa, code, nullptr);
        if (!IsChannel(idx)) continue;
        if (code == 0) active[static_cast<std::size_t>(idx)] = false;
        setKindAndType(idx, code);
    }
    for (std::size_t i = 0; i < kSaPairCount; ++i) {
        const std::uint8_t kind = sa[kSaPairs + 2 * i];
        const std::uint8_t code = sa[kSaPairs + 2 * i + 1];
        const int idx = FindChannelSlot(sa, code, nullptr);
        if (!IsChannel(idx) || !active[static_cast<std::size_t>(idx)] || IsMarkedChannel(sa, i)) continue;
        std::uint32_t sensorCode = code;
        if (kind == 2 || kind == 3) {
            editor.SetPairKind(idx, kind == 3 ? 1 : 0);
            editor.SetPairEnable(idx, true);
            sensorCode = sa[kSaPairs + 2 * static_cast<std::size_t>(idx) + 1];
        } else if (kind != 0) {
            editor.SetChannelEnable(kNormal, idx, true);
        }
        editor.SetChannelSensor(kMemoryLayoutType, idx, RowOf(sensorCode).kind,
                                vt::le::F32(sa, kSaChannelValues + 8 * i),
                                vt::le::F32(sa, kSaChannelValues + 8 * i + 4));
    }
    for (std::size_t j = 0; j < kConvertedChannels; ++j) {
        const std::uint8_t code = sa[kSaPairs + 2 * j + 1];
        const int idx = FindChannelSlot(sa, code, nullptr);
        if (!IsChannel(idx)) continue;
        const auto c = static_cast<std::size_t>(idx);
        const std::size_t numerator = CSetupBlockEditor::kScaling + 4 * c;
        if (Listed(kRangeCodes, code)) {
            if (sa[kSaFlags] & kSaRangeFlag) {
                editor.SetExtensionRange(idx, vt::le::U32(sa, kSaChannelValues + 8 * j),
                                         vt::le::U32(sa, kSaChannelValues + 8 * j + 4));
            }
        } else if (Listed(kCountingCodes, code)) {
            vt::le::PutU16(block, numerator, static_cast<std::uint16_t>(vt::le::U32(sa, kSaFirstTime)));
        } else {
            vt::le::PutU16(block, numerator, 1);
        }
        vt::le::PutU16(block, kScalingDenominator + 4 * c, 1);
        vt::le::PutU16(block, CSetupBlockEditor::kSecondSensorWord + 2 * c, 0);

        const auto source = std::find_if(kParameterSources.begin(), kParameterSources.end(),
                                         [code](const ParameterSource& s) { return s.code == code; });
        if (source == kParameterSources.end()) continue;
        const std::span<const std::uint8_t> record =
            (source->inStatusArea ? st : sa).subspan(source->offset, kParameterSize);
        const std::span<std::uint8_t> ext = m_image->ExtensionRecord(c);
        ext[kExtParamKind] = record[0];
        vt::le::PutU32(ext, kExtValueA, vt::le::U32(record, 1));
        vt::le::PutU32(ext, kExtValueB, vt::le::U32(record, 5));
        ext[kExtParamA] = record[9];
        ext[kExtParamB] = record[10];
    }
    vt::le::PutU16(block, kSbSerial, vt::le::U16(sa, kSaSerial));
    editor.SetPresetRecording(kMemoryLayoutType, true);
    SetLoggerType(typeCode, 1);
    return 1;
}

int CLoggerInfo::ReadRunState(CLoggerLink& link, int, const char* fileName) {
    std::span<std::uint8_t> rs = m_image->RunState();
    if (link.ReadCaptureBlocks(rs.data(), static_cast<std::int32_t>(rs.size()), fileName) != 0) return 0;
    ApplyRunState();
    return 1;
}

void CLoggerInfo::ApplyRunState() {
    const std::span<std::uint8_t> block = m_image->Block();
    const std::span<const std::uint8_t> rs = m_image->RunState();
    const std::span<const std::uint8_t> sa = m_image->SetupArea();
    const std::span<const std::uint8_t> st = m_image->StatusArea();

    const std::uint32_t clock = vt::le::U32(rs, kRsClock);
    LoggerTime t;
    CSiteIdCodec::SecondsToLoggerTime(clock, &t);
    t.ToBytes(block, CSetupBlockEditor::kLoggerClock);
    CSiteIdCodec::SecondsToLoggerTime(vt::le::U32(rs, kRsSetClock), &t);
    block[kSbClockTime] = t.seconds;
    block[kSbClockTime + 1] = t.minutes;
    block[kSbClockTime + 2] = t.hours;

    block[kSbInterval] = rs[kRsInterval];
    const std::uint16_t wide = vt::le::U16(rs, kRsIntervalWide) & kWideIntervalMask;
    if (wide > kWideIntervalMinimum && wide > block[kSbInterval])
        block[kSbInterval] = static_cast<std::uint8_t>(wide);

    CSetupBlockEditor editor(block);
    editor.SetClock(vt::le::U32(rs, kRsSetClock));
    editor.SetClockFlag(0);

    const std::uint32_t start = vt::le::U32(rs, kRsStart);
    vt::le::PutU32(block, kSbStart, start);
    vt::le::PutU32(block, kSbEnd, start + vt::le::U32(rs, kRsSpan));
    vt::le::PutU32(block, kSbThird, vt::le::U32(rs, kRsThird));

    std::uint32_t pairs = 0;
    for (std::size_t i = 0; i < kSaPairCount; ++i) {
        pairs += st[kStPairs + 2 * i] != 0 ? 1 : 0;
        pairs += sa[kSaPairs + 2 * i] != 0 ? 1 : 0;
    }

    block[kSbMode] = rs[kRsMode] == kModeOldWrapping ? kModeStop : rs[kRsMode];
    vt::le::PutU16(block, kSbWrapCount, 0);
    const std::uint32_t firstRecord = vt::le::U32(sa, kSaSecondTime);
    const std::uint32_t interval = vt::le::U32(sa, kSaFirstTime);
    const std::uint32_t span = vt::le::U32(block, kSbEnd) - vt::le::U32(block, kSbStart);
    // Times from the logger: a zero interval or an empty memory span leaves the count at 0.
    if (block[kSbMode] == kModeWrapping && clock >= firstRecord && interval != 0 && span != 0) {
        const std::uint32_t records = (clock - firstRecord) / interval * pairs;
        const std::uint32_t laps = records / span;
        if (laps > 0) {
            block[kSbWrapFlag] = static_cast<std::uint8_t>(block[kSbWrapFlag] | 0x80);
            const std::uint32_t count = records % span != 0 ? laps : laps - 1;
            vt::le::PutU16(block, kSbWrapCount,
                           static_cast<std::uint16_t>(vt::le::U16(block, kSbWrapCount) |
                                                      static_cast<std::uint16_t>(count)));
        }
    }
    vt::le::PutU32(block, kSbEnd, vt::le::U32(block, kSbEnd) - 1);

    for (const std::uint8_t code : kTotalCodes) {
        std::uint32_t slot = 0;
        const int idx = FindChannelSlot(sa, code, &slot);
        if (!IsChannel(idx) || slot >= kConvertedChannels) continue;
        const std::span<std::uint8_t> ext = m_image->ExtensionRecord(static_cast<std::size_t>(idx));
        vt::le::PutU32(ext, kExtTotalA, vt::le::U32(rs, kRsTotals + 8 * slot));
        vt::le::PutU32(ext, kExtTotalB, vt::le::U32(rs, kRsTotals + 8 * slot + 4));
    }
    for (const std::uint8_t code : kCounterCodes) {
        std::uint32_t slot = 0;
        const int idx = FindChannelSlot(sa, code, &slot);
        if (!IsChannel(idx) || slot >= kConvertedChannels) continue;
        vt::le::PutU16(block, kSbCounters + 2 * static_cast<std::size_t>(idx),
                       vt::le::U16(rs, kRsCounterValues + 4 * slot));
    }
}
