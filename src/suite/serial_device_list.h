// The serial devices present now, for the choice of a COM number: each with its kernel device,
// the stable path that names it whatever order the devices were plugged in (its link in
// /dev/serial/by-id, where udev made one), its description from sysfs and the udev hardware
// database (vendor, model, USB serial number), and the COM numbers whose link reaches it now.
// Giving a device a COM number makes the link "ports/comN" of the working folder point at its
// stable path: the links stay the one place where the mapping lives.
#pragma once

#include <string>
#include <vector>

struct SerialDeviceSources {
    std::string workingFolder;       // holds the "ports" folder of links
    std::string sysfsRoot = "/sys";  // a fake tree in tests
    std::string devRoot = "/dev";    // its "serial/by-id" folder is scanned
    // Further folders of links to devices, scanned as serial/by-id is (tests and set-ups that
    // name pseudo-terminals, say).
    std::vector<std::string> linkFolders;

    // The real system's folders, with the folders that the environment variable
    // kLinkFoldersVariable names (separated by ':').
    static SerialDeviceSources System(std::string workingFolder, std::string sysfsRoot = "/sys");
    static constexpr const char* kLinkFoldersVariable = "VANTREL_SERIAL_LINKS";
};

struct SerialDevice {
    std::string node;        // the device itself ("/dev/ttyUSB0")
    std::string stablePath;  // what a port's link points at
    std::string vendor;
    std::string model;
    std::string serialNumber;
    bool pseudoTerminal = false;
    std::vector<int> ports;  // COM numbers whose link reaches the device now

    // One line for a list: vendor and model, or the kind of device, with the serial number.
    std::string Description() const;
};

class CSerialDeviceList {
public:
    static constexpr int kPortCount = 32;

    explicit CSerialDeviceList(SerialDeviceSources sources) : sources_(std::move(sources)) {}

    // Looks at the system again; answers the devices present, in the order of their nodes.
    const std::vector<SerialDevice>& Scan();
    const std::vector<SerialDevice>& Devices() const { return devices_; }

    // Results of Link.
    enum class LinkResult { Linked, NotALink, Failed };
    // Makes "ports/com<portNumber>" point at `target` (replacing the link that was there, in
    // one step); creates the ports folder when missing. A file there that is not a link is left
    // as it is (NotALink). On Failed, `*reason` holds the system's text.
    LinkResult Link(int portNumber, const std::string& target, std::string* reason = nullptr) const;

    // Where port `portNumber`'s link points (its text, resolved against the ports folder), or
    // empty when the port has no link.
    std::string LinkTarget(int portNumber) const;
    // The device the port reaches without a link of its own ("/dev/ttyS<n-1>").
    static std::string DefaultDevice(int portNumber);

private:
    SerialDeviceSources sources_;
    std::vector<SerialDevice> devices_;
};
