#include "link/serial_comms_wnd.h"

#include "link/segment_progress_bar_ctrl.h"
#include "platform/serial_port_posix.h"
#include "platform/services.h"

CSerialCommsWnd::CSerialCommsWnd(wxWindow* parent, int portIndex, std::uint8_t linkKind,
                                 std::unique_ptr<vt::ISerialPort> port, vt::IUiServices* ui)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(1, 1)),
      ticks_(portIndex, *this, ui ? *ui : vt::Ui(), this),
      timer_(this, ticks_.TimerId()) {
    Hide();
    if (!port) port = std::make_unique<vt::PosixSerialPort>();
    connection_ = std::make_unique<CLoggerConnection>(linkKind, *this, std::move(port));
    connection_->SetEndPoster([this](std::function<void()> fn) { CallAfter(std::move(fn)); });
    Bind(wxEVT_TIMER, &CSerialCommsWnd::OnTimer, this);
}

CSerialCommsWnd::~CSerialCommsWnd() {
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

int CSerialCommsWnd::GetProgressPos() {
    return bar_ ? bar_->Model().Done() : 1;
}

int CSerialCommsWnd::GetProgressRange() {
    return bar_ ? bar_->Model().Count() : 1;
}

void CSerialCommsWnd::FillProgress(int colour, int upTo) {
    if (bar_) bar_->FillSegments(colour, upTo, false, nullptr);
}
