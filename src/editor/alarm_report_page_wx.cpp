#include "editor/alarm_report_page_wx.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

CAlarmReportPageWx::CAlarmReportPageWx(wxWindow* parent, CAlarmConfig& model, const CTypeImageList* images,
                                       const CWordTable* words)
    : words_(words),
      logic_(model, images, *this),
      view_(std::make_unique<vt::CDialogViewWx>(parent, logic_)) {
    if (!view_->Valid()) return;
    // The tab control stretches with the page; the list pages fill their tabs.
    tabAnchor_ = std::make_unique<CControlAnchor>(view_->Control(CAlarmReportPage::kTabs), view_->Window(),
                                                  kAnchorStretch, kAnchorStretch);
    view_->Initialise(words_);
    view_->Window()->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        OnSize();
    });
}

CAlarmReportPageWx::~CAlarmReportPageWx() {
    subPages_.clear();
}

vt::CDialogViewWx* CAlarmReportPageWx::SubPageView(ReportKind kind) const {
    for (const SubPage& page : subPages_)
        if (page.kind == kind) return page.view.get();
    return nullptr;
}

vt::IDialogView* CAlarmReportPageWx::CreateSubPage(CReportListPage& page, int tab) {
    auto* book = dynamic_cast<wxNotebook*>(view_->Control(CAlarmReportPage::kTabs));
    if (book == nullptr || tab < 0 || static_cast<std::size_t>(tab) >= book->GetPageCount()) return nullptr;
    wxWindow* holder = book->GetPage(tab);
    auto view = std::make_unique<vt::CDialogViewWx>(holder, page);
    if (!view->Valid()) return nullptr;
    view->Window()->Hide();
    // The list keeps its place in the page as laid out by the template, whatever the page's size.
    auto anchor = std::make_unique<CControlAnchor>(view->Control(page.List()), view->Window(), kAnchorStretch,
                                                   kAnchorStretch);
    view->Initialise(words_);
    wxWindow* pageWindow = view->Window();
    CControlAnchor* listAnchor = anchor.get();
    vt::CDialogViewWx* raw = view.get();
    const int list = page.List();
    pageWindow->Bind(wxEVT_SIZE, [raw, listAnchor, list](wxSizeEvent& e) {
        e.Skip();
        listAnchor->Reposition(raw->Control(list), raw->Window());
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(pageWindow, 1, wxEXPAND);
    holder->SetSizer(sizer);
    // A tab's page has a token size until the toolkit places the tab control; a list laid out
    // in it then would be squeezed to a few pixels, too small for its own scroll bars. The page
    // starts at the list page's template size and takes its place when the tab control is placed.
    holder->SetSize(pageWindow->GetSize());
    holder->Layout();
    subPages_.push_back({page.Kind(), std::move(view), std::move(anchor)});
    return raw;
}

void CAlarmReportPageWx::ShowSubPage(vt::IDialogView& page, bool show) {
    for (SubPage& sub : subPages_) {
        if (sub.view.get() != &page) continue;
        sub.view->Window()->Show(show);
        sub.view->Window()->GetParent()->Layout();
    }
}

void CAlarmReportPageWx::OnSize() {
    if (!tabAnchor_) return;
    tabAnchor_->Reposition(view_->Control(CAlarmReportPage::kTabs), view_->Window());
    for (SubPage& sub : subPages_) sub.view->Window()->GetParent()->Layout();
    view_->Window()->Refresh();
}
