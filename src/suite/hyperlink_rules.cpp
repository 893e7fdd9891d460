/*
 * Decides, with no window involved, what the link control may open and how it looks. A target is
 * opened only when its scheme is in the allowed list. A failed open's code is turned into warning
 * text by a table lookup. The colour follows from the hover and visited state, and the fitted
 * rectangle from the text size. The functions share no state and may be called in any order.
 */
#include "suite/hyperlink_rules.h"

#include "platform/text_codec.h"

namespace {

constexpr std::string_view kOpenableSchemes[] = {"http", "https", "mailto"};

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
};

}  // namespace

bool IsOpenableLink(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view scheme = url.substr(0, colon);
    for (std::string_view s : kOpenableSchemes)
        if (vt::EqualsNoCase(scheme, s)) return true;
    return false;
}

int OpenLink(std::string_view url, const std::function<bool(const std::string&)>& launch) {
    // An empty launcher answers like a refused target, so callers see a single failure code for
    // both.
    if (!IsOpenableLink(url) || !launch) return kLinkNoProgram;
    return launch(std::string(url)) ? kLinkOpened : kLinkNoProgram;
}

std::string HyperlinkErrorMessage(int code) {
    std::string message = "Unable to open hyperlink:\n\n";
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return message + e.text;
    // Codes not in the table fall through to this text; for example, 99 gives "...Unknown Error
    // (99) occurred."
    return message + "Unknown Error (" + std::to_string(code) + ") occurred.";
}

LinkColour HyperlinkColour(bool hovering, bool visited) {
    // Hover outranks visited: a visited link under the mouse is still drawn in the hover colour.
    if (hovering) return kHoverColour;
    return visited ? kVisitedColour : kLinkColour;
}

LinkBox FitLinkToText(const LinkBox& window, const LinkBox& client, int textWidth, int textHeight,
                      LinkAlign align, bool centreVertically) {
    LinkBox r = window;
    // Borders are the gaps between the window and client rectangles. Example: window
    // {10,20,110,50}, client {12,22,108,48}, text 40x16, centred both ways gives height 20 and d
    // 5, so top 25 and bottom 45; width 44 and d 28, so left 38 and right 82.
    const int height = textHeight + (client.top - window.top) + (window.bottom - client.bottom);
    if (centreVertically) {
        const int d = ((window.bottom - window.top) - height) / 2;
        r.top += d;
        r.bottom = r.top + height;
    } else {
        r.bottom = r.top + height;
    }
    const int width = textWidth + (client.left - window.left) + (window.right - client.right);
    switch (align) {
        case LinkAlign::Centre: {
            const int d = ((window.right - window.left) - width) / 2;
            r.left += d;
            r.right = r.left + width;
            break;
        }
        case LinkAlign::Right: r.left = r.right - width; break;
        case LinkAlign::Left: r.right = r.left + width; break;
    }
    return r;
}
