// Construction, the slot table of series and their views.
#include <algorithm>

#include "chart/chart_wnd.h"

// Keeps a table of series slots for CChartWnd. `slots_` holds reference-counted series pointers,
// `views_` holds one view per slot, and `order_` lists slot numbers front first, with -1 marking
// unused positions. AddSeries takes a free slot, growing the table by 8 when none is left, then
// takes a reference, moves the slot to the front and builds its view from the data's range;
// ReleaseSeries drops the reference. Only the first `orderLength_` positions of `order_` count as
// shown, and `shownCount_` caps the legend. Changes to the front series or to these lengths end in
// UpdateAxes and AfterLayoutChange, which lay out and redraw the chart.
ChartRect g_chartReferenceRect;
bool g_chartReferenceRectSet = false;

namespace {
// Colour indices handed to slots in turn; SetSeriesCapacity repeats them modulo 8, so slot 9 gets
// 5, the same value as slot 1.
constexpr uint8_t kSlotColourCycle[8] = {3, 5, 1, 6, 8, 4, 9, 12};
// Default texts of the 21 popup menu entries; SetMenuTexts replaces all 21 at once.
constexpr const char* kDefaultMenuTexts[21] = {
    "<Zoom>",       "<Zoom X>",      "<Zoom Y>",         "<Zoom XY>",         "<Zoom Out>", "<Zoom Full>",
    "<Graph Type>", "<Points>",      "<Line>",           "<Filled Line>",     "<3D Line>",  "<3D Ribbon>",
    "<Bar>",        "<3D Bar>",      "<Graph Select>",   "<Cursor Position>", "<Text>",     "<Add Text>",
    "<Edit Text>",  "<Delete Text>", "<3D Filled_Line>",
};

// Graph type codes that put the chart in 3D mode; the constructor sets `threeD_` from this test.
bool IsThreeDType(int type) {
    return type == 2 || type == 5 || type == 7 || type == 9 || type == 10;
}
}  // namespace

// Every flag is normalised to 0 or 1. Snapping stays off in x mode 3 whatever `snap` says, and the
// unnamed int parameter is ignored. A null face falls back to Arial, and a null font spec gives a
// default-constructed spec.
CChartWnd::CChartWnd(int xMode, int grid, int notes, int snap, int cursorMark, int, const char* axisFace,
                     const ChartFontSpec* axisFont, const char* annotationFace,
                     const ChartFontSpec* annotationFont, int includeZero, int bands, int graphType,
                     int roundXRange)
    : slots_(8, nullptr),
      views_(8),
      order_(8, -1),
      showCursorMark_(cursorMark ? 1 : 0),
      snap_(snap && xMode != 3 ? 1 : 0),
      grid_(grid ? 1 : 0),
      notes_(notes ? 1 : 0),
      includeZero_(includeZero ? 1 : 0),
      bands_(bands ? 1 : 0),
      roundXRange_(roundXRange ? 1 : 0),
      xMode_(static_cast<uint8_t>(xMode)),
      graphType_(static_cast<uint8_t>(graphType)),
      threeD_(IsThreeDType(graphType) ? 1 : 0),
      axisFace_(axisFace ? axisFace : "Arial"),
      annotationFace_(annotationFace ? annotationFace : "Arial"),
      axisSpec_(axisFont ? *axisFont : ChartFontSpec{}),
      annotationSpec_(annotationFont ? *annotationFont : ChartFontSpec{}) {
    // The first 8 slots get a colour from the cycle, a solid pen and width 1. SetSeriesCapacity
    // extends the style vectors the same way, so they stay as long as `slots_`.
    for (int i = 0; i < 8; ++i) {
        style_.colours.push_back(kSlotColourCycle[i]);
        style_.penStyles.push_back(kPenSolid);
        style_.widths.push_back(1);
    }
    std::copy(std::begin(kDefaultMenuTexts), std::end(kDefaultMenuTexts), menuTexts_);
}

// Drops this window's reference to every series and frees every view; a series is deleted only
// when its count reaches zero.
CChartWnd::~CChartWnd() {
    for (int s = 0; s < capacity_; ++s) {
        ReleaseSeries(s);
        FreeView(s);
    }
}

// `texts` must hold 21 entries, and all 21 are read.
void CChartWnd::SetMenuTexts(const char* const texts[21]) {
    std::copy(texts, texts + 21, menuTexts_);
}

// An index out of range, including -1 from an unused order position, gives null, so callers can
// pass `order_` entries straight in.
ChartSeries* CChartWnd::SlotSeries(int slot) const {
    return slot >= 0 && slot < capacity_ ? slots_[static_cast<size_t>(slot)] : nullptr;
}

ChartSeriesView* CChartWnd::View(int slot) const {
    return slot >= 0 && slot < capacity_ ? views_[static_cast<size_t>(slot)].get() : nullptr;
}

// Answers -1 both when the front position is unused and when its series has been released.
int CChartWnd::FrontSlot() const {
    int s = order_[0];
    return SlotSeries(s) ? s : -1;
}

ChartSeriesView* CChartWnd::FrontView() const {
    return View(FrontSlot());
}

// Only the first `orderLength_` positions count. A slot listed there whose series is gone is
// reported as not shown.
bool CChartWnd::IsShown(int slot) const {
    for (int i = 0; i < orderLength_ && i < capacity_; ++i)
        if (order_[static_cast<size_t>(i)] == slot) return SlotSeries(slot) != nullptr;
    return false;
}

// Returns shown slots front first, skipping unused positions and slots that have no view.
std::vector<int> CChartWnd::ShownSlots() const {
    std::vector<int> out;
    for (int i = 0; i < orderLength_ && i < capacity_; ++i) {
        int s = order_[static_cast<size_t>(i)];
        if (SlotSeries(s) && View(s)) out.push_back(s);
    }
    return out;
}

// The visible range starts equal to the full min..max of the data, so a new view is unzoomed. `s`
// and its data must be non-null.
std::unique_ptr<ChartSeriesView> CChartWnd::MakeView(ChartSeries* s) {
    auto v = std::make_unique<ChartSeriesView>();
    v->series = s;
    v->fullMax = s->data->maxValue;
    v->fullMin = s->data->minValue;
    v->visibleMin = s->data->minValue;
    v->visibleMax = s->data->maxValue;
    return v;
}

void CChartWnd::FreeView(int slot) {
    views_[static_cast<size_t>(slot)].reset();
}

// The front slot uses `frontPenStyle` when `frontOverride` is 1, and the second in order uses
// `secondPenStyle` when `secondOverride` is 1. For example, with `order_` {3, 0, …} and the front
// override on, slot 3 draws with `frontPenStyle` whatever `penStyles[3]` holds. Slots out of range
// get a solid pen.
int CChartWnd::PenStyleOf(int slot) const {
    if (slot == order_[0] && style_.frontOverride == 1) return style_.frontPenStyle;
    if (capacity_ > 1 && slot == order_[1] && style_.secondOverride == 1) return style_.secondPenStyle;
    return slot >= 0 && slot < capacity_ ? style_.penStyles[static_cast<size_t>(slot)] : kPenSolid;
}

// Uses the same front and second overrides as PenStyleOf, but for widths; a slot out of range gets
// width 1.
int CChartWnd::PenWidthOf(int slot) const {
    if (slot == order_[0] && style_.frontOverride == 1) return style_.frontPenWidth;
    if (capacity_ > 1 && slot == order_[1] && style_.secondOverride == 1) return style_.secondPenWidth;
    return slot >= 0 && slot < capacity_ ? style_.widths[static_cast<size_t>(slot)] : 1;
}

int CChartWnd::ColourOf(int slot) const {
    return slot >= 0 && slot < capacity_ ? style_.colours[static_cast<size_t>(slot)] : 0;
}

// Only grows: it answers 0 when `capacity` is not larger. New slots start null, new order
// positions start at -1, and the style vectors are extended in step. For example, going from 8 to
// 16 gives slots 8..15 the colours `kSlotColourCycle[0..7]`.
int CChartWnd::SetSeriesCapacity(int capacity) {
    if (capacity <= capacity_) return 0;
    size_t n = static_cast<size_t>(capacity);
    slots_.resize(n, nullptr);
    views_.resize(n);
    order_.resize(n, -1);
    for (size_t i = static_cast<size_t>(capacity_); i < n; ++i) {
        style_.colours.push_back(kSlotColourCycle[i % 8]);
        style_.penStyles.push_back(kPenSolid);
        style_.widths.push_back(1);
    }
    capacity_ = capacity;
    return 1;
}

// Finds the slot's position p, shifts positions 0..p-1 back by one and puts the slot first. For
// example, {2,5,7,-1} with 7 becomes {7,2,5,-1}. A slot not listed makes p the last position, so
// that entry falls off: moving 4 turns {2,5,7,-1} into {4,2,5,7}.
void CChartWnd::MoveToFront(int slot) {
    if (order_[0] == slot) return;
    int p = capacity_ - 1;
    for (int i = 0; i < capacity_; ++i)
        if (order_[static_cast<size_t>(i)] == slot) {
            p = i;
            break;
        }
    for (int i = p; i > 0; --i) order_[static_cast<size_t>(i)] = order_[static_cast<size_t>(i - 1)];
    order_[0] = slot;
}

// The first pass looks for a free slot. If there is none, the table grows by 8 and the order
// length widens to the whole capacity, so the second pass finds a slot. Returns 2 when there is no
// slot or `series` is null, and a null series can still have grown the table. Returns 1 when the
// table is full after adding, in which case the front series is refreshed, brought forward and the
// axes updated; otherwise returns 0.
int CChartWnd::AddSeries(ChartSeries* series, int* slot) {
    int found = -1;
    for (int pass = 0; pass < 2 && found < 0; ++pass) {
        for (int j = 0; j < capacity_; ++j)
            if (!slots_[static_cast<size_t>(j)]) {
                found = j;
                break;
            }
        if (found < 0) {
            SetSeriesCapacity(capacity_ + 8);
            SetOrderLength(capacity_);
        }
    }
    if (found < 0 || !series) return 2;
    slots_[static_cast<size_t>(found)] = series;
    // This is the table's reference; ReleaseSeries gives it back.
    ++series->refCount;
    MoveToFront(found);
    if (slot) *slot = found;
    // The view is made before any refresh, which computes its ranges from it.
    FreeView(found);
    views_[static_cast<size_t>(found)] = MakeView(series);
    // Checks every slot, including newly grown ones. With 8 slots and 7 filled, adding one fills
    // the table and returns 1; after growing to 16, the added series fills only slot 8 and the
    // call returns 0.
    bool full = std::none_of(slots_.begin(), slots_.end(), [](ChartSeries* s) { return s == nullptr; });
    if (full) {
        RefreshSeries(order_[0], 1, 1);
        return 1;
    }
    return 0;
}

// Decrements the count, deletes the series at zero or below and clears the slot. The view is left
// alone, so the destructor and RemoveFrontSeries free it separately.
void CChartWnd::ReleaseSeries(int slot) {
    ChartSeries* s = SlotSeries(slot);
    if (!s) return;
    if (--s->refCount <= 0) delete s;
    slots_[static_cast<size_t>(slot)] = nullptr;
}

// Rebuilds the slot's view from the data's current min and max, which discards any zoom.
void CChartWnd::RefreshSeries(int slot, int bringToFront, int updateAxes) {
    ChartSeries* s = SlotSeries(slot);
    if (!s) return;
    FreeView(slot);
    views_[static_cast<size_t>(slot)] = MakeView(s);
    // In x modes 2 and 3 the x axis becomes the sample index. For example, a count of 100 gives
    // start 0, step 1 and end 100.
    if (xMode_ == 2 || xMode_ == 3) {
        s->data->xOrigin = 0;
        s->data->xStart = 0;
        s->data->xStep = 1;
        s->data->xEnd = s->data->count;
    }
    // Every occupied slot missing from `order_` is moved to the front, so after this loop each
    // occupied slot is listed.
    for (int j = 0; j < capacity_; ++j) {
        if (!slots_[static_cast<size_t>(j)]) continue;
        if (std::find(order_.begin(), order_.end(), j) == order_.end()) MoveToFront(j);
    }
    if (bringToFront) MoveToFront(slot);
    if (updateAxes) UpdateAxes();
}

// Runs layout, updates both scroll bars and hides the cursor mark, then resets `redrawLevel_` to 0
// before redrawing.
void CChartWnd::AfterLayoutChange() {
    Layout();
    UpdateVScroll();
    UpdateHScroll();
    HideCursorMark();
    redrawLevel_ = 0;
    Redraw();
}

// A slot out of range or with no series changes nothing and answers the current front. `from`
// stays at capacity when the slot is not listed. A slot that sat outside the first `orderLength_`
// positions was not in view before, so the axes are recomputed. The layout is redone in every
// valid case.
int CChartWnd::BringSeriesToFront(int slot) {
    if (slot < 0 || slot >= capacity_ || !slots_[static_cast<size_t>(slot)]) return order_[0];
    if (order_[0] != slot) {
        int from = capacity_;
        for (int i = 0; i < capacity_; ++i)
            if (order_[static_cast<size_t>(i)] == slot) {
                from = i;
                break;
            }
        MoveToFront(slot);
        OnFrontSeriesChanged(slot);
        if (from >= orderLength_) UpdateAxes();
    }
    AfterLayoutChange();
    return order_[0];
}

// Releases the front series and frees its view, shifts the order forward and marks the last
// position unused. When no series is left in front, the cursor mark is hidden and the chart
// redrawn. BringSeriesToFront on the new front then lays out again; on -1 it only lays out.
// Returns the removed slot, or `order_[0]` when there was nothing to remove.
int CChartWnd::RemoveFrontSeries() {
    int front = FrontSlot();
    if (front < 0) return order_[0];
    ReleaseSeries(front);
    FreeView(front);
    for (int i = 1; i < capacity_; ++i) order_[static_cast<size_t>(i - 1)] = order_[static_cast<size_t>(i)];
    order_[static_cast<size_t>(capacity_ - 1)] = -1;
    if (FrontSlot() < 0) {
        HideCursorMark();
        Redraw();
    }
    BringSeriesToFront(order_[0]);
    UpdateAxes();
    return front;
}

// Clamps the length to 1..capacity; for example, 20 with capacity 16 gives 16. The legend count is
// reset to 1 for a single series and to 2 otherwise.
void CChartWnd::SetOrderLength(int length) {
    int n = std::max(1, std::min(length, capacity_));
    if (n == orderLength_) return;
    orderLength_ = n;
    shownCount_ = n == 1 ? 1 : 2;
    UpdateAxes();
    AfterLayoutChange();
}

// Negative counts and the current count are ignored; for example, 5 with an order length of 3
// stores 3.
void CChartWnd::SetShownSeriesCount(int count) {
    if (count < 0 || count == shownCount_) return;
    // The legend never lists more entries than the chart looks at.
    shownCount_ = std::min(count, orderLength_);
    UpdateAxes();
    AfterLayoutChange();
}

// Returns the setting before the call, as 0 or 1.
int CChartWnd::SetSecondAxis(int on) {
    int previous = secondAxis_;
    secondAxis_ = on ? 1 : 0;
    return previous;
}

std::string CChartWnd::GetLegendPrefix() {
    return {};
}

// Builds the prefix, four spaces, then the legend name unless the series is missing or its view is
// hidden. A hidden series keeps an entry without a name. For example, with an empty prefix and the
// name "Flow" the result is "    Flow".
std::string CChartWnd::GetLegendText(int slot) {
    std::string text = GetLegendPrefix() + "    ";
    ChartSeriesView* v = View(slot);
    ChartSeries* s = SlotSeries(slot);
    if (s && !(v && v->hidden)) text += s->data->legendName;
    return text;
}
