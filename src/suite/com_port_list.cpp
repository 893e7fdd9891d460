/*
 * Builds the "COMn" labels for ports 1..count and learns, per port, whether a device answers
 * there. Each port number maps to a device path (a ports/comN entry of the working folder, else
 * /dev/ttyS(n-1)), which DescribeDevice turns into a text by reading sysfs under the configured
 * root: pseudo-terminals by major number, USB devices by their attributes or the udev hardware
 * database, UARTs by the 8250 "type" attribute. A device with a text marks its port as reached and
 * extends its label; ListLabel marks the other ports through a word-table format.
 */
#include "suite/com_port_list.h"

#include <libudev.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "platform/path.h"
#include "suite/checked_format.h"
#include "suite/word_table.h"

namespace {

// Device texts are kept to this many characters.
constexpr std::size_t kMaxDeviceText = 254;

// Major numbers of Unix98 pseudo-terminal slaves.
constexpr unsigned kPtySlaveMajorFirst = 136;
// Inclusive range, checked against the major number of a character device.
constexpr unsigned kPtySlaveMajorLast = 143;

// UART kinds of the 8250 driver's "type" attribute; 0 means no UART answers at that port.
constexpr std::array<std::string_view, 14> kUartNames = {
    "",        "8250",  "16450",    "16550",  "16550A", "Cirrus", "16650",
    "16650V2", "16750", "Startech", "16C950", "16654",  "16850",  "RSA",
};

// Strips blanks, tabs and line ends at the end but only blanks and tabs at the start; "  4\r"
// gives "4", and all-blank text gives "".
std::string Trim(std::string s) {
    std::size_t end = s.find_last_not_of(" \t\r\n");
    s.erase(end == std::string::npos ? 0 : end + 1);
    std::size_t begin = s.find_first_not_of(" \t");
    return begin == std::string::npos ? std::string{} : s.substr(begin);
}

// One sysfs attribute, trimmed; empty when missing.
std::string Attribute(const std::string& dir, std::string_view name) {
    std::ifstream in(vt::path::Join(dir, name));
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    return Trim(line);
}

// Empty when the path cannot be resolved, which callers take as "no device".
std::string RealPath(const std::string& p) {
    char buf[PATH_MAX];
    return ::realpath(p.c_str(), buf) ? std::string(buf) : std::string{};
}

// The path must lie strictly inside root with a '/' after it: under "/sys", "/sys/class" passes
// while "/sys" and "/sysfs" fail.
bool IsPrefixFolder(const std::string& root, const std::string& p) {
    return p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/';
}

// The nearest folder from `dir` upwards (inside `root`) that holds the attribute `marker`.
std::string AncestorWith(std::string dir, const std::string& root, std::string_view marker) {
    // Climbs one folder at a time and stops on reaching root itself, so root's own attributes are
    // never consulted.
    while (IsPrefixFolder(root, dir)) {
        if (vt::path::Exists(vt::path::Join(dir, marker))) return dir;
        dir = vt::path::Folder(dir);
    }
    return {};
}

// The vendor and model names that the udev hardware database gives a USB vendor and product id.
struct DatabaseNames {
    std::string vendor;
    std::string model;
};
DatabaseNames HardwareDatabaseNames(const std::string& vendor, const std::string& product) {
    DatabaseNames names;
    // Both names stay empty when udev or its hardware database cannot be opened.
    udev* context = udev_new();
    if (!context) return names;
    if (udev_hwdb* hwdb = udev_hwdb_new(context)) {
        // Builds a pattern such as "usb:vXXXXpYYYY*" from the ids exactly as sysfs wrote them.
        std::string modalias = "usb:v" + vendor + "p" + product + "*";
        udev_list_entry* entry = udev_hwdb_get_properties_list_entry(hwdb, modalias.c_str(), 0);
        for (; entry; entry = udev_list_entry_get_next(entry)) {
            const std::string_view name = udev_list_entry_get_name(entry);
            if (name == "ID_MODEL_FROM_DATABASE") names.model = udev_list_entry_get_value(entry);
            if (name == "ID_VENDOR_FROM_DATABASE") names.vendor = udev_list_entry_get_value(entry);
        }
        // Releases the database and then the context, in the reverse order of their creation.
        udev_hwdb_unref(hwdb);
    }
    udev_unref(context);
    return names;
}

// A USB device as udev names it: vendor and model from the device's own strings, else from the
// hardware database, and its serial number. The text is its product string, else the database's
// model name, else its ids.
CComPortList::Device UsbDevice(const std::string& usbDevice) {
    CComPortList::Device d;
    d.vendor = Attribute(usbDevice, "manufacturer");
    d.model = Attribute(usbDevice, "product");
    d.serialNumber = Attribute(usbDevice, "serial");
    d.text = d.model;
    // The database is consulted only when a device string is missing. The text falls back from
    // product string to database model to the ids; the model then falls back to the text, so
    // neither ends empty.
    if (d.vendor.empty() || d.model.empty()) {
        const std::string vendorId = Attribute(usbDevice, "idVendor");
        const std::string productId = Attribute(usbDevice, "idProduct");
        DatabaseNames names = HardwareDatabaseNames(vendorId, productId);
        if (d.vendor.empty()) d.vendor = names.vendor;
        if (d.model.empty()) d.model = names.model;
        if (d.text.empty()) d.text = names.model;
        if (d.text.empty()) d.text = "USB serial device " + vendorId + ":" + productId;
        if (d.model.empty()) d.model = d.text;
    }
    return d;
}

bool IsAtModemInterface(const std::string& interfaceDir) {
    // Class 02, subclass 02 and protocol 01 must all match; an empty folder (no interface found)
    // is never a modem.
    return !interfaceDir.empty() && Attribute(interfaceDir, "bInterfaceClass") == "02" &&
           Attribute(interfaceDir, "bInterfaceSubClass") == "02" &&
           Attribute(interfaceDir, "bInterfaceProtocol") == "01";
}

// The name of a device path in /sys/class/tty: the path under /dev with '/' written as '!'.
std::string ClassName(const std::string& devicePath) {
    // "/dev/ttyUSB0" gives "ttyUSB0" and "/dev/serial/by-id/x" gives "serial!by-id!x"; a path
    // outside /dev keeps only its file name.
    std::string name =
        devicePath.rfind("/dev/", 0) == 0 ? devicePath.substr(5) : vt::path::FileName(devicePath);
    for (char& c : name)
        if (c == '/') c = '!';
    return name;
}

std::string Cut(std::string s) {
    if (s.size() > kMaxDeviceText) s.resize(kMaxDeviceText);
    return s;
}

}  // namespace

CComPortList::CComPortList(int count) : CComPortList(count, ComPortSources{vt::path::CurrentFolder()}) {}

// A count of zero or less leaves the list empty; otherwise the build repeats, at most kMaxBuilds
// times, until its status is kStatusOk.
CComPortList::CComPortList(int count, ComPortSources sources) : sources_(std::move(sources)) {
    if (count <= 0) return;
    for (int build = 0; build < kMaxBuilds; ++build) {
        Build(count);
        if (status_ == kStatusOk) break;
    }
}

CComPortList::~CComPortList() {
    Clear();
}

// Returns labels_.data(), valid only until the next Build or Clear.
const std::string* CComPortList::Build(int count) {
    Clear();
    char label[16];
    for (int port = 1; port <= count; ++port) {
        std::snprintf(label, sizeof label, "COM%d", port);
        labels_.emplace_back(label);
    }
    status_ = QueryWmi(labels_, count);
    return labels_.data();
}

int CComPortList::QueryWmi(std::vector<std::string>& labels, int count) {
    // Every port starts unreached, so a missing class/tty folder leaves all ports unreached with a
    // status other than kStatusOk.
    reaches_.assign(labels.size(), false);
    if (!vt::path::IsDirectory(vt::path::Join(sources_.sysfsRoot, "class/tty")))
        return kStatusNoDeviceDatabase;
    char plain[16];
    for (int port = 1; port <= count && port <= static_cast<int>(labels.size()); ++port) {
        std::snprintf(plain, sizeof plain, "COM%d", port);
        std::string& label = labels[static_cast<std::size_t>(port - 1)];
        Device device = DescribeDevice(DevicePath(port, sources_.workingFolder), sources_.sysfsRoot);
        // An empty text means nothing was found at that port; it keeps its plain label and stays
        // unreached.
        if (device.text.empty()) continue;
        reaches_[static_cast<std::size_t>(port - 1)] = true;
        // A label that no longer reads exactly "COMn" is left as it is.
        if (label != plain) continue;  // already labelled
        // A modem also names the port it is attached to.
        label = std::string(plain) + ": " + device.text;
        // A modem at port 3 gets "COM3: <text> (COM3)".
        if (device.modem) label += std::string(" (") + plain + ")";
    }
    return kStatusOk;
}

const std::string* CComPortList::GetLabels(int* count) const {
    if (count) *count = static_cast<int>(labels_.size());
    return labels_.data();
}

bool CComPortList::ReachesDevice(int portIndex) const {
    return portIndex >= 0 && static_cast<std::size_t>(portIndex) < reaches_.size() &&
           reaches_[static_cast<std::size_t>(portIndex)];
}

std::string CComPortList::ListLabel(int portIndex) const {
    if (portIndex < 0 || static_cast<std::size_t>(portIndex) >= labels_.size()) return {};
    const std::string& label = labels_[static_cast<std::size_t>(portIndex)];
    // Labels are returned unchanged when the device query failed, so only a successful query marks
    // ports without a device.
    if (status_ != kStatusOk || ReachesDevice(portIndex)) return label;
    const std::string format =
        g_wordTable ? g_wordTable->GetWordString(kNoDeviceWord) : std::string("%s (no device)");
    return vt::CheckedFormat(format, {label});
}

void CComPortList::Clear() {
    labels_.clear();
    reaches_.clear();
}

std::string CComPortList::DevicePath(int portNumber, const std::string& workingFolder) {
    std::string link = vt::path::Join(workingFolder, "ports/com" + std::to_string(portNumber));
    struct stat st {};
    // No entry in the working folder: port n maps to /dev/ttyS(n-1), so port 1 is /dev/ttyS0.
    if (::lstat(link.c_str(), &st) != 0) return "/dev/ttyS" + std::to_string(portNumber - 1);
    if (!S_ISLNK(st.st_mode)) return link;
    // A link that resolves names its final device; a dangling one is taken as written.
    std::string resolved = RealPath(link);
    if (!resolved.empty()) return resolved;
    std::array<char, PATH_MAX> target{};
    // Keeps one byte of the buffer free; a link whose target cannot be read is returned as its own
    // path.
    ssize_t n = ::readlink(link.c_str(), target.data(), target.size() - 1);
    if (n <= 0) return link;
    std::string text(target.data(), static_cast<std::size_t>(n));
    return vt::path::Join(vt::path::Folder(link), text);
}

CComPortList::Device CComPortList::DescribeDevice(const std::string& devicePath,
                                                  const std::string& sysfsRoot) {
    struct stat st {};
    // A stat failure or a non-character device skips the pseudo-terminal test and falls through to
    // the sysfs lookup.
    if (::stat(devicePath.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
        major(st.st_rdev) >= kPtySlaveMajorFirst && major(st.st_rdev) <= kPtySlaveMajorLast) {
        Device d;
        d.text = Cut("Pseudo-terminal " + devicePath);
        d.pseudoTerminal = true;
        d.model = "Pseudo-terminal";
        return d;
    }

    std::string root = RealPath(sysfsRoot);
    if (root.empty()) return {};
    std::string classDir = vt::path::Join(root, "class/tty/" + ClassName(devicePath));
    std::string device = RealPath(vt::path::Join(classDir, "device"));
    // The class entry's device link must resolve strictly inside the resolved root; otherwise an
    // empty Device (no text) is returned.
    if (device.empty() || !IsPrefixFolder(root, device)) return {};  // a virtual terminal, or none

    // The USB test comes first, so a USB adapter is never described through a "type" attribute.
    if (std::string usb = AncestorWith(device, root, "idVendor"); !usb.empty()) {
        // A communications interface that speaks AT commands is a modem.
        Device d = UsbDevice(usb);
        d.text = Cut(d.text);
        d.modem = IsAtModemInterface(AncestorWith(device, root, "bInterfaceClass"));
        return d;
    }
    std::string type = Attribute(classDir, "type");
    if (!type.empty()) {
        unsigned kind = 0;
        // Unparsable text or kind 0 yields an empty Device, leaving the port unreached.
        if (std::sscanf(type.c_str(), "%u", &kind) != 1 || kind == 0) return {};  // no UART there
        // Kind 4 gives "16550A"; a kind past the table, say 20, gives "UART type 20".
        std::string name = kind < kUartNames.size() ? std::string(kUartNames[kind]) : "UART type " + type;
        Device d;
        d.text = Cut("Serial port " + name);
        d.model = d.text;
        return d;
    }
    // A tty with neither a USB ancestor nor a "type" attribute counts as no device.
    return {};
}
