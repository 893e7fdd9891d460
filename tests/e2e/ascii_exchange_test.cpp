// ASCII exchanges end to end: the telephone block read record by record with ACK/NAK, and
// the "Z" write of a settings block read back, each clean and under every scripted fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/exchange_fixture.h"
#include "e2e/fault_case.h"
#include "loggersim/logger_image.h"

namespace e2e {
namespace {

constexpr int kTimeout = 1;  // reply time-out in seconds
const std::vector<std::string> kType1 = {"--type", "1"};

Bytes ExpectedTelephones(int type = 1) {
    return sim::LoggerImage::Defaults(type).AsciiRead('T', 0);
}

Bytes ReadTelephones(LinkHost& link, int* rc) {
    Bytes data(256);
    *rc = link.ReadCaptureRecords(data.data(), 256, true);
    return data;
}

// A narrow telephone block for slots 9 to 16.
Bytes TelephoneBlock(const std::string& prefix) {
    Bytes b{4};
    for (int i = 0; i < 8; ++i) {
        b.push_back(static_cast<std::uint8_t>(9 + i));
        std::string slot = (prefix + std::to_string(i) + "\r").append(16, ' ').substr(0, 16);
        b.insert(b.end(), slot.begin(), slot.end());
    }
    b.push_back(255);
    return b;
}

TEST(AsciiExchange, TelephoneBlockAsTheEncoderSendsIt) {
    Exchange ex(kType1, 1, 5);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = AsciiRead('T', 5);
    // 1.5 s before, 250 ms before each of seven characters, then 17 records acknowledged.
    ASSERT_EQ(ex.Run(r.Get(), 15000), LINK_OK);
    int rc = -1;
    EXPECT_EQ(ReadTelephones(ex.Link(), &rc), ExpectedTelephones());
    EXPECT_EQ(rc, 0);
}

class AsciiReadFault : public testing::TestWithParam<FaultCase> {};

// Reads the telephone block with `r` from a logger of `type` with the case's faults and checks
// how the request ended and what it captured.
void ExpectTelephoneRead(const FaultCase& c, Request& r, int type = 1) {
    Exchange ex(Joined({"--type", std::to_string(type)}, c.simArgs), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    EXPECT_EQ(ex.Run(r.Get(), c.maxMs), c.result);
    int rc = -1;
    const Bytes got = ReadTelephones(ex.Link(), &rc);
    ExpectCapture(c, rc, got, ExpectedTelephones(type));
    if (c.dataIntact) {
        // Each record stored once: the 16 data records and the end record, 42 bytes each.
        EXPECT_EQ(std::filesystem::file_size(ex.Link().DecodedFileName()), 17u * 42u);
    }
}

TEST_P(AsciiReadFault, EndsWithItsResult) {
    Request r = AsciiRead('T', kTimeout, 100, 20);
    ExpectTelephoneRead(GetParam(), r);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AsciiReadFault,
    testing::Values(
        FaultCase{"Clean", {}, LINK_OK, true, 5000},
        // NAK, and the logger sends the record again.
        FaultCase{"BadCheck", Faults({"bad-check:2"}), LINK_OK, true, 5000},
        FaultCase{"BadCheckTwiceInARow", Faults({"bad-check:5:2"}), LINK_OK, true, 5000},
        // Every record spoilt, and the logger sends it again after every NAK: the link refuses
        // it four times and ends, long before its silence time-out could.
        FaultCase{"BadCheckForEver", Faults({"bad-check:1:0", "stubborn"}), LINK_CHECKSUM_ERROR, false, 4000},
        // The logger misses the ACK and sends record 3 again: dropped, acknowledged again.
        FaultCase{"RepeatRecord", Faults({"repeat-record:3"}), LINK_OK, true, 5000},
        // A gap: every later record is refused until the logger gives up; the sequence error stays.
        FaultCase{"MissingRecord", Faults({"missing-block:3"}), LINK_SEQUENCE_ERROR, false, 8000},
        // The logger sends record 3 for ever, whatever the answer, and sooner than the link's
        // time-out of silence: each copy is acknowledged again until the link has taken as many
        // as it allows, then the request ends.
        FaultCase{"StuckRecord", Joined(Faults({"stuck:3"}), {"--ack-timeout", "300"}), LINK_DUPLICATE_BLOCK,
                  false, 4000},
        FaultCase{"NoiseBeforeRecords", Faults({"noise:1:0"}), LINK_OK, true, 5000},
        FaultCase{"NulsBeforeRecords", Faults({"nul:1:0"}), LINK_OK, true, 5000},
        // Input keeps coming, a byte every 300 ms, but a record never completes: the frame guard.
        FaultCase{"SlowBytes", Faults({"slow-bytes:4"}), LINK_TIMEOUT, false, 10000},
        // Every record trickles in a byte every 3 ms, over many reads and ticks, well within the guard.
        FaultCase{"Trickle", Joined(Faults({"slow-bytes:1:0"}), {"--slow-byte-ms", "3"}), LINK_OK, true,
                  8000},
        FaultCase{"Silence", Faults({"silence"}), LINK_TIMEOUT, false, 4000}),
    CaseName);

// The same read in the set without a header, from a logger of that set (type 3): its first
// block is at address 0, where its first record lies. A record there after others starts the
// block again; a copy of it right after it is a repeat like that of any other record.
class AsciiHeaderlessReadFault : public testing::TestWithParam<FaultCase> {};

TEST_P(AsciiHeaderlessReadFault, EndsWithItsResult) {
    Request r = AsciiRead('T', kTimeout, 100, 20);
    r.command = "TOL20T";
    r.request.firstBlock = 0;
    ExpectTelephoneRead(GetParam(), r, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AsciiHeaderlessReadFault,
    testing::Values(FaultCase{"Clean", {}, LINK_OK, true, 5000},
                    // The logger misses the ACK of the first record: the copy is dropped.
                    FaultCase{"RepeatFirstRecord", Faults({"repeat-record:1"}), LINK_OK, true, 5000},
                    // The first record for ever: its copies are acknowledged as often as the
                    // limit allows, never taken as the block starting again and again.
                    FaultCase{"StuckFirstRecord", Joined(Faults({"stuck:1"}), {"--ack-timeout", "300"}),
                              LINK_DUPLICATE_BLOCK, false, 4000},
                    FaultCase{"StuckRecord", Joined(Faults({"stuck:3"}), {"--ack-timeout", "300"}),
                              LINK_DUPLICATE_BLOCK, false, 4000},
                    // The whole block again from its first record, for ever: taken as the block
                    // starting again four times, and the fifth start ends the request (five times
                    // 16 records, one acknowledged a tick).
                    FaultCase{"Replay", Faults({"replay"}), LINK_DUPLICATE_BLOCK, false, 12000}),
    CaseName);

// The letters that name a channel take its digit: ".TOL10M3" reads channel 3's minimum and
// maximum block, which differs from channel 2's.
TEST(AsciiExchange, ChannelReadTakesTheChannelDigit) {
    Exchange ex(kType1, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = AsciiRead('M', kTimeout, 100, 20);
    r.command += '3';
    ASSERT_EQ(ex.Run(r.Get(), 8000), LINK_OK);
    Bytes got(256);
    ASSERT_EQ(ex.Link().ReadCaptureRecords(got.data(), 256, true), 0);
    sim::LoggerImage img = sim::LoggerImage::Defaults(1);
    EXPECT_EQ(got, img.AsciiRead('M', 3));
    EXPECT_NE(got, img.AsciiRead('M', 2));
}

// A cancel turns the link's ACK into 't', on which the logger stops sending: the request ends
// cancelled after its time-out of silence, the block unfinished.
TEST(AsciiExchange, CancelStopsTheLogger) {
    Exchange ex(kType1, 1, kTimeout, 9600);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = AsciiRead('T', kTimeout, 100, 20);
    EXPECT_EQ(ex.Run(r.Get(), 5000, 6), LINK_CANCELLED);
    Bytes got(256);
    EXPECT_NE(ex.Link().ReadCaptureRecords(got.data(), 256, true), 0);
}

// The information block captured whole, without acknowledgements: the records are checked once
// the end record has come, and a bad one cannot be asked for again.
class AsciiPlainCapture : public testing::TestWithParam<FaultCase> {};

TEST_P(AsciiPlainCapture, EndsWithItsResult) {
    const FaultCase& c = GetParam();
    Exchange ex(Joined({"--type", "49"}, c.simArgs), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = AsciiPlainRead('h', kTimeout, 100, 20);
    EXPECT_EQ(ex.Run(r.Get(), c.maxMs), c.result);
    const Bytes expected = sim::LoggerImage::Defaults(49).AsciiRead('h', 0);
    Bytes got(expected.size());
    const int rc = ex.Link().ReadCaptureRecords(got.data(), static_cast<std::int32_t>(got.size()), true);
    ExpectCapture(c, rc, got, expected);
    if (c.dataIntact) {
        // The raw file holds the text as received, ending with a whole end record.
        std::ifstream raw(ex.Link().RawFileName(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
        ASSERT_GE(text.size(), 11u);
        EXPECT_EQ(text.substr(text.size() - 11), ":00000001FF");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AsciiPlainCapture,
    testing::Values(FaultCase{"Clean", {}, LINK_OK, true, 5000},
                    // A bad record is dropped; the gap it leaves shows at the next record.
                    FaultCase{"BadCheck", Faults({"bad-check:2"}), LINK_SEQUENCE_ERROR, false, 5000},
                    // The last of the 14 data records (224 bytes): no record follows to show a gap.
                    FaultCase{"BadCheckOnLastRecord", Faults({"bad-check:14"}), LINK_CHECKSUM_ERROR, false,
                              5000},
                    // The copy is dropped: the data are whole, the result tells of the repeat.
                    FaultCase{"RepeatRecord", Faults({"repeat-record:3"}), LINK_DUPLICATE_BLOCK, true, 5000},
                    FaultCase{"MissingRecord", Faults({"missing-block:3"}), LINK_SEQUENCE_ERROR, false, 5000},
                    // Record 3 for ever, with nothing to stop it but the link's limit on copies.
                    FaultCase{"StuckRecord", Faults({"stuck:3"}), LINK_DUPLICATE_BLOCK, false, 4000},
                    // The whole reply again from its first record, for ever, never its end
                    // record: four restarts are let through, the fifth ends the capture.
                    FaultCase{"Replay", Faults({"replay"}), LINK_DUPLICATE_BLOCK, false, 4000},
                    FaultCase{"Noise", Faults({"noise:1:0"}), LINK_OK, true, 5000},
                    FaultCase{"Nuls", Faults({"nul:1:0"}), LINK_OK, true, 5000},
                    FaultCase{"Trickle", Joined(Faults({"slow-bytes:1:0"}), {"--slow-byte-ms", "3"}), LINK_OK,
                              true, 8000},
                    FaultCase{"Silence", Faults({"silence"}), LINK_TIMEOUT, false, 4000}),
    CaseName);

// Types 144 to 146 are asked for their information block by ".TOL10H" without acknowledgements
// and send their records straight through.
TEST(AsciiExchange, InformationBlockSentWithoutAcknowledgements) {
    for (const char* type : {"144", "145", "146"}) {
        SCOPED_TRACE(type);
        Exchange ex({"--type", type}, 1, kTimeout);
        ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
        Request r = AsciiRead('H', kTimeout, 100, 20);
        r.request.ackMode = r.request.ackModeB = 0;
        EXPECT_EQ(ex.Run(r.Get(), 5000), LINK_OK);
        const Bytes expected = sim::LoggerImage::Defaults(std::stoi(type)).AsciiRead('H', 0);
        Bytes got(expected.size());
        EXPECT_EQ(ex.Link().ReadCaptureRecords(got.data(), static_cast<std::int32_t>(got.size()), true), 0);
        EXPECT_EQ(got, expected);
    }
}

// The wake-up before identification: "AAAAAAAA", and an "A" back from the loggers that answer it.
TEST(AsciiExchange, WakeUpIsAnsweredByTheLoggersThatKnowIt) {
    struct Case {
        const char* type;
        int result;
    };
    for (const Case& c : {Case{"66", LINK_OK}, Case{"14", LINK_OK}, Case{"56", LINK_TIMEOUT}}) {
        SCOPED_TRACE(c.type);
        Exchange ex({"--type", c.type}, 1, kTimeout);
        ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
        Request r;
        r.command = "AAAAAAAA";
        r.spec.kind = REPLY_TERMINATOR;
        r.spec.terminator = 'A';
        r.request.ackMode = r.request.ackModeB = 1;
        r.request.timeoutSeconds = kTimeout;
        r.request.progressUnits = 1;
        r.request.preDelayMs = 100;
        EXPECT_EQ(ex.Run(r.Get(), 4000), c.result);
    }
}

TEST(AsciiExchange, ZWriteIsReadBack) {
    Exchange ex(kType1, 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    const Bytes block = TelephoneBlock("ATD0399");
    Request w = AsciiWrite(block, kTimeout, 100, 20);
    ASSERT_EQ(ex.Run(w.Get(), 8000), LINK_OK);

    Request r = AsciiRead('T', kTimeout, 100, 20);
    ASSERT_EQ(ex.Run(r.Get(), 5000), LINK_OK);
    int rc = -1;
    const Bytes got = ReadTelephones(ex.Link(), &rc);
    ASSERT_EQ(rc, 0);
    const Bytes before = ExpectedTelephones();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 128, got.begin())) << "slots 1-8 untouched";
    EXPECT_EQ(std::string(got.begin() + 128, got.begin() + 144), "ATD03990\r       ");
    EXPECT_EQ(std::string(got.begin() + 240, got.begin() + 256), "ATD03997\r       ");
}

class AsciiWriteFault : public testing::TestWithParam<FaultCase> {};

TEST_P(AsciiWriteFault, EndsWithItsResult) {
    const FaultCase& c = GetParam();
    Exchange ex(Joined(kType1, c.simArgs), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request w = AsciiWrite(TelephoneBlock("ATD0444"), kTimeout, 100, 20);
    EXPECT_EQ(ex.Run(w.Get(), c.maxMs), c.result);
}

INSTANTIATE_TEST_SUITE_P(Faults, AsciiWriteFault,
                         testing::Values(
                             // The logger refuses two records once each; the link sends each again.
                             FaultCase{"NakedRecords", Faults({"nak:2", "nak:4"}), LINK_OK, true, 8000},
                             // No "u": nothing came at all.
                             FaultCase{"Silence", Faults({"silence"}), LINK_TIMEOUT, false, 5000},
                             // Every record refused: the link gives up after its re-sends and the time-out.
                             FaultCase{"AlwaysNak", Faults({"nak:1:0"}), LINK_TIMEOUT, false, 8000}),
                         CaseName);

}  // namespace
}  // namespace e2e
