// A fake sysfs tree and a working folder with a "ports" folder of links, in a temporary
// folder, for the tests of the COM-port labels.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "suite/com_port_list.h"
#include "suite/serial_device_list.h"
#include "support/scratch_folder.h"

namespace porttest {

namespace fs = std::filesystem;

// A working folder with a "ports" folder and a fake sysfs tree beside it.
class FakeSystem {
public:
    FakeSystem() : root_(scratch_.Path()) {
        fs::create_directories(root_ / "work" / "ports");
        fs::create_directories(sys() / "class" / "tty");
    }

    fs::path sys() const { return root_ / "sys"; }
    fs::path dev() const { return root_ / "dev"; }
    fs::path work() const { return root_ / "work"; }
    ComPortSources Sources() const { return {(root_ / "work").string(), sys().string()}; }
    SerialDeviceSources DeviceSources() const {
        return {work().string(), sys().string(), dev().string(), {}};
    }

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
                const std::string& ifClass, const std::string& ifSubClass, const std::string& ifProtocol,
                const std::string& manufacturer = {}, const std::string& serial = {}) {
        fs::path dev = sys() / "devices/pci0000:00/usb1" / usb;
        Attribute(dev, "idVendor", "0403");
        Attribute(dev, "idProduct", "6001");
        if (!product.empty()) Attribute(dev, "product", product);
        if (!manufacturer.empty()) Attribute(dev, "manufacturer", manufacturer);
        if (!serial.empty()) Attribute(dev, "serial", serial);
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
    // A device node in the fake dev folder (a plain file stands for it).
    fs::path Node(const std::string& name) {
        fs::create_directories((dev() / name).parent_path());
        std::ofstream(dev() / name).put('\n');
        return dev() / name;
    }
    // A stable name in the fake dev/serial/by-id, as udev makes it (relative to the node).
    fs::path ById(const std::string& linkName, const std::string& node) {
        fs::create_directories(dev() / "serial/by-id");
        fs::path link = dev() / "serial/by-id" / linkName;
        fs::remove(link);
        fs::create_symlink("../../" + node, link);
        return link;
    }
    void Link(int port, const std::string& target) {
        fs::create_symlink(target, root_ / "work" / "ports" / ("com" + std::to_string(port)));
    }

private:
    vt_test::ScratchFolder scratch_;
    fs::path root_;
};

}  // namespace porttest
