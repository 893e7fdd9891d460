// The telephone, comments and levels pages of the alarm editor and the dialogs their rows open,
// for real under Xvfb: a row opened by the user, a typed value refused and kept or stored, the
// page refreshed; a screenshot of each page and dialog for a reviewer.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "editor/alarm_levels.h"
#include "editor/telephone_pages.h"
#include "logger/alarm_config.h"
#include "logger/setup_layout.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/showing_ui.h"

namespace {

void Press(vt::CDialogViewWx& view, int button) {
    wxCommandEvent click(wxEVT_BUTTON, button == vt::kIdOk       ? wxID_OK
                                       : button == vt::kIdCancel ? wxID_CANCEL
                                                                 : button);
    click.SetEventObject(view.Control(button));
    view.Control(button)->GetEventHandler()->ProcessEvent(click);
}

// What the user does: clears an edit and types into it key by key (the edit's own limit
// stops the keys past it).
void Type(vt::CDialogViewWx& view, int edit, const std::string& text) {
    auto* control = dynamic_cast<wxTextCtrl*>(view.Control(edit));
    ASSERT_NE(control, nullptr) << edit;
    control->SetFocus();
    control->SelectAll();
    control->WriteText(wxString());
    for (char c : text) control->WriteText(wxString(c));
    vt_test::PumpEvents(2);
}

// Double-clicks (activates) a row of a report list.
void OpenRow(vt::CDialogViewWx& view, int list, int row) {
    auto* control = dynamic_cast<wxListCtrl*>(view.Control(list));
    ASSERT_NE(control, nullptr);
    ASSERT_LT(row, control->GetItemCount());
    view.SetSelection(list, row);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, control->GetId());
    activated.SetEventObject(control);
    activated.m_itemIndex = row;
    control->GetEventHandler()->ProcessEvent(activated);
}

class EditorPagesGui : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::NumberedWordTable(words_, 1100);
        g_wordTable = &words_;
        // A four-channel logger whose third channel cannot alarm.
        model_.ApplyLoggerType(56, 0);
        model_.Image().valid = 1;
        for (int ch = 0; ch < 4; ++ch)
            model_.Image().block[CSetupLayout::kChannelTypeOffset + ch] = ch == 2 ? 4 : 1;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // A page of the editor shown on its own, as the editor holds it.
    struct ShownPage {
        explicit ShownPage(vt::CDialogLogic& page) : view(nullptr, page) {
            EXPECT_TRUE(view.Valid());
            view.Initialise(g_wordTable);
            view.Dialog()->Show();
            vt_test::WaitUntilMapped(view.Dialog());
            vt_test::PumpEvents();
        }
        vt::CDialogViewWx view;
    };

    CWordTable words_;
    CAlarmConfig model_;
    vt_test::ShowingUi ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

// Each test takes one screenshot: a run's later screenshots could show an earlier picture of
// the screen.
TEST_F(EditorPagesGui, TelephoneRowOpensItsSlot) {
    ASSERT_TRUE(model_.SetTelephoneNumber(3, "0800 111"));
    CTelephonePage page(model_, [&](int slot) {
        CTelephoneNumberDlg dlg(model_, slot);
        return dlg.DoModal(nullptr);
    });
    ShownPage shown(page);
    auto* list = dynamic_cast<wxListCtrl*>(shown.view.Control(CTelephonePage::kList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 16);
    EXPECT_EQ(list->GetItemText(3, 1), "0800 111");
    vt_test::SmokeTestDialog(shown.view.Dialog(), "res/telephone_page.xrc", "telephone_page");

    int opened = 0;
    ui_.check = [&](vt::CDialogViewWx& view) {
        ++opened;
        EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), "0800 111");
        Type(view, CTelephoneNumberDlg::kNumberEdit, "9,01632#");
        Press(view, vt::kIdOk);
        EXPECT_EQ(view.EndedWith(), vt::kIdOk);
    };
    OpenRow(shown.view, CTelephonePage::kList, 3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(std::string(model_.GetTelephoneNumber(3)), "9,01632#");
    EXPECT_EQ(list->GetItemText(3, 1), "9,01632#") << "the page shows the new number";
}

TEST_F(EditorPagesGui, TelephoneNumberOnlyADialNumberIsStored) {
    ASSERT_TRUE(model_.SetTelephoneNumber(3, "0800 111"));
    std::optional<std::string> fromBook;
    CTelephoneNumberDlg dlg(model_, 3, [&] { return fromBook; });
    ui_.check = [&](vt::CDialogViewWx& view) {
        EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), "0800 111");
        vt_test::SmokeTestDialog(view.Dialog(), "res/telephone_number_dlg.xrc", "telephone_number");
        // A letter is no dial character: refused with the message, the slot and the typed text kept.
        Type(view, CTelephoneNumberDlg::kNumberEdit, "0800 CALL");
        Press(view, vt::kIdOk);
        EXPECT_EQ(ui_.boxes, std::vector<std::string>{"word 995"});
        EXPECT_EQ(view.EndedWith(), std::nullopt);
        EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), "0800 CALL");
        EXPECT_EQ(std::string(model_.GetTelephoneNumber(3)), "0800 111");
        // The edit takes no more than the slot holds...
        Type(view, CTelephoneNumberDlg::kNumberEdit, "01632 96099999");
        EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), "01632 960999");
        // ... but a longer number from the phone book is shown whole, and refused.
        fromBook = "01632 960 0001";
        Press(view, CTelephoneNumberDlg::kPhoneBookButton);
        EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), "01632 960 0001");
        Press(view, vt::kIdOk);
        EXPECT_EQ(ui_.boxes.size(), 2u);
        EXPECT_EQ(view.EndedWith(), std::nullopt);
        EXPECT_EQ(std::string(model_.GetTelephoneNumber(3)), "0800 111");
        Type(view, CTelephoneNumberDlg::kNumberEdit, "9,01632#");
        Press(view, vt::kIdOk);
        EXPECT_EQ(view.EndedWith(), vt::kIdOk);
    };
    EXPECT_EQ(dlg.DoModal(nullptr), vt::kIdOk);
    EXPECT_EQ(std::string(model_.GetTelephoneNumber(3)), "9,01632#");
}

TEST_F(EditorPagesGui, CommentsTypedIntoThePageReachTheModel) {
    std::array<std::uint8_t, CAlarmConfig::kShortCommentSize> old{};
    old.fill('Z');
    model_.SetShortCommentRaw(old);
    model_.SetLongCommentText("first line\r\nsecond");
    CCommentsPage page(model_);
    ShownPage shown(page);
    EXPECT_EQ(shown.view.GetText(CCommentsPage::kLongEdit), "first line\r\nsecond");
    auto* longEdit = dynamic_cast<wxTextCtrl*>(shown.view.Control(CCommentsPage::kLongEdit));
    ASSERT_NE(longEdit, nullptr);
    EXPECT_EQ(longEdit->GetNumberOfLines(), 2);
    vt_test::SmokeTestDialog(shown.view.Dialog(), "res/comments_page.xrc", "comments_page");

    // The short edit takes 16 characters; the comment keeps 15 and zeros after its text.
    Type(shown.view, CCommentsPage::kShortEdit, "North reservoir outlet");
    EXPECT_EQ(std::string(model_.GetShortComment()), "North reservoir");
    Type(shown.view, CCommentsPage::kShortEdit, "Pump 2");
    const char* stored = model_.GetShortComment();
    EXPECT_EQ(std::string(stored), "Pump 2");
    for (std::size_t i = 6; i < CAlarmConfig::kShortCommentSize; ++i) EXPECT_EQ(stored[i], 0) << i;

    // A line break typed into the long comment is kept as the logger's line break.
    Type(shown.view, CCommentsPage::kLongEdit, "valve A\nvalve B");
    EXPECT_EQ(std::string(model_.GetLongComment()), "valve A\rvalve B");
    EXPECT_EQ(shown.view.GetText(CCommentsPage::kLongEdit), "valve A\r\nvalve B");
}

TEST_F(EditorPagesGui, LevelsRowOpensItsChannel) {
    model_.SetAlarmLevelsDisplay(3, 40.5f, -2.0f, 1.25f);
    CAlarmLevelsPage page(model_, [&](int channel) {
        CAlarmLevelDlg dlg(model_, channel);
        return dlg.DoModal(nullptr);
    });
    ShownPage shown(page);
    auto* list = dynamic_cast<wxListCtrl*>(shown.view.Control(CAlarmLevelsPage::kList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3) << "the channel that cannot alarm has no row";
    EXPECT_EQ(list->GetColumnCount(), 5);
    EXPECT_EQ(list->GetItemText(2, 1), "40.500000");
    vt_test::SmokeTestDialog(shown.view.Dialog(), "res/levels_page.xrc", "levels_page");

    ui_.check = [&](vt::CDialogViewWx& view) {
        EXPECT_EQ(view.GetText(CAlarmLevelDlg::kUpperEdit), "40.500000");
        Type(view, CAlarmLevelDlg::kUpperEdit, "42.25");
        Type(view, CAlarmLevelDlg::kLowerEdit, "-3");
        Press(view, vt::kIdOk);
        EXPECT_EQ(view.EndedWith(), vt::kIdOk);
    };
    OpenRow(shown.view, CAlarmLevelsPage::kList, 2);
    const AlarmLevels shownLevels = *model_.GetAlarmLevelsDisplay(3);
    EXPECT_FLOAT_EQ(shownLevels.upper, 42.25f);
    EXPECT_FLOAT_EQ(shownLevels.lower, -3.0f);
    EXPECT_EQ(list->GetItemText(2, 1), "42.250000") << "the page shows the stored level";
    EXPECT_EQ(list->GetItemText(2, 2), "-3.000000");
}

TEST_F(EditorPagesGui, LevelDialogRefusesAValueOutOfRange) {
    model_.SetAlarmLevelsDisplay(3, 40.5f, -2.0f, 1.25f);
    CAlarmLevelDlg dlg(model_, 3);
    ui_.check = [&](vt::CDialogViewWx& view) {
        vt_test::SmokeTestDialog(view.Dialog(), "res/level_dlg.xrc", "level_dlg");
        Type(view, CAlarmLevelDlg::kLowerEdit, "-3");
        Type(view, CAlarmLevelDlg::kUpperEdit, "2e9");
        Press(view, vt::kIdOk);
        EXPECT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(view.EndedWith(), std::nullopt);
        EXPECT_EQ(view.GetText(CAlarmLevelDlg::kUpperEdit), "40.500000") << "the old value is put back";
        EXPECT_FLOAT_EQ(model_.GetAlarmLevelsDisplay(3)->lower, -2.0f) << "nothing stored yet";
        Press(view, vt::kIdCancel);
    };
    EXPECT_EQ(dlg.DoModal(nullptr), vt::kIdCancel);
    EXPECT_FLOAT_EQ(model_.GetAlarmLevelsDisplay(3)->upper, 40.5f);
    EXPECT_FLOAT_EQ(model_.GetAlarmLevelsDisplay(3)->lower, -2.0f);
}

}  // namespace
