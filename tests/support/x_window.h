// Watching another process's windows through the X server, as a user's desktop would: the
// process's shown top-level windows (by their _NET_WM_PID) in stacking order, their titles and
// owners, and closing one with the window manager's WM_DELETE_WINDOW request. Used by the test
// that runs the program as a child process and by the start-up figures.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vt_x {

// One connection to the display named by $DISPLAY; closed at the end of its life.
class XConnection {
public:
    XConnection() : display_(XOpenDisplay(nullptr)) {}
    ~XConnection() {
        if (display_) XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* Get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }

private:
    Display* display_;
};

// The pid a window carries in _NET_WM_PID, or 0.
inline pid_t WindowPid(Display* d, Window w) {
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && format == 32 && count == 1) {
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data) XFree(data);
    return pid;
}

// The window's title (WM_NAME), or empty.
inline std::string WindowTitle(Display* d, Window w) {
    XTextProperty text{};
    std::string title;
    if (XGetWMName(d, w, &text) != 0 && text.value != nullptr) {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return title;
}

// While alive, X errors are ignored: a window listed a moment ago may be gone when it is read
// (a closing program destroys its windows meanwhile), and Xlib's default handler would end this
// process for it.
class IgnoreXErrors {
public:
    IgnoreXErrors() : previous_(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
    ~IgnoreXErrors() { XSetErrorHandler(previous_); }
    IgnoreXErrors(const IgnoreXErrors&) = delete;
    IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

private:
    XErrorHandler previous_;
};

// Every viewable top-level window of `pid`, in stacking order, the lowest first. A window
// manager puts each top-level window into a frame of its own, so the program's windows are
// looked for below the root's children too.
inline std::vector<Window> ShownWindows(Display* d, pid_t pid) {
    const IgnoreXErrors ignore;
    std::vector<Window> shown;
    auto search = [&](auto& self, Window parent, int depth) -> void {
        Window root = 0, up = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, parent, &root, &up, &children, &count) == 0) return;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(d, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (WindowPid(d, children[i]) == pid)
                shown.push_back(children[i]);
            else if (depth < 3)
                self(self, children[i], depth + 1);
        }
        if (children) XFree(children);
    };
    search(search, DefaultRootWindow(d), 0);
    return shown;
}

// The window `w` is a dialog of (WM_TRANSIENT_FOR), or 0 for a window that stands on its own.
inline Window TransientFor(Display* d, Window w) {
    const IgnoreXErrors ignore;
    Window owner = 0;
    return XGetTransientForHint(d, w, &owner) != 0 ? owner : 0;
}

// The first viewable top-level window of `pid` whose title begins with `titlePrefix` and that
// is no dialog over another window: a program's logon may carry the program's name as well, and
// a window manager may map it before the main window.
inline std::optional<Window> FindShownWindow(Display* d, pid_t pid, const std::string& titlePrefix) {
    for (Window w : ShownWindows(d, pid))
        if (TransientFor(d, w) == 0 && WindowTitle(d, w).rfind(titlePrefix, 0) == 0) return w;
    return std::nullopt;
}

// Polls until the window is shown or `timeout` passes.
inline std::optional<Window> WaitForShownWindow(
    Display* d, pid_t pid, const std::string& titlePrefix, std::chrono::milliseconds timeout,
    std::chrono::milliseconds poll = std::chrono::milliseconds(5)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (auto w = FindShownWindow(d, pid, titlePrefix)) return w;
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(poll);
    }
}

// Asks the window to close, as a window manager's close button does.
inline void RequestClose(Display* d, Window w) {
    const IgnoreXErrors ignore;  // the window may be gone already
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
}

// Asks the window to close until it is no longer shown, as a user clicks the close box again
// when a click went unheeded; false when it is still shown after `timeout`. A program drops a
// close asked for a window while one of its modal dialogs runs, even a dialog that has not
// reached the screen yet (a logon still checking its password), so one request sent while the
// program starts up may be lost.
inline bool CloseWindow(Display* d, pid_t pid, Window w, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds again = std::chrono::seconds(2)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    auto shown = [&] {
        for (Window s : ShownWindows(d, pid))
            if (s == w) return true;
        return false;
    };
    while (shown()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        RequestClose(d, w);
        const auto next = std::min(now + again, end);
        while (std::chrono::steady_clock::now() < next && shown())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The resident memory of a process in KiB (VmRSS), or -1.
inline long ResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

}  // namespace vt_x
