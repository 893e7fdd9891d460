// The chart window: series in slots drawn as one chart with legend, value axis, x axis and
// plot, zoom, scroll bars, cursor read-out, levels, markers, notes, bands and a popup menu.
// This is the window's whole logic, free of any toolkit: it paints into its own image surface
// (or into a canvas a test hands it) and tells its host when to show pixels, scroll bars,
// cursor shapes and the popup menu. The wx window only hosts it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_canvas.h"
#include "chart/chart_series.h"
#include "chart/chart_types.h"

namespace vt {

enum class ChartCursor { Arrow, Cross, Move };

// What a left press, a drag and a release do. An armed zoom or range waits for the press; its
// drag mode runs from the press to a release with extent.
enum class ChartMouseMode : uint8_t {
    Idle = 0,
    ZoomXYArmed = 1,
    ZoomXYDrag = 2,
    ValueClick = 3,  // a release reports the value under the mouse
    NoteDrag = 4,
    ZoomXArmed = 5,
    ZoomXDrag = 6,
    LabelDrag = 7,  // a level or marker label
    ZoomYArmed = 8,
    ZoomYDrag = 9,
    RangeArmed = 10,
    RangeDrag = 11,
};

// Scroll bar requests, in the order of the platform's codes.
enum class ChartScrollCode {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
};

struct ChartMenuItem {
    int command = 0;  // 0 for a submenu or separator
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool separator = false;
    std::vector<ChartMenuItem> items;  // a submenu's items
};

struct ChartScrollState {
    int32_t min = 0;
    int32_t max = 0;
    int32_t pos = 0;
    int32_t page = 0;
    bool shown = false;
    bool operator==(const ChartScrollState&) const = default;
};

// What the chart asks of the window that hosts it. The defaults do nothing, so the chart runs
// without a display.
class IChartHost {
public:
    virtual ~IChartHost() = default;
    // The surface or the cursor and band feedback changed: show them again.
    virtual void Invalidate() {}
    virtual void SetCursorShape(ChartCursor) {}
    // The bars changed, or the client they border did: show and place them again.
    virtual void ScrollBarsChanged() {}
    // Shows the menu at the given client point; answers the chosen command or 0.
    virtual int TrackPopupMenu(const std::vector<ChartMenuItem>&, int, int) { return 0; }
};

}  // namespace vt

struct ChartSeriesView {
    ChartSeries* series = nullptr;
    uint8_t hidden = 0;
    uint8_t fitToData = 1;
    float fullMax = 0.0f;
    float fullMin = 0.0f;
    std::vector<ChartZoomEntry> zoomHistory;  // the latest zoom last
    float visibleMin = 0.0f;
    float visibleMax = 0.0f;
    float scale = 0.0f;
    int32_t baseline = 0;
    float tickStep = 0.0f;
    float firstTick = 0.0f;
};

struct ChartStyle {
    std::vector<uint8_t> colours;
    std::vector<int32_t> penStyles;
    uint8_t levelColour = 0;
    uint8_t backgroundColour = 15;
    uint8_t gridColour = 7;
    uint8_t axisColour = 0;
    std::vector<int32_t> widths;
    int32_t levelPenStyle = 0;
    int32_t levelPenWidth = 1;
    int32_t gridPenStyle = 0;
    int32_t gridPenWidth = 1;
    int32_t frontOverride = 0, frontPenStyle = 0, frontPenWidth = 1;
    int32_t secondOverride = 0, secondPenStyle = 0, secondPenWidth = 1;
};

// The client rectangle of the first chart window created; later windows scale their fonts
// against it.
extern ChartRect g_chartReferenceRect;
extern bool g_chartReferenceRectSet;

class CChartWnd {
public:
    static constexpr int32_t kNoXMin = 800000000;
    static constexpr int32_t kNoXMax = 900000000;
    // The x labels' first line starts this many pixels below the top of their band, which is
    // two text lines and this inset high, so that the second line ends on the client's bottom.
    static constexpr int32_t kXLabelInset = 2;
    // The popup menu's series items: one command per slot, in a range no other item of the
    // menu uses (the read-out, graph-type and note items lie at 15000 to 15021).
    static constexpr int kFirstSeriesCommand = 15100;
    static constexpr int kLastSeriesCommand = kFirstSeriesCommand + 256;

    CChartWnd(int xMode, int grid, int notes, int snap, int cursorMark, int unused, const char* axisFace,
              const ChartFontSpec* axisFont, const char* annotationFace, const ChartFontSpec* annotationFont,
              int includeZero, int bands, int graphType, int roundXRange);
    virtual ~CChartWnd();
    CChartWnd(const CChartWnd&) = delete;
    CChartWnd& operator=(const CChartWnd&) = delete;

    // --- window glue -----------------------------------------------------------------------
    void SetHost(vt::IChartHost* host) { host_ = host; }
    // Paint into this canvas (not owned) instead of the chart's own surface.
    void UseCanvas(vt::IChartCanvas* canvas) { external_ = canvas; }
    // Width of a scroll bar; the client area shrinks by it while the bar is shown.
    void SetScrollBarThickness(int pixels) { barThickness_ = pixels; }
    // Creation with the window's size; answers 0.
    int OnCreate(int width, int height);
    void OnSize(int width, int height);
    void OnPaint(ChartRect update);
    void Redraw();
    void Layout();
    virtual void Paint(int left, int top, int right, int bottom);
    const vt::ChartSurface* Surface() const { return surface_.get(); }
    // The surface with the cursor mark and the rubber band inverted on top: what the window shows.
    void PresentFrame(vt::ChartSurface& out) const;
    const vt::ChartScrollState& VScroll() const { return vBar_; }
    const vt::ChartScrollState& HScroll() const { return hBar_; }
    ChartRect ClientRect() const { return client_; }

    // --- series table ----------------------------------------------------------------------
    virtual int SetSeriesCapacity(int capacity);
    virtual int AddSeries(ChartSeries* series, int* slot);
    virtual void ReleaseSeries(int slot);
    void RefreshSeries(int slot, int bringToFront, int updateAxes);
    void MoveToFront(int slot);
    virtual int BringSeriesToFront(int slot);
    virtual int RemoveFrontSeries();
    void SetOrderLength(int length);
    void SetShownSeriesCount(int count);

    // --- settings ----------------------------------------------------------------------------
    int SetSecondAxis(int on);
    void EnableTextNotes(int on) { textNotesEnabled_ = on ? 1 : 0; }
    void SetMenuTexts(const char* const texts[21]);
    // The legend line of a slot: the prefix, four blanks and the series' name unless it is hidden.
    virtual std::string GetLegendText(int slot);
    virtual std::string GetLegendPrefix();

    // --- mouse, zoom, scroll -------------------------------------------------------------------
    virtual void SetMouseMode(vt::ChartMouseMode mode) { mouseMode_ = mode; }
    void OnLButtonDown(int x, int y);
    void OnLButtonUp(int x, int y);
    void OnMouseMove(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnVScroll(vt::ChartScrollCode code, int thumb);
    void OnHScroll(vt::ChartScrollCode code, int thumb);
    virtual void ZoomTo(int32_t x1, int32_t x2, float value1, float value2, int unused);
    virtual void ZoomOut();
    virtual void ZoomFull();
    virtual void HideCursorMark();
    void UpdateVScroll();
    void UpdateHScroll();
    // The texts of position x (its time or index, and its date or second label line); answers the
    // weekday of a time or -1.
    virtual int FormatCursorValue(int32_t x, std::string& xText, std::string& dateText);
    // The date of a time; answers its weekday.
    virtual int FormatDate(int64_t seconds, std::string& text);
    virtual const char* GetDayName(int weekday);

    // --- popup menu and commands -----------------------------------------------------------------
    std::vector<vt::ChartMenuItem> BuildContextMenu(int32_t x, int px, int py);
    void ShowContextMenu(int32_t x, int px, int py);
    void OnCommand(int command);
    // A series item of the popup menu: brings the series of its slot to the front.
    virtual void OnSeriesCommand(int command);
    virtual void DeleteNote();
    virtual void FillBand(int bandClass, int left, int top, int right, int bottom);
    int HitNote(int px, int py);
    int HitLabel(int px, int py);

    // --- axes -------------------------------------------------------------------------------------
    virtual void UpdateAxes();
    void UpdateXRange();
    void RoundTimeRange(int32_t* first, int32_t* last, int roundLast);
    int16_t ComputeValueTicks();
    // The printf format of a slot's value labels for ticks `step` apart from `first` to `last`,
    // and the labels' width in digits, between the least and the greatest width.
    struct LabelFormat {
        std::string format;
        int width = 0;
    };
    LabelFormat MakeLabelFormat(int slot, float step, float first, float last, int leastWidth,
                                int greatestWidth);
    void ComputeTimeStep();
    int ComputeIndexTicks(double* firstTick, double* low, double* unitsPerPixel, double* step,
                          const ChartRect& plot, int digitWidth);
    // The text of an index-axis label.
    virtual std::string FormatNumber(double value);
    virtual float ToDisplayValue(float value, int slot);
    virtual float GetDisplayValue(float value, int slot);
    virtual float FromDisplayValue(float value, int slot);
    virtual const char* GetUnitText(int slot);

    // --- drawing of a series ------------------------------------------------------------------
    virtual void DrawSeries(int slot, int withValues, int* drawn, int32_t x0, int32_t x1);
    virtual int IsPointValid(ChartSeriesData* data, int slot, int point);

    // --- hooks --------------------------------------------------------------------------------
    virtual int GetMouseOffsetX() { return 0; }
    virtual int GetMouseOffsetY() { return 0; }
    virtual void OnCursorMoved(int32_t) {}
    virtual void OnSeriesValue(int, int, const char*, float, ChartSeriesData*, int) {}
    virtual bool IsMouseEnabled() { return true; }
    virtual void OnValueClicked(int32_t, float) {}
    virtual void OnPainted() {}
    virtual void OnFrontSeriesChanged(int) {}
    virtual void OnEditNote() {}
    virtual void OnAddNote(int32_t) {}
    virtual void OnRangeSelected(int32_t, int32_t) {}
    virtual void OnSeriesSelected() {}

    // --- state, read by the window and by tests ----------------------------------------------
    int Capacity() const { return capacity_; }
    ChartSeries* SlotSeries(int slot) const;
    ChartSeriesView* View(int slot) const;
    int OrderAt(int i) const { return i >= 0 && i < capacity_ ? order_[static_cast<size_t>(i)] : -1; }
    int OrderLength() const { return orderLength_; }
    int ShownCount() const { return shownCount_; }
    int FrontSlot() const;
    vt::ChartMouseMode MouseMode() const { return mouseMode_; }
    vt::ChartMouseMode RequestedMode() const { return requestedMode_; }
    int GraphType() const { return graphType_; }
    bool ThreeD() const { return threeD_ != 0; }
    int XMode() const { return xMode_; }
    int32_t VisXMin() const { return visXMin_; }
    int32_t VisXMax() const { return visXMax_; }
    int32_t XMin() const { return xMin_; }
    int32_t XMax() const { return xMax_; }
    int32_t ModeOneBase() const { return modeOneBase_; }
    const ChartRect& Plot() const { return plot_; }
    const ChartRect& ClipRect() const { return clip_; }
    const ChartRect& LegendRect() const { return legend_; }
    const ChartRect& XLabelRect() const { return xLabels_; }
    const ChartRect& ValueLabelRect() const { return valueLabels_; }
    float ThreeDx() const { return threeDx_; }
    float ThreeDy() const { return threeDy_; }
    int DigitWidth() const { return digitWidth_; }
    int DigitHeight() const { return digitHeight_; }
    int32_t XStepUnits() const { return xStepUnits_; }
    float XStepPixels() const { return xStepPixels_; }
    int32_t CursorX() const { return cursorX_; }
    bool BandShown() const { return bandShown_; }
    ChartRect BandRect() const;
    bool Painted() const { return painted_ != 0; }
    int RedrawLevel() const { return redrawLevel_; }
    const vt::ChartFont& AxisFont() const { return axisFontH_; }
    const vt::ChartFont& AnnotationFont() const { return annFontH_; }
    ChartStyle& Style() { return style_; }
    int SeriesWithValues() const { return seriesWithValues_; }
    int32_t RightClickX() const { return rightClickX_; }
    void SetCursorMenuMode(int mode) { cursorMenuMode_ = mode; }
    void SetPolylineLimit(int limit) { polylineLimit_ = limit < 8 ? 8 : limit; }
    // Pixel conversions of the plot.
    int32_t XAt(int px, bool snap) const;
    double OffsetAt(int py, const ChartSeriesView& view) const;
    int32_t ColumnOf(int32_t x) const;
    // Row of a value on a view, moved up by `shift` pixels; held within +-15000.
    int32_t RowOf(const ChartSeriesView& view, double value, double shift = 0.0) const;

protected:
    void CreateFonts(int height, bool annotation);
    void MeasureDigit();
    // Runs `f` on the canvas that measures texts now: the one being painted on, the one a test
    // handed over, or one over the chart's own surface.
    template <class F>
    void WithMeasuringCanvas(F f);
    vt::IChartCanvas* Canvas() { return canvas_; }
    bool IsShown(int slot) const;
    std::vector<int> ShownSlots() const;
    ChartSeriesView* FrontView() const;
    static std::unique_ptr<ChartSeriesView> MakeView(ChartSeries* s);
    void FreeView(int slot);
    int PenStyleOf(int slot) const;
    int PenWidthOf(int slot) const;
    int ColourOf(int slot) const;
    void AfterLayoutChange();
    void ApplyClientSize();

    // painting steps
    void DrawLegend(const ChartRect& update);
    void DrawValueAxis(const ChartRect& update);
    void DrawTimeAxis(const ChartRect& update);
    void DrawIndexAxis(const ChartRect& update);
    void DrawXAxisTicks(const ChartRect& update, const std::vector<std::pair<double, int>>& ticks,
                        bool timeForm);
    void DrawPlotBackground(const ChartRect& update);
    void DrawBands(const ChartRect& update);
    void DrawLevelsAndMarkers(bool behindSeries);
    void DrawNotes(int slot, int depth, int withValues);
    int MarkerColumn(const ChartMarker& marker) const;
    // Row of value tick k of a view, held within +-15000 like every value row.
    int32_t ValueTickRow(const ChartSeriesView& view, int k) const;
    std::vector<std::pair<double, int>> IndexTickColumns(std::vector<double>* values, double* step = nullptr);
    // One label of the x axis: its tick column, its two lines of text and where each starts.
    struct XAxisLabel {
        int32_t column = 0;
        std::string line1, line2;
        int32_t left1 = 0, left2 = 0;
    };
    // The labels of the x axis as the layout places them, measured on `c` in the axis font.
    std::vector<XAxisLabel> XAxisLabels(vt::IChartCanvas& c);
    // The plot's right end, its 3D depth and the x tick step for a margin of `margin` pixels
    // right of the plot (before the 3D depth is taken off).
    void PlaceRightEnd(const ChartRect& plotBase, int32_t margin);
    // How many pixels the x labels reach past the client's right edge (0 or less: none).
    int32_t XLabelOverhang();

    // series drawing
    struct SeriesGeometry;
    // One depth step of a 3D series (0 when flat), for `withValues` series with values.
    void DepthStep(int withValues, double* dx, double* dy) const;
    // The plane of a 3D series drawn after `drawnBefore` others at depth `depth`: left, top and
    // right inclusive, bottom one past its last row.
    ChartRect SeriesPlane(int depth, int drawnBefore, double dx, double dy) const;
    void DrawRun(const SeriesGeometry& g, int first, int count);
    void DrawLineRun(const SeriesGeometry& g, int first, int count, bool filled);
    void DrawDenseLineRun(const SeriesGeometry& g, int first, int count, bool filled);
    void FlushLineBatch(const SeriesGeometry& g, std::vector<ChartPoint>& pts, bool filled);
    void DrawPointsRun(const SeriesGeometry& g, int first, int count);
    void DrawScatter(const SeriesGeometry& g);
    void DrawRibbonRun(const SeriesGeometry& g, int first, int count);
    void DrawBarsRun(const SeriesGeometry& g, int first, int count, bool dense);
    void DrawBar(const SeriesGeometry& g, double left, double width, int32_t valueRow, bool first,
                 double* prevRight);

    // mouse helpers
    bool Inside(int& px, int& py);
    void SetModeCursor();
    void RestoreCursor();
    void EraseBand();
    void DrawBand();
    void MoveCursorMark(int32_t column);
    void DragStep(int px, int py);
    void DropNote();
    void DropLabel();
    bool ValueUnderCursor(int slot, int px, int py, float* value, int* point);
    void ScrollVertical(int pos);
    void ScrollHorizontal(int pos);
    void SetGraphType(int type, int threeD);
    void ToggleZoom(vt::ChartMouseMode armed, vt::ChartMouseMode running);

    vt::IChartHost* host_ = nullptr;
    vt::IChartCanvas* external_ = nullptr;
    vt::IChartCanvas* canvas_ = nullptr;
    std::unique_ptr<vt::ChartSurface> surface_;
    int windowW_ = 0, windowH_ = 0;
    int barThickness_ = 0;
    bool inSize_ = false;

    // series table
    int32_t capacity_ = 8;
    std::vector<ChartSeries*> slots_;
    std::vector<std::unique_ptr<ChartSeriesView>> views_;
    std::vector<int32_t> order_;
    int32_t orderLength_ = 8;
    int32_t shownCount_ = 2;
    ChartStyle style_;

    // settings
    uint8_t mouseEnabled_ = 1, showCursorMark_, snap_, grid_, notes_, includeZero_, bands_, roundXRange_;
    uint8_t textNotesEnabled_ = 1, secondAxis_ = 1;
    int32_t cursorMenuMode_ = 1;
    int32_t polylineLimit_ = 4000;
    uint8_t xMode_, graphType_, threeD_;
    int32_t xMin_ = kNoXMin, xMax_ = kNoXMax, visXMin_ = kNoXMin, visXMax_ = kNoXMax;
    int32_t modeOneBase_ = 0;
    std::string axisFace_, annotationFace_;
    ChartFontSpec axisSpec_, annotationSpec_;
    vt::ChartFont axisFontH_, axisFontV_, annFontH_, annFontV_;
    uint8_t painted_ = 0, redrawLevel_ = 0;
    ChartRect plot_, clip_, client_, xLabels_, valueLabels_, legend_;
    int32_t captionX_ = 0;
    float threeDx_ = 0.0f, threeDy_ = 0.0f;
    int32_t digitWidth_ = 0, digitHeight_ = 0;
    int32_t xStepUnits_ = 1;
    float xStepPixels_ = 0.0f;
    int32_t seriesWithValues_ = 0;

    // mouse
    int32_t cursorX_ = 0;
    bool cursorShown_ = false;
    int32_t bandX0_ = 0, bandY0_ = 0, bandX1_ = 0, bandY1_ = 0;
    bool bandShown_ = false;
    int32_t grabX_ = 0, grabY_ = 0;
    int32_t hitIndex_ = 0;
    ChartNote* hitNote_ = nullptr;
    vt::ChartMouseMode mouseMode_ = vt::ChartMouseMode::Idle, requestedMode_ = vt::ChartMouseMode::Idle;
    int32_t rightClickX_ = 0;

    // scroll bars
    vt::ChartScrollState vBar_, hBar_;
    int32_t vLastPos_ = 0, vMaximum_ = 0;
    int32_t hLastPos_ = 0, hAnchorPos_ = 0, hAnchorX_ = 0, hUnit_ = 1;

    uint8_t created_ = 0, fontScaling_ = 1;
    ChartRect referenceRect_;
    const char* menuTexts_[21];
};
