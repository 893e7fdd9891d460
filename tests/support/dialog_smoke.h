// The smoke test every dialog gets under Xvfb: each control of its XRC template exists in the
// loaded dialog with the template's class, no visible label still holds an angle-bracketed
// template text after initialisation (unless the dialog keeps it on purpose), and a
// screenshot lands in build/screens/<name>.png for a reviewer.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/generic/stattextg.h>
#include <wx/image.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/window.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace vt_test {

// The first window of class T below `root`, depth first.
template <class T>
T* FindChild(wxWindow* root) {
    for (wxWindow* child : root->GetChildren()) {
        if (auto* hit = dynamic_cast<T*>(child)) return hit;
        if (auto* deeper = FindChild<T>(child)) return deeper;
    }
    return nullptr;
}

inline void PumpEvents(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    }
}

// Pumps events until `done` answers true or `maxMs` milliseconds have passed; answers `done`'s
// last answer.
template <typename F>
bool PumpUntil(F done, int maxMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        PumpEvents(1);
    }
    return true;
}

// Pumps events until the display has mapped the top-level window of `window` where the window
// manager placed it, or the window has hidden itself again; answers false when `maxMs`
// milliseconds passed first.
bool WaitUntilMapped(wxWindow* window, int maxMs = 10000);

// What the screen shows of `window`, once it is drawn.
inline wxImage GrabWindow(wxWindow* window) {
    // A window just shown is drawn only once the display has mapped it.
    WaitUntilMapped(window);
    window->Raise();
    window->Refresh();
    window->Update();
    PumpEvents(30);
    const wxRect screen(window->GetScreenPosition(), window->GetSize());
    wxBitmap shot(screen.GetWidth(), screen.GetHeight());
    {
        wxMemoryDC mem(shot);
        wxScreenDC sdc;
        // The screen's drawing surface is kept from one screen DC to the next, and its pixels
        // with it: mark them stale, or every later shot repeats the first.
        if (auto* cr = static_cast<cairo_t*>(sdc.GetImpl()->GetCairoContext()))
            cairo_surface_mark_dirty(cairo_get_target(cr));
        mem.Blit(0, 0, screen.GetWidth(), screen.GetHeight(), &sdc, screen.GetX(), screen.GetY());
    }
    return shot.ConvertToImage();
}

// Saves what the screen shows of `window` as build/screens/<name>.png.
inline bool SaveScreenshot(wxWindow* window, const std::string& name) {
    const wxImage shot = GrabWindow(window);
    const wxString dir = wxString(VT_BINARY_DIR) + "/../screens";
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return shot.SaveFile(dir + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// The {object name, class} of every named control of a template (path from the source root).
inline std::vector<std::pair<wxString, wxString>> TemplateControls(const std::string& xrcFile) {
    std::vector<std::pair<wxString, wxString>> out;
    wxXmlDocument doc;
    if (!doc.Load(wxString(VT_SOURCE_DIR) + "/" + xrcFile)) {
        ADD_FAILURE() << "cannot read the template " << xrcFile;
        return out;
    }
    std::vector<wxXmlNode*> todo{doc.GetRoot()};
    while (!todo.empty()) {
        wxXmlNode* node = todo.back();
        todo.pop_back();
        for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
            if (child->GetName() != "object") continue;
            const wxString cls = child->GetAttribute("class");
            if (cls != "wxDialog" && cls != "wxPanel" && child->HasAttribute("name"))
                out.emplace_back(child->GetAttribute("name"), cls);
            todo.push_back(child);
        }
    }
    return out;
}

// Labels of visible controls that still look like a template text ("<...>").
inline std::vector<std::string> TemplateLabelsLeft(wxWindow* root, const std::set<int>& keep) {
    std::vector<std::string> left;
    std::vector<wxWindow*> todo{root};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        for (wxWindow* child : w->GetChildren()) todo.push_back(child);
        if (w == root || !w->IsShown() || keep.count(w->GetId()) != 0) continue;
        if (w->IsKindOf(wxCLASSINFO(wxTextCtrl))) continue;  // an edit's value is data, not a label
        const wxString label = w->GetLabel();
        const auto open = label.find('<');
        if (open != wxString::npos && label.find('>', open) != wxString::npos)
            left.push_back(std::to_string(w->GetId()) + ": " + label.utf8_string());
    }
    return left;
}

// The whole smoke test of an initialised, shown dialog.
inline void SmokeTestDialog(wxWindow* dialog, const std::string& xrcFile, const std::string& screenName,
                            const std::set<int>& keepTemplateLabels = {}) {
    ASSERT_NE(dialog, nullptr);
    for (const auto& [name, cls] : TemplateControls(xrcFile)) {
        wxWindow* w = dialog->FindWindow(wxXmlResource::GetXRCID(name));
        if (w == nullptr) {
            ADD_FAILURE() << "control " << name << " is missing";
            continue;
        }
        const wxClassInfo* info = wxClassInfo::FindClass(cls);
        ASSERT_NE(info, nullptr) << cls;
        const bool link = cls == "wxStaticText" && dynamic_cast<wxGenericStaticText*>(w) != nullptr;
        EXPECT_TRUE(w->IsKindOf(info) || link)  // a static text may have become a link
            << "control " << name << " is a " << w->GetClassInfo()->GetClassName() << ", not a " << cls;
    }
    EXPECT_EQ(TemplateLabelsLeft(dialog, keepTemplateLabels), std::vector<std::string>{});
    EXPECT_TRUE(SaveScreenshot(dialog, screenName));
}

}  // namespace vt_test
