// Waiting for the display to map a shown window: wx's Show() only asks for it, and a window
// manager on a loaded machine may take a while to place and map the window. Until then the
// window reads (0, 0) as its screen position, gets no paint and shows nothing in a screenshot.
#include <unistd.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <string>

#include "support/dialog_smoke.h"

// After the others: Xlib's macros (Bool, None, Status) would rename their names.
#include "support/x_window.h"

namespace vt_test {

bool WaitUntilMapped(wxWindow* window, int maxMs) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    if (top == nullptr) return false;
    vt_x::XConnection x;
    if (!x) return false;
    const std::string title = top->GetTitle().utf8_string();
    // A window may end itself while the events are pumped (a dialog whose work ends at once).
    const wxWeakRef<wxTopLevelWindow> watched(top);
    const bool settled = PumpUntil(
        [&] {
            if (!watched || !watched->IsShown()) return true;
            for (Window w : vt_x::ShownWindows(x.Get(), ::getpid()))
                if (vt_x::WindowTitle(x.Get(), w) == title) return true;
            return false;
        },
        maxMs);
    // The toolkit learns of the mapping and of the placement from the events that follow it.
    PumpEvents(3);
    return settled;
}

}  // namespace vt_test
