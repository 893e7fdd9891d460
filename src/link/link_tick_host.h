// The tick side of the link's host window: one periodic timer per port (id = port index + 10),
// started at 1000 ms by the first resume and switched by the engine between its wait and
// normal intervals, and a running flag that decides whether a timer event becomes a tick. The
// timer itself is injected (a wxTimer in the window, a fake in tests).
#pragma once

#include "platform/ui_services.h"

class ITickTimer {
public:
    virtual ~ITickTimer() = default;
    // False when no timer could be had.
    virtual bool Start(int id, int ms) = 0;
    virtual void Stop(int id) = 0;
};

class LinkTickHost {
public:
    static constexpr int kTimerIdBase = 10;
    static constexpr int kFirstIntervalMs = 1000;

    // `owner` is the window a warning box belongs to.
    LinkTickHost(int portIndex, ITickTimer& timer, vt::IUiServices& ui, void* owner = nullptr)
        : timerId_(portIndex + kTimerIdBase), timer_(timer), ui_(ui), owner_(owner) {}

    void StartTimer(int ms);
    void StopTimer();
    void ResumeTicks();
    void PauseTicks() { running_ = false; }
    void SetTickInterval(int ms);
    // True when a timer event of this id is a tick for the link.
    bool IsTick(int id) const { return id == timerId_ && running_; }

    int TimerId() const { return timerId_; }
    int IntervalMs() const { return intervalMs_; }
    bool Running() const { return running_; }
    bool TimerStarted() const { return started_; }

private:
    int timerId_;
    ITickTimer& timer_;
    vt::IUiServices& ui_;
    void* owner_;
    bool running_ = false;
    bool started_ = false;
    int intervalMs_ = 0;
};
