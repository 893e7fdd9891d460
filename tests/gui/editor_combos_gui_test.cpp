// The editor's combo fillers and date-time pickers on real controls under Xvfb: the items with
// their pictures in bitmap combos, the selections, the pickers' values read back, and a
// screenshot of a small dialog that shows them all.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/datectrl.h>
#include <wx/timectrl.h>
#include <wx/xrc/xmlres.h>

#include <array>
#include <string>

#include "editor/combo_fillers_wx.h"
#include "editor/date_picker_wx.h"
#include "suite/date_formatter.h"
#include "suite/dialog_view_wx.h"
#include "suite/suite_config.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"

namespace {

// Control numbers in the "editorcombotest" template, one per filler that is tested.
enum : int {
    kTypes = 1001,
    kBauds = 1002,
    kChannels = 1003,
    kConnections = 1004,
    kWeekdays = 1005,
    kPercent = 1006
};
constexpr int kDatePicker = 1007;
constexpr int kTimePicker = 1008;

class CombosLogic final : public vt::CDialogLogic {
public:
    const char* TemplateName() const override { return "editorcombotest"; }
};

class EditorCombosGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        vt::LoadDialogTemplates();
        ASSERT_TRUE(
            wxXmlResource::Get()->Load(wxString(VT_SOURCE_DIR) + "/tests/gui/editor_combos_test_dlg.xrc"));
    }
    // The word table is sized to 1000 and gets texts at the numbers the fillers look up. It is set
    // as the global table together with the config, and TearDown clears both globals so no later
    // test sees them.
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, 1000);
        const std::pair<int, const char*> texts[] = {
            {40, "Type 56 logger"}, {22, "Type 1 logger"}, {126, "Channel %d"}, {668, "Radio"},
            {393, "Cable"},         {394, "Line"},         {395, "Modem"},      {396, "Pager"},
            {392, "Direct"},        {308, "Sunday"},       {309, "Monday"},     {310, "Tuesday"},
            {311, "Wednesday"},     {312, "Thursday"},     {313, "Friday"},     {314, "Saturday"},
        };
        // SetWord takes the text, its length and the word number.
        for (auto [n, t] : texts) words_.SetWord(t, static_cast<int>(std::string(t).size()), n);
        g_wordTable = &words_;
        g_suiteConfig = &config_;
    }
    void TearDown() override {
        g_wordTable = nullptr;
        g_suiteConfig = nullptr;
    }
    CWordTable words_;
    vt_test::ScratchFolder folder_;
    CSuiteConfig config_{ComPortSources{folder_.Path().string(), "/nonexistent"}};
};

TEST_F(EditorCombosGui, FillersAndPickersOnRealControls) {
    CombosLogic logic;
    vt::CDialogViewWx view(nullptr, logic);
    ASSERT_TRUE(view.Valid());
    view.Initialise(g_wordTable);
    CTypeImageList images;

    // The list marks which logger types are offered. Only two are set, so the combo gets two
    // items, in table order, and the selected item carries 56 as its data.
    std::array<std::uint8_t, editor::kLoggerTypeListSize> list{};
    list[25] = 1;  // type 56
    list[8] = 1;   // type 1
    editor::FillLoggerTypeComboEx(view, kTypes, &images, 56, list, false);
    auto* types = dynamic_cast<wxBitmapComboBox*>(view.Control(kTypes));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->GetCount(), 2u);
    EXPECT_EQ(types->GetString(0), "Type 1 logger") << "table order";
    EXPECT_EQ(view.GetItemData(kTypes, types->GetSelection()), 56);
    EXPECT_TRUE(types->GetItemBitmap(0).IsOk()) << "the item shows its type's picture";

    // Each Ex filler here returns the index of the item it selects. For example, weekday 3 is
    // Wednesday when Sunday is item 0, and channel index 5 shows "Channel 6".
    EXPECT_EQ(editor::FillBaudRateComboEx(view, kBauds, &images, 9, 1, 0, 1), 4);
    EXPECT_EQ(view.GetText(kBauds), "9600");
    EXPECT_EQ(editor::FillChannelComboEx(view, kChannels, &images, 5, 56, true), 5);
    EXPECT_EQ(view.GetText(kChannels), "Channel 6 (P02)");
    // Connection 3 is not among the methods offered, so the filler selects the first method
    // offered and writes its value, 4, back into connection.
    std::uint8_t connection = 3, dialMode = 0;
    editor::FillConnectionTypeCombo(view, kConnections, 56, connection, dialMode);
    EXPECT_EQ(view.GetText(kConnections), "Radio") << "SMS is not offered: the first method";
    EXPECT_EQ(connection, 4);
    EXPECT_EQ(editor::FillWeekdayComboEx(view, kWeekdays, &images, 3, false), 3);
    EXPECT_EQ(view.GetText(kWeekdays), "Wednesday");
    editor::FillPercentCombo(view, kPercent, 80, 0, 100);
    EXPECT_EQ(view.GetText(kPercent), "80%");

    editor::CDateTimePickerWx date(view.Control(kDatePicker));
    editor::CDateTimePickerWx time(view.Control(kTimePicker));
    // Midnight on 15 March 2024 plus 13 h 45 min 30 s, that is 49530 seconds past the day's start.
    const std::int64_t when = CDateFormatter::DateToSeconds(2024, 3, 15) + 13 * 3600 + 45 * 60 + 30;
    editor::SetPickerFromSeconds(when, &date, false);
    // 3600 + 120 + 5 = 3725 seconds, which is 01:02:05 as a time of day. The true flag makes this
    // picker a time-of-day picker.
    editor::SetPickerFromSeconds(3600 + 120 + 5, &time, true);
    EXPECT_TRUE(time.ShowsTimeOfDay());
    const wxDateTime shown = dynamic_cast<wxDatePickerCtrl*>(view.Control(kDatePicker))->GetValue();
    EXPECT_EQ(shown.GetDay(), 15);
    EXPECT_EQ(shown.GetMonth(), wxDateTime::Mar);
    EXPECT_EQ(shown.GetYear(), 2024);
    int h = 0, m = 0, s = 0;
    ASSERT_TRUE(dynamic_cast<wxTimePickerCtrl*>(view.Control(kTimePicker))->GetTime(&h, &m, &s));
    EXPECT_EQ(h * 3600 + m * 60 + s, 3725);
    // The date picker shows only the day, yet reading it gives back the full value including the
    // 13:45:30 it was set with.
    EXPECT_EQ(editor::GetPickerSeconds(&date), when) << "the time the date control does not show is kept";
    EXPECT_EQ(editor::GetPickerTimeOfDay(&time), 3725);

    // What the user picks is what is read.
    dynamic_cast<wxDatePickerCtrl*>(view.Control(kDatePicker))
        ->SetValue(wxDateTime(1, wxDateTime::Jul, 2025));
    // A date picked by the user is read as that day's midnight in seconds.
    EXPECT_EQ(editor::GetPickerDaySeconds(&date), CDateFormatter::DateToSeconds(2025, 7, 1));

    view.Dialog()->Show();
    vt_test::WaitUntilMapped(view.Dialog());
    vt_test::SmokeTestDialog(view.Dialog(), "tests/gui/editor_combos_test_dlg.xrc", "editor_combos");
}

}  // namespace
