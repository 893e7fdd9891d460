// A fake sysfs tree and a working folder with a "ports" folder of links, in a temporary
// folder, for the tests of the COM-port labels.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "suite/com_port_list.h"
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
    vt_test::ScratchFolder scratch_;
    fs::path root_;
};

}  // namespace porttest
