// The profile page and its three families against a fake view built from the page's template,
// a fake grid and a real chart: which model value each grid cell and chart x stand for, what a
// cell edit, a paste, a day-type or channel change and the buttons do to model, chart and grid.
#include "editor/profile_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_series.h"
#include "chart/recording_canvas.h"
#include "editor/profile_chart.h"
#include "editor/profile_families.h"
#include "logger/alarm_config.h"
#include "logger/setup_layout.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/fake_profile_grid.h"
#include "support/scratch_folder.h"

namespace {

using editor::CellToModel;
using editor::CProfilePage;
using editor::CursorDayIndex;
using editor::CursorRow;
using editor::ProfileCell;
using editor::ProfileFamilyLayout;
using vt_test::FakeDialogView;
using vt_test::FakeGrid;
using vt_test::FakeParts;

// Formats with "%f", six decimal places, the form in which the page writes a value it computed
// into a cell, so expected cell texts can be built from the float the page should have stored.
std::string F(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

// Loggers of each family: type 1 quarter-hour, 12 hourly, 14 eight-point.
constexpr int kQuarterHourType = 1;
// Together with the line above, these are the three loggers types the tests open; each stands for
// one page family and its layout.
constexpr int kHourlyType = 12;
constexpr int kEightPointType = 14;

// Each test gets a fresh word table, model, fake grid parts and view; the page under test is owned
// by page_ and rebuilt on every open.
class ProfilePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is sized first so that every word number set below fits. Number 310 holds
        // "Wednesdays" on purpose: the cursor read-out test expects it cut to nine characters.
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {
            {301, "Time"},    {794, "Upper"},      {795, "Lower"},      {811, "Profile"},   {308, "Monday"},
            {309, "Tuesday"}, {310, "Wednesdays"}, {311, "Thursday"},   {312, "Friday"},    {313, "Saturday"},
            {314, "Sunday"},  {317, "All days"},   {907, "Lower exc."}, {908, "Upper exc."}};
        // The length passed is the text's byte count.
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        // The page looks its words up through this global, and TearDown clears it so that no later
        // test reaches a table already destroyed with the fixture.
        g_wordTable = &words_;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Opens a page of the model's family on a view of its template.
    CProfilePage& Open(int loggerType) {
        // The logger type is applied before the page is created, because the page class and its
        // layout are chosen from the model's family at creation.
        model_.ApplyLoggerType(loggerType, 0);
        return OpenOnModel();
    }
    CProfilePage& OpenOnModel() {
        // The parts are attached before the dialog is initialised, because initialisation already
        // fills the grid and the chart. Tests read cells straight after opening.
        page_ = editor::CreateProfilePage(model_, nullptr);
        EXPECT_NE(page_, nullptr);
        page_->AttachParts(&parts_);
        view_ = FakeDialogView::FromTemplate("profile_page.xrc");
        vt::InitialiseDialog(*page_, view_, g_wordTable);
        return *page_;
    }
    // Mimics the user: the selection is set on the view first, because the page reads it back from
    // the view when the SelectionChanged command arrives.
    void Select(int control, int index) {
        view_.SetSelection(control, index);
        page_->OnCommand(view_, control, vt::ControlEvent::SelectionChanged);
    }
    void Click(int control) { page_->OnCommand(view_, control, vt::ControlEvent::Clicked); }
    // Only the first count entries of a series' values are returned, so the span's size is the
    // number of points the chart draws.
    std::span<const float> Values(int series) const {
        const ChartSeriesData& d = *page_->Series(series)->data;
        return {d.values.data(), static_cast<std::size_t>(d.count)};
    }
    // Reads the fake grid, so it returns either what the page wrote or what a test typed and the
    // page left in place.
    std::string Cell(int row, int column) const { return parts_.grid.GetItemText(row, column); }

    CWordTable words_;
    CAlarmConfig model_;
    FakeParts parts_;
    FakeDialogView view_;
    // Declared last and so destroyed first, before the view, parts and model it refers to.
    std::unique_ptr<CProfilePage> page_;
};

// --- the families' mappings -----------------------------------------------------------------

TEST(ProfileMappings, GridCellsNameTheirDayPointAndBand) {
    const auto& qh = editor::kQuarterHourLayout;
    const auto& hr = editor::kHourlyLayout;
    const auto& ep = editor::kEightPointLayout;
    // An expected value of nullopt means the cell stands for no model value and is not edited.
    struct Case {
        const char* legend;
        const ProfileFamilyLayout& layout;
        int dayType, row, column;
        std::optional<ProfileCell> expected;
    };
    // ProfileCell reads as {day, point, band}, with band -1 for the quarter-hour profile, 0 for
    // the lower band and 1 for the upper. Row 0 holds labels. Day type 7 lays the days one after
    // another, so row r is day (r-1)/points, point (r-1)%points. For example, quarter-hour row 97
    // gives 96/96 = day 1 and 96%96 = point 0, and hourly row 25 gives day 1, point 0.
    const Case cases[] = {
        {"quarter-hour, one day: row 1 is point 0 of that day", qh, 3, 1, 3, ProfileCell{3, 0, -1}},
        {"quarter-hour, one day: last row", qh, 3, 96, 3, ProfileCell{3, 95, -1}},
        {"quarter-hour, past the day", qh, 3, 97, 3, std::nullopt},
        {"quarter-hour, all days: row 97 starts day 1", qh, 7, 97, 3, ProfileCell{1, 0, -1}},
        {"quarter-hour, all days: last row", qh, 7, 672, 3, ProfileCell{6, 95, -1}},
        {"quarter-hour, all days: past the view", qh, 7, 673, 3, std::nullopt},
        {"quarter-hour band columns are not edited", qh, 0, 1, 1, std::nullopt},
        {"quarter-hour upper band column is not edited", qh, 0, 1, 2, std::nullopt},
        {"the label row", qh, 0, 0, 3, std::nullopt},
        {"hourly lower band", hr, 2, 5, 1, ProfileCell{2, 4, 0}},
        {"hourly all days: row 25, column 2 is day 1, hour 0, upper", hr, 7, 25, 2, ProfileCell{1, 0, 1}},
        {"hourly all days: row 168", hr, 7, 168, 1, ProfileCell{6, 23, 0}},
        {"hourly has no column 3", hr, 0, 1, 3, std::nullopt},
        {"hourly label column", hr, 0, 1, 0, std::nullopt},
        {"hourly one day: row 25 is past the day", hr, 0, 25, 1, std::nullopt},
        {"eight-point all days: row 9 is day 1, point 0", ep, 7, 9, 1, ProfileCell{1, 0, 0}},
        {"eight-point one day: row 8 upper", ep, 5, 8, 2, ProfileCell{5, 7, 1}},
        {"a day type past the all-days view", ep, 8, 1, 1, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        // The optionals are compared whole, so a refused cell must give nullopt and not some
        // in-range default.
        EXPECT_EQ(CellToModel(k.layout, k.dayType, k.row, k.column), k.expected);
    }
}

// A label is the end time of its point: row r times the spacing. Quarter-hour and hourly labels
// wrap at midnight (row 96 gives 00:00, row 97 gives 00:15). Eight-point labels keep counting
// hours: row 9 gives 27:00, and row 56 gives 56 × 3 h = 168:00.
TEST(ProfileMappings, RowLabelsNameTheEndOfEachPoint) {
    struct Case {
        const ProfileFamilyLayout& layout;
        int row;
        const char* expected;
    };
    const Case cases[] = {
        {editor::kQuarterHourLayout, 1, "00:15"},  {editor::kQuarterHourLayout, 4, "01:00"},
        {editor::kQuarterHourLayout, 95, "23:45"}, {editor::kQuarterHourLayout, 96, "00:00"},
        {editor::kQuarterHourLayout, 97, "00:15"}, {editor::kQuarterHourLayout, 672, "00:00"},
        {editor::kHourlyLayout, 1, "01:00"},       {editor::kHourlyLayout, 23, "23:00"},
        {editor::kHourlyLayout, 24, "00:00"},      {editor::kHourlyLayout, 25, "01:00"},
        {editor::kEightPointLayout, 1, "03:00"},   {editor::kEightPointLayout, 8, "24:00"},
        {editor::kEightPointLayout, 9, "27:00"},   {editor::kEightPointLayout, 56, "168:00"},
    };
    for (const Case& k : cases) EXPECT_EQ(editor::RowLabel(k.layout, k.row), k.expected) << k.row;
}

TEST(ProfileMappings, ChartCursorFindsTheRowOfItsPointAndNothingOutside) {
    // This equals the quarter-hour page's day start (spacing plus one day, as the last test
    // checks). It is passed to CursorRow explicitly, so the hourly and eight-point cases reuse it
    // with their own spacing.
    const int start = 900 + 86400;
    struct Case {
        const char* legend;
        const ProfileFamilyLayout& layout;
        long long x;
        int count;
        std::optional<int> row;
    };
    // The cases bear out row = (x - start) / spacing + 1, kept only while the offset lies in [0,
    // count × spacing). For example, start+899 gives 0 and so row 1, start+96×900 gives index 96,
    // which is not below 96, so none. Hourly start+24×3600 gives row 25, and a count of 0 gives no
    // row at all.
    const Case cases[] = {
        {"on the first point", editor::kQuarterHourLayout, start, 96, 1},
        {"just before the second point", editor::kQuarterHourLayout, start + 899, 96, 1},
        {"on the last point", editor::kQuarterHourLayout, start + 95 * 900, 96, 96},
        {"one step past the last point", editor::kQuarterHourLayout, start + 96 * 900, 96, std::nullopt},
        {"a second before the first point", editor::kQuarterHourLayout, start - 1, 96, std::nullopt},
        {"far before the series", editor::kQuarterHourLayout, 0, 96, std::nullopt},
        {"hourly all days, day 1 hour 0", editor::kHourlyLayout, start + 24 * 3600, 168, 25},
        {"eight-point, last of the all-days view", editor::kEightPointLayout, start + 55 * 10800, 56, 56},
        {"an empty series", editor::kHourlyLayout, start, 0, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        EXPECT_EQ(CursorRow(k.layout, k.x, start, k.count), k.row);
    }
}

TEST(ProfileMappings, CursorDayFollowsWholeDaysFromTheDayStart) {
    // The week is counted in whole days from the day start, modulo seven. Times before the start
    // wrap back to the last day, so dayStart-1 and even 0 give day 6, and +7 days gives 0 again.
    const int dayStart = 900 + 86400;
    const std::pair<long long, int> cases[] = {
        {dayStart, 0},
        {dayStart + 86399, 0},
        {dayStart + 3 * 86400 + 5, 3},
        {dayStart + 6 * 86400, 6},
        {dayStart + 7 * 86400, 0},
        {dayStart - 1, 6},
        {0, 6},
    };
    for (auto [x, day] : cases) EXPECT_EQ(CursorDayIndex(x, dayStart), day) << x;
}

TEST(ProfileMappings, BandFactorsComeFromWholePercentsInSinglePrecision) {
    // The comparisons are exact, so the page must compute (100+p)×0.01f and (100-p)×0.01f in
    // float. The lower factor is not clamped: 150 % gives (100-150)×0.01 = -0.5.
    EXPECT_EQ(editor::UpperBandFactor(20), 120 * 0.01f);
    EXPECT_EQ(editor::LowerBandFactor(10), 90 * 0.01f);
    EXPECT_EQ(editor::UpperBandFactor(0), 1.0f);
    EXPECT_LT(editor::LowerBandFactor(150), 0.0f);
}

// --- the quarter-hour page -----------------------------------------------------------------

TEST_F(ProfilePageTest, QuarterHourShowsProfileAndBandsAndAnEditRewritesBandsModelAndChart) {
    // Exceedances and the first point are set before the page opens, so the first fill has to show
    // them.
    model_.ApplyLoggerType(kQuarterHourType, 0);
    model_.SetUpperExceedance(0, 20);
    model_.SetLowerExceedance(0, 10);
    model_.SetQuarterHourProfileValue(0, 0, 0, 50.0f);
    CProfilePage& page = OpenOnModel();
    // Three series: 0 is the profile, 1 the upper band and 2 the lower band, as the value checks
    // below confirm.
    ASSERT_EQ(page.SeriesCount(), 3);
    const float fU = 120 * 0.01f, fL = 90 * 0.01f;
    // Quarter-hour grid columns: 0 is the time label, 1 the lower band, 2 the upper band and 3 the
    // editable profile. Row 0 holds the headings.
    EXPECT_EQ(Cell(1, 3), "50.000000");
    EXPECT_EQ(Cell(1, 1), F(50.0f * fL));
    EXPECT_EQ(Cell(1, 2), F(50.0f * fU));
    EXPECT_EQ(Cell(0, 3), "Profile");
    EXPECT_EQ(Cell(0, 1), "Lower");
    EXPECT_EQ(Cell(1, 0), "00:15");
    EXPECT_EQ(parts_.grid.formats[std::make_pair(1, 0)], editor::kRowLabelFormat);
    // 97 rows: one heading row plus 96 quarter-hour points. The three fixed columns are the label
    // and the two computed band columns.
    EXPECT_EQ(parts_.grid.rowCount, 97);
    EXPECT_EQ(parts_.grid.fixedColumns, 3);
    EXPECT_FALSE(parts_.grid.rowResize);
    EXPECT_EQ(Values(1)[0], 50.0f * fU);
    EXPECT_EQ(Values(2)[0], 50.0f * fL);
    EXPECT_EQ(parts_.splitters, 1);

    // The grid holds the typed text before it reports the edit, as a real grid would.
    parts_.grid.SetItemText(1, 3, "40");
    // One edit stores the value, recomputes both band cells and the chart from it, and redraws
    // only row 1. The typed text itself is not reformatted.
    ASSERT_TRUE(page.OnCellTextEdited(1, 3, "40"));
    EXPECT_EQ(model_.GetQuarterHourProfile(0, 0)[0], 40.0f);
    EXPECT_EQ(Cell(1, 1), F(40.0f * fL));
    EXPECT_EQ(Cell(1, 2), F(40.0f * fU));
    EXPECT_EQ(Cell(1, 3), "40");  // the typed text stays
    EXPECT_EQ(Values(0)[0], 40.0f);
    EXPECT_EQ(Values(1)[0], 40.0f * fU);
    EXPECT_EQ(parts_.grid.redrawnRows, std::vector<int>{1});
    // The profile is the chart's front series; the upper band's range follows the new profile.
    EXPECT_EQ(page.Chart()->SlotSeries(page.Chart()->OrderAt(0)), page.Series(0));
    // With every other point still 0, the upper band's maximum becomes 40 × 1.2 = 48.
    EXPECT_EQ(page.Series(1)->data->maxValue, 40.0f * fU);
}

TEST_F(ProfilePageTest, ACellThatIsNoNumberIsRefusedAndTheModelKeepsItsValue) {
    model_.ApplyLoggerType(kQuarterHourType, 0);
    model_.SetQuarterHourProfileValue(0, 0, 4, 7.5f);
    CProfilePage& page = OpenOnModel();
    struct Case {
        const char* text;
        std::optional<float> stored;  // nullopt: refused
    };
    // The whole text must read as one finite number. Trailing letters, a decimal comma, the
    // overflowing "1e999" and "nan" are refused; surrounding spaces and a leading sign are
    // accepted.
    const Case cases[] = {
        {"abc", std::nullopt}, {"", std::nullopt},      {"12abc", std::nullopt},
        {"1,5", std::nullopt}, {"1e999", std::nullopt}, {"nan", std::nullopt},
        {" 12.5 ", 12.5f},     {"-3", -3.0f},           {"+4", 4.0f},
        {"0", 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Reset before each case, so a refusal can be seen as the point keeping 7.5.
        model_.SetQuarterHourProfileValue(0, 0, 4, 7.5f);
        // Row 5 of column 3 is point 4 of day type 0.
        EXPECT_EQ(page.OnCellTextEdited(5, 3, k.text), k.stored.has_value());
        EXPECT_EQ(model_.GetQuarterHourProfile(0, 0)[4], k.stored.value_or(7.5f));
    }
}

TEST_F(ProfilePageTest, PastingTheProfileColumnWritesNumbersAndRestoresTheRest) {
    model_.ApplyLoggerType(kQuarterHourType, 0);
    // 50 % gives an upper factor of 1.5 for the chart check below.
    model_.SetUpperExceedance(0, 50);
    // Point 1 is set beforehand so that the refused "oops" in row 2 shows the value kept, 9,
    // written back as "9.000000".
    model_.SetQuarterHourProfileValue(0, 0, 1, 9.0f);
    CProfilePage& page = OpenOnModel();
    parts_.grid.SetItemText(1, 3, "10");
    parts_.grid.SetItemText(2, 3, "oops");
    parts_.grid.SetItemText(3, 3, "30.5");
    page.OnGridPasted();
    const float* p = model_.GetQuarterHourProfile(0, 0);
    EXPECT_EQ(p[0], 10.0f);
    EXPECT_EQ(p[1], 9.0f);
    EXPECT_EQ(p[2], 30.5f);
    EXPECT_EQ(Cell(2, 3), "9.000000");
    EXPECT_EQ(Values(1)[2], 30.5f * 1.5f);
    // The band columns catch up at the next fill of the grid.
    EXPECT_EQ(Cell(3, 2), F(0.0f));
    // A paste updates the model and the chart but not the band cells; only a full fill rewrites
    // them from the model.
    page.FillGrid();
    EXPECT_EQ(Cell(3, 2), F(30.5f * 1.5f));
}

TEST_F(ProfilePageTest, AllDaysShowsSevenDaysInARowAndDisablesCopy) {
    model_.ApplyLoggerType(kQuarterHourType, 0);
    // Day d gets 100+d as its first point, so each day's place in the all-days view can be told
    // apart.
    for (int d = 0; d < 7; ++d) model_.SetQuarterHourProfileValue(d, 0, 0, 100.0f + d);
    CProfilePage& page = OpenOnModel();
    EXPECT_TRUE(view_.IsEnabled(CProfilePage::kCopyButton));
    // Entry 7 of the day-type list is the all-days view; copy is enabled only for a single day
    // type.
    Select(CProfilePage::kDayTypeList, 7);
    EXPECT_FALSE(view_.IsEnabled(CProfilePage::kCopyButton));
    // 7 × 96 = 672 points, starting at the day start itself.
    ASSERT_EQ(Values(0).size(), 672u);
    EXPECT_EQ(page.Series(0)->data->xStart, page.GetDayStart());
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(Values(0)[static_cast<std::size_t>(d * 96)], 100.0f + d) << d;
        EXPECT_EQ(Cell(d * 96 + 1, 3), F(100.0f + d)) << d;
        EXPECT_EQ(Cell(d * 96 + 1, 0), "00:15") << d;
    }
    EXPECT_EQ(parts_.grid.rowCount, 673);
    // Row 386 gives (386-1)/96 = day 4 and 385%96 = point 1.
    ASSERT_TRUE(page.OnCellTextEdited(96 * 4 + 2, 3, "5"));
    EXPECT_EQ(model_.GetQuarterHourProfile(0, 4)[1], 5.0f);

    Select(CProfilePage::kDayTypeList, 3);
    EXPECT_TRUE(view_.IsEnabled(CProfilePage::kCopyButton));
    EXPECT_EQ(Values(0).size(), 96u);
    // A single day type d starts its curve d days after the day start; the band series are shifted
    // the same way.
    EXPECT_EQ(page.Series(0)->data->xStart, page.GetDayStart() + 3 * 86400);
    EXPECT_EQ(page.Series(2)->data->xStart, page.Series(0)->data->xStart);
    EXPECT_EQ(Cell(1, 3), F(103.0f));
}

TEST_F(ProfilePageTest, ALowerExceedanceAbove100AfterAChannelChangeKeepsTheBandRangeOrdered) {
    model_.ApplyLoggerType(kQuarterHourType, 0);
    // Channel 1's points are 1..96, so the last point is the largest and sets the band's extreme.
    for (int k = 0; k < 96; ++k) model_.SetQuarterHourProfileValue(0, 1, k, static_cast<float>(k + 1));
    OpenOnModel();
    EXPECT_EQ(view_.GetItemCount(CProfilePage::kLowerList), 101);
    EXPECT_EQ(view_.GetItemCount(CProfilePage::kUpperList), 101);
    const int second = 1;
    ASSERT_GT(view_.GetItemCount(CProfilePage::kChannelList), second);
    // The page's channel is the list entry's item data, not its index. The exceedance lists are
    // refilled on the change: 101 entries before, 256 after.
    Select(CProfilePage::kChannelList, second);
    EXPECT_EQ(page_->Channel(), static_cast<int>(view_.GetItemData(CProfilePage::kChannelList, second)));
    EXPECT_EQ(view_.GetItemCount(CProfilePage::kLowerList), 256);
    EXPECT_EQ(view_.GetItemCount(CProfilePage::kUpperList), 256);
    // The selected index becomes the exceedance in percent: 150 gives a lower factor of -0.5.
    Select(CProfilePage::kLowerList, 150);
    EXPECT_EQ(model_.GetLowerExceedance(page_->Channel()), 150);
    const ChartSeriesData& lower = *page_->Series(2)->data;
    // 96 × -0.5 = -48, the most negative value, so minValue is -48 and still below maxValue.
    EXPECT_EQ(lower.values[95], 96.0f * (-50 * 0.01f));
    EXPECT_LT(lower.minValue, lower.maxValue);
    EXPECT_EQ(lower.minValue, 96.0f * (-50 * 0.01f));
    // Without a selection nothing changes.
    view_.SetSelection(CProfilePage::kUpperList, -1);
    page_->OnCommand(view_, CProfilePage::kUpperList, vt::ControlEvent::SelectionChanged);
    EXPECT_EQ(model_.GetUpperExceedance(page_->Channel()), 0);
}

TEST_F(ProfilePageTest, APageOpensOnTheFirstChannelThatCanAlarm) {
    // A four-channel logger whose channel 0 has no alarm-capable type.
    model_.ApplyLoggerType(56, 0);
    model_.Image().valid = 1;
    model_.Image().block[CSetupLayout::kChannelTypeOffset + 0] = 0;
    for (int c = 1; c < 4; ++c) model_.Image().block[CSetupLayout::kChannelTypeOffset + c] = 1;
    for (int k = 0; k < 96; ++k) model_.SetQuarterHourProfileValue(0, 1, k, 7.0f);
    // Built directly as the quarter-hour page, so the family is fixed whatever CreateProfilePage
    // would choose for this type.
    page_ = std::make_unique<editor::CQuarterHourProfilePage>(model_, nullptr);
    page_->AttachParts(&parts_);
    view_ = FakeDialogView::FromTemplate("profile_page.xrc");
    vt::InitialiseDialog(*page_, view_, g_wordTable);
    // Channel 0's type byte is 0 and channels 1–3 have 1; the page opens on channel 1 and lists no
    // entry for channel 0.
    EXPECT_EQ(page_->Channel(), 1);
    const int sel = view_.GetSelection(CProfilePage::kChannelList);
    ASSERT_GE(sel, 0);
    EXPECT_EQ(view_.GetItemData(CProfilePage::kChannelList, sel), 1);
    for (int i = 0; i < view_.GetItemCount(CProfilePage::kChannelList); ++i)
        EXPECT_NE(view_.GetItemData(CProfilePage::kChannelList, i), 0);
    // Channel 1's profile is shown on open, in both chart and grid.
    EXPECT_EQ(Values(0)[0], 7.0f);
    EXPECT_EQ(Cell(1, 3), F(7.0f));
}

TEST_F(ProfilePageTest, TheChartCursorFocusesTheCellOfItsPoint) {
    CProfilePage& page = Open(kQuarterHourType);
    Select(CProfilePage::kDayTypeList, 3);
    const int x0 = page.Series(0)->data->xStart;
    // Offset 5 × 900 is point 5, so row 6 of profile column 3; the cell is both focused and
    // scrolled into view.
    page.Chart()->OnCursorMoved(x0 + 5 * 900);
    EXPECT_EQ(parts_.grid.focus, std::make_pair(6, 3));
    EXPECT_EQ(parts_.grid.visible, std::make_pair(6, 3));
    // The focus is cleared, so the two moves outside the curve can be shown to set nothing.
    parts_.grid.focus.reset();
    page.Chart()->OnCursorMoved(x0 - 1);
    page.Chart()->OnCursorMoved(x0 + 96 * 900);
    EXPECT_FALSE(parts_.grid.focus.has_value());
}

TEST_F(ProfilePageTest, BandFamiliesFocusTheColumnOfTheFrontSeries) {
    CProfilePage& page = Open(kHourlyType);
    ASSERT_EQ(page.SeriesCount(), 2);
    const int x0 = page.Series(0)->data->xStart;
    // Two hours in is row 3. The front series is the lower band at first, so column 1 gets focus.
    page.Chart()->OnCursorMoved(x0 + 2 * 3600);
    EXPECT_EQ(parts_.grid.focus, std::make_pair(3, 1));
    int slotOfUpper = -1;
    // Finds the chart slot that holds the upper band, so it can be brought to the front.
    for (int s = 0; s < page.Chart()->Capacity(); ++s)
        if (page.Chart()->SlotSeries(s) == page.Series(1)) slotOfUpper = s;
    ASSERT_GE(slotOfUpper, 0);
    page.Chart()->BringSeriesToFront(slotOfUpper);
    page.Chart()->OnCursorMoved(x0 + 2 * 3600);
    EXPECT_EQ(parts_.grid.focus, std::make_pair(3, 2));
}

TEST_F(ProfilePageTest, TheCursorReadOutNamesTheDayType) {
    CProfilePage& page = Open(kQuarterHourType);
    std::string time, date;
    const int dayStart = page.GetDayStart();
    // The number returned counts Sunday as 0: day type 0 (Monday) gives 1, day type 3 gives 4 and
    // day type 6 gives 0.
    EXPECT_EQ(page.Chart()->FormatCursorValue(dayStart, time, date), 1);
    EXPECT_EQ(date, "Monday");
    EXPECT_EQ(page.Chart()->FormatCursorValue(dayStart + 3 * 86400 + 900, time, date), 4);
    EXPECT_EQ(date, "Thursday");
    EXPECT_EQ(page.Chart()->FormatCursorValue(dayStart + 2 * 86400, time, date), 3);
    EXPECT_EQ(date, "Wednesday");  // cut to nine characters
    EXPECT_EQ(page.Chart()->FormatCursorValue(dayStart + 6 * 86400, time, date), 0);
    EXPECT_EQ(date, "Sunday");
}

// --- the band families -----------------------------------------------------------------------

TEST_F(ProfilePageTest, BandFamiliesShowBothBandsAndHideTheExceedances) {
    struct Case {
        int type;
        int points;
        const char* lastLabel;
    };
    // Hourly labels wrap at midnight, so its last row shows 00:00; eight-point labels keep
    // counting, so its last row shows 24:00.
    const Case cases[] = {{kHourlyType, 24, "00:00"}, {kEightPointType, 8, "24:00"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        model_.ApplyLoggerType(k.type, 0);
        // Fails fast if the family has no bands, before the buffers are written directly.
        ASSERT_NE(model_.GetProfileBand(2, 0, 1), nullptr);
        model_.GetProfileBand(2, 0, 0)[k.points - 1] = 3.0f;
        model_.GetProfileBand(2, 0, 1)[k.points - 1] = 8.0f;
        // Fresh parts, so counts from the first case do not carry over into the second.
        parts_ = FakeParts();
        OpenOnModel();
        Select(CProfilePage::kDayTypeList, 2);
        // Band families have a label column plus lower and upper band columns, with only the label
        // column fixed.
        EXPECT_EQ(parts_.grid.columnCount, 3);
        EXPECT_EQ(parts_.grid.fixedColumns, 1);
        EXPECT_EQ(parts_.grid.rowCount, k.points + 1);
        EXPECT_EQ(Cell(k.points, 0), k.lastLabel);
        EXPECT_EQ(Cell(k.points, 1), F(3.0f));
        EXPECT_EQ(Cell(k.points, 2), F(8.0f));
        EXPECT_EQ(page_->Series(1)->data->maxValue, 8.0f);
        // The exceedance lists and their labels only apply to the quarter-hour family and are
        // hidden here.
        for (int c : {CProfilePage::kLowerLabel, CProfilePage::kUpperLabel, CProfilePage::kLowerList,
                      CProfilePage::kUpperList})
            EXPECT_FALSE(view_.IsShown(c)) << c;
    }
}

TEST_F(ProfilePageTest, BandEditsInTheAllDaysViewReachTheirDayAndBand) {
    Open(kHourlyType);
    Select(CProfilePage::kDayTypeList, 7);
    // Row 25, column 2 in the all-days view is day 1, point 0, upper band. As read here,
    // GetHourlyProfile's arguments are band, channel and day.
    ASSERT_TRUE(page_->OnCellTextEdited(25, 2, "12.25"));
    EXPECT_EQ(model_.GetHourlyProfile(1, 0, 1)[0], 12.25f);
    EXPECT_EQ(model_.GetHourlyProfile(0, 0, 1)[0], 0.0f);
    // Index 24 of the all-days upper series is day 1's first point.
    EXPECT_EQ(Values(1)[24], 12.25f);

    Open(kEightPointType);
    Select(CProfilePage::kDayTypeList, 7);
    EXPECT_EQ(Cell(9, 0), "27:00");
    // Row 9, column 1 is day 1, point 0 of the lower band.
    ASSERT_TRUE(page_->OnCellTextEdited(9, 1, "-2"));
    EXPECT_EQ(model_.GetEightPointProfile(0, 0, 1)[0], -2.0f);
    // A paste writes both columns of every row.
    parts_.grid.SetItemText(56, 1, "6");
    parts_.grid.SetItemText(56, 2, "x");
    page_->OnGridPasted();
    EXPECT_EQ(model_.GetEightPointProfile(0, 0, 6)[7], 6.0f);
    EXPECT_EQ(Cell(56, 2), F(0.0f));
}

TEST_F(ProfilePageTest, ColumnsTakeSevenEighthsOfTheDefaultWidthOnEveryFill) {
    CProfilePage& page = Open(kQuarterHourType);
    page.FillGrid();
    page.FillGrid();
    // Checked after a second fill: each fill sets the widths afresh rather than shrinking them
    // again.
    EXPECT_EQ(parts_.grid.widths, (std::vector<int>{80, 70, 70, 70}));
}

// --- the buttons -------------------------------------------------------------------------------

TEST_F(ProfilePageTest, CopyWritesTheCurrentDayTypeToEachChosenDayType) {
    Open(kHourlyType);
    for (int h = 0; h < 24; ++h) {
        // Fills day type 1 with lower 10+h and upper 50+h; SetHourlyProfileValue takes day,
        // channel, band and point.
        model_.SetHourlyProfileValue(1, 0, 0, h, 10.0f + h);
        model_.SetHourlyProfileValue(1, 0, 1, h, 50.0f + h);
    }
    Select(CProfilePage::kDayTypeList, 1);
    std::vector<int> asked;
    editor::ProfilePageActions actions;
    // The callback is given the source day type and returns the targets, here in no particular
    // order.
    actions.chooseCopyTargets = [&](int source) {
        asked.push_back(source);
        return std::optional<std::vector<int>>(std::vector<int>{5, 2});
    };
    page_->SetActions(actions);
    Click(CProfilePage::kCopyButton);
    EXPECT_EQ(asked, std::vector<int>{1});
    for (int day : {2, 5}) {
        // Lower point 23 is 10 + 23 = 33 on each target.
        EXPECT_EQ(model_.GetHourlyProfile(0, 0, day)[23], 33.0f) << day;
        EXPECT_EQ(model_.GetHourlyProfile(1, 0, day)[0], 50.0f) << day;
    }
    // Day type 3 was not chosen and stays 0.
    EXPECT_EQ(model_.GetHourlyProfile(1, 0, 3)[0], 0.0f);
    // The all-days view offers no copy.
    Select(CProfilePage::kDayTypeList, 7);
    Click(CProfilePage::kCopyButton);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ProfilePageTest, CopyOfAQuarterHourDayTypeCopiesTheWholeCurve) {
    // The page opens on day type 0, so that day is the source copied to day type 6.
    Open(kQuarterHourType);
    for (int k = 0; k < 96; ++k) model_.SetQuarterHourProfileValue(0, 0, k, static_cast<float>(k));
    editor::ProfilePageActions actions;
    actions.chooseCopyTargets = [](int) { return std::optional<std::vector<int>>(std::vector<int>{6}); };
    page_->SetActions(actions);
    Click(CProfilePage::kCopyButton);
    for (int k = 0; k < 96; ++k) ASSERT_EQ(model_.GetQuarterHourProfile(0, 6)[k], static_cast<float>(k)) << k;
}

TEST_F(ProfilePageTest, ImportsThatEndWithOkRefreshChartAndGrid) {
    vt_test::ScratchFolder dir;
    const std::string file = dir.File("profile.txt");
    std::ofstream(file) << "1\n";
    Open(kQuarterHourType);
    // The first answer names a file that does not exist, and the second an existing file; once
    // they are used up, the chooser returns nullopt, which acts as a cancel.
    std::vector<std::optional<std::string>> answers = {dir.File("missing.txt"), file};
    std::vector<std::string> imported;
    editor::ProfilePageActions actions;
    actions.chooseAsciiFile = [&]() -> std::optional<std::string> {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    actions.importAscii = [&](const std::string& path, int channel) {
        imported.push_back(path);
        model_.SetQuarterHourProfileValue(0, channel, 0, 21.0f);
        return true;
    };
    actions.importFromData = [&](int channel) {
        model_.SetQuarterHourProfileValue(0, channel, 1, 22.0f);
        return true;
    };
    page_->SetActions(actions);
    // One click uses up both answers: the missing file is not imported, the chooser is asked
    // again, and only the existing path reaches importAscii.
    Click(CProfilePage::kAsciiImportButton);
    EXPECT_EQ(imported, std::vector<std::string>{file});
    // The import wrote point 0, which the refreshed grid shows in row 1.
    EXPECT_EQ(Cell(1, 3), F(21.0f));
    // With no answers left, the chooser returns nullopt and the import is not called.
    Click(CProfilePage::kAsciiImportButton);  // the user cancels
    EXPECT_EQ(imported.size(), 1u);
    // The data import writes point 1, shown in row 2 and at chart index 1.
    Click(CProfilePage::kDataImportButton);
    EXPECT_EQ(Cell(2, 3), F(22.0f));
    EXPECT_EQ(Values(0)[1], 22.0f);
}

TEST_F(ProfilePageTest, EachFamilyGetsItsOwnPageAndALoggerWithoutProfilesNone) {
    struct Case {
        int type;
        int seriesCount;
        int spacing;
    };
    // Each family's series count and point spacing; its day start is one spacing plus a day, for
    // example 900 + 86400 for quarter-hour.
    for (const Case& k :
         {Case{kQuarterHourType, 3, 900}, Case{kHourlyType, 2, 3600}, Case{kEightPointType, 2, 10800}}) {
        model_.ApplyLoggerType(k.type, 0);
        auto page = editor::CreateProfilePage(model_, nullptr);
        ASSERT_NE(page, nullptr) << k.type;
        EXPECT_EQ(page->SeriesCount(), k.seriesCount);
        EXPECT_EQ(page->GetPointSpacing(), k.spacing);
        EXPECT_EQ(page->GetDayStart(), k.spacing + 86400);
    }
    model_.ApplyLoggerType(12, 0);
    // Once this setup flags byte is cleared, the same hourly type yields no page.
    model_.Image().block[LoggerInfoImage::kSetupFlags] = 0;
    EXPECT_EQ(editor::CreateProfilePage(model_, nullptr), nullptr);
}

}  // namespace
