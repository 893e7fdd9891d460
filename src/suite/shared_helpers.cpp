#include "suite/shared_helpers.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/services.h"

namespace {

// White space as the C locale knows it; the user's locale plays no part.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Image code runs and the icon of their first code; the codes of a run map to consecutive
// icons. Codes in no run show the default icon.
struct IconRun {
    int first;
    int last;
    int icon;
};

constexpr int kDefaultIcon = 139;

constexpr IconRun kIconRuns[] = {
    {0, 0, 139},     {1, 1, 141},     {2, 2, 140},     {3, 3, 143},     {4, 4, 142},     {5, 6, 144},
    {7, 7, 146},     {8, 22, 147},    {23, 23, 163},   {24, 24, 164},   {25, 25, 162},   {26, 28, 165},
    {29, 29, 241},   {30, 31, 169},   {32, 33, 176},   {34, 34, 146},   {35, 36, 171},   {37, 37, 175},
    {38, 39, 173},   {40, 45, 179},   {46, 46, 186},   {47, 47, 185},   {48, 48, 187},   {49, 49, 188},
    {50, 51, 191},   {52, 52, 195},   {53, 55, 198},   {56, 57, 132},   {58, 58, 201},   {59, 60, 136},
    {61, 61, 189},   {62, 62, 202},   {63, 64, 204},   {65, 66, 208},   {67, 67, 225},   {68, 68, 224},
    {69, 69, 227},   {70, 70, 226},   {71, 71, 230},   {72, 72, 231},   {73, 73, 229},   {74, 75, 234},
    {76, 76, 237},   {77, 77, 236},   {78, 78, 239},   {79, 79, 238},   {80, 80, 240},   {81, 84, 242},
    {101, 101, 268}, {102, 102, 269}, {103, 103, 267}, {105, 106, 270}, {107, 108, 412}, {109, 109, 248},
    {110, 110, 247}, {111, 112, 272}, {113, 113, 277}, {114, 114, 275}, {115, 115, 274}, {116, 116, 276},
    {134, 135, 260}, {136, 136, 248}, {137, 137, 247}, {144, 144, 263}, {145, 145, 262}, {146, 147, 264},
    {153, 153, 156}, {154, 154, 188},
};

}  // namespace

void ShowErrorBox(void* owner, const char* format, ...) {
    std::string text;
    if (format) {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        int n = std::vsnprintf(nullptr, 0, format, args);
        if (n > 0) {
            text.resize(static_cast<std::size_t>(n));
            std::vsnprintf(text.data(), text.size() + 1, format, again);
        }
        va_end(again);
        va_end(args);
    }
    vt::Ui().MessageBox(owner, text, "Error", vt::BoxIcon::Error, vt::BoxButtons::Ok);
}

char* DuplicateString(const char* s) {
    if (!s) return nullptr;
    std::size_t n = std::strlen(s);
    char* copy = new char[n + 1];
    std::memcpy(copy, s, n + 1);
    return copy;
}

const char* GetVersionText() {
    return "V4.84";
}

bool IsValidPhoneNumber(char* text) {
    if (!text) return true;
    char* out = text;
    for (const char* in = text; *in; ++in)
        if (!IsBlank(*in)) *out++ = *in;
    *out = '\0';
    static constexpr char kAllowed[] = "!#*+,-/:;@RW";
    for (const char* p = text; *p; ++p)
        if (!IsDigit(*p) && !std::strchr(kAllowed, *p)) return false;
    return true;
}

char GetDecimalSeparator() {
    // 1.1 printed in fixed notation; the first character that is no digit is the separator.
    // std::to_chars ignores the locale, so this is the full stop whatever the user has set.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, 1.1, std::chars_format::fixed, 6);
    for (const char* p = buf; p < res.ptr; ++p)
        if (!IsDigit(*p)) return *p;
    return ' ';
}

double ParseLocaleNumber(char* text, double fallback, int* error) {
    const char separator = GetDecimalSeparator();
    if (error) *error = 0;
    if (!text) return 0.0;
    std::size_t lead = 0;
    while (IsBlank(text[lead])) ++lead;
    if (lead) std::memmove(text, text + lead, std::strlen(text + lead) + 1);

    bool valid = true;
    char* p = text;
    if (*p == '+' || *p == '-') ++p;
    bool seenSeparator = false;
    for (; *p && !IsBlank(*p); ++p) {
        if (IsDigit(*p)) continue;
        if (*p == separator) {
            *p = '.';
            if (seenSeparator) valid = false;
            seenSeparator = true;
            continue;
        }
        valid = false;
    }
    char* tokenEnd = p;
    for (; *p; ++p)
        if (!IsBlank(*p)) valid = false;
    if (!valid) {
        if (error) *error = 1;
        return fallback + 1.0;
    }
    *tokenEnd = '\0';
    // The token is [sign] digits [. digits]; from_chars reads it without the locale. It takes
    // no '+', and an empty text, a sign alone or a lone separator is 0.
    const char* first = text[0] == '+' ? text + 1 : text;
    double value = 0.0;
    auto res = std::from_chars(first, tokenEnd, value);
    if (res.ec != std::errc()) return 0.0;
    return value;
}

double ParseLocaleNumberF(char* text, float fallback, int* error) {
    return ParseLocaleNumber(text, static_cast<double>(fallback), error);
}

void BusyWait(int seconds, int millis) {
    std::int64_t total = static_cast<std::int64_t>(seconds) * 1000 + millis;
    if (total > 0) vt::Sleeper().SleepMillis(total);
}

int GetTypeIconId(int imageCode) {
    for (const IconRun& run : kIconRuns)
        if (imageCode >= run.first && imageCode <= run.last) return run.icon + (imageCode - run.first);
    return kDefaultIcon;
}
