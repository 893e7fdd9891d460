// The generic wx view for real: numbers find controls, texts cross the Windows-1252
// conversion, items keep their data, events reach the logic with the template's numbers, an
// end posted from initialisation ends the run, and the templates compiled into the program
// load with their controls.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <span>
#include <string>
#include <vector>

#include "suite/dialog_view_wx.h"
#include "suite/hyperlink_ctrl.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/popup_menu_driver.h"

namespace {

// One call the logic received: the control's template number and the kind of event. Defaulted
// equality lets a test compare the whole recorded sequence in one expectation.
struct Event {
    int control;
    vt::ControlEvent kind;
    bool operator==(const Event&) const = default;
};

// Logic for the test template that records each OnOK and OnCommand call in order. When endAtInit
// is set, it ends the dialog with 7 from initialisation, and the template name it answers can be
// switched to one that does not exist.
class ViewTestLogic final : public vt::CDialogLogic {
public:
    const char* TemplateName() const override { return templateName; }
    // EndDialog is called before the modal loop starts, so the run must still pick up the end and
    // return 7.
    bool OnInitDialog(vt::IDialogView& view) override {
        if (endAtInit) view.EndDialog(7);
        return true;
    }
    // OK is recorded as a click on kIdOk and not passed to OnCommand. It then ends the dialog,
    // which the events test sees as EndedWith kIdOk and a hidden dialog.
    void OnOK(vt::IDialogView& view) override {
        events.push_back({vt::kIdOk, vt::ControlEvent::Clicked});
        view.EndDialog(vt::kIdOk);
    }
    void OnCommand(vt::IDialogView&, int control, vt::ControlEvent kind) override {
        events.push_back({control, kind});
    }
    const char* templateName = "viewtest";
    bool endAtInit = false;
    std::vector<Event> events;
};

class DialogViewGui : public ::testing::Test {
protected:
    // Loads once for every test in the suite: first the templates compiled into the program, then
    // the test's own XRC that holds the "viewtest" template.
    static void SetUpTestSuite() {
        vt::LoadDialogTemplates();
        ASSERT_TRUE(wxXmlResource::Get()->Load(wxString(VT_SOURCE_DIR) + "/tests/gui/view_test_dlg.xrc"));
    }
};

// An XRC name made only of digits becomes that number as its wx id, so the view can find a control
// by its template number.
TEST_F(DialogViewGui, NumericTemplateNamesAreTheControlIds) {
    EXPECT_EQ(XRCID("1034"), 1034);
    EXPECT_EQ(XRCID("118"), 118);
    EXPECT_EQ(XRCID("wxID_OK"), wxID_OK);
    ViewTestLogic logic;
    vt::CDialogViewWx view(nullptr, logic);
    ASSERT_TRUE(view.Valid());
    EXPECT_EQ(view.Dialog()->FindWindow(1002), view.Control(1002));
    EXPECT_NE(dynamic_cast<wxTextCtrl*>(view.Control(1002)), nullptr);
    // The view maps the logic's kIdOk and kIdCancel to wx's own OK and Cancel ids.
    EXPECT_EQ(view.Control(vt::kIdOk), view.Dialog()->FindWindow(wxID_OK)) << "template number 1 is wx's OK";
    EXPECT_EQ(view.Control(vt::kIdCancel), view.Dialog()->FindWindow(wxID_CANCEL));
    EXPECT_FALSE(view.HasControl(4242));
}

TEST_F(DialogViewGui, ControlsKeepTextsStatesItemsAndSelections) {
    ViewTestLogic logic;
    vt::CDialogViewWx view(nullptr, logic);
    ASSERT_TRUE(view.Valid());
    CTypeImageList images;
    view.SetImageList(1006, &images);
    view.SetImageList(1007, &images);

    // Windows-1252 in, the same bytes out; on screen as UTF-8.
    const std::string accented = "Z\xE9ro \x80";
    // The caption and four kinds of control each return the same bytes they were given.
    for (int control : {vt::kDialogCaption, 1001, 1002, 1003, 1008}) {
        view.SetText(control, accented);
        EXPECT_EQ(view.GetText(control), accented) << control;
    }
    // The title is read back as UTF-8, which shows that the view converts the Windows-1252 bytes
    // on the way in rather than storing them raw.
    EXPECT_EQ(view.Dialog()->GetTitle().utf8_string(), "Z\xC3\xA9ro \xE2\x82\xAC");
    view.SetText(1001, "Save & close");
    EXPECT_EQ(view.GetText(1001), "Save & close") << "an ampersand is text, not a mnemonic";

    view.Enable(1002, false);
    EXPECT_FALSE(view.IsEnabled(1002));
    view.Show(1008, false);
    EXPECT_FALSE(view.IsShown(1008));
    view.SetCheck(1003, true);
    EXPECT_TRUE(view.GetCheck(1003));
    view.SetTextLimit(1002, 4);

    // Each of the four item controls gets the same checks. AddItem returns the new item's index,
    // the data stored with an item includes the negative and wide values, and text read past the
    // last item is empty.
    for (int control : {1004, 1005, 1006, 1007}) {
        SCOPED_TRACE(control);
        EXPECT_EQ(view.AddItem(control, "first", 5, -7), 0);
        EXPECT_EQ(view.AddItem(control, "second \xE9", 6, 1 << 20), 1);
        EXPECT_EQ(view.GetItemCount(control), 2);
        EXPECT_EQ(view.GetItemText(control, 1), "second \xE9");
        EXPECT_EQ(view.GetItemData(control, 0), -7);
        EXPECT_EQ(view.GetItemData(control, 1), 1 << 20);
        EXPECT_EQ(view.GetItemText(control, 2), "") << "outside the items";
        view.SetSelection(control, 1);
        EXPECT_EQ(view.GetSelection(control), 1);
        view.SetSelection(control, 5);
        EXPECT_EQ(view.GetSelection(control), 1) << "a selection outside the items is ignored";
        view.ClearItems(control);
        EXPECT_EQ(view.GetItemCount(control), 0);
    }
    // An image index of -1 adds an item with no picture. Its text colour is then read straight
    // from the wxListCtrl.
    view.AddItem(1007, "grey", -1, 0);
    view.SetItemColour(1007, 0, {128, 128, 128});
    EXPECT_EQ(static_cast<wxListCtrl*>(view.Control(1007))->GetItemTextColour(0), wxColour(128, 128, 128));

    // Setting a link target puts a CHyperLink in place of the static text under the same number.
    // Text set afterwards goes to the link.
    view.SetLinkTarget(1009, "mailto:support@example.org");
    auto* link = dynamic_cast<CHyperLink*>(view.Control(1009));
    ASSERT_NE(link, nullptr) << "the static text became a link in its place";
    EXPECT_EQ(link->GetURL(), "mailto:support@example.org");
    view.SetText(1009, "Support");
    EXPECT_EQ(view.GetText(1009), "Support");
}

TEST_F(DialogViewGui, EventsReachTheLogicByTemplateNumber) {
    ViewTestLogic logic;
    vt::CDialogViewWx view(nullptr, logic);
    ASSERT_TRUE(view.Valid());
    // A null word table is passed, so the template texts stay untranslated.
    view.Initialise(nullptr);
    view.Dialog()->Show();
    // The dialog is mapped and the pending events are pumped before sending, so the events go
    // through a live window.
    vt_test::WaitUntilMapped(view.Dialog());
    vt_test::PumpEvents();
    // Builds a command event with the control's id, sets the control as its source, and has the
    // control's own handler process it at once.
    auto send = [&](wxEventType type, int id) {
        wxCommandEvent e(type, id);
        e.SetEventObject(view.Dialog()->FindWindow(id));
        view.Dialog()->FindWindow(id)->GetEventHandler()->ProcessEvent(e);
    };
    send(wxEVT_BUTTON, 1008);
    send(wxEVT_CHECKBOX, 1003);
    // A double-click on the list box reaches the logic as DoubleClicked rather than Clicked.
    send(wxEVT_LISTBOX_DCLICK, 1004);
    // wxID_OK comes back to the logic as kIdOk, through OnOK.
    send(wxEVT_BUTTON, wxID_OK);
    // Pumps again so that the end of the dialog requested by OnOK is carried out before the
    // checks.
    vt_test::PumpEvents();
    EXPECT_EQ(logic.events, (std::vector<Event>{{1008, vt::ControlEvent::Clicked},
                                                {1003, vt::ControlEvent::Clicked},
                                                {1004, vt::ControlEvent::DoubleClicked},
                                                {vt::kIdOk, vt::ControlEvent::Clicked}}));
    EXPECT_EQ(view.EndedWith(), vt::kIdOk);
    EXPECT_FALSE(view.Dialog()->IsShown());
}

TEST_F(DialogViewGui, AnEndPostedFromInitialisationEndsTheModalRun) {
    ViewTestLogic logic;
    logic.endAtInit = true;
    // RunDialogWx returns the code passed to EndDialog. With a template that cannot be loaded, it
    // returns -1 without running.
    EXPECT_EQ(vt::RunDialogWx(nullptr, logic, nullptr), 7);
    logic.templateName = "no such template";
    wxLogNull quiet;  // wx would keep the load error for a box at the end
    EXPECT_EQ(vt::RunDialogWx(nullptr, logic, nullptr), -1);
}

TEST_F(DialogViewGui, SmokeTestFindsEveryControlAndTheLabelsLeft) {
    ViewTestLogic logic;
    vt::CDialogViewWx view(nullptr, logic);
    ASSERT_TRUE(view.Valid());
    view.Initialise(nullptr);
    view.Dialog()->Show();
    vt_test::WaitUntilMapped(view.Dialog());
    vt_test::PumpEvents();
    // Untranslated, the template texts are still there and the helper names them.
    const auto left = vt_test::TemplateLabelsLeft(view.Dialog(), {});
    EXPECT_EQ(left.size(), 4u) << "label, check box, button, link";
    // These three numbers get texts set. Button 1008 keeps its template text and is the one number
    // passed to the smoke test.
    view.SetText(1001, "Name");
    view.SetText(1003, "Enabled");
    view.SetText(1009, "Site");
    vt_test::SmokeTestDialog(view.Dialog(), "tests/gui/view_test_dlg.xrc", "view_test", {1008});
}

// A popup menu on the real window lists only the items that have a text (a menu item needs a
// label) and answers the command of the item the user picks; with no text at all no menu
// opens and the answer is 0.
TEST_F(DialogViewGui, PopupMenusLeaveOutItemsWithoutText) {
    ViewTestLogic logic;
    vt::CDialogViewWx view(nullptr, logic);
    ASSERT_TRUE(view.Valid());
    view.Initialise(nullptr);
    view.Dialog()->Show();
    vt_test::WaitUntilMapped(view.Dialog());
    vt_test::PumpEvents();
    // Items 42 and 44 have empty texts, so neither may appear in a menu.
    const vt::MenuItem items[] = {{41, "Load"}, {42, ""}, {43, "Delete"}, {44, ""}};
    struct Case {
        const char* legend;
        std::span<const vt::MenuItem> items;
        const char* pick;  // the label the user picks; null: none
        int answer;
        int opened;
        std::vector<std::string> labels;
    };
    // The third case's subspan holds only item 42, which has no text, so no menu opens, the driver
    // is never called and the answer is 0.
    const Case cases[] = {
        {"the last item with a text picked", items, "Delete", 43, 1, {"Load", "Delete"}},
        {"nothing picked", items, nullptr, 0, 1, {"Load", "Delete"}},
        {"no item with a text", std::span(items).subspan(1, 1), nullptr, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<std::string> labels;
        // Stands in for the user while the menu is open. It collects the menu's labels and answers
        // with the id of the item carrying the picked label, or 0 when nothing is picked or the
        // label is not found.
        vt_test::PopupMenuDriver user(view.Control(1007), [&](wxMenu& menu) {
            vt_test::MenuLabels(menu, labels);
            const wxMenuItem* item = c.pick != nullptr ? vt_test::FindMenuItem(menu, c.pick) : nullptr;
            return item != nullptr ? item->GetId() : 0;
        });
        // PopupMenu returns the picked item's own command number, 43 in the first case, not its
        // position in the menu.
        EXPECT_EQ(view.PopupMenu(1007, c.items), c.answer);
        EXPECT_EQ(user.Opened(), c.opened);
        EXPECT_EQ(labels, c.labels);
    }
}

}  // namespace
