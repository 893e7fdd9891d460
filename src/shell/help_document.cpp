/*
 * Turns a marked-up help file into the help pane's text, with one styled HelpLine per line and an
 * index of title lines, and searches that text. Load picks the file by language and hands its
 * bytes to Parse. Parse splits them with SplitLines, strips each line's tags and appends the line
 * with a line feed to text_. Every HelpLine and index position is therefore an offset into text_,
 * in ascending order, which FindHeadingBefore and LineOf rely on for their binary searches.
 * CHelpPaneWidth keeps the pane's extra width and does not depend on the document.
 */
#include "shell/help_document.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/path.h"
#include "sharedfiles/retry_file.h"
#include "suite/word_table.h"

namespace {

// A markup tag and the style it gives the line that carries it.
struct Tag {
    std::string_view text;
    HelpStyle style;
};
// Looked for and removed in this order; the style of a line without a title tag is the first
// of bold, italic and bold italic that it carried.
constexpr std::array<Tag, 4> kTags = {{
    {"<T>", HelpStyle::Title},
    {"<B>", HelpStyle::Bold},
    {"<BI>", HelpStyle::BoldItalic},
    {"<I>", HelpStyle::Italic},
}};
constexpr std::array<HelpStyle, 3> kStylePrecedence = {HelpStyle::Bold, HelpStyle::Italic,
                                                       HelpStyle::BoldItalic};

// The casts to unsigned char keep characters above 127 out of the negative range, where the
// <cctype> functions are undefined.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Splits the file into the lines the reader takes: at line feeds (a CR before one dropped),
// and a line longer than the reader's limit continues as the next line.
std::vector<std::string_view> SplitLines(std::string_view file) {
    std::vector<std::string_view> out;
    while (!file.empty()) {
        std::size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        // A last line without a line feed is still taken, and a line feed at the very end adds no
        // empty line.
        file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The do-while pushes an empty line once, so blank lines survive. A 2000-character line
        // becomes pieces of 999, 999 and 2.
        do {
            out.push_back(line.substr(0, CHelpDocument::kMaxLineChars));
            line = line.size() > CHelpDocument::kMaxLineChars ? line.substr(CHelpDocument::kMaxLineChars)
                                                              : std::string_view();
        } while (!line.empty());
    }
    return out;
}

// Returns an empty string when no file matches the name or the file does not open, so an empty
// result alone cannot tell an empty file from a missing one.
std::string ReadFile(const std::string& name) {
    std::string found = vt::path::FindCaseInsensitive(name);
    CRetryFile file;
    std::string bytes;
    if (found.empty() ||
        file.OpenWithRetry(found.c_str(), CRetryFile::modeRead | CRetryFile::typeBinary) == 0)
        return bytes;
    char buffer[4096];
    for (std::size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    file.Close();
    return bytes;
}

}  // namespace

// The document is cleared first, so a refused file leaves it empty.
bool CHelpDocument::Parse(std::string_view file) {
    text_.clear();
    lines_.clear();
    index_.clear();
    std::vector<std::string_view> lines = SplitLines(file);
    if (lines.empty()) return true;
    // The marker line is never copied into text_; only the lines after it are.
    if (lines.front().find(kMarker) == std::string_view::npos) return false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string line(lines[i]);
        std::array<bool, kTags.size()> found{};
        // Only the first occurrence of each tag is removed; a second copy of the same tag stays in
        // the text.
        for (std::size_t t = 0; t < kTags.size(); ++t) {
            std::size_t at = line.find(kTags[t].text);
            if (at == std::string::npos) continue;
            found[t] = true;
            line.erase(at, kTags[t].text.size());
        }
        HelpStyle style = HelpStyle::Plain;
        if (found[0]) {
            style = HelpStyle::Title;
        } else {
            for (HelpStyle s : kStylePrecedence) {
                auto tag =
                    std::find_if(kTags.begin(), kTags.end(), [s](const Tag& t) { return t.style == s; });
                if (found[static_cast<std::size_t>(tag - kTags.begin())]) {
                    style = s;
                    break;
                }
            }
        }
        // The position is taken before the line is appended, so lines_ and index_ stay sorted by
        // position, and each length counts the added line feed.
        line += '\n';
        const long position = static_cast<long>(text_.size());
        lines_.push_back({position, static_cast<long>(line.size()), style});
        if (style == HelpStyle::Title) {
            // The index title drops that line feed along with any other trailing white space.
            std::string title = line;
            while (!title.empty() && IsSpace(title.back())) title.pop_back();
            index_.push_back({title, position});
        }
        text_ += line;
    }
    return true;
}

// Tries the chosen extension, then "eng". A missing file is skipped, and an existing file without
// the marker also falls through to the next try. With the choice "eng", the same name is tried
// twice.
bool CHelpDocument::Load(const std::string& baseName, const CWordTable* words) {
    char languageName[CWordTable::kLanguageNameSize] = {};
    char extension[CWordTable::kLanguageExtSize] = "eng";
    if (words != nullptr) words->ReadLanguageChoice(languageName, extension);
    for (const std::string& ext : {std::string(extension), std::string("eng")}) {
        std::string bytes = ReadFile(baseName + "." + ext);
        // An empty read is skipped only when the file does not exist, so an existing empty file
        // parses as an empty document and is taken.
        if (bytes.empty() && !vt::path::Exists(vt::path::FindCaseInsensitive(baseName + "." + ext))) continue;
        if (Parse(bytes)) return true;
    }
    Parse({});
    return false;
}

// upper_bound finds the first title after position, and the entry before it is the answer. With
// titles at 0 and 300, position 299 gives the title at 0 and position 300 gives the title at 300.
std::string CHelpDocument::FindHeadingBefore(long position, long* headingPosition) const {
    auto after = std::upper_bound(index_.begin(), index_.end(), position,
                                  [](long p, const HelpIndexEntry& e) { return p < e.position; });
    if (after == index_.begin()) {
        if (headingPosition) *headingPosition = -1;
        return {};
    }
    --after;
    if (headingPosition) *headingPosition = after->position;
    return after->title;
}

// With text "Alarms. Set the level\n" and a match of "level" at 16, before is "Alarms. Set the ",
// which is cut after the period and trimmed to "Set the ". after is cut at the line feed to
// "level". The row is the indent plus "Set the level". The "..." marks appear when no cut point is
// found within kContextChars.
std::string CHelpDocument::MatchRowText(std::size_t at, std::size_t length) const {
    const std::size_t from = at >= kContextChars ? at - kContextChars : 0;
    std::string before = text_.substr(from, at - from);
    const std::size_t cut = before.find_last_of("\r\n.");
    std::string row(kMatchIndent);
    if (cut == std::string::npos) {
        row += "...";
    } else {
        before.erase(0, cut + 1);
    }
    // When before is all blanks, find_first_not_of gives npos and min clamps it to the size, so
    // the whole string is erased.
    before.erase(0, std::min(before.size(), before.find_first_not_of(" \t")));
    row += before;
    std::string after = text_.substr(at, length + kContextChars);
    // The line break search starts after the match, so a break inside the match stays and is
    // turned into a space below.
    const std::size_t lineBreak = after.find_first_of("\r\n", length);
    if (lineBreak != std::string::npos) {
        after.erase(lineBreak);
    } else {
        after += "...";
    }
    row += after;
    std::replace_if(
        row.begin(), row.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return row;
}

std::optional<std::vector<HelpSearchRow>> CHelpDocument::Search(std::string_view what) const {
    if (what.empty()) return std::nullopt;
    std::vector<HelpSearchRow> rows;
    long lastHeading = -1;
    auto same = [](char a, char b) { return Lower(a) == Lower(b); };
    for (auto from = text_.begin();;) {
        auto found = std::search(from, text_.end(), what.begin(), what.end(), same);
        if (found == text_.end()) break;
        const std::size_t at = static_cast<std::size_t>(found - text_.begin());
        long heading = -1;
        std::string title = FindHeadingBefore(static_cast<long>(at), &heading);
        // Matches come in ascending order, so each title gives one heading row, placed just before
        // its first match. Matches before the first title get no heading row.
        if (heading >= 0 && heading != lastHeading) {
            // ~0 is -1, so even a title at position 0 reads as a heading row.
            rows.push_back({title, ~heading});
            lastHeading = heading;
        }
        rows.push_back({MatchRowText(at, what.size()), static_cast<long>(at)});
        from = found + static_cast<std::ptrdiff_t>(what.size());  // past the match: always forward
    }
    return rows;
}

int CHelpDocument::FirstMatchRow(const std::vector<HelpSearchRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].IsHeading()) return static_cast<int>(i);
    return -1;
}

HelpRange CHelpDocument::RangeOfResult(const HelpSearchRow& row, std::size_t searchLength) {
    // A heading highlights its whole trimmed title; a match highlights the search length.
    if (row.IsHeading()) return {~row.data, static_cast<long>(row.text.size())};
    return {row.data, static_cast<long>(searchLength)};
}

int CHelpDocument::LineOf(long position) const {
    auto after = std::upper_bound(lines_.begin(), lines_.end(), position,
                                  [](long p, const HelpLine& l) { return p < l.position; });
    return after == lines_.begin() ? 0 : static_cast<int>(after - lines_.begin()) - 1;
}

// With 40 extra pixels and an 800-pixel frame, widening gives 840 and saves 40; the next call
// restores 40.
bool CHelpPaneWidth::ToggleWidth(int frameClientWidth) {
    if (widened_) {
        extraWidth_ = savedExtraWidth_;
        widened_ = false;
    } else {
        savedExtraWidth_ = extraWidth_;
        extraWidth_ = frameClientWidth + extraWidth_;
        widened_ = true;
    }
    return widened_;
}

// Only presses in the first kGripPixels columns, 0 to 14, start a drag.
bool CHelpPaneWidth::BeginDrag(int x, int y) {
    if (x < 0 || x >= kGripPixels) return false;
    dragging_ = true;
    anchorX_ = x;
    anchorY_ = y;
    return true;
}

bool CHelpPaneWidth::DragTo(int x) {
    // The distance from the press point is added to the current width: with the anchor at 5 and
    // the pointer at -30, the width grows by 35.
    if (!dragging_ || x == anchorX_) return false;
    const int before = extraWidth_;
    // Left of the anchor widens the pane, right of it narrows it.
    extraWidth_ = std::max(0, extraWidth_ + (anchorX_ - x));
    return extraWidth_ != before;
}
