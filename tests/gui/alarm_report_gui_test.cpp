// The alarm report page for real under Xvfb inside a window standing in for the editor: its
// tabs with the list pages inside them, the user's change of tab and channel, and the page
// following its window's size; a screenshot of every tab for a reviewer.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include <array>
#include <memory>
#include <string>

#include "editor/alarm_report_page_wx.h"
#include "logger/alarm_config.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"

namespace {

constexpr const char* kReportTemplate = "res/alarm_report_page.xrc";

class AlarmReportGui : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::NumberedWordTable(words_, 1100);
        words_.SetWord("Channel %d", 10, 126);
        g_wordTable = &words_;
        images_.LoadIcons();
        // A logger with all three pages; channel 2's min/max data differ from channel 0's.
        model_.ApplyLoggerType(3, 0);
        for (int channel : {0, 2}) {
            std::array<std::uint8_t, CAlarmConfig::kMinMaxTableSize> minMax{};
            minMax[0] = static_cast<std::uint8_t>(10 + channel);
            model_.SetMinMaxRaw(channel, minMax);
        }
        frame_ = new wxFrame(nullptr, wxID_ANY, "report", wxDefaultPosition, wxSize(620, 420));
        page_ = std::make_unique<CAlarmReportPageWx>(frame_, model_, &images_);
        ASSERT_TRUE(page_->Valid());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page_->Window(), 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
        vt_test::WaitUntilMapped(frame_);
        frame_->Layout();
        vt_test::PumpEvents();
    }
    void TearDown() override {
        page_.reset();
        frame_->Destroy();
        vt_test::PumpEvents(2);
        g_wordTable = nullptr;
    }

    wxNotebook* Tabs() { return dynamic_cast<wxNotebook*>(page_->View().Control(CAlarmReportPage::kTabs)); }
    wxListCtrl* List(ReportKind kind) {
        vt::CDialogViewWx* view = page_->SubPageView(kind);
        return view == nullptr ? nullptr
                               : dynamic_cast<wxListCtrl*>(view->Control(page_->Logic().Page(kind)->List()));
    }

    CWordTable words_;
    CTypeImageList images_;
    CAlarmConfig model_;
    wxFrame* frame_ = nullptr;
    std::unique_ptr<CAlarmReportPageWx> page_;
};

// What the user sees of each tab: only its own list, inside the tab, and the channel combo
// for the two lists kept per channel. One tab per run: a run's later screenshots could show
// an earlier picture of the screen.
struct TabCase {
    ReportKind kind;
    const char* xrc;
    const char* screen;
    bool combo;
    int columns;
};

class AlarmReportTabGui : public AlarmReportGui, public ::testing::WithParamInterface<TabCase> {};

TEST_P(AlarmReportTabGui, ShowsOnlyItsOwnList) {
    const TabCase& c = GetParam();
    wxNotebook* tabs = Tabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetPageCount(), 3u);
    EXPECT_EQ(tabs->GetPageText(0), "word 813");
    EXPECT_EQ(tabs->GetPageText(2), "word 811");
    tabs->SetSelection(static_cast<std::size_t>(c.kind));  // as a click on the tab: the change is reported
    vt_test::PumpEvents();
    EXPECT_EQ(page_->Logic().CurrentKind(), c.kind);
    EXPECT_EQ(page_->View().IsShown(CAlarmReportPage::kChannelCombo), c.combo);
    EXPECT_EQ(page_->View().IsShown(CAlarmReportPage::kChannelLabel), c.combo);
    for (ReportKind other : {ReportKind::Exceedances, ReportKind::MinMax, ReportKind::Occurrences}) {
        wxListCtrl* list = List(other);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->IsShownOnScreen(), other == c.kind);
    }
    wxListCtrl* list = List(c.kind);
    EXPECT_EQ(list->GetItemCount(), 32);
    EXPECT_EQ(list->GetColumnCount(), c.columns);
    EXPECT_TRUE(tabs->GetScreenRect().Contains(list->GetScreenRect())) << "list outside its tab";
    vt::CDialogViewWx* sub = page_->SubPageView(c.kind);
    for (const auto& [name, cls] : vt_test::TemplateControls(c.xrc))
        EXPECT_NE(sub->Window()->FindWindow(wxXmlResource::GetXRCID(name)), nullptr) << name;
    vt_test::SmokeTestDialog(frame_, kReportTemplate, c.screen);
}

INSTANTIATE_TEST_SUITE_P(Tabs, AlarmReportTabGui,
                         ::testing::Values(TabCase{ReportKind::Exceedances, "res/report_exceedances_page.xrc",
                                                   "alarm_report_exceedances", false, 4},
                                           TabCase{ReportKind::MinMax, "res/report_min_max_page.xrc",
                                                   "alarm_report_min_max", true, 6},
                                           TabCase{ReportKind::Occurrences, "res/report_occurrences_page.xrc",
                                                   "alarm_report_occurrences", true, 3}),
                         [](const auto& info) { return std::string(info.param.screen); });

TEST_F(AlarmReportGui, ChannelChoiceAndSize) {
    wxNotebook* tabs = Tabs();
    ASSERT_NE(tabs, nullptr);
    tabs->SetSelection(2);
    vt_test::PumpEvents();
    // The third channel, chosen while the occurrences show, refills the min/max list too.
    auto* combo = dynamic_cast<wxBitmapComboBox*>(page_->View().Control(CAlarmReportPage::kChannelCombo));
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetString(2), "Channel 3");
    EXPECT_EQ(List(ReportKind::MinMax)->GetItemText(0, 5), "10.000000");
    combo->SetSelection(2);
    wxCommandEvent changed(wxEVT_COMBOBOX, combo->GetId());
    changed.SetInt(2);
    changed.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(page_->Logic().Channel(), 2);
    EXPECT_EQ(List(ReportKind::MinMax)->GetItemText(0, 5), "12.000000");
    EXPECT_EQ(page_->View().GetText(CAlarmReportPage::kUnitLabel), std::string(model_.GetChannelLabel(2)));

    // A larger window: the tab control and the shown list grow with it.
    const wxSize tabsBefore = tabs->GetSize();
    const wxSize listBefore = List(ReportKind::Occurrences)->GetSize();
    frame_->SetSize(wxSize(820, 560));
    frame_->Layout();
    // The list is laid out after the tab control, in a pass of its own.
    vt_test::PumpUntil(
        [&] {
            return tabs->GetSize().x > tabsBefore.x &&
                   List(ReportKind::Occurrences)->GetSize().x > listBefore.x;
        },
        10000);
    vt_test::PumpEvents();
    EXPECT_GT(tabs->GetSize().x, tabsBefore.x);
    EXPECT_GT(tabs->GetSize().y, tabsBefore.y);
    EXPECT_GT(List(ReportKind::Occurrences)->GetSize().x, listBefore.x);
    EXPECT_GT(List(ReportKind::Occurrences)->GetSize().y, listBefore.y);
    EXPECT_TRUE(tabs->GetScreenRect().Contains(List(ReportKind::Occurrences)->GetScreenRect()));
    EXPECT_TRUE(vt_test::SaveScreenshot(frame_, "alarm_report_resized"));
}

}  // namespace
