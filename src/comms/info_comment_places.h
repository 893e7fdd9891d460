// Where a logger type keeps its comments in its information block. The types without a place
// here answer their comments to a read of their own, or keep none.
#pragma once

#include <cstddef>
#include <optional>

struct InfoCommentPlace {
    std::size_t shortOffset;
    std::optional<std::size_t> longOffset;  // none: the type keeps no long comment
};

std::optional<InfoCommentPlace> InfoBlockCommentPlace(int type);
