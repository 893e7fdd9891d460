// The program's pictures, compiled into it: the icons by number (the logger type image list's
// at 16 x 16, and the window, session and button icons at their sizes), the message box
// pictures and the exchange dialog's animation.
#pragma once

#include <cstdint>
#include <span>

struct TypeIconPicture {
    int icon;                           // icon number
    int size;                           // width and height in pixels
    std::span<const std::uint8_t> png;  // RGBA PNG
};

// Every icon picture, by rising icon number and size.
std::span<const TypeIconPicture> TypeIconPictures();

// The picture of an icon number at a size; empty when there is none.
std::span<const std::uint8_t> FindIconPicture(int icon, int size);
// The 16 x 16 picture of an icon number; empty when there is none.
std::span<const std::uint8_t> FindTypeIconPicture(int icon);

// The 32 x 32 pictures of the message boxes.
enum class BoxPicture { Error, Warning, Question, Information };
std::span<const std::uint8_t> FindBoxPicture(BoxPicture kind);

// The animation of the exchange dialog: an animated GIF that loops.
std::span<const std::uint8_t> ExchangeAnimationPicture();
