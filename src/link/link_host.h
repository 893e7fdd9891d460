// What the link engine needs of the window (or test) that hosts it: a periodic tick, a
// progress display, and a few notices. The host delivers CLoggerLink::OnTick on every tick
// while ticks are resumed, one at a time, on the thread that owns the engine.
#pragma once

// Colours of the progress segments the engine steps (indexes of the bar's colour table).
inline constexpr int LINK_COLOUR_SENT = 1;      // bytes and records sent
inline constexpr int LINK_COLOUR_RECEIVED = 4;  // records, blocks and frames received
inline constexpr int LINK_COLOUR_WAITING = 8;   // a wait before a request's command passing

class ILinkHost {
public:
    virtual ~ILinkHost() = default;

    // The tick: a periodic timer whose ticks reach the engine only while resumed.
    virtual void StartTimer(int ms) = 0;
    virtual void StopTimer() = 0;
    virtual void ResumeTicks() = 0;
    virtual void PauseTicks() = 0;
    virtual void SetTickInterval(int ms) = 0;

    // Progress of the request in segments.
    virtual void BeginProgress(int units) = 0;
    virtual void StepProgress(int colour) = 0;
    // Adds segments at the end of the bar, keeping those done (a reply longer than its units).
    virtual void ExtendProgress(int /*units*/) {}
    virtual int GetProgressPos() = 0;
    virtual int GetProgressRange() = 0;
    virtual void ShowTimeRemaining(int seconds) = 0;

    // The line's speed changed (a dialog shows it in its caption).
    virtual void OnBaudRateChanged(int baud) = 0;
    // Lets the thread handle its pending window messages and idle work once (after the last
    // part of a multi-part memory transfer).
    virtual void PumpPendingMessages() = 0;
};

// A host that shows nothing and ticks nothing; progress answers one segment of one. Hosts
// that need only part of the interface derive from it.
class CBasicLinkHost : public ILinkHost {
public:
    void StartTimer(int) override {}
    void StopTimer() override {}
    void ResumeTicks() override {}
    void PauseTicks() override {}
    void SetTickInterval(int) override {}
    void BeginProgress(int) override {}
    void StepProgress(int) override {}
    int GetProgressPos() override { return 1; }
    int GetProgressRange() override { return 1; }
    void ShowTimeRemaining(int) override {}
    void OnBaudRateChanged(int) override {}
    void PumpPendingMessages() override {}
};
