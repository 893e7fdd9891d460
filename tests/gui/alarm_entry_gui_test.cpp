// The alarm entry and phone book dialogs for real under Xvfb: their templates and words, an
// entry edited through its combo boxes and copied back by OK, a number taken from the phone
// book; screenshots for a reviewer.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/listctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/alarm_entry_dialog.h"
#include "editor/phone_book_dialog.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/phone_book.h"
#include "suite/record_fixtures.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"

namespace {

// What the user does: picks the item whose data is `data` in an extended combo box.
void ChooseData(vt::CDialogViewWx& view, int control, int data) {
    // Finds the first item whose data matches and selects it. It then sends the combo box event by
    // hand, since a programmatic SetSelection in wx does not send it, and the dialog must react as
    // to a user's choice.
    auto* combo = dynamic_cast<wxBitmapComboBox*>(view.Control(control));
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < view.GetItemCount(control); ++i) {
        if (view.GetItemData(control, i) != data) continue;
        combo->SetSelection(i);
        wxCommandEvent changed(wxEVT_COMBOBOX, combo->GetId());
        changed.SetInt(i);
        changed.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(changed);
        return;
    }
    // No item carried that data.
    ADD_FAILURE() << "combo " << control << " lists no " << data;
}

// Maps kIdOk to wxID_OK and any other button to wxID_CANCEL, then sends the click synchronously to
// that control's handler.
void Press(vt::CDialogViewWx& view, int button) {
    wxCommandEvent click(wxEVT_BUTTON, button == vt::kIdOk ? wxID_OK : wxID_CANCEL);
    click.SetEventObject(view.Control(button));
    view.Control(button)->GetEventHandler()->ProcessEvent(click);
}

// Each test runs one dialog modally over a model of logger type 56, with entries taking channel
// pairs; the test's step does the user's part.
class EditorDialogsGui : public ::testing::Test {
protected:
    void SetUp() override {
        // 1100 entries cover the highest word number used here, 1029.
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {
            {0, "OK"},
            {1, "Cancel"},
            {126, "Channel %d"},
            {933, "Alarm entry"},
            {934, "Alarm"},
            {935, "Status:"},
            {936, "Channel:"},
            {937, "Type:"},
            {938, "Telephone:"},
            {939, "Persistence:"},
            {940, "out of"},
            {941, "occurrences"},
            {942, "Enabled"},
            {1026, "Differential:"},
            {1028, "Option on"},
            {1029, "Option off"},
            {602, "Phone book"},
            {505, "Number"},
            {117, "Name"},
            {814, "High level"},
            {1023, "Differential high"},
        };
        for (auto [n, t] : words) words_.SetWord(t, static_cast<int>(std::string(t).size()), n);
        g_wordTable = &words_;
        model_.ApplyLoggerType(56, 0);
        model_.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
        SetChannelPairsFlag(1, 56, &model_.Image());
    }
    void TearDown() override { g_wordTable = nullptr; }

    template <class Dlg>
    int Run(Dlg& dlg, std::function<void(vt::CDialogViewWx&)> step) {
        // Hands the step to ui_ as its check before the dialog runs modal.
        ui_.check = std::move(step);
        return dlg.DoModal(nullptr);
    }

    vt_test::ScratchFolder folder_;
    CWordTable words_;
    CAlarmConfig model_;
    vt_test::ShowingUi ui_;
    // ui_ is declared first, so it outlives its installation as the services.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

TEST_F(EditorDialogsGui, AlarmEntryEditedAndCopiedBack) {
    // Entry 2 starts with type 1, which hides the second channel until type 8 is chosen.
    model_.SetAlarmType(2, 1);
    std::vector<int> refreshed;
    // Records each row the dialog asks to refresh.
    CAlarmEntryDlg dlg(2, model_, nullptr, [&](int row) { refreshed.push_back(row); });
    const int result = Run(dlg, [](vt::CDialogViewWx& view) {
        // Index 2 is titled "Alarm 03".
        EXPECT_EQ(view.GetText(CAlarmEntryDlg::kGroup), "Alarm 03");
        EXPECT_FALSE(view.IsShown(CAlarmEntryDlg::kSecondChannelCombo));
        ChooseData(view, CAlarmEntryDlg::kTypeCombo, 8);
        EXPECT_TRUE(view.IsShown(CAlarmEntryDlg::kSecondChannelCombo));
        EXPECT_TRUE(view.IsShown(CAlarmEntryDlg::kDifferentialEdit));
        ChooseData(view, CAlarmEntryDlg::kSecondChannelCombo, 1);
        ChooseData(view, CAlarmEntryDlg::kPersistenceCombo, 5);  // item data is the count
        vt_test::SmokeTestDialog(view.Dialog(), "res/alarm_entry_dlg.xrc", "alarm_entry");
        // OK copies the dialog's choices into model_.
        Press(view, vt::kIdOk);
    });
    ASSERT_EQ(result, vt::kIdOk);
    EXPECT_EQ(model_.GetAlarmType(2), 8);
    EXPECT_EQ(model_.GetAlarmSecondChannel(2), 1);
    EXPECT_EQ(model_.GetAlarmPersistence(2), 5);
    // OK asks for one refresh, of row 2.
    EXPECT_EQ(refreshed, std::vector<int>{2});
}

// The same picture: equal sizes and equal pixels, transparency included.
bool SamePicture(const wxBitmap& shown, const wxBitmap& expected) {
    // Sizes must match first, so both images hold the same number of bytes for the comparisons
    // below.
    if (!shown.IsOk() || !expected.IsOk() || shown.GetSize() != expected.GetSize()) return false;
    const wxImage a = shown.ConvertToImage(), b = expected.ConvertToImage();
    const std::size_t bytes =
        static_cast<std::size_t>(a.GetWidth()) * static_cast<std::size_t>(a.GetHeight());
    // RGB data is three bytes per pixel; a 16 by 16 picture compares 768 bytes here and 256 alpha
    // bytes below.
    if (std::memcmp(a.GetData(), b.GetData(), bytes * 3) != 0) return false;
    // One picture with alpha and one without count as different.
    if (a.HasAlpha() != b.HasAlpha()) return false;
    return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), bytes) == 0;
}

// Every item of every combo box of the entry dialog shows its picture on the real combo box:
// the alarm types theirs, the telephone slots theirs, channels and counts the channel picture.
TEST_F(EditorDialogsGui, AlarmEntryCombosShowTheirPictures) {
    CTypeImageList images;
    images.LoadIcons();
    model_.SetAlarmType(1, 8);  // a two-channel type: the second channel is shown too
    CAlarmEntryDlg dlg(1, model_, &images);
    Run(dlg, [&images](vt::CDialogViewWx& view) {
        struct Case {
            int combo;
            int picture;
        };
        const Case cases[] = {
            {CAlarmEntryDlg::kTypeCombo, 59},          {CAlarmEntryDlg::kChannelCombo, 23},
            {CAlarmEntryDlg::kSecondChannelCombo, 23}, {CAlarmEntryDlg::kTelephoneCombo, 61},
            {CAlarmEntryDlg::kPersistenceCombo, 23},   {CAlarmEntryDlg::kOutOfCombo, 23},
            {CAlarmEntryDlg::kOptionCombo, 23},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.combo);
            auto* combo = dynamic_cast<wxBitmapComboBox*>(view.Control(c.combo));
            ASSERT_NE(combo, nullptr);
            // The option combo box is skipped when the type hides it; every other combo box must
            // be shown.
            if (c.combo == CAlarmEntryDlg::kOptionCombo && !combo->IsShown()) continue;
            EXPECT_TRUE(combo->IsShown());
            ASSERT_GT(combo->GetCount(), 0u);
            std::vector<unsigned> without;
            for (unsigned i = 0; i < combo->GetCount(); ++i)
                if (!SamePicture(combo->GetItemBitmap(i), images.GetBitmap(c.picture))) without.push_back(i);
            EXPECT_EQ(without, std::vector<unsigned>{}) << "items without their picture";
        }
        EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "alarm_entry_pictures"));
        Press(view, vt::kIdCancel);
    });
}

TEST_F(EditorDialogsGui, PhoneBookRowChosen) {
    // A zeroed table of every entry. Row 4 gets its number at the entry's start and its place at
    // kTextOffset.
    rectest::Bytes rows(CPhoneBook::kEntrySize * CPhoneBook::kEntryCount, 0);
    const std::string number = "01632 960 222";
    const std::string place = "East tower";
    std::copy(number.begin(), number.end(), rows.begin() + 4 * CPhoneBook::kEntrySize);
    std::copy(place.begin(), place.end(),
              rows.begin() + 4 * CPhoneBook::kEntrySize + CPhoneBook::kTextOffset);
    vt_test::WriteFile(folder_ / CPhoneBook::kFileName,
                       rectest::TaggedImage().Record(CPhoneBook::kRecordType, 0, rows).Finish());
    const std::string data = folder_.Path();
    CTypeImageList images;
    images.LoadIcons();
    CPhoneBookDlg dlg(data.c_str(), &images);
    const int result = Run(dlg, [&images](vt::CDialogViewWx& view) {
        auto* list = dynamic_cast<wxListCtrl*>(view.Control(CPhoneBookDlg::kList));
        ASSERT_NE(list, nullptr);
        // All 200 rows are listed, filled or empty.
        EXPECT_EQ(list->GetItemCount(), 200);
        // Every row, empty or not, carries the phone book's picture.
        EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL), &images);
        // Checks the first row, the filled row and the last row.
        for (long row : {0L, 4L, 199L}) {
            wxListItem item;
            item.SetId(row);
            item.SetMask(wxLIST_MASK_IMAGE);
            ASSERT_TRUE(list->GetItem(item));
            EXPECT_EQ(item.GetImage(), CPhoneBookDlg::kRowImage) << row;
        }
        EXPECT_EQ(list->GetColumnCount(), 2);
        EXPECT_EQ(list->GetItemText(4, 1), "East tower");
        // Selects row 4 on the real list, so OK takes its number.
        list->SetItemState(4, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        list->EnsureVisible(4);
        vt_test::SmokeTestDialog(view.Dialog(), "res/phone_book_dlg.xrc", "phone_book");
        Press(view, vt::kIdOk);
    });
    ASSERT_EQ(result, vt::kIdOk);
    // The result is the number, not the place.
    EXPECT_EQ(dlg.GetResult(), number);
}

// OK on the real list with no row chosen ends the phone book with an empty result.
TEST_F(EditorDialogsGui, PhoneBookOkWithoutARowEndsWithAnEmptyResult) {
    const std::string data = folder_.Path();
    // No phone book file is written into this folder, and no pictures are given.
    CPhoneBookDlg dlg(data.c_str());
    const int result = Run(dlg, [](vt::CDialogViewWx& view) {
        auto* list = dynamic_cast<wxListCtrl*>(view.Control(CPhoneBookDlg::kList));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetSelectedItemCount(), 0);
        Press(view, vt::kIdOk);
    });
    EXPECT_EQ(result, vt::kIdOk);
    // With no row selected, OK still ends the dialog, and the result is empty.
    EXPECT_EQ(dlg.GetResult(), "");
}

}  // namespace
