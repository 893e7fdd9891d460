// Calls through a packet network's PAD and pages through a paging service behind the modem,
// end to end against the simulator; and the modem's signal-quality reply.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/exchange_fixture.h"
#include "e2e/fault_case.h"
#include "link/link_command_list.h"
#include "loggersim/logger_image.h"

namespace e2e {
namespace {

constexpr int kTimeout = 2;
constexpr std::uint8_t kPadLink = 8;
constexpr std::uint8_t kModemLink = 0;
constexpr const char* kAddress = "5550100";
// The dial's echo ends in a line holding the number's last digit; 9 is no result code.
constexpr const char* kPagerNumber = "5550199";

struct CallCase {
    const char* name;
    const char* address;
    int result;  // of the call
};

void PrintTo(const CallCase& c, std::ostream* os) {
    *os << c.name;
}

class PadCall : public testing::TestWithParam<CallCase> {};

// The call, then (when it connected) an exchange with the logger through the network, the
// recall of the PAD and the clear of the call.
TEST_P(PadCall, CallExchangeRecallClear) {
    const CallCase& c = GetParam();
    Exchange ex({"--type", "1", "--pad", "--number", kAddress}, kPadLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    LinkHost& link = ex.Link();
    link.Arm();
    ASSERT_EQ(ex.Finish(link.SendPadCall(c.address, kTimeout), 5000), c.result);
    if (c.result != LINK_OK) return;

    Request r = AsciiRead('T', kTimeout, 100, 20);
    ASSERT_EQ(ex.Run(r.Get(), 8000), LINK_OK);
    Bytes got(256);
    ASSERT_EQ(link.ReadCaptureRecords(got.data(), 256, true), 0);
    EXPECT_EQ(got, sim::LoggerImage::Defaults(1).AsciiRead('T', 0));

    link.Arm();
    EXPECT_EQ(ex.Finish(link.SendPadEscape(), 5000), LINK_OK);  // the prompt "*"
    link.Arm();
    EXPECT_EQ(ex.Finish(link.SendPadClear(), 5000), LINK_OK);  // "CLR CONF"
}

INSTANTIATE_TEST_SUITE_P(Calls, PadCall,
                         testing::Values(CallCase{"Connected", kAddress, LINK_OK},
                                         // Nobody answers: the network clears with cause 13.
                                         CallCase{"NotObtainable", "5550111", LINK_LOGGER_CODE_BASE + 13}),
                         [](const testing::TestParamInfo<CallCase>& i) { return std::string(i.param.name); });

// An address that could carry a command to the network is refused and nothing is sent: the
// network, which answers any line, stays silent.
TEST(PadExchange, AddressWithOtherCharactersIsNeverSent) {
    Exchange ex({"--type", "1", "--pad", "--number", kAddress}, kPadLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    EXPECT_EQ(ex.Link().SendPadCall("5550100\rCLR", kTimeout), -1);
    EXPECT_EQ(ex.Link().Counter().written, 0);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Page : public testing::TestWithParam<FaultCase> {};

// Dial the service, then the paging list: wake-up, log-on, the block and its checksum.
TEST_P(Page, ThroughThePagingService) {
    const FaultCase& c = GetParam();
    const std::string log = std::filesystem::temp_directory_path() /
                            ("vt-pages-" + std::to_string(getpid()) + "-" + c.name + ".txt");
    std::filesystem::remove(log);
    Exchange ex(Joined({"--modem", "--pager-number", kPagerNumber, "--pager-log", log, "--dial-ms", "100"},
                       c.simArgs),
                kModemLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    LinkHost& link = ex.Link();
    link.Arm();
    ASSERT_EQ(ex.Finish(link.DialNumber(kPagerNumber, "", false, false, 0, 2, false), 5000), LINK_OK);
    link.Arm();
    EXPECT_EQ(ex.Finish(link.RunCommandList(BuildPagerCommandList("123", "PUMP 4 HIGH")), c.maxMs), c.result);
    EXPECT_EQ(ReadText(log), c.dataIntact ? "123\tPUMP 4 HIGH\n" : "");
    std::filesystem::remove(log);
}

INSTANTIATE_TEST_SUITE_P(Faults, Page,
                         testing::Values(FaultCase{"Clean", {}, LINK_OK, true, 8000},
                                         // The service refuses the first block; NAK is no answer the list
                                         // knows, so the block goes again after its 3 s time-out.
                                         FaultCase{"RefusedOnce", Faults({"nak"}), LINK_OK, true, 15000},
                                         FaultCase{"RefusedAlways", Faults({"nak:1:0"}), LINK_TIMEOUT, false,
                                                   20000}),
                         CaseName);

TEST(ModemExchange, SignalQualityReply) {
    Exchange ex({"--type", "1", "--modem"}, kModemLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    LinkReplySpec spec;
    spec.kind = REPLY_SIGNAL_QUALITY;
    LinkRequest r;
    const std::string command = "AT+CSQ";
    r.command = command.c_str();
    r.commandLength = static_cast<std::int32_t>(command.size());
    r.reply = &spec;
    r.timeoutSeconds = kTimeout;
    r.byteDelayMs = 10;
    ASSERT_EQ(ex.Run(r, 5000), LINK_OK);
    const std::string capture = ReadText(ex.Link().DecodedFileName());
    EXPECT_NE(capture.find("+CSQ: 21,0"), std::string::npos) << capture;
}

}  // namespace
}  // namespace e2e
