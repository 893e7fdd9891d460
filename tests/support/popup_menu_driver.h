// Plays the user at the next popup menu a window shows: once the real menu is open, `choose`
// sees it (items, submenus, labels, ids) and answers the id of the item to pick (0: none); the
// pick reaches the window as the menu's own command, and the menu closes with the Escape key,
// so the window's popup returns as after a user's choice.
#pragma once

#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

namespace vt_test {

class PopupMenuDriver {
public:
    PopupMenuDriver(wxWindow* window, std::function<int(wxMenu&)> choose)
        : window_(window), choose_(std::move(choose)) {
        window_->Bind(wxEVT_MENU_OPEN, &PopupMenuDriver::OnOpen, this);
        window_->Bind(wxEVT_MENU_CLOSE, &PopupMenuDriver::OnClose, this);
        closer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Close(); });
    }
    ~PopupMenuDriver() {
        closer_.Stop();
        window_->Unbind(wxEVT_MENU_OPEN, &PopupMenuDriver::OnOpen, this);
        window_->Unbind(wxEVT_MENU_CLOSE, &PopupMenuDriver::OnClose, this);
    }
    PopupMenuDriver(const PopupMenuDriver&) = delete;
    PopupMenuDriver& operator=(const PopupMenuDriver&) = delete;

    // How many popup menus opened while the driver watched.
    int Opened() const { return opened_; }

private:
    static bool IsPopup(const wxMenu* menu) { return menu != nullptr && menu->GetParent() == nullptr; }
    void OnOpen(wxMenuEvent& event) {
        event.Skip();
        wxMenu* menu = event.GetMenu();
        // A submenu opens inside the popup: only the popup itself is played.
        if (!IsPopup(menu) || open_ != nullptr) return;
        ++opened_;
        open_ = menu;
        const int chosen = choose_ ? choose_(*menu) : 0;
        if (chosen != 0) menu->SendEvent(chosen);
        // The menu takes the keyboard once it is shown; the key is sent from the menu's loop.
        escapes_ = 0;
        closer_.Start(50);
    }
    void OnClose(wxMenuEvent& event) {
        event.Skip();
        if (event.GetMenu() != open_) return;
        open_ = nullptr;
        closer_.Stop();
    }
    void Close() {
        if (open_ == nullptr || ++escapes_ > 40) return closer_.Stop();
        wxUIActionSimulator().Char(WXK_ESCAPE);
    }

    wxWindow* window_;
    std::function<int(wxMenu&)> choose_;
    wxTimer closer_;
    wxMenu* open_ = nullptr;
    int opened_ = 0;
    int escapes_ = 0;
};

// The labels of a menu's items and of its submenus' items, in order, separators left out.
inline void MenuLabels(const wxMenu& menu, std::vector<std::string>& labels) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        labels.push_back(item->GetItemLabelText().utf8_string());
        if (const wxMenu* sub = item->GetSubMenu()) MenuLabels(*sub, labels);
    }
}

// The item of a menu or its submenus whose label is `label`, or null.
inline wxMenuItem* FindMenuItem(const wxMenu& menu, const std::string& label) {
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (!item->IsSeparator() && item->GetItemLabelText().utf8_string() == label) return item;
        if (const wxMenu* sub = item->GetSubMenu())
            if (wxMenuItem* found = FindMenuItem(*sub, label)) return found;
    }
    return nullptr;
}

}  // namespace vt_test
