// Calls through a packet network's PAD and pages through a paging service behind the modem,
// end to end against the simulator; CRC frames from the logger; and the modem's text and
// signal-quality replies.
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

// A request of `kind` with a plain command, sent 10 ms a byte.
struct PlainRequest {
    PlainRequest(std::uint8_t kind, std::string text) : command(std::move(text)) {
        spec.kind = kind;
        request.command = command.c_str();
        request.commandLength = static_cast<std::int32_t>(command.size());
        request.reply = &spec;
        request.timeoutSeconds = kTimeout;
        request.byteDelayMs = 10;
    }
    std::string command;
    LinkReplySpec spec;
    LinkRequest request;
};

class CrcRead : public testing::TestWithParam<FaultCase> {};

// The telephone block read in CRC frames: the frames' data, in order, are the block.
TEST_P(CrcRead, EndsWithItsResult) {
    const FaultCase& c = GetParam();
    Exchange ex(Joined({"--type", "1"}, c.simArgs), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    PlainRequest r(REPLY_CRC_BLOCKS, "T");
    ASSERT_EQ(ex.Run(r.request, c.maxMs), c.result);
    std::ifstream in(ex.Link().DecodedFileName(), std::ios::binary);
    const Bytes records{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Bytes data;
    for (std::size_t at = 0; at + 130 <= records.size(); at += 130)
        data.insert(data.end(), records.begin() + static_cast<long>(at) + 2,
                    records.begin() + static_cast<long>(at) + 2 + records[at + 1]);
    const Bytes expected = sim::LoggerImage::Defaults(1).AsciiRead('T', 0);
    if (c.dataIntact)
        EXPECT_EQ(data, expected);
    else
        EXPECT_NE(data, expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, CrcRead,
                         testing::Values(FaultCase{"Clean", {}, LINK_OK, true, 5000},
                                         // A frame that fails its CRC is dropped: the block misses its data.
                                         FaultCase{"BadCheck", Faults({"bad-check:2"}), LINK_OK, false, 5000},
                                         FaultCase{"Noise", Faults({"noise:1:0"}), LINK_OK, true, 5000},
                                         FaultCase{"Silence", Faults({"silence"}), LINK_TIMEOUT, false,
                                                   5000}),
                         CaseName);

// The modem's identification text, captured until the line falls silent.
TEST(ModemExchange, TextReplyCapturedUntilSilence) {
    Exchange ex({"--type", "1", "--modem"}, kModemLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    PlainRequest r(REPLY_LINE_CAPTURE, "ATI");
    ASSERT_EQ(ex.Run(r.request, 6000), LINK_OK);
    const std::string capture = ReadText(ex.Link().DecodedFileName());
    // Lines are stored as text: a CR and LF split across two reads are stored as CR, CR LF.
    EXPECT_NE(capture.find("SIMULATED MODEM 1\r"), std::string::npos) << capture;
    EXPECT_NE(capture.find("OK"), std::string::npos) << capture;
}

TEST(ModemExchange, SignalQualityReply) {
    Exchange ex({"--type", "1", "--modem"}, kModemLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    PlainRequest r(REPLY_SIGNAL_QUALITY, "AT+CSQ");
    ASSERT_EQ(ex.Run(r.request, 5000), LINK_OK);
    const std::string capture = ReadText(ex.Link().DecodedFileName());
    EXPECT_NE(capture.find("+CSQ: 21,0"), std::string::npos) << capture;
}

}  // namespace
}  // namespace e2e
