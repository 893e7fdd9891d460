// The copy-profile dialog against a fake view built from its template: the day types offered
// for each source, the flags OK and Cancel leave, and the order in which the page copies.
#include "editor/copy_profile_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace {

using vt_test::FakeDialogView;

// Day names in day-number order. SetUp stores name d as word 308 + d, and the tests index this
// array by a row's day number to check its text and the label.
const char* const kDayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

class CopyProfileDialogTest : public ::testing::Test {
protected:
    // The table is sized to 1000 empty words before any SetWord, so the numbers used here, 0 to
    // 968, all fall inside it. The dialog reads every text through the global table, so the
    // pointer must be set before a dialog opens.
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, 1000);
        for (int d = 0; d < 7; ++d) Set(308 + d, kDayNames[d]);
        Set(967, "Copy Profile");
        Set(968, "Copy %s Profile To:");
        Set(0, "OK");
        Set(1, "Cancel");
        g_wordTable = &words_;
    }
    // Clears the global pointer so no later test reads this fixture's table after it is destroyed.
    void TearDown() override { g_wordTable = nullptr; }
    void Set(int n, const std::string& text) {
        words_.SetWord(text.c_str(), static_cast<int>(text.size()), n);
    }

    // Builds the view from the dialog's template and lets the dialog fill it. The view is returned
    // by value, so every later call for that dialog must be given this same view.
    static FakeDialogView Open(CCopyProfileDlg& dlg) {
        FakeDialogView view = FakeDialogView::FromTemplate("copy_profile_dlg.xrc");
        vt::InitialiseDialog(dlg, view, g_wordTable);
        return view;
    }
    // Returns a reference so Tick can set the checked flags in place on the view's rows.
    static std::vector<FakeDialogView::Item>& Rows(FakeDialogView& view) {
        return view.At(CCopyProfileDlg::kDayList).items;
    }
    // Checks the rows of the given day types, as the user ticks them.
    static void Tick(FakeDialogView& view, std::initializer_list<int> dayTypes) {
        // Rows are matched by their data, the day number, not by position. The list leaves out the
        // source day, so the positions shift from one source to the next.
        for (auto& row : Rows(view))
            for (int d : dayTypes)
                if (row.data == d) row.checked = true;
    }

    CWordTable words_;
};

// Day types 0 to 5 give 308 + type. Day type 6 and every value outside 0 to 6 (7, -1, 100) give
// 314, the last name.
TEST(DayTypeWords, NamesDayTypesZeroToFiveAndAnyOtherAsTheLast) {
    const std::pair<int, int> cases[] = {{0, 308}, {1, 309},  {5, 313},  {6, 314},
                                         {7, 314}, {-1, 314}, {100, 314}};
    for (auto [dayType, word] : cases) EXPECT_EQ(GetDayTypeWordId(dayType), word) << dayType;
}

// For each source the list holds the other six days in ascending order, each unchecked and named
// from the word table. For example, source 2 lists 0, 1, 3, 4, 5, 6.
TEST_F(CopyProfileDialogTest, ListsTheOtherSixDayTypesUncheckedForEverySource) {
    for (int source = 0; source < 7; ++source) {
        CCopyProfileDlg dlg(source);
        FakeDialogView view = Open(dlg);
        EXPECT_EQ(view.caption, "Copy Profile");
        EXPECT_EQ(view.GetText(CCopyProfileDlg::kLabel),
                  std::string("Copy ") + kDayNames[source] + " Profile To:");
        std::vector<int> listed;
        for (const auto& row : Rows(view)) {
            listed.push_back(static_cast<int>(row.data));
            EXPECT_EQ(row.text, kDayNames[row.data]);
            EXPECT_FALSE(row.checked);
        }
        std::vector<int> expected;
        for (int d = 0; d < 7; ++d)
            if (d != source) expected.push_back(d);
        EXPECT_EQ(listed, expected) << "source " << source;
        // One column without a header, eleven twelfths of the list's width.
        const auto& columns = view.At(CCopyProfileDlg::kDayList).columns;
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_EQ(columns[0].header, "");
        // The division comes first, in integers: a list 600 wide gives 600 / 12 * 11 = 550.
        EXPECT_EQ(columns[0].width, view.GetControlRect(CCopyProfileDlg::kDayList).width / 12 * 11);
    }
}

TEST_F(CopyProfileDialogTest, OkFlagsExactlyTheCheckedDayTypesAndThePageCopiesThemInOrder) {
    CCopyProfileDlg dlg(2);
    FakeDialogView view = Open(dlg);
    // The days are ticked in reverse order, so neither the flags nor the copy order can follow the
    // order of ticking.
    Tick(view, {6, 0});
    dlg.OnOK(view);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    // Flags are indexed by day number: days 0 and 6 are set, while the source (2) and the unticked
    // days stay clear.
    const std::array<std::uint8_t, 7> expected{1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(dlg.Flags(), expected);
    std::vector<std::pair<int, int>> copies;
    // Each (source, target) pair reaches the callback, and the return value counts the copies.
    // Copies come in ascending target order, 0 before 6.
    EXPECT_EQ(CopyCheckedDayTypes(dlg, [&](int from, int to) { copies.emplace_back(from, to); }), 2);
    EXPECT_EQ(copies, (std::vector<std::pair<int, int>>{{2, 0}, {2, 6}}));
}

TEST_F(CopyProfileDialogTest, NothingCheckedOrCancelCopiesNothing) {
    {
        CCopyProfileDlg dlg(4);
        FakeDialogView view = Open(dlg);
        dlg.OnOK(view);
        EXPECT_EQ(view.Ended(), vt::kIdOk);
        // The callback fails the test if it is ever called, so a zero count alone could not hide a
        // stray copy.
        EXPECT_EQ(CopyCheckedDayTypes(dlg, [](int, int) { ADD_FAILURE() << "copied"; }), 0);
    }
    {
        CCopyProfileDlg dlg(4);
        FakeDialogView view = Open(dlg);
        // Every day except the source is ticked, so Cancel has to leave all seven flags clear on
        // its own.
        Tick(view, {0, 1, 2, 3, 5, 6});
        dlg.OnCancel(view);
        EXPECT_EQ(view.Ended(), vt::kIdCancel);
        EXPECT_EQ(CopyCheckedDayTypes(dlg, [](int, int) { ADD_FAILURE() << "copied"; }), 0);
    }
}

TEST_F(CopyProfileDialogTest, RowsWhoseDayNumberIsOutOfRangeAreSkipped) {
    CCopyProfileDlg dlg(0);
    FakeDialogView view = Open(dlg);
    // Rows the dialog did not add: day numbers 7 and -1 (kept as 16 bits) and 3 above 16 bits.
    for (std::intptr_t data : {std::intptr_t{7}, std::intptr_t{0xFFFF}, std::intptr_t{0x10003}}) {
        const int row = view.AddItem(CCopyProfileDlg::kDayList, "extra", -1, data);
        view.SetItemChecked(CCopyProfileDlg::kDayList, row, true);
    }
    dlg.OnOK(view);
    // Only day 3 is flagged. Row data is read as 16 bits, so 0x10003 counts as day 3, while 7 and
    // 0xFFFF fall outside 0 to 6 and are dropped.
    const std::array<std::uint8_t, 7> expected{0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(dlg.Flags(), expected);
}

}  // namespace
