// The main window as the display of a wait for a file that another program holds: status pane 0
// of its status bar, the busy cursor over every window of the program, and a repaint that runs
// the toolkit's drawing and timers (the status-bar clock goes on) while input waits its turn.
// A modal dialog in front of the main window (the alarm editor covers it whole) shows the same
// line in its title meanwhile, and gets its own title back after the wait.
#pragma once

#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <string>

#include "shell/held_file_notice.h"

class wxFrame;

class CHeldFileDisplayWx final : public IHeldFileDisplay {
public:
    explicit CHeldFileDisplayWx(wxFrame& frame) : frame_(frame) {}
    ~CHeldFileDisplayWx() override;
    CHeldFileDisplayWx(const CHeldFileDisplayWx&) = delete;
    CHeldFileDisplayWx& operator=(const CHeldFileDisplayWx&) = delete;

    std::string StatusText() const override;
    void SetStatusText(const std::string& text) override;
    void SetBusy(bool busy) override;
    void Repaint() override;

private:
    wxFrame& frame_;
    bool busy_ = false;
    // The modal dialog in front during the wait, and its own title.
    wxWeakRef<wxTopLevelWindow> front_;
    wxString frontTitle_;
};
