// Paths inside the program use '/'. Suite files are often copied from Windows, so an existing
// file is also found when only the case of its name differs.
#pragma once

#include <string>
#include <string_view>

namespace vt::path {

// Joins two parts with one '/' (an empty part yields the other; an absolute second part wins).
std::string Join(std::string_view a, std::string_view b);

// Turns Windows separators into '/'.
std::string Normalise(std::string_view p);

// The existing file or folder at `p`: `p` itself when it exists, else the entry of its folder
// whose name matches case-insensitively, each component resolved in turn. Empty when none.
std::string FindCaseInsensitive(std::string_view p);

// The folder of the running program, from /proc/self/exe.
std::string ProgramFolder();

// The working folder.
std::string CurrentFolder();

bool Exists(std::string_view p);
bool IsDirectory(std::string_view p);

// The last component and the folder part ("a/b/c.txt" -> "c.txt", "a/b").
std::string FileName(std::string_view p);
std::string Folder(std::string_view p);

}  // namespace vt::path
