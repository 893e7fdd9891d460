// The alarm editor on the screen: its pages are panels inside the editor's window, placed on
// the page place of the template, and the editor's controls and pages follow its size.
#pragma once

#include <memory>
#include <vector>

#include "editor/alarm_editor_dialog.h"
#include "suite/control_anchor_wx.h"
#include "suite/dialog_view_wx.h"

namespace editor {

class CAlarmEditorPagesWx final : public IEditorPageHost {
public:
    // `images` (not owned, may be null) gives the pages' lists their pictures.
    explicit CAlarmEditorPagesWx(const CTypeImageList* images);
    ~CAlarmEditorPagesWx() override;

    vt::IDialogView* CreatePage(vt::IDialogView& editor, vt::CDialogLogic& page,
                                const vt::ControlRect& where) override;
    vt::IDialogView* AdoptPage(vt::IDialogView& page, const vt::ControlRect& where) override;
    void ShowPage(vt::IDialogView& page, bool show) override;
    void SetIcon(vt::IDialogView& editor, int imageCode) override;
    void AnchorControls(vt::IDialogView& editor, std::span<vt::IDialogView* const> pages) override;

    // The page's window, or null when the view is not a page on the screen.
    wxWindow* PageWindow(const vt::IDialogView* page) const;

private:
    struct Anchored {
        wxWindow* control;
        std::unique_ptr<CControlAnchor> anchor;
    };
    void Reposition();

    const CTypeImageList* images_;
    std::vector<std::unique_ptr<vt::CDialogViewWx>> pages_;
    wxWindow* editor_ = nullptr;
    std::vector<Anchored> anchors_;
};

// The alarm report page on the screen, for the editor's report factory.
EditorPage MakeReportPageWx(CAlarmConfig& model, const CTypeImageList* images);

// Runs the editor modally over the context with the program's dialog services (the run a
// download flow takes as its RunAlarmEditorFn); IDOK or IDCANCEL, -1 when it cannot be shown.
// The registered page factories serve; without a registered report factory the report page
// on the screen is the one made.
int RunAlarmEditor(AlarmEditorContext& context);

}  // namespace editor
