// The dialog pattern headless: words replace template labels in table order, the logic's own
// initialisation sees them, and dialogs run through the UI services reach a test's handler.
#include "suite/dialog_logic.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace {

// Word 3 is listed for control 1044 and for the caption, and 1044 gets word 5 in a later row.
// TemplateName is "dialog1040" while the view is built from another template file.
class LabelLogic final : public vt::CDialogLogic {
public:
    // Each entry pairs a control number (or kDialogCaption) with a word number in the table.
    static constexpr vt::ControlWord kWords[] = {{1044, 3}, {1045, 4}, {1044, 5}, {vt::kDialogCaption, 3}};
    const char* TemplateName() const override { return "dialog1040"; }
    std::span<const vt::ControlWord> ControlWords() const override { return kWords; }
    // Reading 1045 here shows whether the words were already placed. The false return and the
    // focus move are checked through InitialiseDialog and the view.
    bool OnInitDialog(vt::IDialogView& view) override {
        seenAtInit = view.GetText(1045);
        view.SetFocus(1043);
        return false;
    }
    std::string seenAtInit;
};

// Words 3, 4 and 5 are "Title", "E-mail:" and "Sales:"; the second SetWord argument is each text's
// length.
TEST(DialogWords, ReplaceTemplateLabelsInTableOrderBeforeTheLogicRuns) {
    CWordTable table;
    vt_test::SizeEmptyTable(table, 10);
    table.SetWord("Title", 5, 3);
    table.SetWord("E-mail:", 7, 4);
    table.SetWord("Sales:", 6, 5);
    auto view = vt_test::FakeDialogView::FromTemplate("tech_support_dlg.xrc");
    LabelLogic logic;

    EXPECT_FALSE(vt::InitialiseDialog(logic, view, &table));
    EXPECT_EQ(view.GetText(1044), "Sales:") << "a later row for the same control wins";
    EXPECT_EQ(view.GetText(1045), "E-mail:");
    EXPECT_EQ(view.caption, "Title");
    EXPECT_EQ(logic.seenAtInit, "E-mail:");
    EXPECT_EQ(view.focus, 1043);
    // 1046 has no row in kWords, so the template's own label stays.
    EXPECT_EQ(view.GetText(1046), "<Sales:>") << "a label without a row keeps its template text";
}

// With a null table no label changes, and the logic's initialisation still runs.
TEST(DialogWords, WithoutAWordTableTheTemplateTextsStay) {
    auto view = vt_test::FakeDialogView::FromTemplate("tech_support_dlg.xrc");
    LabelLogic logic;
    vt::InitialiseDialog(logic, view, nullptr);
    EXPECT_EQ(view.GetText(1044), "<Web:>");
    EXPECT_EQ(view.GetText(1045), "<Email:>");
}

// The fake view records each ending in order, so both calls show up even though the first already
// ended the dialog.
TEST(DialogWords, DefaultButtonsEndTheDialogWithTheirOwnNumbers) {
    auto view = vt_test::FakeDialogView::FromTemplate("tech_support_dlg.xrc");
    LabelLogic logic;
    logic.OnOK(view);
    logic.OnCancel(view);
    EXPECT_EQ(view.endings, (std::vector<int>{vt::kIdOk, vt::kIdCancel}));
}

// With no handler set, RunDialog answers kIdCancel; once a handler is set, it receives the owner
// and the logic and returns the dialog's ending. Dialogs() lists both runs, including the one that
// had no handler.
TEST(DialogServices, SubDialogsReachTheTestsHandlerAndCancelWithoutOne) {
    vt::FakeUiServices ui;
    vt::ScopedServices scope(nullptr, nullptr, &ui);
    LabelLogic logic;
    EXPECT_EQ(vt::Ui().RunDialog(nullptr, logic), vt::kIdCancel);

    int owner = 0;
    ui.SetDialogHandler([&](void* o, vt::CDialogLogic& d) {
        EXPECT_EQ(o, &owner);
        auto view = vt_test::FakeDialogView::FromTemplate("tech_support_dlg.xrc");
        vt::InitialiseDialog(d, view, nullptr);
        d.OnOK(view);
        return *view.Ended();
    });
    EXPECT_EQ(vt::Ui().RunDialog(&owner, logic), vt::kIdOk);
    EXPECT_EQ(ui.Dialogs(), (std::vector<vt::CDialogLogic*>{&logic, &logic}));
}

}  // namespace
