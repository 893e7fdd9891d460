// The serial devices present, and a COM number given to one of them: on a fake sysfs and dev
// tree (USB adapters with their udev names, built-in ports with and without a UART, a virtual
// terminal) and on a real pseudo-terminal named in a folder of links, which the real port then
// opens through its new COM number.
#include "suite/serial_device_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/serial_port_posix.h"
#include "suite/com_port_list.h"
#include "suite/fake_sysfs.h"
#include "suite/scoped_env.h"

namespace {

using porttest::FakeSystem;
namespace fs = std::filesystem;

// Index 0 is COM1, so a count of 5 yields the labels of COM1 to COM5.
std::vector<std::string> ListLabels(const CComPortList& list, int count) {
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) labels.push_back(list.ListLabel(i));
    return labels;
}

// Two USB adapters of one kind told apart by their serial numbers, a modem, a built-in port
// with a UART and one without, and a virtual terminal.
struct Office : FakeSystem {
    // Six nodes under the fake dev tree, but only the USB adapters and ttyS0 should come out as
    // devices. ttyS1 is given 0, and tty1 has a class folder with no device behind it.
    Office() {
        UsbTty("ttyUSB0", "1-1", "FT232R USB UART", "ff", "00", "00", "FTDI", "A50285BI");
        UsbTty("ttyUSB1", "1-2", "FT232R USB UART", "ff", "00", "00", "FTDI", "B7731QX2");
        UsbTty("ttyACM0", "1-3", "USB Fax Modem", "02", "02", "01", "Conexant", "");
        Uart("ttyS0", 4);
        Uart("ttyS1", 0);
        fs::create_directories(sys() / "class/tty/tty1");  // a virtual terminal: no device
        for (const char* node : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "ttyS1", "tty1"}) Node(node);
        // The three by-id paths are the stable names that the tests compare with each device's
        // stablePath.
        first = ById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0").string();
        second = ById("usb-FTDI_FT232R_USB_UART_B7731QX2-if00-port0", "ttyUSB1").string();
        modem = ById("usb-Conexant_USB_Fax_Modem-if00", "ttyACM0").string();
    }
    std::string first, second, modem;
};

TEST(SerialDeviceList, ListsTheDevicesPresentByTheirStableNamesWithTheirUdevDescription) {
    Office office;
    CSerialDeviceList list(office.DeviceSources());
    const std::vector<SerialDevice>& devices = list.Scan();
    struct Row {
        std::string node, stable, description;
    };
    std::vector<Row> rows;
    for (const SerialDevice& d : devices)
        rows.push_back({fs::path(d.node).filename().string(), d.stablePath, d.Description()});
    const std::string dev = office.dev().string();
    // Four is the six nodes less ttyS1 and tty1.
    ASSERT_EQ(rows.size(), 4u) << "the port without a UART and the virtual terminal are no devices";
    // The rows come in node-name order: ttyACM0, ttyS0, ttyUSB0, ttyUSB1.
    EXPECT_EQ(rows[0].node, "ttyACM0");
    EXPECT_EQ(rows[0].stable, office.modem);
    EXPECT_EQ(rows[0].description, "Conexant USB Fax Modem");
    EXPECT_EQ(rows[1].node, "ttyS0");
    EXPECT_EQ(rows[1].stable, dev + "/ttyS0") << "a built-in port keeps its node as its name";
    EXPECT_EQ(rows[1].description, "Serial port 16550A");
    EXPECT_EQ(rows[2].node, "ttyUSB0");
    EXPECT_EQ(rows[2].stable, office.first);
    EXPECT_EQ(rows[2].description, "FTDI FT232R USB UART, serial number A50285BI");
    EXPECT_EQ(rows[3].stable, office.second);
    EXPECT_EQ(rows[3].description, "FTDI FT232R USB UART, serial number B7731QX2");
    // No COM link exists yet, so no device has a port number.
    for (const SerialDevice& d : devices) EXPECT_TRUE(d.ports.empty()) << d.node;
}

TEST(SerialDeviceList, AChosenDeviceBecomesItsPortsLinkAndKeepsItsNumberWhenPluggedInAgain) {
    Office office;
    CSerialDeviceList list(office.DeviceSources());
    // The link points at the stable by-id path, not at the kernel node, so it keeps reaching the
    // same adapter after renumbering.
    ASSERT_EQ(list.Link(3, office.second), CSerialDeviceList::LinkResult::Linked);
    EXPECT_EQ(fs::read_symlink(office.work() / "ports/com3").string(), office.second);
    EXPECT_EQ(list.LinkTarget(3), office.second);
    EXPECT_EQ(list.LinkTarget(4), "");

    // Returns {99} when no scanned device has that stable path. This tells a device that is absent
    // apart from one that is present with no ports (an empty list).
    const auto portsOf = [&](const std::string& stable) {
        for (const SerialDevice& d : list.Scan())
            if (d.stablePath == stable) return d.ports;
        return std::vector<int>{99};
    };
    EXPECT_EQ(portsOf(office.second), std::vector<int>{3});
    EXPECT_EQ(portsOf(office.first), std::vector<int>{});

    // COM3's label uses the product name alone, not the full description with the serial number.
    CComPortList labels(5, office.Sources());
    EXPECT_EQ(ListLabels(labels, 5),
              (std::vector<std::string>{"COM1: Serial port 16550A", "COM2 (no device)",
                                        "COM3: FT232R USB UART", "COM4 (no device)", "COM5 (no device)"}));

    // Plugged in the other way round, the kernel numbers swap; the stable name follows the
    // adapter, and COM3 with it.
    office.ById("usb-FTDI_FT232R_USB_UART_B7731QX2-if00-port0", "ttyUSB0");
    // Swapping the by-id targets stands in for replugging. The next Scan must pick up the new
    // node, while COM3 stays with the adapter named by the stable path.
    office.ById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB1");
    for (const SerialDevice& d : list.Scan()) {
        if (d.stablePath == office.second) {
            EXPECT_EQ(fs::path(d.node).filename(), "ttyUSB0");
        }
    }
    EXPECT_EQ(portsOf(office.second), std::vector<int>{3});

    // Unplugged, its link stays and reaches nothing.
    fs::remove(office.second);
    // With its by-id link gone the device drops out of the scan. The com3 link itself is left in
    // place, so LinkTarget still reports it.
    EXPECT_EQ(portsOf(office.second), std::vector<int>{99});
    EXPECT_EQ(CComPortList(3, office.Sources()).ListLabel(2), "COM3 (no device)");
    EXPECT_EQ(list.LinkTarget(3), office.second);
}

TEST(SerialDeviceList, LinkingReplacesALinkMakesTheFolderAndLeavesAFileThatIsNoLink) {
    Office office;
    // With the ports folder gone, Link has to make it before it can place com1.
    fs::remove_all(office.work() / "ports");
    CSerialDeviceList list(office.DeviceSources());
    ASSERT_EQ(list.Link(1, office.first), CSerialDeviceList::LinkResult::Linked);
    // Linking a number that is already linked replaces the link. The test also checks that no
    // com1.new is left behind afterwards.
    ASSERT_EQ(list.Link(1, office.modem), CSerialDeviceList::LinkResult::Linked);
    EXPECT_EQ(fs::read_symlink(office.work() / "ports/com1").string(), office.modem);
    EXPECT_FALSE(fs::exists(office.work() / "ports/com1.new"));

    std::ofstream(office.work() / "ports/com2") << "a file the user put there\n";
    // A regular file in the link's place is neither overwritten nor removed; Link reports NotALink
    // instead.
    EXPECT_EQ(list.Link(2, office.first), CSerialDeviceList::LinkResult::NotALink);
    EXPECT_FALSE(fs::is_symlink(office.work() / "ports/com2"));

    // A working folder that cannot take the link says why.
    std::string reason;
    SerialDeviceSources nowhere = office.DeviceSources();
    // Pointing the working folder at a regular file means no ports folder can be made under it.
    // Link then returns Failed and fills in the reason.
    nowhere.workingFolder = (office.work() / "ports/com2").string();  // a file, not a folder
    EXPECT_EQ(CSerialDeviceList(nowhere).Link(5, office.first, &reason),
              CSerialDeviceList::LinkResult::Failed);
    EXPECT_FALSE(reason.empty());
}

TEST(SerialDeviceList, APseudoTerminalNamedInALinkFolderIsListedLinkedAndOpenedThroughItsNumber) {
    FakeSystem office;
    // The slave side can only be opened after grantpt and unlockpt. The master is non-blocking.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    // The names folder lies beside the working folder, outside the fake sys and dev trees.
    const fs::path names = office.work().parent_path() / "names";
    fs::create_directories(names);
    fs::create_symlink(slave, names / "simulated-logger");

    // The variable lists folders separated by colons. A folder that does not exist comes first,
    // and the scan must still reach the second. ScopedEnv puts the variable back when the test
    // ends.
    envtest::ScopedEnv env(SerialDeviceSources::kLinkFoldersVariable,
                           ("/nonexistent:" + names.string()).c_str());
    SerialDeviceSources sources = SerialDeviceSources::System(office.work().string(), office.sys().string());
    // The fake dev tree holds no nodes here, so the pseudo-terminal reached through the names
    // folder is the only device.
    sources.devRoot = office.dev().string();
    CSerialDeviceList list(sources);
    ASSERT_EQ(list.Scan().size(), 1u);
    const SerialDevice device = list.Devices()[0];
    EXPECT_EQ(device.node, slave);
    EXPECT_EQ(device.stablePath, (names / "simulated-logger").string());
    EXPECT_TRUE(device.pseudoTerminal);
    EXPECT_EQ(device.Description(), "Pseudo-terminal");

    ASSERT_EQ(list.Link(2, device.stablePath), CSerialDeviceList::LinkResult::Linked);
    EXPECT_EQ(list.Scan()[0].ports, std::vector<int>{2});
    // For a pseudo-terminal the label also shows its node path.
    CComPortList labels(3, office.Sources());
    EXPECT_EQ(
        ListLabels(labels, 3),
        (std::vector<std::string>{"COM1 (no device)", "COM2: Pseudo-terminal " + slave, "COM3 (no device)"}));

    // The real port reaches the terminal as COM2.
    const fs::path saved = fs::current_path();
    // Open(1) means COM2 and finds the ports link from the working folder. The test enters the
    // work folder only around the call and restores it at once, before any assertion can return
    // early.
    fs::current_path(office.work());
    vt::PosixSerialPort port;
    const int opened = port.Open(1);
    fs::current_path(saved);
    ASSERT_EQ(opened, vt::kPortOpened);
    ASSERT_EQ(port.Configure({9600, vt::Parity::None, 8}), 0);
    ASSERT_EQ(::write(master, "AT\r", 3), 3);
    std::uint8_t got[8] = {};
    int n = 0;
    // The port may return fewer bytes than asked for, so reads add up into got until three bytes
    // arrive or 50 tries pass. Each read is limited to the space still free in the buffer.
    for (int i = 0; i < 50 && n < 3; ++i) n += port.Read(got + n, static_cast<int>(sizeof got) - n);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), static_cast<std::size_t>(n)), "AT\r");
    port.Close();
    ::close(master);
}

}  // namespace
