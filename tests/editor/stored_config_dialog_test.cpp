// The stored-configuration dialog against a fake view built from its template: the numbers
// offered, the comments of the site's stored configurations as numbers are chosen, what OK
// and Cancel leave behind, and the caption.
#include "editor/stored_config_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "suite/record_fixtures.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace {

using vt_test::FakeDialogView;

// The fixture puts three words in a 900-entry table, the file label, the comment label and the
// caption, and gives the model the site ZN01/042 that the caption and the stored files are keyed
// on.
class StoredConfigDialogTest : public rectest::FolderTest {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, 900);
        for (auto [n, text] : {std::pair{129, "File:"}, {156, "comment:"}, {852, "Stored configuration"}})
            words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        // The global table is set in SetUp and cleared again in TearDown.
        g_wordTable = &words_;
        model_.ApplyLoggerType(56, 0);
        model_.SetSite("ZN01", "North", "042", "Pump station");
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Saves the model as stored configuration `number`.
    void Store(int number, const char* comment) {
        // SaveStoredConfig gives 1 on success; an ASSERT in this helper only returns from the
        // helper, not from the test.
        ASSERT_EQ(SaveStoredConfig(model_, number, comment, data_.c_str()), 1);
    }
    // A dialog initialised in a fresh view.
    FakeDialogView Open(CStoredConfigDlg& dlg) {
        // Every Open builds a fresh view from the template and runs the dialog's initialisation
        // with the word table.
        FakeDialogView view = FakeDialogView::FromTemplate("stored_config_dlg.xrc");
        vt::InitialiseDialog(dlg, view, g_wordTable);
        return view;
    }
    // The dialog learns of the choice only through the SelectionChanged command sent after the
    // selection is set.
    static void Choose(CStoredConfigDlg& dlg, FakeDialogView& view, int index) {
        view.SetSelection(CStoredConfigDlg::kNumberCombo, index);
        dlg.OnCommand(view, CStoredConfigDlg::kNumberCombo, vt::ControlEvent::SelectionChanged);
    }
    static std::string Comment(const FakeDialogView& view) {
        return view.GetText(CStoredConfigDlg::kCommentEdit);
    }
    static int Selected(const FakeDialogView& view) {
        return view.GetSelection(CStoredConfigDlg::kNumberCombo);
    }

    CWordTable words_;
    CAlarmConfig model_;
    std::string data_ = dir_.File("data");
};

TEST_F(StoredConfigDialogTest, SiteWithoutStoredConfigurations) {
    CStoredConfigDlg dlg(model_, data_.c_str());
    FakeDialogView view = Open(dlg);
    const auto& items = view.At(CStoredConfigDlg::kNumberCombo).items;
    // Ten entries, 1 to 10, each carrying its own number as data, so list index n - 1 stands for
    // number n.
    ASSERT_EQ(items.size(), 10u);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(items[n - 1].text, std::to_string(n));
        EXPECT_EQ(items[n - 1].data, n);
    }
    EXPECT_EQ(Selected(view), 0);
    EXPECT_EQ(Comment(view), "");
    // The caption is word 852, two spaces, then zone and location joined: "ZN01" + "042".
    EXPECT_EQ(view.caption, "Stored configuration  ZN01042");
    EXPECT_EQ(view.GetText(CStoredConfigDlg::kFileLabel), "File:");
    EXPECT_EQ(view.GetText(CStoredConfigDlg::kCommentLabel), "comment:");
    // "OK" is not in the word table, so the button keeps the text from its template.
    EXPECT_EQ(view.GetText(vt::kIdOk), "OK") << "the buttons keep their template texts";
}

TEST_F(StoredConfigDialogTest, ModelsNumberIsChosenWithItsComment) {
    Store(4, "winter settings");
    Store(7, "after the burst");
    model_.SetStoredConfigNumber(4);
    CStoredConfigDlg dlg(model_, data_.c_str());
    FakeDialogView view = Open(dlg);
    // The model's number 4 selects index 3, and that slot's saved comment fills the edit.
    EXPECT_EQ(Selected(view), 3);
    EXPECT_EQ(dlg.GetNumber(), 4);
    EXPECT_EQ(Comment(view), "winter settings");

    // Choosing other numbers shows their comments, or an empty edit.
    const std::pair<int, const char*> choices[] = {
        {6, "after the burst"}, {0, ""}, {3, "winter settings"}, {9, ""}};
    for (auto [index, comment] : choices) {
        Choose(dlg, view, index);
        EXPECT_EQ(dlg.GetNumber(), index + 1);
        EXPECT_EQ(Comment(view), comment) << index;
    }
}

TEST_F(StoredConfigDialogTest, NumberOutsideTheListStartsAtTheFirst) {
    // 0, 11 and -3 all lie outside 1 to 10, and each starts at index 0, number 1.
    for (int number : {0, 11, -3}) {
        model_.SetStoredConfigNumber(number);
        CStoredConfigDlg dlg(model_, data_.c_str());
        FakeDialogView view = Open(dlg);
        EXPECT_EQ(Selected(view), 0) << number;
        EXPECT_EQ(dlg.GetNumber(), 1) << number;
    }
}

TEST_F(StoredConfigDialogTest, OkTakesTheNumberAndTheShownOrTypedComment) {
    Store(2, "kept as it is");
    Store(5, "to be replaced");
    {
        CStoredConfigDlg dlg(model_, data_.c_str());
        FakeDialogView view = Open(dlg);
        Choose(dlg, view, 1);
        dlg.OnOK(view);
        EXPECT_EQ(view.Ended(), vt::kIdOk);
        EXPECT_EQ(dlg.GetNumber(), 2);
        EXPECT_EQ(dlg.GetComment(), "kept as it is") << "OK without typing keeps the shown comment";
        EXPECT_EQ(model_.GetStoredConfigNumber(), 2);
    }
    {
        CStoredConfigDlg dlg(model_, data_.c_str());
        FakeDialogView view = Open(dlg);
        // The first OK wrote number 2 into the model, so the next dialog opens at index 1.
        EXPECT_EQ(Selected(view), 1) << "the number given on OK is the next start";
        Choose(dlg, view, 4);
        view.Type(CStoredConfigDlg::kCommentEdit, "a new comment");
        dlg.OnOK(view);
        EXPECT_EQ(dlg.GetNumber(), 5);
        EXPECT_EQ(dlg.GetComment(), "a new comment");
        EXPECT_EQ(model_.GetStoredConfigNumber(), 5);
    }
}

TEST_F(StoredConfigDialogTest, CancelChangesNothing) {
    model_.SetStoredConfigNumber(3);
    CStoredConfigDlg dlg(model_, data_.c_str());
    FakeDialogView view = Open(dlg);
    Choose(dlg, view, 8);
    view.Type(CStoredConfigDlg::kCommentEdit, "never saved");
    dlg.OnCancel(view);
    EXPECT_EQ(view.Ended(), vt::kIdCancel);
    EXPECT_EQ(model_.GetStoredConfigNumber(), 3);
    // After Cancel the comment is empty, the model keeps number 3, and nothing is saved at entry
    // 8.
    EXPECT_EQ(dlg.GetComment(), "");
    EXPECT_EQ(ListStoredConfigs(model_, data_.c_str())[8], std::nullopt);
}

TEST_F(StoredConfigDialogTest, SiteIdsWithPathCharactersStayInTheDataFolder) {
    // Zone "../.." and location "/tmp" contain path characters.
    model_.SetSite("../..", "North", "/tmp", "Pump station");
    Store(3, "kept inside");
    CStoredConfigDlg dlg(model_, data_.c_str());
    FakeDialogView view = Open(dlg);
    Choose(dlg, view, 2);
    EXPECT_EQ(Comment(view), "kept inside");
    EXPECT_EQ(view.caption, "Stored configuration  ../../tmp") << "the caption shows the ids as they are";
    const std::string path = StoredConfigPath(model_, 3, data_.c_str());
    // rfind with position 0 is a starts-with test: the file must lie directly under data_ and hold
    // no "..", while the caption shows the ids unchanged.
    EXPECT_EQ(path.rfind(data_ + "/", 0), 0u) << path;
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
