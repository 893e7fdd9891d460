// The splitter bar's window: a thin child of the page between two sibling panes. It paints
// the bar, shows the resize cursor over it, captures the mouse while the user drags it and
// moves the panes through CSplitterBar.
#pragma once

#include <wx/window.h>

#include "editor/splitter_bar.h"

namespace editor {

class SplitterBarWindow final : public wxWindow, private ISplitterWindows {
public:
    static constexpr int kDragEndEventId = CSplitterBar::kDragEndMessage;

    SplitterBarWindow(wxWindow* parent, wxWindowID id, bool horizontal);

    // Places the bar between the two panes (siblings of the bar) and lays them out.
    void SetPanes(wxWindow* first, wxWindow* second);
    const CSplitterBar& Bar() const { return bar_; }

private:
    SplitRect ParentClientRect() const override;
    SplitRect PaneRect(Pane pane) const override;
    void MovePane(Pane pane, const SplitRect& rect) override;
    SplitRect BarRect() const override;
    void MoveBar(const SplitRect& rect) override;
    void InvalidateParent() override;
    void ShowDragRect(const SplitRect& rect) override;
    void DragEnded() override;

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    wxPoint InParent(const wxMouseEvent& event) const;

    CSplitterBar bar_;
    wxWindow* panes_[2] = {nullptr, nullptr};
};

}  // namespace editor
