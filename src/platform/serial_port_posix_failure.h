// The cause of a refused open of a serial device, read from the system: the device's owner and
// group against the user's own, and the process that holds the device (its lock in /proc/locks,
// else a descriptor of it among /proc/<pid>/fd, which the user may see for their own programs).
#pragma once

#include <string>
#include <string_view>

#include "platform/port_open_failure.h"

namespace vt {

// `path` is the device path opened (a link of the ports folder, or a device); `err` the errno of
// the refusal; `heldByLock` true when the open went through and the device's lock was taken.
// `procRoot` is /proc (a fake tree in tests).
PortOpenFailure ExplainOpenFailure(const std::string& path, int err, bool heldByLock,
                                   const std::string& procRoot = "/proc");

// The process that holds a lock on the file with device `major:minor` and inode `inode`,
// read from the text of /proc/locks; 0 when none does (or only `self`).
int LockHolderFromLocks(std::string_view locks, unsigned major, unsigned minor, unsigned long inode,
                        int self);

}  // namespace vt
