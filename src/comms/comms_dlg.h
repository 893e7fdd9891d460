// The exchange dialog on screen: the generic dialog view over template 192 with the link
// window, the progress bar in place of its placeholder and the animation.
#pragma once

#include <wx/window.h>

#include <functional>
#include <memory>

#include "comms/comms_dialog.h"
#include "platform/serial_port.h"

class CCommsWnd;

class CCommsWindowsWx final : public ICommsWindows {
public:
    // Makes the serial port of each link (tests put a port of their own here); none: the real one.
    using PortFactory = std::function<std::unique_ptr<vt::ISerialPort>()>;
    explicit CCommsWindowsWx(PortFactory ports = {}) : ports_(std::move(ports)) {}

    std::unique_ptr<IExchangeLink> CreateLink(vt::IDialogView& view, CCommsDlg& dialog, int portIndex,
                                              std::uint8_t linkKind, vt::ControlRect barRect) override;
    void PlayAnimation(vt::IDialogView& view, bool play) override;

private:
    PortFactory ports_;
};

// Runs an exchange dialog modally over `parent` and answers its result (IDOK 1, IDCANCEL 2),
// or -1 when its template is missing. The exchange lets go of the line before the window goes.
int RunCommsDialogWx(wxWindow* parent, CCommsDlg& dialog);
