#include "suite/type_image_list_icons.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "suite/shared_helpers.h"

namespace {

std::uint32_t BigEndian32(std::span<const std::uint8_t> b, std::size_t off) {
    return (std::uint32_t{b[off]} << 24) | (std::uint32_t{b[off + 1]} << 16) |
           (std::uint32_t{b[off + 2]} << 8) | b[off + 3];
}

TEST(TypeIconPictures, EveryImageCodeHasADistinct16By16Picture) {
    std::set<int> icons;
    for (int code = 0; code < 155; ++code) icons.insert(GetTypeIconId(code));
    for (int icon : icons) {
        std::span<const std::uint8_t> png = FindTypeIconPicture(icon);
        ASSERT_GT(png.size(), 33u) << "icon " << icon;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.data()) + 1, 3), "PNG");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.data()) + 12, 4), "IHDR");
        EXPECT_EQ(BigEndian32(png, 16), 16u) << "width of icon " << icon;
        EXPECT_EQ(BigEndian32(png, 20), 16u) << "height of icon " << icon;
    }
    // One picture per icon number, no more, and no two alike.
    EXPECT_EQ(TypeIconPictures().size(), icons.size());
    std::set<std::vector<std::uint8_t>> distinct;
    for (const TypeIconPicture& p : TypeIconPictures()) {
        EXPECT_TRUE(icons.count(p.icon)) << "picture of an icon that no code shows: " << p.icon;
        distinct.emplace(p.png.begin(), p.png.end());
    }
    EXPECT_EQ(distinct.size(), icons.size());
    EXPECT_TRUE(FindTypeIconPicture(1).empty());
}

}  // namespace
