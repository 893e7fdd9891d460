#include "comms/info_comment_places.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

struct PlaceRow {
    std::array<std::uint8_t, 14> types;
    std::size_t count;
    InfoCommentPlace place;
};
constexpr PlaceRow kPlaces[] = {
    {{3, 50}, 2, {96, std::nullopt}},
    {{10, 61, 62}, 3, {52, 68}},
    {{12, 13, 56, 60, 65, 67, 68, 69, 72, 79, 81, 82, 83, 84}, 14, {120, 298}},
};

}  // namespace

std::optional<InfoCommentPlace> InfoBlockCommentPlace(int type) {
    for (const PlaceRow& row : kPlaces) {
        const auto end = row.types.begin() + static_cast<std::ptrdiff_t>(row.count);
        if (std::find(row.types.begin(), end, type) != end) return row.place;
    }
    return std::nullopt;
}
