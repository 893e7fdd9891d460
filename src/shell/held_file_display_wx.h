// The main window as the display of a wait for a file that another program holds: status pane 0
// of its status bar, the busy cursor over every window of the program, and a repaint that runs
// the toolkit's drawing and timers (the status-bar clock goes on) while input waits its turn.
#pragma once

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
};
