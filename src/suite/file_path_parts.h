// A path split into its file name (after the last separator) and its folder (before it).
#pragma once

#include <string>
#include <string_view>

class CFilePathParts {
public:
    enum Mode : int {
        kSplit = 0,       // full path, name part and folder part
        kNameOnly = 1,    // the path is the name; no folder
        kFolderOnly = 2,  // the path is the folder; no name
    };

    CFilePathParts() = default;
    CFilePathParts(std::string_view path, int mode);
    virtual ~CFilePathParts() = default;
    CFilePathParts(const CFilePathParts&) = default;
    CFilePathParts& operator=(const CFilePathParts&) = default;

    // The text after the last '/' or '\' (the whole path when there is none).
    static std::string GetNamePart(std::string_view path);
    // The text before the last '/' or '\' (empty when there is none).
    static std::string GetFolderPart(std::string_view path);

    const std::string& FullPath() const { return fullPath_; }
    const std::string& NamePart() const { return name_; }
    const std::string& FolderPart() const { return folder_; }

private:
    std::string fullPath_;
    std::string name_;
    std::string folder_;
};
