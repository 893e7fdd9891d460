// A search for files by a name pattern. The last part of the pattern may hold the wildcards
// '*' (any run of characters) and '?' (one character); names match without regard to case,
// as the suite's files are often copied from Windows, and "*.*" matches every name.
//
// Unlike a directory stream, the search is positioned on its first match as soon as FindFile
// answers true:
//     CFileSearch s;
//     if (s.FindFile("data/*.dat")) do { use(s.GetFilePath()); } while (s.FindNextFile());
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Whether `name` matches `pattern` ('*' and '?', case-insensitive ASCII).
bool WildcardMatch(const std::string& pattern, const std::string& name);

// A name pattern as this platform reads it: the suite's "*.*" for every file becomes "*",
// since here "*.*" would pass over names without a dot; any other pattern stays as it is.
std::string NativeFilePattern(std::string_view pattern);
// The same for a file dialog's wildcard, which may list patterns (separated by ';') and pairs
// of description and patterns (separated by '|'): each pattern is mapped on its own.
std::string NativeFileWildcard(std::string_view wildcard);

class CFileSearch {
public:
    CFileSearch();
    virtual ~CFileSearch();
    CFileSearch(const CFileSearch&) = delete;
    CFileSearch& operator=(const CFileSearch&) = delete;

    // Starts a new search; true when at least one entry matches (the first one is current).
    // A pattern without wildcards finds that one file or folder ("dir/." finds the folder).
    // Wildcard patterns never match the entries "." and "..". Matches are in name order.
    bool FindFile(const char* pattern = "*");
    // Moves to the next match; false when there is none (the search is then finished).
    bool FindNextFile();
    void Close();

    bool Found() const { return current_ < matches_.size(); }
    // Name of the current match ("file.dat"), its path as the pattern's folder plus the
    // name ("data/file.dat"), and whether it is a folder. Empty / false with no match.
    std::string GetFileName() const;
    std::string GetFilePath() const;
    bool IsDirectory() const;
    std::int64_t GetLength() const;

    // A copy of the current match's name, upper-cased when `upper` is nonzero (ASCII letters);
    // owned by the search and freed by the next call or the destructor. Null with no match.
    const char* GetFileNameCopy(std::uint8_t upper);
    // Last-write time of the current match as seconds since 1970 in `seconds`, 0 in `high`.
    void GetLastWriteTime(std::uint32_t* seconds, std::uint32_t* high) const;

private:
    std::string folder_;
    std::vector<std::string> matches_;
    std::size_t current_ = 0;
    std::unique_ptr<char[]> nameCopy_;
};
