// The phone book dialog against a fake view built from its template: every row listed with
// its two texts, what OK answers for a chosen row and that OK without one ends the dialog with
// an empty result.
#include "editor/phone_book_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "suite/phone_book.h"
#include "suite/record_fixtures.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using rectest::Bytes;
using vt_test::FakeDialogView;

// Tag-0 rows (name, value, first number text) at the positions given; the others empty.
Bytes PhoneRows(std::initializer_list<std::tuple<int, std::string, std::string>> rows) {
    // The buffer is all kEntryCount rows of kEntrySize bytes, zero-filled. Rows not named stay all
    // zero, and a text shorter than its field is ended by those zeros, because no terminator is
    // written.
    Bytes b(CPhoneBook::kEntrySize * CPhoneBook::kEntryCount, 0);
    for (const auto& [n, name, text] : rows) {
        // Row n begins at n * kEntrySize. Its first text is copied to the row start and its second
        // to kTextOffset within the row, so a first text as long as the gap reaches the second
        // with no zero between them.
        const std::size_t at = static_cast<std::size_t>(n) * CPhoneBook::kEntrySize;
        std::copy(name.begin(), name.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy(text.begin(), text.end(),
                  b.begin() + static_cast<std::ptrdiff_t>(at + CPhoneBook::kTextOffset));
    }
    return b;
}

// Sets up a word table holding the caption and the two column headers, and a helper that writes
// the book file and one that opens the dialog on a fake view.
class PhoneBookDialogTest : public rectest::FolderTest {
protected:
    void SetUp() override {
        // The table is sized to 700 entries so that index 602, the highest word set here, fits in
        // it.
        vt_test::SizeEmptyTable(words_, 700);
        for (auto [n, text] : {std::pair{602, "Phone book"}, {505, "Number"}, {117, "Name"}})
            words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        // The dialog reads its words through the global table. TearDown clears the pointer again
        // so that no later test sees the destroyed member.
        g_wordTable = &words_;
    }
    void TearDown() override { g_wordTable = nullptr; }

    void WriteBook(const Bytes& tag0) {
        // The book file is a tagged image holding one record of kRecordType with tag 0, whose body
        // is the row bytes.
        vt_test::WriteFile(dir_.File(CPhoneBook::kFileName),
                           rectest::TaggedImage().Record(CPhoneBook::kRecordType, 0, tag0).Finish());
    }
    FakeDialogView Open(CPhoneBookDlg& dlg) {
        // The dialog has to be constructed on the folder before this runs, because
        // InitialiseDialog fills the view's list from it.
        FakeDialogView view = FakeDialogView::FromTemplate("phone_book_dlg.xrc");
        vt::InitialiseDialog(dlg, view, g_wordTable);
        return view;
    }

    CWordTable words_;
};

// The row label is one-based: index 6 shows "[07]" and index 199 shows "[200]". The 28-character
// first text of row 199 must show without the second text that follows it.
TEST_F(PhoneBookDialogTest, EveryRowListedWithBothTexts) {
    // A name that fills its 28 bytes runs straight into the value: it must stop at its field.
    const std::string full(28, 'X');
    WriteBook(PhoneRows({{6, "01632 960 111", "North reservoir"}, {199, full, "last"}}));
    CPhoneBookDlg dlg(dir_.Path().c_str());
    FakeDialogView view = Open(dlg);
    EXPECT_EQ(view.caption, "Phone book");
    const auto& list = view.At(CPhoneBookDlg::kList);
    ASSERT_EQ(list.items.size(), 200u);
    ASSERT_EQ(list.columns.size(), 2u);
    EXPECT_EQ(list.columns[0].header, "Number");
    EXPECT_EQ(list.columns[1].header, "Name");
    EXPECT_EQ(view.GetItemText(CPhoneBookDlg::kList, 6), "[07]  01632 960 111");
    EXPECT_EQ(view.GetItemColumnText(CPhoneBookDlg::kList, 6, 1), "North reservoir");
    // A row with no entry still gets its label, followed by the two spaces and nothing else.
    EXPECT_EQ(view.GetItemText(CPhoneBookDlg::kList, 0), "[01]  ") << "empty rows are listed too";
    EXPECT_EQ(view.GetItemText(CPhoneBookDlg::kList, 199), "[200]  " + full);
    // Each row's item data is its own index, and each row uses the one row image.
    for (int n = 0; n < 200; ++n) {
        EXPECT_EQ(list.items[static_cast<std::size_t>(n)].data, n);
        EXPECT_EQ(list.items[static_cast<std::size_t>(n)].image, CPhoneBookDlg::kRowImage);
    }
}

TEST_F(PhoneBookDialogTest, OkAnswersTheChosenRowsFirstText) {
    const std::string full(28, 'X');
    WriteBook(PhoneRows({{6, "01632 960 111", "North reservoir"}, {199, full, "last"}}));
    // Row 3 has no entry, so OK answers an empty string. Row 199 answers only its full first text.
    const std::pair<int, std::string> cases[] = {{6, "01632 960 111"}, {199, full}, {3, ""}};
    for (const auto& [row, result] : cases) {
        // A fresh dialog and view for each case, so no selection carries over from the previous
        // case.
        CPhoneBookDlg dlg(dir_.Path().c_str());
        FakeDialogView view = Open(dlg);
        view.SetSelection(CPhoneBookDlg::kList, row);
        dlg.OnOK(view);
        EXPECT_EQ(view.Ended(), vt::kIdOk) << row;
        EXPECT_EQ(dlg.GetResult(), result) << row;
    }
}

TEST_F(PhoneBookDialogTest, OkWithoutAChosenRowEndsWithAnEmptyResultAndChangesNothing) {
    WriteBook(PhoneRows({{0, "555", "office"}}));
    // The file's bytes are kept so the test can show that OK without a selection leaves the book
    // file unwritten.
    const auto before = vt_test::ReadBytes(dir_.File(CPhoneBook::kFileName));
    CPhoneBookDlg dlg(dir_.Path().c_str());
    FakeDialogView view = Open(dlg);
    // A newly opened list has no selection, which is reported as -1.
    ASSERT_EQ(view.GetSelection(CPhoneBookDlg::kList), -1);
    dlg.OnOK(view);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    EXPECT_EQ(dlg.GetResult(), "");
    EXPECT_EQ(vt_test::ReadBytes(dir_.File(CPhoneBook::kFileName)), before);
}

TEST_F(PhoneBookDialogTest, MissingBookListsEmptyRows) {
    // No book file is written here, yet the dialog still lists all 200 rows, each with empty
    // texts.
    CPhoneBookDlg dlg(dir_.Path().c_str());
    FakeDialogView view = Open(dlg);
    ASSERT_EQ(view.GetItemCount(CPhoneBookDlg::kList), 200);
    EXPECT_EQ(view.GetItemText(CPhoneBookDlg::kList, 199), "[200]  ");
    EXPECT_EQ(view.GetItemColumnText(CPhoneBookDlg::kList, 199, 1), "");
}

}  // namespace
