// The check of a numeric edit field when it loses the focus (or when its dialog's OK runs):
// the text must be one number with a full stop, within the limits, and not 0 unless allowed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct NumericEditCheck {
    bool accepted = false;
    // With a refused entry and write back asked: the text to put back into the edit (the old
    // value with six decimals).
    std::optional<std::string> writeBack;
    // With a refused entry and a message format or prefix: the error box text.
    std::optional<std::string> message;
};

// Checks the text of a numeric edit. An accepted number is stored into `*value`; a refused one
// leaves it unchanged. The message is prefix + "\n\n" + format (or the format alone), a word
// text filled with the text as read, the lower and the upper limit (checked formatting).
NumericEditCheck CheckNumericText(std::string_view editText, float upper, float lower, bool zeroAllowed,
                                  bool writeBack, float* value, const char* format, const char* prefix);

// A float as "%f" prints it in the C locale (six decimals, full stop).
std::string FormatFixed6(double v);
