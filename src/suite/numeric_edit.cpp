/*
 * Checks the text of a numeric edit without any GUI. The text is parsed and tested against the
 * limits; an accepted value is stored, and otherwise a write-back text and an error message are
 * prepared for the caller to show.
 */
#include "suite/numeric_edit.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "suite/checked_format.h"
#include "suite/shared_helpers.h"

namespace {
constexpr std::size_t kEditTextMax = 29;  // characters read from the edit
}

std::string FormatFixed6(double v) {
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (res.ec != std::errc()) return "0.000000";
    return std::string(buf, res.ptr);
}

NumericEditCheck CheckNumericText(std::string_view editText, float upper, float lower, bool zeroAllowed,
                                  bool writeBack, float* value, const char* format, const char* prefix) {
    char text[40] = {};
    // At most 29 characters are taken, and the rest of the 40-byte buffer stays zero, so the
    // parser always sees a terminated string.
    std::memcpy(text, editText.data(), std::min(editText.size(), kEditTextMax));
    int error = 0;
    double v = ParseLocaleNumberF(text, upper, &error);

    NumericEditCheck result;
    // 0 is refused only when `zeroAllowed` is false, even if it lies inside the limits.
    if (error == 0 && v >= lower && v <= upper && (v != 0.0 || zeroAllowed)) {
        if (value) *value = static_cast<float>(v);
        result.accepted = true;
        return result;
    }
    // Puts back the value held before the edit, with six decimals; 0.000000 when there is no value
    // pointer.
    if (writeBack) result.writeBack = FormatFixed6(value ? static_cast<double>(*value) : 0.0);
    std::string word;
    if (prefix) {
        word = std::string(prefix) + "\n\n" + (format ? format : "");
    } else if (format) {
        word = format;
    } else {
        // Without a format or prefix there is no message, only the optional write-back.
        return result;
    }
    result.message = vt::CheckedFormat(
        word, {vt::FormatArg(text), static_cast<double>(lower), static_cast<double>(upper)});
    return result;
}
