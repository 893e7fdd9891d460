// Starting other programs: always with an argument vector and never through a shell, so a
// user name or password is one argument whatever characters it holds.
#pragma once

#include <string>
#include <vector>

namespace vt {

class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    // Starts `arguments[0]` with the arguments as given, in `workingFolder`; true when started.
    virtual bool Start(const std::vector<std::string>& arguments, const std::string& workingFolder) = 0;
};

// posix_spawn with a working folder; children that have ended are reaped at later starts.
IProcessStarter& RealProcessStarter();

}  // namespace vt
