#include "shell/held_file_notice.h"

#include "suite/held_file_words.h"

namespace {

// The file as the status line names it: its name and the folder it lies in (the site folder of a
// stored configuration, the data folder of a request file), which fit the line where a whole
// path would be cut off. The message after a wait that gave up names the whole path.
std::string ShownName(const std::string& path) {
    const std::size_t last = path.find_last_of('/');
    if (last == std::string::npos || last == 0) return path;
    const std::size_t before = path.find_last_of('/', last - 1);
    return before == std::string::npos ? path : path.substr(before + 1);
}

}  // namespace

CHeldFileNotice::~CHeldFileNotice() {
    if (depth_ == 0) return;
    depth_ = 1;
    OnHeldEnd(std::string(), false);
}

void CHeldFileNotice::OnHeldStart(const std::string& name) {
    if (depth_++ == 0) {
        saved_ = display_.StatusText();
        display_.SetBusy(true);
    }
    display_.SetStatusText(HeldFileWaitText(ShownName(name)));
    display_.Repaint();
}

void CHeldFileNotice::OnHeldWait(const std::string& name, int) {
    // A repaint may have let another text into the status line (a tool tip's word): the wait is
    // said again at every try.
    const std::string text = HeldFileWaitText(ShownName(name));
    if (display_.StatusText() != text) display_.SetStatusText(text);
    display_.Repaint();
}

void CHeldFileNotice::OnHeldEnd(const std::string&, bool) {
    if (depth_ == 0 || --depth_ > 0) return;
    display_.SetStatusText(saved_.value_or(std::string()));
    saved_.reset();
    display_.SetBusy(false);
    display_.Repaint();
}
