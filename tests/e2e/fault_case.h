// One row of a fault table of the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct FaultCase {
    const char* name;
    std::vector<std::string> simArgs;  // added to the simulator's command line
    int result;                        // the result the request must end with
    bool dataIntact;                   // the capture then holds the whole reply
    int maxMs;                         // the request must have ended by then
};

inline void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}
inline std::string CaseName(const testing::TestParamInfo<FaultCase>& i) {
    return i.param.name;
}

// "--fault" before each fault.
inline std::vector<std::string> Faults(std::initializer_list<const char*> faults) {
    std::vector<std::string> args;
    for (const char* f : faults) args.insert(args.end(), {"--fault", f});
    return args;
}

// The capture after a request of the case: read whole (rc 0) and equal to what the logger holds,
// or, after a broken transfer, not readable as a whole block.
inline void ExpectCapture(const FaultCase& c, int rc, const std::vector<std::uint8_t>& got,
                          const std::vector<std::uint8_t>& expected) {
    if (c.dataIntact) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(got, expected);
    } else {
        EXPECT_NE(rc, 0) << "a broken transfer must not read as a whole block";
    }
}

inline std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace e2e
