// The wx window of a profile page: the page's template loaded as a borderless child, with the
// wx grid in place of control 1059, the chart window over control 1063 and the splitter bar
// between them. The alarm editor makes one per profile page it shows.
#pragma once

#include <wx/window.h>

#include <memory>

#include "editor/profile_pages.h"

class CWordTable;

namespace editor {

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

    struct Impl;

private:
    std::unique_ptr<CProfilePage> page_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace editor
