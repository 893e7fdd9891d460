#include "suite/serial_device_list.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/path.h"
#include "suite/checked_format.h"
#include "suite/com_port_list.h"
#include "suite/word_table.h"

namespace {

constexpr int kSerialNumberWord = 2627;

std::string RealPath(const std::string& p) {
    char buf[PATH_MAX];
    return ::realpath(p.c_str(), buf) ? std::string(buf) : std::string{};
}

// The names in a folder, sorted; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The device node of a tty class entry: its name with '!' standing for '/' below the dev root.
std::string NodeOfClassName(const std::string& devRoot, std::string name) {
    std::replace(name.begin(), name.end(), '!', '/');
    return vt::path::Join(devRoot, name);
}

}  // namespace

SerialDeviceSources SerialDeviceSources::System(std::string workingFolder, std::string sysfsRoot) {
    SerialDeviceSources s;
    s.workingFolder = std::move(workingFolder);
    s.sysfsRoot = std::move(sysfsRoot);
    if (const char* extra = ::getenv(kLinkFoldersVariable)) {
        std::string_view rest = extra;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            if (!folder.empty()) s.linkFolders.emplace_back(folder);
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    return s;
}

std::string SerialDevice::Description() const {
    std::string text = vendor;
    if (!model.empty() && model.rfind(vendor, 0) != 0) text += text.empty() ? model : " " + model;
    if (text.empty()) text = model;
    if (serialNumber.empty()) return text;
    const std::string format =
        g_wordTable ? g_wordTable->GetWordString(kSerialNumberWord) : std::string("%s, serial number %s");
    return vt::CheckedFormat(format, {text, serialNumber});
}

const std::vector<SerialDevice>& CSerialDeviceList::Scan() {
    devices_.clear();
    const auto add = [this](const std::string& node, const std::string& stablePath) {
        for (const SerialDevice& d : devices_)
            if (d.node == node) return;  // the first name of a device stays its stable one
        const CComPortList::Device found = CComPortList::DescribeDevice(node, sources_.sysfsRoot);
        if (found.text.empty()) return;  // no serial device answers there
        SerialDevice d;
        d.node = node;
        d.stablePath = stablePath;
        d.vendor = found.vendor;
        d.model = found.model;
        d.serialNumber = found.serialNumber;
        d.pseudoTerminal = found.pseudoTerminal;
        devices_.push_back(std::move(d));
    };
    // Devices with a stable name: the links udev makes, then the folders given.
    std::vector<std::string> folders{vt::path::Join(sources_.devRoot, "serial/by-id")};
    folders.insert(folders.end(), sources_.linkFolders.begin(), sources_.linkFolders.end());
    for (const std::string& folder : folders) {
        for (const std::string& name : FolderNames(folder)) {
            const std::string link = vt::path::Join(folder, name);
            const std::string node = RealPath(link);
            if (!node.empty()) add(node, link);
        }
    }
    // Devices without one (built-in ports) are named by their node, which does not move.
    const std::string classFolder = vt::path::Join(sources_.sysfsRoot, "class/tty");
    for (const std::string& name : FolderNames(classFolder)) {
        if (!vt::path::Exists(vt::path::Join(classFolder, name + "/device"))) continue;  // virtual
        const std::string node = NodeOfClassName(sources_.devRoot, name);
        struct stat st {};
        if (::stat(node.c_str(), &st) != 0) continue;
        const std::string real = RealPath(node);
        add(real.empty() ? node : real, node);
    }
    // The COM numbers that reach each device now.
    for (int port = 1; port <= kPortCount; ++port) {
        const std::string reached = RealPath(CComPortList::DevicePath(port, sources_.workingFolder));
        if (reached.empty()) continue;
        for (SerialDevice& d : devices_)
            if (d.node == reached) d.ports.push_back(port);
    }
    std::stable_sort(devices_.begin(), devices_.end(),
                     [](const SerialDevice& a, const SerialDevice& b) { return a.node < b.node; });
    return devices_;
}

CSerialDeviceList::LinkResult CSerialDeviceList::Link(int portNumber, const std::string& target,
                                                      std::string* reason) const {
    const std::string folder = vt::path::Join(sources_.workingFolder, "ports");
    const std::string link = vt::path::Join(folder, "com" + std::to_string(portNumber));
    const auto fail = [reason](int err) {
        if (reason) *reason = std::strerror(err);
        return LinkResult::Failed;
    };
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return fail(errno);
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) return LinkResult::NotALink;
    // The new link is made beside the old one and renamed over it, so that the port always has
    // one link or the other.
    const std::string fresh = link + ".new";
    ::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) != 0) return fail(errno);
    if (::rename(fresh.c_str(), link.c_str()) != 0) {
        const int err = errno;
        ::unlink(fresh.c_str());
        return fail(err);
    }
    return LinkResult::Linked;
}

std::string CSerialDeviceList::LinkTarget(int portNumber) const {
    const std::string link = vt::path::Join(sources_.workingFolder, "ports/com" + std::to_string(portNumber));
    std::array<char, PATH_MAX> buf{};
    const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    const std::string target(buf.data(), static_cast<std::size_t>(n));
    return target.front() == '/' ? target : vt::path::Join(vt::path::Folder(link), target);
}

std::string CSerialDeviceList::DefaultDevice(int portNumber) {
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}
