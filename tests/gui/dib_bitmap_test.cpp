/*
 * Tests loading BMP files built by BmpFile into CDibBitmap. An 8-bit file gives its pixels and a
 * 256-entry wxPalette, a 24-bit file gives its pixels and leaves the palette unset, and a file
 * with a broken signature or a missing file gives no bitmap. Each test writes its files into a
 * ScratchFolder and reads them back with LoadFromFile, which returns 1 on success and 0 on
 * failure. PathParts keeps the folder and name of the last file that could be opened.
 */
#include "suite/dib_bitmap.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include "suite/bmp_writer.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::BmpFile;
using vt_test::BmpLayout;

TEST(DibBitmap, EightBitFileGivesItsPictureAndA256EntryPalette) {
    vt_test::ScratchFolder dir;
    std::vector<std::uint32_t> table(256, 0);
    // Only palette entry 7 is coloured, and the first pixel uses it, so the expected values are
    // red 255 and green 128 at pixel (0,0) and red 0 at pixel (1,0).
    table[7] = 0x00FF8000;  // orange
    std::string path = dir.File("Logo.bmp");
    vt_test::WriteFile(path, BmpFile(BmpLayout{2, 1, 8, 0, 0, 40, table, {7, 0, 0, 0}}));

    CDibBitmap bitmap;
    wxPalette palette;
    // The file is written as "Logo.bmp" and opened as "logo.BMP". The name part keeps the spelling
    // that was asked for.
    ASSERT_EQ(bitmap.LoadFromFile(dir.File("logo.BMP").c_str(), &palette), 1);  // case-blind
    EXPECT_EQ(bitmap.GetWidth(), 2);
    EXPECT_EQ(bitmap.GetHeight(), 1);
    ASSERT_TRUE(palette.IsOk());
    EXPECT_EQ(palette.GetColoursCount(), 256);
    unsigned char r, g, b;
    ASSERT_TRUE(palette.GetRGB(7, &r, &g, &b));
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 128);
    wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetGreen(0, 0), 128);
    EXPECT_EQ(image.GetRed(1, 0), 0);
    EXPECT_EQ(bitmap.PathParts().NamePart(), "logo.BMP");
    EXPECT_EQ(bitmap.PathParts().FolderPart(), dir.Path());
}

TEST(DibBitmap, TrueColourFileMakesNoPaletteAndBadFilesMakeNoBitmap) {
    vt_test::ScratchFolder dir;
    vt_test::WriteFile(dir.File("rgb.bmp"), BmpFile(BmpLayout{1, 1, 24, 0, 0, 40, {}, {0, 0, 255, 0}}));
    CDibBitmap bitmap;
    wxPalette palette;
    ASSERT_EQ(bitmap.LoadFromFile(dir.File("rgb.bmp").c_str(), &palette), 1);
    EXPECT_FALSE(palette.IsOk());
    EXPECT_EQ(bitmap.ConvertToImage().GetRed(0, 0), 255);

    auto notBm = BmpFile(BmpLayout{1, 1, 24, 0, 0, 40, {}, {0, 0, 255, 0}});
    // Overwriting the first byte breaks the file's signature, so the load must fail even though
    // the file opens.
    notBm[0] = 'X';
    vt_test::WriteFile(dir.File("bad.bmp"), notBm);
    CDibBitmap refused;
    EXPECT_EQ(refused.LoadFromFile(dir.File("bad.bmp").c_str(), nullptr), 0);
    EXPECT_FALSE(refused.IsOk());
    EXPECT_EQ(refused.PathParts().NamePart(), "bad.bmp");  // the file was opened
    EXPECT_EQ(refused.LoadFromFile(dir.File("missing.bmp").c_str(), nullptr), 0);
    EXPECT_EQ(refused.PathParts().NamePart(), "bad.bmp");  // a failed open keeps the parts
}

}  // namespace
