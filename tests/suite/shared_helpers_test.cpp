/*
 * Tests the shared helpers: number parsing that always uses a full stop and returns a fallback
 * with an error flag, phone-number checking that strips blanks in place, mapping image codes to
 * icon ids, waiting through an injected sleeper, error boxes through injected UI services, and
 * string duplication. One table of parse cases runs twice, once in the locale the process starts
 * with and once after the process takes up a decimal-comma locale, so both runs must agree. A
 * scoped services object installs fake clock, sleeper and UI objects for each test, so effects are
 * observed without real waiting or windows.
 */
#include "suite/shared_helpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/services.h"

namespace {

// One row per parse: on success value is the number, error 0 and after shows the text trimmed of
// outer blanks; on rejection value is the fallback plus one, error 1 and the text is left as
// written.
struct ParseCase {
    const char* legend;
    const char* text;
    double value;
    int error;
    const char* after;  // the text after the call
};

// Rejected rows expect 100.0 + 1.0 because ExpectParses passes 100.0 as the fallback; signs or a
// separator with no digits, as in "+" or ".", still count as success and give 0.
constexpr ParseCase kParseCases[] = {
    {"plain number", "12.5", 12.5, 0, "12.5"},
    {"minus with blanks around", "  -3.25  ", -3.25, 0, "-3.25"},
    {"plus sign alone", "+", 0.0, 0, "+"},
    {"empty text", "", 0.0, 0, ""},
    {"blanks only", " \t ", 0.0, 0, ""},
    {"comma refused", "1,5", 100.0 + 1.0, 1, "1,5"},
    {"two full stops", "1.2.3", 100.0 + 1.0, 1, "1.2.3"},
    {"letter inside", "12a", 100.0 + 1.0, 1, "12a"},
    {"second token", "1 2", 100.0 + 1.0, 1, "1 2"},
    {"exponent is not a plain number", "1e5", 100.0 + 1.0, 1, "1e5"},
    {"leading separator", "-.5", -0.5, 0, "-.5"},
    {"trailing separator", "7.", 7.0, 0, "7."},
    {"lone separator", ".", 0.0, 0, "."},
    {"large value", "100000000", 1e8, 0, "100000000"},
};

// The text is copied into a writable buffer because the parser trims it in place, and error starts
// at -7 so a call that never writes the flag fails the check.
void ExpectParses(const ParseCase& c) {
    SCOPED_TRACE(c.legend);
    char buf[40];
    std::strcpy(buf, c.text);
    int error = -7;
    EXPECT_DOUBLE_EQ(ParseLocaleNumber(buf, 100.0, &error), c.value);
    EXPECT_EQ(error, c.error);
    EXPECT_STREQ(buf, c.after);
}

TEST(ParseLocaleNumber, AcceptsOneDecimalNumberWithFullStop) {
    for (const ParseCase& c : kParseCases) ExpectParses(c);
    char buf[] = "x";
    // "x" is rejected, so the fallback 1.0 comes back as 1.0 + 1 = 2.0.
    EXPECT_DOUBLE_EQ(ParseLocaleNumber(buf, 1.0, nullptr), 2.0);  // the error flag may be null
    char f[] = "0.1";
    // A parsed text matches 0.1 at double precision, while a rejected one gives the float fallback
    // 0.1f widened to double, plus one.
    EXPECT_DOUBLE_EQ(ParseLocaleNumberF(f, 5.0f, nullptr), 0.1);
    char bad[] = "?";
    EXPECT_DOUBLE_EQ(ParseLocaleNumberF(bad, 0.1f, nullptr), static_cast<double>(0.1f) + 1.0);
}

// The numbers of the suite's files and fields always use a full stop: a user whose locale
// writes a decimal comma changes nothing, even when the locale is taken up by the process.
TEST(ParseLocaleNumber, GermanLocaleChangesNothing) {
    // The values are copied into strings, since the pointers from getenv may be overwritten by the
    // setenv calls below.
    const char* saved = std::getenv("LC_ALL");
    const std::string savedValue = saved ? saved : "";
    const char* savedLang = std::getenv("LANG");
    const std::string savedLangValue = savedLang ? savedLang : "";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // An empty locale name takes the locale from LC_ALL and LANG; a null result means that locale
    // is not installed.
    const char* set = std::setlocale(LC_ALL, "");
    ASSERT_NE(set, nullptr) << "the de_DE.UTF-8 locale is missing: run scripts/setup";
    char probe[16];
    // The probe proves the C library now writes a decimal comma, so the checks below really run
    // under it.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale in force writes a decimal comma";

    EXPECT_EQ(GetDecimalSeparator(), '.');
    for (const ParseCase& c : kParseCases) ExpectParses(c);

    // The C locale and both variables are restored so later tests see the process as before.
    std::setlocale(LC_ALL, "C");
    if (saved)
        ::setenv("LC_ALL", savedValue.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    if (savedLang)
        ::setenv("LANG", savedLangValue.c_str(), 1);
    else
        ::unsetenv("LANG");
}

// Blanks and tabs are removed in place even when the text is then rejected; allowed are digits and
// ! # * + , - / : ; @ R W, so lowercase w, other letters and parentheses fail, and an empty result
// is valid.
TEST(IsValidPhoneNumber, RemovesBlanksAndChecksCharacters) {
    struct Case {
        const char* text;
        bool valid;
        const char* after;
    };
    const Case cases[] = {
        {"0 12 34,,W", true, "01234,,W"},
        {"\t+44 (0)1", false, "+44(0)1"},
        {"!#*+,-/:;@RW0123456789", true, "!#*+,-/:;@RW0123456789"},
        {"123x4", false, "123x4"},
        {"123w", false, "123w"},
        {"   ", true, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        char buf[40];
        std::strcpy(buf, c.text);
        EXPECT_EQ(IsValidPhoneNumber(buf), c.valid) << c.text;
        EXPECT_STREQ(buf, c.after);
    }
}

// Codes with no icon of their own, including negative and large ones, give 139, the same as code
// 0.
TEST(GetTypeIconId, MapsImageCodesByRuns) {
    struct Case {
        int code;
        int icon;
    };
    const Case cases[] = {
        {0, 139},   {1, 141},   {2, 140},   {5, 144},   {6, 145},   {8, 147},   {22, 161},  {25, 162},
        {34, 146},  {45, 184},  {56, 132},  {57, 133},  {84, 245},  {85, 139},  {100, 139}, {104, 139},
        {107, 412}, {108, 413}, {117, 139}, {133, 139}, {135, 261}, {147, 265}, {148, 139}, {152, 139},
        {153, 156}, {154, 188}, {155, 139}, {200, 139}, {-1, 139},
    };
    for (const Case& c : cases) EXPECT_EQ(GetTypeIconId(c.code), c.icon) << "code " << c.code;
    EXPECT_EQ(GetTypeIconId(153), GetTypeIconId(17));
}

// The first argument counts thousands of the second: (2, 250) sleeps once for 2250 ms, (0, 0) and
// (-1, 0) do not sleep, and the fake clock advances by the sum, 1500 + 2250 = 3750.
TEST(BusyWait, SleepsTheWholeTimeOnce) {
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    vt::ScopedServices services(&clock, &sleeper, nullptr);
    BusyWait(0, 0);
    EXPECT_TRUE(sleeper.Sleeps().empty());
    BusyWait(0, 1500);
    BusyWait(2, 250);
    BusyWait(-1, 0);
    EXPECT_EQ(sleeper.Sleeps(), (std::vector<std::int64_t>{1500, 2250}));
    EXPECT_EQ(clock.MonotonicMillis(), 3750);
}

// The owner pointer is passed through unchanged and the box always has the Error caption, icon and
// one Ok button; the 3000-character text must arrive whole.
TEST(ShowErrorBox, FormatsAndShowsAnErrorBox) {
    vt::FakeUiServices ui;
    vt::ScopedServices services(nullptr, nullptr, &ui);
    int owner = 0;
    ShowErrorBox(&owner, "Port %d: %s", 3, "busy");
    std::string longText(3000, 'x');
    ShowErrorBox(nullptr, "%s", longText.c_str());
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[0].owner, &owner);
    EXPECT_EQ(ui.Boxes()[0].text, "Port 3: busy");
    EXPECT_EQ(ui.Boxes()[0].caption, "Error");
    EXPECT_EQ(ui.Boxes()[0].icon, vt::BoxIcon::Error);
    EXPECT_EQ(ui.Boxes()[0].buttons, vt::BoxButtons::Ok);
    EXPECT_EQ(ui.Boxes()[1].text, longText);
}

// Null gives null; empty and non-empty texts give a new buffer, released here with delete[]
// through unique_ptr<char[]>.
TEST(DuplicateString, CopiesIncludingEmptyAndNull) {
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
    for (const char* s : {"", "abc"}) {
        std::unique_ptr<char[]> copy(DuplicateString(s));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), s);
        EXPECT_STREQ(copy.get(), s);
    }
    EXPECT_STREQ(GetVersionText(), "V4.84");
}

}  // namespace
