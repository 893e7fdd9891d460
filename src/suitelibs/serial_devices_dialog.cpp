/*
 * Runs the serial-device dialog over a CSerialDeviceList. Refill scans the devices and rebuilds
 * both the device list and the COM combo. ShowChoice describes the chosen device and where the
 * chosen COM number's link points. LinkChosen points that number's link at the device's stable
 * path, then refills while keeping the choice. Device rows carry their index in the scan as item
 * data, and combo row i stands for COM number i + 1 throughout. changed_ turns true only on a
 * successful link and decides the end code, whichever button closes the dialog.
 */
#include "suitelibs/serial_devices_dialog.h"

#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/com_port_list.h"
#include "suite/word_table.h"

namespace {

// Pairs the caption and each labelled control with the word shown for it. The list's column
// headers are set in OnInitDialog instead.
constexpr vt::ControlWord kWords[] = {
    {vt::kDialogCaption, CSerialDevicesDlg::kCaptionWord},
    {CSerialDevicesDlg::kListLabel, 2611},
    {CSerialDevicesDlg::kPortLabel, 2615},
    {CSerialDevicesDlg::kLinkButton, 2616},
    {CSerialDevicesDlg::kLookAgain, 2617},
    {vt::kIdOk, 2618},
};

// The widths of the device, description and port columns, in the order OnInitDialog adds them.
constexpr int kDeviceColumnWidth = 110;
constexpr int kDescriptionColumnWidth = 300;
constexpr int kPortColumnWidth = 90;

std::string PortName(int portNumber) {
    return "COM" + std::to_string(portNumber);
}

// For example, {3, 5} gives "COM3, COM5", and an empty list gives an empty text.
std::string PortNames(const std::vector<int>& ports) {
    std::string text;
    for (int port : ports) text += (text.empty() ? "" : ", ") + PortName(port);
    return text;
}

}  // namespace

// sources_ is declared before list_, so it is copied from the parameter before list_ moves it
// away. Swapping the two members would leave sources_ holding a moved-from value.
CSerialDevicesDlg::CSerialDevicesDlg(SerialDeviceSources sources)
    : sources_(sources), list_(std::move(sources)) {}

std::span<const vt::ControlWord> CSerialDevicesDlg::ControlWords() const {
    return kWords;
}

bool CSerialDevicesDlg::OnInitDialog(vt::IDialogView& view) {
    const vt::ListColumn columns[] = {{WordText(kDeviceColumnWord), kDeviceColumnWidth},
                                      {WordText(kDescriptionColumnWord), kDescriptionColumnWidth},
                                      {WordText(kPortColumnWord), kPortColumnWidth}};
    view.SetColumns(kDeviceList, columns);
    // Nothing is kept yet, so the first device is selected, along with its first COM number or
    // else the first number that reaches nothing.
    Refill(view, {}, -1);
    return true;
}

void CSerialDevicesDlg::Refill(vt::IDialogView& view, const std::string& keepNode, int keepPort) {
    const std::vector<SerialDevice>& devices = list_.Scan();
    view.ClearItems(kDeviceList);
    // The first row is chosen unless a device's node matches keepNode. The value is -1 only when
    // no device is present.
    int chosen = devices.empty() ? -1 : 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const SerialDevice& d = devices[i];
        // The item data is the device's index in the scan, which ChosenDevice maps back.
        const int row = view.AddItem(kDeviceList, d.node, -1, static_cast<std::intptr_t>(i));
        view.SetItemColumnText(kDeviceList, row, 1, d.Description());
        view.SetItemColumnText(kDeviceList, row, 2, PortNames(d.ports));
        if (d.node == keepNode) chosen = row;
    }
    view.SetSelection(kDeviceList, chosen);

    // The COM list is built fresh on each refill, so the labels show the links as they stand now,
    // including one just made.
    const CComPortList ports(CSerialDeviceList::kPortCount,
                             ComPortSources{sources_.workingFolder, sources_.sysfsRoot});
    view.ClearItems(kPortCombo);
    int firstFree = -1;
    for (int index = 0; index < CSerialDeviceList::kPortCount; ++index) {
        view.AddItem(kPortCombo, ports.ListLabel(index), -1, index + 1);
        if (firstFree < 0 && !ports.ReachesDevice(index)) firstFree = index;
    }
    // A device that has a number shows it; else the first number that reaches nothing is offered.
    int port = keepPort;
    // Example: with keepPort -1 and a chosen device on COM3 and COM5, the index is 2. With no
    // device numbers, and COM1 and COM2 reaching devices but COM3 not, firstFree gives 2. If every
    // number reaches something, index 0 is used.
    if (port < 0 && chosen >= 0 && !devices[static_cast<std::size_t>(chosen)].ports.empty())
        port = devices[static_cast<std::size_t>(chosen)].ports.front() - 1;
    if (port < 0) port = firstFree < 0 ? 0 : firstFree;
    view.SetSelection(kPortCombo, port);
    ShowChoice(view);
}

const SerialDevice* CSerialDevicesDlg::ChosenDevice(const vt::IDialogView& view) const {
    const int row = view.GetSelection(kDeviceList);
    if (row < 0) return nullptr;
    const auto index = static_cast<std::size_t>(view.GetItemData(kDeviceList, row));
    // An index beyond the current scan, or no selection, gives null.
    return index < list_.Devices().size() ? &list_.Devices()[index] : nullptr;
}

void CSerialDevicesDlg::ShowChoice(vt::IDialogView& view) {
    const SerialDevice* device = ChosenDevice(view);
    // With no devices at all the info says so; with devices but none selected it is empty.
    if (list_.Devices().empty())
        view.SetText(kDeviceInfo, WordText(kNoDevicesWord));
    else
        view.SetText(kDeviceInfo,
                     device ? vt::CheckedFormat(WordText(kStableNameWord), {device->stablePath}) : "");

    const int portIndex = view.GetSelection(kPortCombo);
    // Link can be pressed only when both a device and a COM number are chosen.
    view.Enable(kLinkButton, device != nullptr && portIndex >= 0);
    if (portIndex < 0) return view.SetText(kPortInfo, "");
    const int port = portIndex + 1;
    const std::string target = list_.LinkTarget(port);
    // An empty target means the port has no link, and the text names the device the number uses by
    // default.
    if (target.empty())
        return view.SetText(kPortInfo,
                            vt::CheckedFormat(WordText(kPortUnlinkedWord),
                                              {PortName(port), CSerialDeviceList::DefaultDevice(port)}));
    const std::string reached = CComPortList::DevicePath(port, sources_.workingFolder);
    // The port counts as present when the path it reaches has a description, so the text says
    // whether the link leads to a device or nowhere.
    const bool present = !CComPortList::DescribeDevice(reached, sources_.sysfsRoot).text.empty();
    view.SetText(kPortInfo, vt::CheckedFormat(WordText(present ? kPortLeadsWord : kPortLeadsNowhereWord),
                                              {PortName(port), target}));
}

void CSerialDevicesDlg::LinkChosen(vt::IDialogView& view) {
    const SerialDevice* device = ChosenDevice(view);
    const int portIndex = view.GetSelection(kPortCombo);
    if (!device || portIndex < 0) return;
    const int port = portIndex + 1;
    // The node and stable path are copied because device points into the list that the Refill
    // below rescans.
    const std::string node = device->node;
    const std::string target = device->stablePath;
    std::string reason;
    switch (list_.Link(port, target, &reason)) {
        case CSerialDeviceList::LinkResult::Linked: changed_ = true; break;
        // This case has no reason from Link, so it makes one naming the port's link path, then
        // shows the same error box as Failed.
        case CSerialDeviceList::LinkResult::NotALink:
            reason = vt::CheckedFormat(WordText(kNotALinkWord), {"ports/com" + std::to_string(port)});
            [[fallthrough]];
        case CSerialDeviceList::LinkResult::Failed:
            vt::Ui().MessageBox(
                view.Owner(), vt::CheckedFormat(WordText(kLinkFailedWord), {PortName(port), target, reason}),
                WordText(kCaptionWord), vt::BoxIcon::Error, vt::BoxButtons::Ok);
            break;
    }
    // Refill runs whatever the outcome, keeping the device by node and the COM number by index.
    Refill(view, node, portIndex);
}

void CSerialDevicesDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    // A device with no COM number leaves the combo as it is.
    if (control == kDeviceList && event == vt::ControlEvent::SelectionChanged) {
        // A device that has a number shows it.
        if (const SerialDevice* device = ChosenDevice(view); device && !device->ports.empty())
            view.SetSelection(kPortCombo, device->ports.front() - 1);
        ShowChoice(view);
    } else if (control == kPortCombo && event == vt::ControlEvent::SelectionChanged) {
        ShowChoice(view);
    } else if (control == kLinkButton && event == vt::ControlEvent::Clicked) {
        LinkChosen(view);
    } else if (control == kLookAgain && event == vt::ControlEvent::Clicked) {
        const SerialDevice* device = ChosenDevice(view);
        // Look again keeps the chosen device by its node and the current COM index; with no
        // selection it keeps neither.
        Refill(view, device ? device->node : std::string(), view.GetSelection(kPortCombo));
    }
}

// Links take effect when Link is clicked, so the end code reports whether any was made rather than
// which button closed the dialog.
void CSerialDevicesDlg::OnOK(vt::IDialogView& view) {
    view.EndDialog(changed_ ? vt::kIdOk : vt::kIdCancel);
}

// Cancel cannot undo a link already made, so it ends the dialog just as OK does.
void CSerialDevicesDlg::OnCancel(vt::IDialogView& view) {
    OnOK(view);
}
