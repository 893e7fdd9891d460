// The help pane at the right edge of the main window: the help text with its styles, the
// index and search tabs, highlights, widening and dragging of its left edge. What it shows
// comes from CHelpDocument; the pane only puts it on the screen.
#pragma once

#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "shell/help_document.h"

class CDibBitmap;

class CHelpBar : public wxPanel {
public:
    static constexpr int kTemplateId = 414;
    enum : int {
        kTabs = 415,
        kHideButton = 416,
        kText = 417,
        kSearchLabel = 418,
        kSearchEdit = 419,
        kSearchButton = 420,
        kIndexList = 421,
        kResultList = 422,
        kWidthButton = 423,
    };
    enum Tab : int { kIndexTab = 0, kSearchTab = 1 };

    // Texts are the program's 8-bit texts (words).
    CHelpBar(wxWindow* frame, const std::string& title, const std::string& helpBaseName,
             const std::string& indexCaption, const std::string& searchCaption,
             const std::string& searchLabel, const std::string& hint, const std::string& noMatch);
    ~CHelpBar() override;

    void LoadHelpText(const std::string& helpBaseName);
    void ShowHint(const std::string& text);
    void ClearHighlight();
    void Search();
    bool ToggleWidth();
    void ShowTab(int tab);

    // The docked width: the template's width plus the extra width.
    int DockedWidth() const;
    // The least height at which the pane's controls are whole.
    int SmallestHeight() const;
    const CHelpDocument& Document() const { return document_; }
    const CHelpPaneWidth& Width() const { return width_; }
    bool HoldsResults() const { return holdsResults_; }
    // The highlighted range, start -1 when none.
    HelpRange Highlight() const { return highlight_; }

    // The handlers of a double-click on the index and on the result list.
    void OnIndexActivated(long row);
    void OnResultActivated(long row);
    wxTextCtrl* TextControl() const { return text_; }
    wxListCtrl* IndexList() const { return index_; }
    wxListCtrl* ResultList() const { return results_; }

private:
    void ShowRange(HelpRange range, int linesAbove);
    void ApplyLayout();
    void OnPaint(wxPaintEvent&);
    void OnMouseDown(wxMouseEvent& e);
    void OnMouseMove(wxMouseEvent& e);
    void OnMouseUp(wxMouseEvent& e);

    CHelpDocument document_;
    CHelpPaneWidth width_;
    std::string title_;
    std::string noMatch_;
    bool holdsResults_ = false;
    std::size_t searchLength_ = 0;
    HelpRange highlight_{-1, 0};
    wxTextAttr savedStyle_;
    int defaultHeight_ = 10;
    int baseWidth_ = 0;
    std::unique_ptr<CDibBitmap> logo_;
    wxNotebook* tabs_ = nullptr;
    wxTextCtrl* text_ = nullptr;
    wxTextCtrl* searchEdit_ = nullptr;
    wxListCtrl* index_ = nullptr;
    wxListCtrl* results_ = nullptr;
};
