// The demo suite's users source: name, password, user number and this program's four rights.
#include <cstdint>
#include <string>
#include <vector>

#include "demo_suite.h"
#include "fuzz/support/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<demo::DemoUser> users;
    std::string error;
    const bool ok = demo::ParseUsers(std::string(reinterpret_cast<const char*>(data), size), users, &error);
    // The parser must fill the error text exactly when it fails, and a success must yield at least
    // one user. Every user then needs a non-empty name and password without tabs, a user number of
    // 1..255, and exactly four rights characters, each '0' or '1'.
    vt_fuzz::Check(ok == error.empty());
    vt_fuzz::Check(!ok || !users.empty());
    for (const demo::DemoUser& u : users) {
        vt_fuzz::Check(!u.name.empty() && !u.password.empty());
        vt_fuzz::Check(u.name.find('\t') == std::string::npos && u.password.find('\t') == std::string::npos);
        vt_fuzz::Check(u.userNumber >= 1 && u.userNumber <= 255);
        vt_fuzz::Check(u.programRights.size() == 4 &&
                       u.programRights.find_first_not_of("01") == std::string::npos);
    }
    return 0;
}
