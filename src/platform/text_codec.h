// Texts of the suite's files are 8-bit Windows-1252 bytes inside the program; they are turned
// into UTF-8 only where they reach the screen, and back where the user's input is stored.
#pragma once

#include <string>
#include <string_view>

namespace vt {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'; malformed UTF-8 bytes likewise.
std::string Utf8ToCp1252(std::string_view utf8);

// ASCII case-insensitive comparison, as the suite compares names.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace vt
