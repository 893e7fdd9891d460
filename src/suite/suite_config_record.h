// The suite configuration record: the image of "corvane.cfg", 84,604 bytes laid out as the
// file's groups end to end. Each group is filled from the file's record of kind 64 with the
// group's tag; the group table below is the one description of that layout, and every field
// the program reads is a (offset, size) pair inside one group.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// One group of the record: the file tag that fills it, its offset in the record, its size, and
// whether a spare byte (never filled, kept 0) stands behind it.
struct ConfigGroup {
    int tag;
    std::size_t offset;
    std::size_t capacity;
    bool spareBehind;
};

// The 36 export rows are one block filled by many tags (kExportRowTags).
inline constexpr int kExportRowsGroup = -1;

inline constexpr ConfigGroup kConfigGroups[] = {
    {0, 0, 150, false},         {1, 150, 2, false},         {2, 152, 2, false},
    {46, 154, 2, false},        {36, 156, 96, false},       {37, 252, 96, false},
    {38, 348, 1344, false},     {47, 1692, 52, false},      {52, 1744, 2, false},
    {53, 1746, 2, false},       {54, 1748, 2, false},       {56, 1750, 2, false},
    {57, 1752, 2, false},       {58, 1754, 960, false},     {66, 2714, 2, false},
    {67, 2716, 2, false},       {107, 2718, 2, false},      {108, 2720, 2, false},
    {129, 2722, 2, false},      {130, 2724, 2, false},      {kExportRowsGroup, 2726, 12024, false},
    {18, 14750, 54, false},     {127, 14804, 50, false},    {19, 14854, 1, true},
    {20, 14856, 192, false},    {23, 15048, 48, false},     {21, 15096, 1, false},
    {22, 15097, 20, true},      {26, 15118, 20, false},     {35, 15138, 522, false},
    {31, 15660, 11, true},      {32, 15672, 4, false},      {33, 15676, 1, true},
    {34, 15678, 640, false},    {39, 16318, 130, false},    {40, 16448, 258, false},
    {42, 16706, 1280, false},   {43, 17986, 1280, false},   {44, 19266, 2000, false},
    {50, 21266, 36, false},     {49, 21302, 230, false},    {51, 21532, 2788, false},
    {55, 24320, 56, false},     {59, 24376, 102, false},    {61, 24478, 1, true},
    {62, 24480, 2, false},      {63, 24482, 701, false},    {64, 25183, 24, false},
    {65, 25207, 2, true},       {68, 25210, 4854, false},   {81, 30064, 16, false},
    {90, 30080, 21, false},     {91, 30101, 992, false},    {93, 31093, 51, false},
    {94, 31144, 329, false},    {95, 31473, 329, false},    {96, 31802, 329, false},
    {97, 32131, 1430, false},   {98, 33561, 21, false},     {99, 33582, 508, false},
    {102, 34090, 624, false},   {103, 34714, 57, false},    {104, 34771, 62, true},
    {105, 34834, 12032, false}, {109, 46866, 72, false},    {110, 46938, 756, false},
    {111, 47694, 476, false},   {112, 48170, 1280, false},  {114, 49450, 16096, false},
    {119, 65546, 3952, false},  {124, 69498, 14592, false}, {126, 84090, 512, false},
    {132, 84602, 1, true},
};

inline constexpr std::size_t kSuiteConfigRecordSize = 84604;

// Row order of the export block: the tag that fills each row.
inline constexpr std::uint8_t kExportRowTags[36] = {
    69, 82, 70, 83,  71,  72,  74,  73,  84,  77,  85,  88,  89,  78,  79,  86,  80,  87,
    75, 76, 92, 100, 101, 106, 113, 115, 116, 117, 118, 120, 121, 122, 123, 125, 128, 131,
};

// Legacy tags that fill only the folder text of one export row.
struct LegacyExportTag {
    std::uint8_t tag;
    int row;
};
inline constexpr LegacyExportTag kLegacyExportTags[] = {
    {11, 0}, {12, 2},  {13, 4},  {14, 5},  {16, 6},  {15, 7},
    {41, 9}, {45, 13}, {48, 14}, {60, 16}, {24, 18}, {25, 19},
};

namespace config_layout {

// The groups follow each other without gaps but their spare bytes, and end at the record's end.
consteval bool GroupsAreContiguous() {
    std::size_t next = 0;
    for (const ConfigGroup& g : kConfigGroups) {
        if (g.offset != next) return false;
        next = g.offset + g.capacity + (g.spareBehind ? 1 : 0);
    }
    return next == kSuiteConfigRecordSize;
}

consteval bool TagsAreUnique() {
    for (std::size_t i = 0; i < std::size(kConfigGroups); ++i)
        for (std::size_t j = i + 1; j < std::size(kConfigGroups); ++j)
            if (kConfigGroups[i].tag == kConfigGroups[j].tag) return false;
    return true;
}

constexpr const ConfigGroup& Group(int tag) {
    for (const ConfigGroup& g : kConfigGroups)
        if (g.tag == tag) return g;
    throw "no such group";  // a compile-time error where used in a constant expression
}

}  // namespace config_layout

static_assert(config_layout::GroupsAreContiguous(), "configuration groups must tile the record");
static_assert(config_layout::TagsAreUnique(), "each tag fills one group");

// A field: its offset in the record and its size in bytes.
struct ConfigField {
    std::size_t offset;
    std::size_t size;
};

// The field at `position` of group `tag`; it must lie inside the group.
constexpr ConfigField InGroup(int tag, std::size_t position, std::size_t size) {
    const ConfigGroup& g = config_layout::Group(tag);
    if (position + size > g.capacity) throw "field outside its group";
    return {g.offset + position, size};
}

// An array of equal rows.
struct ConfigRows {
    std::size_t offset;
    std::size_t rowSize;
    int rows;
    constexpr ConfigField Row(int i) const {
        return {offset + static_cast<std::size_t>(i) * rowSize, rowSize};
    }
    // A field at `position` within row i.
    constexpr ConfigField At(int i, std::size_t position, std::size_t size) const {
        return {offset + static_cast<std::size_t>(i) * rowSize + position, size};
    }
};

constexpr ConfigRows RowsInGroup(int tag, std::size_t position, std::size_t rowSize, int rows) {
    const ConfigGroup& g = config_layout::Group(tag);
    if (position + rowSize * static_cast<std::size_t>(rows) > g.capacity) throw "rows outside their group";
    return {g.offset + position, rowSize, rows};
}

// Row layouts.
struct ModemDefinition {
    static constexpr std::size_t kSize = 42;
    static constexpr std::size_t pulseDial = 0;
    static constexpr ConfigField initText{1, 39};
    static constexpr std::size_t noEscapeGaps = 40;
    static constexpr std::size_t addLinePrefix = 41;
};
struct ProxySettings {
    static constexpr std::size_t kSize = 118;
    static constexpr std::size_t mode = 0;  // 0 none, 1 system, 2 manual
};
struct ServerDefinition {
    static constexpr std::size_t kSize = 503;
    static constexpr ConfigField url{0, 303};
    static constexpr ConfigField proxy{303, ProxySettings::kSize};
};
struct ExportDefinition {
    static constexpr std::size_t kSize = 334;
    static constexpr ConfigField folder{0, 129};
};
struct DstRuleRow {
    static constexpr std::size_t kSize = 28;
    static constexpr std::size_t day = 0, month = 2, year = 4, minutes = 6;  // int16 each
};

struct SuiteConfigRecord {
    static constexpr std::size_t kSize = kSuiteConfigRecordSize;
    static constexpr std::uint8_t kRecordKind = 64;
    static constexpr int kPorts = 32;

    // Fields, by group.
    static constexpr ConfigField dateFormat = InGroup(0, 0, 1);
    static constexpr ConfigField dataFolder = InGroup(0, 1, 129);
    static constexpr ConfigField timeZone = InGroup(0, 130, 4);
    static constexpr ConfigField units = InGroup(0, 144, 1);
    static constexpr ConfigField farsiDates = InGroup(0, 149, 1);
    // Port choices: two bytes each, the port index and the baud code.
    static constexpr ConfigField portChoiceLegacyA = InGroup(1, 0, 2);
    static constexpr ConfigField portChoiceLegacyB = InGroup(2, 0, 2);
    static constexpr ConfigField portChoiceLegacyC = InGroup(46, 0, 2);
    static constexpr ConfigField portChoiceA = InGroup(52, 0, 2);
    static constexpr ConfigField portChoiceB = InGroup(53, 0, 2);
    static constexpr ConfigField portChoiceC = InGroup(54, 0, 2);
    static constexpr ConfigField portChoiceG = InGroup(67, 0, 2);
    static constexpr ConfigField portChoiceI = InGroup(108, 0, 2);
    static constexpr ConfigRows connectionFlags = RowsInGroup(36, 0, 3, kPorts);
    static constexpr ConfigRows connectionRowsB = RowsInGroup(37, 0, 3, kPorts);
    static constexpr ConfigRows modems = RowsInGroup(38, 0, ModemDefinition::kSize, kPorts);
    static constexpr ConfigField carrierWaitSeconds = InGroup(47, 0, 4);
    static constexpr ConfigField padCallSeconds = InGroup(47, 4, 4);
    static constexpr ConfigField waitStepSeconds = InGroup(47, 8, 4);
    static constexpr ConfigField carrierWaitSecondsKind17 = InGroup(47, 12, 4);
    static constexpr ConfigRows exports = {config_layout::Group(kExportRowsGroup).offset,
                                           ExportDefinition::kSize, 36};
    // Groups 18 and 127 lie side by side and form one list of 104 bytes.
    static constexpr ConfigField loggerTypeList = {InGroup(18, 0, 54).offset, 104};
    static constexpr ConfigField defaultLoggerType = InGroup(19, 0, 1);
    static constexpr ConfigField newLoggerText = InGroup(22, 0, 20);
    static constexpr ConfigField dialingPrefix = InGroup(31, 0, 11);
    static constexpr ConfigField fixedClockOffset = InGroup(32, 0, 4);
    static constexpr ConfigField siteIdSpelling = InGroup(33, 0, 1);
    static constexpr ConfigField logonPath = InGroup(40, 0, 258);
    static constexpr ConfigField loggerClockIsLocal = InGroup(50, 4, 1);
    static constexpr ConfigField pagerNumber = InGroup(51, 0, 31);
    static constexpr ConfigField linkText = InGroup(51, 31, 51);
    static constexpr ConfigField pagerBaudCode = InGroup(51, 82, 1);
    static constexpr ConfigField pagerCharFormat = InGroup(51, 83, 1);
    static constexpr ConfigRows pagerInitStrings = RowsInGroup(51, 84, 39, kPorts);
    static constexpr ConfigField pagerCarrierWaitSeconds = InGroup(51, 2580, 4);
    static constexpr ConfigField pagerWaitSeconds = InGroup(51, 2584, 4);
    static constexpr ConfigField numberDigitsCompared = InGroup(55, 0, 1);
    static constexpr ConfigField newLoggerLetters = InGroup(65, 0, 2);
    static constexpr ConfigField locationsOnly = InGroup(81, 0, 1);
    static constexpr ConfigField secondDataFolderUsed = InGroup(97, 0, 1);
    static constexpr ConfigField secondDataFolder = InGroup(97, 1, 129);
    static constexpr ConfigField helpPaneShown = InGroup(98, 0, 1);
    static constexpr ConfigField shortSplash = InGroup(98, 1, 1);
    static constexpr ConfigField composeDataFolder = InGroup(99, 0, 1);
    static constexpr ConfigField dataFolderPart1 = InGroup(99, 1, 201);
    static constexpr ConfigField dataFolderPart2 = InGroup(99, 202, 123);
    static constexpr ConfigField dataFolderCopy = InGroup(99, 325, 129);
    static constexpr ConfigField dataFolderPart3 = InGroup(99, 460, 32);
    static constexpr ConfigField dstRulesOn = InGroup(102, 0, 1);
    static constexpr ConfigField unitsFolder = InGroup(110, 0, 756);
    static constexpr ConfigField mapsFolder = InGroup(111, 0, 360);
    static constexpr ConfigRows servers = RowsInGroup(114, 0, ServerDefinition::kSize, kPorts);
    static constexpr ConfigRows dstTable = RowsInGroup(119, 0, DstRuleRow::kSize, 141);
    static constexpr ConfigRows programFolders = RowsInGroup(124, 0, 456, kPorts);

    std::array<std::uint8_t, kSize> bytes{};

    std::span<std::uint8_t> Span(ConfigField f) { return std::span(bytes).subspan(f.offset, f.size); }
    std::span<const std::uint8_t> Span(ConfigField f) const {
        return std::span(bytes).subspan(f.offset, f.size);
    }
    // The data of the group that tag fills (the export block for kExportRowsGroup).
    std::span<std::uint8_t> Group(int tag);
    std::span<const std::uint8_t> Group(int tag) const;

    std::uint8_t U8(ConfigField f) const { return bytes[f.offset]; }
    std::int16_t I16(ConfigField f) const;
    std::int32_t I32(ConfigField f) const;
    float F32(ConfigField f) const;
    void SetU8(ConfigField f, std::uint8_t v) { bytes[f.offset] = v; }
    void SetI16(ConfigField f, std::int16_t v);
    void SetI32(ConfigField f, std::int32_t v);
    void SetF32(ConfigField f, float v);

    // The text of a field, up to its first NUL or the field's end.
    std::string_view Text(ConfigField f) const;
    // Stores a text and its NUL; the bytes behind the NUL keep their values. A text that does
    // not fit with its NUL is refused: false, and the field keeps its old value.
    bool SetText(ConfigField f, std::string_view text);
};

static_assert(sizeof(SuiteConfigRecord) == kSuiteConfigRecordSize, "the record is the file's image");
// Offsets of the fields that other parts of the program read, as the file defines them.
static_assert(SuiteConfigRecord::dataFolder.offset == 1);
static_assert(SuiteConfigRecord::portChoiceA.offset == 1744 && SuiteConfigRecord::portChoiceI.offset == 2720);
static_assert(SuiteConfigRecord::modems.offset == 348 &&
              SuiteConfigRecord::carrierWaitSecondsKind17.offset == 1704);
static_assert(SuiteConfigRecord::loggerTypeList.offset == 14750 &&
              config_layout::Group(127).offset == SuiteConfigRecord::loggerTypeList.offset + 54);
static_assert(SuiteConfigRecord::logonPath.offset == 16448 &&
              SuiteConfigRecord::loggerClockIsLocal.offset == 21270);
static_assert(SuiteConfigRecord::pagerInitStrings.offset == 21616 &&
              SuiteConfigRecord::pagerWaitSeconds.offset == 24116);
static_assert(SuiteConfigRecord::dataFolderPart3.offset == 34042 &&
              SuiteConfigRecord::dstRulesOn.offset == 34090);
static_assert(SuiteConfigRecord::servers.offset == 49450 && SuiteConfigRecord::dstTable.offset == 65546);
static_assert(SuiteConfigRecord::programFolders.offset + 32 * 456 == 84090);
