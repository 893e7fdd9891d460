// The profile page's work after one cell edit on the quarter-hour family, in the all-days view
// of a model whose 16 channels hold 7 day types of 96 points: the edit into the model and the
// series, the grid refilled (673 rows of texts) and the chart redrawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_series.h"
#include "editor/profile_chart.h"
#include "editor/profile_families.h"
#include "editor/profile_pages.h"
#include "logger/alarm_config.h"
#include "suite/dialog_view.h"

namespace {

// A grid that keeps its texts in a table, as cheap as a grid can be: the figure is the page's.
class TableGrid final : public editor::IProfileGrid {
public:
    // Only the texts go; rows_ and columns_ stay, so the table regains its size at the next
    // SetRowCount or SetColumnCount.
    void DeleteAllItems() override { cells_.clear(); }
    void SetFixedRowCount(int) override {}
    void SetFixedColumnCount(int columns) override { fixed_ = columns; }
    int GetFixedColumnCount() const override { return fixed_; }
    // The table is row-major, rows_ x columns_ strings; a resize keeps each text at its flat
    // position, so changing the column count moves texts between cells.
    void SetRowCount(int rows) override {
        rows_ = rows;
        cells_.resize(static_cast<std::size_t>(rows_ * columns_));
    }
    void SetColumnCount(int columns) override {
        columns_ = columns;
        cells_.resize(static_cast<std::size_t>(rows_ * columns_));
        // New columns start at 80 pixels, the same as the default width.
        widths_.resize(static_cast<std::size_t>(columns), 80);
    }
    int GetRowCount() const override { return rows_; }
    int GetColumnCount() const override { return columns_; }
    int GetDefaultColumnWidth() const override { return 80; }
    int GetColumnWidth(int column) const override { return widths_[static_cast<std::size_t>(column)]; }
    void SetColumnWidth(int column, int width) override { widths_[static_cast<std::size_t>(column)] = width; }
    void EnableRowResize(bool) override {}
    void SetItemText(int row, int column, std::string_view text) override { At(row, column) = text; }
    std::string GetItemText(int row, int column) const override {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }
    void SetItemFormat(int, int, unsigned) override {}
    void SetFocusCell(int, int) override {}
    void EnsureVisible(int, int) override {}
    void RedrawRow(int) override {}
    void Redraw() override {}

private:
    // No bounds check: with 4 columns, cell (2, 3) is entry 2 x 4 + 3 = 11.
    std::string& At(int row, int column) { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
    std::vector<std::string> cells_;
    std::vector<int> widths_;
    // One fixed column until the page sets another count.
    int rows_ = 0, columns_ = 0, fixed_ = 1;
};

// Holds the grid and takes ownership of the chart the page hands over, so the benchmark can redraw
// it directly.
class BenchParts final : public editor::IProfilePageParts {
public:
    editor::IProfileGrid& Grid() override { return grid; }
    editor::CProfileChartWnd& AdoptChart(std::unique_ptr<editor::CProfileChartWnd> c,
                                         vt::ControlRect) override {
        chart = std::move(c);
        // Sizes the chart at 1000 by 600, the rectangle NullView reports for every control.
        chart->OnCreate(1000, 600);
        return *chart;
    }
    // No splitter and no change notice: the benchmark calls FillGrid and Redraw itself.
    void CreateSplitter() override {}
    void ChartChanged() override {}

    TableGrid grid;
    std::unique_ptr<editor::CProfileChartWnd> chart;
};

// The page's controls, answered from nothing: the benchmark drives the page directly.
class NullView final : public vt::IDialogView {
public:
    // Every control is reported present, shown and enabled, so the page takes none of its branches
    // for missing controls.
    bool HasControl(int) const override { return true; }
    void SetText(int, std::string_view) override {}
    std::string GetText(int) const override { return {}; }
    void SetTextLimit(int, int) override {}
    void Enable(int, bool) override {}
    bool IsEnabled(int) const override { return true; }
    void Show(int, bool) override {}
    bool IsShown(int) const override { return true; }
    void SetCheck(int, bool) override {}
    bool GetCheck(int) const override { return false; }
    void ClearItems(int) override {}
    int AddItem(int, std::string_view, int, std::intptr_t) override { return 0; }
    int GetItemCount(int) const override { return 0; }
    std::string GetItemText(int, int) const override { return {}; }
    std::intptr_t GetItemData(int, int) const override { return 0; }
    void SetItemColour(int, int, vt::Rgb) override {}
    void SetSelection(int, int) override {}
    // Every control reports selection 7; the day-type command below reads it, and the run is
    // skipped unless the page then shows kAllDays.
    int GetSelection(int) const override { return 7; }
    void SetFocus(int) override {}
    void SetDefaultButton(int) override {}
    void SetLinkTarget(int, std::string_view) override {}
    vt::ControlRect GetControlRect(int) const override { return {0, 0, 1000, 600}; }
    bool LoadPicture(const std::string&) override { return false; }
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}
    void EndDialog(int) override {}
    // No owner window behind the view.
    void* Owner() const override { return nullptr; }
};

void BM_QuarterHourCellEditRefillAndRedraw(benchmark::State& state) {
    CAlarmConfig model;
    // Logger type 1 gives the quarter-hour family the page edits.
    model.ApplyLoggerType(1, 0);
    // Each channel's 96 points per day follow one period of a sine (96 x 0.0654 is about 2 pi): at
    // k = 24 the value is about 60 + d + c.
    for (int c = 0; c < CAlarmConfig::kChannels; ++c)
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < 96; ++k)
                model.SetQuarterHourProfileValue(d, c, k, 40.0f + 20.0f * std::sin(k * 0.0654f) + d + c);
    editor::CQuarterHourProfilePage page(model, nullptr);
    BenchParts parts;
    NullView view;
    // The chart pointer in parts is set only when the page calls AdoptChart; the loop redraws it
    // through parts.chart.
    page.AttachParts(&parts);
    page.OnInitDialog(view);
    // The all-days view: 672 points in the chart, 673 rows in the grid.
    page.OnCommand(view, editor::CProfilePage::kDayTypeList, vt::ControlEvent::SelectionChanged);
    if (page.DayType() != editor::CProfilePage::kAllDays) state.SkipWithError("not the all-days view");
    // Row 0 holds the grid's headings, so edits start at row 1.
    int row = 1;
    for (auto _ : state) {
        // Row 7 gets "37"; the texts run from 30 to 79 and change from edit to edit.
        const std::string text = std::to_string(30 + row % 50);
        // A refused edit would leave the grid and chart unchanged, so the run is marked as failed.
        if (!page.OnCellTextEdited(row, editor::kProfileColumn, text)) state.SkipWithError("edit refused");
        page.FillGrid();
        parts.chart->Redraw();
        // Rows cycle through 1 to 672: after row 672 comes row 1.
        row = row % 672 + 1;
    }
    // Reading one cell keeps the grid's refilled texts observable.
    benchmark::DoNotOptimize(parts.grid.GetItemText(1, 3));
}
BENCHMARK(BM_QuarterHourCellEditRefillAndRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
