// The profile pages' grid on wxGrid: the grid operations of IProfileGrid (row 0 and column 0
// are wxGrid's labels), columns below the fixed count read-only, and the two extensions the
// pages need: the end of an in-place edit goes to the page, which may refuse the text or show
// another in its place (the value the logger will hold), and Ctrl+V pastes tab- and
// line-separated text from the clipboard, then tells the page.
#pragma once

#include <wx/grid.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/profile_grid.h"

namespace editor {

class CProfilePage;

class CProfileGrid final : public wxGrid, public IProfileGrid {
public:
    CProfileGrid(wxWindow* parent, wxWindowID id);

    void SetPage(CProfilePage* page) { page_ = page; }

    void DeleteAllItems() override;
    void SetFixedRowCount(int rows) override;
    void SetFixedColumnCount(int columns) override;
    int GetFixedColumnCount() const override { return fixedColumns_; }
    void SetRowCount(int rows) override;
    void SetColumnCount(int columns) override;
    int GetRowCount() const override { return GetNumberRows() + 1; }
    int GetColumnCount() const override { return GetNumberCols() + 1; }
    int GetDefaultColumnWidth() const override { return GetDefaultColSize(); }
    int GetColumnWidth(int column) const override;
    void SetColumnWidth(int column, int width) override;
    void EnableRowResize(bool enable) override { EnableDragRowSize(enable); }
    void SetItemText(int row, int column, std::string_view text) override;
    std::string GetItemText(int row, int column) const override;
    void SetItemFormat(int row, int column, unsigned format) override;
    void SetFocusCell(int row, int column) override;
    void EnsureVisible(int row, int column) override;
    void RedrawRow(int row) override;
    void Redraw() override;

    // Pastes rows of tab-separated texts with their first cell at (row, column) (grid
    // coordinates, labels counted), cut at the grid's edges, then tells the page.
    void PasteText(const std::string& text, int row, int column);

private:
    void OnCellChanging(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnKey(wxKeyEvent& event);
    void ApplyFixedColumns();

    CProfilePage* page_ = nullptr;
    int fixedColumns_ = 1;
    // The cell whose edit the page is taking (wx coordinates), and the text the page gave that
    // cell meanwhile: the toolkit stores the typed text after the page took it, so the page's
    // text is put back once the change is complete.
    std::optional<std::pair<int, int>> changing_;
    std::optional<wxString> shownAfterEdit_;
};

}  // namespace editor
