// The program's pictures as a user meets them: every kind of item that the dialogs tell apart
// (the logger families, enabled and disabled alarm entries, the alarm report, telephones,
// levels, ...) looks different at 16 x 16; the message boxes show the picture of their kind;
// the main window carries the program's icon. A contact sheet of every picture, at its size
// and enlarged, lands in build/screens/pictures.png.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
// The generic box needs the message dialog's base first.
#include <wx/generic/msgdlgg.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/ui_services_wx.h"
#include "shell/main_frame_wnd.h"
#include "suite/dialog_view_wx.h"
#include "suite/logger_type_table.h"
#include "suite/shared_helpers.h"
#include "suite/type_image_list_icons.h"
#include "suite/type_image_list_wx.h"
#include "support/dialog_smoke.h"
#include "support/picture_compare.h"

namespace {

// What a picture looks like at a glance: for each pixel, nothing (transparent), dark, middle
// or light; and the hue most of its coloured pixels share (none for a grey picture).
struct Look {
    std::vector<int> classes;
    int hue = -1;
};

Look LookOf(const wxBitmap& bitmap) {
    const wxImage img = bitmap.ConvertToImage();
    Look look;
    std::vector<int> hues(12, 0);
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
            if (img.HasAlpha() && img.GetAlpha(x, y) < 128) {
                look.classes.push_back(0);
                continue;
            }
            const int r = img.GetRed(x, y), g = img.GetGreen(x, y), b = img.GetBlue(x, y);
            const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
            look.classes.push_back(luminance < 85 ? 1 : luminance > 170 ? 3 : 2);
            const wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(r, g, b));
            if (hsv.saturation >= 0.35 && hsv.value >= 0.25) ++hues[static_cast<int>(hsv.hue * 12) % 12];
        }
    const auto most = std::max_element(hues.begin(), hues.end());
    if (*most >= 8) look.hue = static_cast<int>(most - hues.begin()) * 30;
    return look;
}

// Told apart at 16 x 16: a tenth of the pixels differ in what they are (clear, dark, middle,
// light), or the pictures' colours lie a sixth of the colour circle apart or more.
bool ToldApart(const Look& a, const Look& b, std::string* why) {
    int differ = 0;
    for (std::size_t i = 0; i < a.classes.size() && i < b.classes.size(); ++i)
        differ += a.classes[i] != b.classes[i];
    int hueApart = 0;
    if (a.hue < 0 || b.hue < 0)
        hueApart = a.hue == b.hue ? 0 : 180;
    else
        hueApart = std::min(std::abs(a.hue - b.hue), 360 - std::abs(a.hue - b.hue));
    *why = std::to_string(differ) + " pixels differ, colours " + std::to_string(hueApart) + " degrees apart";
    return differ >= 24 || hueApart >= 60;
}

struct Meaning {
    std::string name;
    int code;  // image code
};

// The meanings the dialogs show with the type image list: one per logger family (the type
// table's image of its types), and the kinds of item with their image codes.
std::vector<Meaning> Meanings() {
    std::vector<Meaning> out;
    std::map<int, bool> families;
    for (int row = 0; row < kLoggerTypeRowCount; ++row) {
        const LoggerTypeRow& r = GetLoggerTypeRow(row);
        if (families[r.family]) continue;
        families[r.family] = true;
        out.push_back({"logger family " + std::to_string(r.family), GetLoggerTypeImage(r.typeCode, true)});
    }
    const Meaning items[] = {
        {"stored configuration", 19},
        {"channel", 23},
        {"profiles", 25},
        {"baud rate", 26},
        {"enabled alarm entry", 59},
        {"disabled alarm entry", 60},
        {"telephone", 61},
        {"levels", 62},
        {"alarm report", 63},
        {"occurrences", 64},
        {"day of the week", 65},
        {"phone book entry", 74},
        {"comments", 101},
    };
    out.insert(out.end(), std::begin(items), std::end(items));
    return out;
}

TEST(ProgramPictures, DistinctMeaningsAreToldApart) {
    const std::vector<Meaning> meanings = Meanings();
    std::vector<Look> looks;
    for (const Meaning& m : meanings) {
        const wxBitmap bitmap = LoadTypeIcon(GetTypeIconId(m.code));
        ASSERT_TRUE(bitmap.IsOk()) << m.name;
        ASSERT_EQ(bitmap.GetSize(), wxSize(16, 16)) << m.name;
        looks.push_back(LookOf(bitmap));
    }
    for (std::size_t i = 0; i < meanings.size(); ++i)
        for (std::size_t j = i + 1; j < meanings.size(); ++j) {
            // Meanings the image codes give one icon are alike by the table itself.
            if (GetTypeIconId(meanings[i].code) == GetTypeIconId(meanings[j].code)) continue;
            std::string why;
            EXPECT_TRUE(ToldApart(looks[i], looks[j], &why))
                << meanings[i].name << " and " << meanings[j].name << " look alike: " << why;
        }

    // Pictures of one set that stand for different things: the help pane's buttons, the
    // sessions' icons, the message boxes.
    const std::vector<std::vector<wxBitmap>> sets = {
        {LoadTypeIcon(251), LoadTypeIcon(252), LoadTypeIcon(253), LoadTypeIcon(254)},
        {LoadIconPicture(218, 32), LoadIconPicture(219, 32), LoadIconPicture(220, 32),
         LoadIconPicture(221, 32)},
        {LoadPngPicture(FindBoxPicture(BoxPicture::Error)),
         LoadPngPicture(FindBoxPicture(BoxPicture::Warning)),
         LoadPngPicture(FindBoxPicture(BoxPicture::Question)),
         LoadPngPicture(FindBoxPicture(BoxPicture::Information))},
    };
    for (const auto& set : sets)
        for (std::size_t i = 0; i < set.size(); ++i) {
            ASSERT_TRUE(set[i].IsOk());
            for (std::size_t j = i + 1; j < set.size(); ++j)
                EXPECT_FALSE(vt_test::SamePicture(set[i], set[j]))
                    << "pictures " << i << " and " << j << " of a set";
        }
}

// Every picture at its size and four times as large, with its number, for a reviewer.
TEST(ProgramPictures, ContactSheet) {
    std::vector<std::pair<std::string, wxBitmap>> all;
    for (const TypeIconPicture& p : TypeIconPictures())
        all.push_back({std::to_string(p.icon) + (p.size == 16 ? "" : "/" + std::to_string(p.size)),
                       LoadPngPicture(p.png)});
    const char* boxes[] = {"error", "warning", "question", "info"};
    for (int k = 0; k < 4; ++k)
        all.push_back({boxes[k], LoadPngPicture(FindBoxPicture(static_cast<BoxPicture>(k)))});
    constexpr int kCell = 96, kColumns = 12;
    const int rows = static_cast<int>((all.size() + kColumns - 1) / kColumns);
    wxBitmap sheet(kColumns * kCell, rows * (kCell + 8));
    {
        wxMemoryDC dc(sheet);
        dc.SetBackground(wxBrush(wxColour(240, 240, 240)));
        dc.Clear();
        dc.SetFont(wxFontInfo(8));
        for (std::size_t i = 0; i < all.size(); ++i) {
            const int x = static_cast<int>(i % kColumns) * kCell,
                      y = static_cast<int>(i / kColumns) * (kCell + 8);
            const wxBitmap& b = all[i].second;
            ASSERT_TRUE(b.IsOk()) << all[i].first;
            dc.DrawBitmap(b, x + 4, y + 4, true);
            const int big = std::min(64, b.GetWidth() * 4);
            const wxImage enlarged = b.ConvertToImage().Scale(big, big, wxIMAGE_QUALITY_NEAREST);
            dc.DrawBitmap(wxBitmap(enlarged), x + 28, y + 4, true);
            dc.DrawText(all[i].first, x + 4, y + kCell - 18);
        }
    }
    const wxString dir = wxString(VT_BINARY_DIR) + "/../screens";
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(sheet.SaveFile(dir + "/pictures.png", wxBITMAP_TYPE_PNG));
}

// The box of each kind carries the picture of that kind, beside the text.
TEST(ProgramPictures, MessageBoxesShowThePictureOfTheirKind) {
    vt::LoadDialogTemplates();  // as the program at its start: its pictures stand for wx's
    struct Case {
        vt::BoxIcon icon;
        long style;
        BoxPicture picture;
        const char* screen;
    };
    const Case cases[] = {
        {vt::BoxIcon::Error, wxICON_ERROR, BoxPicture::Error, "message_box_error"},
        {vt::BoxIcon::Warning, wxICON_WARNING, BoxPicture::Warning, "message_box_warning"},
        {vt::BoxIcon::Question, wxICON_QUESTION, BoxPicture::Question, "message_box_question"},
        {vt::BoxIcon::Information, wxICON_INFORMATION, BoxPicture::Information, "message_box_information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const auto box = vt::MakeMessageDialog(nullptr, "The logger did not answer in time.", "Vantrel",
                                               c.icon, vt::BoxButtons::Ok);
        EXPECT_EQ(box->GetMessageDialogStyle() & wxICON_MASK, c.style);
        wxBitmap shown;
        box->CallAfter([&] {
            for (wxWindow* child : box->GetChildren())
                if (auto* picture = dynamic_cast<wxStaticBitmap*>(child)) shown = picture->GetBitmap();
            vt_test::SaveScreenshot(box.get(), c.screen);
            box->EndModal(wxID_OK);
        });
        EXPECT_EQ(box->ShowModal(), wxID_OK);
        EXPECT_TRUE(vt_test::SamePicture(shown, LoadPngPicture(FindBoxPicture(c.picture))))
            << "the box shows another picture, or none";
    }
}

TEST(ProgramPictures, TheMainWindowCarriesTheProgramsIcon) {
    const wxIconBundle icons = ProgramIcons();
    ASSERT_EQ(icons.GetIconCount(), 3u);
    for (int size : {16, 32, 48}) {
        const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
        ASSERT_TRUE(icon.IsOk()) << size;
        wxBitmap bitmap;
        bitmap.CopyFromIcon(icon);
        EXPECT_TRUE(vt_test::SamePicture(bitmap, LoadIconPicture(128, size))) << size;
    }
}

}  // namespace
