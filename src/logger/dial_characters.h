// The characters a telephone number sent to a logger or a modem may hold; anything else could
// reach the modem as a command.
#pragma once

#include <string_view>

inline bool IsDialCharacter(char c) {
    static constexpr std::string_view kDial = "0123456789*#,+WPT!@ ";
    return c != '\0' && kDial.find(c) != std::string_view::npos;
}
