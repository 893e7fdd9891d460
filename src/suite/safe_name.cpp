#include "suite/safe_name.h"

namespace vt {

std::string SafeName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (!IsSafeNameChar(c)) c = '_';
    }
    return out;
}

}  // namespace vt
