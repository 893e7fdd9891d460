/*
 * Tests CComPortList, which makes one label per COM number from 1 to a given count. It finds
 * devices through the sources FakeSystem builds: a sysfs tree of serial devices and a working
 * folder whose links tie a COM number to a device path. A port whose device is found is labelled
 * with what describes it: a UART type, a USB product text or a pseudo-terminal path. Any other
 * port keeps the bare COMn. DevicePath resolves a number to the port's link when one exists,
 * otherwise to /dev/ttyS with the number less one.
 */
#include "suite/com_port_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "suite/fake_sysfs.h"

namespace {

using porttest::FakeSystem;

// Copies the array GetLabels hands back, with the count it writes, into a vector. Tests can then
// index and compare labels even when the list was a temporary.
std::vector<std::string> Labels(const CComPortList& list) {
    int count = 0;
    const std::string* labels = list.GetLabels(&count);
    return {labels, labels + count};
}

// COM1 and COM2 need no link, because an unlinked COMn is /dev/ttyS(n-1). The two ACM devices
// differ only in the last UsbTty argument: 01 gives COM4 the modem form with the port name
// repeated, and 00 leaves COM5 plain. COM6 links to a device that does not exist and stays bare.
// Every number up to 32 still gets a label.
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

// The product text mentions COM12, yet COM1 stays bare. A label comes only from the device the
// port's own link leads to.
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
    // Together with the rfind at position 0, which tests the prefix, this asks only that some name
    // follows COM2.
    EXPECT_GT(label.size(), std::string("COM2: ").size());
}

TEST(ComPortList, WithoutADeviceDatabaseEveryLabelIsPlain) {
    FakeSystem sys;
    ComPortSources sources = sys.Sources();
    // Pointing the sysfs root at a folder that does not exist makes the device database missing.
    // Status reports it and every label is bare.
    sources.sysfsRoot += "/missing";
    CComPortList list(3, sources);
    EXPECT_EQ(list.Status(), CComPortList::kStatusNoDeviceDatabase);
    EXPECT_EQ(Labels(list), (std::vector<std::string>{"COM1", "COM2", "COM3"}));
    EXPECT_EQ(list.ListLabel(1), "COM2") << "without a look at the devices no port is called empty";

    // A count of zero gives no labels at all.
    EXPECT_TRUE(Labels(CComPortList(0, sys.Sources())).empty());
}

TEST(ComPortList, APseudoTerminalLinkedAsCom3IsNamed) {
    FakeSystem sys;
    // Uses a real pseudo-terminal. posix_openpt opens the master, grantpt and unlockpt make the
    // slave usable, and ptsname gives the slave's path, which is linked as COM3.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    std::string slave = ::ptsname(master);
    sys.Link(3, slave);

    EXPECT_EQ(CComPortList::DevicePath(3, sys.Sources().workingFolder), slave);
    EXPECT_EQ(CComPortList::DevicePath(1, sys.Sources().workingFolder), "/dev/ttyS0");
    // COM3 is labelled with the slave's path; COM4 has no link and stays bare.
    std::vector<std::string> labels = Labels(CComPortList(4, sys.Sources()));
    EXPECT_EQ(labels[2], "COM3: Pseudo-terminal " + slave);
    EXPECT_EQ(labels[3], "COM4");
    ::close(master);
}

TEST(ComPortList, RelativeLinksAreResolvedFromThePortsFolder) {
    FakeSystem sys;
    std::string work = sys.Sources().workingFolder;
    sys.Link(7, "../dev/ttyUSB3");
    // A relative link is joined to the ports folder as written, with the .. kept rather than
    // resolved. COM8 has no link and falls back to /dev/ttyS7.
    EXPECT_EQ(CComPortList::DevicePath(7, work), work + "/ports/../dev/ttyUSB3");
    EXPECT_EQ(CComPortList::DevicePath(8, work), "/dev/ttyS7");
}

}  // namespace
