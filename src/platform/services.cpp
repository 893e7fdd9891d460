#include "platform/services.h"

#include <cstdio>
#include <cstdlib>

namespace vt {

namespace {

// The UI services in force until the program installs its own: a box must never vanish
// unseen. A debug build stops at once, naming the box, so a test or a start-up path that
// forgot to install services is found; a release build writes the box to stderr.
class UninstalledUiServices final : public IUiServices {
public:
    BoxAnswer MessageBox(void*, const std::string& text, const std::string& caption, BoxIcon,
                         BoxButtons buttons) override {
        Report("message box", caption + ": " + text);
        return buttons == BoxButtons::YesNo || buttons == BoxButtons::YesNoCancel ? BoxAnswer::No
                                                                                  : BoxAnswer::Cancel;
    }
    int RunDialog(void* owner, CDialogLogic& dialog) override {
        Report("dialog", "");
        return IUiServices::RunDialog(owner, dialog);
    }

private:
    static void Report(const char* what, const std::string& text) {
        std::fprintf(stderr, "vantrel: %s shown without installed UI services: %s\n", what, text.c_str());
#ifndef NDEBUG
        std::abort();
#endif
    }
};

RealClock g_realClock;
RealSleeper g_realSleeper;
UninstalledUiServices g_uninstalledUi;

}  // namespace

Services& CurrentServices() {
    static Services s{&g_realClock, &g_realSleeper, &g_uninstalledUi};
    return s;
}

ScopedServices::ScopedServices(IClock* clock, ISleeper* sleeper, IUiServices* ui)
    : saved_(CurrentServices()) {
    Services& s = CurrentServices();
    if (clock) s.clock = clock;
    if (sleeper) s.sleeper = sleeper;
    if (ui) s.ui = ui;
}

ScopedServices::~ScopedServices() {
    CurrentServices() = saved_;
}

}  // namespace vt
