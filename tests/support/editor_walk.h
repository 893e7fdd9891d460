// What a GUI test walking the alarm editor reads and clicks on its real windows: the texts of a
// list column, the items of the category tree, a click on a category that shows its page, and
// the window of a page.
#pragma once

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "editor/alarm_editor_dialog.h"
#include "suite/dialog_view_wx.h"
#include "support/dialog_smoke.h"

namespace vt_test {

// The texts of a list's column as the real list shows them.
inline std::vector<std::string> Column(vt::CDialogViewWx& view, int control, int column) {
    auto* list = dynamic_cast<wxListCtrl*>(view.Control(control));
    std::vector<std::string> texts;
    if (list == nullptr) return texts;
    for (long row = 0; row < list->GetItemCount(); ++row)
        texts.push_back(list->GetItemText(row, column).utf8_string());
    return texts;
}

// The items under the root of the real category tree, and their kinds.
struct Category {
    std::string text;
    editor::EditorPageKind kind;
    wxTreeItemId item;
};
inline std::vector<Category> Categories(vt::CDialogViewWx& editor) {
    auto* tree = dynamic_cast<wxTreeCtrl*>(editor.Control(CAlarmEditorDlg::kCategoryTree));
    std::vector<Category> items;
    if (tree == nullptr) return items;
    const wxTreeItemId root = tree->GetRootItem();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(root, cookie); c.IsOk(); c = tree->GetNextChild(root, cookie)) {
        int kind = -1;
        for (int i = 0; i < editor.GetItemCount(CAlarmEditorDlg::kCategoryTree); ++i)
            if (editor.GetItemText(CAlarmEditorDlg::kCategoryTree, i) == tree->GetItemText(c).utf8_string())
                kind = static_cast<int>(editor.GetItemData(CAlarmEditorDlg::kCategoryTree, i));
        items.push_back({tree->GetItemText(c).utf8_string(), static_cast<editor::EditorPageKind>(kind), c});
    }
    return items;
}

// Chooses a category with a click on its item of the real tree; answers the page then shown.
inline vt::CDialogViewWx* ShowPage(vt::CDialogViewWx& editor, editor::EditorPageKind kind) {
    auto* tree = dynamic_cast<wxTreeCtrl*>(editor.Control(CAlarmEditorDlg::kCategoryTree));
    for (const Category& c : Categories(editor))
        if (c.kind == kind) {
            tree->SelectItem(c.item);
            PumpEvents(3);
            auto& logic = dynamic_cast<CAlarmEditorDlg&>(editor.Logic());
            auto* page = dynamic_cast<vt::CDialogViewWx*>(logic.PageView(kind));
            EXPECT_TRUE(page != nullptr && page->Window()->IsShown()) << static_cast<int>(kind);
            return page;
        }
    ADD_FAILURE() << "the category tree has no item of kind " << static_cast<int>(kind);
    return nullptr;
}

// The window of the editor's page of a kind, shown or not.
inline vt::CDialogViewWx& PageOf(vt::CDialogViewWx& editor, editor::EditorPageKind kind) {
    auto& logic = dynamic_cast<CAlarmEditorDlg&>(editor.Logic());
    auto* page = dynamic_cast<vt::CDialogViewWx*>(logic.PageView(kind));
    if (!page) throw std::runtime_error("the editor has no page " + std::to_string(static_cast<int>(kind)));
    return *page;
}

}  // namespace vt_test
