// The profile page's import and copy actions served by this program's dialogs: each action
// runs its dialog over the page's window and answers what the dialog's end means for the page.
#include "editor/profile_import_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ascii_profile_wizard.h"
#include "editor/copy_profile_dialog.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace {

using vt_test::FakeDialogView;

// The fixture installs an empty word table, a model set up by ApplyLoggerType(12, 0), and fake UI
// services. owner_ matters only for its address, which the actions pass as the owner window of
// every dialog they run.
class ProfileImportActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, 1100);
        g_wordTable = &words_;
        model_.ApplyLoggerType(12, 0);
    }
    void TearDown() override { g_wordTable = nullptr; }

    CWordTable words_;
    CAlarmConfig model_;
    vt::FakeUiServices ui_;
    // Declared after ui_ so that ui_ already exists when its address is handed over. While this
    // member lives, each dialog the actions run goes to ui_'s handler instead of a real window.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
    int owner_ = 0;
};

TEST_F(ProfileImportActionsTest, CopyTargetsAreTheDayTypesTickedInTheDialog) {
    std::vector<int> sources;
    // The handler records the copy dialog's source day type and opens the dialog's template. It
    // ticks only the rows whose item data is 6 or 0, then presses OK.
    ui_.SetDialogHandler([&](void*, vt::CDialogLogic& logic) {
        if (auto* copy = dynamic_cast<CCopyProfileDlg*>(&logic)) sources.push_back(copy->SourceDayType());
        FakeDialogView view = FakeDialogView::FromTemplate("copy_profile_dlg.xrc");
        vt::InitialiseDialog(logic, view, g_wordTable);
        for (int row = 0; row < view.GetItemCount(CCopyProfileDlg::kDayList); ++row) {
            const auto day = view.GetItemData(CCopyProfileDlg::kDayList, row);
            view.SetItemChecked(CCopyProfileDlg::kDayList, row, day == 6 || day == 0);
        }
        logic.OnOK(view);
        // A dialog that OK left open counts as cancelled.
        return view.Ended().value_or(vt::kIdCancel);
    });
    editor::ProfilePageActions actions = editor::MakeProfileImportActions(model_, nullptr, {&owner_, {}, {}});
    // The rows are ticked in list order, and the answer lists the ticked day types as {0, 6}.
    EXPECT_EQ(actions.chooseCopyTargets(3), (std::optional<std::vector<int>>{{0, 6}}));
    EXPECT_EQ(sources, std::vector<int>{3});
    // Outside the day types no dialog is shown.
    EXPECT_EQ(actions.chooseCopyTargets(7), std::nullopt);
    EXPECT_EQ(actions.chooseCopyTargets(-1), std::nullopt);
    EXPECT_EQ(sources.size(), 1u);
    // Cancel chooses nothing.
    ui_.SetDialogHandler([](void*, vt::CDialogLogic&) { return vt::kIdCancel; });
    EXPECT_EQ(actions.chooseCopyTargets(0), std::nullopt);
}

TEST_F(ProfileImportActionsTest, ImportsRunTheirDialogsOverTheOwnerAndAnswerTheirEnd) {
    std::vector<std::pair<void*, std::string>> runs;
    int answer = vt::kIdOk;
    // Each run records its owner and template name, then returns whatever answer holds at that
    // moment, so flipping answer turns the imports from accepted to cancelled.
    ui_.SetDialogHandler([&](void* owner, vt::CDialogLogic& logic) {
        runs.emplace_back(owner, logic.TemplateName());
        return answer;
    });
    bool chosen = false;
    editor::ProfilePageActions actions =
        editor::MakeProfileImportActions(model_, nullptr, {&owner_, {}, [&]() -> std::optional<std::string> {
                                                               chosen = true;
                                                               return std::string("levels.txt");
                                                           }});
    EXPECT_TRUE(actions.importFromData(2));
    EXPECT_TRUE(actions.importAscii("levels.txt", 2));
    answer = vt::kIdCancel;
    EXPECT_FALSE(actions.importFromData(2));
    EXPECT_FALSE(actions.importAscii("levels.txt", 2));
    EXPECT_EQ(actions.chooseAsciiFile(), "levels.txt");
    EXPECT_TRUE(chosen);
    const std::vector<std::pair<void*, std::string>> expected = {
        {&owner_, "dialog213"}, {&owner_, "dialog217"}, {&owner_, "dialog213"}, {&owner_, "dialog217"}};
    EXPECT_EQ(runs, expected);
}

}  // namespace
