// Texts sent to a modem, packet network, pager or logger as a number (dial strings, PAD
// addresses, pager ids, telephone slots) may hold only dial characters: anything else could
// reach the far end as a command or change the frame the text is put in.
#pragma once

#include <algorithm>
#include <string_view>

inline bool IsDialCharacter(char c) {
    static constexpr std::string_view kDial = "0123456789*#,+WPT!@ ";
    return kDial.find(c) != std::string_view::npos;
}

inline bool IsDialText(std::string_view s) {
    return std::all_of(s.begin(), s.end(), IsDialCharacter);
}
