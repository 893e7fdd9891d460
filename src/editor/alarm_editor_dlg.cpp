/*
 * Puts the alarm editor's pages on the screen as wx panels inside the editor's window, and runs
 * the editor modally. CAlarmEditorPagesWx builds each page's view hidden on its place, gives every
 * list and tree inside it the type images, and owns those views. AnchorControls has to run after
 * every page was made: it records the place of each listed control and page while the editor still
 * has its template's size, then repositions all of them on each size event. MakeReportPageWx puts
 * off building the report page until the editor calls makeWindow, and RunAlarmEditor falls back to
 * it when no report factory is registered.
 */
#include "editor/alarm_editor_dlg.h"

#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <vector>

#include "editor/alarm_report_page_wx.h"
#include "platform/services.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_table.h"

namespace editor {

namespace {

// How the editor's controls follow its size (horizontal, vertical modes of CControlAnchor).
struct AnchorRow {
    int control;
    int horizontal;
    int vertical;
};
// The OK and Cancel rows use the suite's ids, which AnchorControls maps to wx's own ids before it
// looks them up.
constexpr AnchorRow kAnchors[] = {
    {CAlarmEditorDlg::kAlarmList, kAnchorStretch, kAnchorStretch},
    {vt::kIdOk, kAnchorFollow, kAnchorFollow},
    {vt::kIdCancel, kAnchorFollow, kAnchorFollow},
    {CAlarmEditorDlg::kSaveButton, kAnchorFixed, kAnchorFollow},
    {CAlarmEditorDlg::kCategoryTree, kAnchorFixed, kAnchorFixed},
    {CAlarmEditorDlg::kStoredTree, kAnchorFixed, kAnchorStretch},
};
constexpr int kPageHorizontal = kAnchorStretch;
constexpr int kPageVertical = kAnchorFixed;

// Relies on the owner of the editor's view being its wx window.
wxWindow* EditorWindow(vt::IDialogView& editor) {
    return static_cast<wxWindow*>(editor.Owner());
}

}  // namespace

CAlarmEditorPagesWx::CAlarmEditorPagesWx(const CTypeImageList* images) : images_(images) {}

CAlarmEditorPagesWx::~CAlarmEditorPagesWx() = default;

vt::IDialogView* CAlarmEditorPagesWx::CreatePage(vt::IDialogView& editor, vt::CDialogLogic& page,
                                                 const vt::ControlRect& where) {
    auto view = std::make_unique<vt::CDialogViewWx>(EditorWindow(editor), page, true);
    // A template that could not be built gives null, and the editor gets no view for that page.
    if (!view->Valid()) return nullptr;
    wxWindow* window = view->Window();
    if (images_ != nullptr) {
        // wx takes the list as non-const but only draws from it.
        auto* images = const_cast<CTypeImageList*>(images_);
        // Walks the page's whole window tree without recursion, so lists and trees inside nested
        // panels get the pictures too.
        std::vector<wxWindow*> todo{window};
        while (!todo.empty()) {
            wxWindow* w = todo.back();
            todo.pop_back();
            for (wxWindow* child : w->GetChildren()) todo.push_back(child);
            if (dynamic_cast<wxListCtrl*>(w) != nullptr || dynamic_cast<wxTreeCtrl*>(w) != nullptr)
                view->SetImageList(w->GetId(), images);
        }
    }
    // The page starts hidden, and ShowPage shows it later.
    window->Hide();
    window->SetSize(where.x, where.y, where.width, where.height);
    view->Initialise(g_wordTable);
    // The host keeps the view, so the pointer it answers stays valid as long as the host does.
    pages_.push_back(std::move(view));
    return pages_.back().get();
}

vt::IDialogView* CAlarmEditorPagesWx::AdoptPage(vt::IDialogView& page, const vt::ControlRect& where) {
    // Only a wx view has a window, so any other view is refused with null.
    wxWindow* window = PageWindow(&page);
    if (window == nullptr) return nullptr;
    window->Hide();
    window->SetSize(where.x, where.y, where.width, where.height);
    return &page;
}

wxWindow* CAlarmEditorPagesWx::PageWindow(const vt::IDialogView* page) const {
    auto* view = dynamic_cast<const vt::CDialogViewWx*>(page);
    return view != nullptr ? view->Window() : nullptr;
}

void CAlarmEditorPagesWx::ShowPage(vt::IDialogView& page, bool show) {
    if (wxWindow* window = PageWindow(&page)) window->Show(show);
}

void CAlarmEditorPagesWx::SetIcon(vt::IDialogView& editor, int imageCode) {
    auto* frame = dynamic_cast<wxTopLevelWindow*>(EditorWindow(editor));
    // A window that is not top-level, a missing image list or a code outside the list leaves the
    // icon as it was.
    if (frame == nullptr || images_ == nullptr || imageCode < 0 || imageCode >= images_->GetImageCount())
        return;
    frame->SetIcon(images_->GetIcon(imageCode));
}

void CAlarmEditorPagesWx::AnchorControls(vt::IDialogView& editor, std::span<vt::IDialogView* const> pages) {
    // Kept for Reposition, which runs on every later size event.
    editor_ = EditorWindow(editor);
    if (editor_ == nullptr) return;
    // The places are remembered now, while the editor has its template's size.
    for (const AnchorRow& row : kAnchors) {
        wxWindow* control = editor_->FindWindow(row.control == vt::kIdOk       ? wxID_OK
                                                : row.control == vt::kIdCancel ? wxID_CANCEL
                                                                               : row.control);
        // A row whose control is not in the template is skipped.
        if (control != nullptr)
            anchors_.push_back(
                {control, std::make_unique<CControlAnchor>(control, editor_, row.horizontal, row.vertical)});
    }
    // A page that is not a wx view has no window and is not anchored.
    for (vt::IDialogView* page : pages)
        if (wxWindow* window = PageWindow(page))
            anchors_.push_back(
                {window, std::make_unique<CControlAnchor>(window, editor_, kPageHorizontal, kPageVertical)});
    // Skip lets wx go on handling the size event as well. The handler holds `this`, so the host
    // has to outlive the editor window's size events.
    editor_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Reposition();
    });
}

void CAlarmEditorPagesWx::Reposition() {
    // Hidden pages are placed too, so that a page chosen later shows at the editor's size.
    for (Anchored& a : anchors_) a.anchor->Reposition(a.control, editor_);
    editor_->Refresh();
}

EditorPage MakeReportPageWx(CAlarmConfig& model, const CTypeImageList* images) {
    // The page lives as long as the editor keeps the callable.
    auto page = std::make_shared<std::unique_ptr<CAlarmReportPageWx>>();
    EditorPage made;
    // The model is captured by reference, so it has to outlive the callable.
    made.makeWindow = [page, &model, images](vt::IDialogView& editor) -> vt::IDialogView* {
        *page = std::make_unique<CAlarmReportPageWx>(EditorWindow(editor), model, images);
        // A window that fails answers null, but the page object stays in the slot.
        return (*page)->Valid() ? &(*page)->View() : nullptr;
    };
    return made;
}

int RunAlarmEditor(AlarmEditorContext& context) {
    CAlarmEditorPagesWx pages(context.services.images);
    // A copy, so the fallback below is never registered for later editors.
    EditorPageFactories factories = RegisteredPageFactories();
    if (!factories.report) {
        const CTypeImageList* images = context.services.images;
        factories.report = [images](CAlarmConfig& model) { return MakeReportPageWx(model, images); };
    }
    CAlarmEditorDlg editor(context, pages, factories);
    // The host and the editor live on this stack frame for the whole modal run.
    return vt::Ui().RunDialog(context.services.owner, editor);
}

}  // namespace editor
