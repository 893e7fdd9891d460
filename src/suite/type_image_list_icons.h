// The pictures of the logger type image list, compiled into the program.
#pragma once

#include <cstdint>
#include <span>

struct TypeIconPicture {
    int icon;                           // icon number
    std::span<const std::uint8_t> png;  // 16 x 16 RGBA PNG
};

// Every picture, by rising icon number.
std::span<const TypeIconPicture> TypeIconPictures();

// The picture of an icon number; empty when there is none.
std::span<const std::uint8_t> FindTypeIconPicture(int icon);
