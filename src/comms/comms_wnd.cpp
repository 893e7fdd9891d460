/*
 * CCommsWnd passes the link window's notices (time remaining, speed change, end of request)
 * unchanged to its dialog. It holds that dialog by reference, so the dialog must outlive the
 * window.
 */
#include "comms/comms_wnd.h"

#include "comms/comms_dialog.h"

CCommsWnd::CCommsWnd(wxWindow* parent, CCommsDlg& dialog, int portIndex, std::uint8_t linkKind,
                     CSegmentProgressBar* bar, std::unique_ptr<vt::ISerialPort> port)
    : CSerialCommsWnd(parent, portIndex, linkKind, std::move(port)), dialog_(dialog) {
    SetName("Comms");
    SetProgressBar(bar);
}

void CCommsWnd::ShowTimeRemaining(int seconds) {
    dialog_.OnTimeRemaining(seconds);
}

void CCommsWnd::OnBaudRateChanged(int baud) {
    dialog_.OnBaudRateChanged(baud);
}

void CCommsWnd::OnSessionDone() {
    dialog_.OnSessionDone();
}
