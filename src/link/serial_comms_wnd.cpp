/*
 * Hosts the logger connection on a hidden window. A wxTimer carrying the tick host's id drives the
 * connection's ticks, and the ILinkHost progress calls go to the bar when one is set. A connection
 * subclass calls the window's OnSessionDone after its own handling of each session end.
 */
#include "link/serial_comms_wnd.h"

#include "link/segment_progress_bar_ctrl.h"
#include "platform/serial_port_posix.h"
#include "platform/services.h"

// The connection that tells its window when a session ends.
class CSerialCommsWnd::ReportingConnection final : public CLoggerConnection {
public:
    ReportingConnection(CSerialCommsWnd& wnd, std::uint8_t linkKind, std::unique_ptr<vt::ISerialPort> port)
        : CLoggerConnection(linkKind, wnd, std::move(port)), wnd_(wnd) {}
    int OnSessionDone() override {
        const int r = CLoggerConnection::OnSessionDone();
        wnd_.OnSessionDone();
        return r;
    }

private:
    CSerialCommsWnd& wnd_;
};

CSerialCommsWnd::CSerialCommsWnd(wxWindow* parent, int portIndex, std::uint8_t linkKind,
                                 std::unique_ptr<vt::ISerialPort> port, vt::IUiServices* ui)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(1, 1)),
      ticks_(portIndex, *this, ui ? *ui : vt::Ui(), this),
      timer_(this, ticks_.TimerId()) {
    Hide();
    if (!port) port = std::make_unique<vt::PosixSerialPort>();
    connection_ = std::make_unique<ReportingConnection>(*this, linkKind, std::move(port));
    connection_->SetEndPoster([this](std::function<void()> fn) { CallAfter(std::move(fn)); });
    Bind(wxEVT_TIMER, &CSerialCommsWnd::OnTimer, this);
}

CSerialCommsWnd::~CSerialCommsWnd() {
    // The timer stops first so that no tick reaches a connection that is being destroyed.
    timer_.Stop();
    connection_.reset();
}

bool CSerialCommsWnd::Start(int, int ms) {
    return timer_.Start(ms);
}

void CSerialCommsWnd::Stop(int) {
    timer_.Stop();
}

void CSerialCommsWnd::OnTimer(wxTimerEvent& event) {
    // Timer events that the tick host does not claim are skipped so that other handlers get them.
    if (!ticks_.IsTick(event.GetId())) {
        event.Skip();
        return;
    }
    connection_->OnTick();
}

void CSerialCommsWnd::BeginProgress(int units) {
    if (bar_) bar_->Reset(units, nullptr);
}

void CSerialCommsWnd::StepProgress(int colour) {
    if (bar_) bar_->StepSegment(colour, nullptr);
}

void CSerialCommsWnd::ExtendProgress(int units) {
    if (bar_) bar_->Extend(units);
}

int CSerialCommsWnd::GetProgressPos() {
    // Without a bar, the position and the range both read as 1.
    return bar_ ? bar_->Model().Done() : 1;
}

int CSerialCommsWnd::GetProgressRange() {
    return bar_ ? bar_->Model().Count() : 1;
}

void CSerialCommsWnd::FillProgress(int colour, int upTo) {
    if (bar_) bar_->FillSegments(colour, upTo, false, nullptr);
}
