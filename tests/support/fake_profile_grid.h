// A profile grid that keeps its cells in a map and records focus and redraws, and the parts of
// a profile page around it (that grid, a real chart on a recording canvas), for the profile
// pages' tests without a display.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/recording_canvas.h"
#include "editor/profile_chart.h"
#include "editor/profile_grid.h"
#include "editor/profile_pages.h"

namespace vt_test {

// A grid that keeps its cells in a map and records focus and redraws.
class FakeGrid final : public editor::IProfileGrid {
public:
    static constexpr int kDefaultWidth = 80;
    // Only the cells are cleared; formats, widths, counts, focus and the redraw records stay as
    // they were.
    void DeleteAllItems() override { cells.clear(); }
    void SetFixedRowCount(int rows) override { fixedRows = rows; }
    void SetFixedColumnCount(int columns) override { fixedColumns = columns; }
    int GetFixedColumnCount() const override { return fixedColumns; }
    void SetRowCount(int rows) override { rowCount = rows; }
    void SetColumnCount(int columns) override {
        columnCount = columns;
        // Growing keeps the widths already set and gives new columns kDefaultWidth; shrinking
        // drops the widths past the new count, so GetColumnWidth and SetColumnWidth throw
        // std::out_of_range for a column beyond the last SetColumnCount.
        widths.resize(static_cast<std::size_t>(columns), kDefaultWidth);
    }
    int GetRowCount() const override { return rowCount; }
    int GetColumnCount() const override { return columnCount; }
    int GetDefaultColumnWidth() const override { return kDefaultWidth; }
    int GetColumnWidth(int column) const override { return widths.at(static_cast<std::size_t>(column)); }
    void SetColumnWidth(int column, int width) override {
        widths.at(static_cast<std::size_t>(column)) = width;
    }
    void EnableRowResize(bool enable) override { rowResize = enable; }
    void SetItemText(int row, int column, std::string_view text) override {
        // A write outside the set counts is recorded as a test failure but is still stored, so
        // later reads still see it.
        EXPECT_LT(row, rowCount);
        EXPECT_LT(column, columnCount);
        cells[{row, column}] = text;
    }
    std::string GetItemText(int row, int column) const override {
        auto it = cells.find({row, column});
        // A cell never written reads as an empty string.
        return it == cells.end() ? std::string() : it->second;
    }
    void SetItemFormat(int row, int column, unsigned format) override { formats[{row, column}] = format; }
    void SetFocusCell(int row, int column) override { focus = {row, column}; }
    void EnsureVisible(int row, int column) override { visible = {row, column}; }
    // Every call is kept in order, repeats included, so a test can check which rows were redrawn
    // and how often.
    void RedrawRow(int row) override { redrawnRows.push_back(row); }
    void Redraw() override { ++redraws; }

    std::map<std::pair<int, int>, std::string> cells;
    std::map<std::pair<int, int>, unsigned> formats;
    std::vector<int> widths;
    int fixedRows = 0, fixedColumns = 0, rowCount = 0, columnCount = 0, redraws = 0;
    // Starts true, so a test sees false only after EnableRowResize(false).
    bool rowResize = true;
    // Both stay empty until the first SetFocusCell or EnsureVisible call, then hold the last cell
    // given.
    std::optional<std::pair<int, int>> focus, visible;
    std::vector<int> redrawnRows;
};

class FakeParts final : public editor::IProfilePageParts {
public:
    editor::IProfileGrid& Grid() override { return grid; }
    // Takes ownership and creates the chart at 600 by 300 on the recording canvas; a second call
    // destroys the chart adopted before.
    editor::CProfileChartWnd& AdoptChart(std::unique_ptr<editor::CProfileChartWnd> c,
                                         vt::ControlRect) override {
        chart = std::move(c);
        chart->UseCanvas(&canvas);
        chart->OnCreate(600, 300);
        return *chart;
    }
    void CreateSplitter() override { ++splitters; }
    void ChartChanged() override { ++chartChanges; }

    FakeGrid grid;
    // Declared before `chart`, so the chart is destroyed first and its canvas pointer stays valid
    // until then.
    vt::RecordingCanvas canvas{600, 300};
    std::unique_ptr<editor::CProfileChartWnd> chart;
    int splitters = 0;
    int chartChanges = 0;
};

}  // namespace vt_test
