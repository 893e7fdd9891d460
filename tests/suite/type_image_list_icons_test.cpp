// The program's pictures as compiled in: a 16 x 16 PNG for every icon the image codes show,
// the window, session and button icons at their sizes, the message box pictures and the
// exchange animation. (That distinct meanings look distinct is checked on their pixels in
// tests/gui/pictures_gui_test.cpp.)
#include "suite/type_image_list_icons.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "suite/shared_helpers.h"

namespace {

std::uint32_t BigEndian32(std::span<const std::uint8_t> b, std::size_t off) {
    return (std::uint32_t{b[off]} << 24) | (std::uint32_t{b[off + 1]} << 16) |
           (std::uint32_t{b[off + 2]} << 8) | b[off + 3];
}

// A PNG of the given width and height.
void ExpectPng(std::span<const std::uint8_t> png, std::uint32_t size, const std::string& what) {
    ASSERT_GT(png.size(), 33u) << what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.data()) + 1, 3), "PNG") << what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.data()) + 12, 4), "IHDR") << what;
    EXPECT_EQ(BigEndian32(png, 16), size) << "width of " << what;
    EXPECT_EQ(BigEndian32(png, 20), size) << "height of " << what;
}

TEST(TypeIconPictures, EveryImageCodeHasA16By16Picture) {
    std::set<int> icons;
    for (int code = 0; code < 155; ++code) icons.insert(GetTypeIconId(code));
    for (int icon : icons) ExpectPng(FindTypeIconPicture(icon), 16, "icon " + std::to_string(icon));
    // Every 16 x 16 picture is one that a code shows, and no number has two.
    std::set<int> drawn;
    for (const TypeIconPicture& p : TypeIconPictures()) {
        if (p.size != 16 || icons.count(p.icon) == 0) continue;
        EXPECT_TRUE(drawn.insert(p.icon).second) << "two pictures of icon " << p.icon;
    }
    EXPECT_EQ(drawn, icons);
    EXPECT_TRUE(FindTypeIconPicture(1).empty());
}

TEST(TypeIconPictures, WindowSessionAndButtonIconsAtTheirSizes) {
    const std::pair<int, int> icons[] = {
        {128, 16}, {128, 32}, {128, 48},             // the main window
        {218, 32}, {219, 32}, {220, 32}, {221, 32},  // the sessions of the exchange dialog
        {251, 16}, {252, 16}, {253, 16}, {254, 16},  // the help pane's buttons
    };
    for (auto [icon, size] : icons)
        ExpectPng(FindIconPicture(icon, size), static_cast<std::uint32_t>(size),
                  "icon " + std::to_string(icon) + " at " + std::to_string(size));
    EXPECT_TRUE(FindIconPicture(128, 24).empty());
    for (BoxPicture kind :
         {BoxPicture::Error, BoxPicture::Warning, BoxPicture::Question, BoxPicture::Information})
        ExpectPng(FindBoxPicture(kind), 32, "box picture " + std::to_string(static_cast<int>(kind)));
}

TEST(TypeIconPictures, TheExchangeAnimationIsALoopingGif) {
    const std::span<const std::uint8_t> gif = ExchangeAnimationPicture();
    ASSERT_GT(gif.size(), 13u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gif.data()), 6), "GIF89a");
    const std::string all(reinterpret_cast<const char*>(gif.data()), gif.size());
    EXPECT_NE(all.find("NETSCAPE2.0"), std::string::npos) << "no loop";
    // More than one frame: each image starts with a graphic control block.
    std::size_t frames = 0;
    for (std::size_t at = all.find("\x21\xF9\x04"); at != std::string::npos;
         at = all.find("\x21\xF9\x04", at + 1))
        ++frames;
    EXPECT_GT(frames, 1u);
    EXPECT_EQ(gif.back(), 0x3B);
}

}  // namespace
