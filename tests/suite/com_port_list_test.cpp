#include "suite/com_port_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A working folder with a "ports" folder and a fake sysfs tree beside it.
class FakeSystem {
public:
    FakeSystem() {
        root_ = fs::temp_directory_path() /
                ("vt_ports_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "work" / "ports");
        fs::create_directories(sys() / "class" / "tty");
    }
    ~FakeSystem() { fs::remove_all(root_); }

    fs::path sys() const { return root_ / "sys"; }
    ComPortSources Sources() const { return {(root_ / "work").string(), sys().string()}; }

    void Attribute(const fs::path& dir, const std::string& name, const std::string& value) {
        fs::create_directories(dir);
        std::ofstream(dir / name) << value << "\n";
    }
    // A tty class entry whose "device" link points at `device` (relative to the sysfs root).
    fs::path Tty(const std::string& name, const std::string& device) {
        fs::path devDir = sys() / device;
        fs::path classDir = devDir / "tty" / name;
        fs::create_directories(classDir);
        fs::create_symlink(fs::relative(devDir, classDir), classDir / "device");
        fs::create_symlink(fs::relative(classDir, sys() / "class" / "tty"), sys() / "class" / "tty" / name);
        return classDir;
    }
    // A USB device with one interface; the tty hangs below the interface.
    void UsbTty(const std::string& name, const std::string& usb, const std::string& product,
                const std::string& ifClass, const std::string& ifSubClass, const std::string& ifProtocol) {
        fs::path dev = sys() / "devices/pci0000:00/usb1" / usb;
        Attribute(dev, "idVendor", "0403");
        Attribute(dev, "idProduct", "6001");
        if (!product.empty()) Attribute(dev, "product", product);
        fs::path intf = dev / (usb + ":1.0");
        Attribute(intf, "bInterfaceClass", ifClass);
        Attribute(intf, "bInterfaceSubClass", ifSubClass);
        Attribute(intf, "bInterfaceProtocol", ifProtocol);
        Tty(name, fs::relative(intf, sys()).string());
    }
    void Uart(const std::string& name, int type) {
        fs::path classDir = Tty(name, "devices/platform/serial8250/" + name);
        Attribute(classDir, "type", std::to_string(type));
    }
    void Link(int port, const std::string& target) {
        fs::create_symlink(target, root_ / "work" / "ports" / ("com" + std::to_string(port)));
    }

private:
    static inline int counter_ = 0;
    fs::path root_;
};

std::vector<std::string> Labels(const CComPortList& list) {
    int count = 0;
    const std::string* labels = list.GetLabels(&count);
    return {labels, labels + count};
}

TEST(ComPortList, LabelsEachPortFromItsOwnDevice) {
    FakeSystem sys;
    sys.Uart("ttyS0", 4);  // COM1: a 16550A answers
    sys.Uart("ttyS1", 0);  // COM2: registered, but no UART there
    sys.UsbTty("ttyUSB0", "1-1", "KEVTAR Interface", "ff", "00", "00");
    sys.UsbTty("ttyACM0", "1-2", "USB Fax Modem", "02", "02", "01");
    sys.UsbTty("ttyACM1", "1-3", "Data Logger CDC", "02", "02", "00");
    sys.Link(3, "/dev/ttyUSB0");
    sys.Link(4, "/dev/ttyACM0");
    sys.Link(5, "/dev/ttyACM1");
    sys.Link(6, "/dev/ttyUSB9");  // no such device

    CComPortList list(32, sys.Sources());
    EXPECT_EQ(list.Status(), CComPortList::kStatusOk);
    std::vector<std::string> labels = Labels(list);
    ASSERT_EQ(labels.size(), 32u);
    EXPECT_EQ(labels[0], "COM1: Serial port 16550A");
    EXPECT_EQ(labels[1], "COM2");
    EXPECT_EQ(labels[2], "COM3: KEVTAR Interface");
    EXPECT_EQ(labels[3], "COM4: USB Fax Modem (COM4)");  // the modem form
    EXPECT_EQ(labels[4], "COM5: Data Logger CDC");       // no AT command set: not a modem
    EXPECT_EQ(labels[5], "COM6");
    EXPECT_EQ(labels[31], "COM32");
}

TEST(ComPortList, AnotherPortsDeviceNeverLabelsAPort) {
    FakeSystem sys;
    sys.UsbTty("ttyUSB0", "1-1", "Adapter on COM12", "ff", "00", "00");
    sys.Link(12, "/dev/ttyUSB0");

    CComPortList list(32, sys.Sources());
    std::vector<std::string> labels = Labels(list);
    EXPECT_EQ(labels[0], "COM1");
    EXPECT_EQ(labels[11], "COM12: Adapter on COM12");
}

TEST(ComPortList, AUsbDeviceWithoutProductTextIsStillNamed) {
    FakeSystem sys;
    sys.UsbTty("ttyUSB0", "1-1", "", "ff", "00", "00");
    sys.Link(2, "/dev/ttyUSB0");
    std::string label = Labels(CComPortList(2, sys.Sources()))[1];
    // The udev hardware database may know the ids; without it the ids themselves stand.
    EXPECT_EQ(label.rfind("COM2: ", 0), 0u) << label;
    EXPECT_GT(label.size(), std::string("COM2: ").size());
}

TEST(ComPortList, WithoutADeviceDatabaseEveryLabelIsPlain) {
    FakeSystem sys;
    ComPortSources sources = sys.Sources();
    sources.sysfsRoot += "/missing";
    CComPortList list(3, sources);
    EXPECT_EQ(list.Status(), CComPortList::kStatusNoDeviceDatabase);
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"COM1", "COM2", "COM3"}));

    EXPECT_TRUE(Labels(CComPortList(0, sys.Sources())).empty());
}

TEST(ComPortList, APseudoTerminalLinkedAsCom3IsNamed) {
    FakeSystem sys;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::string slave = ::ptsname(master);
    sys.Link(3, slave);

    EXPECT_EQ(CComPortList::DevicePath(3, sys.Sources().workingFolder), slave);
    EXPECT_EQ(CComPortList::DevicePath(1, sys.Sources().workingFolder), "/dev/ttyS0");
    std::vector<std::string> labels = Labels(CComPortList(4, sys.Sources()));
    EXPECT_EQ(labels[2], "COM3: Pseudo-terminal " + slave);
    EXPECT_EQ(labels[3], "COM4");
    ::close(master);
}

TEST(ComPortList, RelativeLinksAreResolvedFromThePortsFolder) {
    FakeSystem sys;
    std::string work = sys.Sources().workingFolder;
    sys.Link(7, "../dev/ttyUSB3");
    EXPECT_EQ(CComPortList::DevicePath(7, work), work + "/ports/../dev/ttyUSB3");
    EXPECT_EQ(CComPortList::DevicePath(8, work), "/dev/ttyS7");
}

}  // namespace
