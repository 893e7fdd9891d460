// Identifiers that become folder or file names (zone and location ids, site names, logger
// numbers, data-source names) come from data files and user input. Before they reach a path
// they keep only letters, digits and '_', '+', '-'; every other byte becomes '_', so no
// separator, no "..", no absolute path and no control character can come from data.
#pragma once

#include <string>
#include <string_view>

namespace vt {

// True for the bytes that may stand in a name made from data.
constexpr bool IsSafeNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '+' || c == '-';
}

// The name with every byte outside the safe set replaced by '_'. The length is kept.
std::string SafeName(std::string_view name);

}  // namespace vt
