// The popup menu as a model of items, and the commands it sends back.
#include <cstdio>
#include <cstring>

#include "chart/chart_wnd.h"
#include "suite/date_formatter.h"

namespace {
using Mode = vt::ChartMouseMode;

// Command identifiers carried by the popup items and passed back to OnCommand. Series commands
// take the range from kFirstSeries to kLastSeries, one per slot.
enum Command : int {
    kZoomX = 15000,
    kZoomY = 15001,
    kZoomXY = 15002,
    kZoomOut = 15003,
    kZoomFull = 15004,
    kPoints = 15005,
    kLine = 15006,
    kFilledLine = 15007,
    kLine3D = 15008,
    kBar = 15009,
    kBar3D = 15010,
    kFirstSeries = CChartWnd::kFirstSeriesCommand,
    kLastSeries = CChartWnd::kLastSeriesCommand,
    // The day, position, unit and value items only show the read-out, and OnCommand ignores them.
    kDayItem = 15012,
    kPositionItem = 15014,
    kUnitItem = 15015,
    kValueItem = 15016,
    kRibbon3D = 15017,
    kEditText = 15018,
    kAddText = 15019,
    kDeleteText = 15020,
    kFilledLine3D = 15021,
};

// Graph-type commands: {command, menu text index, graph type, 3D}.
struct GraphTypeItem {
    int command;
    // Index into menuTexts_ for the item's caption.
    int text;
    int type;
    int threeD;
};
// OnCommand searches this table before anything else, and BuildContextMenu lists it in this order.
constexpr GraphTypeItem kGraphTypeItems[] = {
    {kPoints, 7, 8, 0},         {kLine, 8, 0, 0},      {kFilledLine, 9, 3, 0}, {kLine3D, 10, 9, 1},
    {kFilledLine3D, 20, 10, 1}, {kRibbon3D, 11, 2, 1}, {kBar, 12, 4, 0},       {kBar3D, 13, 5, 1},
};
// The command checked for each graph type 0 to 10 (0: none).
constexpr int kCheckedForType[11] = {kLine, 0,      kRibbon3D, kFilledLine, kBar,         kBar3D,
                                     kBar,  kBar3D, kPoints,   kLine3D,     kFilledLine3D};

// Makes a command item, turning a null caption into an empty string.
vt::ChartMenuItem Item(int command, const char* text, bool checked = false) {
    vt::ChartMenuItem i;
    i.command = command;
    i.text = text ? text : "";
    i.checked = checked;
    return i;
}

// Makes an item with no command, whose children go in items.
vt::ChartMenuItem Submenu(const char* text) {
    vt::ChartMenuItem i;
    i.text = text ? text : "";
    return i;
}
}  // namespace

// Builds the popup as a tree of items for a right-click at plot x and pixel (px, py). The parts
// are the cursor read-out, zoom, graph type, series choice and text notes. With no front series,
// the menu is empty.
std::vector<vt::ChartMenuItem> CChartWnd::BuildContextMenu(int32_t x, int px, int py) {
    std::vector<vt::ChartMenuItem> menu;
    int front = FrontSlot();
    if (front < 0) return menu;
    // Kept so that Add Text, chosen later, places the note at the x that was clicked.
    rightClickX_ = x;
    ChartSeriesData& F = *slots_[static_cast<size_t>(front)]->data;
    std::string xText, dateText;
    // FormatCursorValue returns -1 when no weekday applies, so the day item is left out.
    int weekday = FormatCursorValue(x, xText, dateText);
    float value = 0.0f;
    int point = -1;
    bool found = ValueUnderCursor(front, px, py, &value, &point);

    // The read-out submenu appears only when its caption text exists.
    if (menuTexts_[15]) {
        vt::ChartMenuItem sub = Submenu(menuTexts_[15]);
        if (cursorMenuMode_ == 1 || cursorMenuMode_ == 2) {
            const char* name = CDateFormatter::GetDayName(weekday);
            if (weekday >= 0 && name && *name) sub.items.push_back(Item(kDayItem, name));
        }
        if (!xText.empty()) {
            // Mode 1 puts the date before the position text, separated by two spaces.
            std::string text = cursorMenuMode_ == 1 && !dateText.empty() ? dateText + "  " + xText : xText;
            sub.items.push_back(Item(kPositionItem, text.c_str()));
        }
        if (found) {
            char v[64];
            // The value format is the series' own, made by its owner or by the chart.
            std::snprintf(v, sizeof v, F.valueFormat.c_str(),
                          static_cast<double>(GetDisplayValue(value, front)));
            const char* unit = GetUnitText(front);
            // With a unit text, unit and value share one item. Otherwise the series' own unit text
            // comes first as a separate item.
            if (unit) {
                sub.items.push_back(Item(kValueItem, (std::string(v) + "  " + unit).c_str()));
            } else {
                sub.items.push_back(Item(kUnitItem, F.unitText.c_str()));
                sub.items.push_back(Item(kValueItem, v));
            }
        }
        menu.push_back(std::move(sub));
    }
    // In x mode 3 there is no zoom submenu. The zoom items are checked while their mode is armed
    // or dragging.
    if (xMode_ != 3) {
        vt::ChartMenuItem zoom = Submenu(menuTexts_[0]);
        zoom.items.push_back(
            Item(kZoomX, menuTexts_[1], mouseMode_ == Mode::ZoomXArmed || mouseMode_ == Mode::ZoomXDrag));
        zoom.items.push_back(
            Item(kZoomY, menuTexts_[2], mouseMode_ == Mode::ZoomYArmed || mouseMode_ == Mode::ZoomYDrag));
        zoom.items.push_back(
            Item(kZoomXY, menuTexts_[3], mouseMode_ == Mode::ZoomXYArmed || mouseMode_ == Mode::ZoomXYDrag));
        zoom.items.push_back(Item(kZoomOut, menuTexts_[4]));
        zoom.items.push_back(Item(kZoomFull, menuTexts_[5]));
        menu.push_back(std::move(zoom));
    }
    vt::ChartMenuItem types = Submenu(menuTexts_[6]);
    // Graph types past 10 leave every type unchecked.
    int checked = graphType_ <= 10 ? kCheckedForType[graphType_] : 0;
    for (const GraphTypeItem& g : kGraphTypeItems) {
        // In x mode 3 only Points and Line are offered.
        if (xMode_ == 3 && g.command != kPoints && g.command != kLine) continue;
        types.items.push_back(Item(g.command, menuTexts_[g.text], g.command == checked));
    }
    menu.push_back(std::move(types));

    // Entries whose slot was emptied are neither counted nor listed.
    int named = 0;
    // The count includes every order entry up to capacity, whether or not the chart shows it.
    for (int i = 0; i < capacity_; ++i)
        if (SlotSeries(order_[static_cast<size_t>(i)])) ++named;
    vt::ChartMenuItem series = Submenu(menuTexts_[14]);
    // With one named series or none, the submenu is added disabled, and only when its caption
    // exists.
    if (named > 1) {
        bool separated = false;
        for (int i = 0; i < capacity_; ++i) {
            int s = order_[static_cast<size_t>(i)];
            if (!SlotSeries(s)) continue;
            // The series the chart does not look at stand behind a separator.
            if (i >= orderLength_ && !separated) {
                vt::ChartMenuItem sep;
                sep.separator = true;
                series.items.push_back(sep);
                separated = true;
            }
            char text[256];
            std::snprintf(text, sizeof text, "%d - %s", s + 1,
                          slots_[static_cast<size_t>(s)]->data->legendName.c_str());
            // The first order entry is the front series, so it is the one checked.
            vt::ChartMenuItem item = Item(kFirstSeries + s, text, i == 0);
            // A slot past the last series command is listed but cannot be chosen.
            item.enabled = kFirstSeries + s <= kLastSeries;
            series.items.push_back(std::move(item));
        }
        menu.push_back(std::move(series));
    } else if (menuTexts_[14]) {
        series.enabled = false;
        menu.push_back(std::move(series));
    }
    // Edit and Delete are added only when the right-click falls on a note.
    if (notes_ == 1 && textNotesEnabled_ == 1) {
        vt::ChartMenuItem text = Submenu(menuTexts_[16]);
        text.items.push_back(Item(kAddText, menuTexts_[17]));
        if (HitNote(px, py) > 0) {
            text.items.push_back(Item(kEditText, menuTexts_[18]));
            text.items.push_back(Item(kDeleteText, menuTexts_[19]));
        }
        menu.push_back(std::move(text));
    }
    return menu;
}

// Shows the popup through the host and acts on the chosen command. A result of 0 means nothing was
// chosen.
void CChartWnd::ShowContextMenu(int32_t x, int px, int py) {
    std::vector<vt::ChartMenuItem> menu = BuildContextMenu(x, px, py);
    if (menu.empty() || !host_) return;
    int command = host_->TrackPopupMenu(menu, px, py);
    if (command) OnCommand(command);
}

// Switches the graph type and 3D flag, then does a full layout and redraw. Choosing the current
// type again does nothing.
void CChartWnd::SetGraphType(int type, int threeD) {
    if (graphType_ == type) return;
    graphType_ = static_cast<uint8_t>(type);
    threeD_ = static_cast<uint8_t>(threeD);
    Layout();
    HideCursorMark();
    redrawLevel_ = 0;
    Redraw();
}

// Dispatches a popup command: graph-type entries from the table first, then zoom and note
// commands, then the series range.
void CChartWnd::OnCommand(int command) {
    for (const GraphTypeItem& g : kGraphTypeItems)
        if (g.command == command) return SetGraphType(g.type, g.threeD);
    switch (command) {
        case kZoomX: return ToggleZoom(Mode::ZoomXArmed, Mode::ZoomXDrag);
        case kZoomY: return ToggleZoom(Mode::ZoomYArmed, Mode::ZoomYDrag);
        case kZoomXY: return ToggleZoom(Mode::ZoomXYArmed, Mode::ZoomXYDrag);
        case kZoomOut: return ZoomOut();
        case kZoomFull: return ZoomFull();
        case kEditText: return OnEditNote();
        case kAddText: return OnAddNote(rightClickX_);
        case kDeleteText: return DeleteNote();
        case kDayItem:
        case kPositionItem:
        case kUnitItem:
        case kValueItem: return;
        default: break;
    }
    if (command >= kFirstSeries && command <= kLastSeries) OnSeriesCommand(command);
}

// Brings the chosen slot to the front when it is within capacity, then reports the selection.
void CChartWnd::OnSeriesCommand(int command) {
    int slot = command - kFirstSeries;
    if (slot < capacity_) {
        BringSeriesToFront(slot);
        OnSeriesSelected();
    }
}
