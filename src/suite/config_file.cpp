#include "suite/config_file.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/path.h"
#include "sharedfiles/record_file.h"
#include "suite/word_table.h"

namespace {

enum class Width : std::uint8_t { U8, I16, I32, F32 };

// A number written `count` times, `stride` bytes apart, from `position` of group `tag`.
struct NumberDefault {
    int tag;
    std::size_t position;
    Width width;
    double value;
    int count = 1;
    std::size_t stride = 0;
};

constexpr std::size_t kModem = ModemDefinition::kSize;
constexpr std::size_t kServer = ServerDefinition::kSize;

// Every number default, zeros included ("no default" means zero).
constexpr NumberDefault kNumberDefaults[] = {
    // group 0: general settings (the Farsi-date flag keeps its value)
    {0, 134, Width::I16, 163},
    {0, 140, Width::F32, 1.0},
    {0, 144, Width::U8, 0},  // units: metric
    {0, 146, Width::I16, 31},
    {0, 148, Width::U8, 3},
    // port choices: index, baud code (tags 52 to 54 take those of 1, 2 and 46)
    {1, 0, Width::U8, 0},
    {1, 1, Width::U8, 4},
    {2, 0, Width::U8, 1},
    {2, 1, Width::U8, 0},
    {46, 0, Width::U8, 2},
    {46, 1, Width::U8, 3},
    {52, 0, Width::U8, 0},
    {52, 1, Width::U8, 4},
    {53, 0, Width::U8, 1},
    {53, 1, Width::U8, 0},
    {54, 0, Width::U8, 2},
    {54, 1, Width::U8, 3},
    {67, 0, Width::U8, 7},
    {67, 1, Width::U8, 4},
    {108, 0, Width::U8, 1},
    {108, 1, Width::U8, 2},
    // connection flags, and the modem rows' flag bytes
    {38, ModemDefinition::pulseDial, Width::U8, 0, 32, kModem},
    {38, ModemDefinition::noEscapeGaps, Width::U8, 0, 32, kModem},
    {38, ModemDefinition::addLinePrefix, Width::U8, 0, 32, kModem},
    // modem timings
    {47, 0, Width::I32, 45},
    {47, 4, Width::I32, 45},
    {47, 8, Width::I32, 120},
    {47, 12, Width::I32, 90},
    // logger type list (groups 18 and 127), new logger records
    {18, 0, Width::U8, 1, 54, 1},
    {127, 0, Width::U8, 1, 50, 1},
    {19, 0, Width::U8, 56},
    {20, 0, Width::I32, 21600, 48, 4},
    {21, 0, Width::U8, 1},
    {26, 2, Width::I32, 21600},
    {26, 6, Width::I32, 64800},
    {26, 10, Width::U8, 3},
    {26, 12, Width::I32, 180},
    {26, 16, Width::I32, 60},
    {32, 0, Width::I32, 0},  // fixed clock offset
    {33, 0, Width::U8, 2},   // site-id spelling
    {34, 17, Width::U8, 1, 4, 1},
    {35, 2, Width::I32, 10800},
    {35, 6, Width::I32, 43200},
    {50, 0, Width::U8, 1},
    {50, 4, Width::U8, 0},  // logger clock is local
    // pager link
    {51, 82, Width::U8, 0},
    {51, 83, Width::U8, 0},
    {51, 2580, Width::I32, 45},
    {51, 2584, Width::I32, 120},
    {55, 0, Width::U8, 9},
    {55, 2, Width::I32, 300},
    {55, 6, Width::I32, 300},
    {59, 2, Width::U8, 1, 100, 1},
    {62, 0, Width::I16, 1},
    {63, 452, Width::U8, 110},
    {63, 454, Width::U8, 25},
    {63, 635, Width::U8, 1},
    {65, 0, Width::U8, 'A'},
    {65, 1, Width::U8, 'W'},
    {68, 4722, Width::I32, 21600},
    {68, 4726, Width::I32, 86400},
    {68, 4740, Width::I32, 7},
    {68, 4746, Width::I32, 7},
    {68, 4750, Width::I32, 3600},
    {81, 0, Width::U8, 0},  // locations only
    {97, 0, Width::U8, 0},  // second data folder used
    {98, 0, Width::U8, 1},  // help pane shown
    {98, 1, Width::U8, 0},  // short splash
    {99, 0, Width::U8, 0},  // compose the data folder
    {99, 456, Width::U8, 1, 3, 1},
    {99, 492, Width::I32, 21},
    // daylight-saving settings
    {102, 0, Width::U8, 0},  // rules on
    {102, 1, Width::U8, 0},
    {102, 2, Width::U8, 0},
    {102, 3, Width::U8, 2},
    {102, 4, Width::U8, 20},
    {102, 5, Width::U8, 3},
    {102, 6, Width::U8, 6},
    {102, 7, Width::U8, 0},
    {102, 8, Width::I32, -3600},
    {102, 12, Width::U8, 0},
    {102, 13, Width::U8, 0},
    {102, 14, Width::U8, 1},
    {102, 15, Width::U8, 20},
    {102, 16, Width::U8, 9},
    {102, 17, Width::U8, 6},
    {105, 356, Width::I32, 21, 32, 376},
    {109, 0, Width::I32, 110},
    {109, 4, Width::I32, 25},
    {111, 360, Width::I16, 2},
    {111, 368, Width::I16, 7},
    {111, 370, Width::I32, 7},
    {111, 378, Width::I16, 2},
    {132, 0, Width::U8, 128},
};

// Zeroed bytes, `count` times `stride` bytes apart.
struct ZeroDefault {
    int tag;
    std::size_t position;
    std::size_t size;
    int count = 1;
    std::size_t stride = 0;
};

constexpr ZeroDefault kZeroDefaults[] = {
    {36, 0, 96},  // connection flags
    {114, ServerDefinition::proxy.offset, ServerDefinition::proxy.size, 32, kServer},
};

// A fixed text, `count` times `stride` bytes apart.
struct TextDefault {
    int tag;
    std::size_t position;
    std::size_t size;
    const char* text;
    int count = 1;
    std::size_t stride = 0;
};

constexpr TextDefault kTextDefaults[] = {
    {0, 130, 4, "GMT"},
    {31, 0, 11, ""},  // dialling prefix
    {35, 10, 128, "", 4, 128},
    {38, ModemDefinition::initText.offset, ModemDefinition::initText.size, "S2=43S12=25M0", 32, kModem},
    {40, 0, 258, ""},  // logon path
    {51, 0, 31, ""},   // pager number
    {51, 31, 51, ""},  // link text
    {51, 84, 39, "S2=43S12=25M0", 32, 39},
    {63, 639, 62, "Personal Folders/Inbox"},
    {99, 1, 201, ""},
    {99, 202, 123, ""},
    {99, 460, 32, ""},
    {114, ServerDefinition::url.offset, ServerDefinition::url.size, kSuiteServiceUrl, 32, kServer},
    {124, 0, 456, "", 32, 456},  // program folders
};

// A word of the word table, cut to `maxChars` characters.
struct WordDefault {
    int tag;
    std::size_t position;
    std::size_t size;
    int word;
    std::size_t maxChars;
};

constexpr WordDefault kWordDefaults[] = {
    {22, 0, 20, 55, 19},  // text of a new logger record
    {34, 24, 41, 56, 40},  {34, 65, 41, 59, 40},  {34, 106, 41, 57, 40},
    {34, 188, 41, 58, 40}, {34, 270, 41, 59, 40},
};

// A folder below the data folder.
struct FolderDefault {
    ConfigField field;
    const char* subfolder;
};

constexpr FolderDefault kFolderDefaults[] = {
    {InGroup(39, 1, 129), "FUNCTION"}, {InGroup(94, 0, 129), "ASCII"},          {InGroup(95, 0, 129), "CODE"},
    {InGroup(96, 0, 129), "YJE"},      {SuiteConfigRecord::mapsFolder, "Maps"},
};

// Sub-folder of each export row, in row order.
constexpr const char* kExportSubfolders[36] = {
    "ASCII",     "ASCII",   "SUMMARY",   "SUMMARY",   "BINARY",       "PRESSURE", "GELMOT",     "TRISP",
    "PRESSURE",  "KWO",     "KWO",       "KWO",       "KWO",          "BLUNE",    "DAILYMIN",   "SUMMARY",
    "FRYM",      "SUMMARY", "HOST",      "BILLING",   "KZL",          "BRAXEN",   "FLOWSURVEY", "ASCIIALL",
    "XLSALL",    "KZL2",    "ASCIIALL2", "QUELDA",    "DailySummary", "DAILYMIN", "KWO",        "ZJ",
    "ASCIIALL3", "HKX",     "ASCIIALL4", "ASCIIALL5",
};

// Export rows copied from another row when their tag is missing: {tag, row, source row}.
struct ExportCopy {
    std::uint8_t tag;
    int row;
    int from;
};
constexpr ExportCopy kExportCopies[] = {{82, 1, 0}, {83, 3, 2}, {84, 8, 5}, {85, 10, 9}, {86, 15, 2}};

// Port choices that take the legacy choice's bytes when their own tag is missing.
struct PortChoiceFallback {
    std::uint8_t tag;
    ConfigField field;
    ConfigField legacy;
};
constexpr PortChoiceFallback kPortChoiceFallbacks[] = {
    {52, SuiteConfigRecord::portChoiceA, SuiteConfigRecord::portChoiceLegacyA},
    {53, SuiteConfigRecord::portChoiceB, SuiteConfigRecord::portChoiceLegacyB},
    {54, SuiteConfigRecord::portChoiceC, SuiteConfigRecord::portChoiceLegacyC},
};

// Old four-port layout: tags first to first+3 fill rows 0 to 3.
struct OldLayoutRows {
    std::uint8_t firstTag;
    ConfigRows rows;
};
constexpr OldLayoutRows kOldModemLayout[] = {
    {3, SuiteConfigRecord::connectionFlags},
    {7, SuiteConfigRecord::modems},
    {27, SuiteConfigRecord::connectionRowsB},
};
constexpr int kOldLayoutPorts = 4;

void PutNumber(SuiteConfigRecord& r, std::size_t offset, Width width, double value) {
    ConfigField f{offset, 4};
    switch (width) {
        case Width::U8: r.SetU8(f, static_cast<std::uint8_t>(value)); break;
        case Width::I16: r.SetI16(f, static_cast<std::int16_t>(value)); break;
        case Width::I32: r.SetI32(f, static_cast<std::int32_t>(value)); break;
        case Width::F32: r.SetF32(f, static_cast<float>(value)); break;
    }
}

std::size_t Offset(int tag, std::size_t position) {
    return config_layout::Group(tag).offset + position;
}

std::string_view Word(int number) {
    return g_wordTable ? g_wordTable->GetWord(number) : "";
}

RecordRequest Request(std::uint8_t tag, std::span<std::uint8_t> buffer) {
    RecordRequest r;
    r.type = SuiteConfigRecord::kRecordKind;
    r.tag = tag;
    r.data = buffer.data();
    r.elementSize = 1;
    r.elementCount = static_cast<std::int32_t>(buffer.size());
    return r;
}

// Reads a request list from the file; false when the file was refused. `found` is set for
// every tag that filled its node.
bool ReadList(const std::string& path, std::vector<RecordRequest>& nodes, bool (&found)[256]) {
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
    CRecordFile file;
    if (nodes.empty() || file.ReadRecords(path.c_str(), nodes.data()) != 0) return false;
    for (const RecordRequest& n : nodes)
        if (n.bytesRead > 0) found[n.tag] = true;
    return true;
}

}  // namespace

bool SetComposedFolder(SuiteConfigRecord& record, ConfigField field, std::string_view folder,
                       std::string_view subfolder) {
    return record.SetText(field, vt::path::Join(folder, subfolder));
}

void SetConfigDefaults(SuiteConfigRecord& record, const ConfigDefaultsContext& context) {
    record.SetU8(SuiteConfigRecord::dateFormat, static_cast<std::uint8_t>(context.localeDateCode));
    for (const NumberDefault& d : kNumberDefaults)
        for (int i = 0; i < d.count; ++i)
            PutNumber(record, Offset(d.tag, d.position + static_cast<std::size_t>(i) * d.stride), d.width,
                      d.value);
    for (const ZeroDefault& d : kZeroDefaults)
        for (int i = 0; i < d.count; ++i)
            std::memset(
                record.bytes.data() + Offset(d.tag, d.position + static_cast<std::size_t>(i) * d.stride), 0,
                d.size);
    for (const TextDefault& d : kTextDefaults)
        for (int i = 0; i < d.count; ++i)
            record.SetText({Offset(d.tag, d.position + static_cast<std::size_t>(i) * d.stride), d.size},
                           d.text);
    for (const WordDefault& d : kWordDefaults) {
        std::string_view word = Word(d.word);
        record.SetText({Offset(d.tag, d.position), d.size}, word.substr(0, d.maxChars));
    }

    // Folders: the data folder below the working folder, the others below the data folder.
    SetComposedFolder(record, SuiteConfigRecord::dataFolder, context.workingFolder, "DATA");
    const std::string dataFolder(record.Text(SuiteConfigRecord::dataFolder));
    record.SetText(SuiteConfigRecord::secondDataFolder, dataFolder + "2");
    for (const FolderDefault& d : kFolderDefaults)
        SetComposedFolder(record, d.field, dataFolder, d.subfolder);
    for (int row = 0; row < SuiteConfigRecord::exports.rows; ++row) {
        auto rowBytes = record.Span(SuiteConfigRecord::exports.Row(row));
        std::memset(rowBytes.data() + ExportDefinition::folder.size, 0,
                    rowBytes.size() - ExportDefinition::folder.size);
        SetComposedFolder(record, SuiteConfigRecord::exports.At(row, 0, ExportDefinition::folder.size),
                          dataFolder, kExportSubfolders[row]);
    }
    record.SetText(SuiteConfigRecord::unitsFolder, context.workingFolder);
    record.SetI32(InGroup(111, 374, 4), context.loggerNow);
}

int ReadSuiteConfigFile(SuiteConfigRecord& target, const std::string& path, int localeDateCode) {
    // The file is read into a copy: a file that the record reader gives up on part-way leaves
    // the target at its defaults instead of half filled.
    auto copy = std::make_unique<SuiteConfigRecord>(target);
    SuiteConfigRecord& record = *copy;
    bool found[256] = {};
    std::vector<RecordRequest> nodes;
    for (const ConfigGroup& g : kConfigGroups)
        if (g.tag != kExportRowsGroup)
            nodes.push_back(Request(static_cast<std::uint8_t>(g.tag), record.Group(g.tag)));
    for (int row = 0; row < SuiteConfigRecord::exports.rows; ++row)
        nodes.push_back(Request(kExportRowTags[row], record.Span(SuiteConfigRecord::exports.Row(row))));
    // A legacy record and a full one share their row: the one later in the file is read last.
    for (const LegacyExportTag& t : kLegacyExportTags)
        nodes.push_back(Request(
            t.tag, record.Span(SuiteConfigRecord::exports.At(t.row, 0, ExportDefinition::folder.size))));
    if (!ReadList(path, nodes, found)) return 0;
    int loaded = 1;

    // A file of the old four-port layout holds the connection and modem rows under other tags.
    if (!found[36] && !found[37] && !found[38]) {
        nodes.clear();
        for (const OldLayoutRows& old : kOldModemLayout)
            for (int row = 0; row < kOldLayoutPorts; ++row)
                nodes.push_back(
                    Request(static_cast<std::uint8_t>(old.firstTag + row), record.Span(old.rows.Row(row))));
        if (!ReadList(path, nodes, found)) loaded = 0;
        for (int row = 0; row < kOldLayoutPorts; ++row) {
            auto modem = record.Span(SuiteConfigRecord::modems.Row(row));
            modem[ModemDefinition::initText.offset + ModemDefinition::initText.size - 1] = 0;
            modem[ModemDefinition::addLinePrefix] = modem[ModemDefinition::addLinePrefix] == 1 ? 1 : 0;
            modem[ModemDefinition::noEscapeGaps] = modem[ModemDefinition::noEscapeGaps] != 0 ? 1 : 0;
        }
    }

    for (const PortChoiceFallback& f : kPortChoiceFallbacks)
        if (!found[f.tag])
            std::memcpy(record.Span(f.field).data(), record.Span(f.legacy).data(), f.field.size);
    for (const ExportCopy& c : kExportCopies)
        if (!found[c.tag])
            std::memcpy(record.Span(SuiteConfigRecord::exports.Row(c.row)).data(),
                        record.Span(SuiteConfigRecord::exports.Row(c.from)).data(), ExportDefinition::kSize);

    record.SetU8(SuiteConfigRecord::dateFormat, static_cast<std::uint8_t>(localeDateCode));
    if (!found[109]) {
        record.SetI32(InGroup(109, 0, 4), record.U8(InGroup(63, 452, 1)));
        record.SetI32(InGroup(109, 4, 4), record.U8(InGroup(63, 454, 1)));
    }
    if (!found[111])
        SetComposedFolder(record, SuiteConfigRecord::mapsFolder, record.Text(SuiteConfigRecord::dataFolder),
                          "Maps");
    target.bytes = record.bytes;
    return loaded;
}

std::string ConfigFilePath(const std::string& folder) {
    std::string wanted = vt::path::Join(folder, kConfigFileName);
    std::string found = vt::path::FindCaseInsensitive(wanted);
    return found.empty() ? wanted : found;
}
