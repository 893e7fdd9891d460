// The alarm entry dialog against a fake view built from its template: which alarm types and
// channels it offers per logger, the controls of the two-channel types, what each control
// writes into the dialog's own copy, the checks of OK and what OK and Cancel leave in the
// editor's model.
#include "editor/alarm_entry_dialog.h"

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

using Dlg = CAlarmEntryDlg;
using vt_test::FakeDialogView;

class AlarmEntryDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is sized before words are set, and every number set here is under 1100.
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {
            {126, "Channel %d"},
            {933, "Alarm entry"},
            {934, "Alarm"},
            {942, "Enabled"},
            {1025, "Units differ"},
            {1026, "Differential:"},
            {1027, "Same channel twice"},
            {1028, "Option on"},
            {1029, "Option off"},
        };
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        // The type names sit at scattered word numbers: types 1–6 use 814–819, type 7 uses 820,
        // and types 8–12 come from the list (for example, type 9 → 1024). Each name is "type N",
        // so combo texts reveal the type number.
        for (int t = 1; t <= 12; ++t) {
            const int word = t <= 6   ? 813 + t
                             : t == 7 ? 820
                                      : std::vector<int>{1023, 1024, 1038, 1052, 1053}[t - 8];
            const std::string text = "type " + std::to_string(t);
            words_.SetWord(text.c_str(), static_cast<int>(text.size()), word);
        }
        // The dialog reads this global table, and TearDown clears it.
        g_wordTable = &words_;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // A six-alarm memory logger (type 14): narrow channel field, no channel option.
    void MemoryLogger() { model_.ApplyLoggerType(14, 0); }
    // A type-56 logger whose entries carry a second channel and the channel option.
    void PairLogger() {
        model_.ApplyLoggerType(56, 0);
        // The layout marker 21 goes with the channel-pairs flag so the entries carry a second
        // channel and the option.
        model_.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
        SetChannelPairsFlag(1, 56, &model_.Image());
    }
    FakeDialogView Open(Dlg& dlg) {
        FakeDialogView view = FakeDialogView::FromTemplate("alarm_entry_dlg.xrc");
        vt::InitialiseDialog(dlg, view, g_wordTable);
        return view;
    }
    static void Choose(Dlg& dlg, FakeDialogView& view, int combo, int index) {
        view.SetSelection(combo, index);
        dlg.OnCommand(view, combo, vt::ControlEvent::SelectionChanged);
    }
    // Chooses the item whose data is `data`.
    static void ChooseData(Dlg& dlg, FakeDialogView& view, int combo, int data) {
        for (int i = 0; i < view.GetItemCount(combo); ++i)
            if (view.GetItemData(combo, i) == data) return Choose(dlg, view, combo, i);
        // Reached only when no item carries the data.
        ADD_FAILURE() << "combo " << combo << " lists no " << data;
    }
    static std::vector<int> Data(const FakeDialogView& view, int combo) {
        std::vector<int> out;
        for (const auto& item : view.At(combo).items) out.push_back(static_cast<int>(item.data));
        return out;
    }
    static int SelectedData(const FakeDialogView& view, int combo) {
        const int s = view.GetSelection(combo);
        // -1 when nothing is selected.
        return s < 0 ? -1 : static_cast<int>(view.GetItemData(combo, s));
    }
    void Units(int channel, const char* name) {
        // Engineering units renamed, so the unit label can be compared by name.
        ChannelUnits units = ChannelUnits::Engineering();
        units.SetName(name);
        model_.SetChannelUnits(channel, units);
    }

    CWordTable words_;
    CAlarmConfig model_;
    vt::FakeUiServices ui_;
    // Declared after ui_, so the fake UI services exist for the fixture's lifetime.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

TEST_F(AlarmEntryDialogTest, AlarmTypesOfferedPerLoggerAndEntry) {
    using Img = LoggerInfoImage;
    struct Case {
        const char* legend;
        int loggerType;
        std::uint8_t setFlags;    // setup flags switched on (pairs also set the layout marker)
        std::uint8_t clearFlags;  // and off
        bool eightPointOff;
        int entry;
        std::vector<int> types;
    };
    const Case cases[] = {
        // Eight-point family: types 1 and 2 left out.
        {"memory logger, profiles on", 14, 0, 0, false, 0, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // The family answers none for entry 0 only when the setup area switches profiles off.
        {"memory logger, profiles off, entry 0", 14, 0, 0, true, 0, {4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"memory logger, profiles off, entry 1", 14, 0, 0, true, 1, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"quarter-hour logger", 1, 0, 0, false, 2, {1, 2, 3, 4, 5, 6, 7}},
        {"hourly logger, hourly profiles on",
         56,
         Img::kSetupFlagHourlyProfiles,
         0,
         false,
         2,
         {1, 2, 3, 4, 5, 6, 7}},
        {"hourly logger, no profiles", 56, 0, Img::kSetupFlagHourlyProfiles, false, 2, {4, 5, 6, 7}},
        {"hourly logger, pairs and type 10",
         56,
         Img::kSetupFlagChannelPairs | Img::kSetupFlagAlarmType10,
         Img::kSetupFlagHourlyProfiles,
         false,
         2,
         {4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        model_.ApplyLoggerType(k.loggerType, 0);
        std::uint8_t& flags = model_.Image().block[Img::kSetupFlags];
        // The layout marker is set only for cases that switch on channel pairs.
        if (k.setFlags & Img::kSetupFlagChannelPairs) model_.Image().block[Img::kLayoutMarker] = 21;
        // Switched-on flags are applied first, then switched-off flags clear their bits.
        flags = static_cast<std::uint8_t>((flags | k.setFlags) & ~k.clearFlags);
        // For the profiles-off cases, the setup area is written before the dialog opens.
        if (k.eightPointOff) {
            model_.Image().SetupArea()[10] = 3;
            model_.Image().SetupArea()[11] = 0;
        }
        // Type 5 appears in every case's list, so it must be the selected item.
        model_.SetAlarmType(k.entry, 5);
        Dlg dlg(k.entry, model_);
        FakeDialogView view = Open(dlg);
        EXPECT_EQ(Data(view, Dlg::kTypeCombo), k.types);
        EXPECT_EQ(SelectedData(view, Dlg::kTypeCombo), 5);
        EXPECT_EQ(view.GetItemText(Dlg::kTypeCombo, 0), "type " + std::to_string(k.types[0]));
        // The first item carries image 59.
        EXPECT_EQ(view.At(Dlg::kTypeCombo).items[0].image, 59);
    }
}

TEST_F(AlarmEntryDialogTest, InitialControlsOfAnEntry) {
    PairLogger();
    ASSERT_TRUE(model_.SetTelephoneNumber(2, "0123456"));
    model_.SetAlarmEnabled(4, 1);
    model_.SetAlarmType(4, 6);
    model_.SetAlarmChannel(4, 1, CAlarmConfig::kNarrowMode);
    model_.SetAlarmTelephone(4, 2);
    model_.SetAlarmPersistence(4, 31);
    model_.SetAlarmOutOf(4, 1);
    model_.SetChannelOption(4, 0);
    Dlg dlg(4, model_);
    FakeDialogView view = Open(dlg);

    EXPECT_EQ(view.caption, "Alarm entry");
    // Entry index 4 is shown one-based in two digits.
    EXPECT_EQ(view.GetText(Dlg::kGroup), "Alarm 05");
    EXPECT_TRUE(view.GetCheck(Dlg::kEnabledCheck));
    EXPECT_EQ(SelectedData(view, Dlg::kChannelCombo), 1);
    ASSERT_EQ(view.GetItemCount(Dlg::kTelephoneCombo), 16);
    // Telephone items show the one-based index, two spaces and dashes, and the number in quotes;
    // an unset number shows as ''.
    EXPECT_EQ(view.GetItemText(Dlg::kTelephoneCombo, 2), "03  -  '0123456'");
    EXPECT_EQ(view.GetItemText(Dlg::kTelephoneCombo, 0), "01  -  ''");
    EXPECT_EQ(view.GetSelection(Dlg::kTelephoneCombo), 2);
    // Persistence items run 1 to 31, so the value is index + 1, and 31 sits at index 30.
    ASSERT_EQ(view.GetItemCount(Dlg::kPersistenceCombo), 31);
    EXPECT_EQ(view.GetItemText(Dlg::kPersistenceCombo, 30), "31");
    EXPECT_EQ(view.GetSelection(Dlg::kPersistenceCombo), 30);
    EXPECT_EQ(view.GetSelection(Dlg::kOutOfCombo), 0);
    // The option is shown with "off" chosen; a single-channel type hides the pair controls.
    EXPECT_TRUE(view.IsShown(Dlg::kOptionCombo));
    EXPECT_EQ(view.GetItemText(Dlg::kOptionCombo, 1), "Option off");
    // Item 0 stands for option on and item 1 for off, so option 0 selects item 1.
    EXPECT_EQ(view.GetSelection(Dlg::kOptionCombo), 1);
    for (int c : {Dlg::kSecondChannelCombo, Dlg::kDifferentialLabel, Dlg::kDifferentialEdit, Dlg::kUnitLabel})
        EXPECT_FALSE(view.IsShown(c)) << c;
    EXPECT_TRUE(view.IsShown(Dlg::kTelephoneCombo));
}

TEST_F(AlarmEntryDialogTest, MemoryLoggerHidesTelephoneAndOption) {
    MemoryLogger();
    Dlg dlg(0, model_);
    FakeDialogView view = Open(dlg);
    EXPECT_FALSE(view.IsShown(Dlg::kTelephoneCombo));
    EXPECT_FALSE(view.IsShown(Dlg::kTelephoneLabel));
    EXPECT_FALSE(view.IsShown(Dlg::kOptionCombo));
}

TEST_F(AlarmEntryDialogTest, PairTypeShowsSecondChannelAndDifferential) {
    PairLogger();
    model_.SetAlarmType(3, 6);
    Dlg dlg(3, model_);
    FakeDialogView view = Open(dlg);
    const int pairControls[] = {Dlg::kSecondChannelCombo, Dlg::kDifferentialLabel, Dlg::kDifferentialEdit,
                                Dlg::kUnitLabel};
    // Choosing a type writes the dialog's own copy at once and shows the pair controls for a
    // two-channel type.
    ChooseData(dlg, view, Dlg::kTypeCombo, 8);
    EXPECT_EQ(dlg.OwnModel().GetAlarmType(3), 8);
    for (int c : pairControls) EXPECT_TRUE(view.IsShown(c)) << c;
    // The level is shown with six decimal places.
    EXPECT_EQ(view.GetText(Dlg::kDifferentialEdit), "0.000000");
    ChooseData(dlg, view, Dlg::kTypeCombo, 6);
    for (int c : pairControls) EXPECT_FALSE(view.IsShown(c)) << c;
    EXPECT_EQ(model_.GetAlarmType(3), 6) << "the editor's model waits for OK";
}

TEST_F(AlarmEntryDialogTest, ChannelsThatCannotAlarmAreLeftOut) {
    // A four-channel logger with a valid image: channel 2 has no alarmable sensor.
    model_.ApplyLoggerType(56, 0);
    // The image is marked valid so the channel types written below are read.
    model_.Image().valid = 1;
    for (int ch = 0; ch < 4; ++ch)
        model_.Image().block[CSetupLayout::kChannelTypeOffset + ch] = ch == 2 ? 4 : 1;
    ASSERT_EQ(model_.CanChannelAlarm(2), 0);
    model_.SetAlarmChannel(7, 2, 0);
    Dlg dlg(7, model_);
    FakeDialogView view = Open(dlg);
    EXPECT_EQ(Data(view, Dlg::kChannelCombo), (std::vector<int>{0, 1, 3}));
    // The list's third item is channel index 3, shown one-based through "Channel %d".
    EXPECT_EQ(view.GetItemText(Dlg::kChannelCombo, 2), "Channel 4");
    EXPECT_EQ(view.GetSelection(Dlg::kChannelCombo), 0) << "the first listed channel is shown";
    EXPECT_EQ(dlg.OwnModel().GetAlarmChannel(7, 0), 2) << "the entry keeps its channel until one is chosen";
    // Item 2 carries channel 3, which is what the own copy takes.
    Choose(dlg, view, Dlg::kChannelCombo, 2);
    EXPECT_EQ(dlg.OwnModel().GetAlarmChannel(7, 0), 3);
}

TEST_F(AlarmEntryDialogTest, ControlsWriteTheOwnCopy) {
    PairLogger();
    Dlg dlg(1, model_);
    FakeDialogView view = Open(dlg);
    view.SetCheck(Dlg::kEnabledCheck, true);
    dlg.OnCommand(view, Dlg::kEnabledCheck, vt::ControlEvent::Clicked);
    // The telephone item index is the telephone index, while persistence and out-of items are
    // value − 1: item 0 → 1 and item 30 → 31.
    Choose(dlg, view, Dlg::kTelephoneCombo, 9);
    Choose(dlg, view, Dlg::kPersistenceCombo, 0);
    Choose(dlg, view, Dlg::kOutOfCombo, 30);
    const CAlarmConfig& own = dlg.OwnModel();
    EXPECT_EQ(own.IsAlarmEnabled(1), 1);
    // The cast is needed because GetAlarmTelephone cannot be called on a const model.
    EXPECT_EQ(const_cast<CAlarmConfig&>(own).GetAlarmTelephone(1), 9);
    EXPECT_EQ(own.GetAlarmPersistence(1), 1);
    EXPECT_EQ(own.GetAlarmOutOf(1), 31);
    // The editor's model is untouched until OK.
    EXPECT_EQ(model_.IsAlarmEnabled(1), 0);
}

TEST_F(AlarmEntryDialogTest, DifferentialLevelTakenOnlyBelowTheLimit) {
    // Typed key by key: nothing is taken while typing. The level is taken when the edit loses
    // the focus, or by OK when Enter fires it first.
    struct Case {
        const char* typed;
        float stored;  // 7.5 stands for "left as it was"
    };
    // 999998 is taken while 999999 is not. Overlarge, unparsable and out-of-float-range texts all
    // leave 7.5.
    const Case cases[] = {
        {"12.25", 12.25f},     {"-3.5", -3.5f},
        {"999998", 999998.0f}, {"999999", 7.5f},
        {"1e9", 7.5f},         {"abc", 7.5f},
        {"-1e39", 7.5f},       {"-400000000000000000000000000000000000000", 7.5f},
    };
    PairLogger();
    model_.SetAlarmType(0, 8);
    model_.SetAlarmChannel(0, 0, CAlarmConfig::kNarrowMode);
    model_.SetAlarmSecondChannel(0, 1);
    for (const Case& k : cases) {
        // Each text is tried once with focus lost and once with OK fired by Enter.
        for (const bool enter : {false, true}) {
            SCOPED_TRACE(std::string(k.typed) + (enter ? ", Enter" : ", focus lost"));
            // Reset each pass, because an OK pass copies the level into the model.
            model_.SetDifferentialLevelDisplay(0, 0, 7.5f);
            Dlg dlg(0, model_);
            FakeDialogView view = Open(dlg);
            EXPECT_EQ(view.GetText(Dlg::kDifferentialEdit), "7.500000");
            const std::string typed = k.typed;
            // Types one more key each time and sends TextChanged, checking the level is still
            // unchanged after every key.
            for (std::size_t n = 1; n <= typed.size(); ++n) {
                view.Type(Dlg::kDifferentialEdit, typed.substr(0, n));
                dlg.OnCommand(view, Dlg::kDifferentialEdit, vt::ControlEvent::TextChanged);
                ASSERT_FLOAT_EQ(*const_cast<CAlarmConfig&>(dlg.OwnModel()).GetDifferentialLevel(0), 7.5f)
                    << "after " << n << " keys";
            }
            if (enter) {
                dlg.OnOK(view);
                EXPECT_EQ(view.Ended(), vt::kIdOk);
                EXPECT_FLOAT_EQ(*model_.GetDifferentialLevel(0), k.stored);
            } else {
                dlg.OnCommand(view, Dlg::kDifferentialEdit, vt::ControlEvent::FocusLost);
                EXPECT_FLOAT_EQ(*const_cast<CAlarmConfig&>(dlg.OwnModel()).GetDifferentialLevel(0), k.stored);
            }
            EXPECT_EQ(view.GetText(Dlg::kDifferentialEdit), k.typed) << "the typed text stays";
        }
    }
    // Left as shown (rounded to six places), the edit does not replace the level.
    model_.SetDifferentialLevelDisplay(0, 0, 1.0f / 3.0f);
    Dlg dlg(0, model_);
    FakeDialogView view = Open(dlg);
    dlg.OnCommand(view, Dlg::kDifferentialEdit, vt::ControlEvent::FocusLost);
    dlg.OnOK(view);
    // Exact equality, because the shown text "0.333333" was not read back into the level.
    EXPECT_EQ(*model_.GetDifferentialLevel(0), 1.0f / 3.0f);
}

TEST_F(AlarmEntryDialogTest, UnitsOfTheTwoChannelsAreComparedAsCopies) {
    // The model answers every channel label in one buffer: comparing the two answers without
    // copying the first would always find them equal.
    PairLogger();
    Units(0, "m");
    Units(1, "bar");
    Units(2, "m");
    model_.SetAlarmType(0, 8);
    model_.SetAlarmChannel(0, 0, CAlarmConfig::kNarrowMode);
    model_.SetAlarmSecondChannel(0, 2);
    Dlg dlg(0, model_);
    FakeDialogView view = Open(dlg);
    // The label names the shared unit when both channels use "m".
    const std::string sameUnits = view.GetText(Dlg::kUnitLabel);
    EXPECT_NE(sameUnits, "Units differ");
    EXPECT_NE(sameUnits.find("m"), std::string::npos);
    // Channel 1 uses "bar", so the units now differ.
    ChooseData(dlg, view, Dlg::kSecondChannelCombo, 1);
    EXPECT_EQ(view.GetText(Dlg::kUnitLabel), "Units differ");

    dlg.OnOK(view);
    EXPECT_FALSE(view.Ended().has_value()) << "the dialog stays open";
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text, "Units differ");
    // A refused OK leaves the editor's model as it was.
    EXPECT_EQ(model_.GetAlarmSecondChannel(0), 2) << "nothing copied";
}

TEST_F(AlarmEntryDialogTest, SameChannelTwiceIsRefused) {
    PairLogger();
    model_.SetAlarmType(0, 9);
    model_.SetAlarmChannel(0, 1, CAlarmConfig::kNarrowMode);
    model_.SetAlarmSecondChannel(0, 1);
    Dlg dlg(0, model_);
    FakeDialogView view = Open(dlg);
    // Type 9 with channel 1 chosen twice is refused at OK.
    dlg.OnOK(view);
    EXPECT_FALSE(view.Ended().has_value());
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text, "Same channel twice");
}

TEST_F(AlarmEntryDialogTest, OkCopiesBackAndRefreshesTheEditorsRow) {
    PairLogger();
    model_.SetChannelOption(5, 0);
    std::vector<int> refreshed;
    // The callback receives the row to redraw after OK copies back.
    Dlg dlg(5, model_, nullptr, [&](int row) { refreshed.push_back(row); });
    FakeDialogView view = Open(dlg);
    // Item 11 stands for persistence 12.
    Choose(dlg, view, Dlg::kPersistenceCombo, 11);
    // Item 0 is option on; the own copy still holds 0 until OK reads the combo.
    Choose(dlg, view, Dlg::kOptionCombo, 0);
    EXPECT_EQ(dlg.OwnModel().GetChannelOption(5), 0) << "the option is taken on OK";
    dlg.OnOK(view);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    EXPECT_EQ(model_.GetAlarmPersistence(5), 12);
    EXPECT_EQ(model_.GetChannelOption(5), 1);
    // The row is refreshed exactly once, and it is this entry's row.
    EXPECT_EQ(refreshed, std::vector<int>{5});
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(AlarmEntryDialogTest, CancelLeavesTheEditorsModel) {
    PairLogger();
    // A copy of the entry taken before editing, compared byte by byte after Cancel.
    const AlarmEntry before = *model_.GetAlarmEntry(2);
    Dlg dlg(2, model_);
    FakeDialogView view = Open(dlg);
    Choose(dlg, view, Dlg::kOutOfCombo, 20);
    ChooseData(dlg, view, Dlg::kTypeCombo, 9);
    dlg.OnCancel(view);
    EXPECT_EQ(view.Ended(), vt::kIdCancel);
    EXPECT_EQ(model_.GetAlarmEntry(2)->bytes, before.bytes);
}

}  // namespace
