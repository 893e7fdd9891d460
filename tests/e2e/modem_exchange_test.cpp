// A modem in front of the logger, end to end: reset, set-up, dial, an exchange, escape and
// hang-up; and the modem's faults on a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/exchange_fixture.h"
#include "e2e/fault_case.h"
#include "loggersim/logger_image.h"
#include "platform/sleeper.h"

namespace e2e {
namespace {

constexpr int kTimeout = 1;
constexpr std::uint8_t kModemLink = 0;
// The modem echoes each character as it arrives, and the link drains its input before the
// last two characters of a command; so the echo of a dial ends in a line holding the number's
// last digit. 9 is no result code, so these dials are read from the modem's real answer.
constexpr const char* kNumber = "39";

std::vector<std::string> ModemArgs(const std::vector<std::string>& extra = {},
                                   const std::string& number = kNumber) {
    return Joined({"--type", "1", "--modem", "--number", number, "--dial-ms", "100"}, extra);
}

TEST(ModemExchange, DialThenReadThenHangUp) {
    Exchange ex(ModemArgs(), kModemLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    LinkHost& link = ex.Link();
    // Echo on and result words after the reset.
    link.Arm();
    ASSERT_EQ(ex.Finish(link.SendModemReset(), 5000), LINK_OK);
    link.Arm();
    ASSERT_EQ(ex.Finish(link.DialNumber(kNumber, "", false, false, 0, 2, false), 5000), LINK_OK);

    Request r = AsciiRead('T', kTimeout, 100, 20);
    ASSERT_EQ(ex.Run(r.Get(), 5000), LINK_OK);
    Bytes got(256);
    ASSERT_EQ(link.ReadCaptureRecords(got.data(), 256, true), 0);
    EXPECT_EQ(got, sim::LoggerImage::Defaults(1).AsciiRead('T', 0));

    // 1.5 s of silence, "+++" a character a tick, 1.5 s of silence: the modem leaves the line.
    link.Arm();
    ASSERT_EQ(ex.Finish(link.SendEscapeSequence(false), 8000), LINK_OK);
    link.Arm();
    EXPECT_EQ(ex.Finish(link.SendHangUp(), 5000), LINK_OK);
}

// The real sleeper, which once holds the program up for `extraMs` more than it was asked when
// the link pauses between the characters of an escape (its second such pause): a busy machine
// that gives the program back the processor late.
class HeldUpSleeper final : public vt::ISleeper {
public:
    explicit HeldUpSleeper(int extraMs) : extraMs_(extraMs) {}
    void SleepMillis(std::int64_t ms) override {
        const bool escapePause = ms > 300 && ms <= 400;
        if (escapePause && ++escapePauses_ == 2) ms += extraMs_;
        g_realSleeper.SleepMillis(ms);
    }

private:
    int extraMs_;
    int escapePauses_ = 0;
};

// A modem whose guard time is half a second (S12=25, as the suite's own initialisation string
// sets it) and a program held up between two characters of its escape: the modem passes them
// on to the logger and stays in its call. The escape goes out again, and the hang-up is answered.
TEST(ModemExchange, AnEscapePartedByAHeldUpProgramGoesOutAgain) {
    HeldUpSleeper sleeper(300);
    Exchange ex(ModemArgs({"--verbose"}), kModemLink, kTimeout, 115200, &sleeper);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    LinkHost& link = ex.Link();
    link.Arm();
    ASSERT_EQ(ex.Finish(link.SendAtCommand("S12=25"), 5000), LINK_OK);
    link.Arm();
    ASSERT_EQ(ex.Finish(link.DialNumber(kNumber, "", false, false, 0, 2, false), 5000), LINK_OK);

    link.Arm();
    ASSERT_EQ(ex.Finish(link.SendEscapeSequence(false), 15000), LINK_OK);
    EXPECT_GE(ex.LastElapsedMs(), 2 * (1500 + 3 * 400 + 1500)) << "the escape went out twice";
    link.Arm();
    EXPECT_EQ(ex.Finish(link.SendHangUp(), 5000), LINK_OK);
}

// Also with NUL bytes inside every result line ("\0\0\0\00" CR), which the link drops.
TEST(ModemExchange, NumericResultsWithoutEcho) {
    for (const std::vector<std::string>& faults : {std::vector<std::string>{}, Faults({"nul:1:0"})}) {
        SCOPED_TRACE(faults.empty() ? "clean" : "NULs");
        Exchange ex(ModemArgs(faults), kModemLink, kTimeout);
        ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
        LinkHost& link = ex.Link();
        link.Arm();
        ASSERT_EQ(ex.Finish(link.SetModemAnswerMode(false), 5000), LINK_OK);  // ATE0V0S0=0
        link.Arm();
        ASSERT_EQ(ex.Finish(link.SetModemCarrierWait(30), 5000), LINK_OK);
        link.Arm();
        ASSERT_EQ(ex.Finish(link.SendAtCommand("&FX4S12=40"), 5000), LINK_OK);  // an initialisation string
        link.Arm();
        EXPECT_EQ(ex.Finish(link.DialNumber(kNumber, "", true, false, 0, 2, false), 5000), LINK_OK);
    }
}

// Faults are counted over the modem commands: occurrence 1 is the reset, 2 the dial. The
// cases carry no data (dataIntact is unused).
class ModemResetFault : public testing::TestWithParam<FaultCase> {};
class ModemDialFault : public testing::TestWithParam<FaultCase> {};

TEST_P(ModemResetFault, EndsWithItsResult) {
    const FaultCase& c = GetParam();
    Exchange ex(ModemArgs(c.simArgs), kModemLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    ex.Link().Arm();
    EXPECT_EQ(ex.Finish(ex.Link().SendModemReset(), c.maxMs), c.result);
}

TEST_P(ModemDialFault, EndsWithItsResult) {
    const FaultCase& c = GetParam();
    Exchange ex(ModemArgs(c.simArgs), kModemLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    LinkHost& link = ex.Link();
    link.Arm();
    ASSERT_EQ(ex.Finish(link.SendModemReset(), 5000), LINK_OK);
    link.Arm();
    EXPECT_EQ(ex.Finish(link.DialNumber(kNumber, "", false, false, 0, 2, false), c.maxMs), c.result);
}

// RING, ERROR and silence give the command one more try; NO CARRIER ends it at once. A RING
// while a dial is answered (a call coming in) is no answer to it: the dial ends with its own.
INSTANTIATE_TEST_SUITE_P(
    Faults, ModemResetFault,
    testing::Values(FaultCase{"RingOnce", Faults({"ring"}), LINK_OK, false, 5000},
                    FaultCase{"RingTwice", Faults({"ring:1:2"}), LINK_RING, false, 5000},
                    FaultCase{"ErrorOnce", Faults({"error"}), LINK_OK, false, 5000},
                    FaultCase{"ErrorTwice", Faults({"error:1:2"}), LINK_MODEM_ERROR, false, 5000},
                    FaultCase{"NoCarrier", Faults({"no-carrier"}), LINK_NO_CARRIER, false, 3000},
                    FaultCase{"SilentOnce", Faults({"modem-silence"}), LINK_OK, false, 5000},
                    // "OK" after NUL bytes on its line, and echo on: still read as OK.
                    FaultCase{"NulsInTheResultLine", Faults({"nul"}), LINK_OK, false, 3000},
                    FaultCase{"SilentTwice", Faults({"modem-silence:1:2"}), LINK_NO_MODEM_RESPONSE, false,
                              6000}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Faults, ModemDialFault,
    testing::Values(FaultCase{"RingOnce", Faults({"ring:2"}), LINK_OK, false, 5000},
                    FaultCase{"ErrorTwice", Faults({"error:2:2"}), LINK_MODEM_ERROR, false, 5000},
                    FaultCase{"NoCarrier", Faults({"no-carrier:2"}), LINK_NO_CARRIER, false, 3000}),
    CaseName);

// A modem whose carrier, compression or protocol reports are on sends one before its CONNECT.
// The dial ends on the CONNECT at once, with result words (after the reset) and with digits
// (after the program's own set-up "ATE0V0..."), and the logger is read right after it: nothing
// of the modem's is left on the line.
TEST(ModemExchange, AReportBeforeTheConnectIsNoAnswer) {
    const char* reports[] = {"40",
                             "45",
                             "48",
                             "50",
                             "55",
                             "58",
                             "60",
                             "65",
                             "70",
                             "77",
                             "80",
                             "99",
                             "CARRIER 9600",
                             "PROTOCOL: LAPM",
                             "COMPRESSION: V.42BIS"};
    struct Ending {
        std::string dial;
        int result;
        std::int64_t ms;
    };
    std::vector<Ending> wrong;
    int dials = 0;
    for (const char* report : reports) {
        for (const bool digits : {false, true}) {
            const std::string dial = std::string(report) + (digits ? ", digits" : ", words");
            Exchange ex(ModemArgs({"--report", report}), kModemLink, kTimeout);
            ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
            LinkHost& link = ex.Link();
            link.Arm();
            ASSERT_EQ(ex.Finish(digits ? link.SetModemCarrierWait(2) : link.SendModemReset(), 5000), LINK_OK);
            link.Arm();
            ++dials;
            const int dialled = ex.Finish(link.DialNumber(kNumber, "", false, false, 0, 2, false), 30000);
            if (dialled != LINK_OK || ex.LastElapsedMs() > 3000) {
                wrong.push_back({dial, dialled, ex.LastElapsedMs()});
                continue;
            }
            Request r = AsciiRead('T', kTimeout, 100, 20);
            const int read = ex.Run(r.Get(), 5000);
            Bytes got(256);
            if (read != LINK_OK || link.ReadCaptureRecords(got.data(), 256, true) != 0 ||
                got != sim::LoggerImage::Defaults(1).AsciiRead('T', 0))
                wrong.push_back({dial + ", then the logger's read", read, ex.LastElapsedMs()});
        }
    }
    std::string said;
    for (const Ending& e : wrong)
        said += "\n    " + e.dial + ": ended " + std::to_string(e.result) + " after " + std::to_string(e.ms) +
                " ms";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << dials << " dials ended wrong:" << said;
}

// A number ending in 1 (CONNECT): the tail of the echo "ATDT51" left after the drain, "1" CR (or
// "51" CR when the echo is slow), must not be taken for the modem's answer, which here is
// NO CARRIER (nobody has that number). Also when the modem puts a NUL byte after every byte it
// echoes, so that the drained bytes end in a NUL rather than in the echo.
TEST(ModemExchange, EchoedDigitOfTheDialIsNoResult) {
    for (const std::vector<std::string>& faults : {std::vector<std::string>{}, Faults({"echo-nul:1:0"})}) {
        SCOPED_TRACE(faults.empty() ? "clean echo" : "a NUL after every echoed byte");
        Exchange ex(ModemArgs(faults, "7"), kModemLink, kTimeout);
        ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
        ex.Link().Arm();
        EXPECT_EQ(ex.Finish(ex.Link().DialNumber("51", "", false, false, 0, 2, false), 5000),
                  LINK_NO_CARRIER);
    }
}

TEST(ModemExchange, DialToAnUnknownNumberHasNoCarrier) {
    Exchange ex(ModemArgs(), kModemLink, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    ex.Link().Arm();
    EXPECT_EQ(ex.Finish(ex.Link().DialNumber("999", "", false, false, 0, 2, false), 5000), LINK_NO_CARRIER);
}

}  // namespace
}  // namespace e2e
