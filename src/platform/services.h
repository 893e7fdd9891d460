// The injected platform services that free functions reach (BusyWait, ShowErrorBox, the
// retrying file): real ones by default; tests install fakes with ScopedServices.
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

// The services in force. The UI services default to a fake that records boxes until the
// program installs the wx one.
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
