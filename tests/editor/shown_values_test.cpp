// The editor's pages show each scaled value as the logger will hold it after the upload: a value
// typed between two of the logger's steps shows as its step once the field is left (or OK taken
// with Enter), is stored so, and a value the page shows again stays in its step; a value of the
// model between two steps shows as the step the upload writes. Levels and rates in the level
// dialog and the levels page, the differential level in the entry dialog, profile cells of each
// family, typed and pasted.
#include "editor/shown_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/alarm_entry_dialog.h"
#include "editor/alarm_flows.h"
#include "editor/alarm_levels.h"
#include "editor/profile_pages.h"
#include "logger/alarm_config.h"
#include "logger/setup_layout.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/ui_services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/fake_profile_grid.h"
#include "support/scratch_folder.h"

namespace {

using editor::CShownValues;
using vt_test::FakeDialogView;
using K = HeldValueKind;

std::string F(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

const CShownValues kSerial([] {
    return std::optional<UploadEncoding>(UploadEncoding{UploadRoad::Serial, 0});
});

class ShownValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {
            {321, "Channel %d"}, {548, "must lie between %3$g and %2$g"},
            {898, "Upper"},      {899, "Lower"},
            {900, "Night"},      {1037, "Rate"}};
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        g_wordTable = &words_;
        Logger(56);
    }
    void TearDown() override { g_wordTable = nullptr; }

    // A logger of `type`, read from the logger, whose channels hold steps of 0.1 (pairs on for
    // the types that have them).
    void Logger(std::uint8_t type) {
        model_.ApplyLoggerType(type, 0);
        LoggerInfoImage& image = model_.Image();
        image.valid = 1;
        image.block[LoggerInfoImage::kLayoutMarker] = 21;
        SetChannelPairsFlag(1, type, &image);
        for (int ch = 0; ch < 4; ++ch) {
            image.block[CSetupLayout::kChannelTypeOffset + ch] = 1;
            ChannelRecord* r = model_.Channels().Record(ch);
            ASSERT_NE(r, nullptr);
            SetDefaultChannelRecord(r->Span(), 2);
        }
    }
    template <class Logic>
    FakeDialogView Open(Logic& logic, const char* xrc) {
        FakeDialogView view = FakeDialogView::FromTemplate(xrc);
        vt::InitialiseDialog(logic, view, g_wordTable);
        return view;
    }
    std::int16_t RawOf(int channel, float engineering) {
        std::int16_t raw = 0;
        EXPECT_EQ(model_.EncodeValue(channel, engineering, &raw), 1);
        return raw;
    }

    CWordTable words_;
    CAlarmConfig model_;
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

// Each edit of the level dialog: what it shows once left, and what OK then stores.
TEST_F(ShownValuesTest, LevelEditsShowTheLoggersStepOnceLeftAndOkStoresIt) {
    struct Case {
        const char* legend;
        int edit;
        const char* typed;
        const char* shown;  // once the edit is left
        std::int16_t raw;   // what the upload writes of the value stored
    };
    const Case cases[] = {
        {"an upper level between two steps", CAlarmLevelDlg::kUpperEdit, "7.75", "7.700000", 77},
        {"a lower level cut toward zero", CAlarmLevelDlg::kLowerEdit, "-7.75", "-7.700000", -77},
        {"a level on a step keeps its text", CAlarmLevelDlg::kNightEdit, "7.7", "7.7", 77},
        {"a rate of change", CAlarmLevelDlg::kRateEdit, "0.37", "0.300000", 3},
        {"a level beyond the logger's range stays as typed", CAlarmLevelDlg::kUpperEdit, "5000", "5000", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        *model_.GetAlarmLevels(1) = {};
        *model_.GetRateOfChange(1) = 0.0f;
        CAlarmLevelDlg dlg(model_, 1, {}, kSerial);
        FakeDialogView view = Open(dlg, "level_dlg.xrc");
        view.Type(k.edit, k.typed);
        dlg.OnCommand(view, k.edit, vt::ControlEvent::FocusLost);
        EXPECT_EQ(view.GetText(k.edit), k.shown);
        dlg.OnCommand(view, k.edit, vt::ControlEvent::FocusLost);  // left again, unchanged
        EXPECT_EQ(view.GetText(k.edit), k.shown);
        dlg.OnOK(view);
        ASSERT_EQ(view.Ended(), vt::kIdOk);
        if (k.raw == 0) continue;
        const std::int16_t* raw = model_.EncodeAlarmLevels(1);
        ASSERT_NE(raw, nullptr);
        const int word = k.edit == CAlarmLevelDlg::kUpperEdit   ? 0
                         : k.edit == CAlarmLevelDlg::kLowerEdit ? 1
                         : k.edit == CAlarmLevelDlg::kNightEdit ? 2
                                                                : 3;
        EXPECT_EQ(raw[word], k.raw);
    }
    EXPECT_TRUE(ui_.Boxes().empty());
}

// Enter fires OK before the edit is left: OK stores the step, and the page shows it.
TEST_F(ShownValuesTest, OkTakenWithEnterStoresTheStepAndThePageShowsIt) {
    *model_.GetAlarmLevels(0) = {7.75f, 1.25f, 2.0f};  // between steps, e.g. from another logger
    CAlarmLevelsPage page(model_, {}, kSerial);
    FakeDialogView list = Open(page, "levels_page.xrc");
    EXPECT_EQ(list.GetItemColumnText(CAlarmLevelsPage::kList, 0, 1), "7.700000");
    EXPECT_EQ(list.GetItemColumnText(CAlarmLevelsPage::kList, 0, 2), "1.200000");

    CAlarmLevelDlg dlg(
        model_, 0, [&] { page.FillList(list); }, kSerial);
    FakeDialogView view = Open(dlg, "level_dlg.xrc");
    EXPECT_EQ(view.GetText(CAlarmLevelDlg::kUpperEdit), "7.700000") << "the dialog opens on the steps";
    view.Type(CAlarmLevelDlg::kLowerEdit, "3.39");
    dlg.OnOK(view);
    ASSERT_EQ(view.Ended(), vt::kIdOk);
    EXPECT_EQ(list.GetItemColumnText(CAlarmLevelsPage::kList, 0, 2), "3.300000");
    const std::int16_t* raw = model_.EncodeAlarmLevels(0);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw[0], 77);
    EXPECT_EQ(raw[1], 33);

    CAlarmLevelsPage unknown(model_);
    *model_.GetAlarmLevels(0) = {7.75f, 1.25f, 2.0f};
    FakeDialogView asIs = Open(unknown, "levels_page.xrc");
    EXPECT_EQ(asIs.GetItemColumnText(CAlarmLevelsPage::kList, 0, 1), "7.750000")
        << "without an upload to hold them for, values show as they are";
}

// Six places of a value shown in units of its own, read back, may lie a float step below its
// step: a field left as it shows keeps its value, so OK writes the step shown, not the one below.
TEST_F(ShownValuesTest, AFieldLeftAsShownKeepsItsStep) {
    ChannelRecord* r = model_.Channels().Record(1);
    vt::le::PutF32(r->bytes, ChannelRecord::scale, 0.01f);
    vt::le::PutF32(r->bytes, ChannelRecord::scaleOffset, -3.0f);
    ChannelUnits feet = ChannelUnits::Engineering();
    feet.SetFactor(3.28084f);
    feet.SetOffset(12.5f);
    model_.SetChannelUnits(1, feet);
    const auto rawOfDisplay = [&](float display) { return RawOf(1, model_.FromDisplayUnits(1, display)); };
    // A text typed whose step, shown to six places and read back, falls into the step below.
    std::string typed;
    std::int16_t want = 0;
    for (int i = -2000; i < 2000 && typed.empty(); ++i) {
        const std::string text = F(model_.ToDisplayUnits(1, static_cast<float>(i) * 0.0137f));
        const float held = *model_.HeldDisplayValue(1, K::Level, std::stof(text), {UploadRoad::Serial, 0});
        if (rawOfDisplay(std::stof(F(held))) != rawOfDisplay(held)) {
            typed = text;
            want = rawOfDisplay(held);
        }
    }
    ASSERT_FALSE(typed.empty()) << "no value whose six places fall below its step";

    CAlarmLevelDlg dlg(model_, 1, {}, kSerial);
    FakeDialogView view = Open(dlg, "level_dlg.xrc");
    view.Type(CAlarmLevelDlg::kUpperEdit, typed);
    dlg.OnCommand(view, CAlarmLevelDlg::kUpperEdit, vt::ControlEvent::FocusLost);
    dlg.OnCommand(view, CAlarmLevelDlg::kUpperEdit, vt::ControlEvent::FocusLost);
    dlg.OnOK(view);
    ASSERT_EQ(view.Ended(), vt::kIdOk);
    EXPECT_EQ(RawOf(1, model_.GetAlarmLevels(1)->upper), want)
        << "OK wrote another step than the field showed";
}

// The differential level of a two-channel entry, left or taken by OK.
TEST_F(ShownValuesTest, TheDifferentialLevelShowsItsStep) {
    model_.SetAlarmType(0, 8);
    model_.SetAlarmChannel(0, 0, CAlarmConfig::kNarrowMode);
    model_.SetAlarmSecondChannel(0, 1);
    *model_.GetDifferentialLevel(0) = 2.25f;
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left" : "taken by OK");
        CAlarmEntryDlg dlg(0, model_, nullptr, {}, kSerial);
        FakeDialogView view = Open(dlg, "alarm_entry_dlg.xrc");
        EXPECT_EQ(view.GetText(CAlarmEntryDlg::kDifferentialEdit), "2.200000");
        view.Type(CAlarmEntryDlg::kDifferentialEdit, "12.34");
        if (leave) {
            dlg.OnCommand(view, CAlarmEntryDlg::kDifferentialEdit, vt::ControlEvent::FocusLost);
            EXPECT_EQ(view.GetText(CAlarmEntryDlg::kDifferentialEdit), "12.300000");
        }
        dlg.OnOK(view);
        ASSERT_EQ(view.Ended(), vt::kIdOk);
        const std::int16_t* raw = model_.EncodeDifferentialLevel(0, 0);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(*raw, 123);
        *model_.GetDifferentialLevel(0) = 2.25f;
    }
}

// A profile page of each family: a cell typed, a column pasted (one cell left as it shows), and a
// model value between steps.
TEST_F(ShownValuesTest, ProfileCellsShowTheLoggersSteps) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        int column;           // the grid column of the curve edited: the profile or the upper band
        const char* shown;    // of "7.75" typed
        float stored;         // what the model keeps of it
        const char* pasted;   // of "-0.55" pasted
        const char* between;  // of 1.2345679 in the model
    };
    const Case cases[] = {
        {"quarter-hour", 3, 3, "7.700000", 7.7f, "-0.500000", "1.200000"},
        {"hourly", 56, 2, "7.700000", 7.7f, "-0.500000", "1.200000"},
        {"eight-point floats", 14, 2, "7.75", 7.75f, "-0.55", "1.234568"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        Logger(k.type);
        float* curve = k.column == 3  ? model_.GetQuarterHourProfilesRaw(0)->Curve(0)
                       : k.type == 14 ? model_.GetEightPointProfilesRaw(0)->Band(0, 1)
                                      : model_.GetHourlyProfilesRaw(0)->Band(0, 1);
        curve[2] = 1.23456789f;  // between steps, as an import leaves it
        vt_test::FakeParts parts;
        std::unique_ptr<editor::CProfilePage> page = editor::CreateProfilePage(model_, nullptr);
        ASSERT_NE(page, nullptr);
        page->SetShownValues(kSerial);
        page->AttachParts(&parts);
        FakeDialogView view = Open(*page, "profile_page.xrc");
        ASSERT_EQ(page->Channel(), 0);
        EXPECT_EQ(parts.grid.GetItemText(3, k.column), k.between) << "a model value shows as its step";

        parts.grid.SetItemText(2, k.column,
                               "7.75");  // the grid keeps what was typed unless the page shows more
        ASSERT_TRUE(page->OnCellTextEdited(2, k.column, "7.75"));
        EXPECT_EQ(parts.grid.GetItemText(2, k.column), k.shown);
        EXPECT_FLOAT_EQ(curve[1], k.stored);

        // A paste: row 3 as it shows, rows 4 and 5 typed, row 6 no number.
        parts.grid.SetItemText(4, k.column, "-0.55");
        parts.grid.SetItemText(5, k.column, "3.3");
        parts.grid.SetItemText(6, k.column, "x");
        page->OnGridPasted();
        EXPECT_EQ(curve[2], 1.23456789f) << "a cell left as it shows keeps its value";
        EXPECT_EQ(parts.grid.GetItemText(3, k.column), k.between);
        EXPECT_EQ(parts.grid.GetItemText(4, k.column), k.pasted);
        EXPECT_EQ(parts.grid.GetItemText(5, k.column), "3.3");
        EXPECT_EQ(parts.grid.GetItemText(6, k.column), "0.000000") << "no number: the value shown comes back";
    }
}

// The road the editor holds values for is the one the upload flow takes with the session's link.
TEST(UploadEncodingOfTheSession, FollowsTheLinkAndTheRemoteRoadsRate) {
    struct Case {
        const char* legend;
        std::uint8_t connection;
        std::uint8_t type;
        std::optional<UploadEncoding> encoding;
    };
    const Case cases[] = {
        {"cable", kConnectionCable, 56, UploadEncoding{UploadRoad::Serial, 0}},
        {"telephone modem", kConnectionTelephone, 3, UploadEncoding{UploadRoad::Serial, 0}},
        {"SMS, the rate proposed", kConnectionSms, 12, UploadEncoding{UploadRoad::Sms, 900}},
        {"internet, the rate proposed", kConnectionInternet, 84,
         UploadEncoding{UploadRoad::CommandFile, 900}},
        {"SMS to a memory logger", kConnectionSms, 14, UploadEncoding{UploadRoad::Sms, 900}},
        {"internet to a memory logger", kConnectionInternet, 15,
         UploadEncoding{UploadRoad::CommandFile, 900}},
        {"SMS to a logger without remote programming", kConnectionSms, 3, std::nullopt},
    };
    vt_test::ScratchFolder data;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        CAlarmConfig model;
        model.ApplyLoggerType(k.type, 0);
        model.SetSite("Z1", "Zone", "L7", "Site");
        SessionRecord session{};
        session.connectionType = k.connection;
        session.loggerType = k.type;
        EXPECT_EQ(editor::UploadEncodingOf(session, model, data.Path().string()), k.encoding);
    }
}

}  // namespace
