// The alarm report page as a child window of the editor: the generic view of the report page
// with the views of its list pages inside the tabs of its tab control, kept in place when the
// editor resizes the page.
#pragma once

#include <memory>
#include <vector>

#include "editor/alarm_report_pages.h"
#include "suite/control_anchor_wx.h"
#include "suite/dialog_view_wx.h"
#include "suite/word_table.h"

class CAlarmConfig;
class CTypeImageList;
class wxWindow;

class CAlarmReportPageWx final : public IReportPageHost {
public:
    // Creates the page and its list pages as children of `parent` over the editor's model and
    // initialises them; the page is shown. Valid() is false when a template is missing.
    CAlarmReportPageWx(wxWindow* parent, CAlarmConfig& model, const CTypeImageList* images,
                       const CWordTable* words = g_wordTable);
    ~CAlarmReportPageWx() override;
    CAlarmReportPageWx(const CAlarmReportPageWx&) = delete;
    CAlarmReportPageWx& operator=(const CAlarmReportPageWx&) = delete;

    bool Valid() const { return view_->Valid(); }
    // The page's window, for the editor to place.
    wxWindow* Window() const { return view_->Window(); }
    CAlarmReportPage& Logic() { return logic_; }
    vt::CDialogViewWx& View() { return *view_; }
    // The view of a list page; null when the logger has no such page.
    vt::CDialogViewWx* SubPageView(ReportKind kind) const;

    vt::IDialogView* CreateSubPage(CReportListPage& page, int tab) override;
    void ShowSubPage(vt::IDialogView& page, bool show) override;

private:
    struct SubPage {
        ReportKind kind;
        std::unique_ptr<vt::CDialogViewWx> view;
        std::unique_ptr<CControlAnchor> listAnchor;
    };

    void OnSize();

    const CWordTable* words_;
    CAlarmReportPage logic_;
    std::unique_ptr<vt::CDialogViewWx> view_;
    std::unique_ptr<CControlAnchor> tabAnchor_;
    // Destroyed before the page's own view, whose window holds theirs.
    std::vector<SubPage> subPages_;
};
