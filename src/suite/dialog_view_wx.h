// The generic wx view of every dialog: a wxDialog loaded from the compiled XRC templates by
// the logic's template name, whose controls are found by number (each control's XRC name is
// its number, so XRCID("1034") == 1034). It routes the dialog's events to the logic and
// converts texts between the program's Windows-1252 and wx. A template whose root is a
// wxPanel is loaded as a child page of its parent instead, to be placed inside another window.
#pragma once

#include <wx/dialog.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/ui_services.h"
#include "platform/ui_services_wx.h"
#include "suite/dialog_logic.h"

class CDibBitmap;
class CWordTable;
class wxListCtrl;

namespace vt {

// Makes the compiled XRC templates known to wx (once; later calls do nothing).
void LoadDialogTemplates();

class CDialogViewWx final : public IDialogView {
public:
    // Loads the logic's template as a child of `parent` (may be null) and binds its events;
    // a dialog is not shown. Valid() is false when the template is missing. A template of a
    // panel makes a child page; `asPage` makes a dialog's template a child page too. A child
    // page dies with its parent window at the latest.
    CDialogViewWx(wxWindow* parent, CDialogLogic& logic, bool asPage = false);
    ~CDialogViewWx() override;
    CDialogViewWx(const CDialogViewWx&) = delete;
    CDialogViewWx& operator=(const CDialogViewWx&) = delete;

    bool Valid() const { return window_ != nullptr; }
    // The dialog; null for a child page.
    wxDialog* Dialog() const { return dialog_; }
    // The dialog or the child page.
    wxWindow* Window() const { return window_; }
    // The logic the view shows.
    CDialogLogic& Logic() const { return logic_; }
    // The window of a control number, or null.
    wxWindow* Control(int control) const;
    // The pictures behind AddItem's image codes for one control (not owned).
    void SetImageList(int control, wxImageList* images);

    // Words and the logic's initialisation, then centres the dialog; answers the logic's answer.
    bool Initialise(const CWordTable* words);
    // Runs the dialog modally and answers the result EndDialog gave.
    int RunModal();
    // The result of the last EndDialog (tests show the dialog modeless).
    std::optional<int> EndedWith() const { return endedWith_; }

    bool HasControl(int control) const override;
    void SetText(int control, std::string_view text) override;
    std::string GetText(int control) const override;
    void SetTextLimit(int control, int maxChars) override;
    void Enable(int control, bool enable) override;
    bool IsEnabled(int control) const override;
    void Show(int control, bool show) override;
    bool IsShown(int control) const override;
    void SetCheck(int control, bool checked) override;
    bool GetCheck(int control) const override;
    void ClearItems(int control) override;
    int AddItem(int control, std::string_view text, int image, std::intptr_t data) override;
    int GetItemCount(int control) const override;
    std::string GetItemText(int control, int index) const override;
    std::intptr_t GetItemData(int control, int index) const override;
    void SetItemColour(int control, int index, Rgb colour) override;
    void SetSelection(int control, int index) override;
    int GetSelection(int control) const override;
    void SetColumns(int control, std::span<const ListColumn> columns) override;
    void SetItemColumnText(int control, int index, int column, std::string_view text) override;
    std::string GetItemColumnText(int control, int index, int column) const override;
    void SetItemBold(int control, int index, bool bold) override;
    int PopupMenu(int control, std::span<const MenuItem> items) override;
    void SetItemChecked(int control, int index, bool checked) override;
    bool IsItemChecked(int control, int index) const override;
    void SetFocus(int control) override;
    void SetDefaultButton(int control) override;
    void SetLinkTarget(int control, std::string_view url) override;
    ControlRect GetControlRect(int control) const override;
    void SetPicture(int control, int icon) override;
    bool LoadPicture(const std::string& file) override;
    void StartTimer(int timer, int millis) override;
    void StopTimer(int timer) override;
    void EndDialog(int result) override;
    void* Owner() const override;

    const CDibBitmap* Picture(const std::string& file) const;

private:
    void BindEvents();
    void OnEvent(wxCommandEvent& event, ControlEvent kind);
    void OnPaint();
    void PostEnd();
    // Widens the columns of a report list that its texts do not fit, once the current event
    // has filled it.
    void FitColumnsLater(wxListCtrl* list);

    CDialogLogic& logic_;
    wxDialog* dialog_ = nullptr;
    wxWeakRef<wxWindow> window_;  // dialog_, or the panel of a child page
    std::map<int, wxImageList*> imageLists_;
    std::map<int, int> limits_;  // the typing limits of the edits
    std::map<std::string, std::unique_ptr<CDibBitmap>> pictures_;
    std::map<int, std::unique_ptr<wxTimer>> timers_;
    std::optional<int> endedWith_;
    bool runningModal_ = false;
    std::set<int> columnsToFit_;  // lists whose columns are to be fitted after this event
};

// Loads, initialises and runs a dialog modally; answers its result, or -1 when its template
// is missing.
int RunDialogWx(wxWindow* parent, CDialogLogic& logic, const CWordTable* words);

// The program's UI services: wx message boxes and dialogs run by the generic view with the
// program's word table.
class WxDialogUiServices final : public IUiServices {
public:
    BoxAnswer MessageBox(void* owner, const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    int RunDialog(void* owner, CDialogLogic& dialog) override;

private:
    WxUiServices boxes_;
};

}  // namespace vt
