#include "logger/logger_info.h"

#include <algorithm>
#include <cstring>

#include "link/logger_link.h"
#include "logger/channel_code_table.h"
#include "platform/le_bytes.h"

namespace {

constexpr int kInitialType = 1;

// How the information block of a logger type comes out of the capture file.
enum class InfoRead : std::uint8_t {
    kNone,
    kRecords,            // Intel HEX records, the flag requiring the end record
    kRange,              // binary blocks, the 12-byte lead-in skipped, the flag requiring the exact length
    kSetupAndExtension,  // the setup block, with the flag also its extension
    kFirmware,           // types 14 and 15: only the firmware id
};

// Where the site of the logger stands in its block.
enum class SiteFrom : std::uint8_t {
    kNone,
    kSerialNumber,  // a 16-bit serial number
    kResolved,      // an 8-character id in one of several layouts
    kSiteIdText,    // a site id text
};

struct InfoBlockRule {
    std::array<std::uint8_t, 12> types;  // 0 ends the list
    InfoRead read;
    std::uint16_t length;
    std::uint16_t blockOffset;
    std::array<std::uint16_t, 4> yearBytes;  // 0 ends the list
    SiteFrom site;
    std::uint16_t siteOffset;
};

constexpr std::array<InfoBlockRule, 12> kInfoBlockRules = {{
    {{1, 2, 4, 5, 6, 48, 51, 52, 57, 144, 145, 146},
     InfoRead::kRecords,
     74,
     0,
     {9, 43, 57},
     SiteFrom::kSerialNumber,
     0},
    {{3, 50}, InfoRead::kRecords, 184, 0, {94, 11, 5}, SiteFrom::kResolved, 14},
    {{10, 61, 62}, InfoRead::kRange, 384, 0, {43, 13, 7}, SiteFrom::kSiteIdText, 44},
    {{11, 63, 66, 79, 83}, InfoRead::kRange, 426, 0, {51, 13, 19, 7}, SiteFrom::kSiteIdText, 38},
    {{12, 13, 56, 60, 65, 67, 68, 69, 72, 81, 82, 84},
     InfoRead::kSetupAndExtension,
     426,
     0,
     {51, 13, 19, 7},
     SiteFrom::kSiteIdText,
     38},
    {{49}, InfoRead::kRecords, 224, 0, {17, 11, 5}, SiteFrom::kSerialNumber, 18},
    {{53}, InfoRead::kRecords, 224, 0, {17, 11, 5}, SiteFrom::kSiteIdText, 74},
    {{58}, InfoRead::kRange, 400, 0, {43, 13, 7}, SiteFrom::kSiteIdText, 44},
    {{71}, InfoRead::kRange, 224, 0, {21, 33, 39}, SiteFrom::kSiteIdText, 2},
    {{75, 77},
     InfoRead::kRange,
     252,
     LoggerInfoImage::kWideInfoBlock,
     {555, 543},
     SiteFrom::kSiteIdText,
     514},
    {{14, 15}, InfoRead::kFirmware, 0, 0, {}, SiteFrom::kNone, 0},
    {{}, InfoRead::kNone, 0, 0, {}, SiteFrom::kNone, 0},
}};

// Every rule's bytes lie inside the block.
constexpr bool RulesFitTheBlock() {
    for (const InfoBlockRule& r : kInfoBlockRules) {
        if (std::size_t{r.blockOffset} + r.length > LoggerInfoImage::kBlockSize) return false;
        for (std::uint16_t y : r.yearBytes)
            if (y >= LoggerInfoImage::kBlockSize) return false;
        if (std::size_t{r.siteOffset} + CSiteIdCodec::kSiteIdLength > LoggerInfoImage::kBlockSize)
            return false;
    }
    return true;
}
static_assert(RulesFitTheBlock());

const InfoBlockRule* FindInfoBlockRule(std::uint8_t type) {
    if (type == 0) return nullptr;
    for (const InfoBlockRule& r : kInfoBlockRules)
        if (std::find(r.types.begin(), r.types.end(), type) != r.types.end()) return &r;
    return nullptr;
}

constexpr std::uint8_t kType66 = 66;
constexpr std::uint8_t kType11 = 11;
constexpr std::size_t kType66ModelByte = 54;
constexpr std::uint8_t kType11Model = 7;
constexpr std::uint8_t kYearModulus = 100;

constexpr std::size_t kSlotCodes = 224;       // setup area: the listed channel codes
constexpr std::size_t kListedCodeCount = 32;  // how many FindChannelSlot looks through
constexpr std::size_t kPairTable = 90;        // setup area: pair-kind byte, channel code
constexpr std::size_t kPairCount = 8;

}  // namespace

CLoggerInfo::CLoggerInfo() : m_image(std::make_unique<LoggerInfoImage>()) {
    SetLoggerType(kInitialType, 0);
}

CLoggerInfo::~CLoggerInfo() = default;

void CLoggerInfo::SetLoggerType(int typeCode, std::uint32_t valid) {
    m_image->typeRow = &FindLoggerTypeRow(static_cast<std::uint8_t>(typeCode));
    m_image->valid = valid;
}

void CLoggerInfo::SetSite(const char* zoneId, const char* zoneText, const char* locationId,
                          const char* locationText) {
    const auto copy = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    m_zoneId = copy(zoneId);
    m_zoneText = copy(zoneText);
    m_locationId = copy(locationId);
    m_locationText = copy(locationText);
}

void CLoggerInfo::CopyFrom(const CLoggerInfo& other) {
    if (&other == this) return;
    *m_image = *other.m_image;
    if (other.m_zoneId) m_zoneId = other.m_zoneId;
    if (other.m_locationId) m_locationId = other.m_locationId;
}

int CLoggerInfo::ReadInfoBlock(CLoggerLink& link, int typeCode, int flag, const char* fileName) {
    const auto type = static_cast<std::uint8_t>(typeCode & 0xFF);
    const InfoBlockRule* rule = FindInfoBlockRule(type);
    if (!rule || rule->read == InfoRead::kNone) return 0;

    if (rule->read == InfoRead::kFirmware) {
        // The id is decoded whether or not the read succeeded: what a short reply left in the
        // image still types the logger, without data.
        const int read = ReadFirmwareId(link, type, fileName);
        const LoggerFirmwareVersion fw = GetFirmwareId();
        if (fw.product == kSupportedProduct) SetLoggerType(fw.variant == kVariantType15 ? 15 : 14, 0);
        return read;
    }

    std::uint8_t* dest = m_image->block.data() + rule->blockOffset;
    bool ok = false;
    bool decode = true;  // year bytes and site
    switch (rule->read) {
        case InfoRead::kRecords:
            ok = link.ReadCaptureRecords(dest, rule->length, flag != 0, fileName) == 0;
            break;
        case InfoRead::kRange:
            ok = link.ReadCaptureAddressRange(dest, rule->length, flag != 0, fileName, true, nullptr, 0,
                                              nullptr) == 0;
            break;
        case InfoRead::kSetupAndExtension:
            if (flag == 0) {
                ok = link.ReadCaptureAddressRange(dest, rule->length, false, fileName, true, nullptr, 0,
                                                  nullptr) == 0;
                decode = false;
            } else {
                std::span<std::uint8_t> ext = m_image->SetupExtension();
                std::fill(ext.begin(), ext.end(), std::uint8_t{0});
                std::int32_t extras = 0;
                ok = link.ReadCaptureAddressRange(dest, rule->length, false, fileName, true, ext.data(),
                                                  static_cast<std::int32_t>(ext.size()), &extras) == 0;
            }
            break;
        case InfoRead::kNone:
        case InfoRead::kFirmware: break;
    }

    std::uint8_t newType = type;
    if (ok && decode) {
        std::span<std::uint8_t> block = m_image->Block();
        for (std::uint16_t y : rule->yearBytes)
            if (y != 0) block[y] = static_cast<std::uint8_t>(block[y] % kYearModulus);

        char zone[CSiteIdCodec::kSiteIdLength + 1] = {};
        char location[CSiteIdCodec::kSiteIdLength + 1] = {};
        const char* at = reinterpret_cast<const char*>(block.data() + rule->siteOffset);
        switch (rule->site) {
            case SiteFrom::kSerialNumber:
                m_siteId.SplitSerialNumber(vt::le::U16(block, rule->siteOffset), zone, location);
                break;
            case SiteFrom::kResolved:
                // The id is normalised where it stands in the block.
                m_siteId.ResolveSiteId(reinterpret_cast<char*>(block.data() + rule->siteOffset), zone,
                                       location);
                break;
            case SiteFrom::kSiteIdText: {
                // The text ends at its NUL or after the eight characters of a site id.
                char id[CSiteIdCodec::kSiteIdLength + 1] = {};
                std::memcpy(id, at, CSiteIdCodec::kSiteIdLength);
                m_siteId.SplitSiteId(id, zone, location);
                break;
            }
            case SiteFrom::kNone: break;
        }
        // Ids from a logger become folder names: only letters, digits and '_' are kept.
        CSiteIdCodec::NormaliseSiteId(zone, CSiteIdCodec::kSiteIdLength);
        CSiteIdCodec::NormaliseSiteId(location, CSiteIdCodec::kSiteIdLength);
        if (rule->site != SiteFrom::kNone) SetSite(zone, nullptr, location, nullptr);
    }
    if (ok && type == kType66 && (m_image->block[kType66ModelByte] & 0x0F) == kType11Model) newType = kType11;
    SetLoggerType(newType, ok ? 1 : 0);
    return ok ? 1 : 0;
}

int CLoggerInfo::ReadFirmwareId(CLoggerLink& link, int, const char* fileName) {
    std::span<std::uint8_t> id = m_image->FirmwareId();
    return link.ReadCaptureRaw(id.data(), static_cast<std::int32_t>(id.size()), fileName) == 0 ? 1 : 0;
}

LoggerFirmwareVersion CLoggerInfo::GetFirmwareId() const {
    std::span<const std::uint8_t> id = m_image->FirmwareId();
    LoggerFirmwareVersion v;
    v.product = static_cast<std::uint16_t>(id[0] + ((id[1] & 0x40) ? 256 : 0) + ((id[1] & 0x80) ? 512 : 0));
    v.variant = static_cast<std::uint8_t>(id[1] & 0x3F);
    v.major = id[2];
    v.minor = id[3];
    return v;
}

int CLoggerInfo::IsFirmwareSupported() const {
    const LoggerFirmwareVersion v = GetFirmwareId();
    return v.product == kSupportedProduct && (v.variant == 5 || v.variant == kVariantType15) ? 1 : 0;
}

int CLoggerInfo::ReadStatusArea(CLoggerLink& link, int, const char* fileName) {
    std::span<std::uint8_t> area = m_image->StatusArea();
    return link.ReadCaptureBlocks(area.data(), static_cast<std::int32_t>(area.size()), fileName) == 0 ? 1 : 0;
}

int CLoggerInfo::ReadAlarmArea(CLoggerLink& link, int, const char* fileName) {
    std::span<std::uint8_t> area = m_image->AlarmArea();
    return link.ReadCaptureBlocks(area.data(), static_cast<std::int32_t>(area.size()), fileName) == 0 ? 1 : 0;
}

void CLoggerInfo::BuildChannelSlotOrder(std::span<const std::uint8_t> setupArea) {
    m_slotOrder.fill(0);
    if (setupArea.size() < kSlotCodes + kSlotCount) return;
    std::array<std::uint8_t, kSlotCount> scratch{};
    std::copy_n(setupArea.begin() + kSlotCodes, kSlotCount, scratch.begin());
    for (std::size_t i = 0; i < kPairCount; ++i) {
        const std::uint8_t kind = setupArea[kPairTable + 2 * i];
        const std::uint8_t code = setupArea[kPairTable + 2 * i + 1];
        if (kind == 0 || kind == 2 || kind == 3) continue;
        const auto placed = m_slotOrder.begin() + static_cast<std::ptrdiff_t>(i);
        if (std::find(m_slotOrder.begin(), placed, code) != placed) continue;
        m_slotOrder[i] = code;
        std::replace(scratch.begin(), scratch.end(), code, std::uint8_t{0});
    }
    for (std::uint8_t& slot : m_slotOrder) {
        if (slot != 0) continue;
        auto next = std::find_if(scratch.begin(), scratch.end(), [](std::uint8_t c) { return c != 0; });
        if (next == scratch.end()) break;
        slot = *next;
        *next = 0;
    }
}

int CLoggerInfo::FindChannelSlot(std::span<const std::uint8_t> setupArea, std::uint32_t code,
                                 std::uint32_t* valueSlot) const {
    if (valueSlot) {
        *valueSlot = 0;
        if (setupArea.size() >= kSlotCodes + kListedCodeCount) {
            const auto listed = setupArea.subspan(kSlotCodes, kListedCodeCount);
            const ChannelCodeRow* row = FindChannelCode(code);
            if (row && std::find(listed.begin(), listed.end(), code) != listed.end())
                *valueSlot = row->valueSlot;
        }
    }
    for (int i = 0; i < kSlotCount; ++i)
        if (m_slotOrder[static_cast<std::size_t>(i)] == code) return i;
    return -1;
}
