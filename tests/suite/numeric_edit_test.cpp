/*
 * Checks CheckNumericText, which parses an edit's text and tests it against an upper and a lower
 * limit and the zero rule. An accepted number is stored through the value pointer; a refused one
 * leaves the value as it was and returns write-back text and a message. Every call starts from
 * 12.5, so a refusal shows as that value left unchanged.
 */
#include "suite/numeric_edit.h"

#include <gtest/gtest.h>

namespace {

constexpr float kUpper = 1e8f;
constexpr float kLower = -1e8f;
// The word is filled with the text, then the lower limit, then the upper limit, so these limits
// read -100000000.000000 before 100000000.000000.
constexpr const char* kWord548 = "The value %s must lie between %f and %f.";

TEST(CheckNumericText, AcceptsOrRefusesByParseLimitsAndZero) {
    struct Case {
        const char* legend;
        const char* text;
        float upper;
        float lower;
        bool zeroAllowed;
        bool accepted;
        float stored;  // the value afterwards (starts at 12.5)
    };
    // An empty edit counts as 0, so it is refused both when zero is barred and when 0 lies outside
    // 1 to 10. In the last case only 29 of the 30 characters are read, up to and including the
    // blank, so the trailing 9 is dropped.
    const Case cases[] = {
        {"empty edit is 0, zero allowed", "", kUpper, kLower, true, true, 0.0f},
        {"empty edit is 0, zero refused", "", kUpper, kLower, false, false, 12.5f},
        {"0 outside the limits", "", 10.0f, 1.0f, true, false, 12.5f},
        {"upper limit itself", "10", 10.0f, 1.0f, false, true, 10.0f},
        {"lower limit itself", "1", 10.0f, 1.0f, false, true, 1.0f},
        {"above the upper limit", "10.5", 10.0f, 1.0f, false, false, 12.5f},
        {"blanks and sign", "  -2.5 ", kUpper, kLower, true, true, -2.5f},
        {"comma", "2,5", kUpper, kLower, true, false, 12.5f},
        {"only the first 29 characters are read", "1234567890123456789012345678 9", 1e30f, kLower, true, true,
         1.234567890123456789012345678e27f},
    };
    for (const Case& c : cases) {
        float value = 12.5f;
        NumericEditCheck r =
            CheckNumericText(c.text, c.upper, c.lower, c.zeroAllowed, true, &value, kWord548, nullptr);
        EXPECT_EQ(r.accepted, c.accepted) << c.legend;
        EXPECT_FLOAT_EQ(value, c.stored) << c.legend;
        // With write-back asked for and a format given, a refusal is the only outcome that brings
        // write-back text and a message.
        EXPECT_EQ(r.writeBack.has_value(), !c.accepted) << c.legend;
        EXPECT_EQ(r.message.has_value(), !c.accepted) << c.legend;
    }
}

TEST(CheckNumericText, RefusalWritesBackOldValueAndBuildsTheMessage) {
    float value = 12.5f;
    NumericEditCheck r =
        CheckNumericText(" 1,5", kUpper, kLower, true, true, &value, kWord548, "Upper level");
    EXPECT_FALSE(r.accepted);
    // The write-back is the old 12.5 in six-decimal form, and the prefix comes before the
    // formatted word, separated by a blank line.
    EXPECT_EQ(r.writeBack, "12.500000");
    EXPECT_EQ(r.message,
              "Upper level\n\nThe value 1,5 must lie between -100000000.000000 and 100000000.000000.");

    struct Case {
        const char* legend;
        bool writeBack;
        const char* format;
        const char* prefix;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"format alone, limits left out", false, "%s?", nullptr, "x?"},
        {"prefix without format", false, nullptr, "Level", "Level\n\n"},
        {"neither: no box", false, nullptr, nullptr, std::nullopt},
        // A word whose conversions do not fit the three values is shown as text, not formatted.
        {"word with %n", false, "Bad %n %s", nullptr, "Bad %n %s x -100000000 100000000"},
        {"word with one %d", false, "Bad %d", nullptr, "Bad %d x -100000000 100000000"},
    };
    for (const Case& c : cases) {
        // "x" does not parse, so each call here is refused; with write-back off, no write-back
        // text is built.
        NumericEditCheck rc =
            CheckNumericText("x", kUpper, kLower, true, c.writeBack, &value, c.format, c.prefix);
        EXPECT_EQ(rc.message, c.message) << c.legend;
        EXPECT_FALSE(rc.writeBack.has_value()) << c.legend;
    }
    EXPECT_FLOAT_EQ(value, 12.5f);
}

TEST(FormatFixed6, PrintsSixDecimalsWithFullStop) {
    EXPECT_EQ(FormatFixed6(12.5), "12.500000");
    EXPECT_EQ(FormatFixed6(-0.1f), "-0.100000");
    EXPECT_EQ(FormatFixed6(1e8), "100000000.000000");
}

}  // namespace
