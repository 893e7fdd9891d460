// The profile page under Xvfb: its template with the grid, chart and splitter bar in place; a
// cell edited in the grid's own editor moves the chart; the chart zoomed and hovered moves the
// grid; a column pasted with Ctrl+V; the splitter bar dragged and the page resized. Screenshots
// go to build/screens.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "chart/chart_series.h"
#include "chart/chart_wnd_wx.h"
#include "editor/alarm_editor_dialog.h"
#include "editor/alarm_editor_dlg.h"
#include "editor/profile_chart.h"
#include "editor/profile_families.h"
#include "editor/profile_grid_wx.h"
#include "editor/profile_page_wx.h"
#include "editor/profile_pages.h"
#include "editor/splitter_bar_wx.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/popup_menu_driver.h"
#include "support/showing_ui.h"

namespace {

using editor::CProfilePage;

// Each test gets a quarter-hour page with a sine-shaped profile in its own window at 900x640, and
// the grid, chart and splitter bar found among its children; tests change the model or send events
// and read the page's state back.
class ProfilePageGui : public ::testing::Test {
protected:
    void SetUp() override {
        // 1100 empty entries so every id set below, up to 1014, has a slot.
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {{301, "Time"},
                                                     {794, "Upper"},
                                                     {795, "Lower"},
                                                     {811, "Profile"},
                                                     {308, "Monday"},
                                                     {309, "Tuesday"},
                                                     {310, "Wednesday"},
                                                     {311, "Thursday"},
                                                     {312, "Friday"},
                                                     {313, "Saturday"},
                                                     {314, "Sunday"},
                                                     {317, "All days"},
                                                     {907, "Lower exceedance:"},
                                                     {908, "Upper exceedance:"},
                                                     {909, "Import from data..."},
                                                     {910, "Import ASCII..."},
                                                     {966, "Copy..."},
                                                     {5, "Channel %d"}};
        // Each word is stored under its id with its length in bytes.
        for (auto [n, t] : words) words_.SetWord(t, static_cast<int>(std::string(t).size()), n);
        // The chart's popup menu texts.
        for (int n :
             {678, 679, 680, 681, 682, 683, 684, 685, 686, 687, 688, 689, 690, 691, 1012, 1013, 1014}) {
            const std::string text = "Menu " + std::to_string(n);
            words_.SetWord(text.c_str(), static_cast<int>(text.size()), n);
        }
        g_wordTable = &words_;
        // The global flag is cleared so a chart from an earlier test leaves no reference rectangle
        // set for this one.
        g_chartReferenceRectSet = false;
        model_.ApplyLoggerType(1, 0);  // the quarter-hour family
        // Channel 0 gets exceedances of 20 upper and 10 lower, from which the page derives its
        // bands.
        model_.SetUpperExceedance(0, 20);
        model_.SetLowerExceedance(0, 10);
        // 96 quarter-hours per day type: 96 * 0.0654 is about 6.28, so each day holds about one
        // whole sine period around 40 with an amplitude of 20, raised by the day type's index so
        // the days differ.
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < 96; ++k)
                model_.SetQuarterHourProfileValue(d, 0, k, 40.0f + 20.0f * std::sin(k * 0.0654f) + d);
        window_ = std::make_unique<editor::ProfilePageWindow>(
            nullptr, editor::CreateProfilePage(model_, nullptr), &words_);
        ASSERT_NE(window_->Window(), nullptr);
        window_->Window()->SetSize(900, 640);
        // The events are pumped so the size is applied and the page laid out before its children
        // are looked up.
        vt_test::PumpEvents(5);
        page_ = &window_->Page();
        grid_ = vt_test::FindChild<editor::CProfileGrid>(window_->Window());
        chart_ = vt_test::FindChild<vt::ChartWindow>(window_->Window());
        bar_ = vt_test::FindChild<editor::SplitterBarWindow>(window_->Window());
        ASSERT_NE(grid_, nullptr);
        ASSERT_NE(chart_, nullptr);
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override {
        window_.reset();
        g_wordTable = nullptr;
    }

    // Types into a cell through the grid's own in-place editor.
    void EditCell(int row, int column, const wxString& text) {
        // Rows and columns are taken 1-based and turned into the grid's 0-based cell.
        grid_->SetGridCursor(row - 1, column - 1);
        grid_->EnableCellEditControl();
        ASSERT_TRUE(grid_->IsCellEditControlShown());
        wxGridCellEditor* editor = grid_->GetCellEditor(row - 1, column - 1);
        auto* edit = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        ASSERT_NE(edit, nullptr);
        edit->SetValue(text);
        // GetCellEditor hands back a counted reference, which is released here.
        editor->DecRef();
        // Closing the editor control is what hands the typed text to the grid and so to the page.
        grid_->DisableCellEditControl();
        vt_test::PumpEvents(3);
    }
    void Mouse(wxWindow* w, wxEventType type, int x, int y) {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        // The left button is held for every event but the release, so a motion between a down and
        // an up reads as a drag.
        e.m_leftDown = type != wxEVT_LEFT_UP;
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    }
    // The panel that holds the grid in the template's place.
    wxWindow* GridPlace() const { return grid_->GetParent(); }
    // Series 0 is the profile; series 1 is used later as a band.
    ChartSeriesData& Profile() const { return *page_->Series(0)->data; }

    CWordTable words_;
    CAlarmConfig model_;
    std::unique_ptr<editor::ProfilePageWindow> window_;
    CProfilePage* page_ = nullptr;
    editor::CProfileGrid* grid_ = nullptr;
    vt::ChartWindow* chart_ = nullptr;
    editor::SplitterBarWindow* bar_ = nullptr;
};

TEST_F(ProfilePageGui, TheTemplateHoldsItsControlsWithWordsAndTheGridChartAndBarInPlace) {
    wxWindow* page = window_->Window();
    // Every control of the template must exist under its XRC id and, where its class is known, be
    // of that class.
    for (const auto& [name, cls] : vt_test::TemplateControls("res/profile_page.xrc")) {
        wxWindow* w = page->FindWindow(wxXmlResource::GetXRCID(name));
        ASSERT_NE(w, nullptr) << name;
        if (cls != "unknown") {
            EXPECT_TRUE(w->IsKindOf(wxClassInfo::FindClass(cls))) << name;
        }
    }
    EXPECT_EQ(page->FindWindow(CProfilePage::kGridControl), grid_);
    // The grid fills the client area of the panel that holds it.
    EXPECT_EQ(grid_->GetSize(), GridPlace()->GetClientSize());
    // The template's chart placeholder is hidden while the chart window stands in for it.
    EXPECT_FALSE(page->FindWindow(CProfilePage::kChartPlace)->IsShown());
    EXPECT_EQ(bar_->GetId(), CProfilePage::kSplitterId);
    EXPECT_EQ(vt_test::TemplateLabelsLeft(page, {}), std::vector<std::string>{});
    EXPECT_EQ(grid_->GetNumberRows(), 96);
    EXPECT_EQ(grid_->GetNumberCols(), 3);
    EXPECT_EQ(grid_->GetColLabelValue(2), "Profile");
    // The first row is labelled with the end of its quarter-hour, 00:15.
    EXPECT_EQ(grid_->GetRowLabelValue(0), "00:15");
    // The time column is read-only, the profile column editable.
    EXPECT_TRUE(grid_->IsReadOnly(0, 0));
    EXPECT_FALSE(grid_->IsReadOnly(0, 2));
    EXPECT_GE(grid_->GetColSize(2), grid_->GetDefaultColSize() * 7 / 8);  // wider where its values need it
    EXPECT_TRUE(vt_test::SaveScreenshot(page, "profile_page"));
}

// A column takes the width its longest value needs, never less than the page gave it.
TEST_F(ProfilePageGui, GridColumnsHoldTheirWholeValues) {
    // A lower exceedance of 250 pushes the lower band below zero, so its texts carry minus signs;
    // together with 123456.5 in row 3 they make values wider than the default.
    model_.SetLowerExceedance(0, 250);  // a lower band of negative values, wider than the profile
    model_.SetQuarterHourProfileValue(0, 0, 3, 123456.5f);
    page_->ReloadChannel();
    vt_test::PumpEvents(3);
    const int given = grid_->GetDefaultColSize() * 7 / 8;
    // For each column: its width is at least the given width, AutoSizeColumn never finds it too
    // narrow, and its width is then restored so the grid stays as the page laid it out.
    for (int c = 0; c < grid_->GetNumberCols(); ++c) {
        const int width = grid_->GetColSize(c);
        EXPECT_GE(width, given) << c;
        grid_->AutoSizeColumn(c, false);
        EXPECT_GE(width, grid_->GetColSize(c)) << "column " << c << " cuts " << grid_->GetCellValue(3, c);
        grid_->SetColSize(c, width);
    }
}

TEST_F(ProfilePageGui, EditingACellMovesTheChartAndAWordIsRefused) {
    // Grid row 3, column 3 is cell (2, 2): the profile at quarter-hour index 2 of day type 0.
    EditCell(3, 3, "75");
    EXPECT_EQ(model_.GetQuarterHourProfile(0, 0)[2], 75.0f);
    EXPECT_EQ(Profile().values[2], 75.0f);
    const float fU = editor::UpperBandFactor(20);
    // The upper band follows the edited value, scaled by the factor the page derives from the
    // exceedance of 20.
    EXPECT_EQ(page_->Series(1)->data->values[2], 75.0f * fU);
    EXPECT_EQ(grid_->GetCellValue(2, 1), wxString::Format("%f", 75.0f * fU));
    EXPECT_EQ(grid_->GetCellValue(2, 2), "75");
    EXPECT_TRUE(vt_test::SaveScreenshot(window_->Window(), "profile_page_edited"));

    // Text that is not a number is refused: the cell reverts to 75 and the model keeps 75.
    EditCell(3, 3, "seventy");
    EXPECT_EQ(grid_->GetCellValue(2, 2), "75");
    EXPECT_EQ(model_.GetQuarterHourProfile(0, 0)[2], 75.0f);
}

TEST_F(ProfilePageGui, ZoomingAndHoveringTheChartFocusesTheGridCellOfThePoint) {
    CChartWnd& chart = chart_->Chart();
    // Each grid row is 900 seconds on the chart's axis, so from is the point of 0-based row 60,
    // and the zoom shows 24 rows, six hours, with y from 0 to 100.
    const int32_t from = Profile().xStart + 60 * 900;
    chart.ZoomTo(from, from + 24 * 900, 0.0f, 100.0f, 0);
    chart_->Refresh();
    vt_test::PumpEvents(3);
    // The visible minimum may lie up to one row's step before from.
    EXPECT_GE(chart.VisXMin(), from - 900);
    const ChartRect plot = chart.Plot();
    // Hovering over the plot's centre moves the grid cursor to the row of the point under the
    // mouse.
    Mouse(chart_, wxEVT_MOTION, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    vt_test::PumpEvents(3);
    const int row = grid_->GetGridCursorRow() + 1;
    // The cursor row's time, the inverse of the 900-second step, must lie inside the zoomed range.
    const int32_t x = Profile().xStart + (row - 1) * 900;
    EXPECT_GE(x, chart.VisXMin());
    EXPECT_LE(x, chart.VisXMax());
    EXPECT_GT(row, 60);
    // The cursor lands in the profile column, and the grid scrolls so that the cell can be seen.
    EXPECT_EQ(grid_->GetGridCursorCol(), 2);
    EXPECT_TRUE(grid_->IsVisible(row - 1, 2, false));
    EXPECT_TRUE(vt_test::SaveScreenshot(window_->Window(), "profile_page_zoomed"));
}

// Labels of every item of a menu and its submenus, separators left out.
void CollectLabels(const wxMenu& menu, std::vector<std::string>& labels) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        // Labels are read without mnemonics or accelerators, and submenus are walked recursively.
        labels.push_back(item->GetItemLabelText().utf8_string());
        if (const wxMenu* sub = item->GetSubMenu()) CollectLabels(*sub, labels);
    }
}

// The page switches the text-note submenu off with empty texts and its series carry no unit
// text: nothing of that may become an item with an empty label.
TEST_F(ProfilePageGui, TheChartsPopupMenuHoldsNoItemWithAnEmptyLabel) {
    CChartWnd& chart = chart_->Chart();
    const ChartRect plot = chart.Plot();
    const int px = (plot.left + plot.right) / 2, py = (plot.top + plot.bottom) / 2;
    // The menu model is built for the plot's centre and turned into a wxMenu as the chart's popup
    // would be.
    const std::vector<vt::ChartMenuItem> model = chart.BuildContextMenu(chart.XAt(px, true), px, py);
    wxMenu menu;
    vt::FillChartMenu(menu, model);
    std::vector<std::string> labels;
    CollectLabels(menu, labels);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), std::string()), 0);
    // The cursor read-out is there, with the day type of the point and its value.
    const wxMenuItem* cursor = menu.FindItemByPosition(0);
    ASSERT_NE(cursor->GetSubMenu(), nullptr);
    EXPECT_EQ(cursor->GetItemLabelText(), "Menu 1013");
    // The read-out submenu carries at least two items, the day type and the value.
    EXPECT_GE(cursor->GetSubMenu()->GetMenuItemCount(), 2u);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Menu 679"), 1);
}

// The profile chart's legend shows one line, yet its popup menu offers all three series (the
// profile and its two bands), and each item brings its own series to the front.
TEST_F(ProfilePageGui, EverySeriesOfTheChartCanBeChosenFromItsPopupMenu) {
    CChartWnd& chart = chart_->Chart();
    const ChartRect plot = chart.Plot();
    const int px = (plot.left + plot.right) / 2, py = (plot.top + plot.bottom) / 2;
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        // Another series is brought to the front first, so the pick from the menu must change the
        // front slot.
        chart.BringSeriesToFront(slot == 0 ? 1 : 0);
        std::vector<std::string> series;
        // The driver gets the popup as it opens and picks the item whose label starts with the
        // slot's 1-based number and " - "; series gathers every label of that form.
        vt_test::PopupMenuDriver user(chart_, [&](wxMenu& menu) {
            std::vector<std::string> labels;
            vt_test::MenuLabels(menu, labels);
            int pick = 0;
            for (const std::string& label : labels) {
                for (int s = 1; s <= 3; ++s)
                    if (label.rfind(std::to_string(s) + " - ", 0) == 0) series.push_back(label);
                if (label.rfind(std::to_string(slot + 1) + " - ", 0) == 0)
                    pick = vt_test::FindMenuItem(menu, label)->GetId();
            }
            return pick;
        });
        // A right-button press on the chart opens its popup menu.
        wxMouseEvent click(wxEVT_RIGHT_DOWN);
        click.SetPosition(wxPoint(px, py));
        click.SetEventObject(chart_);
        chart_->GetEventHandler()->ProcessEvent(click);
        vt_test::PumpEvents(3);
        // The popup opened once, showed all three series, and the pick moved the chosen one to the
        // front.
        ASSERT_EQ(user.Opened(), 1);
        EXPECT_EQ(series.size(), 3u);
        EXPECT_EQ(chart.FrontSlot(), slot);
        EXPECT_EQ(chart.GraphType(), 0);
    }
}

TEST_F(ProfilePageGui, CtrlVPastesAColumnIntoTheProfile) {
    ASSERT_TRUE(wxTheClipboard->Open());
    // Four lines for rows 4 to 7 from the cursor; "not" in the third is not a number.
    wxTheClipboard->SetData(new wxTextDataObject("11\n12.5\nnot\n14\n"));
    wxTheClipboard->Close();
    grid_->SetGridCursor(4, 2);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'V';
    key.m_controlDown = true;
    // The key goes to the grid's own window, where the grid handles its keys.
    key.SetEventObject(grid_->GetGridWindow());
    grid_->GetGridWindow()->GetEventHandler()->ProcessEvent(key);
    vt_test::PumpEvents(3);
    const float* p = model_.GetQuarterHourProfile(0, 0);
    // Read after the paste; since row 6 was refused, this is its old value.
    const float before = Profile().values[6];
    EXPECT_EQ(p[4], 11.0f);
    EXPECT_EQ(p[5], 12.5f);
    EXPECT_EQ(p[7], 14.0f);
    EXPECT_EQ(Profile().values[5], 12.5f);
    // The refused row shows its old value again, formatted with %f.
    EXPECT_EQ(grid_->GetCellValue(6, 2), wxString::Format("%f", before));  // refused and restored
    EXPECT_TRUE(vt_test::SaveScreenshot(window_->Window(), "profile_page_pasted"));
}

TEST_F(ProfilePageGui, DraggingTheBarMovesThePanesWhichKeepTouchingIt) {
    const int border = editor::CSplitterBar::kBorderThickness;
    const wxRect start = bar_->GetRect();
    // The bar overlaps the chart's bottom edge by its border thickness.
    EXPECT_EQ(chart_->GetRect().GetBottom() + 1, start.GetTop() + border);
    // The bar follows the mouse while dragged, so each event is relative to where it is now.
    Mouse(bar_, wxEVT_LEFT_DOWN, 20, 0);
    EXPECT_EQ(bar_->GetRect().GetTop(), start.GetTop());
    // 40 above the bar; the bar moves with it.
    Mouse(bar_, wxEVT_MOTION, 20, -40);
    EXPECT_EQ(bar_->GetRect().GetTop(), start.GetTop() - 40);
    EXPECT_EQ(chart_->GetRect().GetBottom() + 1, start.GetTop() + border);  // panes wait for the drop
    // Released 40 above the already moved bar, so it ends 80 above where it started.
    Mouse(bar_, wxEVT_LEFT_UP, 20, -40);
    vt_test::PumpEvents(3);
    const wxRect moved = bar_->GetRect();
    EXPECT_EQ(moved.GetTop(), start.GetTop() - 80);
    EXPECT_EQ(chart_->GetRect().GetBottom() + 1, moved.GetTop() + border);
    // The grid's panel starts under the bar, overlapping it by the border thickness.
    EXPECT_EQ(GridPlace()->GetRect().GetTop(), moved.GetBottom() + 1 - border);
    EXPECT_TRUE(vt_test::SaveScreenshot(window_->Window(), "profile_page_dragged"));

    // A drag far above the chart stops at its top.
    const int chartTop = chart_->GetRect().GetTop();
    // Released 2000 above the bar, the bar stops at the chart's top.
    Mouse(bar_, wxEVT_LEFT_DOWN, 20, 2);
    Mouse(bar_, wxEVT_LEFT_UP, 20, -2000);
    EXPECT_EQ(bar_->GetRect().GetTop(), chartTop);
}

TEST_F(ProfilePageGui, ResizingStretchesTheChartAndKeepsTheGridAndExceedancesBelow) {
    wxWindow* page = window_->Window();
    const wxRect grid = GridPlace()->GetRect();
    const wxRect chart = chart_->GetRect();
    const int lowerFromBottom =
        page->GetClientSize().GetHeight() - page->FindWindow(CProfilePage::kLowerList)->GetRect().GetTop();
    // The page grows by 100 in width and 120 in height.
    page->SetSize(1000, 760);
    vt_test::PumpEvents(5);
    const wxRect grid2 = GridPlace()->GetRect();
    // The grid's panel keeps its size while the chart takes the extra space.
    EXPECT_EQ(grid2.GetWidth(), grid.GetWidth());
    EXPECT_EQ(grid2.GetHeight(), grid.GetHeight());
    EXPECT_GT(chart_->GetRect().GetWidth(), chart.GetWidth());
    EXPECT_GT(chart_->GetRect().GetHeight(), chart.GetHeight());
    // The lower exceedance list keeps its distance from the page's bottom edge.
    EXPECT_EQ(
        page->GetClientSize().GetHeight() - page->FindWindow(CProfilePage::kLowerList)->GetRect().GetTop(),
        lowerFromBottom);
    // The bar is back on the chart's bottom edge.
    EXPECT_EQ(chart_->GetRect().GetBottom() + 1,
              bar_->GetRect().GetTop() + editor::CSplitterBar::kBorderThickness);
    EXPECT_TRUE(vt_test::SaveScreenshot(page, "profile_page_resized"));
}

}  // namespace

namespace {

// The alarm editor loads its pages as panels through the generic view; the registered parts
// maker gives a profile page its grid, chart and bar there too.
TEST(ProfilePageInEditor, APageLoadedAsAPanelGetsItsGridChartAndBar) {
    CWordTable words;
    vt_test::SizeEmptyTable(words, 1100);
    g_wordTable = &words;
    // Registers the maker that gives a profile page its grid, chart and bar when it is loaded
    // through the generic view.
    editor::RegisterProfilePageWindows();
    CAlarmConfig model;
    model.ApplyLoggerType(12, 0);  // the hourly family
    // Writes 9.5 into a cell the grid is then expected to show at row 0, column 1.
    model.SetHourlyProfileValue(0, 0, 1, 0, 9.5f);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Editor", wxDefaultPosition, wxSize(920, 660));
    std::unique_ptr<CProfilePage> page = editor::CreateProfilePage(model, nullptr);
    ASSERT_NE(page, nullptr);
    {
        // Loads the page as a panel inside the frame; the scope ends the view before the page and
        // the frame go.
        vt::CDialogViewWx view(frame, *page, true);
        ASSERT_TRUE(view.Valid());
        view.Window()->SetSize(0, 0, 900, 640);
        view.Initialise(&words);
        frame->Show();
        vt_test::WaitUntilMapped(frame);
        vt_test::PumpEvents(3);
        auto* grid = vt_test::FindChild<editor::CProfileGrid>(view.Window());
        ASSERT_NE(grid, nullptr);
        EXPECT_NE(vt_test::FindChild<vt::ChartWindow>(view.Window()), nullptr);
        EXPECT_NE(vt_test::FindChild<editor::SplitterBarWindow>(view.Window()), nullptr);
        // The hourly page shows a grid of two columns where the quarter-hour page showed three.
        EXPECT_EQ(grid->GetNumberCols(), 2);
        EXPECT_EQ(grid->GetCellValue(0, 1), wxString::Format("%f", 9.5f));
        EXPECT_TRUE(vt_test::SaveScreenshot(frame, "profile_page_hourly_panel"));
    }
    page.reset();
    // Destroy is deferred to the event loop, and the events pumped after it let it run.
    frame->Destroy();
    vt_test::PumpEvents(2);
    g_wordTable = nullptr;
}

}  // namespace

namespace {

// The page as the alarm editor shows it, with the English words: at the editor's default size
// and widened, every part of the page lies inside the page, and the grid shows several rows.
struct EditorAreaCase {
    const char* legend;
    // Passed to ApplyLoggerType to pick the profile family.
    int loggerType;
    bool exceedances;  // the quarter-hour family shows its four exceedance controls
    wxSize editor;     // the editor's size; (0, 0) for its default size
};

class ProfilePageInEditorArea : public ::testing::TestWithParam<EditorAreaCase> {};

// The editor runs modally; the check callback, called when it shows, selects the profile category,
// then checks that the page and each of its parts are shown inside the area given to them and that
// the grid has room for rows.
TEST_P(ProfilePageInEditorArea, EveryPartLiesInsideThePageAndTheGridShowsRows) {
    const EditorAreaCase& c = GetParam();
    CWordTable words;
    vt_test::LoadEnglishWords(words);
    g_wordTable = &words;
    CTypeImageList images;
    images.LoadIcons();
    editor::RegisterProfilePageWindows();
    editor::RegisterProfilePages(&images);
    CAlarmConfig model;
    model.ApplyLoggerType(c.loggerType, 0);
    model.SetSite("0001", "North Zone", "001", "Northgate Reservoir");
    SessionRecord record;
    // The context holds the model and a session record, with its other fields empty; the images
    // are added to its services.
    editor::AlarmEditorContext context{model, record, nullptr, {}, false, {}, {}};
    context.services.images = &images;
    vt_test::ShowingUi ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    ui.check = [&](vt::CDialogViewWx& view) {
        auto& dlg = dynamic_cast<CAlarmEditorDlg&>(view.Logic());
        // The dialog is resized only when the case gives a size other than (0, 0).
        if (c.editor != wxSize(0, 0)) view.Dialog()->SetSize(wxRect(wxPoint(0, 0), c.editor));
        // The category tree is searched for the item whose data marks the profile page, and that
        // item is selected.
        for (int item = 0; item < view.GetItemCount(CAlarmEditorDlg::kCategoryTree); ++item)
            if (view.GetItemData(CAlarmEditorDlg::kCategoryTree, item) ==
                static_cast<int>(editor::EditorPageKind::Profiles))
                view.SetSelection(CAlarmEditorDlg::kCategoryTree, item);
        // The events are pumped so the selected page is built and laid out before it is measured.
        vt_test::PumpEvents();
        auto* page = dynamic_cast<vt::CDialogViewWx*>(dlg.PageView(editor::EditorPageKind::Profiles));
        ASSERT_NE(page, nullptr);
        wxWindow* area = page->Window();
        ASSERT_TRUE(area->IsShown());
        EXPECT_TRUE(wxRect(view.Dialog()->GetClientSize()).Contains(area->GetRect()));
        auto* grid = vt_test::FindChild<editor::CProfileGrid>(area);
        ASSERT_NE(grid, nullptr);
        std::vector<std::pair<std::string, wxWindow*>> parts = {
            {"chart", vt_test::FindChild<vt::ChartWindow>(area)},
            {"splitter", vt_test::FindChild<editor::SplitterBarWindow>(area)},
            {"grid", grid->GetParent()},
        };
        std::vector<int> controls = {CProfilePage::kChannelList, CProfilePage::kDayTypeList,
                                     CProfilePage::kCopyButton, CProfilePage::kDataImportButton,
                                     CProfilePage::kAsciiImportButton};
        if (c.exceedances)
            controls.insert(controls.end(), {CProfilePage::kLowerLabel, CProfilePage::kLowerList,
                                             CProfilePage::kUpperLabel, CProfilePage::kUpperList});
        for (int id : controls) parts.emplace_back(std::to_string(id), area->FindWindow(id));
        // Parts are measured in the page's own coordinates, against its client area.
        const wxRect inside(area->GetClientSize());
        for (const auto& [name, w] : parts) {
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(w->IsShown()) << name;
            EXPECT_TRUE(inside.Contains(w->GetRect()))
                << name << " at " << w->GetRect().x << "," << w->GetRect().y << " " << w->GetRect().width
                << "x" << w->GetRect().height << " in a page of " << inside.width << "x" << inside.height;
        }
        // Full rows that fit the grid window's height: a height of 130 with rows of 25 gives 5.
        const int rowsShown = (grid->GetGridWindow()->GetClientSize().y) / grid->GetDefaultRowSize();
        EXPECT_GE(rowsShown, 5);
        EXPECT_TRUE(
            vt_test::SaveScreenshot(view.Dialog(), std::string("profile_page_in_editor_") + c.legend));
    };
    editor::RunAlarmEditor(context);
    g_wordTable = nullptr;
}

// Two quarter-hour cases, at the default and a wider size, and one hourly case; each test and its
// screenshot is named after the case's legend.
INSTANTIATE_TEST_SUITE_P(FamiliesAndSizes, ProfilePageInEditorArea,
                         ::testing::Values(EditorAreaCase{"quarter_hour_default", 1, true, {0, 0}},
                                           EditorAreaCase{"hourly_default", 56, false, {0, 0}},
                                           EditorAreaCase{"quarter_hour_wide", 1, true, {1270, 1010}}),
                         [](const ::testing::TestParamInfo<EditorAreaCase>& info) {
                             return std::string(info.param.legend);
                         });

}  // namespace
