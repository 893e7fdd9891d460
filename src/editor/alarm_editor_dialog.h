// Dialog 256: the alarm editor. It edits a private copy of the main frame's model: on the left
// a tree of the categories (levels, profiles, telephones, comments, alarm report) and a tree of
// the site's stored configurations, on the right the page of the chosen category above the
// list of the alarm entries. OK copies the copy back and runs the upload flow (the editor stays
// open when the upload does not succeed), Save copies it back and runs the save flow, Cancel
// asks first and puts back the configuration the editor opened with.
//
// The pages are dialog logics of their own, shown as children of the editor by a page host (the
// wx one in alarm_editor_dlg, a fake one in the tests). The levels, telephone and comments
// pages are always there; the profile page of the logger's family and the report page come
// from factories that their own code registers (RegisterProfilePageFactory,
// RegisterReportPageFactory).
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "editor/editor_flows.h"
#include "editor/shown_values.h"
#include "suite/dialog_logic.h"

class CAlarmConfig;
class CAlarmLevelsPage;
class CCommentsPage;
class CTelephonePage;

namespace editor {

// The kinds of the editor's pages, as the category tree's items and the page strip hold them.
enum class EditorPageKind : int { Levels = 0, Telephones = 1, Comments = 2, Profiles = 3, Report = 4 };

// A page beside the editor's own three: its logic and what refreshes it after the editor's
// model was replaced by a stored configuration (none: the page needs no refresh). A page that
// makes its own window (and holds its own logic) gives `makeWindow` instead of a logic: called
// once with the editor's view, it makes the page as a child of the editor's window and answers
// the page's view, which stays valid while the EditorPage's callables live.
struct EditorPage {
    std::unique_ptr<vt::CDialogLogic> logic;
    std::function<void(vt::IDialogView&)> reload;
    std::function<vt::IDialogView*(vt::IDialogView& editor)> makeWindow;
};

// Makes the profile page of a family (1 quarter-hour, 2 hourly, 3 eight-point) on the editor's
// model, showing its values as `shown` does; an EditorPage without logic when the family has
// none.
using ProfilePageFactory = std::function<EditorPage(CAlarmConfig& model, int family, CShownValues shown)>;
// Makes the alarm report page on the editor's model.
using ReportPageFactory = std::function<EditorPage(CAlarmConfig& model)>;

struct EditorPageFactories {
    ProfilePageFactory profile;
    ReportPageFactory report;
};

// The factories every editor opened later uses (the program registers them at start-up).
void RegisterProfilePageFactory(ProfilePageFactory factory);
void RegisterReportPageFactory(ReportPageFactory factory);
const EditorPageFactories& RegisteredPageFactories();

// Shows the pages as children of the editor's window.
class IEditorPageHost {
public:
    virtual ~IEditorPageHost() = default;
    // Creates the page's window from its template as a hidden child of the editor, placed on
    // `where` (the editor's client coordinates), with its words and its initialisation run.
    // Answers the page's view, owned by the host, or null when it cannot be made.
    virtual vt::IDialogView* CreatePage(vt::IDialogView& editor, vt::CDialogLogic& page,
                                        const vt::ControlRect& where) = 0;
    // Places a page that made its own window on `where`, hidden; answers the page.
    virtual vt::IDialogView* AdoptPage(vt::IDialogView& page, const vt::ControlRect& where) = 0;
    virtual void ShowPage(vt::IDialogView& page, bool show) = 0;
    // The editor's window icon: the picture of an image code of the logger-type images.
    virtual void SetIcon(vt::IDialogView& /*editor*/, int /*imageCode*/) {}
    // After every page was made: the editor's controls and pages follow its size from now on.
    virtual void AnchorControls(vt::IDialogView& /*editor*/, std::span<vt::IDialogView* const> /*pages*/) {}
};

}  // namespace editor

class CAlarmEditorDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kCategoryTree = 1200,
        kStoredTree = 1201,
        kStoredLabel = 1202,
        kAlarmList = 1008,
        kPagePlace = 1015,
        kPageStrip = 1007,
        kSaveButton = 1171,
    };
    static constexpr int kDeleteCommand = 424;
    static constexpr int kHelpContext = 2;

    CAlarmEditorDlg(editor::AlarmEditorContext& context, editor::IEditorPageHost& host,
                    const editor::EditorPageFactories& factories = editor::RegisteredPageFactories());
    ~CAlarmEditorDlg() override;
    CAlarmEditorDlg(const CAlarmEditorDlg&) = delete;
    CAlarmEditorDlg& operator=(const CAlarmEditorDlg&) = delete;

    const char* TemplateName() const override { return "dialog256"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    const CTypeImageList* ItemImages(int control) const override;

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCancel(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    // Rebuilds the alarm list from the private model, with `selected` (-1: none) chosen.
    void FillAlarmList(vt::IDialogView& view, int selected);

    // The configuration being edited.
    CAlarmConfig& Model() { return *model_; }
    const CAlarmConfig& Model() const { return *model_; }
    editor::EditorPageKind CurrentCategory() const { return current_; }
    // The kinds of the pages made, in the order made.
    std::vector<editor::EditorPageKind> PageKinds() const;
    // The page of a kind and its view (null: no such page, not made yet, or a page that holds
    // its own logic).
    vt::CDialogLogic* Page(editor::EditorPageKind kind) const;
    vt::IDialogView* PageView(editor::EditorPageKind kind) const;
    // The upload is told that profiles are there: a quarter-hour or hourly page exists.
    bool ProfilesAvailable() const { return profileFamily_ == 1 || profileFamily_ == 2; }
    // How the pages show the values they take: as the logger will hold them after the upload
    // that OK starts along the session's link.
    const editor::CShownValues& ShownValues() const { return shown_; }

private:
    struct HeldPage {
        editor::EditorPageKind kind;
        vt::CDialogLogic* logic;  // owned below or in `extra`; null for a page with its own window
        std::function<void(vt::IDialogView&)> reload;
        std::function<vt::IDialogView*(vt::IDialogView&)> makeWindow;
        vt::IDialogView* view = nullptr;
    };

    bool MemoryLogger() const;
    void InsertAlarmColumns(vt::IDialogView& view, int w);
    void CreatePage(vt::IDialogView& view, HeldPage& page);
    void BuildCategoryTree(vt::IDialogView& view);
    void BuildStoredConfigTree(vt::IDialogView& view);
    void OnCategoryChanged(vt::IDialogView& view);
    void UpdateTitle(vt::IDialogView& view);
    void LoadStoredConfig(vt::IDialogView& view);
    void OnStoredConfigMenu(vt::IDialogView& view);
    void EditAlarmEntry(vt::IDialogView& view);
    void Save(vt::IDialogView& view);
    const char* DataFolder() const;
    HeldPage* Find(editor::EditorPageKind kind);
    const HeldPage* Find(editor::EditorPageKind kind) const;

    editor::AlarmEditorContext& context_;
    editor::IEditorPageHost& host_;
    std::unique_ptr<CAlarmConfig> model_;
    std::unique_ptr<CAlarmConfig> opened_;  // the main model as the editor found it
    editor::CShownValues shown_;
    std::unique_ptr<CAlarmLevelsPage> levels_;
    std::unique_ptr<CTelephonePage> telephones_;
    std::unique_ptr<CCommentsPage> comments_;
    std::vector<std::unique_ptr<vt::CDialogLogic>> extra_;  // the profile and report pages
    std::vector<HeldPage> pages_;                           // in the order of their kinds
    int profileFamily_ = 0;
    editor::EditorPageKind current_ = editor::EditorPageKind::Levels;
    int contextItem_ = -1;  // the stored-configuration item last right-clicked
    vt::IDialogView* view_ = nullptr;
};
