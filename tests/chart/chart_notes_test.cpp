/*
 * Tests for a chart window's right-click menu, text notes, level and marker labels, and interval
 * bands, all drawn onto a recording canvas. Each test builds a chart, either through Fixture or
 * directly with MakeChart, adds series and draws. It then checks one of three things: the tree of
 * menu items, the geometry fields that drawing writes back into notes, levels and markers, or the
 * operations recorded on the canvas. Note and label rectangles are read only after a Redraw or
 * RefreshSeries, because clicks and hit tests use them. Mouse handlers switch the chart between
 * idle, note-drag and label-drag modes, and the tests read these modes back through MouseMode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "chart_test_support.h"

using namespace charttest;
using Kind = vt::RecordingCanvas::Kind;

namespace {

// Shorthand for the first series command: the menu item for slot k carries kSeries + k, as the
// tests below expect.
constexpr int kSeries = CChartWnd::kFirstSeriesCommand;

// Top-level entries with command 0 are submenu headers, matched by exact text. The returned
// pointer points into the menu vector, so it is only usable while that vector lives and is
// unchanged; nullptr means no such submenu.
const vt::ChartMenuItem* FindSubmenu(const std::vector<vt::ChartMenuItem>& menu, const char* text) {
    for (const auto& m : menu)
        if (m.command == 0 && m.text == text) return &m;
    return nullptr;
}

// Flattens only the direct items of a submenu into their commands, with -1 for each separator, so
// a whole layout compares as one vector.
std::vector<int> Commands(const vt::ChartMenuItem& sub) {
    std::vector<int> out;
    for (const auto& i : sub.items) out.push_back(i.separator ? -1 : i.command);
    return out;
}

// emplace_front puts the new note ahead of those already there, so the note added last becomes
// notes.front(). Its screen rectangle stays unset until the chart is redrawn.
ChartNote* AddNote(ChartSeries* s, int32_t anchorX, int32_t labelX, float labelValue, const char* text) {
    ChartNote& n = s->data->notes.emplace_front();
    n.anchorX = anchorX;
    n.labelX = labelX;
    n.labelValue = labelValue;
    n.text = text;
    return &n;
}

// A chart on an 800x400 recording canvas with the given x mode and notes setting, and includeZero
// off. It holds count series of 40 points, where point k of series i is i*10 + k%9: for example,
// series 1 at k = 12 gives 10 + 3 = 13.
struct Fixture {
    vt::RecordingCanvas canvas{800, 400};
    std::unique_ptr<CChartWnd> chart;
    std::vector<ChartSeries*> series;
    Fixture(int xMode, int count, int notesSetting = 1) {
        ChartOptions o;
        o.xMode = xMode;
        o.notes = notesSetting;
        o.includeZero = 0;
        chart = MakeChart(o, 800, 400, &canvas);
        const char* names[] = {"Flow", "Pressure", "Level", "Temp"};
        // Names repeat every four series, so a ten-series chart has duplicate names; the tests
        // tell items apart by slot number instead.
        for (int i = 0; i < count; ++i)
            series.push_back(MakeSeries(
                xMode, 40, [i](int k) { return static_cast<float>(i * 10 + k % 9); }, -1, -1, names[i % 4]));
        AddAll(*chart, series);
    }
    // The series in whatever slot is currently in front; this changes when another series is
    // brought forward.
    ChartSeries* Front() { return chart->SlotSeries(chart->FrontSlot()); }
    // The x of sample i of the front series, e.g. X(4) = xStart + 4*xStep, so callers depend on
    // which series is in front.
    int32_t X(int i) { return Front()->data->xStart + i * Front()->data->xStep; }
};

}  // namespace

TEST(ChartMenu, ZoomAndGraphTypesByXMode) {
    struct Case {
        int xMode;
        bool zoom;
        std::vector<int> types;
    };
    // x mode 0 offers the zoom submenu and eight graph-type commands; x mode 3 offers no zoom and
    // only two types.
    const Case cases[] = {
        {0, true, {15005, 15006, 15007, 15008, 15021, 15017, 15009, 15010}},
        {3, false, {15005, 15006}},
    };
    for (const Case& c : cases) {
        Fixture f(c.xMode, 1);
        // Right-click five pixels inside the plot's top-left corner, away from any note.
        auto menu = f.chart->BuildContextMenu(0, f.chart->Plot().left + 5, f.chart->Plot().top + 5);
        EXPECT_EQ(FindSubmenu(menu, "<Zoom>") != nullptr, c.zoom) << c.xMode;
        const auto* types = FindSubmenu(menu, "<Graph Type>");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(Commands(*types), c.types);
        EXPECT_TRUE(types->items[1].checked) << "line is the present type";
    }
}

// A single series gives a greyed, empty "<Graph Select>" submenu, since there is nothing to switch
// to.
TEST(ChartMenu, SeriesSubmenuGreyedForOneAndSeparatedBehindTheOrderLength) {
    Fixture one(0, 1);
    auto menu = one.chart->BuildContextMenu(0, 100, 100);
    const auto* sub = FindSubmenu(menu, "<Graph Select>");
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->enabled);
    EXPECT_TRUE(sub->items.empty());

    Fixture three(0, 3);
    // With order length 2 the expected list is slots 2 and 1, then a separator, then slot 0: items
    // run from the highest slot down and the separator follows the first two.
    three.chart->SetOrderLength(2);
    menu = three.chart->BuildContextMenu(0, 100, 100);
    sub = FindSubmenu(menu, "<Graph Select>");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Commands(*sub),
              (std::vector<int>{CChartWnd::kFirstSeriesCommand + 2, CChartWnd::kFirstSeriesCommand + 1, -1,
                                CChartWnd::kFirstSeriesCommand}));
    // Item text is "<slot + 1> - <name>"; slot 2 got names[2]. It is checked because the series
    // added last is the front one.
    EXPECT_EQ(sub->items[0].text, "3 - Level");
    EXPECT_TRUE(sub->items[0].checked);
    EXPECT_FALSE(sub->items[1].checked);
}

TEST(ChartMenu, SeriesSubmenuSkipsEmptiedSlots) {
    // A released slot keeps its entry in the order; the menu neither lists nor counts it.
    struct Case {
        const char* legend;
        int series, orderLength;
        std::vector<int> released;
        bool enabled;
        std::vector<int> commands;  // -1: separator
    };
    // Case one has fewer live entries than the order length, so no separator appears. In case two
    // a single series is left, so the submenu is greyed like the one-series chart.
    const Case cases[] = {
        {"three, the middle one released", 3, 8, {1}, true, {kSeries + 2, kSeries}},
        {"two, the second released: one left, greyed", 2, 8, {0}, false, {}},
        {"the entry at the order length released: the separator still stands",
         3,
         1,
         {1},
         true,
         {kSeries + 2, -1, kSeries}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Fixture f(0, c.series);
        f.chart->SetOrderLength(c.orderLength);
        for (int slot : c.released) f.chart->ReleaseSeries(slot);
        auto menu = f.chart->BuildContextMenu(0, 100, 100);
        const auto* sub = FindSubmenu(menu, "<Graph Select>");
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->enabled, c.enabled);
        EXPECT_EQ(Commands(*sub), c.commands);
    }
}

TEST(ChartMenu, CommandsSwitchTypesAndFrontSeries) {
    Fixture f(0, 3);
    // Clearing first means Ops() holds only what the following command drew, which is how
    // "redraws" and "does nothing" are told apart.
    f.canvas.Clear();
    f.chart->OnCommand(15017);
    EXPECT_EQ(f.chart->GraphType(), 2);
    EXPECT_TRUE(f.chart->ThreeD());
    EXPECT_FALSE(f.canvas.Ops().empty()) << "a new type redraws";
    f.canvas.Clear();
    f.chart->OnCommand(15017);
    EXPECT_TRUE(f.canvas.Ops().empty()) << "the same type again does nothing";
    f.chart->OnCommand(15009);
    EXPECT_EQ(f.chart->GraphType(), 4);
    EXPECT_FALSE(f.chart->ThreeD());
    f.chart->OnCommand(kSeries + 0);
    EXPECT_EQ(f.chart->FrontSlot(), 0);
    // Three series give a capacity of 8 slots, so slot 200 does not exist and the front slot must
    // stay at 0.
    f.chart->OnCommand(kSeries + 200);  // beyond the capacity
    EXPECT_EQ(f.chart->FrontSlot(), 0);
}

// Every command of the menu, submenus included (separators left out).
void AllCommands(const std::vector<vt::ChartMenuItem>& menu, std::vector<int>& out) {
    for (const auto& m : menu) {
        if (m.separator) continue;
        if (m.command != 0) out.push_back(m.command);
        AllCommands(m.items, out);
    }
}

// Each series item of the menu brings its own series to the front and does nothing else, and
// no other item of the menu answers with its command: not the read-out, not a graph type, not
// a note command.
TEST(ChartMenu, EverySeriesItemBringsItsSeriesToTheFrontAndNothingElse) {
    for (int count : {2, 3, 10}) {
        SCOPED_TRACE(count);
        Fixture f(0, count);
        ChartSeries* front = f.Front();
        // One note on the front series at sample 5, with label and anchor at the same x.
        ChartNote* note = AddNote(front, f.X(5), f.X(5), 12.0f, "note");
        f.chart->Redraw();
        // A click on the note, so that the menu offers every note command too.
        auto menu =
            f.chart->BuildContextMenu(f.X(5), (note->left + note->right) / 2, (note->top + note->bottom) / 2);
        std::vector<int> commands;
        AllCommands(menu, commands);
        ASSERT_NE(std::find(commands.begin(), commands.end(), 15020), commands.end()) << "delete offered";
        std::vector<int> sorted = commands;
        std::sort(sorted.begin(), sorted.end());
        // Sorting brings equal commands side by side, so adjacent_find reports any command number
        // that appears twice anywhere in the menu.
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a command used twice";
        const auto* sub = FindSubmenu(menu, "<Graph Select>");
        ASSERT_NE(sub, nullptr);
        int listed = 0;
        for (const auto& item : sub->items) {
            if (item.separator) continue;
            // std::stoi stops at the first space, so "3 - Level" yields 3 and slot 2.
            const int slot = std::stoi(item.text) - 1;  // "<slot + 1> - <name>"
            SCOPED_TRACE(item.text);
            // Another slot is moved to the front first (slot 1 when the item is slot 0, otherwise
            // slot 0), so the command must really change the front slot.
            f.chart->BringSeriesToFront(slot == 0 ? 1 : 0);
            ASSERT_NE(f.chart->FrontSlot(), slot);
            f.chart->OnCommand(item.command);
            EXPECT_EQ(f.chart->FrontSlot(), slot);
            // Side effects are ruled out this way: the graph type stays 0, the one note is not
            // deleted, and no drag mode starts.
            EXPECT_EQ(f.chart->GraphType(), 0);
            EXPECT_EQ(std::distance(front->data->notes.begin(), front->data->notes.end()), 1);
            EXPECT_EQ(f.chart->MouseMode(), vt::ChartMouseMode::Idle);
            ++listed;
        }
        // Every series is listed exactly once, including with ten series, where names repeat.
        EXPECT_EQ(listed, count);
    }
}

// The series items have commands for the first 257 slots: the last of them brings its series
// to the front like any other; a series in a slot beyond them is listed greyed, and the command
// after the last is refused.
TEST(ChartMenu, TheLastSlotWithASeriesCommandAndTheOneBeyondIt) {
    struct Case {
        int series;
        int listedSlot;  // the slot of the last series listed
        bool enabled;
    };
    // Capacity rounds up to a multiple of 8: 257 and 258 series both give (n + 7)/8*8 = 264 slots.
    // Slot 257 in the second case therefore exists but has no command.
    const Case cases[] = {{257, 256, true}, {258, 257, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series);
        Fixture f(0, c.series);
        EXPECT_EQ(f.chart->Capacity(), (c.series + 7) / 8 * 8);
        auto menu = f.chart->BuildContextMenu(0, 100, 100);
        const auto* sub = FindSubmenu(menu, "<Graph Select>");
        ASSERT_NE(sub, nullptr);
        std::vector<const vt::ChartMenuItem*> items;
        for (const auto& item : sub->items)
            if (!item.separator) items.push_back(&item);
        ASSERT_EQ(items.size(), static_cast<size_t>(c.series));
        std::vector<const vt::ChartMenuItem*> greyed;
        for (const auto* item : items)
            if (!item->enabled) greyed.push_back(item);
        const vt::ChartMenuItem* last = nullptr;
        for (const auto* item : items)
            if (std::stoi(item->text) == c.listedSlot + 1) last = item;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->command, CChartWnd::kFirstSeriesCommand + c.listedSlot);
        EXPECT_EQ(last->enabled, c.enabled);
        // Only the 258th series is greyed; every slot from 0 to 256 stays selectable.
        EXPECT_EQ(greyed.size(), c.enabled ? 0u : 1u) << "only the slot beyond the commands is greyed";

        f.chart->BringSeriesToFront(0);
        // Slot 256 exists in both cases, so its command must always work. Slot 257, even when it
        // holds a series in the 258 case, must be refused.
        f.chart->OnCommand(CChartWnd::kFirstSeriesCommand + 256);
        EXPECT_EQ(f.chart->FrontSlot(), 256) << "the last command brings slot 256 to the front";
        f.chart->BringSeriesToFront(0);
        f.chart->OnCommand(CChartWnd::kFirstSeriesCommand + 257);
        EXPECT_EQ(f.chart->FrontSlot(), 0) << "the command after the last is refused";
    }
}

TEST(ChartMenu, CursorPositionShowsDateTimeAndValue) {
    Fixture f(0, 1);
    ChartSeries* s = f.Front();
    s->data->xStart = 1710460800;  // 15/03/24 00:00
    s->data->unitText = "l/s";
    // RefreshSeries makes the chart pick up the changed xStart and unit before the menu is built.
    f.chart->RefreshSeries(0, 1, 1);
    // One pixel right of sample 4's column; the read-out must still report sample 4.
    int px = f.chart->ColumnOf(f.X(4)) + 1;
    auto menu = f.chart->BuildContextMenu(f.chart->XAt(px, true), px, f.chart->Plot().top + 10);
    const auto* sub = FindSubmenu(menu, "<Cursor Position>");
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->items.size(), 3u);
    EXPECT_EQ(sub->items[0].command, 15014);
    // Four samples after midnight show as 01:00:00, so the step here is 900 seconds. The value 4.0
    // is 4 % 9 for series 0, with one decimal.
    EXPECT_EQ(sub->items[0].text, "15/03/24  01:00:00");
    EXPECT_EQ(sub->items[1].text, "l/s");
    EXPECT_EQ(sub->items[2].text, "4.0");
}

TEST(ChartMenu, TextSubmenuOnlyWithNotesAndDeleteOnlyOnANote) {
    Fixture f(0, 1);
    ChartSeries* s = f.Front();
    // A note at sample 10, value 5. The "away" click two pixels inside the plot's bottom-right
    // corner misses it.
    AddNote(s, f.X(10), f.X(10), 5.0f, "burst");
    f.chart->Redraw();
    ChartNote* n = &s->data->notes.front();
    int nx = (n->left + n->right) / 2, ny = (n->top + n->bottom) / 2;
    auto onNoteMenu = f.chart->BuildContextMenu(0, nx, ny);
    auto onNote = FindSubmenu(onNoteMenu, "<Text>");
    ASSERT_NE(onNote, nullptr);
    EXPECT_EQ(Commands(*onNote), (std::vector<int>{15019, 15018, 15020}));
    auto awayMenu = f.chart->BuildContextMenu(0, f.chart->Plot().right - 2, f.chart->Plot().bottom - 2);
    auto away = FindSubmenu(awayMenu, "<Text>");
    ASSERT_NE(away, nullptr);
    // Off a note, only 15019 is offered; the two commands that act on a particular note appear
    // only when the click hits one.
    EXPECT_EQ(Commands(*away), (std::vector<int>{15019}));
    f.chart->EnableTextNotes(0);
    // With text notes disabled the whole "<Text>" submenu is gone, even at the note's position.
    EXPECT_EQ(FindSubmenu(f.chart->BuildContextMenu(0, nx, ny), "<Text>"), nullptr);
}

TEST(ChartNotes, DeleteRemovesTheHitNoteAndRedraws) {
    Fixture f(0, 1);
    ChartSeries* s = f.Front();
    AddNote(s, f.X(20), f.X(22), 3.0f, "second");
    // Added last, so "first" is notes.front() and its rectangle is the one hit below.
    AddNote(s, f.X(10), f.X(10), 5.0f, "first");
    f.chart->Redraw();
    ChartNote* first = &s->data->notes.front();
    // The point is one pixel below the top of the first note's box. The delete command that
    // follows is expected to remove exactly that note.
    ASSERT_GT(f.chart->HitNote((first->left + first->right) / 2, first->top + 1), 0);
    f.canvas.Clear();
    f.chart->OnCommand(15020);
    ASSERT_EQ(s->data->notes.size(), 1u);
    EXPECT_EQ(s->data->notes.front().text, "second");
    bool drawnFirst = false, drawnSecond = false;
    // After the delete, the canvas must hold only labels drawn since the Clear, and "first" must
    // not be among them.
    for (const auto* l : f.canvas.Labels()) {
        drawnFirst |= l->text == "first";
        drawnSecond |= l->text == "second";
    }
    EXPECT_FALSE(drawnFirst);
    EXPECT_TRUE(drawnSecond);
}

TEST(ChartNotes, LabelAboveTheRangeIsPulledInsideAndABadAnchorIsNotDrawn) {
    Fixture f(0, 1);
    ChartSeries* s = f.Front();
    // The anchor lies far beyond the 40 samples. After drawing, such a note keeps -1 in its
    // rectangle and no label is drawn.
    ChartNote* bad = AddNote(s, f.X(0) + 123456789, f.X(5), 4.0f, "nowhere");
    ChartNote* high = AddNote(s, f.X(5), f.X(5), 1e6f, "high");
    f.chart->Redraw();
    const ChartSeriesView& v = *f.chart->View(0);
    // A label value above the range is written back as fullMax minus a tenth of the full range:
    // for example, a range of 0 to 10 gives 9.
    EXPECT_FLOAT_EQ(high->labelValue, v.fullMax - (v.fullMax - v.fullMin) * 0.1f);
    EXPECT_EQ(bad->left, -1);
    EXPECT_EQ(bad->bottom, -1);
    for (const auto* l : f.canvas.Labels()) EXPECT_NE(l->text, "nowhere");
}

// In 3D every series' notes are drawn inside its own plane, shifted with it: a label of the
// back series that would reach left of its plane is cut at the plane's edge.
TEST(ChartNotes, ThreeDNotesStayInsideTheirSeriesPlane) {
    vt::RecordingCanvas canvas(800, 400);
    ChartOptions o;
    // Graph type 9 is three-dimensional, so each series behind the front one is shifted one depth
    // step.
    o.graphType = 9;  // 3D line: one depth step a series behind the front one
    auto chart = MakeChart(o, 800, 400, &canvas);
    std::vector<ChartSeries*> series;
    for (int k = 0; k < 2; ++k)
        series.push_back(MakeSeries(0, 40, [k](int i) { return static_cast<float>(k * 10 + i % 9); }));
    // A note of a series behind the front one shows its label only with its leader.
    AddNote(series[0], series[0]->data->xStart, series[0]->data->xStart, 4.0f, "back note")->showLeader = 1;
    AddNote(series[1], series[1]->data->xStart, series[1]->data->xStart, 14.0f, "front note");
    AddAll(*chart, series);  // slot 1 in front, slot 0 one step behind
    canvas.Clear();
    chart->Redraw();
    const ChartRect Q = chart->ClipRect();
    // Each depth step is at least 3 pixels on each axis, whatever ThreeDx and ThreeDy report.
    const double dx = std::max(static_cast<double>(chart->ThreeDx()), 3.0);  // two series: m - 1 = 1
    const double dy = std::max(static_cast<double>(chart->ThreeDy()), 3.0);
    struct Case {
        const char* text;
        int depth, drawnBefore;
    };
    for (const Case& c : {Case{"back note", 1, 0}, Case{"front note", 0, 1}}) {
        SCOPED_TRACE(c.text);
        // Expected clip: left and right move right by depth*dx, and the bottom moves up by
        // depth*dy. The top is (drawnBefore + 1)*dy below Q.top. For example, the back note (depth
        // 1, drawn first) gets Q.top + dy, and the front note gets Q.top + 2*dy.
        const ChartRect want{static_cast<int>(Q.left + c.depth * dx),
                             static_cast<int>(Q.top + (c.drawnBefore + 1) * dy),
                             static_cast<int>(chart->Plot().right + c.depth * dx) + 1,
                             static_cast<int>(Q.bottom - c.depth * dy) + 1};
        int drawn = 0;
        for (const auto* op : canvas.Labels()) {
            if (op->text != c.text) continue;
            ++drawn;
            EXPECT_EQ(op->clip.left, want.left);
            EXPECT_EQ(op->clip.top, want.top);
            EXPECT_EQ(op->clip.right, want.right);
            EXPECT_EQ(op->clip.bottom, want.bottom);
        }
        // Every copy of the label, the four halo offsets and the text itself, must carry the same
        // clip.
        EXPECT_EQ(drawn, 5) << "four halo copies and the text";
    }
}

TEST(ChartNotes, DraggingANoteMovesItsLabel) {
    Fixture f(0, 1);
    ChartSeries* s = f.Front();
    ChartNote* n = AddNote(s, f.X(10), f.X(10), 5.0f, "move me");
    f.chart->Redraw();
    int x = (n->left + n->right) / 2, y = (n->top + n->bottom) / 2;
    // A press at the note's centre starts a note drag, not a zoom or a label drag.
    f.chart->OnLButtonDown(x, y);
    ASSERT_EQ(f.chart->MouseMode(), vt::ChartMouseMode::NoteDrag);
    f.chart->OnMouseMove(x + 100, y - 30);
    f.chart->OnLButtonUp(x + 100, y - 30);
    EXPECT_EQ(f.chart->MouseMode(), vt::ChartMouseMode::Idle);
    // Moving 100 pixels right and 30 up raises both labelX and labelValue, because smaller screen
    // y means a larger value. The anchor stays where it was.
    EXPECT_GT(n->labelX, f.X(10));
    EXPECT_GT(n->labelValue, 5.0f);
    EXPECT_EQ(n->anchorX, f.X(10));
}

TEST(ChartLevels, LabelStaysInsideAndFlipsWhileDragged) {
    Fixture f(0, 1);
    ChartSeries* s = f.Front();
    // Level slot 1 is placed at 4.0, with its label below the line.
    ChartLevel& l = s->data->levels[1];
    l.on = 1;
    l.value = 4.0f;
    l.text = "upper";
    l.labelAbove = 0;
    f.chart->RefreshSeries(0, 1, 1);
    const ChartRect& P = f.chart->Plot();
    int y = f.chart->RowOf(*f.chart->View(0), 4.0);
    // Grab the label below the line and drag it past the right edge and above the line.
    int gx = l.labelLeft + 2, gy = l.belowTop + 3;
    f.chart->OnLButtonDown(gx, gy);
    ASSERT_EQ(f.chart->MouseMode(), vt::ChartMouseMode::LabelDrag);
    // Forty pixels above the line is past the upper edge of the lower box, so the side flips
    // during the move itself, not on release.
    f.chart->OnMouseMove(gx + 5, y - 40);
    EXPECT_EQ(l.labelAbove, 1) << "flipped at once";
    // A right press cancels the drag but keeps the flip.
    f.chart->OnRButtonDown(gx + 5, y - 40);
    EXPECT_EQ(f.chart->MouseMode(), vt::ChartMouseMode::Idle);
    EXPECT_EQ(l.labelAbove, 1) << "the flip stays although the drag was cancelled";
    f.chart->OnLButtonDown(l.labelLeft + 2, l.aboveTop + 3);
    ASSERT_EQ(f.chart->MouseMode(), vt::ChartMouseMode::LabelDrag);
    // Dragging to the plot's right edge pins the label there: labelRight becomes P.right + 1.
    f.chart->OnMouseMove(P.right + 0, l.aboveTop + 3);
    f.chart->OnLButtonUp(P.right + 0, l.aboveTop + 3);
    EXPECT_EQ(l.labelRight, P.right + 1) << "the label's right end stays at the plot's right edge";
    const vt::RecordingCanvas::Op* label = nullptr;
    for (const auto* op : f.canvas.Labels())
        if (op->text == "upper") label = op;
    ASSERT_NE(label, nullptr);
    // The test takes each character as 7 pixels wide, so "upper" (35 pixels) starts 35 pixels left
    // of P.right.
    EXPECT_EQ(label->points[0].x + static_cast<int>(std::strlen("upper")) * 7, P.right);
    // The text is drawn 14 pixels above the line's row, on the upper side.
    EXPECT_EQ(label->points[0].y, y - 14) << "drawn above the line";
}

TEST(ChartMarkers, LineAtTheXAndVerticalLabel) {
    Fixture f(0, 1);
    ChartSeries* s = f.Front();
    // Marker 0 at sample 12 is drawn as a vertical line plus a label running along it.
    ChartMarker& m = s->data->markers[0];
    m.on = 1;
    m.x = f.X(12);
    m.text = "valve";
    f.canvas.Clear();
    f.chart->Redraw();
    int col = f.chart->ColumnOf(f.X(12));
    bool line = false;
    // The line is a two-point styled polyline from the plot's bottom to its top at the sample's
    // column.
    for (const auto* op : f.canvas.OfKind(Kind::StyledPoly))
        line |= op->points.size() == 2 && op->points[0].x == col && op->points[1].x == col &&
                op->points[0].y == f.chart->Plot().bottom && op->points[1].y == f.chart->Plot().top;
    EXPECT_TRUE(line);
    EXPECT_EQ(m.rightLeft, col + 1);
    // Ten pixels down the label would start above the plot, so it is pushed down to its top.
    int w = 5 * 7;
    EXPECT_EQ(m.labelTop, f.chart->Plot().top);
    EXPECT_EQ(m.labelBottom, f.chart->Plot().top + w + 2);
    int valveLabels = 0;
    for (const auto* op : f.canvas.Labels()) {
        if (op->text != "valve") continue;
        ++valveLabels;
        EXPECT_TRUE(op->font.vertical);
    }
    EXPECT_EQ(valveLabels, 1);
    m.labelOffset = 200;
    f.chart->Redraw();
    // An offset of 200 puts the label's bottom 201 pixels below the plot top, with its top 37
    // pixels above that.
    EXPECT_EQ(m.labelBottom, f.chart->Plot().top + 200 + 1);
    EXPECT_EQ(m.labelTop, m.labelBottom - w - 2);
}

TEST(ChartLabels, DraggedLabelFollowsAlongItsLineAndFlipsAcrossIt) {
    // A level's label follows the mouse across the plot and flips above and below its line; a
    // marker's follows it up and down and flips left and right.
    for (bool level : {true, false}) {
        SCOPED_TRACE(level ? "level" : "marker");
        Fixture f(0, 1);
        ChartSeriesData& d = *f.Front()->data;
        ChartLevel& l = d.levels[1];
        ChartMarker& m = d.markers[0];
        if (level) {
            l.on = 1;
            l.value = 4.0f;
            l.text = "upper";
            l.labelAbove = 0;
        } else {
            m.on = 1;
            m.x = f.X(12);
            m.labelOffset = 100;
            m.text = "valve";
            m.labelLeftSide = 0;
        }
        f.chart->RefreshSeries(0, 1, 1);
        // The label's spans: along its line, and across it on the first side (above, left) and
        // on the second (below, right).
        struct Spans {
            int alongStart, alongEnd, firstStart, firstEnd, secondStart, secondEnd;
        };
        // The same checks serve both kinds by mapping each to along/across: a level's along axis
        // is x, a marker's is y, and the first side is above or left.
        const Spans s =
            level ? Spans{l.labelLeft, l.labelRight, l.aboveTop, l.aboveBottom, l.belowTop, l.belowBottom}
                  : Spans{m.labelTop, m.labelBottom, m.leftLeft, m.leftRight, m.rightLeft, m.rightRight};
        auto onFirstSide = [&] { return (level ? l.labelAbove : m.labelLeftSide) == 1; };
        // Swaps the coordinates for a marker, so every move below is written in along/across
        // terms.
        auto move = [&](int along, int across) {
            if (level)
                f.chart->OnMouseMove(along, across);
            else
                f.chart->OnMouseMove(across, along);
        };
        // Reports the drag band in the same frame. Its across span sits in firstStart and
        // firstEnd; the last two fields are unused zeros.
        auto band = [&] {
            ChartRect b = f.chart->BandRect();
            return level ? Spans{b.left, b.right, b.top, b.bottom, 0, 0}
                         : Spans{b.top, b.bottom, b.left, b.right, 0, 0};
        };
        // The press lands three pixels into the label along its line, on the second side (below or
        // right).
        int grab = s.alongStart + 3;
        if (level)
            f.chart->OnLButtonDown(grab, s.secondStart + 3);
        else
            f.chart->OnLButtonDown(s.secondStart + 3, grab);
        ASSERT_EQ(f.chart->MouseMode(), vt::ChartMouseMode::LabelDrag);

        // Staying within the second-side span only slides the band 6 pixels along; no flip happens
        // yet.
        move(grab + 6, s.secondEnd - 1);
        EXPECT_FALSE(onFirstSide()) << "a move inside the band does not flip";
        EXPECT_EQ(band().alongStart, s.alongStart + 6);
        EXPECT_EQ(band().alongEnd, s.alongEnd + 6);
        EXPECT_EQ(band().firstStart, s.secondStart);
        EXPECT_EQ(band().firstEnd, s.secondEnd);

        // One pixel before the second span's start is on the first side, so the side flips and the
        // band takes the first side's span.
        move(grab + 6, s.secondStart - 1);
        EXPECT_TRUE(onFirstSide()) << "past the band's edge on the first side";
        EXPECT_EQ(band().firstStart, s.firstStart);
        EXPECT_EQ(band().firstEnd, s.firstEnd);
        EXPECT_EQ(band().alongStart, s.alongStart + 6);

        move(grab, s.firstStart - 5);
        EXPECT_TRUE(onFirstSide()) << "moving on towards the first side keeps it there";

        // One pixel past the first span's end flips back. The band returns to its original along
        // position because the mouse is back at grab.
        move(grab, s.firstEnd + 1);
        EXPECT_FALSE(onFirstSide()) << "past the band's edge on the second side";
        EXPECT_EQ(band().firstStart, s.secondStart);
        EXPECT_EQ(band().firstEnd, s.secondEnd);
        EXPECT_EQ(band().alongStart, s.alongStart);
    }
}

TEST(ChartBands, FillOverlappingIntervalsOfTheFrontSeries) {
    // Records each FillBand call as class plus rectangle before the base class draws it, so the
    // test sees which intervals were filled.
    struct Bands : CChartWnd {
        using CChartWnd::CChartWnd;
        std::vector<std::array<int, 5>> fills;
        void FillBand(int cls, int l, int t, int r, int b) override {
            fills.push_back({cls, l, t, r, b});
            CChartWnd::FillBand(cls, l, t, r, b);
        }
    };
    vt::RecordingCanvas canvas(800, 400);
    Bands chart(0, 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 1, 0, 0);
    chart.UseCanvas(&canvas);
    // Created at full size before the series is added, so the draw that adding triggers records
    // the fills.
    chart.OnCreate(800, 400);
    ChartSeries* s = MakeSeries(0, 40, [](int i) { return static_cast<float>(i); });
    int32_t x0 = s->data->xStart;
    // Class 3 covers samples 5 to 9 at 900 seconds a step. Class 7 has one interval wholly before
    // the data and one running from sample 30 far past the end.
    s->data->bands[3] = {{x0 + 5 * 900, x0 + 9 * 900}};
    s->data->bands[7] = {{x0 - 1000000, x0 - 900000}, {x0 + 30 * 900, x0 + 1000000}};
    AddAll(chart, {s});
    // Two fills, not three: the interval of class 7 that lies before the data is not filled.
    ASSERT_EQ(chart.fills.size(), 2u);
    EXPECT_EQ(chart.fills[0][0], 3);
    EXPECT_EQ(chart.fills[0][1],
              chart.Plot().left + static_cast<int>(chart.ColumnOf(x0 + 5 * 900) - chart.Plot().left));
    EXPECT_EQ(chart.fills[1][0], 7);
    // The open-ended class 7 interval is cut at the client rectangle's right edge.
    EXPECT_LE(chart.fills[1][3], chart.ClientRect().right) << "held to the update rectangle";
    // The band colour is the series' colour three quarters of the way to white.
    bool coloured = false;
    // Worked example of three quarters towards white: a channel of 0 gives 191, and a channel of
    // 128 gives 128 + 95 = 223.
    for (const auto* op : canvas.OfKind(Kind::Rect)) coloured |= op->brush == vt::ChartRgb(191, 223, 223);
    EXPECT_TRUE(coloured);
}
