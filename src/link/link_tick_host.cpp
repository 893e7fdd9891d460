/*
 * Drives one port's periodic timer: the first resume starts it at the first interval, and a
 * changed interval restarts it while keeping the running flag.
 */
#include "link/link_tick_host.h"

void LinkTickHost::StartTimer(int ms) {
    started_ = true;
    if (!timer_.Start(timerId_, ms)) {
        ui_.MessageBox(owner_, "Not enough timers available for this window.", "SerialComms",
                       vt::BoxIcon::Warning, vt::BoxButtons::Ok);
        return;
    }
    intervalMs_ = ms;
}

void LinkTickHost::StopTimer() {
    timer_.Stop(timerId_);
    running_ = false;
}

void LinkTickHost::ResumeTicks() {
    running_ = true;
    if (!started_) StartTimer(kFirstIntervalMs);
}

void LinkTickHost::SetTickInterval(int ms) {
    if (ms == intervalMs_) return;
    // StopTimer clears the running flag, so it is saved here and put back after the restart.
    const bool running = running_;
    StopTimer();
    StartTimer(ms);
    running_ = running;
}
