/*
 * Splits a path at its last '/' or '\', unless the mode says the path is only a name or only a
 * folder.
 */
#include "suite/file_path_parts.h"

namespace {

// Suite paths may still carry Windows separators; both split.
constexpr std::string_view kSeparators = "/\\";

}  // namespace

CFilePathParts::CFilePathParts(std::string_view path, int mode) : fullPath_(path) {
    switch (mode) {
        case kNameOnly: name_ = path; break;
        case kFolderOnly: folder_ = path; break;
        // Any mode other than 1 or 2 splits. For example, "a\b/c.txt" gives name "c.txt" and
        // folder "a\b", and "dir/" gives an empty name and folder "dir".
        default:
            name_ = GetNamePart(path);
            folder_ = GetFolderPart(path);
            break;
    }
}

std::string CFilePathParts::GetNamePart(std::string_view path) {
    std::size_t at = path.find_last_of(kSeparators);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string CFilePathParts::GetFolderPart(std::string_view path) {
    std::size_t at = path.find_last_of(kSeparators);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}
