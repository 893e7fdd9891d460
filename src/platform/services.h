// The injected platform services that free functions reach (BusyWait, ShowErrorBox, the
// retrying file): the real clock and sleeper by default; the program installs its UI services
// at start-up and tests install fakes with ScopedServices.
#pragma once

#include "platform/clock.h"
#include "platform/sleeper.h"
#include "platform/ui_services.h"

namespace vt {

struct Services {
    IClock* clock;
    ISleeper* sleeper;
    IUiServices* ui;
};

// The services in force. Until UI services are installed, a box or dialog stops a debug build
// with a message and goes to stderr in a release build: it never vanishes.
Services& CurrentServices();
inline IClock& Clock() {
    return *CurrentServices().clock;
}
inline ISleeper& Sleeper() {
    return *CurrentServices().sleeper;
}
inline IUiServices& Ui() {
    return *CurrentServices().ui;
}

// Installs services for a scope and restores the previous ones after it. A null member keeps
// the one in force.
class ScopedServices {
public:
    ScopedServices(IClock* clock, ISleeper* sleeper, IUiServices* ui);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services saved_;
};

}  // namespace vt
