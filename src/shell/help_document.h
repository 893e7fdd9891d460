// The program's help text as a model: the marked-up help file read into the text the help
// pane shows, one style per line, the index of its titles, and the search over it with the
// rows the result list shows. The pane (help_bar_wnd) only puts this on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CWordTable;

enum class HelpStyle { Title, Bold, Italic, BoldItalic, Plain };

struct HelpLine {
    long position;  // of the line's first character in the text
    long length;    // the line's characters, its line feed included
    HelpStyle style;
};

struct HelpIndexEntry {
    std::string title;  // trailing white space removed
    long position;
};

// One row of the result list: a heading (data = the bitwise complement of the title's
// position, so negative) or a match (data = the match's position).
struct HelpSearchRow {
    std::string text;
    long data;
    bool IsHeading() const { return data < 0; }
};

// A range of the text to highlight and the line to scroll to.
struct HelpRange {
    long start;
    long length;
};

class CHelpDocument {
public:
    // The first line of every help file holds this.
    static constexpr std::string_view kMarker = "<TOLVEX HELP FILE>";
    static constexpr std::size_t kMaxLineChars = 999;
    static constexpr int kContextChars = 20;
    static constexpr std::string_view kMatchIndent = "      ";

    // Reads a whole help file held in memory; false (and an empty document) when its first
    // line lacks the marker. An empty file counts as taken, as the pane takes a file whose
    // first line cannot be read.
    bool Parse(std::string_view file);
    // Reads "<base>.<language extension>", else "<base>.eng"; false when neither is taken.
    // The extension is "eng" unless the word table's language choice names another.
    bool Load(const std::string& baseName, const CWordTable* words);

    const std::string& Text() const { return text_; }
    const std::vector<HelpLine>& Lines() const { return lines_; }
    const std::vector<HelpIndexEntry>& Index() const { return index_; }

    // The title of the last index entry at or before `position` and its position; empty and
    // -1 before the first title.
    std::string FindHeadingBefore(long position, long* headingPosition) const;

    // The result rows for `what` (found without regard to case); every search advances past
    // its match. An empty search text is refused (no rows, nullopt).
    std::optional<std::vector<HelpSearchRow>> Search(std::string_view what) const;
    // The row a finished search selects: its first match row; -1 without one.
    static int FirstMatchRow(const std::vector<HelpSearchRow>& rows);
    // The range a result row highlights: a heading's title or the match.
    static HelpRange RangeOfResult(const HelpSearchRow& row, std::size_t searchLength);

    // The line that holds `position` (0 before the text).
    int LineOf(long position) const;

private:
    std::string MatchRowText(std::size_t at, std::size_t length) const;

    std::string text_;
    std::vector<HelpLine> lines_;
    std::vector<HelpIndexEntry> index_;
};

// The pane's width beyond its docked size: widened to the frame or dragged by its left edge.
class CHelpPaneWidth {
public:
    // Widens to the frame's client width (plus the current extra) or goes back; answers the new
    // widened flag.
    bool ToggleWidth(int frameClientWidth);
    bool Widened() const { return widened_; }
    int ExtraWidth() const { return extraWidth_; }

    // Dragging the left edge: a press within kGripPixels of it starts the drag.
    static constexpr int kGripPixels = 15;
    bool BeginDrag(int x, int y);
    // Moves the edge with the pointer; never below no extra width. True when the width changed.
    bool DragTo(int x);
    void EndDrag() { dragging_ = false; }
    bool Dragging() const { return dragging_; }

private:
    bool widened_ = false;
    int extraWidth_ = 0;
    int savedExtraWidth_ = 0;
    bool dragging_ = false;
    int anchorX_ = 0;
    int anchorY_ = 0;
};
