// Formatting of texts that come from outside the program (the word files) with printf-style
// conversions. The format's conversions are compared with the arguments' types and count
// before anything is formatted; a conversion without a value of its type is a mismatch (values
// that the format leaves unused are not). On a mismatch the format is printed as plain text
// followed by the values, one blank before each. "%n" is never honoured (it counts as a mismatch), and a
// width or precision above 1024 is refused the same way.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vt {

class FormatArg {
public:
    enum class Kind { Integer, Unsigned, Floating, Text };

    template <std::signed_integral T>
    FormatArg(T v) : kind_(Kind::Integer), i_(v) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(bool v) : kind_(Kind::Integer), i_(v ? 1 : 0) {}
    FormatArg(char v) : kind_(Kind::Integer), i_(static_cast<unsigned char>(v)) {}
    FormatArg(double v) : kind_(Kind::Floating), d_(v) {}
    FormatArg(float v) : kind_(Kind::Floating), d_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), s_(v ? v : "") {}
    FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}

    Kind kind() const { return kind_; }
    std::int64_t AsInteger() const { return kind_ == Kind::Unsigned ? static_cast<std::int64_t>(u_) : i_; }
    std::uint64_t AsUnsigned() const { return kind_ == Kind::Unsigned ? u_ : static_cast<std::uint64_t>(i_); }
    double AsFloating() const { return d_; }
    std::string_view AsText() const { return s_; }

private:
    Kind kind_;
    std::int64_t i_ = 0;
    std::uint64_t u_ = 0;
    double d_ = 0.0;
    std::string_view s_;
};

// The format with its conversions filled from `args`, or (on any mismatch) the format as
// plain text followed by the values.
std::string CheckedFormat(std::string_view format, std::initializer_list<FormatArg> args);

// Whether the conversions of `format` fit `args` (the formatted path is taken).
bool FormatFits(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace vt
