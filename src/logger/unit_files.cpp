#include "logger/unit_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"

namespace {

// White space as the C locale knows it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The file at `path`, or the one whose name differs from it only in case; empty when there is
// none. A missing units file is the usual case: it is not opened at all, so no open is retried.
std::string Existing(const std::string& path) {
    return vt::path::FindCaseInsensitive(path);
}

// A finite float, or 0 for what a float cannot hold.
float ToFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v)
                                                                                 : 0.0f;
}

// The leading integer of a text (blanks, sign, digits), 0 when there is none or it overflows.
double ReadInteger(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && IsBlank(t[i])) ++i;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::int32_t v = 0;
    const auto res = std::from_chars(t.data() + i, t.data() + t.size(), v);
    if (res.ec != std::errc()) return 0.0;
    return negative ? -static_cast<double>(v) : v;
}

// The leading decimal number of a text, digits and '.' with an optional exponent.
double ReadDecimal(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && IsBlank(t[i])) ++i;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    // Only digits and the point start a number: no "inf", "nan" or hexadecimal.
    if (i >= t.size() || !(IsDigit(t[i]) || t[i] == '.')) return 0.0;
    double v = 0.0;
    const auto res = std::from_chars(t.data() + i, t.data() + t.size(), v, std::chars_format::general);
    if (res.ec != std::errc()) return 0.0;
    return negative ? -v : v;
}

// A field of blank-separated text from `pos` on, cut to `width` characters (the rest of the
// field is passed over). Empty when the text has no further field.
std::string_view NextField(std::string_view line, std::size_t& pos, std::size_t width) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    return line.substr(start, std::min(pos - start, width));
}

// The code field: a signed decimal integer; the next field starts right after its digits.
bool NextCode(std::string_view line, std::size_t& pos, int& code) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    std::size_t i = pos;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    const std::size_t digits = i;
    while (i < line.size() && IsDigit(line[i])) ++i;
    if (i == digits) return false;
    const std::size_t from = line[pos] == '+' ? pos + 1 : pos;
    const auto res = std::from_chars(line.data() + from, line.data() + i, code);
    if (res.ec != std::errc()) return false;
    pos = i;
    return true;
}

// Reads the lines of a text file, each cut to UnitLine::kMaxLine characters (the rest of an
// overlong line is passed over, so that it is never read as a line of its own) and at a NUL.
class UnitTextReader {
public:
    explicit UnitTextReader(std::FILE* f) : f_(f) {}
    bool Next(std::string& line) {
        line.clear();
        bool any = false;
        bool cut = false;
        for (int c; (c = std::fgetc(f_)) != EOF;) {
            any = true;
            if (c == '\n') break;
            if (c == '\0') cut = true;
            if (!cut && line.size() < UnitLine::kMaxLine) line += static_cast<char>(c);
        }
        return any;
    }

private:
    std::FILE* f_;
};

// Word numbers of the quantity names of unit codes.
struct QuantityWords {
    int firstCode;
    int lastCode;
    int firstWord;
};
constexpr QuantityWords kQuantityWords[] = {{1, 19, 60}, {20, 25, 79}, {26, 28, 764}};
constexpr int kUnknownQuantityWord = 86;
constexpr int kFirstStoredQuantity = 101;
constexpr int kLastTextUnitCode = 99;

}  // namespace

std::string SuiteUnitsFolder() {
    return g_suiteConfig != nullptr ? std::string(g_suiteConfig->GetUnitsFolder())
                                    : vt::path::CurrentFolder();
}

CUnitFiles::CUnitFiles() : CUnitFiles(SuiteUnitsFolder()) {}

CUnitFiles::CUnitFiles(std::string_view unitsFolder) : folder_(unitsFolder) {
    for (std::size_t i = 0; i < paths_.size(); ++i) paths_[i] = vt::path::Join(folder_, kFileNames[i]);
}

const std::string& CUnitFiles::GetPath(int kind) const {
    return kind == kUsGallons || kind == kImperialGallons ? paths_[static_cast<std::size_t>(kind)]
                                                          : paths_[0];
}

std::string UnitRecordFileName(std::string_view unitsFolder, int code) {
    char name[32];
    std::snprintf(name, sizeof name, "S%04d001.SOR", code);
    return vt::path::Join(unitsFolder, name);
}

float ParseUnitNumber(std::string_view text) {
    std::string t(text);
    if (const std::size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
    if (t.find('.') == std::string::npos) return ToFloat(ReadInteger(t));
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (t.empty()) return 0.0f;
    if (t.back() == '.') {
        t.pop_back();
        return ToFloat(ReadInteger(t));
    }
    return ToFloat(ReadDecimal(t));
}

bool UnitLine::Parse(std::string_view line) {
    std::size_t pos = 0;
    const std::string_view nameField = NextField(line, pos, ChannelUnits::kNameSize - 1);
    const std::string_view factorField = NextField(line, pos, kMaxNumberText);
    if (nameField.empty() || factorField.empty() || !NextCode(line, pos, code)) return false;
    const std::string_view offsetField = NextField(line, pos, kMaxNumberText);
    name.assign(nameField);
    std::replace(name.begin(), name.end(), '_', ' ');
    factor = ParseUnitNumber(factorField);
    offset = offsetField.empty() ? 0.0f : ParseUnitNumber(offsetField);
    return true;
}

ChannelUnits UnitLine::ToUnits() const {
    ChannelUnits u;
    u.SetName(name);
    u.SetFactor(factor);
    u.SetOffset(offset);
    return u;
}

void LoadChannelUnits(int code, const std::string& unitsFilePath, std::string_view unitsFolder,
                      ChannelUnits& units, UnitExtraRecord& extra) {
    namespace ur = unit_record;
    units = ChannelUnits::Engineering();
    extra = UnitExtraRecord{};
    ChannelUnits base = units;

    const std::string recordFile = Existing(UnitRecordFileName(unitsFolder, code));
    const auto size = [](std::size_t n) { return static_cast<std::int32_t>(n); };
    RecordRequest extraRequest{ur::kType, ur::kExtra, extra.bytes.data(), 1, size(UnitExtraRecord::kSize),
                               0,         nullptr};
    RecordRequest baseRequest{ur::kType, ur::kBaseUnits, base.bytes.data(), 1, size(ChannelUnits::kSize),
                              0,         &extraRequest};
    RecordRequest displayRequest{
        ur::kType, ur::kDisplayUnits, units.bytes.data(), 1, size(ChannelUnits::kSize), 0, &baseRequest};
    CRecordFile records;
    if (!recordFile.empty()) records.ReadRecords(recordFile.c_str(), &displayRequest);
    const bool displayRead = displayRequest.bytesRead > 0;
    bool haveBase = baseRequest.bytesRead > 0;

    bool done = false;
    CRetryFile text;
    const std::string textFile = Existing(unitsFilePath);
    if (code >= 0 && code <= kLastTextUnitCode && !textFile.empty() &&
        text.Open(textFile.c_str(), CRetryFile::modeRead | CRetryFile::typeText)) {
        UnitTextReader reader(text.Stream());
        bool firstLine = true;
        UnitLine u;
        for (std::string line; !done && reader.Next(line);) {
            if (!u.Parse(line) || u.code != code) continue;
            if (!displayRead) {
                units = u.ToUnits();
                done = true;
            } else if (firstLine) {
                base = u.ToUnits();
                haveBase = true;
                firstLine = false;
            } else {
                done = u.factor == units.Factor() && units.Offset() == 0.0f && u.name == units.Name();
            }
        }
        text.Close();
    }
    if (done || !haveBase) return;
    // Display units stand when the record file keeps base units of the same name.
    const std::string key(units.Name());
    if (!displayRead || !records.HasRecordWithKey(recordFile.c_str(), ur::kType, ur::kBaseUnits, key.c_str(),
                                                  1, size(key.size() + 1), size(ChannelUnits::kSize)))
        units = base;
}

void LoadChannelUnits(int code, const std::string& unitsFilePath, ChannelUnits& units,
                      UnitExtraRecord& extra) {
    LoadChannelUnits(code, unitsFilePath, SuiteUnitsFolder(), units, extra);
}

std::string GetQuantityName(int code, std::string_view unitsFolder) {
    for (const QuantityWords& q : kQuantityWords)
        if (code >= q.firstCode && code <= q.lastCode) return WordText(q.firstWord + code - q.firstCode);
    if (code >= kFirstStoredQuantity) {
        namespace ur = unit_record;
        std::array<std::uint8_t, ur::kQuantityNameSize> name{};
        const std::string file = Existing(UnitRecordFileName(unitsFolder, code));
        CRecordFile records;
        if (!file.empty() && records.ReadRecord(file.c_str(), ur::kType, ur::kQuantityName, name.data(), 1,
                                                static_cast<std::int32_t>(name.size()), 1) > 0)
            return std::string(vt::le::Text(name, 0, ur::kQuantityNameLength));
    }
    return WordText(kUnknownQuantityWord);
}

std::string GetQuantityName(int code) {
    return GetQuantityName(code, SuiteUnitsFolder());
}
