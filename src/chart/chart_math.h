// Conversions of computed coordinates to int32: held at the type's limits, NaN as 0, so that
// no float-to-integer conversion is ever out of range.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vt {

inline int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

inline int32_t TruncToInt32(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A pixel coordinate: truncated and held within +-2^24, far beyond any window, so that a few
// pixels more or less never overflow.
inline int32_t ToPixel(double v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -16777216.0, 16777216.0));
}

}  // namespace vt
