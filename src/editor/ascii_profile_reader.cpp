/*
 * Turns a text file into preview rows and splits those rows into fields. LoadPreviewLines reads
 * the whole file and hands the text to SplitPreviewLines, which cuts it into rows of at most
 * kMaxRowChars characters. The wizard then counts columns on one row with CountColumns and builds
 * its table with FormatRows. Both collapse runs of the separator first, so GetField can count
 * fields by single separators.
 */
#include "editor/ascii_profile_reader.h"

#include <algorithm>
#include <array>

#include "sharedfiles/retry_file.h"

namespace ascii_import {

namespace {

bool IsTrailingSpace(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Trailing blanks and tabs are trimmed before tabs become blanks, so a trailing tab is dropped
// rather than kept as a blank.
std::string CleanRow(std::string_view piece) {
    while (!piece.empty() && IsTrailingSpace(piece.back())) piece.remove_suffix(1);
    std::string row(piece);
    std::replace(row.begin(), row.end(), '\t', ' ');
    return row;
}

}  // namespace

std::vector<std::string> SplitPreviewLines(std::string_view text) {
    std::vector<std::string> rows;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A final LF leaves the text empty, so the loop stops without an extra row: "a\nb\n" gives
        // the rows "a" and "b".
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // CR LF ends a line as LF alone does (as a text-mode read gives it): the CR is no
        // character of the line, so it cannot spill into a row of its own.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The do-while gives an empty line one empty row; a 300-character line gives rows of 254
        // and 46 characters.
        do {
            const std::size_t take = std::min(line.size(), kMaxRowChars);
            rows.push_back(CleanRow(line.substr(0, take)));
            line.remove_prefix(take);
        } while (!line.empty());
    }
    return rows;
}

std::vector<std::string> LoadPreviewLines(const std::string& path) {
    CRetryFile file;
    if (!file.Open(path.c_str(), CRetryFile::modeRead | CRetryFile::typeText)) return {};
    std::string text;
    std::array<char, 4096> buffer{};
    // The loop ends at the first Read that answers 0.
    for (std::size_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;)
        text.append(buffer.data(), got);
    return SplitPreviewLines(text);
}

std::string CollapseSeparators(std::string_view line, char separator) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        // ",,a,,,b" with ',' becomes ",a,b" here and "a,b" once the leading separator is erased.
        if (c == separator && !out.empty() && out.back() == separator) continue;
        out.push_back(c);
    }
    // After the collapse at most one leading separator can remain, so erasing one character is
    // enough.
    if (!out.empty() && out.front() == separator) out.erase(0, 1);
    return out;
}

std::string GetField(std::string_view line, int index, char separator) {
    if (index < 0) return {};
    std::size_t begin = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t at = line.find(separator, begin);
        if (at == std::string_view::npos) return {};
        begin = at + 1;
    }
    const std::size_t end = line.find(separator, begin);
    // With no separator after `begin`, the field runs to the end of the line.
    return std::string(
        line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}

int CountColumns(std::string_view line, char separator) {
    const std::string collapsed = CollapseSeparators(line, separator);
    // "a  b " with ' ' collapses to "a b ", which has two separators and so gives 3 columns; a
    // trailing separator adds an empty column, and an empty line gives 1.
    return 1 + static_cast<int>(std::count(collapsed.begin(), collapsed.end(), separator));
}

std::vector<std::vector<std::string>> FormatRows(const std::vector<std::string>& lines, int startRow,
                                                 int columns, char separator) {
    std::vector<std::vector<std::string>> rows;
    // A negative startRow counts as 0; a startRow past the last line gives an empty table.
    for (std::size_t l = static_cast<std::size_t>(std::max(startRow, 0)); l < lines.size(); ++l) {
        const std::string collapsed = CollapseSeparators(lines[l], separator);
        std::vector<std::string>& row = rows.emplace_back();
        // Each row gets exactly `columns` entries, so a table with `columns` of 0 or less has
        // empty rows.
        for (int i = 0; i < columns; ++i) row.push_back(GetField(collapsed, i, separator));
    }
    return rows;
}

}  // namespace ascii_import
