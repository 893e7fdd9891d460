// Settings blocks as an upload puts them into a write: the short and the long comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

inline std::vector<std::uint8_t> CommentBlocks(const std::string& shortText, const std::string& longText) {
    std::vector<std::uint8_t> b{7};
    std::string s = shortText;
    s.resize(16, ' ');
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(8);
    std::string l = longText;
    l.resize(128, '\0');
    b.insert(b.end(), l.begin(), l.end());
    return b;
}

}  // namespace e2e
