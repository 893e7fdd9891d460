// The alarm report page and its three list pages against fake views built from their
// templates: which tabs a logger gets, what a tab or channel change shows and refills, and
// the rows the pages make of the report records.
#include "editor/alarm_report_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"
#include "suite/date_formatter.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace {

using vt_test::FakeDialogView;

// Maps a report kind to the template of its list page. Exceedances breaks out of the switch and
// shares the final return, so that kind, or any value not listed, gets the exceedances template.
const char* TemplateOf(ReportKind kind) {
    switch (kind) {
        case ReportKind::MinMax: return "report_min_max_page.xrc";
        case ReportKind::Occurrences: return "report_occurrences_page.xrc";
        case ReportKind::Exceedances: break;
    }
    return "report_exceedances_page.xrc";
}

// Makes fake views of the list pages and remembers which one is shown.
class FakeHost final : public IReportPageHost {
public:
    // Builds a view of the page's kind and initialises the page against it. It records the tab the
    // page was placed in and starts the view hidden. The view stays owned by views, and the
    // returned pointer is only borrowed.
    vt::IDialogView* CreateSubPage(CReportListPage& page, int tab) override {
        auto view = std::make_unique<FakeDialogView>(FakeDialogView::FromTemplate(TemplateOf(page.Kind())));
        vt::InitialiseDialog(page, *view, g_wordTable);
        tabs[page.Kind()] = tab;
        shown[view.get()] = false;
        views[page.Kind()] = std::move(view);
        return views[page.Kind()].get();
    }
    void ShowSubPage(vt::IDialogView& page, bool show) override {
        // Any view passed here must be one this host made; otherwise the test fails before the map
        // is changed.
        ASSERT_TRUE(shown.count(&page)) << "a view the host did not make";
        shown[&page] = show;
    }
    // The kinds whose page is shown.
    std::vector<ReportKind> Shown() const {
        // Kinds come out in the map's key order, which is the order of ReportKind.
        std::vector<ReportKind> out;
        for (const auto& [kind, view] : views)
            if (shown.at(view.get())) out.push_back(kind);
        return out;
    }
    FakeDialogView& View(ReportKind kind) { return *views.at(kind); }

    // One view per kind; a later page of the same kind replaces the earlier entry.
    std::map<ReportKind, std::unique_ptr<FakeDialogView>> views;
    std::map<ReportKind, int> tabs;
    // Keyed by view address, which is also how ShowSubPage identifies its argument.
    std::map<const vt::IDialogView*, bool> shown;
};

// Fixture for the alarm report page and its list pages. It installs the words the pages need as
// the global word table and keeps one model, one fake host and the report page's own view, built
// from its template.
class AlarmReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 1100 entries cover every word number set below, the highest being 943.
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {
            {126, "Channel %d"}, {171, "Type"},        {299, "Date"},        {386, "Channel"},
            {803, "Start"},      {804, "End"},         {805, "Minimum"},     {806, "Time of Minimum"},
            {807, "Maximum"},    {808, "Time of Max"}, {809, "Average"},     {810, "Alarm"},
            {811, "Actual"},     {812, "Min/Max"},     {813, "Exceedances"}, {815, "Low level"},
            {816, "Rate rise"},  {840, "Day (Time)"},  {943, "Channel:"},
        };
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        g_wordTable = &words_;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // The report page of a logger of `type`, initialised.
    std::unique_ptr<CAlarmReportPage> Open(int type) {
        // The logger type is applied before the page is built and initialised, so the tabs it
        // makes follow that type.
        model_.ApplyLoggerType(type, 0);
        auto page = std::make_unique<CAlarmReportPage>(model_, nullptr, host_);
        vt::InitialiseDialog(*page, view_, g_wordTable);
        return page;
    }

    // Imitates a user choosing a tab: the selection is set in the view first, then
    // SelectionChanged is sent for the page to read it.
    void ChooseTab(CAlarmReportPage& page, int tab) {
        view_.SetSelection(CAlarmReportPage::kTabs, tab);
        page.OnCommand(view_, CAlarmReportPage::kTabs, vt::ControlEvent::SelectionChanged);
    }

    // Collects the text of one column from every row of a list, in row order.
    static std::vector<std::string> Column(const FakeDialogView& view, int list, int column) {
        std::vector<std::string> out;
        for (int i = 0; i < view.GetItemCount(list); ++i)
            out.push_back(view.GetItemColumnText(list, i, column));
        return out;
    }

    CWordTable words_;
    CAlarmConfig model_;
    FakeHost host_;
    FakeDialogView view_ = FakeDialogView::FromTemplate("alarm_report_page.xrc");
};

// Tab item data hold the ReportKind as an integer: 0 is exceedances, 1 is min/max and 2 is the
// "Actual" occurrences page. Types 1 and 52 get all three tabs, type 14 gets exceedances and
// occurrences, and types 12 and 55 get exceedances only. One page is made per tab, and the report
// opens on exceedances with the channel controls hidden. Those controls are still filled, for
// channel 0.
TEST_F(AlarmReportTest, TabsFollowTheLoggerAndOpenOnTheExceedances) {
    struct Case {
        const char* legend;
        int type;
        std::vector<std::string> tabs;
        std::vector<std::intptr_t> kinds;
    };
    const Case cases[] = {
        {"quarter-hour profiles, min/max type", 1, {"Exceedances", "Min/Max", "Actual"}, {0, 1, 2}},
        {"the last min/max type", 52, {"Exceedances", "Min/Max", "Actual"}, {0, 1, 2}},
        {"hourly profiles", 12, {"Exceedances"}, {0}},
        {"eight-point profiles", 14, {"Exceedances", "Actual"}, {0, 2}},
        {"no profiles", 55, {"Exceedances"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Host and view are rebuilt for each case, so pages and tabs from the previous logger type
        // are not counted.
        host_ = FakeHost();
        view_ = FakeDialogView::FromTemplate("alarm_report_page.xrc");
        auto page = Open(c.type);
        std::vector<std::string> tabs;
        std::vector<std::intptr_t> kinds;
        for (int i = 0; i < view_.GetItemCount(CAlarmReportPage::kTabs); ++i) {
            tabs.push_back(view_.GetItemText(CAlarmReportPage::kTabs, i));
            kinds.push_back(view_.GetItemData(CAlarmReportPage::kTabs, i));
        }
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(kinds, c.kinds);
        // Each page sits in the tab of its kind.
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(host_.tabs.at(static_cast<ReportKind>(c.kinds[i])), static_cast<int>(i));
        // A page is made only for the kinds the logger has, one per tab.
        EXPECT_EQ(host_.views.size(), c.kinds.size());
        EXPECT_EQ(page->CurrentKind(), ReportKind::Exceedances);
        EXPECT_EQ(view_.GetSelection(CAlarmReportPage::kTabs), 0);
        EXPECT_EQ(host_.Shown(), std::vector<ReportKind>{ReportKind::Exceedances});
        for (int control :
             {CAlarmReportPage::kChannelCombo, CAlarmReportPage::kUnitLabel, CAlarmReportPage::kChannelLabel})
            EXPECT_FALSE(view_.IsShown(control)) << control;
        EXPECT_EQ(view_.GetText(CAlarmReportPage::kChannelLabel), "Channel:");
        EXPECT_EQ(view_.GetSelection(CAlarmReportPage::kChannelCombo), 0);
        EXPECT_EQ(view_.GetText(CAlarmReportPage::kUnitLabel), std::string(model_.GetChannelLabel(0)));
    }
}

// Channels 0 and 2 get different report bytes, so each list shows which channel it was filled for.
// At open, both channel pages are filled for channel 0. Choosing index 2 in the combo refills both
// for channel 2, and the choice survives a switch to the exceedances tab and back.
TEST_F(AlarmReportTest, ChannelPagesShowTheComboAndRefillForTheChosenChannel) {
    // Report data of channels 0 and 2 that tell the channels apart.
    model_.ApplyLoggerType(3, 0);
    for (int channel : {0, 2}) {
        std::array<std::uint8_t, CAlarmConfig::kMinMaxTableSize> minMax{};
        // The first value of day 0 shows in the Average column, 5: 10 for channel 0 and 12 for
        // channel 2.
        minMax[0] = static_cast<std::uint8_t>(10 + channel);  // first value of day 0
        // Times count quarter hours: 4 + 2 = 6 for channel 2 gives 01:30:00 in the Time of Minimum
        // column.
        minMax[6] = static_cast<std::uint8_t>(4 + channel);   // first time: quarter hours
        model_.SetMinMaxRaw(channel, minMax);
        std::array<std::uint8_t, CAlarmConfig::kOccurrenceBlockSize> occurrences{};
        // The occurrence table sits at the end of the block. Its first byte is day 0's start: 1
        // gives 00:15 for channel 0, and 3 gives 00:45 for channel 2.
        occurrences[CAlarmConfig::kOccurrenceBlockSize - CAlarmConfig::kOccurrenceTableSize] =
            static_cast<std::uint8_t>(1 + channel);
        model_.SetOccurrencesRaw(channel, occurrences);
    }
    auto page = Open(3);
    const int minMaxList = CReportMinMaxPage::kList;
    const int occurrenceList = CReportOccurrencesPage::kList;
    EXPECT_EQ(host_.View(ReportKind::MinMax).GetItemColumnText(minMaxList, 0, 5), "10.000000");
    EXPECT_EQ(host_.View(ReportKind::Occurrences).GetItemColumnText(occurrenceList, 0, 1), "00:15");

    ChooseTab(*page, 1);
    EXPECT_EQ(page->CurrentKind(), ReportKind::MinMax);
    EXPECT_EQ(host_.Shown(), std::vector<ReportKind>{ReportKind::MinMax});
    for (int control :
         {CAlarmReportPage::kChannelCombo, CAlarmReportPage::kUnitLabel, CAlarmReportPage::kChannelLabel})
        EXPECT_TRUE(view_.IsShown(control)) << control;
    ASSERT_GE(view_.GetItemCount(CAlarmReportPage::kChannelCombo), 3);
    // Combo items are numbered one-based with word 126, so index 2 reads "Channel 3".
    EXPECT_EQ(view_.GetItemText(CAlarmReportPage::kChannelCombo, 2), "Channel 3");

    view_.SetSelection(CAlarmReportPage::kChannelCombo, 2);
    page->OnCommand(view_, CAlarmReportPage::kChannelCombo, vt::ControlEvent::SelectionChanged);
    EXPECT_EQ(page->Channel(), 2);
    EXPECT_EQ(host_.View(ReportKind::MinMax).GetItemColumnText(minMaxList, 0, 5), "12.000000");
    EXPECT_EQ(host_.View(ReportKind::MinMax).GetItemColumnText(minMaxList, 0, 2), "01:30:00");
    // Both channel lists always have 32 rows, one per report day, whatever the data.
    EXPECT_EQ(host_.View(ReportKind::MinMax).GetItemCount(minMaxList), 32);
    EXPECT_EQ(host_.View(ReportKind::Occurrences).GetItemColumnText(occurrenceList, 0, 1), "00:45");
    EXPECT_EQ(host_.View(ReportKind::Occurrences).GetItemCount(occurrenceList), 32);
    EXPECT_EQ(view_.GetText(CAlarmReportPage::kUnitLabel), std::string(model_.GetChannelLabel(2)));

    // Tab 2 is the occurrences page, which also depends on the channel, so the combo stays shown.
    ChooseTab(*page, 2);
    EXPECT_EQ(host_.Shown(), std::vector<ReportKind>{ReportKind::Occurrences});
    EXPECT_TRUE(view_.IsShown(CAlarmReportPage::kChannelCombo));
    ChooseTab(*page, 0);
    EXPECT_EQ(host_.Shown(), std::vector<ReportKind>{ReportKind::Exceedances});
    EXPECT_FALSE(view_.IsShown(CAlarmReportPage::kChannelCombo));
    EXPECT_FALSE(view_.IsShown(CAlarmReportPage::kChannelLabel));
    // The channel stays chosen for when a channel page comes back.
    EXPECT_EQ(page->Channel(), 2);
}

// Each exceedance record is four bytes: entry, minute, hour and day. Only the low bits count: 4
// for the entry and 6 for the minute, as the 0xFF and 0xC0 | 59 bytes show, and 5 for the hour and
// the day. The Alarm column shows the entry plus one, so entry 2 shows 3 and entry 15 shows 16.
// Channel and type are filled only once the model holds the logger's alarm table.
TEST_F(AlarmReportTest, ExceedanceRowsNameChannelAndTypeOnlyWithTheLoggersAlarmTable) {
    model_.ApplyLoggerType(55, 0);
    std::array<std::uint8_t, CAlarmConfig::kExceedances * CAlarmConfig::kExceedanceRecordSize> records{};
    // Record 0: entry 2 at day 9, 07:05. Record 5: every spare bit set around entry 15,
    // day 31, 23:59, which must not leak into the fields.
    const std::uint8_t first[4] = {0x02, 5, 7, 9};
    const std::uint8_t spare[4] = {0xFF, 0xC0 | 59, 0xE0 | 23, 0xE0 | 31};
    std::memcpy(records.data(), first, 4);
    std::memcpy(records.data() + 5 * 4, spare, 4);
    model_.SetExceedancesRaw(records);

    CReportExceedancesPage page(model_, nullptr);
    FakeDialogView view = FakeDialogView::FromTemplate("report_exceedances_page.xrc");
    vt::InitialiseDialog(page, view, g_wordTable);
    const int list = CReportExceedancesPage::kList;
    ASSERT_EQ(view.GetItemCount(list), 32);
    std::vector<std::string> headers;
    for (const auto& column : view.At(list).columns) headers.push_back(column.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"Day (Time)", "Alarm", "Channel", "Type"}));
    EXPECT_EQ(view.GetItemText(list, 0), "09 (07:05)");
    EXPECT_EQ(view.GetItemText(list, 5), "31 (23:59)");
    // Record 1 was left all zero and still makes a row, as do all 32 records.
    EXPECT_EQ(view.GetItemText(list, 1), "00 (00:00)");
    EXPECT_EQ(view.At(list).items[0].image, CReportExceedancesPage::kRowImage);
    EXPECT_EQ(view.GetItemColumnText(list, 0, 1), "3");
    EXPECT_EQ(view.GetItemColumnText(list, 5, 1), "16");
    // No alarm table was read from the logger: day, time and entry only.
    EXPECT_EQ(Column(view, list, 2), std::vector<std::string>(32));
    EXPECT_EQ(Column(view, list, 3), std::vector<std::string>(32));

    // The logger's table: entry 2 watches channel 4 (index 3) with type 2, entry 15 channel 12
    // with type 3; the channel byte's top bit is not part of the channel.
    std::array<std::uint8_t, CAlarmConfig::kAlarmTableSize> table{};
    // Alarm table entries are four bytes each. Byte 0 is the channel index, shown one-based as
    // "04". Byte 1 is the alarm type, of which only the low nibble counts: 0xF0 | 3 reads as 3,
    // "Rate rise".
    table[2 * 4] = 3;
    table[2 * 4 + 1] = 2;
    table[15 * 4] = 0x80 | 11;
    table[15 * 4 + 1] = 0xF0 | 3;
    model_.SetAlarmTableRaw(table);
    // The list is emptied before the page is initialised again, so the rows checked afterwards
    // come from the second fill alone.
    view.ClearItems(list);
    vt::InitialiseDialog(page, view, g_wordTable);
    ASSERT_EQ(view.GetItemCount(list), 32);
    EXPECT_EQ(view.GetItemColumnText(list, 0, 2), "04");
    EXPECT_EQ(view.GetItemColumnText(list, 0, 3), "Low level");
    EXPECT_EQ(view.GetItemColumnText(list, 5, 2), "12");
    EXPECT_EQ(view.GetItemColumnText(list, 5, 3), "Rate rise");
}

// The clock is stored little-endian at byte 9 of the image as seconds, set to one hour past the
// start of a day. Dates appear only once the image is marked valid. Row i is then dated i + 1 days
// before the clock's day, so row 0 is the day before.
TEST_F(AlarmReportTest, ChannelRowsPlaceValuesAndTimesUnderTheirHeaders) {
    // A logger whose clock is known (recording mode 2, clock in seconds at 9).
    model_.ApplyLoggerType(55, 0);
    vt::le::PutU32(model_.Image().Block(), 9,
                   static_cast<std::uint32_t>(CDateFormatter::DateToSeconds(2026, 3, 1) + 3600));
    std::array<std::uint8_t, CAlarmConfig::kMinMaxTableSize> minMax{};
    // Day 1: values -5, 7, 300; first time 4 quarter hours (01:00), second 95 (23:45).
    const std::uint8_t record[8] = {0xFB, 0xFF, 7, 0, 0x2C, 0x01, 4, 95};
    std::memcpy(minMax.data() + 8, record, 8);
    model_.SetMinMaxRaw(0, minMax);
    std::array<std::uint8_t, CAlarmConfig::kOccurrenceBlockSize> occurrences{};
    const std::size_t table = CAlarmConfig::kOccurrenceBlockSize - CAlarmConfig::kOccurrenceTableSize;
    // Occurrence days are two bytes each, start then end, at table + 2 × day, in quarter hours: 1
    // gives 00:15 and 94 gives 23:30.
    occurrences[table + 2] = 1;   // day 1 starts 00:15
    occurrences[table + 3] = 94;  // and ends 23:30
    model_.SetOccurrencesRaw(0, occurrences);

    CReportMinMaxPage minMaxPage(model_, nullptr);
    CReportOccurrencesPage occurrencePage(model_, nullptr);
    FakeDialogView minMaxView = FakeDialogView::FromTemplate("report_min_max_page.xrc");
    FakeDialogView occurrenceView = FakeDialogView::FromTemplate("report_occurrences_page.xrc");
    const int mm = CReportMinMaxPage::kList;
    const int oc = CReportOccurrencesPage::kList;

    // Without data read from a logger the dates are unknown.
    vt::InitialiseDialog(minMaxPage, minMaxView, g_wordTable);
    vt::InitialiseDialog(occurrencePage, occurrenceView, g_wordTable);
    EXPECT_EQ(Column(minMaxView, mm, 0), std::vector<std::string>(32));
    EXPECT_EQ(Column(occurrenceView, oc, 0), std::vector<std::string>(32));

    model_.Image().valid = 1;
    // The list is refilled explicitly after valid is set, since the earlier initialisation left
    // the dates empty.
    minMaxPage.FillList(minMaxView, 0);
    occurrencePage.FillList(occurrenceView, 0);
    std::vector<std::string> headers;
    for (const auto& column : minMaxView.At(mm).columns) headers.push_back(column.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"Date", "Minimum", "Time of Minimum", "Maximum",
                                                 "Time of Max", "Average"}));
    headers.clear();
    for (const auto& column : occurrenceView.At(oc).columns) headers.push_back(column.header);
    EXPECT_EQ(headers, (std::vector<std::string>{"Date", "Start", "End"}));

    // Row i is report day i, dated i + 1 days before the logger's clock.
    std::string firstDay, secondDay;
    CDateFormatter::FormatDateParts(2026, 2, 28, firstDay, 0);
    CDateFormatter::FormatDateParts(2026, 2, 27, secondDay, 0);
    for (const FakeDialogView* view : {&minMaxView, &occurrenceView}) {
        const int list = view == &minMaxView ? mm : oc;
        ASSERT_EQ(view->GetItemCount(list), 32);
        EXPECT_EQ(view->GetItemText(list, 0), firstDay);
        EXPECT_EQ(view->GetItemText(list, 1), secondDay);
    }
    // Minimum is the entry's second value, maximum its third, average its first.
    EXPECT_EQ(minMaxView.GetItemColumnText(mm, 1, 1), "7.000000");
    EXPECT_EQ(minMaxView.GetItemColumnText(mm, 1, 2), "01:00:00");
    EXPECT_EQ(minMaxView.GetItemColumnText(mm, 1, 3), "300.000000");
    EXPECT_EQ(minMaxView.GetItemColumnText(mm, 1, 4), "23:45:00");
    EXPECT_EQ(minMaxView.GetItemColumnText(mm, 1, 5), "-5.000000");
    EXPECT_EQ(minMaxView.At(mm).items[1].image, CReportMinMaxPage::kRowImage);
    EXPECT_EQ(occurrenceView.GetItemColumnText(oc, 1, 1), "00:15");
    EXPECT_EQ(occurrenceView.GetItemColumnText(oc, 1, 2), "23:30");
    EXPECT_EQ(occurrenceView.At(oc).items[1].image, CReportOccurrencesPage::kRowImage);
}

// The page is wanted only when asked for and both the zone and the location are non-null and
// non-empty. Each case leaves out exactly one of these.
TEST_F(AlarmReportTest, ShownOnlyWhenAskedForAndTheSiteIsKnown) {
    struct Case {
        bool asked;
        const char* zone;
        const char* location;
        bool wanted;
    };
    const Case cases[] = {
        {true, "Z01", "L0007", true},  {false, "Z01", "L0007", false}, {true, nullptr, "L0007", false},
        {true, "Z01", nullptr, false}, {true, "", "L0007", false},     {true, "Z01", "", false},
    };
    for (const Case& c : cases) {
        // A fresh model per case, so a site set by the previous case cannot satisfy the check.
        CAlarmConfig model;
        model.SetSite(c.zone, "zone", c.location, "location");
        EXPECT_EQ(CAlarmReportPage::Wanted(model, c.asked), c.wanted)
            << c.asked << " " << (c.zone ? c.zone : "null") << " " << (c.location ? c.location : "null");
    }
}

}  // namespace
