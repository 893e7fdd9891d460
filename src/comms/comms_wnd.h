// The exchange dialog's hidden link window: the link window of the port that reports the end
// of every request, the time remaining and a change of speed to the exchange dialog.
#pragma once

#include <memory>

#include "link/serial_comms_wnd.h"

class CCommsDlg;

class CCommsWnd final : public CSerialCommsWnd {
public:
    // A hidden child of `parent` named "Comms"; a null port means the real serial port.
    CCommsWnd(wxWindow* parent, CCommsDlg& dialog, int portIndex, std::uint8_t linkKind,
              CSegmentProgressBar* bar, std::unique_ptr<vt::ISerialPort> port = nullptr);

    void ShowTimeRemaining(int seconds) override;
    void OnBaudRateChanged(int baud) override;
    void OnSessionDone() override;

private:
    CCommsDlg& dialog_;
};
