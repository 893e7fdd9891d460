// Identification end to end: loggers of each family behind the cable, listening at a speed
// other than the first one tried, found through the chain of candidates and refined from what
// they send back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/exchange_fixture.h"

namespace e2e {
namespace {

struct IdentifyCase {
    const char* name;
    std::vector<std::string> simArgs;
    int type;  // identified
    int baud;  // the port's speed afterwards
    int maxMs;
};

std::string CaseName(const testing::TestParamInfo<IdentifyCase>& info) {
    return info.param.name;
}

class Identify : public testing::TestWithParam<IdentifyCase> {};

TEST_P(Identify, FindsTheLoggerAtItsSpeed) {
    const IdentifyCase& c = GetParam();
    std::vector<std::string> args = c.simArgs;
    args.insert(args.end(), {"--line-baud", std::to_string(c.baud)});
    // The port starts at a speed that none of the candidates uses.
    Exchange ex(args, 1, 2, 115200);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    ex.Link().Arm();
    const int result = ex.Finish(ex.Link().StartIdentification() ? 0 : -1, c.maxMs);
    EXPECT_EQ(result, LINK_OK);
    EXPECT_EQ(ex.Link().GetIdentifiedType(), c.type);
    EXPECT_FALSE(ex.Link().IsIdentifying());
    EXPECT_EQ(ex.Link().BaudRate(), c.baud);
}

INSTANTIATE_TEST_SUITE_P(
    Families, Identify,
    testing::Values(
        // Binary: the first candidate after the wake-up (56 at 19200); type byte 13 names 72.
        IdentifyCase{"Binary72", {"--type", "72"}, 72, 19200, 20000},
        // Memory: silent to the wake-up at 9600 and the binary candidate, it answers the
        // identity request at 19200 with variant 6.
        IdentifyCase{"Memory15", {"--type", "15"}, 15, 19200, 30000},
        // ASCII: the type 1 command at 19200, refined by the record count to type 5.
        IdentifyCase{"Ascii5", {"--type", "5"}, 5, 19200, 60000},
        // A logger that answers the wake-up is found on the second list.
        IdentifyCase{"WakeUp66", {"--type", "66"}, 66, 9600, 20000},
        // One logger of each ASCII command set, each silent to the sets of the others: set 10
        // answers the type 1 command, set 20 the type 3 one after the set 10 command went
        // unanswered, and the wake-up loggers of sets 50 and 40 their own commands of the
        // second list.
        IdentifyCase{"AsciiSet10", {"--type", "1"}, 1, 9600, 60000},
        IdentifyCase{"AsciiSet20", {"--type", "3"}, 3, 9600, 60000},
        IdentifyCase{"AsciiSet50", {"--type", "49"}, 49, 9600, 60000},
        IdentifyCase{"AsciiSet40", {"--type", "53"}, 53, 9600, 60000}),
    CaseName);

}  // namespace
}  // namespace e2e
