// The profile import from logged data against fake views built from its templates: the
// viewer's selection, the viewer started with its arguments, the start moved to midnight, the
// day types filled, the offsets dialog for the banded families, and an import that finds
// nothing reported as a failure with the profiles untouched.
#include "editor/profile_import_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/profile_import_offsets_dialog.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "logger/site_data_writer.h"
#include "logger/stored_alarm_config.h"
#include "platform/le_bytes.h"
#include "suite/record_fixtures.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::FakeDialogView;

constexpr std::int64_t kMidnight = 1'704'067'200;  // 2024-01-01 00:00, a Monday
// Seconds in a day: the step NextMidnight rounds up to, and the offset used to move a start by
// whole days.
constexpr std::int64_t kDay = 86400;
// The data set's file name. The damaged-file case also reads the ".01D" file that shares its stem.
constexpr const char* kDataFile = "A0001001.01H";

// Records each start's arguments and folder and reports success, so the viewer button can be
// checked without running any program.
class RecordingStarter final : public vt::IProcessStarter {
public:
    bool Start(const std::vector<std::string>& arguments, const std::string& folder) override {
        starts.push_back({arguments, folder});
        return true;
    }
    struct Call {
        std::vector<std::string> arguments;
        std::string folder;
    };
    std::vector<Call> starts;
};

// Day d of the series holds 1000 x (d + 1) + the quarter hour of the day, so every imported
// point tells which day and time it came from.
std::vector<float> DaySeries(int days) {
    // Each day has 96 quarter-hour values, which matches the 900-second interval WriteSiteValues
    // writes. For example, day index 1 at quarter 10 holds 2010.
    std::vector<float> v;
    for (int d = 0; d < days; ++d)
        for (int q = 0; q < 96; ++q) v.push_back(1000.0f * static_cast<float>(d + 1) + static_cast<float>(q));
    return v;
}

// The fixture builds a word table of day names, number formats, band prefixes and the dialog's
// messages, and installs it globally. It then routes every dialog run through the UI services to
// RunOffsets.
class ProfileImportDialogTest : public rectest::FolderTest {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, kOwnWordList.first + kOwnWordList.count);
        const std::pair<int, const char*> words[] = {
            {308, "Monday"},
            {309, "Tuesday"},
            {310, "Wednesday"},
            {311, "Thursday"},
            {312, "Friday"},
            {313, "Saturday"},
            {314, "Sunday"},
            {854, "%d days"},
            {548, "Enter a value from %f to %f."},
            {1006, "Upper Profile ( + )"},
            {1007, "Lower Profile ( - )"},
            {CDataProfileImportDlg::kUnreadableDataWord,
             "The logged data could not be read: nothing was imported."},
            {CDataProfileImportDlg::kNothingImportedWord,
             "No logged values lie in the chosen days: nothing was imported."},
            {CDataProfileImportDlg::kNoViewerWord, "This suite has no data viewer."}};
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        g_wordTable = &words_;
        // Any dialog the import opens lands here. RunOffsets fails the test when it is not the
        // offsets dialog.
        ui_.SetDialogHandler([this](void*, vt::CDialogLogic& logic) { return RunOffsets(logic); });
    }
    void TearDown() override { g_wordTable = nullptr; }

    std::unique_ptr<CAlarmConfig> Model(int type) {
        auto m = std::make_unique<CAlarmConfig>();
        m->ApplyLoggerType(type, 0);
        // Site "AB12" / "007" is also the folder WriteSiteValues fills, so the model's import
        // looks in that folder for the data set.
        m->SetSite("AB12", nullptr, "007", nullptr);
        return m;
    }
    // The site's data set: quarter-hour values from midnight of `firstDay` on.
    void WriteSiteData(std::int64_t firstDay, int days) { WriteSiteValues(firstDay, DaySeries(days)); }
    void WriteSiteValues(std::int64_t firstDay, const std::vector<float>& values) {
        std::string folder;
        // The site folder is built under the scratch folder, the same place the dialog is later
        // told to look through SetDataFolder.
        BuildSiteFolderPath("AB12", "007", nullptr, folder, Data());
        std::filesystem::create_directories(folder);
        vt_test::SiteDataSpec spec;
        spec.startOfLogging = firstDay;
        spec.intervalSeconds = 900;
        spec.storageCode = 113;
        spec.series = vt_test::FloatSeries(values);
        // This ASSERT returns only from this helper, so the calling test carries on even when the
        // write fails.
        ASSERT_TRUE(vt_test::WriteSiteDataSet(folder + "/" + kDataFile, spec));
    }
    // "profile.exp" as the viewer leaves it.
    void WriteSelection(const std::string& identity, const std::string& file, std::int32_t start) {
        // The 40-byte selection holds the identity at 0 and the file name at 8. Both are
        // zero-padded and cut at 8 and 12 bytes, so "A0001001.01HZZ" is stored as "A0001001.01H".
        // The start time is stored at 28, followed by 11 and 22.
        std::vector<std::uint8_t> b(40, 0);
        std::memcpy(b.data(), identity.data(), std::min<std::size_t>(identity.size(), 8));
        std::memcpy(b.data() + 8, file.data(), std::min<std::size_t>(file.size(), 12));
        vt::le::PutI32(b, 28, start);
        vt::le::PutI32(b, 32, 11);
        vt::le::PutI32(b, 36, 22);
        vt_test::WriteFile(dir_.File("profile.exp"), b);
    }
    const char* Data() const { return data_.c_str(); }

    FakeDialogView Open(CDataProfileImportDlg& dlg) {
        // The data folder and the viewer starter are set before InitialiseDialog, which already
        // reads the viewer's selection (see the initialisation test).
        dlg.SetDataFolder(Data());
        dlg.SetViewerStarter(starter_, dir_.Path().string());
        FakeDialogView view = FakeDialogView::FromTemplate("profile_import_dlg.xrc");
        vt::InitialiseDialog(dlg, view, g_wordTable);
        return view;
    }
    // Chooses the data set, the first day type and the number of days, then presses OK.
    void Import(CDataProfileImportDlg& dlg, FakeDialogView& view, int firstDay, int days) {
        view.SetSelection(CDataProfileImportDlg::kFirstDayList, firstDay);
        // The length list starts at "1 days", so a length of days sits at index days - 1.
        view.SetSelection(CDataProfileImportDlg::kLengthList, days - 1);
        dlg.OnOK(view);
    }

    // The offsets dialog as the user works it: `offsetsStep` runs in its view, then OK or Cancel.
    int RunOffsets(vt::CDialogLogic& logic) {
        auto* offsets = dynamic_cast<CProfileOffsetsDlg*>(&logic);
        EXPECT_NE(offsets, nullptr);
        // Returning cancel here keeps the import from being stuck waiting on a dialog it never
        // shows.
        if (offsets == nullptr) return vt::kIdCancel;
        FakeDialogView view = FakeDialogView::FromTemplate("profile_offsets_dlg.xrc");
        vt::InitialiseDialog(*offsets, view, g_wordTable);
        // The summary is read before offsetsStep_ runs, so it shows what the dialog computed on
        // opening: data minimum, data maximum, lower result of the minimum, upper result of the
        // maximum, and the fixed lower offset.
        shownSummary_ = {view.GetText(CProfileOffsetsDlg::kActualMinText),
                         view.GetText(CProfileOffsetsDlg::kActualMaxText),
                         view.GetText(CProfileOffsetsDlg::kLowerMinText),
                         view.GetText(CProfileOffsetsDlg::kUpperMaxText),
                         view.GetText(CProfileOffsetsDlg::kLowerFixedEdit)};
        if (offsetsStep_) offsetsStep_(*offsets, view);
        // Without OnOK the dialog's offsets are never applied, so this models a user who cancels.
        if (!offsetsAccept_) return vt::kIdCancel;
        offsets->OnOK(view);
        return view.Ended().value_or(vt::kIdCancel);
    }

    CWordTable words_;
    vt::FakeUiServices ui_;
    vt::ScopedServices uiServices_{nullptr, nullptr, &ui_};
    RecordingStarter starter_;
    // Initialised from the base fixture's dir_, so the data sets and profile.exp share one scratch
    // folder.
    std::string data_ = dir_.Path().string();
    std::vector<std::string> shownSummary_;
    std::function<void(CProfileOffsetsDlg&, FakeDialogView&)> offsetsStep_;
    bool offsetsAccept_ = true;
};

// Every case is rounded up to a whole multiple of kDay. An exact midnight stays, one second past
// it moves a full day on, and -3600 rounds up to 0.
TEST(ProfileImportStart, MovesUpToTheNextMidnightUnlessItIsOne) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {kMidnight, kMidnight},
        {kMidnight + 8 * 3600 + 1800, kMidnight + kDay},
        {kMidnight + 1, kMidnight + kDay},
        {kMidnight - 1, kMidnight},
        {0, 0},
        {-3600, 0},
        {-kDay, -kDay},
    };
    for (auto [in, out] : cases) EXPECT_EQ(NextMidnight(in), out) << in;
}

// The selection is written before the dialog opens, so initialisation already shows it. Both lists
// hold seven entries, each with its first entry selected.
TEST_F(ProfileImportDialogTest, InitialisationFillsTheListsAndTakesTheViewerSelection) {
    WriteSelection("AB12007X", "A0001001.01HZZ", static_cast<std::int32_t>(kMidnight + 3600));
    auto model = Model(1);
    CDataProfileImportDlg dlg(*model, nullptr, 0);
    FakeDialogView view = Open(dlg);
    const auto& lengths = view.At(CDataProfileImportDlg::kLengthList).items;
    ASSERT_EQ(lengths.size(), 7u);
    EXPECT_EQ(lengths[0].text, "1 days");
    EXPECT_EQ(lengths[6].text, "7 days");
    EXPECT_EQ(lengths[0].image, -1);
    EXPECT_EQ(view.GetSelection(CDataProfileImportDlg::kLengthList), 0);
    const auto& days = view.At(CDataProfileImportDlg::kFirstDayList).items;
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days[6].text, "Sunday");
    EXPECT_EQ(view.GetSelection(CDataProfileImportDlg::kFirstDayList), 0);
    // The identity is cut to 7 characters, the file name to 12.
    EXPECT_EQ(view.GetText(CDataProfileImportDlg::kIdentityEdit), "AB12007");
    EXPECT_EQ(view.GetText(CDataProfileImportDlg::kFileNameEdit), "A0001001.01H");
}

// Neither a missing profile.exp nor one of 39 bytes, one short of a full selection, overwrites
// what was typed.
TEST_F(ProfileImportDialogTest, MissingOrShortSelectionLeavesTheTypedChoice) {
    auto model = Model(1);
    CDataProfileImportDlg dlg(*model, nullptr, 0);
    FakeDialogView view = Open(dlg);
    view.Type(CDataProfileImportDlg::kIdentityEdit, "typed");
    view.Type(CDataProfileImportDlg::kFileNameEdit, "B0002001.01H");
    dlg.OnCommand(view, CDataProfileImportDlg::kLoadButton, vt::ControlEvent::Clicked);
    vt_test::WriteFile(dir_.File("profile.exp"), std::vector<std::uint8_t>(39, 'Q'));
    dlg.OnCommand(view, CDataProfileImportDlg::kLoadButton, vt::ControlEvent::Clicked);
    EXPECT_EQ(view.GetText(CDataProfileImportDlg::kIdentityEdit), "typed");
    EXPECT_EQ(view.GetText(CDataProfileImportDlg::kFileNameEdit), "B0002001.01H");
    // A later full selection is loaded by the button.
    WriteSelection("AB12007", kDataFile, static_cast<std::int32_t>(kMidnight));
    dlg.OnCommand(view, CDataProfileImportDlg::kLoadButton, vt::ControlEvent::Clicked);
    EXPECT_EQ(view.GetText(CDataProfileImportDlg::kIdentityEdit), "AB12007");
}

// The viewer is started only once GLIMOR.EXE exists in the scratch folder. It gets the program's
// full path and "11", with the scratch folder as its working folder.
TEST_F(ProfileImportDialogTest, ViewerStartsWithAnArgumentVectorWhenItIsThere) {
    auto model = Model(1);
    CDataProfileImportDlg dlg(*model, nullptr, 0);
    FakeDialogView view = Open(dlg);
    dlg.OnCommand(view, CDataProfileImportDlg::kViewerButton, vt::ControlEvent::Clicked);
    EXPECT_TRUE(starter_.starts.empty()) << "no viewer in the folder";

    vt_test::WriteFile(dir_.File("GLIMOR.EXE"), std::string("#!/bin/sh\n"));
    dlg.OnCommand(view, CDataProfileImportDlg::kViewerButton, vt::ControlEvent::Clicked);
    ASSERT_EQ(starter_.starts.size(), 1u);
    EXPECT_EQ(starter_.starts[0].arguments, (std::vector<std::string>{dir_.File("GLIMOR.EXE"), "11"}));
    EXPECT_EQ(starter_.starts[0].folder, dir_.Path().string());
}

// Without the viewer program in the folder, its two buttons say so rather than do nothing; a
// selection the viewer left earlier still loads, and opening the dialog says nothing.
TEST_F(ProfileImportDialogTest, WithoutAViewerItsButtonsSaySo) {
    const struct {
        const char* legend;
        int button;
        bool selectionLeft;
        bool told;
    } cases[] = {
        {"start the viewer", CDataProfileImportDlg::kViewerButton, false, true},
        {"start the viewer, a selection left", CDataProfileImportDlg::kViewerButton, true, true},
        {"load its selection, none left", CDataProfileImportDlg::kLoadButton, false, true},
        {"load its selection, one left", CDataProfileImportDlg::kLoadButton, true, false},
    };
    // profile.exp is removed at the start of each case, so no selection from the previous case
    // remains.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        std::filesystem::remove(dir_.File("profile.exp"));
        auto model = Model(1);
        CDataProfileImportDlg dlg(*model, nullptr, 0);
        FakeDialogView view = Open(dlg);
        // The selection is written after Open, so the dialog has not yet loaded it when the button
        // is pressed.
        if (c.selectionLeft) WriteSelection("AB12007", kDataFile, static_cast<std::int32_t>(kMidnight));
        const std::size_t before = ui_.Boxes().size();
        dlg.OnCommand(view, c.button, vt::ControlEvent::Clicked);
        const auto& boxes = ui_.Boxes();
        ASSERT_EQ(boxes.size() - before, c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(boxes.back().text, "This suite has no data viewer.");
            EXPECT_EQ(boxes.back().icon, vt::BoxIcon::Information);
        }
        EXPECT_TRUE(starter_.starts.empty());
        if (c.button == CDataProfileImportDlg::kLoadButton && c.selectionLeft) {
            EXPECT_EQ(view.GetText(CDataProfileImportDlg::kIdentityEdit), "AB12007");
        }
    }
    // One box for each of the three told cases proves that the four Opens showed none.
    EXPECT_EQ(ui_.Boxes().size(), 3u) << "opening the dialog four times said nothing";
}

// The 08:30 start moves to the next midnight, so day 1 is skipped. The first imported point is day
// 2, quarter 0: 1000 x 2 + 0 = 2000.
TEST_F(ProfileImportDialogTest, StartPickedAt0830ImportsFromTheFollowingMidnight) {
    WriteSiteData(kMidnight, 3);
    WriteSelection("AB12007", kDataFile, static_cast<std::int32_t>(kMidnight + 8 * 3600 + 1800));
    auto model = Model(1);
    CDataProfileImportDlg dlg(*model, nullptr, 0);
    FakeDialogView view = Open(dlg);
    Import(dlg, view, 0, 1);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    // Day 2 of the series: its first quarter hour.
    EXPECT_FLOAT_EQ(model->GetProfileBand(0, 0, 0)[0], 2000.0f);
    EXPECT_TRUE(ui_.Dialogs().empty()) << "a quarter-hour logger never shows the offsets";
    EXPECT_TRUE(ui_.Boxes().empty());
}

// The dialog was built with 4, and the values land in that slot of every day type. Starting at day
// type 5, the days wrap after 6 back to 0, and data day k fills order[k].
TEST_F(ProfileImportDialogTest, SevenDaysFromDayTypeFiveFillFiveSixThenZeroToFour) {
    WriteSiteData(kMidnight, 8);
    WriteSelection("AB12007", kDataFile, static_cast<std::int32_t>(kMidnight));
    auto model = Model(1);
    CDataProfileImportDlg dlg(*model, nullptr, 4);
    FakeDialogView view = Open(dlg);
    Import(dlg, view, 5, 7);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    const int order[] = {5, 6, 0, 1, 2, 3, 4};
    // Point 10 of data day k is 1000 x (k + 1) + 10. For example, day type 0 is the third day and
    // holds 3010.
    for (int k = 0; k < 7; ++k)
        EXPECT_FLOAT_EQ(model->GetProfileBand(order[k], 4, 0)[10],
                        1000.0f * static_cast<float>(k + 1) + 10.0f)
            << "day type " << order[k];
}

// The hourly family averages each hour's four quarters: hour 0 gives 50 and each later hour gives
// 200. With the fixed offset of 20, hour 0 becomes 30..70 and hour 23 becomes 180..220.
TEST_F(ProfileImportDialogTest, DataMaximumOf200MovesTheBands20DownAndUp) {
    // The first hour of the day averages 50, every other 200.
    std::vector<float> values(96, 200.0f);
    for (int q = 0; q < 4; ++q) values[static_cast<std::size_t>(q)] = 50.0f;
    WriteSiteValues(kMidnight, values);
    WriteSelection("AB12007", kDataFile, static_cast<std::int32_t>(kMidnight));
    auto model = Model(12);
    ASSERT_EQ(model->GetProfileFamily(), kProfileHourly);
    // The third argument, 1, is the slot the lower and upper profiles are read from below.
    CDataProfileImportDlg dlg(*model, nullptr, 1);
    FakeDialogView view = Open(dlg);
    Import(dlg, view, 0, 1);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    ASSERT_EQ(ui_.Dialogs().size(), 1u);
    // Data range, lower result of the minimum, upper result of the maximum, fixed offset.
    EXPECT_EQ(shownSummary_,
              (std::vector<std::string>{"50.000000", "200.000000", "30.000000", "220.000000", "20.000000"}));
    EXPECT_FLOAT_EQ(model->GetLowerProfile(0, 1)[0], 30.0f);
    EXPECT_FLOAT_EQ(model->GetUpperProfile(0, 1)[0], 70.0f);
    EXPECT_FLOAT_EQ(model->GetLowerProfile(0, 1)[23], 180.0f);
    EXPECT_FLOAT_EQ(model->GetUpperProfile(0, 1)[23], 220.0f);
    // Day types outside the import are not moved.
    EXPECT_FLOAT_EQ(model->GetUpperProfile(1, 1)[0], 0.0f);
    EXPECT_FLOAT_EQ(model->GetLowerProfile(1, 1)[0], 0.0f);
}

// The data begins a day after kMidnight, and the selection starts there too, so the first data day
// is imported into day type 6. Switching to percentage gives 10% of 50, setting every one of the
// eight points to 45..55.
TEST_F(ProfileImportDialogTest, PercentageOffsetsOfTheEightPointFamily) {
    std::vector<float> values(96, 50.0f);
    WriteSiteValues(kMidnight + kDay, values);
    WriteSelection("AB12007", kDataFile, static_cast<std::int32_t>(kMidnight + kDay));
    auto model = Model(14);
    ASSERT_EQ(model->GetProfileFamily(), kProfileEightPoint);
    offsetsStep_ = [](CProfileOffsetsDlg& offsets, FakeDialogView& view) {
        offsets.OnCommand(view, CProfileOffsetsDlg::kPercentRadio, vt::ControlEvent::Clicked);
    };
    CDataProfileImportDlg dlg(*model, nullptr, 2);
    FakeDialogView view = Open(dlg);
    Import(dlg, view, 6, 1);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    for (int p = 0; p < 8; ++p) {
        EXPECT_FLOAT_EQ(model->GetLowerProfile(6, 2)[p], 45.0f) << p;
        EXPECT_FLOAT_EQ(model->GetUpperProfile(6, 2)[p], 55.0f) << p;
    }
}

TEST_F(ProfileImportDialogTest, CancelledOffsetsKeepTheImportedValues) {
    WriteSiteData(kMidnight, 1);
    WriteSelection("AB12007", kDataFile, static_cast<std::int32_t>(kMidnight));
    auto model = Model(14);
    ASSERT_EQ(model->GetProfileFamily(), kProfileEightPoint);
    // Cancelling the offsets leaves both profiles at the imported value, the first day's 1000-plus
    // figure.
    offsetsAccept_ = false;
    CDataProfileImportDlg dlg(*model, nullptr, 0);
    FakeDialogView view = Open(dlg);
    Import(dlg, view, 0, 1);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    ASSERT_EQ(ui_.Dialogs().size(), 1u);
    EXPECT_FLOAT_EQ(model->GetLowerProfile(0, 0)[0], model->GetUpperProfile(0, 0)[0]);
    EXPECT_GT(model->GetLowerProfile(0, 0)[0], 1000.0f);
}

// The model is shared across the cases. Each case must refuse with one box, keep the dialog open,
// show no offsets dialog, and leave the preset 5 and 6 in place.
TEST_F(ProfileImportDialogTest, NothingImportedIsReportedAndTheProfilesStay) {
    WriteSiteData(kMidnight, 2);
    // A copy of the data set whose data file was damaged after it was written.
    std::string folder;
    BuildSiteFolderPath("AB12", "007", nullptr, folder, Data());
    std::filesystem::copy_file(folder + "/" + kDataFile, folder + "/A0002001.01H");
    // The copy shares its header with the original, but its ".01D" data has one bit flipped
    // halfway through.
    std::vector<std::uint8_t> data = vt_test::ReadBytes(folder + "/A0001001.01D");
    data[data.size() / 2] ^= 0x10;
    vt_test::WriteFile(folder + "/A0002001.01D", data);

    auto model = Model(12);
    model->GetLowerProfile(0, 0)[0] = 5.0f;
    model->GetUpperProfile(0, 0)[0] = 6.0f;
    const std::string unreadable = "The logged data could not be read: nothing was imported.";
    const std::string outside = "No logged values lie in the chosen days: nothing was imported.";
    const struct {
        const char* legend;
        const char* identity;
        const char* file;
        std::int64_t start;
        const std::string& message;
    } cases[] = {
        {"no such data file", "AB12007", "A0009001.01H", kMidnight, unreadable},
        {"a damaged data file", "AB12007", "A0002001.01H", kMidnight, unreadable},
        {"days past the end of the series", "AB12007", kDataFile, kMidnight + 10 * kDay, outside},
        {"days before the series", "AB12007", kDataFile, kMidnight - 5 * kDay, outside},
        {"a file name leading out of the site folder", "AB12007", "../A0001001.01H", kMidnight, unreadable},
        {"no file name", "AB12007", "", kMidnight, unreadable},
    };
    for (const auto& c : cases) {
        // Clear empties the recorded boxes and dialogs, so each case counts only its own.
        ui_.Clear();
        // The selection leaves the file name empty, and the case's file name is then set on the
        // edit. The start still comes from the selection.
        WriteSelection(c.identity, "", static_cast<std::int32_t>(c.start));
        CDataProfileImportDlg dlg(*model, nullptr, 0);
        FakeDialogView view = Open(dlg);
        view.SetText(CDataProfileImportDlg::kFileNameEdit, c.file);
        Import(dlg, view, 0, 1);
        EXPECT_FALSE(view.Ended().has_value()) << c.legend;
        ASSERT_EQ(ui_.Boxes().size(), 1u) << c.legend;
        EXPECT_EQ(ui_.Boxes()[0].text, c.message) << c.legend;
        EXPECT_TRUE(ui_.Dialogs().empty()) << c.legend;
        EXPECT_EQ(model->GetLowerProfile(0, 0)[0], 5.0f) << c.legend;
        EXPECT_EQ(model->GetUpperProfile(0, 0)[0], 6.0f) << c.legend;
    }
}

// The offsets dialog on its own.
class ProfileOffsetsTest : public ProfileImportDialogTest {
protected:
    // Opens the offsets dialog on its own view, without going through an import.
    FakeDialogView OpenOffsets(CProfileOffsetsDlg& dlg) {
        FakeDialogView view = FakeDialogView::FromTemplate("profile_offsets_dlg.xrc");
        vt::InitialiseDialog(dlg, view, g_wordTable);
        return view;
    }
    // An edit is checked when it loses focus, so Leave types the text and then sends FocusLost.
    static void Leave(CProfileOffsetsDlg& dlg, FakeDialogView& view, int edit, const std::string& text) {
        view.Type(edit, text);
        dlg.OnCommand(view, edit, vt::ControlEvent::FocusLost);
    }
};

TEST_F(ProfileOffsetsTest, MaximumOf200MovesTheBands20InFixedModeAnd10PercentInPercentageMode) {
    // Built with a data minimum of 10 and a maximum of 200, the dialog starts in fixed mode with
    // an offset of 20 (10% of 200) and a percentage of 10.
    CProfileOffsetsDlg dlg(10.0f, 200.0f);
    FakeDialogView view = OpenOffsets(dlg);
    EXPECT_EQ(dlg.Mode(), CProfileOffsetsDlg::OffsetMode::Fixed);
    EXPECT_TRUE(view.GetCheck(CProfileOffsetsDlg::kFixedRadio));
    EXPECT_FALSE(view.GetCheck(CProfileOffsetsDlg::kPercentRadio));
    EXPECT_TRUE(view.IsEnabled(CProfileOffsetsDlg::kLowerFixedEdit));
    EXPECT_FALSE(view.IsEnabled(CProfileOffsetsDlg::kUpperPercentEdit));
    EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kUpperFixedEdit), "20.000000");
    EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kLowerPercentEdit), "10.000000");
    EXPECT_EQ(dlg.ApplyLower(50.0f), 30.0f);
    EXPECT_EQ(dlg.ApplyUpper(50.0f), 70.0f);
    // In fixed mode the lower minimum is 10 - 20 = -10 and the upper maximum is 200 + 20 = 220.
    EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kLowerMinText), "-10.000000");
    EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kUpperMaxText), "220.000000");

    dlg.OnCommand(view, CProfileOffsetsDlg::kPercentRadio, vt::ControlEvent::Clicked);
    EXPECT_EQ(dlg.Mode(), CProfileOffsetsDlg::OffsetMode::Percentage);
    EXPECT_FALSE(view.IsEnabled(CProfileOffsetsDlg::kLowerFixedEdit));
    EXPECT_TRUE(view.IsEnabled(CProfileOffsetsDlg::kUpperPercentEdit));
    EXPECT_TRUE(view.GetCheck(CProfileOffsetsDlg::kPercentRadio));
    EXPECT_EQ(dlg.ApplyLower(50.0f), 45.0f);
    EXPECT_EQ(dlg.ApplyUpper(50.0f), 55.0f);
    // In percentage mode the lower maximum is 200 less 10% = 180, and the upper minimum is 10 plus
    // 10% = 11.
    EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kLowerMaxText), "180.000000");
    EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kUpperMinText), "11.000000");
}

TEST_F(ProfileOffsetsTest, EditedOffsetsAreCheckedAndARefusedOneKeepsThePrevious) {
    // With a maximum of 100 the fixed offsets start at 10. Typing 2.5 as the upper offset gives
    // ApplyUpper(1) = 3.5 and an upper maximum of 102.5.
    CProfileOffsetsDlg dlg(0.0f, 100.0f);
    FakeDialogView view = OpenOffsets(dlg);
    Leave(dlg, view, CProfileOffsetsDlg::kUpperFixedEdit, "2.5");
    EXPECT_EQ(dlg.ApplyUpper(1.0f), 3.5f);
    EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kUpperMaxText), "102.500000");
    EXPECT_TRUE(ui_.Boxes().empty());

    const struct {
        const char* legend;
        int edit;
        const char* text;
        const char* prefix;
    } refused[] = {
        {"not a number", CProfileOffsetsDlg::kLowerFixedEdit, "abc", "Lower Profile ( - )"},
        {"above the limit", CProfileOffsetsDlg::kUpperFixedEdit, "2e8", "Upper Profile ( + )"},
        {"below the limit", CProfileOffsetsDlg::kUpperPercentEdit, "-1e9", "Upper Profile ( + )"},
    };
    // Each refused text shows one box starting with the prefix of its band, and the edit no longer
    // holds that text.
    for (const auto& r : refused) {
        ui_.Clear();
        Leave(dlg, view, r.edit, r.text);
        ASSERT_EQ(ui_.Boxes().size(), 1u) << r.legend;
        EXPECT_EQ(ui_.Boxes()[0].text.rfind(r.prefix, 0), 0u) << r.legend << ": " << ui_.Boxes()[0].text;
        EXPECT_NE(view.GetText(r.edit), r.text) << r.legend;
    }
    // The refused "abc" left the lower fixed offset at its previous 10, and the earlier 2.5 upper
    // offset still holds.
    EXPECT_EQ(view.GetText(CProfileOffsetsDlg::kLowerFixedEdit), "10.000000");
    EXPECT_EQ(dlg.ApplyUpper(1.0f), 3.5f);

    // OK checks the edits again (Enter comes before the loss of focus) and stays on a refusal.
    ui_.Clear();
    view.Type(CProfileOffsetsDlg::kLowerPercentEdit, "x");
    // OnOK checks the edits again, so it stays open on "x" and ends only once "0" is accepted.
    dlg.OnOK(view);
    EXPECT_FALSE(view.Ended().has_value());
    EXPECT_EQ(ui_.Boxes().size(), 1u);
    view.Type(CProfileOffsetsDlg::kLowerPercentEdit, "0");
    dlg.OnOK(view);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    // In percentage mode the accepted lower 0% leaves a value unchanged: ApplyLower(7) = 7.
    dlg.OnCommand(view, CProfileOffsetsDlg::kPercentRadio, vt::ControlEvent::Clicked);
    EXPECT_EQ(dlg.ApplyLower(7.0f), 7.0f);
}

}  // namespace
