// The telephone page, the telephone number dialog and the comments page against fake views
// built from their templates: the numbers listed and edited by slot, what OK stores or refuses,
// and the comment bytes that reach the model.
#include "editor/telephone_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "platform/services.h"
#include "platform/ui_services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace {

using vt_test::FakeDialogView;

// The fixture fills seven words of a 1000-entry table and installs fake UI services that collect
// the message boxes shown while the fixture lives.
class TelephonePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, 1000);
        const std::pair<int, const char*> words[] = {
            {797, "Slot"},       {798, "Number"}, {901, "Telephone %d"}, {902, "Telephone number"},
            {995, "Bad number"}, {905, "Short:"}, {906, "Long:"}};
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        g_wordTable = &words_;
        model_.ApplyLoggerType(56, 0);
    }
    void TearDown() override { g_wordTable = nullptr; }

    template <class Logic>
    FakeDialogView Open(Logic& logic, const char* xrc) {
        FakeDialogView view = FakeDialogView::FromTemplate(xrc);
        vt::InitialiseDialog(logic, view, g_wordTable);
        return view;
    }
    // The slot's raw bytes, so a check sees the whole 16-byte command: "ATD", the number, "\r" and
    // blank padding.
    std::string Slot(int slot) const {
        const auto& b = model_.GetTelephoneSlot(slot)->bytes;
        return std::string(b.begin(), b.end());
    }

    CWordTable words_;
    CAlarmConfig model_;
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

TEST_F(TelephonePagesTest, PageListsEverySlotAndEditsTheDoubleClickedOne) {
    ASSERT_TRUE(model_.SetTelephoneNumber(3, "0800123"));
    std::vector<int> edited;
    // The editor stub records the slot, stores "777" and answers OK; the page then rewrites that
    // row.
    CTelephonePage page(model_, [&](int slot) {
        edited.push_back(slot);
        model_.SetTelephoneNumber(slot, "777");
        return vt::kIdOk;
    });
    FakeDialogView view = Open(page, "telephone_page.xrc");
    const auto& list = view.At(CTelephonePage::kList);
    ASSERT_EQ(list.items.size(), 16u);
    ASSERT_EQ(list.columns.size(), 2u);
    EXPECT_EQ(list.columns[1].header, "Number");
    // Slot 3 is the fourth row, labelled "04": rows count from 1 in two digits.
    EXPECT_EQ(view.GetItemText(CTelephonePage::kList, 3), "04");
    EXPECT_EQ(view.GetItemColumnText(CTelephonePage::kList, 3, 1), "0800123");
    EXPECT_EQ(view.GetItemColumnText(CTelephonePage::kList, 15, 1), "");

    // A double-click with no row selected never calls the editor.
    page.OnCommand(view, CTelephonePage::kList, vt::ControlEvent::DoubleClicked);
    EXPECT_TRUE(edited.empty()) << "no row chosen: nothing happens";
    view.SetSelection(CTelephonePage::kList, 9);
    page.OnCommand(view, CTelephonePage::kList, vt::ControlEvent::DoubleClicked);
    EXPECT_EQ(edited, std::vector<int>{9});
    EXPECT_EQ(view.GetItemColumnText(CTelephonePage::kList, 9, 1), "777") << "the list shows the new number";
}

TEST_F(TelephonePagesTest, NumberDialogStoresOrRefuses) {
    struct Case {
        const char* legend;
        std::optional<std::string> typed;  // typed into the edit
        std::optional<std::string> book;   // or taken from the phone book
        bool accepted;
        const char* slot;  // the slot's 16 bytes afterwards
    };
    // Slots hold "ATD" + number + "\r", padded with blanks to 16 bytes: "01632 96" gives 3 + 8 + 1
    // = 12 bytes and 4 blanks, and a 12-character number fills all 16 bytes exactly.
    const Case cases[] = {
        {"surrounding blanks stripped", "  01632 96 ", std::nullopt, true, "ATD01632 96\r    "},
        {"empty number", "", std::nullopt, true, "ATD\r            "},
        {"twelve characters", "012345678901", std::nullopt, true, "ATD012345678901\r"},
        {"thirteen from the book", std::nullopt, "0123456789012", false, "ATD555\r         "},
        {"letters are no dial characters", "12AB", std::nullopt, false, "ATD555\r         "},
        {"number from the book", std::nullopt, " 999 ", true, "ATD999\r         "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        // Accepted cases overwrite slot 5, so each case resets it to "555" and clears the
        // collected boxes.
        ASSERT_TRUE(model_.SetTelephoneNumber(5, "555"));
        ui_.Clear();
        int refreshed = 0;
        CTelephoneNumberDlg dlg(
            model_, 5, [&]() { return k.book; }, [&]() { ++refreshed; });
        FakeDialogView view = Open(dlg, "telephone_number_dlg.xrc");
        EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), "555");
        // Slot 5 is shown as "Telephone 6" through the format word 901.
        EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kGroup), "Telephone 6");
        // Typing is limited to 12 characters, but the phone book can place 13 in the edit, and OK
        // then refuses them.
        EXPECT_EQ(view.At(CTelephoneNumberDlg::kNumberEdit).limit, 12);
        if (k.typed) view.Type(CTelephoneNumberDlg::kNumberEdit, *k.typed);
        if (k.book) {
            dlg.OnCommand(view, CTelephoneNumberDlg::kPhoneBookButton, vt::ControlEvent::Clicked);
            EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), *k.book);
        }
        dlg.OnOK(view);
        // A refused OK leaves the dialog open, keeps the old slot bytes and shows one box with
        // word 995.
        EXPECT_EQ(view.Ended().has_value(), k.accepted);
        EXPECT_EQ(refreshed, k.accepted ? 1 : 0);
        EXPECT_EQ(Slot(5), k.slot);
        if (!k.accepted) {
            ASSERT_EQ(ui_.Boxes().size(), 1u);
            EXPECT_EQ(ui_.Boxes()[0].text, "Bad number");
        }
    }
}

TEST_F(TelephonePagesTest, LeavingTheNumberEditStripsItsWhiteSpace) {
    CTelephoneNumberDlg dlg(model_, 2, [] { return std::optional<std::string>(); });
    FakeDialogView view = Open(dlg, "telephone_number_dlg.xrc");
    view.Type(CTelephoneNumberDlg::kNumberEdit, " \t0123 45  ");
    // Losing focus strips blanks and tabs from both ends but keeps the inner space; the model only
    // changes on OK.
    dlg.OnCommand(view, CTelephoneNumberDlg::kNumberEdit, vt::ControlEvent::FocusLost);
    EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), "0123 45");
    EXPECT_EQ(model_.GetTelephoneNumber(2), std::string()) << "stored only by OK";
}

TEST_F(TelephonePagesTest, NothingChosenInTheBookKeepsTheNumber) {
    ASSERT_TRUE(model_.SetTelephoneNumber(0, "4321"));
    // A book callback that returns no number leaves the edit as it was, and Cancel stores nothing.
    CTelephoneNumberDlg dlg(model_, 0, [] { return std::optional<std::string>(); });
    FakeDialogView view = Open(dlg, "telephone_number_dlg.xrc");
    dlg.OnCommand(view, CTelephoneNumberDlg::kPhoneBookButton, vt::ControlEvent::Clicked);
    EXPECT_EQ(view.GetText(CTelephoneNumberDlg::kNumberEdit), "4321");
    dlg.OnCancel(view);
    EXPECT_EQ(model_.GetTelephoneNumber(0), std::string("4321"));
}

TEST_F(TelephonePagesTest, ShortCommentBytesAfterTheTextAreZero) {
    // Leftovers of an earlier, longer comment must not survive behind a shorter one.
    std::array<std::uint8_t, CAlarmConfig::kShortCommentSize> old{};
    old.fill('Z');
    model_.SetShortCommentRaw(old);
    CCommentsPage page(model_);
    FakeDialogView view = Open(page, "comments_page.xrc");
    EXPECT_EQ(view.At(CCommentsPage::kShortEdit).limit, 16);
    // Sixteen 'Z' bytes with no NUL show as 15 characters, although the edit accepts 16.
    EXPECT_EQ(view.GetText(CCommentsPage::kShortEdit), std::string(15, 'Z'));

    view.Type(CCommentsPage::kShortEdit, "ab");
    // Each TextChanged writes the short comment into the model at once, with no OK.
    page.OnCommand(view, CCommentsPage::kShortEdit, vt::ControlEvent::TextChanged);
    const char* stored = model_.GetShortComment();
    EXPECT_EQ(std::string(stored, 2), "ab");
    // Every byte after "ab" must be zero; a shorter write over the old comment would leave 'Z's
    // behind.
    for (std::size_t i = 2; i < CAlarmConfig::kShortCommentSize; ++i) EXPECT_EQ(stored[i], 0) << i;

    view.Type(CCommentsPage::kShortEdit, "0123456789abcdef");
    page.OnCommand(view, CCommentsPage::kShortEdit, vt::ControlEvent::TextChanged);
    EXPECT_EQ(std::string(model_.GetShortComment()), "0123456789abcde") << "16 typed, 15 kept";
}

TEST_F(TelephonePagesTest, LongCommentShownAndTakenPerLoggerType) {
    // The long comment keeps its "\r\n" when shown in the edit.
    model_.SetLongCommentText("first line\r\nsecond");
    {
        CCommentsPage page(model_);
        FakeDialogView view = Open(page, "comments_page.xrc");
        EXPECT_TRUE(view.IsShown(CCommentsPage::kLongEdit));
        EXPECT_EQ(view.GetText(CCommentsPage::kLongEdit), "first line\r\nsecond");
        EXPECT_EQ(view.GetText(CCommentsPage::kShortLabel), "Short:");
        view.Type(CCommentsPage::kLongEdit, std::string(300, 'L'));
        page.OnCommand(view, CCommentsPage::kLongEdit, vt::ControlEvent::TextChanged);
        // 300 typed characters are cut to 127 in the model.
        EXPECT_EQ(std::string(model_.GetLongComment()), std::string(127, 'L'));
    }
    // After the retype to logger type 15, a fresh page hides the long comment and its label and
    // keeps the short edit.
    model_.ApplyLoggerType(15, 0);
    CCommentsPage page(model_);
    FakeDialogView view = Open(page, "comments_page.xrc");
    EXPECT_FALSE(view.IsShown(CCommentsPage::kLongEdit));
    EXPECT_FALSE(view.IsShown(CCommentsPage::kLongLabel));
    EXPECT_TRUE(view.IsShown(CCommentsPage::kShortEdit));
}

}  // namespace
