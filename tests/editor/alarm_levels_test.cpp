// The levels page and the level dialog against fake views built from their templates: the rows
// of the channels that can alarm, the channel a row edits, the limits OK checks and what it
// stores.
#include "editor/alarm_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "logger/setup_layout.h"
#include "platform/services.h"
#include "platform/ui_services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace {

using vt_test::FakeDialogView;

// Fixture for the levels page and the level dialog. It fills a word table with only the words
// these tests need and installs it as the global table. It also sets up a four-channel logger
// model whose channel index 2 cannot alarm. Message boxes shown during a test are collected by the
// fake UI services.
class LevelsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sizing the table to 1100 entries before setting words covers every word number used
        // below, the highest being 1037.
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {
            {321, "Channel %d"}, {386, "Channel"}, {548, "must lie between %3$g and %2$g"},
            {898, "Upper"},      {899, "Lower"},   {900, "Night"},
            {1037, "Rate"},      {897, "Levels"},
        };
        // Each word is stored with its length passed explicitly as the byte count of its text.
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        // The pages look their words up through this global table, so TearDown resets it to null
        // before the fixture's table is destroyed.
        g_wordTable = &words_;
        // A four-channel logger whose third channel has no alarmable sensor.
        model_.ApplyLoggerType(56, 0);
        // Every channel gets type byte 1 except index 2, which gets 4; the first test asserts that
        // type 4 makes CanChannelAlarm return 0.
        model_.Image().valid = 1;
        for (int ch = 0; ch < 4; ++ch)
            model_.Image().block[CSetupLayout::kChannelTypeOffset + ch] = ch == 2 ? 4 : 1;
    }
    void TearDown() override { g_wordTable = nullptr; }

    template <class Logic>
    FakeDialogView Open(Logic& logic, const char* xrc) {
        // Builds a fake view from the named template and runs the dialog's initialisation on it
        // with the global word table. The returned view then holds whatever the page or dialog
        // filled in.
        FakeDialogView view = FakeDialogView::FromTemplate(xrc);
        vt::InitialiseDialog(logic, view, g_wordTable);
        return view;
    }

    CWordTable words_;
    CAlarmConfig model_;
    vt::FakeUiServices ui_;
    // Installs ui_ as the UI services. It is declared after ui_, so it is constructed after the
    // fake and destroyed before it.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

// Channel index 2 cannot alarm, so the list has three rows: channels 0, 1 and 3. Row 2 therefore
// shows channel 3, numbered one-based and zero-padded as "04". Its other columns hold the three
// level values and the rate.
TEST_F(LevelsPageTest, RowsOfAlarmableChannelsEditTheirOwnChannel) {
    ASSERT_EQ(model_.CanChannelAlarm(2), 0);
    model_.SetAlarmLevelsDisplay(3, 40.5f, -2.0f, 1.25f);
    model_.SetRateOfChangeDisplay(3, 0.5f);
    std::vector<int> edited;
    // The editor callback records the channel it was given and stores new levels. Returning kIdOk
    // makes the page redraw that row, which is checked by the 9.000000 at the end.
    CAlarmLevelsPage page(model_, [&](int channel) {
        edited.push_back(channel);
        model_.SetAlarmLevelsDisplay(channel, 9.0f, 8.0f, 7.0f);
        return vt::kIdOk;
    });
    FakeDialogView view = Open(page, "levels_page.xrc");
    const auto& list = view.At(CAlarmLevelsPage::kList);
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_EQ(list.columns.size(), 5u);
    EXPECT_EQ(view.GetItemText(CAlarmLevelsPage::kList, 2).substr(0, 4), "04 [");
    EXPECT_EQ(view.GetItemColumnText(CAlarmLevelsPage::kList, 2, 1), "40.500000");
    EXPECT_EQ(view.GetItemColumnText(CAlarmLevelsPage::kList, 2, 2), "-2.000000");
    EXPECT_EQ(view.GetItemColumnText(CAlarmLevelsPage::kList, 2, 3), "1.250000");
    EXPECT_EQ(view.GetItemColumnText(CAlarmLevelsPage::kList, 2, 4), "0.500000");

    // A double click edits the selected row, so the selection must be set in the view before the
    // command is sent.
    view.SetSelection(CAlarmLevelsPage::kList, 2);
    page.OnCommand(view, CAlarmLevelsPage::kList, vt::ControlEvent::DoubleClicked);
    EXPECT_EQ(edited, std::vector<int>{3}) << "the third row shows the fourth channel";
    EXPECT_EQ(view.GetItemColumnText(CAlarmLevelsPage::kList, 2, 1), "9.000000");
}

TEST_F(LevelsPageTest, LevelDialogLimitsAndOrder) {
    struct Case {
        const char* legend;
        const char* upper;
        const char* lower;
        const char* rate;
        bool accepted;
        const char* refusedEdit;  // the word of the edit that was refused
        int refusedControl;       // which shows its old value again
        const char* oldValue;
    };
    // Values from -100000000 to 100000000 inclusive are accepted. On a refusal, nothing is stored
    // and exactly one message box appears. That box starts with the word of the first refused
    // edit, checked in the order Upper, Lower, Rate. The refused edit is then reset to its stored
    // value.
    const Case cases[] = {
        {"limits themselves", "100000000", "-100000000", "0", true, nullptr, 0, nullptr},
        {"zero allowed", "0", "0", "0", true, nullptr, 0, nullptr},
        {"upper beyond the limit", "100000001", "-5", "1", false, "Upper", CAlarmLevelDlg::kUpperEdit,
         "5.000000"},
        {"lower not a number", "10", "ten", "1", false, "Lower", CAlarmLevelDlg::kLowerEdit, "1.000000"},
        {"first refused edit wins", "x", "y", "1", false, "Upper", CAlarmLevelDlg::kUpperEdit, "5.000000"},
        {"rate beyond the limit", "10", "1", "-1e9", false, "Rate", CAlarmLevelDlg::kRateEdit, "3.000000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        // The channel and the message boxes are reset in each case, so values stored by an
        // accepted case do not leak into the next one.
        model_.SetAlarmLevelsDisplay(1, 5.0f, 1.0f, 2.0f);
        model_.SetRateOfChangeDisplay(1, 3.0f);
        ui_.Clear();
        int refreshed = 0;
        // The refresh callback must run exactly once, and only when OK is accepted.
        CAlarmLevelDlg dlg(model_, 1, [&] { ++refreshed; });
        FakeDialogView view = Open(dlg, "level_dlg.xrc");
        // Channel index 1 is titled "Channel 2" through word 321, numbered one-based.
        EXPECT_EQ(view.GetText(CAlarmLevelDlg::kGroup), "Channel 2");
        EXPECT_EQ(view.GetText(CAlarmLevelDlg::kUpperEdit), "5.000000");
        view.Type(CAlarmLevelDlg::kUpperEdit, k.upper);
        view.Type(CAlarmLevelDlg::kLowerEdit, k.lower);
        view.Type(CAlarmLevelDlg::kRateEdit, k.rate);
        dlg.OnOK(view);
        EXPECT_EQ(view.Ended().has_value(), k.accepted);
        EXPECT_EQ(refreshed, k.accepted ? 1 : 0);
        const AlarmLevels stored = *model_.GetAlarmLevelsDisplay(1);
        if (k.accepted) {
            EXPECT_FLOAT_EQ(stored.upper, std::stof(k.upper));
            EXPECT_FLOAT_EQ(stored.lower, std::stof(k.lower));
            EXPECT_FLOAT_EQ(*model_.GetRateOfChangeDisplay(1), std::stof(k.rate));
            EXPECT_TRUE(ui_.Boxes().empty());
        } else {
            EXPECT_FLOAT_EQ(stored.upper, 5.0f) << "nothing stored";
            EXPECT_FLOAT_EQ(*model_.GetRateOfChangeDisplay(1), 3.0f);
            ASSERT_EQ(ui_.Boxes().size(), 1u);
            // rfind(word, 0) == 0 checks that the message text begins with the word.
            EXPECT_EQ(ui_.Boxes()[0].text.rfind(k.refusedEdit, 0), 0u) << ui_.Boxes()[0].text;
            EXPECT_EQ(view.GetText(k.refusedControl), k.oldValue);
        }
    }
}

// The edits are checked as focus leaves each one, not only at OK. The night value here is the
// third value given to SetAlarmLevelsDisplay, 2.0. This dialog is built without a refresh
// callback.
TEST_F(LevelsPageTest, LevelDialogChecksEachEditWhenItLosesTheFocus) {
    model_.SetAlarmLevelsDisplay(1, 5.0f, 1.0f, 2.0f);
    model_.SetRateOfChangeDisplay(1, 3.0f);
    CAlarmLevelDlg dlg(model_, 1);
    FakeDialogView view = Open(dlg, "level_dlg.xrc");
    const auto leave = [&](int edit, const char* text) {
        view.Type(edit, text);
        dlg.OnCommand(view, edit, vt::ControlEvent::FocusLost);
    };
    // A value of 1e9 lies outside the limits, so it is refused on focus loss.
    leave(CAlarmLevelDlg::kNightEdit, "1e9");
    ASSERT_EQ(ui_.Boxes().size(), 1u) << "refused as the edit is left, not only at OK";
    EXPECT_EQ(ui_.Boxes()[0].text.rfind("Night", 0), 0u) << ui_.Boxes()[0].text;
    EXPECT_EQ(view.GetText(CAlarmLevelDlg::kNightEdit), "2.000000") << "the old value is put back";

    // -7.5 lies inside the limits. It raises no box and is only kept in the edit until OK stores
    // it.
    leave(CAlarmLevelDlg::kLowerEdit, "-7.5");
    EXPECT_EQ(ui_.Boxes().size(), 1u) << "an accepted value shows nothing";
    EXPECT_FLOAT_EQ(model_.GetAlarmLevelsDisplay(1)->lower, 1.0f) << "stored only by OK";
    dlg.OnOK(view);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    EXPECT_FLOAT_EQ(model_.GetAlarmLevelsDisplay(1)->lower, -7.5f);
    EXPECT_FLOAT_EQ(model_.GetAlarmLevelsDisplay(1)->minimumNight, 2.0f);
}

}  // namespace
