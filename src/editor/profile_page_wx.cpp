/*
 * Builds the wx parts of a profile page. A grid takes the template's place holder, and a chart
 * window and a splitter sit between them, with anchors that place the other controls again on each
 * resize. RegisterProfilePageWindows installs the maker of these parts for wx views, and
 * ProfilePageWindow owns the page and the view that shows it. The parts follow the dialog's size
 * and destroy events, and once the dialog is destroyed they no longer touch it.
 */
#include "editor/profile_page_wx.h"

#include <wx/xrc/xmlres.h>

#include <array>
#include <memory>
#include <vector>

#include "chart/chart_wnd_wx.h"
#include "editor/profile_chart.h"
#include "editor/profile_grid_wx.h"
#include "editor/splitter_bar_wx.h"
#include "suite/control_anchor_wx.h"
#include "suite/dialog_view_wx.h"

namespace editor {

namespace {

// How one control follows the dialog's size on each axis, as handed to CControlAnchor.
struct AnchoredControl {
    int control;
    int horizontal;
    int vertical;
};

// The page's anchored controls after the chart, in the order they are placed again.
constexpr std::array<AnchoredControl, 8> kAnchors = {{
    {CProfilePage::kGridControl, kAnchorFixed, kAnchorFollow},
    {CProfilePage::kChannelList, kAnchorFixed, kAnchorFixed},
    {CProfilePage::kDayTypeList, kAnchorFixed, kAnchorFixed},
    {CProfilePage::kDataImportButton, kAnchorFixed, kAnchorFixed},
    {CProfilePage::kLowerLabel, kAnchorFixed, kAnchorFollow},
    {CProfilePage::kLowerList, kAnchorFixed, kAnchorFollow},
    {CProfilePage::kUpperLabel, kAnchorFixed, kAnchorFollow},
    {CProfilePage::kUpperList, kAnchorFixed, kAnchorFollow},
}};

// The grid, chart window and splitter bar of a page whose template the generic view loaded.
class ProfilePageParts final : public IProfilePageParts {
public:
    ProfilePageParts(vt::CDialogViewWx& view, CProfilePage& page) : view_(view) {
        wxDialog* dialog = view.Dialog();
        // The grid is a child window of the dialog, which destroys it, so these parts keep only a
        // raw pointer.
        grid_ = new CProfileGrid(dialog, wxID_ANY);
        grid_->SetPage(&page);
        wxXmlResource::Get()->AttachUnknownControl("1059", grid_, dialog);
        // The grid takes the place holder's number and lives in a panel in its place; the
        // splitter and the anchor move that panel.
        gridPane_ = grid_->GetParent();
        // These handlers are unbound in the destructor only while the dialog lives; OnDestroy
        // clears alive_ so a dialog already gone is not touched.
        dialog->Bind(wxEVT_SIZE, &ProfilePageParts::OnSize, this);
        dialog->Bind(wxEVT_DESTROY, &ProfilePageParts::OnDestroy, this);
    }

    // The chart and the grid call into the page: when the page goes before its window, they
    // go with it.
    ~ProfilePageParts() override {
        if (!alive_) return;
        wxDialog* dialog = view_.Dialog();
        dialog->Unbind(wxEVT_SIZE, &ProfilePageParts::OnSize, this);
        dialog->Unbind(wxEVT_DESTROY, &ProfilePageParts::OnDestroy, this);
        if (chartWindow_ != nullptr) chartWindow_->Destroy();
        // The grid stays with the dialog but can no longer reach the page.
        grid_->SetPage(nullptr);
    }
    ProfilePageParts(const ProfilePageParts&) = delete;
    ProfilePageParts& operator=(const ProfilePageParts&) = delete;

    IProfileGrid& Grid() override { return *grid_; }

    CProfileChartWnd& AdoptChart(std::unique_ptr<CProfileChartWnd> chart, vt::ControlRect rect) override {
        // The reference is taken before the chart moves into the window that owns it, and the
        // caller keeps using the chart through it.
        CProfileChartWnd& adopted = *chart;
        chartWindow_ = new vt::ChartWindow(view_.Dialog(), wxID_ANY, wxPoint(rect.x, rect.y),
                                           wxSize(rect.width, rect.height), std::move(chart));
        return adopted;
    }

    void CreateSplitter() override {
        wxDialog* dialog = view_.Dialog();
        // Controls the view lacks are skipped. The grid is anchored through its panel, since the
        // splitter moves that panel.
        for (const AnchoredControl& a : kAnchors)
            if (wxWindow* w = a.control == CProfilePage::kGridControl ? gridPane_ : view_.Control(a.control))
                anchors_.push_back(
                    {w, std::make_unique<CControlAnchor>(w, dialog, a.horizontal, a.vertical)});
        chartAnchor_ = std::make_unique<CControlAnchor>(chartWindow_, dialog, kAnchorStretch, kAnchorStretch);
        // AdoptChart must come first, because the chart anchor and the splitter's first pane use
        // chartWindow_.
        splitter_ = new SplitterBarWindow(dialog, CProfilePage::kSplitterId, true);
        splitter_->SetPanes(chartWindow_, gridPane_);
    }

    void ChartChanged() override {
        if (chartWindow_ != nullptr) chartWindow_->Refresh();
    }

    vt::ChartWindow* ChartWindow() const { return chartWindow_; }
    CProfileGrid* GridWindow() const { return grid_; }
    SplitterBarWindow* Splitter() const { return splitter_; }

private:
    void OnDestroy(wxWindowDestroyEvent& event) {
        // Destroy events of child windows arrive here too; only the dialog's own event marks the
        // parts as dead.
        if (event.GetEventObject() == view_.Dialog()) alive_ = false;
        event.Skip();
    }

    void OnSize(wxSizeEvent& event) {
        // The event is skipped first so the dialog's own sizing still runs.
        event.Skip();
        // Sizes before CreateSplitter, or after the dialog is gone, only pass through.
        if (!alive_ || splitter_ == nullptr || chartAnchor_ == nullptr) return;
        wxDialog* dialog = view_.Dialog();
        chartAnchor_->Reposition(chartWindow_, dialog);
        for (auto& [window, anchor] : anchors_) anchor->Reposition(window, dialog);
        // The panes are set again after the anchors have moved the chart and the grid panel, so
        // that the splitter matches their new places.
        splitter_->SetPanes(chartWindow_, gridPane_);
        dialog->Refresh(false);
    }

    vt::CDialogViewWx& view_;
    CProfileGrid* grid_ = nullptr;
    wxWindow* gridPane_ = nullptr;
    vt::ChartWindow* chartWindow_ = nullptr;
    SplitterBarWindow* splitter_ = nullptr;
    std::unique_ptr<CControlAnchor> chartAnchor_;
    std::vector<std::pair<wxWindow*, std::unique_ptr<CControlAnchor>>> anchors_;
    bool alive_ = true;
};

}  // namespace

void RegisterProfilePageWindows() {
    RegisterProfilePartsMaker(
        [](vt::IDialogView& view, CProfilePage& page) -> std::unique_ptr<IProfilePageParts> {
            auto* wx = dynamic_cast<vt::CDialogViewWx*>(&view);
            // A view that is not wx, or whose template failed to load, gets no parts.
            if (wx == nullptr || !wx->Valid()) return nullptr;
            return std::make_unique<ProfilePageParts>(*wx, page);
        });
}

struct ProfilePageWindow::Impl {
    std::unique_ptr<vt::CDialogViewWx> view;
};

ProfilePageWindow::ProfilePageWindow(wxWindow* parent, std::unique_ptr<CProfilePage> page,
                                     const CWordTable* words)
    : page_(std::move(page)), impl_(std::make_unique<Impl>()) {
    RegisterProfilePageWindows();
    impl_->view = std::make_unique<vt::CDialogViewWx>(parent, *page_);
    // A view that failed to load is kept, but it is left uninitialised and hidden, and Window then
    // returns null.
    if (!impl_->view->Valid()) return;
    impl_->view->Initialise(words);
    impl_->view->Dialog()->Show();
}

// The window goes first: its chart and grid call into the page until they are destroyed.
ProfilePageWindow::~ProfilePageWindow() {
    impl_.reset();
}

wxWindow* ProfilePageWindow::Window() const {
    return impl_->view->Valid() ? impl_->view->Dialog() : nullptr;
}

vt::IDialogView& ProfilePageWindow::View() const {
    return *impl_->view;
}

}  // namespace editor
