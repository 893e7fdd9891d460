// The grid operations the profile pages use, so that the pages' logic runs headless against a
// fake grid in tests and against the wx grid (CProfileGrid) in the program. Rows and columns
// count the grid's label row and label column as row 0 and column 0.
#pragma once

#include <string>
#include <string_view>

namespace editor {

// Text format of the row labels: single line, vertically centred, word break.
inline constexpr unsigned kRowLabelFormat = 52;

class IProfileGrid {
public:
    virtual ~IProfileGrid() = default;

    virtual void DeleteAllItems() = 0;
    // Columns below the fixed count cannot be edited; the label row is the one fixed row.
    virtual void SetFixedRowCount(int rows) = 0;
    virtual void SetFixedColumnCount(int columns) = 0;
    virtual int GetFixedColumnCount() const = 0;
    virtual void SetRowCount(int rows) = 0;
    virtual void SetColumnCount(int columns) = 0;
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    // Width of a freshly made column, whatever the user did to the columns since.
    virtual int GetDefaultColumnWidth() const = 0;
    virtual int GetColumnWidth(int column) const = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
    virtual void EnableRowResize(bool enable) = 0;
    virtual void SetItemText(int row, int column, std::string_view text) = 0;
    virtual std::string GetItemText(int row, int column) const = 0;
    virtual void SetItemFormat(int row, int column, unsigned format) = 0;
    virtual void SetFocusCell(int row, int column) = 0;
    virtual void EnsureVisible(int row, int column) = 0;
    virtual void RedrawRow(int row) = 0;
    virtual void Redraw() = 0;
};

}  // namespace editor
