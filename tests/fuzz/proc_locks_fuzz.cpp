// The system's table of file locks (/proc/locks), read for the process that holds a serial
// device: any text gives a process id of the file asked for, or 0, and never this process.
#include <cstdint>
#include <string_view>

#include "platform/serial_port_posix_failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The file asked for is 00:1a:5 (a pseudo-terminal's node, say); this process is 1234.
    const int pid = vt::LockHolderFromLocks(text, 0x00, 0x1a, 5, 1234);
    if (pid < 0 || pid == 1234) __builtin_trap();
    return 0;
}
