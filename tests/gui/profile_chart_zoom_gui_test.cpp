// The profile chart on the alarm editor's profile page, zoomed as a user zooms it (its popup
// menu and a drag of the mouse) and brought back with "Zoom Full": while zoomed its scroll bars
// lie inside its window, and afterwards the chart has the window, layout, fonts and pixels it
// had before the zoom. Screenshots before, zoomed and after go to build/screens.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include <cmath>
#include <ostream>
#include <string>

#include "chart/chart_wnd_wx.h"
#include "editor/alarm_editor_dialog.h"
#include "editor/alarm_editor_dlg.h"
#include "editor/profile_families.h"
#include "editor/profile_page_wx.h"
#include "editor/splitter_bar_wx.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/popup_menu_driver.h"
#include "support/showing_ui.h"

namespace {

// Word codes in the word table. choose() turns each one into the menu item's text with
// words.GetWordString, so the item is found by the English text that LoadEnglishWords put there.
// The both-ways word also decides whether the vertical bar must show.
constexpr int kZoomBothWaysWord = 681;
constexpr int kZoomHorizontallyWord = 679;
constexpr int kZoomFullWord = 683;

// The chart window's size and where the chart lays out its parts in it, with its fonts.
struct ChartLayout {
    // Taken once through the constructor and compared whole with the defaulted ==. A change in the
    // window's size, in any part's rectangle or in either font height after "Zoom Full" fails the
    // comparison.
    wxSize window, windowClient;
    ChartRect client, plot, xLabels, valueLabels, legend;
    int axisFont = 0, annotationFont = 0;

    explicit ChartLayout(vt::ChartWindow& w)
        : window(w.GetSize()),
          windowClient(w.GetClientSize()),
          client(w.Chart().ClientRect()),
          plot(w.Chart().Plot()),
          xLabels(w.Chart().XLabelRect()),
          valueLabels(w.Chart().ValueLabelRect()),
          legend(w.Chart().LegendRect()),
          axisFont(w.Chart().AxisFont().height),
          annotationFont(w.Chart().AnnotationFont().height) {}
    bool operator==(const ChartLayout&) const = default;
};

// Prints a rectangle as its corners, "(left,top right,bottom)", so a failed layout comparison
// shows where each part lay.
std::ostream& operator<<(std::ostream& out, const ChartRect& r) {
    return out << "(" << r.left << "," << r.top << " " << r.right << "," << r.bottom << ")";
}

std::ostream& operator<<(std::ostream& out, const ChartLayout& l) {
    return out << "window " << l.window.x << "x" << l.window.y << ", client " << l.windowClient.x << "x"
               << l.windowClient.y << "; chart client " << l.client << ", plot " << l.plot << ", x labels "
               << l.xLabels << ", value labels " << l.valueLabels << ", legend " << l.legend << "; fonts "
               << l.axisFont << "/" << l.annotationFont;
}

// How many pixels of two pictures differ; -1 when their sizes do.
int DifferingPixels(const wxImage& a, const wxImage& b) {
    // The -1 for a size mismatch also fails the test's expectation of 0. Only red, green and blue
    // are compared, so alpha is ignored.
    if (a.GetSize() != b.GetSize()) return -1;
    int n = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            n += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                 a.GetBlue(x, y) != b.GetBlue(x, y);
    return n;
}

// What the screen shows of the chart window, kept as build/screens/<name>.png.
wxImage ChartShot(vt::ChartWindow* chart, const std::string& name) {
    // A failed save is only an expectation failure; the grabbed image is still returned for
    // comparison.
    const wxImage shot = vt_test::GrabWindow(chart);
    EXPECT_TRUE(shot.SaveFile(wxString(VT_BINARY_DIR) + "/../screens/" + name + ".png", wxBITMAP_TYPE_PNG));
    return shot;
}

// What the user did to the page before zooming.
enum class Before { Nothing, SplitterMoved, EditorResized };

struct ZoomCase {
    const char* legend;
    Before before;
    // The popup's item for the zoom; kZoomBothWaysWord also means the vertical bar must appear.
    int zoomWord;  // the zoom item chosen in the chart's popup menu
};

// Lets gtest show a case by its legend in messages instead of its raw bytes.
void PrintTo(const ZoomCase& c, std::ostream* out) {
    *out << c.legend;
}

class ProfileChartZoomFull : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ProfileChartZoomFull, TheChartIsLaidOutAsBeforeTheZoom) {
    const ZoomCase& c = GetParam();
    CWordTable words;
    vt_test::LoadEnglishWords(words);
    // Set before the editor is built, so every window it makes finds the English words; it is
    // cleared again at the end.
    g_wordTable = &words;
    // Cleared so each parameter starts with it unset, whatever an earlier test left.
    g_chartReferenceRectSet = false;
    CTypeImageList images;
    images.LoadIcons();
    editor::RegisterProfilePageWindows();
    editor::RegisterProfilePages(&images);
    CAlarmConfig model;
    model.ApplyLoggerType(1, 0);  // the quarter-hour family
    model.SetSite("0001", "North Zone", "001", "Northgate Reservoir");
    // Seven days of 96 quarter hours. k * 0.0654 runs over about one period of the sine: at k = 24
    // the angle is about 1.57, so the value is about 60 + d. Each day is lifted by its index d.
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < 96; ++k)
            model.SetQuarterHourProfileValue(d, 0, k, 40.0f + 20.0f * std::sin(k * 0.0654f) + d);
    SessionRecord record;
    editor::AlarmEditorContext context{model, record, nullptr, {}, false, {}, {}};
    context.services.images = &images;
    vt_test::ShowingUi ui;
    // Routes the editor's dialog through ShowingUi, so ui.check runs while the dialog is up.
    vt::ScopedServices services{nullptr, nullptr, &ui};
    // Must reach exactly 1, which proves that the check ran and ran once.
    int checked = 0;
    ui.check = [&](vt::CDialogViewWx& view) {
        ++checked;
        auto& dlg = dynamic_cast<CAlarmEditorDlg&>(view.Logic());
        wxWindow* editorWindow = view.Dialog();
        // Selects the Profiles page by the tree item whose data is that page kind. The loop has no
        // break, so the last match wins.
        for (int item = 0; item < view.GetItemCount(CAlarmEditorDlg::kCategoryTree); ++item)
            if (view.GetItemData(CAlarmEditorDlg::kCategoryTree, item) ==
                static_cast<int>(editor::EditorPageKind::Profiles))
                view.SetSelection(CAlarmEditorDlg::kCategoryTree, item);
        vt_test::PumpEvents();
        auto* page = dynamic_cast<vt::CDialogViewWx*>(dlg.PageView(editor::EditorPageKind::Profiles));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->Window()->IsShown());
        auto* chartWindow = vt_test::FindChild<vt::ChartWindow>(page->Window());
        auto* bar = vt_test::FindChild<editor::SplitterBarWindow>(page->Window());
        ASSERT_NE(chartWindow, nullptr);
        ASSERT_NE(bar, nullptr);
        CChartWnd& chart = chartWindow->Chart();
        const std::string name = std::string("profile_chart_zoom_") + c.legend;

        if (c.before == Before::SplitterMoved) {
            // Drags the bar 30 pixels up from its own top, since positions are taken relative to
            // the bar. m_leftDown stays set until the release, so the motion counts as a drag. The
            // chart must then be shorter.
            const int height = chartWindow->GetSize().y;
            auto drag = [&](wxEventType type, int y) {
                wxMouseEvent e(type);
                e.SetPosition(wxPoint(20, y));
                e.m_leftDown = type != wxEVT_LEFT_UP;
                e.SetEventObject(bar);
                bar->GetEventHandler()->ProcessEvent(e);
            };
            drag(wxEVT_LEFT_DOWN, 0);
            drag(wxEVT_MOTION, -30);
            drag(wxEVT_LEFT_UP, -30);
            vt_test::PumpEvents();
            ASSERT_LT(chartWindow->GetSize().y, height) << "the bar moved up";
        } else if (c.before == Before::EditorResized) {
            const wxSize shown = editorWindow->GetSize();
            const int width = chartWindow->GetSize().x;
            editorWindow->SetSize(shown.x + 160, shown.y + 120);
            // Waits up to 10000 for the chart to grow before the layout is captured. A capture
            // made mid-relayout would spoil the comparison made after the zoom.
            vt_test::PumpUntil([&] { return chartWindow->GetSize().x > width; }, 10000);
            vt_test::PumpEvents();
            ASSERT_GT(chartWindow->GetSize().x, width) << "the chart widened with the editor";
        }

        // The user's hand at the chart's popup menu: a right click in the plot, and the item of
        // the word asked for.
        std::string wanted;
        // Answers each popup with the id of the item whose text is `wanted`, or 0 when no item has
        // it. `wanted` is captured by reference and set anew in each choose.
        vt_test::PopupMenuDriver menu(chartWindow, [&](wxMenu& m) {
            wxMenuItem* item = vt_test::FindMenuItem(m, wanted);
            EXPECT_NE(item, nullptr) << wanted;
            return item != nullptr ? item->GetId() : 0;
        });
        auto choose = [&](int word) {
            wanted = words.GetWordString(word);
            // The count before the click. After the click and three pumps it must have risen by
            // one, which shows that the right click really opened the menu.
            const int opened = menu.Opened();
            const ChartRect P = chart.Plot();
            wxMouseEvent click(wxEVT_RIGHT_DOWN);
            // A right click in the middle of the plot, so the click lands inside the chart's
            // plotting area.
            click.SetPosition(wxPoint((P.left + P.right) / 2, (P.top + P.bottom) / 2));
            click.SetEventObject(chartWindow);
            chartWindow->GetEventHandler()->ProcessEvent(click);
            vt_test::PumpEvents(3);
            EXPECT_EQ(menu.Opened(), opened + 1) << wanted;
        };
        auto mouse = [&](wxEventType type, int x, int y) {
            wxMouseEvent e(type);
            e.SetEventObject(chartWindow);
            // Coordinates go straight into the event, in the chart window's own client pixels.
            e.m_x = x;
            e.m_y = y;
            e.m_leftDown = type != wxEVT_LEFT_UP;
            chartWindow->GetEventHandler()->ProcessEvent(e);
        };

        // Captured after any splitter move or resize, so "before" is the page as the user left it.
        const ChartLayout before(*chartWindow);
        const wxImage shotBefore = ChartShot(chartWindow, name + "_before");

        // A band over the second quarter of the day and the middle half of the values.
        choose(c.zoomWord);
        const ChartRect P = chart.Plot();
        // For a plot with left 50, right 450, top 20 and bottom 220, the band runs from x0 = 150
        // to x1 = 250 and from y0 = 70 to y1 = 170.
        const int x0 = P.left + (P.right - P.left) / 4, x1 = P.left + (P.right - P.left) / 2;
        const int y0 = P.top + (P.bottom - P.top) / 4, y1 = P.top + 3 * (P.bottom - P.top) / 4;
        mouse(wxEVT_LEFT_DOWN, x0, y0);
        mouse(wxEVT_MOTION, (x0 + x1) / 2, (y0 + y1) / 2);
        mouse(wxEVT_MOTION, x1, y1);
        mouse(wxEVT_LEFT_UP, x1, y1);
        vt_test::PumpEvents();
        // A zoom shows as the visible minimum leaving the full one.
        ASSERT_NE(chart.VisXMin(), chart.XMin()) << "zoomed";
        // Each bar the zoom shows lies inside the window, right of or under the chart's client.
        const wxRect inside(chartWindow->GetClientSize());
        const ChartRect zoomedClient = chart.ClientRect();
        ASSERT_TRUE(chartWindow->HBar()->IsShown());
        const wxRect h = chartWindow->HBar()->GetRect();
        EXPECT_TRUE(inside.Contains(h)) << "the horizontal bar at " << h.x << "," << h.y << " " << h.width
                                        << "x" << h.height << " in " << inside.width << "x" << inside.height;
        // The horizontal bar starts where the chart's shrunken client area ends, so the two
        // neither overlap nor leave a gap.
        EXPECT_EQ(h.y, zoomedClient.bottom);
        // Only the both-ways zoom brings the vertical bar; the horizontal zoom must leave it
        // hidden.
        EXPECT_EQ(chartWindow->VBar()->IsShown(), c.zoomWord == kZoomBothWaysWord);
        if (chartWindow->VBar()->IsShown()) {
            const wxRect v = chartWindow->VBar()->GetRect();
            EXPECT_TRUE(inside.Contains(v))
                << "the vertical bar at " << v.x << "," << v.y << " " << v.width << "x" << v.height << " in "
                << inside.width << "x" << inside.height;
            EXPECT_EQ(v.x, zoomedClient.right);
        }
        ChartShot(chartWindow, name + "_zoomed");

        // Opens the menu again and chooses "Zoom Full". Both bars must then go and the visible
        // range must return to its minimum.
        choose(kZoomFullWord);
        vt_test::PumpEvents();
        EXPECT_EQ(chart.VisXMin(), chart.XMin());
        EXPECT_FALSE(chartWindow->HBar()->IsShown());
        EXPECT_FALSE(chartWindow->VBar()->IsShown());
        EXPECT_EQ(ChartLayout(*chartWindow), before);
        // Zero differing pixels also needs equal sizes, since -1 marks a size change.
        EXPECT_EQ(DifferingPixels(ChartShot(chartWindow, name + "_after"), shotBefore), 0)
            << "pixels of the chart differ from before the zoom";
        EXPECT_TRUE(vt_test::SaveScreenshot(editorWindow, name + "_editor_after"));
        // Closing the editor lets RunAlarmEditor return, so the count can be checked.
        view.EndDialog(vt::kIdCancel);
    };
    editor::RunAlarmEditor(context);
    EXPECT_EQ(checked, 1);
    // Cleared because `words` dies with this test and later tests must not reach it.
    g_wordTable = nullptr;
}

// Four cases. The name generator uses each legend as the test's name, so a legend must stay a
// valid gtest name of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    PagePlaces, ProfileChartZoomFull,
    ::testing::Values(ZoomCase{"both_ways", Before::Nothing, kZoomBothWaysWord},
                      ZoomCase{"horizontally", Before::Nothing, kZoomHorizontallyWord},
                      ZoomCase{"both_ways_splitter_moved", Before::SplitterMoved, kZoomBothWaysWord},
                      ZoomCase{"both_ways_editor_resized", Before::EditorResized, kZoomBothWaysWord}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.legend); });

}  // namespace
