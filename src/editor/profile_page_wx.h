// The wx window of a profile page: the page's template loaded as a borderless child, with the
// wx grid in place of control 1059, the chart window over control 1063 and the splitter bar
// between them. The alarm editor makes one per profile page it shows.
#pragma once

#include <wx/window.h>

#include <memory>

#include "editor/profile_pages.h"
#include "suite/dialog_view.h"

class CWordTable;

namespace editor {

// Lets a profile page loaded by the generic dialog view (the alarm editor's page host) make
// its grid, chart window and splitter bar. Called at start-up and by ProfilePageWindow.
void RegisterProfilePageWindows();

class ProfilePageWindow {
public:
    // Loads the template as a child of `parent` and runs the page's initialisation.
    ProfilePageWindow(wxWindow* parent, std::unique_ptr<CProfilePage> page, const CWordTable* words);
    ~ProfilePageWindow();
    ProfilePageWindow(const ProfilePageWindow&) = delete;
    ProfilePageWindow& operator=(const ProfilePageWindow&) = delete;

    // The page's window (null when the template is missing).
    wxWindow* Window() const;
    CProfilePage& Page() const { return *page_; }
    vt::IDialogView& View() const;

    struct Impl;

private:
    std::unique_ptr<CProfilePage> page_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace editor
