// The foundation's windows for real under a display: the type image list, a dialog with a
// numeric edit, a hyperlink and anchored controls; writes build/screens/foundation.png.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <memory>
#include <vector>

#include "platform/services.h"
#include "suite/control_anchor_wx.h"
#include "suite/hyperlink_ctrl.h"
#include "suite/hyperlink_rules.h"
#include "suite/numeric_edit_wx.h"
#include "suite/shared_helpers.h"
#include "suite/type_image_list_wx.h"
#include "support/dialog_smoke.h"

namespace {

// Ids of two static texts that CHyperLink objects take over with SubclassDlgItem; the second has
// no label, and the test expects the link to show its URL there instead.
constexpr int kLinkId = 1201;
constexpr int kEmptyLinkId = 1202;

// Each round runs pending events, yields to the toolkit and sleeps 10 ms, so the default 20 rounds
// give the display at least 200 ms to settle; callers pass fewer rounds where only a few events
// must run.
void Pump(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    }
}

// Copies the image's RGB bytes, width × height × 3 of them (768 for a 16 × 16 icon), so two
// bitmaps compare equal only when every pixel's colour matches; wxImage's data holds no alpha.
std::vector<unsigned char> Pixels(const wxBitmap& bmp) {
    wxImage img = bmp.ConvertToImage();
    return std::vector<unsigned char>(img.GetData(), img.GetData() + img.GetWidth() * img.GetHeight() * 3);
}

// Turns the link colour triple into a wxColour so it can be compared with GetForegroundColour.
wxColour Rgb(LinkColour c) {
    return wxColour(c.red, c.green, c.blue);
}

// Places every control at fixed pixel positions, then wraps the two static texts in CHyperLink
// objects and anchors three controls; its size handler moves each anchored control after the
// default handling has run.
class FoundationDialog : public wxDialog {
public:
    explicit FoundationDialog(const CTypeImageList& images)
        : wxDialog(nullptr, wxID_ANY, "Foundation", wxPoint(200, 150), wxSize(420, 300),
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
        new wxStaticText(this, wxID_ANY, "Upper level:", wxPoint(10, 14));
        edit = new wxTextCtrl(this, wxID_ANY, "12.5", wxPoint(110, 10), wxSize(120, -1));
        new wxStaticText(this, kLinkId, "Technical support", wxPoint(10, 50));
        new wxStaticText(this, kEmptyLinkId, "", wxPoint(10, 75), wxSize(200, 20));
        list = new wxListBox(this, wxID_ANY, wxPoint(10, 105), wxSize(250, 100));
        int x = 250;
        // Each code's bitmap goes 20 px right of the previous one, from x 250 to 390 for the eight
        // codes, and a list row pairs the code with the icon id GetTypeIconId gives it.
        for (int code : {5, 6, 7, 0, 1, 67, 107, 153}) {
            new wxStaticBitmap(this, wxID_ANY, images.GetBitmap(code), wxPoint(x, 52));
            x += 20;
            list->Append(wxString::Format("image code %d: icon %d", code, GetTypeIconId(code)));
        }
        ok = new wxButton(this, wxID_OK, "OK", wxPoint(300, 220), wxSize(90, 30));
        // The static texts with these ids exist before subclassing, because the link takes over
        // the window with that id in this dialog; the test later checks that FindWindow(kLinkId)
        // returns the link object itself.
        link = new CHyperLink;
        link->SubclassDlgItem(kLinkId, this);
        emptyLink = new CHyperLink;
        // The URL is set before the empty text is taken over; the test then expects that URL as
        // both the label and the tooltip.
        emptyLink->SetURL("mailto:support@example.org");
        emptyLink->SubclassDlgItem(kEmptyLinkId, this);
        // What each pair of numbers does is shown by the resize test below: the list grows with
        // the dialog, OK moves with it, and the edit keeps its rectangle.
        Anchor(list, 3, 3);
        Anchor(ok, 5, 5);
        Anchor(edit, 4, 4);
        // Skip lets the default size handling run as well; the anchors are then applied in the
        // order Anchor was called.
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            e.Skip();
            for (auto& [control, anchor] : anchors) anchor->Reposition(control, this);
        });
    }

    wxTextCtrl* edit;
    wxListBox* list;
    wxButton* ok;
    CHyperLink* link;
    CHyperLink* emptyLink;
    // Each anchor is owned here, while the control pointers belong to the dialog as its child
    // windows.
    std::vector<std::pair<wxWindow*, std::unique_ptr<CControlAnchor>>> anchors;

private:
    // The anchor is kept in anchors, so it lives as long as the dialog.
    void Anchor(wxWindow* control, int h, int v) {
        anchors.emplace_back(control, std::make_unique<CControlAnchor>(control, this, h, v));
    }
};

// Checks the list's count and image size, then compares pixels to tell which codes share a
// picture.
TEST(FoundationGui, TypeImageListHoldsOneImagePerCode) {
    CTypeImageList images;
    ASSERT_EQ(images.GetImageCount(), 155);
    int w = 0, h = 0;
    images.GetSize(0, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    // Codes that share an icon show the same picture; so do a family's two sets of images (the
    // family is what they show); codes of different meanings do not.
    EXPECT_EQ(Pixels(images.GetBitmap(153)), Pixels(images.GetBitmap(17)));
    EXPECT_EQ(Pixels(images.GetBitmap(0)), Pixels(images.GetBitmap(200 - 100)));  // 100 -> 139 like 0
    EXPECT_EQ(Pixels(images.GetBitmap(107)), Pixels(images.GetBitmap(108)));
    EXPECT_NE(Pixels(images.GetBitmap(0)), Pixels(images.GetBitmap(1)));
    EXPECT_NE(Pixels(images.GetBitmap(59)), Pixels(images.GetBitmap(60)));
}

TEST(FoundationGui, DialogWithNumericEditHyperlinkAndAnchors) {
    // The fake services record each message box with its text, caption, icon and owner, so the
    // test reads them instead of a real box blocking it.
    vt::FakeUiServices ui;
    vt::ScopedServices services(nullptr, nullptr, &ui);
    CTypeImageList images;
    auto* dlg = new FoundationDialog(images);
    dlg->Show();
    vt_test::WaitUntilMapped(dlg);
    Pump();

    // Numeric edit: a comma is refused, the old value is put back and the box names the field.
    float value = 12.5f;
    // ChangeValue sets the text without sending a text-changed event, as if the user had typed it.
    dlg->edit->ChangeValue("1,5");
    EXPECT_FALSE(CheckNumericEdit(dlg->edit, 1e8f, -1e8f, true, true, &value, "Value %s not in %f..%f",
                                  "Upper level"));
    // The refused edit is rewritten with the previous value in %f form, and the variable keeps
    // 12.5.
    EXPECT_EQ(dlg->edit->GetValue(), "12.500000");
    EXPECT_FLOAT_EQ(value, 12.5f);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    // The box puts the field name, a blank line, then the format filled with the typed text and
    // the limits; the lower limit comes first, although the call passes the upper one first.
    EXPECT_EQ(ui.Boxes()[0].text, "Upper level\n\nValue 1,5 not in -100000000.000000..100000000.000000");
    EXPECT_EQ(ui.Boxes()[0].caption, "Error");
    EXPECT_EQ(ui.Boxes()[0].owner, static_cast<void*>(dlg->edit));
    // Leading and trailing spaces are accepted, and no second box appears.
    dlg->edit->ChangeValue("  7.25 ");
    EXPECT_TRUE(CheckNumericEdit(dlg->edit, 1e8f, -1e8f, true, true, &value, "x", nullptr));
    EXPECT_FLOAT_EQ(value, 7.25f);
    EXPECT_EQ(ui.Boxes().size(), 1u);

    // Hyperlinks: a text-only link opens its text; an empty one shows its target.
    EXPECT_EQ(dlg->FindWindow(kLinkId), static_cast<wxWindow*>(dlg->link));
    // A link given no URL uses its label as the target.
    EXPECT_EQ(dlg->link->GetURL(), "Technical support");
    EXPECT_EQ(dlg->emptyLink->GetLabel(), "mailto:support@example.org");
    EXPECT_EQ(dlg->emptyLink->GetToolTipText(), "mailto:support@example.org");
    EXPECT_EQ(dlg->link->GetForegroundColour(), Rgb(kLinkColour));
    // Fitted to its text: as wide as the text in the underlined font.
    wxFont underlined = dlg->link->GetFont();
    underlined.SetUnderlined(true);
    wxCoord tw = 0, th = 0;
    dlg->link->GetTextExtent(dlg->link->GetLabel(), &tw, &th, nullptr, nullptr, &underlined);
    // Outer width minus client width is the border, so this holds only when the client width
    // equals the width of the label in the underlined font.
    EXPECT_EQ(dlg->link->GetSize().GetWidth() - dlg->link->GetClientSize().GetWidth() + tw,
              dlg->link->GetSize().GetWidth());

    // Hover: red and underlined at once; after the mouse has left, back to blue.
    wxUIActionSimulator sim;
    // The dialog sits at (200, 150), so screen point (5, 5) is off the link; the synthetic motion
    // starts the hover, and the hover timer later finds the real pointer elsewhere.
    sim.MouseMove(5, 5);
    Pump(5);
    wxMouseEvent move(wxEVT_MOTION);
    move.SetEventObject(dlg->emptyLink);
    dlg->emptyLink->GetEventHandler()->ProcessEvent(move);
    EXPECT_TRUE(dlg->emptyLink->IsHovering());
    EXPECT_EQ(dlg->emptyLink->GetForegroundColour(), Rgb(kHoverColour));
    EXPECT_TRUE(dlg->emptyLink->GetFont().GetUnderlined());
    // Waits up to 200 single rounds, at least 2 s, for the hover to end.
    for (int i = 0; i < 200 && dlg->emptyLink->IsHovering(); ++i) Pump(1);
    EXPECT_FALSE(dlg->emptyLink->IsHovering())
        << "the hover timer ends the hover once the mouse is elsewhere";
    EXPECT_EQ(dlg->emptyLink->GetForegroundColour(), Rgb(kLinkColour));
    EXPECT_FALSE(dlg->emptyLink->GetFont().GetUnderlined());

    // Clicks: an opened target turns the link purple; a refused one shows the warning box.
    std::vector<std::string> launched;
    auto launcher = [&](const std::string& url) {
        launched.push_back(url);
        return true;
    };
    dlg->emptyLink->SetLauncher(launcher);
    dlg->link->SetLauncher(launcher);
    // The same click goes to both links; only the mailto target reaches the launcher, while the
    // text-only link ends in the no-program warning without calling it and stays unvisited.
    wxMouseEvent click(wxEVT_LEFT_UP);
    dlg->emptyLink->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(dlg->emptyLink->IsVisited());
    EXPECT_EQ(dlg->emptyLink->GetForegroundColour(), Rgb(kVisitedColour));
    dlg->link->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(dlg->link->IsVisited());
    EXPECT_EQ(launched, std::vector<std::string>{"mailto:support@example.org"});
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[1].text, HyperlinkErrorMessage(kLinkNoProgram));
    EXPECT_EQ(ui.Boxes()[1].icon, vt::BoxIcon::Warning);

    // Anchors: grow the dialog by 100 x 50 and back.
    const wxRect list0 = dlg->list->GetRect(), ok0 = dlg->ok->GetRect(), edit0 = dlg->edit->GetRect();
    const wxSize client0 = dlg->GetClientSize();
    // Growing the client area by 100 × 50 should move OK by exactly that much, grow the list by
    // that much and leave the edit as it was.
    dlg->SetClientSize(client0.GetWidth() + 100, client0.GetHeight() + 50);
    Pump();
    ASSERT_EQ(dlg->GetClientSize(), wxSize(client0.GetWidth() + 100, client0.GetHeight() + 50));
    EXPECT_EQ(dlg->ok->GetRect(), wxRect(ok0.GetPosition() + wxPoint(100, 50), ok0.GetSize()));
    EXPECT_EQ(dlg->list->GetRect(), wxRect(list0.GetPosition(), list0.GetSize() + wxSize(100, 50)));
    EXPECT_EQ(dlg->edit->GetRect(), edit0);

    // The picture for a reviewer, taken at the larger size.
    dlg->Raise();
    Pump();
    EXPECT_TRUE(vt_test::SaveScreenshot(dlg, "foundation"));

    // Shrinking back must restore the first rectangles exactly, so repeated resizes do not drift.
    dlg->SetClientSize(client0);
    Pump();
    EXPECT_EQ(dlg->ok->GetRect(), ok0);
    EXPECT_EQ(dlg->list->GetRect(), list0);
    // Destroy only queues the deletion of a top-level window; the pump rounds let it happen before
    // the test ends.
    dlg->Destroy();
    Pump(3);
}

}  // namespace
