// Labels of the serial ports: "COM%d", or "COM%d: <device>" when the system knows the device
// behind the port. COM n is the device that the link "ports/comN" of the working folder points
// to, else /dev/ttyS(n-1); its description comes from sysfs and the udev hardware database.
#pragma once

#include <string>
#include <vector>

struct ComPortSources {
    std::string workingFolder;       // holds the "ports" folder of links
    std::string sysfsRoot = "/sys";  // a fake tree in tests
};

class CComPortList {
public:
    static constexpr int kMaxBuilds = 5;
    // Status of the last query.
    static constexpr int kStatusOk = 0;
    static constexpr int kStatusNoDeviceDatabase = -4;  // the sysfs tree cannot be read

    // Builds labels for `count` ports (none when count is 0 or less), repeating the build while
    // the query fails, at most kMaxBuilds builds. The first form uses the current folder and
    // the real sysfs.
    explicit CComPortList(int count);
    CComPortList(int count, ComPortSources sources);
    virtual ~CComPortList();
    CComPortList(const CComPortList&) = delete;
    CComPortList& operator=(const CComPortList&) = delete;

    // Plain labels for ports 1 to count, then the query; answers the labels.
    const std::string* Build(int count);
    // Replaces each plain label by the description of the device behind its own port.
    int QueryWmi(std::vector<std::string>& labels, int count);
    // The labels (the list keeps them) and their count.
    const std::string* GetLabels(int* count) const;
    // Whether the last query found a device behind port index `portIndex` (0 = COM1); false
    // when the query could not look (ListLabel then keeps the plain label).
    bool ReachesDevice(int portIndex) const;
    // The label as a list of ports shows it: the label of a port that reaches a device, else
    // the label with word kNoDeviceWord ("COM4 (no device)").
    std::string ListLabel(int portIndex) const;
    static constexpr int kNoDeviceWord = 2600;
    void Clear();
    int Status() const { return status_; }

    // The device path behind port number `portNumber` (1 = COM1) of a working folder.
    static std::string DevicePath(int portNumber, const std::string& workingFolder);
    // What the system knows of the device at a path: its text (empty when it knows no device
    // there) and whether it is a modem, which the label names in the modem form.
    struct Device {
        std::string text;
        bool modem = false;
        bool pseudoTerminal = false;
        // As udev names a USB device (its own strings, else the hardware database); the kind of
        // port for others.
        std::string vendor;
        std::string model;
        std::string serialNumber;
    };
    static Device DescribeDevice(const std::string& devicePath, const std::string& sysfsRoot);

private:
    ComPortSources sources_;
    std::vector<std::string> labels_;
    std::vector<bool> reaches_;
    int status_ = kStatusOk;
};
