// The help pane in a frame under Xvfb: styles on screen, an index double-click, a search with
// a highlighted first match, a search without matches, widening; screenshots for a reviewer.
#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "shell/help_bar_wnd.h"
#include "suite/type_image_list_wx.h"
#include "support/dialog_smoke.h"
#include "support/picture_compare.h"
#include "support/scratch_folder.h"

namespace {

// The scratch folder is entered, so the help file written here lies in the working directory,
// where the bar is given only the name "Vantrel Help".
TEST(HelpBarGui, IndexSearchHighlightAndWidth) {
    vt_test::ScratchFolder folder(vt_test::ScratchFolder::kEnter);
    // Titles are marked <T> and bold lines <B>; the text control shows the lines without these
    // markers, as the expected value further down shows.
    vt_test::WriteFile(
        folder / "Vantrel Help.eng",
        std::string("<TOLVEX HELP FILE>\n<T>Alarms\nAn alarm is raised when the level is high.\n"
                    "<B>Bold words\n<T>Levels\nThe alarm levels.\n"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Help", wxPoint(50, 50), wxSize(900, 600));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The stretch spacer takes the free width, which keeps the bar at its docked width on the
    // right.
    sizer->AddStretchSpacer();
    auto* bar = new CHelpBar(frame, "Vantrel", "Vantrel Help", "Index", "Search", "Search:", "Type a word",
                             "Nothing found");
    sizer->Add(bar, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    vt_test::WaitUntilMapped(frame);
    vt_test::PumpEvents();

    // The buttons show what they do: hide, widen, search.
    const auto buttonShows = [&](int button, int icon) {
        return vt_test::SamePicture(static_cast<wxBitmapButton*>(bar->FindWindow(button))->GetBitmap(),
                                    LoadTypeIcon(icon));
    };
    EXPECT_TRUE(buttonShows(CHelpBar::kHideButton, 251));
    EXPECT_TRUE(buttonShows(CHelpBar::kWidthButton, 252));
    EXPECT_TRUE(buttonShows(CHelpBar::kSearchButton, 254));

    wxTextCtrl* text = bar->TextControl();
    EXPECT_EQ(text->GetValue(),
              "Alarms\nAn alarm is raised when the level is high.\nBold words\nLevels\nThe alarm levels.\n");
    wxTextAttr title, plain;
    // Position 1 lies in the title "Alarms"; "Alarms\n" is 7 characters, so position 10 lies in
    // the first body line.
    ASSERT_TRUE(text->GetStyle(1, title));
    ASSERT_TRUE(text->GetStyle(10, plain));
    EXPECT_EQ(title.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_GT(title.GetFontSize(), plain.GetFontSize());
    EXPECT_EQ(plain.GetTextColour(), wxColour(0, 60, 181));
    ASSERT_EQ(bar->IndexList()->GetItemCount(), 2);
    EXPECT_EQ(bar->ResultList()->GetItemText(0), "Type a word");
    EXPECT_FALSE(bar->HoldsResults());
    // Before any search the result list holds only the hint row, so activating it sets no
    // highlight.
    bar->OnResultActivated(0);
    EXPECT_EQ(bar->Highlight().start, -1) << "a hint row does not react";

    // Index row 1 is the title "Levels": the highlight starts at its position and covers its 6
    // letters.
    bar->OnIndexActivated(1);
    EXPECT_EQ(bar->Highlight().start, bar->Document().Index()[1].position);
    EXPECT_EQ(bar->Highlight().length, 6);
    wxTextAttr marked;
    text->GetStyle(bar->Highlight().start + 1, marked);
    EXPECT_EQ(marked.GetTextColour(), wxColour(255, 0, 0));
    // An index row that does not exist leaves the current highlight as it was.
    bar->OnIndexActivated(7);  // no such row
    EXPECT_EQ(bar->Highlight().length, 6);

    static_cast<wxTextCtrl*>(bar->FindWindow(CHelpBar::kSearchEdit))->ChangeValue("alarm");
    bar->Search();
    vt_test::PumpEvents();
    EXPECT_TRUE(bar->HoldsResults());
    ASSERT_EQ(bar->ResultList()->GetItemCount(), 5);  // Alarms, 2 matches, Levels, 1 match
    // After a search, row 1 (the first match under the "Alarms" title row) is selected, and the
    // highlight covers "Alarm" in that title, so the search ignores case.
    EXPECT_EQ(bar->ResultList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    EXPECT_EQ(text->GetRange(bar->Highlight().start, bar->Highlight().start + bar->Highlight().length),
              "Alarm");
    text->GetStyle(1, marked);
    EXPECT_TRUE(marked.GetFontUnderlined());
    EXPECT_TRUE(vt_test::SaveScreenshot(frame, "help_bar_search"));

    // A word with no match clears the results and the highlight, leaving one grey "nothing found"
    // row.
    static_cast<wxTextCtrl*>(bar->FindWindow(CHelpBar::kSearchEdit))->ChangeValue("pump");
    bar->Search();
    EXPECT_FALSE(bar->HoldsResults());
    EXPECT_EQ(bar->ResultList()->GetItemText(0), "Nothing found");
    EXPECT_EQ(bar->ResultList()->GetItemTextColour(0), wxColour(128, 128, 128));
    EXPECT_EQ(bar->Highlight().start, -1);

    const int docked = bar->DockedWidth();
    // ToggleWidth returns true when it widens the bar, which adds the frame's client width to the
    // docked width; the second call returns false and restores both the width and the button's
    // picture.
    EXPECT_TRUE(bar->ToggleWidth());
    EXPECT_EQ(bar->DockedWidth(), docked + frame->GetClientSize().x);
    EXPECT_TRUE(buttonShows(CHelpBar::kWidthButton, 253)) << "widened: the button restores";
    EXPECT_FALSE(bar->ToggleWidth());
    EXPECT_EQ(bar->DockedWidth(), docked);
    EXPECT_TRUE(buttonShows(CHelpBar::kWidthButton, 252));

    vt_test::SmokeTestDialog(bar, "res/help_bar_wnd.xrc", "help_bar");
    frame->Destroy();
    vt_test::PumpEvents(3);
}

}  // namespace
