// Reading a text file of numbers for a profile import: the file's lines as the preview shows
// them, and the split of a line into fields by one separator character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ascii_import {

// The longest row a line gives; a longer line goes on in the next row.
inline constexpr std::size_t kMaxRowChars = 254;

// The rows of a text: each line (ended by LF or CR LF, or by the end of the text) in pieces of
// at most kMaxRowChars characters, each piece without its trailing tabs, CRs, LFs and blanks
// and with every other tab made a blank. A final line end does not start another row.
std::vector<std::string> SplitPreviewLines(std::string_view text);

// The rows of a file; an empty list when it cannot be opened.
std::vector<std::string> LoadPreviewLines(const std::string& path);

// Every run of two or more separators becomes one; then one separator at the very start is
// removed. Separators at the end stay.
std::string CollapseSeparators(std::string_view line, char separator);

// Field i of a collapsed line: the characters after the i-th separator (from the start for
// i = 0) up to the next one or the end; empty when the line has fewer than i separators.
std::string GetField(std::string_view line, int index, char separator);

// The number of fields of a line: 1 + the separators left once the line is collapsed.
int CountColumns(std::string_view line, char separator);

// The table the import reads: one row for each line from `startRow` on, each split into
// `columns` fields (missing fields empty, extra ones left out).
std::vector<std::vector<std::string>> FormatRows(const std::vector<std::string>& lines, int startRow,
                                                 int columns, char separator);

}  // namespace ascii_import
