// What a user cannot see or read of a window at its size: a control of its template that runs
// out of its parent's client area (each step up to the top window, in the parent's client
// coordinates), a control that begins inside a group box and runs out of it, a label, button,
// check box or group box whose text needs more room than it was given, and a list column
// narrower than a text it holds.
#pragma once

#include <wx/bookctrl.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <string>
#include <vector>

#include "support/dialog_smoke.h"

namespace vt_test {

inline std::string Describe(const wxRect& r) {
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height) + ")";
}

// Whether `w` and every parent up to `top` are shown.
inline bool ShownUpTo(wxWindow* w, wxWindow* top) {
    for (; w != nullptr; w = w->GetParent()) {
        if (!w->IsShown()) return false;
        if (w == top) return true;
    }
    return false;
}

// Controls whose label is text the user reads. (The classes are found by name: the generic
// static text's header, which the smoke test needs, hides the native one's.)
inline bool HoldsLabelText(wxWindow* w) {
    for (const char* cls : {"wxStaticText", "wxButton", "wxCheckBox", "wxRadioButton"})
        if (w->IsKindOf(wxClassInfo::FindClass(cls))) return true;
    return false;
}

// The width a report list's column needs for its header and every item, as the list itself
// measures it.
inline int NeededColumnWidth(wxListCtrl* list, int column) {
    const int given = list->GetColumnWidth(column);
    list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    int needed = list->GetColumnWidth(column);
    if (list->GetItemCount() > 0) {
        list->SetColumnWidth(column, wxLIST_AUTOSIZE);
        needed = std::max(needed, list->GetColumnWidth(column));
    }
    list->SetColumnWidth(column, given);
    return needed;
}

// The faults of the controls of template `xrcFile` that `holder` holds; `top` is the window the
// user sees them in (the holder itself, or the dialog a page lies in).
inline std::vector<std::string> FitFaults(wxWindow* holder, wxWindow* top, const std::string& xrcFile) {
    std::vector<std::string> faults;
    std::vector<std::pair<std::string, wxWindow*>> shown;
    for (const auto& [name, cls] : TemplateControls(xrcFile)) {
        wxWindow* w = holder->FindWindow(wxXmlResource::GetXRCID(name));
        if (w == nullptr || !ShownUpTo(w, top)) continue;
        const std::string id = xrcFile + " " + name.utf8_string();
        shown.emplace_back(id, w);
        for (wxWindow* c = w; c != top && c->GetParent() != nullptr; c = c->GetParent()) {
            const wxRect area(c->GetParent()->GetClientSize());
            // A tab control places its pages itself and reports their positions in its own way:
            // a page has to fit, wherever the tab control puts it.
            const bool page = dynamic_cast<wxBookCtrlBase*>(c->GetParent()) != nullptr;
            if (page ? !area.Contains(wxRect(c->GetSize())) : !area.Contains(c->GetRect()))
                faults.push_back(id + ": " + (c == w ? std::string() : "its parent ") +
                                 Describe(c->GetRect()) + " runs out of the client area " + Describe(area) +
                                 " of its " +
                                 wxString(c->GetParent()->GetClassInfo()->GetClassName()).utf8_string());
        }
        const wxSize best = w->GetBestSize(), size = w->GetSize();
        const wxString label = w->GetLabel();
        if (HoldsLabelText(w) && !label.empty() && (best.x > size.x || best.y > size.y))
            faults.push_back(id + ": \"" + label.utf8_string() + "\" needs " + std::to_string(best.x) + "x" +
                             std::to_string(best.y) + ", has " + std::to_string(size.x) + "x" +
                             std::to_string(size.y));
        if (dynamic_cast<wxStaticBox*>(w) != nullptr && !label.empty() && best.x > size.x)
            faults.push_back(id + ": group box text \"" + label.utf8_string() + "\" needs width " +
                             std::to_string(best.x) + ", has " + std::to_string(size.x));
        if (auto* list = dynamic_cast<wxListCtrl*>(w); list != nullptr && list->InReportView()) {
            for (int col = 0; col < list->GetColumnCount(); ++col) {
                const int needed = NeededColumnWidth(list, col);
                if (list->GetColumnWidth(col) < needed)
                    faults.push_back(id + ": column " + std::to_string(col) + " is " +
                                     std::to_string(list->GetColumnWidth(col)) + " wide, its texts need " +
                                     std::to_string(needed));
            }
        }
    }
    if (shown.empty()) faults.push_back(xrcFile + ": no control of the template is shown");
    // A control that begins inside a group box lies wholly inside it.
    for (const auto& [boxId, box] : shown) {
        if (dynamic_cast<wxStaticBox*>(box) == nullptr) continue;
        const wxRect inside = box->GetRect();
        for (const auto& [id, w] : shown) {
            if (w == box || w->GetParent() != box->GetParent()) continue;
            const wxRect r = w->GetRect();
            if (inside.Contains(r.GetTopLeft()) && !inside.Contains(r))
                faults.push_back(id + ": " + Describe(r) + " runs out of the group box " + boxId + " " +
                                 Describe(inside));
        }
    }
    return faults;
}

}  // namespace vt_test
