/*
 * Exercises CheckedFormat, which fills a printf-style pattern from a braced list of mixed values,
 * and FormatFits, which tells whether a pattern and its values match. When every conversion fits
 * its value, the text is what printf would give. When any conversion does not fit, the expected
 * result is the pattern as written, followed by each value in turn after a space. Floats then
 * appear in short form, such as 1.5 or 1.
 */
#include "suite/checked_format.h"

#include <gtest/gtest.h>

namespace {

using vt::CheckedFormat;

// The cases carry worked numbers. %05.1f pads 2.25 with zeros to five characters, giving 002.2.
// %*.*s takes width 5 and precision 2 from the values, so abcdef is cut to ab and padded to five.
// %.f rounds 2.6 to 3. Values past the last conversion are left out when every conversion fits.
TEST(CheckedFormat, FormatsWhenConversionsFitTheArguments) {
    struct Case {
        const char* legend;
        std::string got;
        const char* expected;
    };
    const Case cases[] = {
        {"text and numbers", CheckedFormat("Value %s not in %f to %f", {"1,5", -1e8, 1e8}),
         "Value 1,5 not in -100000000.000000 to 100000000.000000"},
        {"integers of any width",
         CheckedFormat("%d/%ld/%lu/%I64d/%hd", {1, 2L, 3UL, std::int64_t{-4}, short{5}}), "1/2/3/-4/5"},
        {"flags, width and precision", CheckedFormat("[%-4s|%05.1f|%+d|%x|%03X]", {"ab", 2.25, 7, 255u, 10}),
         "[ab  |002.2|+7|ff|00A]"},
        {"star width and precision", CheckedFormat("[%*.*s]", {5, 2, "abcdef"}), "[   ab]"},
        {"percent sign", CheckedFormat("100%% of %d", {3}), "100% of 3"},
        {"character", CheckedFormat("<%c>", {'A'}), "<A>"},
        {"no conversions", CheckedFormat("plain", {}), "plain"},
        {"precision without digits", CheckedFormat("%.f", {2.6}), "3"},
        {"values the word leaves unused", CheckedFormat("%s only", {"a", 1.5, 2}), "a only"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.legend;
}

// Each case falls back to the verbatim pattern: a mistyped or missing value, %n, %p, wide text, an
// oversized width or an unknown letter. A lone % at the end with no values leaves just the
// pattern, since there is nothing to append.
TEST(CheckedFormat, MismatchPrintsTheWordAsTextFollowedByTheValues) {
    struct Case {
        const char* legend;
        std::string got;
        const char* expected;
    };
    const Case cases[] = {
        {"number where text is due", CheckedFormat("Value %s", {12}), "Value %s 12"},
        {"text where number is due", CheckedFormat("Port %d", {"COM1"}), "Port %d COM1"},
        {"too few arguments", CheckedFormat("%s %s %s %s", {"a", "b"}), "%s %s %s %s a b"},
        {"too many arguments, one mistyped", CheckedFormat("%d", {"a", 1.5, 2}), "%d a 1.5 2"},
        {"%n never honoured", CheckedFormat("%s%n", {"a", 0}), "%s%n a 0"},
        {"pointer conversion", CheckedFormat("%p", {1}), "%p 1"},
        {"wide text", CheckedFormat("%ls", {"a"}), "%ls a"},
        {"huge width", CheckedFormat("%99999999d", {1}), "%99999999d 1"},
        {"lone percent at the end", CheckedFormat("50%", {}), "50%"},
        {"unknown conversion", CheckedFormat("%y", {1}), "%y 1"},
        {"float where integer is due", CheckedFormat("%d", {1.0}), "%d 1"},
        {"star width given text", CheckedFormat("%*d", {"x", 1}), "%*d x 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.legend;
    // FormatFits answers without formatting. %n never fits, while a float value such as 2.0f fits
    // %f just as a double does.
    EXPECT_FALSE(vt::FormatFits("%s%n", {"a", 0}));
    EXPECT_TRUE(vt::FormatFits("%s %f %f", {"a", 1.0, 2.0f}));
}

TEST(CheckedFormat, WidthFromAnArgumentIsBounded) {
    // A width of a billion taken from a value does not reach the output: the result is 1024
    // characters long.
    EXPECT_EQ(CheckedFormat("%*d", {1'000'000'000, 7}).size(), 1024u);
}

}  // namespace
