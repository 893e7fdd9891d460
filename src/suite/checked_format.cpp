#include "suite/checked_format.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace vt {

namespace {

constexpr int kMaxWidth = 1024;

// What a conversion consumes.
enum class Needs { Integer, Floating, Text };

struct Piece {
    bool literal;        // true: text copied as is
    std::string text;    // literal text, or the conversion's flags as written
    int width = -1;      // -1: none; -2: from an argument
    int precision = -1;  // -1: none; -2: from an argument
    char conversion = 0;
};

bool IsIntegerConversion(char c) {
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'c';
}
bool IsFloatConversion(char c) {
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
}

// Reads a run of digits as a bounded number; false when it exceeds the limit.
bool ReadNumber(std::string_view f, std::size_t& i, int& out) {
    std::size_t start = i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
    auto res = std::from_chars(f.data() + start, f.data() + i, out);
    return res.ec == std::errc() && out <= kMaxWidth;
}

// Splits a format into literal text and conversions; false for a conversion that cannot be
// honoured (unknown, %n, wide texts, pointers, over-long widths, a lone '%' at the end).
bool Parse(std::string_view f, std::vector<Piece>& pieces) {
    std::string lit;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i++];
        if (c != '%') {
            lit += c;
            continue;
        }
        if (i < f.size() && f[i] == '%') {
            lit += '%';
            ++i;
            continue;
        }
        if (!lit.empty()) {
            pieces.push_back({true, std::move(lit)});
            lit.clear();
        }
        Piece p{false, {}};
        while (i < f.size() && (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0'))
            p.text += f[i++];
        if (i < f.size() && f[i] == '*') {
            p.width = -2;
            ++i;
        } else if (i < f.size() && f[i] >= '1' && f[i] <= '9') {
            if (!ReadNumber(f, i, p.width)) return false;
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (i < f.size() && f[i] == '*') {
                p.precision = -2;
                ++i;
            } else {
                p.precision = 0;
                if (i < f.size() && f[i] >= '0' && f[i] <= '9' && !ReadNumber(f, i, p.precision))
                    return false;
            }
        }
        // Length modifiers change nothing here: every value is passed at full width.
        while (i < f.size() && (f[i] == 'h' || f[i] == 'l' || f[i] == 'L' || f[i] == 'q' || f[i] == 'j' ||
                                f[i] == 'z' || f[i] == 't')) {
            if (f[i] == 'l' && i + 1 < f.size() && (f[i + 1] == 'c' || f[i + 1] == 's'))
                return false;  // wide
            ++i;
        }
        if (f.substr(i, 3) == "I64" || f.substr(i, 3) == "I32") i += 3;
        if (i >= f.size()) return false;
        p.conversion = f[i++];
        if (!IsIntegerConversion(p.conversion) && !IsFloatConversion(p.conversion) && p.conversion != 's')
            return false;  // %n, %p, %S, %C and anything unknown
        pieces.push_back(std::move(p));
    }
    if (!lit.empty()) pieces.push_back({true, std::move(lit)});
    return true;
}

bool Fits(FormatArg::Kind kind, Needs needs) {
    switch (needs) {
        case Needs::Integer: return kind == FormatArg::Kind::Integer || kind == FormatArg::Kind::Unsigned;
        case Needs::Floating: return kind == FormatArg::Kind::Floating;
        case Needs::Text: return kind == FormatArg::Kind::Text;
    }
    return false;
}

bool Check(const std::vector<Piece>& pieces, std::initializer_list<FormatArg> args) {
    auto next = args.begin();
    auto take = [&](Needs needs) { return next != args.end() && Fits((next++)->kind(), needs); };
    for (const Piece& p : pieces) {
        if (p.literal) continue;
        if (p.width == -2 && !take(Needs::Integer)) return false;
        if (p.precision == -2 && !take(Needs::Integer)) return false;
        Needs needs = IsIntegerConversion(p.conversion) ? Needs::Integer
                      : IsFloatConversion(p.conversion) ? Needs::Floating
                                                        : Needs::Text;
        if (!take(needs)) return false;
    }
    // Values that the word leaves unused are harmless (a translation may omit one).
    return true;
}

template <typename... T>
void Append(std::string& out, const std::string& spec, T... values) {
    int n = std::snprintf(nullptr, 0, spec.c_str(), values...);
    if (n <= 0) return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), spec.c_str(), values...);
    out.replace(at, static_cast<std::size_t>(n), buf.data(), static_cast<std::size_t>(n));
}

// A width or precision taken from an argument, bounded like a written one.
int Bounded(std::int64_t v) {
    return v > kMaxWidth ? kMaxWidth : (v < -kMaxWidth ? -kMaxWidth : static_cast<int>(v));
}

std::string Render(const std::vector<Piece>& pieces, std::initializer_list<FormatArg> args) {
    std::string out;
    auto next = args.begin();
    for (const Piece& p : pieces) {
        if (p.literal) {
            out += p.text;
            continue;
        }
        // The conversion is rebuilt from checked parts, the length fixed to the value's width;
        // width and precision are always passed as arguments.
        const bool hasWidth = p.width != -1;
        const bool hasPrecision = p.precision != -1;
        const int width = p.width == -2 ? Bounded((next++)->AsInteger()) : p.width;
        const int precision = p.precision == -2 ? Bounded((next++)->AsInteger()) : p.precision;
        std::string spec = "%" + p.text + (hasWidth ? "*" : "") + (hasPrecision ? ".*" : "");
        const FormatArg& a = *next++;
        auto emit = [&](const std::string& s, auto value) {
            if (hasWidth && hasPrecision)
                Append(out, s, width, precision, value);
            else if (hasWidth)
                Append(out, s, width, value);
            else if (hasPrecision)
                Append(out, s, precision, value);
            else
                Append(out, s, value);
        };
        const char conv = p.conversion;
        if (conv == 's') {
            std::string text(a.AsText());
            emit(spec + "s", text.c_str());
        } else if (IsFloatConversion(conv)) {
            emit(spec + conv, a.AsFloating());
        } else if (conv == 'c') {
            emit(spec + "c", static_cast<int>(static_cast<unsigned char>(a.AsInteger())));
        } else if (conv == 'd' || conv == 'i') {
            emit(spec + "lld", static_cast<long long>(a.AsInteger()));
        } else {
            emit(spec + "ll" + conv, static_cast<unsigned long long>(a.AsUnsigned()));
        }
    }
    return out;
}

// The shortest text that reads back as the same double, with a full stop.
std::string ShortestText(double v) {
    char buf[64];
    const double mag = v < 0 ? -v : v;
    const bool fixed = mag == 0.0 || (mag >= 1e-6 && mag < 1e15);
    auto res = fixed ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("?");
}

std::string Plain(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out(format);
    for (const FormatArg& a : args) {
        out += ' ';
        switch (a.kind()) {
            case FormatArg::Kind::Integer: out += std::to_string(a.AsInteger()); break;
            case FormatArg::Kind::Unsigned: out += std::to_string(a.AsUnsigned()); break;
            case FormatArg::Kind::Floating: out += ShortestText(a.AsFloating()); break;
            case FormatArg::Kind::Text: out += a.AsText(); break;
        }
    }
    return out;
}

}  // namespace

bool FormatFits(std::string_view format, std::initializer_list<FormatArg> args) {
    std::vector<Piece> pieces;
    return Parse(format, pieces) && Check(pieces, args);
}

std::string CheckedFormat(std::string_view format, std::initializer_list<FormatArg> args) {
    std::vector<Piece> pieces;
    if (!Parse(format, pieces) || !Check(pieces, args)) return Plain(format, args);
    return Render(pieces, args);
}

}  // namespace vt
