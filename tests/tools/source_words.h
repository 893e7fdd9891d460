// The word numbers that the program's sources use, read from the C++ text itself, so that a word
// the word source lacks is found before a user meets "[word N]".
//
// A number counts as a word number where it reaches the word table:
// - an argument of a call whose name ends in "Word" or "WordString" (Word, GetWord,
//   GetWordString, UploadWord, SetStatusWord, ...): a literal, a named constant, either side of
//   a conditional, an element of a named array, or the constant that a computed word starts from;
// - an argument passed where the called function's parameter is named like a word ("word",
//   "prefixWord", ...);
// - what a function named like "...Word" or "...WordId" returns (its constants and arrays);
// - what a local integer variable named like a word is initialised with;
// - a field named like a word of a table of structures (ControlWord, the logger types' name
//   word, ...), a pair table named "...Words" (its second members), and every element of an
//   integer array named "...Word" or "...Words". A field "first...Word" of a structure that also
//   has "first..." and "last..." fields spans the same range.
// Named constants are taken from the same file, then from the file of the same name (a class's
// header), then from anywhere. Words computed by arithmetic beyond a named starting constant
// are not seen here; callers enumerate those through the functions that compute them.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vt_test {

struct SourceFile {
    std::string path;  // shown in findings; its stem pairs a source with its header
    std::string text;
};

struct WordScan {
    std::map<int, std::set<std::string>> uses;  // word number -> where it was seen
    std::vector<std::string> unreadable;        // word fields of tables the scan could not read
};

WordScan ScanWordNumbers(const std::vector<SourceFile>& files);

// Every .h and .cpp file below `root`, with its path relative to `root`.
std::vector<SourceFile> ReadSourceTree(const std::filesystem::path& root);

}  // namespace vt_test
