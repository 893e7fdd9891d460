/*
 * Checks the hyperlink helpers. OpenLink and IsOpenableLink must agree on which targets open: only
 * http, https (in any letter case) and mailto targets reach the launcher, each passed whole as one
 * string. Every refusal or failed launch answers kLinkNoProgram. The other tests check the error
 * text built from a code, the colour for each pair of flags, and how the link window is resized
 * around its text while its border is kept.
 */
#include "suite/hyperlink_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HyperlinkRules, OpensOnlyWebAndMailTargetsAsOneArgument) {
    struct Case {
        const char* url;
        bool opened;
    };
    // Spaces and shell-like text stay inside an opened target. Other schemes, bare paths, a host
    // without a scheme, an empty string and a scheme with no colon are all refused.
    const Case cases[] = {
        {"http://example.org/a b", true},
        {"HTTPS://example.org/?q=1;rm -rf /", true},
        {"mailto:support@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"/usr/bin/xterm", false},
        {"www.example.org", false},
        {"", false},
        {"http", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> launched;
        // The launcher records every string it is handed and reports success, so each case shows
        // both the result and exactly what was launched.
        int r = OpenLink(c.url, [&](const std::string& u) {
            launched.push_back(u);
            return true;
        });
        // A result above 32 means opened.
        EXPECT_EQ(r > 32, c.opened) << c.url;
        EXPECT_EQ(IsOpenableLink(c.url), c.opened) << c.url;
        if (c.opened) {
            EXPECT_EQ(launched, std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(launched.empty()) << c.url;
            EXPECT_EQ(r, kLinkNoProgram);
        }
    }
    // Even an openable target gives kLinkNoProgram when the launcher fails or is null.
    EXPECT_EQ(OpenLink("http://x", [](const std::string&) { return false; }), kLinkNoProgram);
    EXPECT_EQ(OpenLink("http://x", nullptr), kLinkNoProgram);
}

TEST(HyperlinkRules, ErrorMessagesByCode) {
    struct Case {
        int code;
        const char* text;
    };
    // Codes 0, 26, 31 and 32 have their own text. Any other code, including 1, 33 and negatives,
    // gets "Unknown Error (n) occurred.". Every message carries the same prefix.
    const Case cases[] = {
        {0, "The operating system is out\nof memory or resources."},
        {26, "A sharing violation occurred. "},
        {31, "There is no application associated\nwith the given filename extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error (1) occurred."},
        {-5, "Unknown Error (-5) occurred."},
        {33, "Unknown Error (33) occurred."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HyperlinkErrorMessage(c.code), std::string("Unable to open hyperlink:\n\n") + c.text)
            << c.code;
}

TEST(HyperlinkRules, ColourByState) {
    EXPECT_EQ(HyperlinkColour(false, false), (LinkColour{0, 0, 140}));
    EXPECT_EQ(HyperlinkColour(false, true), (LinkColour{85, 26, 139}));
    EXPECT_EQ(HyperlinkColour(true, false), (LinkColour{255, 0, 0}));
    // When the first flag is set the colour is red, whatever the second flag is.
    EXPECT_EQ(HyperlinkColour(true, true), (LinkColour{255, 0, 0}));
}

// The new window is the text size plus the border: 60 + 2 + 2 = 64 wide and 14 + 2 + 2 = 18 high.
// Left keeps x 10 and gives 10..74. Right keeps x 110 and gives 46..110. Centre keeps the middle,
// (10 + 110) / 2 = 60, and gives 60 - 32 = 28..92. Vertical centring keeps y 35 and gives 26..44.
// A text 200 wide gives a window 204 wide centred at 60: -42..162.
TEST(HyperlinkRules, FitsTheWindowToItsText) {
    // A window 100 x 30 at 10,20 with a 2-pixel border all round (client 96 x 26).
    const LinkBox window{10, 20, 110, 50};
    // The offsets between the client box and the window box give the border on each side.
    const LinkBox client{12, 22, 108, 48};
    struct Case {
        const char* legend;
        LinkAlign align;
        bool centreV;
        LinkBox expected;
    };
    const Case cases[] = {
        {"left aligned keeps its left edge", LinkAlign::Left, false, {10, 20, 74, 38}},
        {"right aligned keeps its right edge", LinkAlign::Right, false, {46, 20, 110, 38}},
        {"centred shrinks at both sides", LinkAlign::Centre, false, {28, 20, 92, 38}},
        {"vertically centred", LinkAlign::Left, true, {10, 26, 74, 44}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitLinkToText(window, client, 60, 14, c.align, c.centreV), c.expected) << c.legend;
    // A text wider than the window grows it.
    EXPECT_EQ(FitLinkToText(window, client, 200, 14, LinkAlign::Centre, false), (LinkBox{-42, 20, 162, 38}));
}

}  // namespace
