// What the main window shows while an open of the program waits for a file that another program
// of the suite holds: a status line that names the file (its name and folder) and says another
// program is using it, and the busy cursor, with the window repainted (and its clock going on) at
// every try, so that the user sees why the window does not answer. When the wait ends the status line gets
// back the text it had and the cursor its own shape. The window is reached through a small display interface,
// so that the notice is tested without one.
#pragma once

#include <optional>
#include <string>

#include "sharedfiles/retry_file.h"

// The parts of the window that the notice uses.
class IHeldFileDisplay {
public:
    virtual ~IHeldFileDisplay() = default;
    virtual std::string StatusText() const = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Lets the window repaint itself and its timers run, keeping what the user types or clicks
    // for after the wait.
    virtual void Repaint() = 0;
};

class CHeldFileNotice final : public IHeldFileObserver {
public:
    explicit CHeldFileNotice(IHeldFileDisplay& display) : display_(display) {}
    // A wait still shown is ended: the status line and the cursor are given back.
    ~CHeldFileNotice() override;
    CHeldFileNotice(const CHeldFileNotice&) = delete;
    CHeldFileNotice& operator=(const CHeldFileNotice&) = delete;

    void OnHeldStart(const std::string& name) override;
    void OnHeldWait(const std::string& name, int tries) override;
    void OnHeldEnd(const std::string& name, bool opened) override;

    bool Waiting() const { return depth_ > 0; }

private:
    IHeldFileDisplay& display_;
    // Opens that wait at once: an open made while the window repaints during another's wait.
    int depth_ = 0;
    std::optional<std::string> saved_;
};
