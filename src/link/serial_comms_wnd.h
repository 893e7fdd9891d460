// The link's host window: a hidden window that owns the connection to the logger, delivers its
// tick from a window timer (one per port: id = port index + 10) and shows its progress on a
// segmented progress bar that the exchange dialog hands over. The end of a request reaches the
// connection's owner after the tick that ended it has returned.
#pragma once

#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>

#include "link/link_host.h"
#include "link/link_tick_host.h"
#include "link/logger_connection.h"
#include "platform/serial_port.h"
#include "platform/ui_services.h"

class CSegmentProgressBar;

class CSerialCommsWnd : public wxWindow, public ILinkHost, private ITickTimer {
public:
    // A null port means the real serial port; null services, the program's.
    CSerialCommsWnd(wxWindow* parent, int portIndex, std::uint8_t linkKind,
                    std::unique_ptr<vt::ISerialPort> port = nullptr, vt::IUiServices* ui = nullptr);
    // Destroys the connection first (closing the port and the capture files), then the window.
    ~CSerialCommsWnd() override;

    CLoggerConnection& Connection() { return *connection_; }
    // The end of a request or identification chain, as the connection reports it; the
    // exchange window overrides it.
    virtual void OnSessionDone() {}
    // The bar that the progress calls drive (null: none).
    void SetProgressBar(CSegmentProgressBar* bar) { bar_ = bar; }
    virtual void FillProgress(int colour, int upTo);
    const LinkTickHost& Ticks() const { return ticks_; }

    // ILinkHost.
    void StartTimer(int ms) override { ticks_.StartTimer(ms); }
    void StopTimer() override { ticks_.StopTimer(); }
    void ResumeTicks() override { ticks_.ResumeTicks(); }
    void PauseTicks() override { ticks_.PauseTicks(); }
    void SetTickInterval(int ms) override { ticks_.SetTickInterval(ms); }
    void BeginProgress(int units) override;
    void StepProgress(int colour) override;
    void ExtendProgress(int units) override;
    int GetProgressPos() override;
    int GetProgressRange() override;
    void ShowTimeRemaining(int) override {}
    void OnBaudRateChanged(int) override {}
    // The end of a multi-part transfer is posted (see the connection), so there is nothing to
    // pump here.
    void PumpPendingMessages() override {}

protected:
    // A timer event: a tick for the link when it is this window's timer and ticks are resumed.
    void OnTimer(wxTimerEvent& event);

private:
    class ReportingConnection;

    bool Start(int id, int ms) override;
    void Stop(int id) override;

    LinkTickHost ticks_;
    wxTimer timer_;
    CSegmentProgressBar* bar_ = nullptr;
    std::unique_ptr<CLoggerConnection> connection_;
};
