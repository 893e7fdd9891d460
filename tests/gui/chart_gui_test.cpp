// The chart in a real frame under Xvfb: zoom with the mouse, scroll with the bar, move the
// cursor, and keep screenshots in build/screens.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chart/chart_test_support.h"
#include "chart/chart_wnd_wx.h"
#include "support/dialog_smoke.h"
#include "support/popup_menu_driver.h"

using namespace charttest;

namespace {

constexpr int32_t kMonday = 1710115200;

void Pump() {
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
}

std::string ScreenPath(const char* name) {
    std::filesystem::path dir = std::filesystem::path(VT_BINARY_DIR) / ".." / "screens";
    std::filesystem::create_directories(dir);
    return (dir / (std::string(name) + ".png")).string();
}

// Saves what the window shows: the frame the chart presented last.
void Screenshot(vt::ChartWindow& w, const char* name) {
    const vt::ChartSurface* f = w.Frame();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->WritePng(ScreenPath(name)));
}

class ChartGui : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "Chart", wxDefaultPosition, wxSize(900, 560));
        auto core =
            std::make_unique<CChartWnd>(0, 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0);
        g_chartReferenceRectSet = false;
        created = frame->GetClientSize();
        window = new vt::ChartWindow(frame, wxID_ANY, wxPoint(0, 0), created, std::move(core));
        const char* names[3] = {"Flow", "Pressure", "Level"};
        std::vector<ChartSeries*> series;
        for (int k = 0; k < 3; ++k)
            series.push_back(MakeSeries(
                0, 672, [k](int i) { return ProfileValue(k, i); }, kMonday, 900, names[k]));
        AddAll(window->Chart(), series);
        frame->Show();
        // A loaded display maps the frame and asks for its first paint some time after Show().
        vt_test::WaitUntilMapped(frame);
        window->Refresh();
        window->Update();
        vt_test::PumpUntil([&] { return window->Chart().Painted() && window->Frame() != nullptr; }, 10000);
    }
    void TearDown() override {
        frame->Destroy();
        Pump();
    }
    // Sends a mouse event to the chart window as wx would deliver it.
    void Mouse(wxEventType type, int x, int y) {
        wxMouseEvent e(type);
        e.SetEventObject(window);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = type == wxEVT_LEFT_DOWN || (type == wxEVT_MOTION && dragging);
        window->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* frame = nullptr;
    vt::ChartWindow* window = nullptr;
    wxSize created;  // the chart's size when it was made, which its fonts are scaled against
    bool dragging = false;
};

}  // namespace

TEST_F(ChartGui, ZoomScrollAndCursorThroughEvents) {
    CChartWnd& chart = window->Chart();
    ASSERT_TRUE(chart.Painted());
    Screenshot(*window, "chart_full");
    const ChartRect P = chart.Plot();
    int y = (P.top + P.bottom) / 2;

    // Arm zoom X as the popup menu does, then drag a band over the second and third day.
    chart.OnCommand(15000);
    int a = chart.ColumnOf(kMonday + 86400) + 1, b = chart.ColumnOf(kMonday + 3 * 86400) + 1;
    Mouse(wxEVT_LEFT_DOWN, a, y);
    dragging = true;
    Mouse(wxEVT_MOTION, (a + b) / 2, y);
    Mouse(wxEVT_MOTION, b, y);
    EXPECT_TRUE(chart.BandShown());
    Pump();
    Screenshot(*window, "chart_band");
    Mouse(wxEVT_LEFT_UP, b, y);
    dragging = false;
    Pump();
    EXPECT_EQ(chart.VisXMin(), kMonday + 86400);
    EXPECT_EQ(chart.VisXMax(), kMonday + 3 * 86400);
    EXPECT_TRUE(chart.HScroll().shown);
    EXPECT_TRUE(window->HBar()->IsShown()) << "the horizontal bar appears as a child control";
    EXPECT_LT(chart.ClientRect().bottom, window->GetClientSize().GetHeight()) << "the bar takes its room";
    Screenshot(*window, "chart_zoomed");

    // Scroll one line to the right through the bar's own event.
    int32_t before = chart.VisXMin();
    wxScrollEvent line(wxEVT_SCROLL_LINEDOWN, window->HBar()->GetId(), 0, wxHORIZONTAL);
    line.SetEventObject(window->HBar());
    window->HBar()->GetEventHandler()->ProcessEvent(line);
    Pump();
    EXPECT_EQ(chart.VisXMin(), before + chart.XStepUnits());
    Screenshot(*window, "chart_scrolled");

    // The cursor follows the mouse without redrawing the series.
    uint64_t generation = chart.Surface()->Generation();
    int c = chart.ColumnOf(chart.VisXMin() + 6 * 3600) + 2;
    chart.OnCommand(15000);  // disarm the zoom
    Mouse(wxEVT_MOTION, c, y);
    EXPECT_EQ(chart.CursorX(), chart.ColumnOf(chart.XAt(c, true)));
    // The mark reaches the screen with the window's next paint.
    auto inverted = [&] {
        const vt::ChartSurface* shown = window->Frame();
        int n = 0;
        for (int yy = P.top; shown != nullptr && yy <= P.bottom; ++yy)
            n += shown->Pixel(chart.CursorX(), yy) != chart.Surface()->Pixel(chart.CursorX(), yy);
        return n;
    };
    EXPECT_TRUE(vt_test::PumpUntil([&] { return inverted() > (P.bottom - P.top) / 3; }, 10000))
        << "the dotted cursor mark is on the screen: " << inverted() << " of " << P.bottom - P.top
        << " pixels";
    EXPECT_EQ(chart.Surface()->Generation(), generation);
    Screenshot(*window, "chart_cursor");

    // Back to the whole week.
    chart.OnCommand(15004);
    Pump();
    EXPECT_EQ(chart.VisXMin(), chart.XMin());
    EXPECT_FALSE(window->HBar()->IsShown());
}

TEST_F(ChartGui, ResizingScalesTheFontsAgainstTheFirstChart) {
    CChartWnd& chart = window->Chart();
    // The window manager may size the frame anew once it is shown; the fonts follow the chart's
    // size against the one it was made with.
    window->SetSize(created);
    Pump();
    int before = chart.AxisFont().height;
    window->SetSize(created.GetWidth() * 2, created.GetHeight() * 2);
    Pump();
    EXPECT_EQ(chart.AxisFont().height, before * 2);
    Screenshot(*window, "chart_large");
}

// The right-click menu as the user meets it: each series item of the real popup menu brings its
// series to the front, whatever series stands there, and changes nothing else; ten series
// stand in slots whose old commands were read-out, graph-type and note items.
TEST_F(ChartGui, EverySeriesItemOfThePopupMenuBringsItsSeriesToTheFront) {
    CChartWnd& chart = window->Chart();
    std::vector<ChartSeries*> more;
    for (int k = 3; k < 10; ++k)
        more.push_back(MakeSeries(
            0, 672, [k](int i) { return ProfileValue(k % 3, i) + static_cast<float>(k); }, kMonday, 900,
            ("Series " + std::to_string(k + 1)).c_str()));
    AddAll(chart, more);
    Pump();
    const ChartRect P = chart.Plot();
    const int x = (P.left + P.right) / 2, y = (P.top + P.bottom) / 2;
    const int graphType = chart.GraphType();
    for (int slot = 0; slot < 10; ++slot) {
        SCOPED_TRACE(slot);
        chart.BringSeriesToFront(slot == 0 ? 1 : 0);
        std::vector<std::string> labels;
        vt_test::PopupMenuDriver user(window, [&](wxMenu& menu) {
            vt_test::MenuLabels(menu, labels);
            const std::string prefix = std::to_string(slot + 1) + " - ";
            for (const std::string& label : labels)
                if (label.rfind(prefix, 0) == 0) return vt_test::FindMenuItem(menu, label)->GetId();
            return 0;
        });
        Mouse(wxEVT_RIGHT_DOWN, x, y);
        Pump();
        ASSERT_EQ(user.Opened(), 1);
        EXPECT_EQ(chart.FrontSlot(), slot);
        EXPECT_EQ(chart.GraphType(), graphType);
        EXPECT_EQ(chart.MouseMode(), vt::ChartMouseMode::Idle);
    }
}

// The last series item of the real popup menu: with 258 series in the chart, item 257 brings the
// series of slot 256 to the front, and item 258, beyond the menu's series commands, is greyed.
TEST_F(ChartGui, ThePopupMenusLastSeriesItemAndTheOneBeyondIt) {
    CChartWnd& chart = window->Chart();
    std::vector<ChartSeries*> more;
    for (int k = 3; k < 258; ++k)
        more.push_back(MakeSeries(
            0, 96, [k](int i) { return ProfileValue(k % 3, i) + static_cast<float>(k % 17); }, kMonday, 900,
            ("Series " + std::to_string(k + 1)).c_str()));
    AddAll(chart, more);
    Pump();
    ASSERT_EQ(chart.Capacity(), 264);
    const ChartRect P = chart.Plot();
    chart.BringSeriesToFront(0);
    struct Seen {
        bool listed = false, enabled = false;
    };
    Seen last, beyond;
    vt_test::PopupMenuDriver user(window, [&](wxMenu& menu) {
        std::vector<std::string> labels;
        vt_test::MenuLabels(menu, labels);
        int pick = 0;
        for (const std::string& label : labels) {
            wxMenuItem* item = vt_test::FindMenuItem(menu, label);
            if (label.rfind("257 - ", 0) == 0) {
                last = {true, item->IsEnabled()};
                pick = item->GetId();
            } else if (label.rfind("258 - ", 0) == 0) {
                beyond = {true, item->IsEnabled()};
            }
        }
        return pick;
    });
    Mouse(wxEVT_RIGHT_DOWN, (P.left + P.right) / 2, (P.top + P.bottom) / 2);
    Pump();
    ASSERT_EQ(user.Opened(), 1);
    EXPECT_TRUE(last.listed);
    EXPECT_TRUE(last.enabled);
    EXPECT_EQ(chart.FrontSlot(), 256);
    EXPECT_TRUE(beyond.listed);
    EXPECT_FALSE(beyond.enabled) << "item 258 has no series command";
}
