/*
 * Loads and keeps the suite configuration: a byte record filled from the configuration file, the
 * serial-port labels, and the logger database's version and site-id lengths. Load runs a fixed
 * sequence: daylight-saving rows, port labels, defaults, file read, repair of zero or out-of-range
 * values, data-folder composition when its flag is 1, database check, Farsi dates, then server
 * rows. The getters read the record after that. GetDstOffset uses the daylight-saving rows copied
 * in by Load and the rule flags read from the file. Free functions map a locale's short date to
 * one of six format codes.
 */
#include "suite/suite_config.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/path.h"
#include "sharedfiles/record_file.h"
#include "suite/config_file.h"
#include "suite/date_formatter.h"
#include "suite/dst_table.h"
#include "suite/farsi_dates.h"
#include "suite/record_store.h"
#include "suite/site_id_codec.h"

CSuiteConfig* g_suiteConfig = nullptr;

namespace {

// List position of each logger type code in the 104-byte type list.
struct TypeListPosition {
    std::uint8_t type;
    std::uint8_t position;
};
// Positions run from 0 to 66, so a lookup stays inside the 104-byte list; a type code absent here
// is treated as not listed.
constexpr TypeListPosition kTypeListPositions[] = {
    {1, 8},    {2, 9},    {3, 13},   {4, 5},    {5, 6},    {6, 7},    {7, 3},    {8, 2},    {9, 4},
    {10, 50},  {11, 51},  {12, 52},  {13, 53},  {14, 65},  {15, 66},  {48, 10},  {49, 0},   {50, 14},
    {51, 11},  {52, 12},  {53, 1},   {55, 24},  {56, 25},  {57, 26},  {58, 30},  {60, 35},  {61, 36},
    {62, 37},  {63, 38},  {64, 40},  {65, 41},  {66, 42},  {67, 44},  {68, 45},  {69, 46},  {70, 48},
    {71, 47},  {72, 49},  {73, 64},  {75, 27},  {77, 28},  {79, 29},  {81, 32},  {82, 39},  {83, 43},
    {84, 54},  {96, 18},  {97, 19},  {98, 20},  {99, 21},  {112, 22}, {113, 33}, {128, 23}, {144, 16},
    {145, 17}, {146, 15}, {147, 34}, {160, 55}, {161, 56}, {162, 57}, {163, 58}, {164, 59}, {165, 60},
    {166, 61}, {167, 62}, {168, 63},
};

// strftime patterns of the date-format codes 0 to 5; any other code reads as code 3.
constexpr const char* kDateFormatStrings[] = {"%d/%m/%y", "%m/%d/%y", "%y/%m/%d",
                                              "%d/%m/%Y", "%m/%d/%Y", "%Y/%m/%d"};
// Index into kDateFormatStrings, "%d/%m/%Y", used whenever a code or a locale date cannot be read.
constexpr int kDefaultDateFormatCode = 3;

constexpr int kDstRowsCopied = CDstTable::kUsedEntries;
// Added to the start of each rule's day, so a change takes effect one hour after that day begins,
// not at its start.
constexpr std::int64_t kDstChangeHour = 3600;

// Values that a file may leave at 0 and that then take their working value (a uint8 below 1
// is a uint8 of 0). Other values, negative ones included, are the file's.
struct ZeroRepair {
    ConfigField field;
    bool isInt32;
    std::int32_t value;
};
// InGroup throws during constant evaluation when a field leaves its group, so a bad entry here
// fails to compile rather than writing outside the group.
constexpr ZeroRepair kZeroRepairs[] = {
    {InGroup(26, 10, 1), false, 3},
    {SuiteConfigRecord::carrierWaitSecondsKind17, true, 90},
    {InGroup(99, 492, 4), true, 21},
};

// Letters and digits stay; every other character of a composed folder part becomes '_'.
std::string LettersAndDigits(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // Only ASCII letters and digits are kept; spaces, dots, slashes and bytes above 127 all
        // become '_', so "North Zone" gives "North_Zone" and this part cannot add a folder level.
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) c = '_';
    }
    return out;
}

}  // namespace

// Only the working folder is given; the sysfs root is left to ComPortSources' own default.
CSuiteConfig::CSuiteConfig() : CSuiteConfig(ComPortSources{vt::path::CurrentFolder()}) {}

// The record starts with every byte 0, which is what the first Load's call to GetLoggerNow reads.
CSuiteConfig::CSuiteConfig(ComPortSources sources)
    : record_(std::make_unique<SuiteConfigRecord>()),
      workingFolder_(std::move(sources.workingFolder)),
      sysfsRoot_(std::move(sources.sysfsRoot)) {}

CSuiteConfig::~CSuiteConfig() {
    ReleaseFarsiDateTable();
}

int CSuiteConfig::Load(const char* folder) {
    // The daylight-saving rows come first because GetLoggerNow, evaluated below as an argument for
    // the defaults, may read them through GetDstOffset.
    CopyDstRows();

    // Labels are rebuilt on each Load, so a second Load does not append to the first list.
    portLabels_.clear();
    {
        // The port list lives only for this block; its labels are copied into portLabels_ before
        // it is destroyed.
        CComPortList list(kPortCount, ComPortSources{workingFolder_, sysfsRoot_});
        int count = 0;
        const std::string* labels = list.GetLabels(&count);
        portLabels_.assign(labels, labels + count);
    }

    // Both arguments are evaluated before the defaults are set, so "now" comes from the record as
    // it stands: on the first Load every byte is 0, which gives the fixed clock offset of 0.
    SetConfigDefaults(*record_, {workingFolder_, GetLocaleDateFormatCode(), GetLoggerNow(nullptr)});
    loaded_ = static_cast<std::uint8_t>(ReadConfigFile(folder));
    // Zero values are repaired before anything below reads them.
    RepairAfterRead();
    // Composition precedes the database check, which opens the store in the data folder this may
    // just have replaced.
    if (record_->U8(SuiteConfigRecord::composeDataFolder) == 1) ComposeDataFolder();
    databaseOk_ = CheckDatabaseVersion(nullptr) ? 1 : 0;

    // Any value other than 1 turns Farsi dates off and frees their table.
    if (record_->U8(SuiteConfigRecord::farsiDates) == 1) {
        EnableFarsiDates();
    } else {
        DisableFarsiDates();
        ReleaseFarsiDateTable();
    }
    RepairServerRows();
    // The flag from ReadConfigFile; the repairs do not change it.
    return loaded_;
}

void CSuiteConfig::CopyDstRows() {
    CDstTable table;
    SuiteConfigRecord& r = *record_;
    // Row 0 is cleared whole; in each copied row only the four int16 fields are then written, so
    // the other bytes of later rows keep their values.
    auto first = r.Span(SuiteConfigRecord::dstTable.Row(0));
    std::memset(first.data(), 0, first.size());
    for (int row = 0; row < kDstRowsCopied; ++row) {
        const DstChange& change = table[row];
        const ConfigRows& rows = SuiteConfigRecord::dstTable;
        r.SetI16(rows.At(row, DstRuleRow::day, 2), static_cast<std::int16_t>(change.day));
        r.SetI16(rows.At(row, DstRuleRow::month, 2), static_cast<std::int16_t>(change.month));
        r.SetI16(rows.At(row, DstRuleRow::year, 2), static_cast<std::int16_t>(change.year));
        r.SetI16(rows.At(row, DstRuleRow::minutes, 2), static_cast<std::int16_t>(change.minutes));
    }
}

int CSuiteConfig::ReadConfigFile(const char* folder) {
    std::string path;
    // The file is looked for in `folder`, then in the working folder; when neither exists the bare
    // kConfigFileName is passed, relative to the process's current folder.
    if (folder && vt::path::Exists(ConfigFilePath(folder)))
        path = ConfigFilePath(folder);
    else if (vt::path::Exists(ConfigFilePath(workingFolder_)))
        path = ConfigFilePath(workingFolder_);
    else
        path = kConfigFileName;
    // The locale's date-format code goes to the reader, and its result is narrowed to a byte.
    loaded_ = static_cast<std::uint8_t>(ReadSuiteConfigFile(*record_, path, GetLocaleDateFormatCode()));
    return loaded_;
}

void CSuiteConfig::RepairAfterRead() {
    SuiteConfigRecord& r = *record_;
    for (const ZeroRepair& m : kZeroRepairs) {
        // A uint8 is widened, so 0 is the only value repaired; negative int32 values stay.
        std::int32_t v = m.isInt32 ? r.I32(m.field) : r.U8(m.field);
        if (v != 0) continue;
        if (m.isInt32)
            r.SetI32(m.field, m.value);
        else
            r.SetU8(m.field, static_cast<std::uint8_t>(m.value));
    }
    // In Load this runs before ComposeDataFolder, so the copy holds the data folder as the file
    // gave it.
    r.SetText(SuiteConfigRecord::dataFolderCopy, r.Text(SuiteConfigRecord::dataFolder));
    // Group 105 is exactly 32 rows of 376 bytes; in each row an int32 at position 356 that is 0
    // becomes 21.
    const ConfigRows rows105 = RowsInGroup(105, 0, 376, 32);
    for (int row = 0; row < rows105.rows; ++row)
        if (r.I32(rows105.At(row, 356, 4)) == 0) r.SetI32(rows105.At(row, 356, 4), 21);
}

void CSuiteConfig::ComposeDataFolder() {
    // With working folder "/srv" and parts "North Zone", "east/" and "pumps", the result is
    // "/srv/North_Zone/east/pumps": parts 2 and 3 are joined without a separator and are not
    // cleaned.
    SuiteConfigRecord& r = *record_;
    // The parts are put together as they stand: a second part that begins with '/' does not
    // replace the folders before it.
    std::string folder = workingFolder_ + '/' + LettersAndDigits(r.Text(SuiteConfigRecord::dataFolderPart1)) +
                         '/' + std::string(r.Text(SuiteConfigRecord::dataFolderPart2)) +
                         std::string(r.Text(SuiteConfigRecord::dataFolderPart3));
    // A composed folder that does not fit the field is refused; the old data folder stands.
    r.SetText(SuiteConfigRecord::dataFolder, folder);
}

void CSuiteConfig::RepairServerRows() {
    SuiteConfigRecord& r = *record_;
    const ConfigRows& servers = SuiteConfigRecord::servers;
    auto proxy0 = r.Span(servers.At(0, ServerDefinition::proxy.offset, ServerDefinition::proxy.size));
    // The mode byte is read signed, so 255 reads as -1 and, like 3, is reset to 0 (none).
    auto mode = static_cast<std::int8_t>(proxy0[ProxySettings::mode]);
    if (mode < 0 || mode > 2) proxy0[ProxySettings::mode] = 0;
    // Each later row gets a copy of row 0's proxy block, so all servers share one proxy after
    // Load.
    for (int row = 1; row < servers.rows; ++row)
        std::memcpy(
            r.Span(servers.At(row, ServerDefinition::proxy.offset, ServerDefinition::proxy.size)).data(),
            proxy0.data(), proxy0.size());
    for (int row = 0; row < servers.rows; ++row) {
        ConfigField url = servers.At(row, ServerDefinition::url.offset, ServerDefinition::url.size);
        // Only rows whose URL contains the retired host and whose first connection-flag byte is 0
        // are pointed at kSuiteServiceUrl.
        bool retired = r.Text(url).find(kRetiredServiceHost) != std::string_view::npos;
        if (retired && r.U8(SuiteConfigRecord::connectionFlags.Row(row)) == 0)
            r.SetText(url, kSuiteServiceUrl);
    }
}

bool CSuiteConfig::SaveLogonPath(const char* path, const char* folder) {
    std::string_view wanted = path ? std::string_view(path) : std::string_view(workingFolder_);
    std::string where = folder ? std::string(folder) : workingFolder_;
    SuiteConfigRecord& r = *record_;
    // An equal path counts as saved and the file is not written.
    if (wanted == r.Text(SuiteConfigRecord::logonPath)) return true;
    const std::span<std::uint8_t> field = r.Span(SuiteConfigRecord::logonPath);
    // The whole field is copied, bytes after the NUL too, so a failed write can restore it
    // exactly.
    const std::vector<std::uint8_t> stored(field.begin(), field.end());
    // A path longer than its field would name another folder once cut: it is refused.
    if (!r.SetText(SuiteConfigRecord::logonPath, wanted)) return false;

    // One record of the record's kind with tag 40, the group that holds logonPath, carries all 258
    // bytes of the field; WriteRecordList must answer 1 for success.
    RecordRequest node;
    node.type = SuiteConfigRecord::kRecordKind;
    node.tag = 40;
    node.data = r.Span(SuiteConfigRecord::logonPath).data();
    node.elementSize = 1;
    node.elementCount = static_cast<std::int32_t>(SuiteConfigRecord::logonPath.size);
    CRecordFile file;
    if (file.WriteRecordList(ConfigFilePath(where).c_str(), &node, 1) == 1) return true;
    // The file keeps the old path, and so does the record, so that the next save tries again.
    std::copy(stored.begin(), stored.end(), field.begin());
    return false;
}

bool CSuiteConfig::CheckDatabaseVersion(void*) {
    std::string dataFolder(GetDataFolder());
    std::int32_t version = -1;
    std::int32_t current = kSupportedVersion;
    // Starting values, kept unless ReadIndexHeader replaces them: version -1 fails the check, and
    // 4 and 3 match the members' own defaults.
    std::uint8_t zone = 4;
    std::uint8_t location = 3;
    {
        // The store is destroyed at the end of this block, before the results are kept.
        CRecordStore store(dataFolder.c_str(), GetLoggerDbName(), false, false);
        store.ReadIndexHeader(&version, &current, &zone, &location, 0);
    }
    storeVersion_ = version;
    supportedVersion_ = current;
    zoneIdLength_ = zone;
    locationIdLength_ = location;
    // -1 fails; 0 to 310 pass.
    return version >= 0 && version <= kSupportedVersion;
}

std::string_view CSuiteConfig::GetDataFolder() const {
    return record_->Text(SuiteConfigRecord::dataFolder);
}

std::string_view CSuiteConfig::GetSecondDataFolder() const {
    return record_->Text(SuiteConfigRecord::secondDataFolder);
}

std::string_view CSuiteConfig::GetUnitsFolder() const {
    std::string_view units = record_->Text(SuiteConfigRecord::unitsFolder);
    // An empty field means the working folder.
    return units.empty() ? std::string_view(workingFolder_) : units;
}

std::span<const std::uint8_t> CSuiteConfig::GetProxySettings(int) const {
    return record_->Span(
        SuiteConfigRecord::servers.At(0, ServerDefinition::proxy.offset, ServerDefinition::proxy.size));
}

std::string CSuiteConfig::GetPortLabel(int portIndex) const {
    if (portIndex >= 0 && static_cast<std::size_t>(portIndex) < portLabels_.size())
        return portLabels_[static_cast<std::size_t>(portIndex)];
    // An index out of range, such as 40 or -1, gives "COM41" or "COM0".
    return "COM" + std::to_string(portIndex + 1);
}

const char* CSuiteConfig::GetDateFormatString() const {
    unsigned code = record_->U8(SuiteConfigRecord::dateFormat);
    // Code 7, for example, falls back to code 3, "%d/%m/%Y".
    return kDateFormatStrings[code < std::size(kDateFormatStrings) ? code : kDefaultDateFormatCode];
}

bool CSuiteConfig::UsesZones() const {
    return record_->U8(SuiteConfigRecord::locationsOnly) == 0;
}

double CSuiteConfig::GetDefaultPipeSize() const {
    std::uint8_t units = record_->U8(SuiteConfigRecord::units);
    // Codes 1 and 2 give 4.0; any other code, 0 included, gives 100.0.
    return units == 1 || units == 2 ? 4.0 : 100.0;
}

std::uint8_t CSuiteConfig::IsLoggerTypeListed(int loggerType, const std::uint8_t* typeList) const {
    for (const TypeListPosition& p : kTypeListPositions)
        if (p.type == loggerType) return typeList ? typeList[p.position] : 0;
    return 0;
}

std::int32_t CSuiteConfig::GetNow(LoggerTime* out, std::int32_t offsetSeconds) const {
    return static_cast<std::int32_t>(LocalLoggerSeconds(offsetSeconds, out));
}

std::int32_t CSuiteConfig::GetDstOffset() const {
    const SuiteConfigRecord& r = *record_;
    // With the rules off, the file's fixed offset is used as it stands.
    if (r.U8(SuiteConfigRecord::dstRulesOn) == 0) return r.I32(SuiteConfigRecord::fixedClockOffset);
    const std::int64_t now = GetNow(nullptr, 0);
    const ConfigRows& rows = SuiteConfigRecord::dstTable;
    auto dayStart = [&](int row) {
        return CDateFormatter::DateToSeconds(r.I16(rows.At(row, DstRuleRow::year, 2)),
                                             r.I16(rows.At(row, DstRuleRow::month, 2)),
                                             r.I16(rows.At(row, DstRuleRow::day, 2)));
    };
    std::int32_t offset = 0;
    // Row k's window runs from one hour after the start of its day to one hour after the start of
    // row k+1's day, so the last row opens none. The loop does not stop at a match, so a later
    // matching row wins. Minutes of 60 give -3600.
    for (int k = 0; k + 1 < kDstRowsCopied; ++k) {
        std::int64_t start = dayStart(k);
        std::int64_t end = dayStart(k + 1);
        if (start + kDstChangeHour <= now && now < end + kDstChangeHour)
            offset = -60 * r.I16(rows.At(k, DstRuleRow::minutes, 2));
    }
    return offset;
}

std::int32_t CSuiteConfig::GetLoggerNow(LoggerTime* out) const {
    // A nonzero loggerClockIsLocal byte means no offset at all.
    return GetNow(out, record_->U8(SuiteConfigRecord::loggerClockIsLocal) ? 0 : GetDstOffset());
}

int DateFormatCodeFromText(std::string_view date) {
    // The 30 October 2011 date gives three distinct digit pairs whose positions show the order.
    // For "10/30/2011" month is at 0, day at 3 and "11" inside the year, giving 4, "%m/%d/%Y".
    const std::size_t month = date.find("10");
    const std::size_t day = date.find("30");
    const std::size_t shortYear = date.find("11");
    const bool longYear = date.find("2011") != std::string_view::npos;
    if (month == std::string_view::npos || day == std::string_view::npos) return kDefaultDateFormatCode;
    if (month < day) {
        const std::size_t year = shortYear != std::string_view::npos ? shortYear : date.find("2011");
        // "2011/10/30" finds month at 5, day at 8 and "11" at 2; day is not before year, so it
        // answers 5, "%Y/%m/%d".
        if (day < year) return longYear ? 4 : 1;
        return longYear ? 5 : 2;
    }
    // Day before month is read as day-month-year, wherever the year stands.
    return longYear ? 3 : 0;
}

int DateFormatCodeFromPattern(const char* pattern) {
    std::tm day{};
    day.tm_year = 2011 - 1900;
    // tm months count from 0, so 9 is October.
    day.tm_mon = 9;
    day.tm_mday = 30;
    day.tm_wday = 0;
    char text[50] = {};
    // A null pattern, or output that is empty or too long for 50 bytes, gives 3.
    if (!pattern || std::strftime(text, sizeof text, pattern, &day) == 0) return kDefaultDateFormatCode;
    return DateFormatCodeFromText(text);
}

int GetLocaleDateFormatCode() {
    // The user's LC_TIME from the environment, without changing the process's locale.
    locale_t user = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    // If the environment's locale cannot be made, the answer is 3.
    if (!user) return kDefaultDateFormatCode;
    std::tm day{};
    day.tm_year = 2011 - 1900;
    day.tm_mon = 9;
    day.tm_mday = 30;
    char text[50] = {};
    // D_FMT is the locale's short date pattern; the pattern belongs to `user`, so it is used
    // before freelocale.
    std::size_t n = ::strftime_l(text, sizeof text, ::nl_langinfo_l(D_FMT, user), &day, user);
    ::freelocale(user);
    return n == 0 ? kDefaultDateFormatCode : DateFormatCodeFromText(text);
}

const char* GetAllUsersFolderName() {
    return "allusers";
}
