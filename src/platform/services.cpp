#include "platform/services.h"

namespace vt {

namespace {
RealClock g_realClock;
RealSleeper g_realSleeper;
FakeUiServices g_recordingUi;
}  // namespace

Services& CurrentServices() {
    static Services s{&g_realClock, &g_realSleeper, &g_recordingUi};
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
