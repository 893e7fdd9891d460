// The serial devices of the configuration library: the devices present now, each with its
// description and the COM numbers that reach it; the user chooses a device and a COM number and
// the port's link in the working folder then points at the device's stable path. The COM list
// says which numbers reach a device now and which reach none.
#pragma once

#include <span>
#include <string>

#include "suite/dialog_logic.h"
#include "suite/serial_device_list.h"

class CSerialDevicesDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kListLabel = 2501,
        kDeviceList = 2502,
        kDeviceInfo = 2503,
        kPortLabel = 2504,
        kPortCombo = 2505,
        kLinkButton = 2506,
        kLookAgain = 2507,
        kPortInfo = 2508,
    };
    static constexpr int kCaptionWord = 2610;
    static constexpr int kDeviceColumnWord = 2612;
    static constexpr int kDescriptionColumnWord = 2613;
    static constexpr int kPortColumnWord = 2614;
    static constexpr int kPortLeadsWord = 2619;
    static constexpr int kPortLeadsNowhereWord = 2620;
    static constexpr int kPortUnlinkedWord = 2621;
    static constexpr int kNoDevicesWord = 2622;
    static constexpr int kStableNameWord = 2623;
    static constexpr int kLinkFailedWord = 2624;
    static constexpr int kNotALinkWord = 2625;

    explicit CSerialDevicesDlg(SerialDeviceSources sources);

    const char* TemplateName() const override { return "suitelib_serial_devices"; }
    std::span<const vt::ControlWord> ControlWords() const override;

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCancel(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    // Whether a port's link was changed while the dialog ran.
    bool LinksChanged() const { return changed_; }

private:
    // Looks at the devices and the ports again, keeping the chosen port and device.
    void Refill(vt::IDialogView& view, const std::string& keepNode, int keepPort);
    void ShowChoice(vt::IDialogView& view);
    void LinkChosen(vt::IDialogView& view);
    const SerialDevice* ChosenDevice(const vt::IDialogView& view) const;

    SerialDeviceSources sources_;
    CSerialDeviceList list_;
    bool changed_ = false;
};
