/*
 * Adapts a wxGrid to IProfileGrid by shifting every index: interface row 0 and column 0 are the wx
 * column labels and row labels, and interface cell (r, c) is wx cell (r - 1, c - 1). Typed edits
 * go to the owning page through the cell-changing event, where the page may refuse the text or
 * replace what the cell shows. Ctrl+V pastes tab-separated text and then tells the page once. A
 * refill runs inside a batch that DeleteAllItems opens and Redraw closes, so nothing repaints
 * until Redraw.
 */
#include "editor/profile_grid_wx.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "editor/profile_pages.h"
#include "platform/text_codec_wx.h"

namespace editor {

namespace {

const wxColour kFixedCellColour(230, 230, 230);

}  // namespace

CProfileGrid::CProfileGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_SUNKEN) {
    // Starts empty; the page sizes it through SetRowCount and SetColumnCount.
    CreateGrid(0, 0);
    SetRowLabelSize(60);
    Bind(wxEVT_GRID_CELL_CHANGING, &CProfileGrid::OnCellChanging, this);
    Bind(wxEVT_GRID_CELL_CHANGED, &CProfileGrid::OnCellChanged, this);
    // Key-down is bound on both the cell window and the grid itself so that Ctrl+V is caught
    // wherever the focus sits.
    GetGridWindow()->Bind(wxEVT_KEY_DOWN, &CProfileGrid::OnKey, this);
    Bind(wxEVT_KEY_DOWN, &CProfileGrid::OnKey, this);
}

void CProfileGrid::DeleteAllItems() {
    // Filling a grid of hundreds of rows is one batch, ended by the next Redraw.
    if (GetBatchCount() == 0) BeginBatch();
    if (GetNumberRows() > 0) DeleteRows(0, GetNumberRows());
    if (GetNumberCols() > 0) DeleteCols(0, GetNumberCols());
}

void CProfileGrid::SetFixedRowCount(int) {}  // the column labels are the one fixed row

void CProfileGrid::SetFixedColumnCount(int columns) {
    // At least 1, since interface column 0 is the row label column and never a cell.
    fixedColumns_ = std::max(columns, 1);
    ApplyFixedColumns();
}

void CProfileGrid::ApplyFixedColumns() {
    for (int c = 0; c < GetNumberCols(); ++c) {
        auto* attr = new wxGridCellAttr;
        // wx column c is interface column c + 1, so a fixed count of 3 makes wx columns 0 and 1
        // grey and read-only; each column gets a fresh attribute, so a column no longer fixed
        // loses both.
        if (c + 1 < fixedColumns_) {
            attr->SetReadOnly();
            attr->SetBackgroundColour(kFixedCellColour);
        }
        SetColAttr(c, attr);
    }
}

void CProfileGrid::SetRowCount(int rows) {
    // The interface count includes the label row, so 97 rows give 96 wx rows; growth and shrinkage
    // both happen at the end.
    const int want = std::max(rows - 1, 0);
    if (want > GetNumberRows()) AppendRows(want - GetNumberRows());
    if (want < GetNumberRows()) DeleteRows(want, GetNumberRows() - want);
}

void CProfileGrid::SetColumnCount(int columns) {
    const int want = std::max(columns - 1, 0);
    if (want > GetNumberCols()) AppendCols(want - GetNumberCols());
    if (want < GetNumberCols()) DeleteCols(want, GetNumberCols() - want);
    // Re-applied so that appended columns get their attributes too.
    ApplyFixedColumns();
}

int CProfileGrid::GetColumnWidth(int column) const {
    return column == 0 ? GetRowLabelSize() : GetColSize(column - 1);
}

void CProfileGrid::SetColumnWidth(int column, int width) {
    // Column 0's width is the row label width; a column past the grid is ignored.
    if (column == 0)
        SetRowLabelSize(width);
    else if (column <= GetNumberCols())
        SetColSize(column - 1, width);
}

void CProfileGrid::SetItemText(int row, int column, std::string_view text) {
    const wxString value = vt::ToWx(text);
    if (row == 0 && column == 0)
        SetCornerLabelValue(value);
    else if (row == 0 && column <= GetNumberCols())
        SetColLabelValue(column - 1, value);
    else if (column == 0 && row <= GetNumberRows())
        SetRowLabelValue(row - 1, value);
    else if (row <= GetNumberRows() && column <= GetNumberCols()) {
        // wx stores the editor's text after the changing event, which would overwrite a text the
        // page sets on the cell under edit, so that text is kept for OnCellChanged to put back.
        if (changing_ == std::pair{row - 1, column - 1}) shownAfterEdit_ = value;
        SetCellValue(row - 1, column - 1, value);
    }
}

std::string CProfileGrid::GetItemText(int row, int column) const {
    wxString value;
    if (row == 0 && column == 0)
        value = GetCornerLabelValue();
    else if (row == 0)
        value = GetColLabelValue(column - 1);
    else if (column == 0)
        value = GetRowLabelValue(row - 1);
    else if (row <= GetNumberRows() && column <= GetNumberCols())
        value = GetCellValue(row - 1, column - 1);
    // A cell outside the grid answers empty text.
    return vt::FromWx(value);
}

void CProfileGrid::SetItemFormat(int row, int column, unsigned format) {
    // Row labels are single lines, centred vertically.
    if (column == 0 && row > 0 && format == kRowLabelFormat)
        SetRowLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
}

void CProfileGrid::SetFocusCell(int row, int column) {
    if (row >= 1 && column >= 1 && row <= GetNumberRows() && column <= GetNumberCols())
        SetGridCursor(row - 1, column - 1);
}

void CProfileGrid::EnsureVisible(int row, int column) {
    if (row >= 1 && column >= 1 && row <= GetNumberRows() && column <= GetNumberCols())
        MakeCellVisible(row - 1, column - 1);
}

void CProfileGrid::RedrawRow(int row) {
    // While batched nothing is drawn; Redraw repaints everything when the batch ends.
    if (row < 1 || row > GetNumberRows() || GetBatchCount() > 0) return;
    const wxRect rect = CellToRect(row - 1, 0);
    int x = 0, y = 0;
    // The row's top is turned into scrolled window coordinates, and the repainted strip spans the
    // whole visible width.
    CalcScrolledPosition(0, rect.GetTop(), &x, &y);
    GetGridWindow()->RefreshRect(wxRect(0, y, GetGridWindow()->GetClientSize().GetWidth(), rect.GetHeight()));
}

void CProfileGrid::Redraw() {
    while (GetBatchCount() > 0) EndBatch();
    // The page gives each column a width made for another platform's font; a column whose
    // values need more room widens to them, so no value is cut.
    for (int c = 0; c < GetNumberCols(); ++c) {
        const int given = GetColSize(c);
        AutoSizeColumn(c, false);
        if (GetColSize(c) < given) SetColSize(c, given);
    }
    ForceRefresh();
}

void CProfileGrid::OnCellChanging(wxGridEvent& event) {
    // The page takes a number into the model; any other text is refused and the cell keeps
    // the text it had.
    if (page_ == nullptr) return;
    // Marks the edited cell for SetItemText while the page handles the text, which it gets in
    // interface numbering.
    changing_ = std::pair{event.GetRow(), event.GetCol()};
    shownAfterEdit_.reset();
    const bool taken =
        page_->OnCellTextEdited(event.GetRow() + 1, event.GetCol() + 1, vt::FromWx(event.GetString()));
    changing_.reset();
    // A refused edit drops any replacement text and is vetoed, so the cell keeps its old text.
    if (!taken) {
        shownAfterEdit_.reset();
        event.Veto();
    }
}

void CProfileGrid::OnCellChanged(wxGridEvent& event) {
    // Runs after wx has stored the editor's text and puts back the page's text for the cell, if it
    // set one.
    if (!shownAfterEdit_) return;
    SetCellValue(event.GetRow(), event.GetCol(), *shownAfterEdit_);
    shownAfterEdit_.reset();
}

void CProfileGrid::OnKey(wxKeyEvent& event) {
    // Only Ctrl with no other modifier plus V pastes; every other key goes on to the grid's own
    // handling.
    if (event.GetModifiers() != wxMOD_CONTROL || event.GetKeyCode() != 'V') {
        event.Skip();
        return;
    }
    wxTextDataObject data;
    // If the clipboard cannot be opened or holds no text, the pasted text is empty, yet the page
    // is still told of a paste.
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_TEXT)) wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
    }
    PasteText(vt::FromWx(data.GetText()), GetGridCursorRow() + 1, GetGridCursorCol() + 1);
}

void CProfileGrid::PasteText(const std::string& text, int row, int column) {
    // Interface row and column count from 1; the label row and column take no paste.
    if (row < 1 || column < 1) return;
    std::size_t at = 0;
    for (int r = row; at < text.size() && r <= GetNumberRows(); ++r) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // After the last line `at` passes the text's size and the loop ends, so a trailing newline
        // adds no empty row.
        at = end + 1;
        std::size_t from = 0;
        for (int c = column; c <= GetNumberCols(); ++c) {
            const std::size_t tab = line.find('\t', from);
            const std::string cell =
                line.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
            // A read-only cell keeps its text but still uses up its field, so fields stay aligned:
            // 1, tab, 2, CR LF, 3 pasted at row 1, column 2 sets row 1 columns 2 and 3 and row 2
            // column 2; lines past the last row and fields past the last column are dropped.
            if (!IsReadOnly(r - 1, c - 1)) SetCellValue(r - 1, c - 1, vt::ToWx(cell));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
    }
    // The cells were set directly without the changing event, so the page must take the pasted
    // values from the grid itself.
    if (page_ != nullptr) page_->OnGridPasted();
    ForceRefresh();
}

}  // namespace editor
