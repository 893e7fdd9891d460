// The wx window that hosts a chart: shows the chart's pixels in its paint handler, feeds it
// mouse and scroll events, hosts its two scroll bars as child controls and shows its popup
// menu.
#pragma once

#include <wx/scrolbar.h>
#include <wx/window.h>

#include <memory>

#include "chart/chart_wnd.h"

class wxMenu;

namespace vt {

// Appends the chart's popup menu model to `menu`, submenus and all.
void FillChartMenu(wxMenu& menu, const std::vector<ChartMenuItem>& items);

class ChartWindow : public wxWindow, public IChartHost {
public:
    ChartWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                std::unique_ptr<CChartWnd> chart);
    ~ChartWindow() override;

    CChartWnd& Chart() { return *chart_; }
    wxScrollBar* VBar() { return vbar_; }
    wxScrollBar* HBar() { return hbar_; }
    // The frame as last shown: the chart's pixels with cursor and band.
    const ChartSurface* Frame() const { return frame_.get(); }

    void Invalidate() override;
    void SetCursorShape(ChartCursor shape) override;
    void ScrollBarsChanged() override;
    int TrackPopupMenu(const std::vector<ChartMenuItem>& menu, int x, int y) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnScroll(wxScrollEvent& event);
    void PlaceBars();

    std::unique_ptr<CChartWnd> chart_;
    std::unique_ptr<ChartSurface> frame_;
    wxScrollBar* vbar_ = nullptr;
    wxScrollBar* hbar_ = nullptr;
    bool created_ = false;
};

}  // namespace vt
