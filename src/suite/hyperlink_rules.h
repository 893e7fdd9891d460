// The decisions of the hyperlink control that need no window: which targets may be opened,
// the text of a failed open, the colour of the link and its fit to its text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Result codes of opening a link; above 32 is success. A target that may not be opened, or
// that no program opened, answers kLinkNoProgram ("no application associated").
inline constexpr int kLinkOpened = 33;
inline constexpr int kLinkNoProgram = 31;

// Only http, https and mailto targets are opened (the scheme in any case).
bool IsOpenableLink(std::string_view url);

// Opens `url` through `launch` (which receives the url as one argument) when it may be
// opened: kLinkOpened when launch succeeded, else kLinkNoProgram.
int OpenLink(std::string_view url, const std::function<bool(const std::string&)>& launch);

// "Unable to open hyperlink:\n\n" followed by the text for the code.
std::string HyperlinkErrorMessage(int code);

struct LinkColour {
    std::uint8_t red, green, blue;
    bool operator==(const LinkColour&) const = default;
};
inline constexpr LinkColour kLinkColour{0, 0, 140};
inline constexpr LinkColour kVisitedColour{85, 26, 139};
inline constexpr LinkColour kHoverColour{255, 0, 0};

// The text colour: hover while the mouse is over the link, else visited once opened.
LinkColour HyperlinkColour(bool hovering, bool visited);

struct LinkBox {
    int left, top, right, bottom;
    bool operator==(const LinkBox&) const = default;
};
enum class LinkAlign { Left, Centre, Right };

// The window rectangle fitted to a text of textWidth x textHeight: `window` is the window's
// rectangle and `client` its client rectangle, both in the parent's client coordinates.
// Centred links shrink evenly at both sides, right-aligned ones keep their right edge,
// others their left edge; vertically centred ones shrink evenly, others keep their top.
LinkBox FitLinkToText(const LinkBox& window, const LinkBox& client, int textWidth, int textHeight,
                      LinkAlign align, bool centreVertically);
