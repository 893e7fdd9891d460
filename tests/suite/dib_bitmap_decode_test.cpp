/*
 * Tests DecodeDibFile on BMP files built by BmpFile from a BmpLayout. The layout's fields, in
 * order, are width, height, bit count, compression, colour count, header size, colour table and
 * pixel bytes. The decoder must expand each pixel format to top-down RGB bytes and report the
 * palette and where the pixel bytes start. It must refuse any header whose fields disagree with
 * the file's length or with the formats it reads. CFilePathParts splitting of paths into folder
 * and name is tested at the end.
 */
#include "suite/dib_bitmap_decode.h"

#include <gtest/gtest.h>

#include "suite/bmp_writer.h"
#include "suite/file_path_parts.h"

namespace {

using vt_test::BmpFile;
using vt_test::BmpLayout;
using vt_test::GreyTable;

// Narrows each int to a byte so the expected pixels can be written as plain numbers.
std::vector<std::uint8_t> Rgb(std::initializer_list<int> v) {
    return {v.begin(), v.end()};
}

TEST(DibDecode, PixelFormatsAndRowOrder) {
    struct Case {
        const char* legend;
        BmpLayout layout;
        std::vector<std::uint8_t> rgb;  // top row first
        std::size_t paletteSize;
    };
    // Rows are padded to 4 bytes. In the first case, rows {1,2} and {3,4} are stored bottom-up, so
    // the top row reads greys 3 and 4. 1-bit 0xA0 is 1010 0000, giving white, black and white.
    // 16-bit 0x7C1F splits 5-5-5 into red 31, green 0 and blue 31, which widen to 255, 0 and 255.
    const Case cases[] = {
        {"8-bit, bottom-up, no colour count: 256 colours",
         {2, 2, 8, 0, 0, 40, GreyTable(256), {1, 2, 0, 0, 3, 4, 0, 0}},
         Rgb({3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}),
         256},
        {"8-bit, top-down, two colours used",
         {2, -2, 8, 0, 2, 40, {0x00FF0000, 0x000000FF}, {0, 1, 0, 0, 1, 0, 0, 0}},
         Rgb({255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0}),
         2},
        {"8-bit index past the table shows black",
         {1, 1, 8, 0, 1, 40, {0x00FFFFFF}, {5, 0, 0, 0}},
         Rgb({0, 0, 0}),
         1},
        {"1-bit, three pixels in a padded row",
         {3, 1, 1, 0, 0, 40, {0, 0x00FFFFFF}, {0xA0, 0, 0, 0}},
         Rgb({255, 255, 255, 0, 0, 0, 255, 255, 255}),
         2},
        {"4-bit, high nibble first",
         {3, 1, 4, 0, 0, 40, GreyTable(16), {0x12, 0x30, 0, 0}},
         Rgb({1, 1, 1, 2, 2, 2, 3, 3, 3}),
         16},
        {"24-bit stores blue, green, red; no palette",
         {1, 1, 24, 0, 0, 40, {}, {0x30, 0x20, 0x10, 0}},
         Rgb({0x10, 0x20, 0x30}),
         0},
        {"16-bit is 5-5-5 without bit fields",
         {1, 1, 16, 0, 0, 40, {}, {0x1F, 0x7C, 0, 0}},
         Rgb({255, 0, 255}),
         0},
        {"16-bit with 5-6-5 bit fields",
         {1, 1, 16, 3, 0, 40, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}},
         Rgb({0, 255, 0}),
         0},
        {"32-bit", {1, 1, 32, 0, 0, 40, {}, {0x03, 0x02, 0x01, 0xFF}}, Rgb({1, 2, 3}), 0},
        {"longer header: the table follows it",
         {1, 1, 8, 0, 2, 124, {0x00102030, 0x00405060}, {1, 0, 0, 0}},
         Rgb({0x40, 0x50, 0x60}),
         2},
    };
    for (const Case& c : cases) {
        DibImage image;
        ASSERT_TRUE(DecodeDibFile(BmpFile(c.layout), image)) << c.legend;
        EXPECT_EQ(image.width, c.layout.width) << c.legend;
        // A negative height marks top-down rows, and the decoder reports its size.
        EXPECT_EQ(image.height, c.layout.height < 0 ? -c.layout.height : c.layout.height) << c.legend;
        EXPECT_EQ(image.rgb, c.rgb) << c.legend;
        EXPECT_EQ(image.palette.size(), c.paletteSize) << c.legend;
        // The offset counts from the start of the info header, leaving out the 14-byte file
        // header: 40 + 4*256 = 1064 in the first case.
        EXPECT_EQ(image.bitsOffset, c.layout.headerSize + c.layout.table.size() * 4) << c.legend;
    }
}

// Each case changes one field of a layout that decodes. The decode at the end of the list shows
// that every failure comes from that change alone.
TEST(DibDecode, HeaderFieldsAreCheckedAgainstTheFileLength) {
    auto good = [] { return BmpLayout{2, 2, 8, 0, 0, 40, GreyTable(256), std::vector<std::uint8_t>(8, 0)}; };
    struct Case {
        const char* legend;
        std::vector<std::uint8_t> file;
    };
    std::vector<Case> cases;
    auto with = [&](const char* legend, auto change) {
        BmpLayout s = good();
        change(s);
        cases.push_back({legend, BmpFile(s)});
    };
    with("pixel rows one byte short", [](BmpLayout& s) { s.bits.pop_back(); });
    with("colour table past the end", [](BmpLayout& s) { s.table.resize(200); });
    with("colour count beyond the file", [](BmpLayout& s) { s.clrUsed = 0xFFFFFFFF; });
    with("width 0", [](BmpLayout& s) { s.width = 0; });
    with("negative width", [](BmpLayout& s) { s.width = -2; });
    with("height 0", [](BmpLayout& s) { s.height = 0; });
    // A height of 0x80000001 is top-down with 0x7FFFFFFF rows; times a row of about 2 GB at 8
    // bits, the pixel size cannot fit.
    with("rows so many that their size overflows", [](BmpLayout& s) {
        s.width = 0x7FFFFFFF;
        s.height = static_cast<std::int32_t>(0x80000001);
    });
    with("bit count 7", [](BmpLayout& s) { s.bitCount = 7; });
    with("run-length compression", [](BmpLayout& s) { s.compression = 1; });
    with("bit fields on 8 bits", [](BmpLayout& s) { s.compression = 3; });
    with("header shorter than 40", [](BmpLayout& s) { s.headerSize = 12; });
    auto notBm = BmpFile(good());
    notBm[1] = 'A';
    cases.push_back({"not BM", notBm});
    auto headerSizeBeyond = BmpFile(good());
    // Bytes 14 and 15 are the low half of the info header's size field.
    headerSizeBeyond[14] = 0xFF;
    headerSizeBeyond[15] = 0xFF;
    cases.push_back({"header size past the end", headerSizeBeyond});
    cases.push_back({"file header only", std::vector<std::uint8_t>(notBm.begin(), notBm.begin() + 14)});
    // 53 bytes leave the 40-byte info header one byte short after the 14-byte file header.
    cases.push_back({"info header cut", std::vector<std::uint8_t>(notBm.begin(), notBm.begin() + 53)});
    // Bit fields on 16 bits need three masks after the header, and this file has neither masks nor
    // pixels.
    cases.push_back({"bit fields without room for the masks", [] {
                         auto f = BmpFile(BmpLayout{1, 1, 16, 3, 0, 40, {}, {}});
                         return f;
                     }()});

    DibImage ok;
    ASSERT_TRUE(DecodeDibFile(BmpFile(good()), ok));
    for (const Case& c : cases) {
        DibImage image;
        EXPECT_FALSE(DecodeDibFile(c.file, image)) << c.legend;
    }
}

// Mode 0 splits at the last '/' or '\\', mode 1 treats the whole path as the name, and mode 2
// treats it as the folder. The separator itself belongs to neither part, so "/abs/" gives an empty
// name.
TEST(FilePathParts, SplitsAtTheLastSeparator) {
    struct Case {
        const char* path;
        int mode;
        const char* name;
        const char* folder;
    };
    const Case cases[] = {
        {"pics/logo/mainlogo.bmp", 0, "mainlogo.bmp", "pics/logo"},
        {"C:\\suite\\splash.bmp", 0, "splash.bmp", "C:\\suite"},
        {"splash.bmp", 0, "splash.bmp", ""},
        {"/abs/", 0, "", "/abs"},
        {"pics/logo.bmp", 1, "pics/logo.bmp", ""},
        {"pics/logo.bmp", 2, "", "pics/logo.bmp"},
    };
    for (const Case& c : cases) {
        CFilePathParts parts(c.path, c.mode);
        EXPECT_EQ(parts.FullPath(), c.path);
        EXPECT_EQ(parts.NamePart(), c.name) << c.path << " mode " << c.mode;
        EXPECT_EQ(parts.FolderPart(), c.folder) << c.path << " mode " << c.mode;
    }
    EXPECT_EQ(CFilePathParts::GetNamePart("a/b"), "b");
    EXPECT_EQ(CFilePathParts::GetFolderPart("ab"), "");
}

}  // namespace
