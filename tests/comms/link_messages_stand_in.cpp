// The port and link messages as the engine calls them, recorded for the tests.
#include "comms_fakes.h"
#include "logger/session_records.h"

class CSuiteConfig;

namespace commstest {
std::vector<std::pair<int, int>> g_portErrors;
std::vector<int> g_linkErrors;
}  // namespace commstest

__attribute__((weak)) void ShowPortOpenError(void*, int code, int portIndex) {
    commstest::g_portErrors.emplace_back(code, portIndex);
}

__attribute__((weak)) int ShowLinkResultError(void*, int result) {
    if (result == 0) return 0;
    commstest::g_linkErrors.push_back(result);
    return -1;
}

__attribute__((weak)) void ApplyInterfaceDeviceRule(SessionRecord*, const CSuiteConfig*) {}
