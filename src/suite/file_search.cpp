/*
 * Finds files by a name pattern. FindFile gathers every match at once into a sorted list, together
 * with the folder they came from, and sets a cursor on the first. FindNextFile moves that cursor,
 * and every getter reads the entry under it; length and time come from a stat of the joined path.
 * Also holds the case-insensitive wildcard matcher and the mapping of the suite's "*.*" to "*".
 */
#include "suite/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/path.h"

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

bool StatOf(const std::string& p, struct stat* st) {
    return ::stat(p.c_str(), st) == 0;
}

}  // namespace

// Example "a*c" against "abbc": 'a' matches, '*' records starN=1, and 'c' fails on 'b' twice, each
// time retrying with the star eating one more character. 'c' then meets 'c' and the pattern is
// used up, so the result is true.
bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // Iterative match with backtracking to the last '*': linear in practice, never recursive.
    std::size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string NativeFilePattern(std::string_view pattern) {
    return pattern == "*.*" ? std::string("*") : std::string(pattern);
}

std::string NativeFileWildcard(std::string_view wildcard) {
    std::string out;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = wildcard.find_first_of(";|", begin);
        // Each piece between ';' or '|' is mapped alone and its separator copied back. Description
        // texts pass unchanged unless one is exactly "*.*".
        out += NativeFilePattern(wildcard.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return out;
        out += wildcard[end];
        begin = end + 1;
    }
}

CFileSearch::CFileSearch() = default;

CFileSearch::~CFileSearch() = default;

bool CFileSearch::FindFile(const char* pattern) {
    // Results of any earlier search are dropped first.
    Close();
    std::string p = vt::path::Normalise(pattern && *pattern ? pattern : "*");
    std::string namePart = vt::path::FileName(p);
    std::string folderPart = vt::path::Folder(p);
    // Without wildcards the whole path is resolved case-insensitively, and the folder is taken
    // from the found path, in its real case.
    if (!HasWildcard(namePart)) {
        std::string found = vt::path::FindCaseInsensitive(p);
        if (found.empty()) return false;
        folder_ = vt::path::Folder(found);
        matches_.push_back(vt::path::FileName(found));
        return true;
    }
    namePart = NativeFilePattern(namePart);
    std::string folder = folderPart.empty() ? std::string() : vt::path::FindCaseInsensitive(folderPart);
    // A folder part that names no existing folder, in any case, fails the search.
    if (!folderPart.empty() && folder.empty()) return false;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (WildcardMatch(namePart, name)) matches_.push_back(std::move(name));
    }
    ::closedir(d);
    // Sorted by byte value, so "B.dat" comes before "a.dat".
    std::sort(matches_.begin(), matches_.end());
    // Stays empty for the working folder, so GetFilePath then returns bare names.
    folder_ = folder;
    return !matches_.empty();
}

bool CFileSearch::FindNextFile() {
    // The cursor stops at the end, so further calls keep answering false.
    if (current_ < matches_.size()) ++current_;
    return Found();
}

void CFileSearch::Close() {
    folder_.clear();
    matches_.clear();
    current_ = 0;
}

std::string CFileSearch::GetFileName() const {
    return Found() ? matches_[current_] : std::string();
}

std::string CFileSearch::GetFilePath() const {
    if (!Found()) return {};
    return folder_.empty() ? matches_[current_] : vt::path::Join(folder_, matches_[current_]);
}

bool CFileSearch::IsDirectory() const {
    return Found() && vt::path::IsDirectory(GetFilePath());
}

std::int64_t CFileSearch::GetLength() const {
    struct stat st {};
    if (!Found() || !StatOf(GetFilePath(), &st)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

const char* CFileSearch::GetFileNameCopy(std::uint8_t upper) {
    // The earlier copy is freed here, so a pointer from a previous call must no longer be used.
    nameCopy_.reset();
    if (!Found()) return nullptr;
    const std::string& name = matches_[current_];
    nameCopy_ = std::make_unique<char[]>(name.size() + 1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        nameCopy_[i] = c;
    }
    nameCopy_[name.size()] = '\0';
    return nameCopy_.get();
}

void CFileSearch::GetLastWriteTime(std::uint32_t* seconds, std::uint32_t* high) const {
    struct stat st {};
    std::uint32_t t = 0;
    // Only the low 32 bits of the time are kept. Times at or before 1970, or a failed stat, give
    // 0, and `high` is always 0.
    if (Found() && StatOf(GetFilePath(), &st) && st.st_mtime > 0)
        t = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_mtime) & 0xFFFFFFFFu);
    if (seconds) *seconds = t;
    if (high) *high = 0;
}
