// Why a serial port could not be opened, as far as the system tells it: the port's result code
// says what the rest of the program does; this says what the user is told.
#pragma once

#include <string>

namespace vt {

enum class PortOpenCause {
    Unknown,       // nothing more is known (the code alone stands)
    NotThere,      // no device at the path (a link to an unplugged adapter, a missing node)
    NoPermission,  // the device's owner and group keep this user out
    InUse,         // another program holds the device
};

struct PortOpenFailure {
    PortOpenCause cause = PortOpenCause::Unknown;
    // The device: the node the port reaches (what a listing of /dev shows with its owner and
    // group); where it is not there, where the port's link leads (its stable name), else the
    // device path tried.
    std::string device;
    // Whether the port is a link of the ports folder (else the fixed /dev/ttyS device).
    bool linked = false;
    // NoPermission: the user running the program, the device's owner and group, whether the
    // group may read and write it, and whether the user's account lists the group although this
    // logon does not have it (added to the group and not yet logged on again).
    std::string user;
    std::string owner;
    std::string group;
    bool groupMayUse = false;
    bool groupPendingLogon = false;
    // InUse: the program that holds the device and its process id, where the system tells them.
    std::string holder;
    int holderPid = 0;
};

}  // namespace vt
