// Keys that a user types while a drop-down list of a real window has the focus, sent through
// the X server and the window manager: every read-only picture combo of every template of the
// program takes letters without a complaint of the toolkit on the standard error, and the
// arrow keys still move its selection, which the dialog's logic hears of.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "suite/dialog_view_wx.h"
#include "support/dialog_smoke.h"
#include "support/toolkit_noise.h"

namespace {

// The read-only picture combos of one template.
struct TemplateCombos {
    std::string file;
    wxString name;
    bool panel = false;
    std::vector<int> combos;
};

bool IsReadOnlyPictureCombo(const wxXmlNode* node) {
    if (node->GetAttribute("class") != "wxBitmapComboBox") return false;
    for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext())
        if (child->GetName() == "style" && child->GetNodeContent().Contains("wxCB_READONLY")) return true;
    return false;
}

// Every template of res/ that holds such a combo, with the combos' numbers.
std::vector<TemplateCombos> ProgramTemplateCombos() {
    std::vector<TemplateCombos> found;
    wxArrayString files;
    wxDir::GetAllFiles(wxString(VT_SOURCE_DIR) + "/res", &files, "*.xrc", wxDIR_FILES);
    files.Sort();
    for (const wxString& file : files) {
        wxXmlDocument doc;
        if (!doc.Load(file)) {
            ADD_FAILURE() << "cannot read " << file.utf8_string();
            continue;
        }
        for (wxXmlNode* top = doc.GetRoot()->GetChildren(); top != nullptr; top = top->GetNext()) {
            if (top->GetName() != "object") continue;
            TemplateCombos t{wxFileName(file).GetFullName().utf8_string(),
                             top->GetAttribute("name"),
                             top->GetAttribute("class") == "wxPanel",
                             {}};
            std::vector<wxXmlNode*> todo{top};
            while (!todo.empty()) {
                wxXmlNode* node = todo.back();
                todo.pop_back();
                for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
                    if (child->GetName() != "object") continue;
                    if (IsReadOnlyPictureCombo(child))
                        t.combos.push_back(wxAtoi(child->GetAttribute("name")));
                    todo.push_back(child);
                }
            }
            if (!t.combos.empty()) found.push_back(std::move(t));
        }
    }
    return found;
}

class KeysLogic final : public vt::CDialogLogic {
public:
    explicit KeysLogic(const wxString& name) : name_(name.utf8_string()) {}
    const char* TemplateName() const override { return name_.c_str(); }
    void OnCommand(vt::IDialogView&, int control, vt::ControlEvent kind) override {
        if (kind == vt::ControlEvent::SelectionChanged) selected.push_back(control);
    }
    std::vector<int> selected;

private:
    std::string name_;
};

// Makes the window the active one with a click on a corner of its client area, where no
// control lies, as a user does before typing.
void Activate(wxTopLevelWindow* window) {
    ASSERT_TRUE(vt_test::WaitUntilMapped(window, 30000));
    vt_test::PumpEvents(20);
    wxUIActionSimulator mouse;
    ASSERT_TRUE(mouse.MouseMove(window->ClientToScreen(wxPoint(2, 2))));
    ASSERT_TRUE(mouse.MouseClick());
    ASSERT_TRUE(vt_test::PumpUntil([&] { return window->IsActive(); }, 15000))
        << "a click did not activate the window";
}

TEST(ComboKeysGui, LettersTypedIntoADropDownListRaiseNoToolkitComplaintAndArrowsStillChoose) {
    vt::LoadDialogTemplates();
    const std::vector<TemplateCombos> templates = ProgramTemplateCombos();
    // The two lists where a user met the complaints are among those driven.
    auto has = [&](const char* name, int combo) {
        return std::any_of(templates.begin(), templates.end(), [&](const TemplateCombos& t) {
            return t.name == name && std::count(t.combos.begin(), t.combos.end(), combo) == 1;
        });
    };
    ASSERT_TRUE(has("dialog228", 1150)) << "the stored configuration's number";
    ASSERT_TRUE(has("dialog249", 1164)) << "the SMS sample rate";

    for (const TemplateCombos& t : templates) {
        SCOPED_TRACE(t.file + " " + t.name.utf8_string());
        // A page is shown in a dialog of its own, as the editor shows it in its window.
        std::unique_ptr<wxDialog> host;
        if (t.panel) host = std::make_unique<wxDialog>(nullptr, wxID_ANY, "host");
        KeysLogic logic(t.name);
        vt::CDialogViewWx view(host.get(), logic);
        ASSERT_TRUE(view.Valid());
        wxTopLevelWindow* top = host ? static_cast<wxTopLevelWindow*>(host.get()) : view.Dialog();
        ASSERT_NE(top, nullptr);
        if (host) host->SetClientSize(view.Window()->GetSize());
        top->Show();
        Activate(top);
        for (int number : t.combos) {
            SCOPED_TRACE(number);
            auto* combo = dynamic_cast<wxBitmapComboBox*>(view.Control(number));
            ASSERT_NE(combo, nullptr);
            // The logic fills and enables a list before the user reaches it.
            combo->Show();
            combo->Enable();
            combo->Clear();
            for (const char* item : {"first", "second", "third"}) combo->Append(item);
            combo->SetSelection(0);
            combo->SetFocus();
            ASSERT_TRUE(vt_test::PumpUntil([&] { return wxWindow::FindFocus() == combo; }, 15000))
                << "the list did not take the focus";
            logic.selected.clear();

            vt_test::StderrCapture capture;
            wxUIActionSimulator keys;
            ASSERT_TRUE(keys.Text("abc"));
            vt_test::PumpEvents(20);
            ASSERT_TRUE(keys.Char(WXK_DOWN));
            const bool moved = vt_test::PumpUntil([&] { return combo->GetSelection() == 1; }, 15000);
            vt_test::PumpEvents(5);
            EXPECT_EQ(vt_test::ToolkitNoise(capture.Stop()), std::vector<std::string>{});
            EXPECT_TRUE(moved) << "Down left the selection at " << combo->GetSelection();
            EXPECT_EQ(logic.selected, std::vector<int>{number});
        }
        top->Hide();
    }
}

}  // namespace
