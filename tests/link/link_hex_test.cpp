// Intel HEX: the records the link sends, plain and record-wise capture, write acknowledgements.
#include <cstring>
#include <map>

#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

// Joins the byte vectors in the order given, so the expected contents of a capture can be built
// from several records. An empty list gives an empty vector.
std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(HexRecords, PeerWriterMatchesTheStandardExample) {
    // The checksum is the two's complement of the byte sum: 0x10 + 0 + 0 + 0 + (0 + 1 + … + 15 =
    // 0x78) = 0x88, and 0x100 − 0x88 = 0x78.
    EXPECT_EQ(HexRecord(0, 0, Series(16)), ":10000000000102030405060708090A0B0C0D0E0F78");
}

TEST(HexRecords, DataIsCutIntoThirtyTwoByteRecordsAtRunningAddresses) {
    Rig<> rig;
    const auto data = Series(40, 0x40);
    // Forty bytes at 0x1000 give one full record of 32 and one of 8 at 0x1000 + 32 = 0x1020. With
    // the third argument true, the list closes with the end record.
    rig.link->BuildHexRecords(data.data(), 40, true, 0x1000, 0);
    EXPECT_EQ(
        rig.link->HexRecords(),
        (std::vector<std::string>{
            HexRecord(0x1000, 0, std::vector<std::uint8_t>(data.begin(), data.begin() + 32)),
            HexRecord(0x1020, 0, std::vector<std::uint8_t>(data.begin() + 32, data.end())), ":00000001FF"}));
}

TEST(HexRecords, ExtraByteCountsInTheLengthButNotInTheAddress) {
    // A rig built with (1, 1) ends every record with a CR, the end record included.
    Rig<> rig(1, 1);
    const auto data = Series(40);
    // The extra byte 0x5A leads each record's data, so the length fields read 33 and 9. The
    // addresses still step by 32 data bytes only: 0, then 32.
    rig.link->BuildHexRecords(data.data(), 40, true, 0, 0x5A);
    // Copies a record's data with the extra byte put in front, as the link places it.
    auto with = [](std::vector<std::uint8_t> d) {
        d.insert(d.begin(), 0x5A);
        return d;
    };
    EXPECT_EQ(rig.link->HexRecords(),
              (std::vector<std::string>{
                  HexRecord(0, 0, with(std::vector<std::uint8_t>(data.begin(), data.begin() + 32))) + "\r",
                  HexRecord(32, 0, with(std::vector<std::uint8_t>(data.begin() + 32, data.end()))) + "\r",
                  ":00000001FF\r"}));
}

// One plain-capture scenario. legend names it in the trace, reply is the raw text the peer
// delivers, result and data are the expected result and captured bytes, and expectedTotal goes
// into the reply spec (0 unless a case sets it).
struct CaptureCase {
    const char* legend;
    std::string reply;
    std::int16_t result;
    std::vector<std::uint8_t> data;
    std::int32_t expectedTotal = 0;
};

TEST(HexCapture, PlainCaptureParsesTheRawReply) {
    // Three consecutive 16-byte blocks whose values continue from one to the next, meant for
    // addresses 0, 16 and 32.
    const auto a = Series(16), b = Series(16, 16), c = Series(16, 32);
    // It sits at 0x10, right after a, so only its length can make it fail.
    std::string badLength = HexRecord(0x10, 0, Series(34));  // more data than a stored record holds
    std::string nonHex = HexRecord(0, 0, std::vector<std::uint8_t>(4, 0));
    // Position 9 is the first data byte, after ':', the count, the address and the type. The case
    // still expects LINK_OK, so "0G" must decode to the same 0 the checksum was built on.
    nonHex.replace(9, 2, "0G");  // a non-hex character decodes as 0
    std::string lower = HexRecord(0, 0, {0xAB, 0xCD});
    // The checksum digits are lowered too, and the case still expects LINK_OK.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
    // For "same low byte", 0x110 arrives where 0x10 is expected and matches in its low byte, so it
    // is kept. 0x220 then matches 0x20 the same way but is refused right after. For "first block
    // out of sequence", two bytes at 0xFFFE end at 0x10000, whose 16-bit address is 0, the address
    // of a. In ":0000000AFF" the type's second character 'A' is 0x41, whose low four bits give 1,
    // the end record.
    const std::vector<CaptureCase> cases = {
        {"one record of 16 at 0", HexRecord(0, 0, a) + ":00000001FF", LINK_OK, a},
        {"records in sequence", HexRecord(0, 0, a) + "\r\n" + HexRecord(16, 0, b) + "\r\n:00000001FF",
         LINK_OK, Concat({a, b})},
        {"bad checksum dropped", HexRecord(0, 0, a) + HexRecord(16, 0, b, 1) + ":00000001FF",
         LINK_CHECKSUM_ERROR, a},
        {"repeated record dropped",
         HexRecord(0, 0, a) + HexRecord(0, 0, a) + HexRecord(16, 0, b) + ":00000001FF", LINK_DUPLICATE_BLOCK,
         Concat({a, b})},
        {"gap in the addresses", HexRecord(0, 0, a) + HexRecord(0x40, 0, c) + ":00000001FF",
         LINK_SEQUENCE_ERROR, a},
        {"same low byte tolerated once", HexRecord(0, 0, a) + HexRecord(0x110, 0, b) + ":00000001FF", LINK_OK,
         Concat({a, b})},
        {"same low byte not tolerated again at once",
         HexRecord(0, 0, a) + HexRecord(0x110, 0, b) + HexRecord(0x220, 0, c) + ":00000001FF",
         LINK_SEQUENCE_ERROR, Concat({a, b})},
        {"gap accepted once the whole total is in",
         HexRecord(0, 0, a) + HexRecord(0x40, 0, c) + ":00000001FF", LINK_OK, Concat({a, c}), 16},
        {"first block out of sequence", HexRecord(0xFFFE, 0, {1, 2}) + HexRecord(0, 0, a) + ":00000001FF",
         LINK_OK, Concat({{1, 2}, a})},
        {"record longer than its field", HexRecord(0, 0, a) + badLength + ":00000001FF", LINK_CHECKSUM_ERROR,
         a},
        {"non-hex character", nonHex + ":00000001FF", LINK_OK, {0, 0, 0, 0}},
        {"lower-case digits", lower + ":00000001FF", LINK_OK, {0xAB, 0xCD}},
        {"type above 2 discarded", HexRecord(0, 3, b) + HexRecord(0, 0, a) + ":00000001FF", LINK_OK, a},
        {"end record ends the capture at its start", HexRecord(0, 0, a) + ":0000000AFF", LINK_OK, a},
        // The type is the low four bits of the type's second character: "10" is a data record.
        {"type pair 10 counts as data", HexRecord(0, 0x10, a) + ":00000001FF", LINK_OK, a},
    };
    // Each case runs on a fresh rig. The peer answers any write with the whole reply 300 ms later.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        // Copied so that the peer lambda owns its text for the whole run.
        const std::string reply = c.reply;
        rig.port->SetPeer(
            [reply](vt::FakeSerialPort& p, std::span<const std::uint8_t>) { p.Deliver(300, reply); });
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_CAPTURE;
        spec.expectedTotal = c.expectedTotal;
        LinkRequest r = CommandRequest(spec);
        r.firstBlock = -2;
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), c.result);
        // A buffer exactly as large as the expected data reads back with 0, and one byte more gets
        // 255. Together they show the capture holds that many bytes and no more.
        std::vector<std::uint8_t> got(c.data.size());
        EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), static_cast<int>(got.size()), true), 0);
        EXPECT_EQ(got, c.data);
        std::vector<std::uint8_t> oneMore(c.data.size() + 1);
        EXPECT_EQ(rig.link->ReadCaptureRecords(oneMore.data(), static_cast<int>(oneMore.size()), false), 255);
    }
}

// Each tail starts an end record: a bare ":00", a longer fragment, or a whole end record followed
// by junk.
TEST(HexCapture, PlainCaptureStopsAtTheStartOfTheEndRecordAndCompletesIt) {
    for (const std::string& tail :
         {std::string(":00"), std::string(":0000"), std::string(":00000001FF\r\nJUNK")}) {
        Rig<> rig;
        // The captured file must hold the data record and then a whole ":00000001FF" in every
        // case. So the link completes the end record itself and drops whatever follows its start.
        const std::string reply = HexRecord(0, 0, Series(8)) + tail;
        rig.port->SetPeer([reply](vt::FakeSerialPort& p, std::span<const std::uint8_t>) {
            // The last two characters come 100 ms later. For the ":00" tail, the first piece ends
            // with the lone ':' of the end record.
            p.Deliver(100, reply.substr(0, reply.size() - 2));
            p.Deliver(200, reply.substr(reply.size() - 2));
        });
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_CAPTURE;
        rig.link->StartRequest(CommandRequest(spec));
        const int ticks = rig.Run();
        // At most two ticks: the capture ends when the end record's start is seen, with no wait
        // for a time-out.
        EXPECT_LE(ticks, 2) << tail;
        EXPECT_EQ(rig.link->Result(), LINK_OK) << tail;
        const auto raw = ReadFile("comn0000.tmp");
        const std::string text(raw.begin(), raw.end());
        EXPECT_EQ(text, HexRecord(0, 0, Series(8)) + ":00000001FF") << tail;
    }
}

// A logger that answers a command with records one by one, each after the acknowledgement of
// the one before (ACK), sending the same one again after NAK.
struct AckingLogger {
    // Replies to send, in order; next indexes the one due.
    std::vector<std::string> records;
    std::vector<int> spoilFirstSend;  // indexes whose first send has a bad checksum
    std::size_t next = 0;
    // requests counts writes that begin with a request-record header.
    int naks = 0, acks = 0, requests = 0;
    // Every record as delivered, spoiled or not.
    std::vector<std::string> sent;

    // "C" starts with the first record. Each ACK byte in a write advances next and sends the
    // following record, and each NAK byte sends the current one again. A single write may carry
    // several such bytes.
    void Attach(vt::FakeSerialPort& port) {
        port.SetPeer([this](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            const std::string text(w.begin(), w.end());
            if (text == "C") return Send(p);
            for (std::uint8_t b : w) {
                if (b == 0x06) {
                    ++acks;
                    ++next;
                    Send(p);
                } else if (b == 0x15) {
                    ++naks;
                    Send(p);
                }
            }
            // rfind at position 0 is a prefix test.
            if (text.rfind(":03000000", 0) == 0) ++requests;
        });
    }
    // Past the last record nothing is sent, so extra acknowledgements after the end record get no
    // answer.
    void Send(vt::FakeSerialPort& p) {
        if (next >= records.size()) return;
        std::string rec = records[next];
        for (int& i : spoilFirstSend) {
            if (static_cast<std::size_t>(i) == next) {
                // Flipping the last checksum digit between '0' and '1' always changes the
                // checksum. Setting the index to −1 spoils only the first send, so the resend
                // after NAK is good.
                rec.back() = rec.back() == '0' ? '1' : '0';
                i = -1;
            }
        }
        sent.push_back(rec);
        p.Deliver(100, rec);
    }
};

LinkRequest CaptureRequest(const LinkReplySpec& spec, int ackMode) {
    // ackMode 1 answers each record with ACK or NAK and 2 with request records, as the tests below
    // use them.
    LinkRequest r = CommandRequest(spec, "C", 2);
    r.ackMode = ackMode;
    return r;
}

// Runs a record-wise capture (ACK/NAK) against the logger.
void RunAckedCapture(Rig<>& rig, AckingLogger& logger) {
    logger.Attach(*rig.port);
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    rig.link->StartRequest(CaptureRequest(spec, 1));
    rig.Run();
}

// The logger sends two data records and the end record.
TEST(HexCaptureWithAck, EachRecordIsAcknowledgedAndTheEndTwice) {
    Rig<> rig;
    AckingLogger logger;
    logger.records = {HexRecord(0, 0, Series(16)), HexRecord(16, 0, Series(16, 16)), ":00000001FF"};
    RunAckedCapture(rig, logger);
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    // "C", one ACK for each data record, then two for the end record. The last two move next past
    // the list, so the logger stays silent.
    EXPECT_EQ(rig.port->AllWrittenText(), "C\x06\x06\x06\x06");
    std::vector<std::uint8_t> got(32);
    EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 32, true), 0);
    EXPECT_EQ(got, Series(32));
}

TEST(HexCaptureWithAck, BadRecordIsRefusedAndItsRepeatClearsTheResult) {
    Rig<> rig;
    AckingLogger logger;
    logger.records = {HexRecord(0, 0, Series(16)), HexRecord(16, 0, Series(16, 16)), ":00000001FF"};
    // The second record's first send is spoiled, so the link NAKs it and the good resend follows.
    logger.spoilFirstSend = {1};
    RunAckedCapture(rig, logger);
    EXPECT_EQ(logger.naks, 1);
    // The NAKed record's error does not remain once its repeat is taken.
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    std::vector<std::uint8_t> got(32);
    EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 32, true), 0);
    EXPECT_EQ(got, Series(32));
}

TEST(HexCaptureWithAck, RepeatedRecordIsAcknowledgedAgainAndStoredOnce) {
    Rig<> rig;
    const std::string a = HexRecord(0, 0, Series(16)), b = HexRecord(16, 0, Series(16, 16));
    // This peer pushes b twice without waiting for any acknowledgement.
    rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (w.size() == 1 && w[0] == 'C') {
            p.Deliver(100, a);
            p.Deliver(200, b);
            p.Deliver(300, b);
            p.Deliver(400, ":00000001FF");
        }
    });
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    rig.link->StartRequest(CaptureRequest(spec, 1));
    rig.Run();
    // The repeat is answered with ACK; the end record's acknowledgement clears the repeat's result.
    EXPECT_EQ(rig.port->AllWrittenText(), "C\x06\x06\x06\x06\x06");
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    std::vector<std::uint8_t> got(32);
    EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 32, true), 0);
    // The repeat is stored once: exactly 32 bytes in sequence.
    EXPECT_EQ(got, Series(32));
}

TEST(HexCaptureWithAck, TypeIsTheLowFourBitsOfTheTypesSecondCharacter) {
    // "10" reads as a data record and "0A" as the end record (both with their own correct
    // checksums); reading the whole type byte would discard both and end by time-out.
    Rig<> rig;
    AckingLogger logger;
    // The end record is built with type 0x0A and no data; its own correct checksum keeps it from
    // being refused.
    logger.records = {HexRecord(0, 0x10, Series(16)), HexRecord(0, 0x0A, {})};
    RunAckedCapture(rig, logger);
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(logger.naks, 0);
    std::vector<std::uint8_t> got(16);
    EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 16, true), 0);
    EXPECT_EQ(got, Series(16));
}

TEST(HexCaptureWithAck, RequestRecordsAskForTheNextAddressAndRepeatOnSilence) {
    Rig<> rig;
    rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        // Only "C" is answered, so every request record that follows goes unanswered.
        if (w.size() == 1 && w[0] == 'C') p.Deliver(100, HexRecord(0, 0, Series(16)));
    });
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    rig.link->StartRequest(CaptureRequest(spec, 2));
    const int ticks = rig.Run();
    // After the record: a request for address 0x000F (address + length - 1); then on each
    // time-out a request for the expected address, until four have gone out.
    const std::string request = ":0300000041" + std::string("0F00") + "AD";
    std::string want = "C" + request;
    for (int i = 0; i < 3; ++i) want += ":03000000410F00AD";
    EXPECT_EQ(rig.port->AllWrittenText(), want);
    EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
    // The acknowledging request counts among the four of the state: three time-outs repeat it.
    EXPECT_EQ(ticks, 4 * 20);
}

TEST(HexCaptureWithAck, RequestRecordsAnswerFaultsWithTheExpectedAddress) {
    // A logger that answers each request record with the record at the address asked for (the
    // end record when it has none there); the address asked for after a record is its last byte.
    struct Case {
        const char* legend;
        unsigned spoilAt;  // address whose first send has a bad checksum (0xFFFF: none)
        bool sendTwice;    // the first record comes twice
        std::vector<unsigned> requests;
    };
    const std::vector<Case> cases = {
        {"clean", 0xFFFF, false, {0x0F, 0x1E, 0xFFFF}},
        {"bad checksum asks again for the expected address", 0x0F, false, {0x0F, 0x0F, 0x1E, 0xFFFF}},
        {"repeat answered with the expected address", 0xFFFF, true, {0x0F, 0x1E, 0xFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        const std::map<unsigned, std::string> records = {{0x00, HexRecord(0x00, 0, Series(16))},
                                                         {0x0F, HexRecord(0x0F, 0, Series(16, 16))}};
        auto recordAt = [&](unsigned address) {
            auto it = records.find(address);
            return it == records.end() ? std::string(":00000001FF") : it->second;
        };
        unsigned spoil = c.spoilAt;
        std::vector<unsigned> requests;
        std::vector<std::string> others;  // anything else written, such as ACK or NAK
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            const std::string text(w.begin(), w.end());
            if (text == "C") return p.Deliver(100, c.sendTwice ? recordAt(0) + recordAt(0) : recordAt(0));
            // A request record is 17 characters: the 11-character header, four address digits and
            // two checksum digits. Anything else, such as an ACK or NAK byte, must never appear in
            // this mode.
            if (text.size() != 17 || text.rfind(":0300000041", 0) != 0) return others.push_back(text);
            // The address arrives low byte first: characters 11–12 are the low byte and 13–14 the
            // high byte.
            const unsigned low = std::stoul(text.substr(11, 2), nullptr, 16);
            const unsigned address = low | std::stoul(text.substr(13, 2), nullptr, 16) << 8;
            requests.push_back(address);
            std::string rec = recordAt(address);
            if (address == spoil) {
                rec.back() = rec.back() == '0' ? '1' : '0';
                spoil = 0xFFFF;
            }
            p.Deliver(100, rec);
        });
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_CAPTURE;
        LinkRequest r = CaptureRequest(spec, 2);
        r.firstBlock = -2;  // no record here is let through as the first block
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        EXPECT_EQ(requests, c.requests);
        EXPECT_TRUE(others.empty());
        std::vector<std::uint8_t> got(32);
        EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 32, true), 0);
        EXPECT_EQ(got, Series(32));
        // 33 bytes fail with 255, so the capture holds exactly the 32 stored.
        std::vector<std::uint8_t> more(33);
        EXPECT_EQ(rig.link->ReadCaptureRecords(more.data(), 33, true), 255);
    }
}

TEST(HexCaptureWithAck, CancelAnswersWithTheCancelCharacterUntilTheLoggerStops) {
    Rig<> rig;
    AckingLogger logger;
    // Forty records at steps of 16, enough that the capture is still running after five ticks.
    for (unsigned i = 0; i < 40; ++i) logger.records.push_back(HexRecord(16 * i, 0, Series(16)));
    logger.Attach(*rig.port);
    // This peer takes the logger's place. It advances on ACK or 't' but sends again only on ACK.
    rig.port->SetPeer([&logger](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (w.size() == 1 && w[0] == 'C') return logger.Send(p);
        if (w.size() == 1 && (w[0] == 0x06 || w[0] == 't')) {
            ++logger.next;
            if (w[0] == 0x06) logger.Send(p);  // 't' makes this logger stop
        }
    });
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    rig.link->StartRequest(CaptureRequest(spec, 1));
    rig.Run(5);
    // A capture accepts the cancel and returns 1.
    EXPECT_EQ(rig.link->RequestCancel(), 1);
    const std::size_t before = rig.port->Writes().size();
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_CANCELLED);
    // The cancel writes exactly one more thing, the 't', and after it the logger sends nothing
    // further.
    ASSERT_EQ(rig.port->Writes().size(), before + 1);
    EXPECT_EQ(rig.port->Writes().back().bytes, Bytes("t"));
}

LinkRequest ZWriteRequest(const LinkReplySpec& spec) {
    LinkRequest r = CommandRequest(spec, "Z");
    // Both acknowledgement modes are set to 1 for the Z write.
    r.ackMode = r.ackModeB = 1;
    return r;
}

TEST(HexSend, WriteAfterTerminatorSendsRecordsEachAcknowledged) {
    for (const bool nakFirst : {false, true}) {
        Rig<> rig;
        int nakLeft = nakFirst ? 1 : 0;
        std::vector<std::string> received;
        // The logger answers "Z" with "u", then acknowledges each data record.
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            const std::string text(w.begin(), w.end());
            if (text == "Z") return p.Deliver(100, "u");
            if (text.empty() || text[0] != ':') return;
            received.push_back(text);
            if (text == ":00000001FF") return;  // the end record is not acknowledged
            // The post-decrement makes the first answer a NAK when nakLeft starts at 1; every
            // later answer is an ACK.
            p.Deliver(100, std::string(1, nakLeft-- > 0 ? '\x15' : '\x06'));
        });
        const auto data = Series(40);
        const LinkReplySpec spec = ZWriteSpec(data);
        rig.link->StartRequest(ZWriteRequest(spec));
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        const std::string first = HexRecord(0, 0, std::vector<std::uint8_t>(data.begin(), data.begin() + 32));
        const std::string second = HexRecord(32, 0, std::vector<std::uint8_t>(data.begin() + 32, data.end()));
        std::vector<std::string> want = {first, second, ":00000001FF"};
        // The NAKed first record is sent again before the second.
        if (nakFirst) want.insert(want.begin(), first);
        EXPECT_EQ(received, want);
    }
}

TEST(HexSend, ReplyRightBehindTheLastAcknowledgementIsCaptured) {
    // The logger acknowledges the last record and sends its reply in the same breath: the
    // acknowledgement is taken byte by byte so that the reply is left for the capture.
    Rig<> rig;
    const std::string reply = HexRecord(0, 0, Series(4, 0x70)) + ":00000001FF";
    rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        const std::string text(w.begin(), w.end());
        if (text == "Z") return p.Deliver(100, "u");
        // ACK and the whole reply arrive in one delivery.
        if (!text.empty() && text[0] == ':') p.Deliver(100, "\x06" + reply);
    });
    const auto data = Series(8);
    LinkReplySpec spec = ZWriteSpec(data);
    spec.kind = REPLY_TERMINATOR_HEX_SEND_CAPTURE;
    // No end record follows the data, and ackMode 0 leaves the reply to be captured as plain
    // records.
    spec.appendEndRecord = 0;
    LinkRequest r = ZWriteRequest(spec);
    r.ackMode = 0;
    rig.link->StartRequest(r);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    std::vector<std::uint8_t> got(4);
    EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 4, true), 0);
    EXPECT_EQ(got, Series(4, 0x70));
}

TEST(HexSend, InCrModeTheEndRecordIsAcknowledgedLikeAnyOther) {
    // A rig built with (1, 1) puts the link in CR mode; the peer therefore looks for "Z\r" and
    // "\r".
    Rig<> rig(1, 1);
    int acks = 0;
    rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        const std::string text(w.begin(), w.end());
        if (text == "Z\r" || text == "\r") return p.Deliver(100, "u");
        if (!text.empty() && text[0] == ':') {
            ++acks;
            p.Deliver(100, "\x06\r");
        }
    });
    const auto data = Series(8);
    const LinkReplySpec spec = ZWriteSpec(data);
    rig.link->StartRequest(ZWriteRequest(spec));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    // Two acknowledgements: the single 8-byte data record and the end record.
    EXPECT_EQ(acks, 2);
    EXPECT_EQ(rig.link->HexRecords().back(), ":00000001FF\r");
}

// Records answered by 'A' replies carrying the next write address, then a data reply.
TEST(HexSend, WriteRepliesCarryTheNextAddressAndADataReplyEndsTheScript) {
    // The 'A' reply carries an address low byte first. {'A', 0x08, 0x01} is 0x0108, that is 0x100
    // + 8, the address after the data. The wrong reply gives 0x0100, the start unchanged, and the
    // test then expects the record to be written twice.
    for (const bool wrongFirst : {false, true}) {
        Rig<> rig;
        int writes = 0;
        bool wrong = wrongFirst;
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            if (w.empty() || w[0] != ':') return;
            ++writes;
            if (wrong) {
                wrong = false;
                return p.Deliver(100, HexRecord(0, 0, {'A', 0x00, 0x01}));
            }
            p.Deliver(100, HexRecord(0, 0, {'A', 0x08, 0x01}));
            // The 'H' reply comes 200 ms after the address reply and is what the capture keeps,
            // its leading 'H' included.
            p.Deliver(300, HexRecord(0, 0, {'H', 1, 2, 3}));
        });
        const auto data = Series(8);
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_SEND_HEX_REPLY;
        spec.data = data.data();
        spec.dataLength = 8;
        spec.startAddress = 0x100;
        spec.extraByte = 0x5A;
        LinkRequest r;
        r.reply = &spec;
        r.ackModeB = 2;
        r.ackMode = 1;
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_OK) << wrongFirst;
        EXPECT_EQ(writes, wrongFirst ? 2 : 1);
        std::vector<std::uint8_t> got(4);
        EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 4, false), 0);
        EXPECT_EQ(got, (std::vector<std::uint8_t>{'H', 1, 2, 3}));
    }
}

TEST(HexSend, DataChunksOfTwentyBytesOneATickThenAcknowledgement) {
    struct Case {
        std::uint8_t kind;
        std::string answers;  // after the data
        std::int16_t result;
    };
    // With TERMINATOR_THEN_DATA a NAK ends the write with LINK_NAK. With CHUNKS_2, a NAK followed
    // by an ACK still ends with LINK_OK.
    for (const Case& c : std::vector<Case>{{REPLY_TERMINATOR_THEN_DATA, "\x06", LINK_OK},
                                           {REPLY_TERMINATOR_THEN_DATA, "\x15", LINK_NAK},
                                           {REPLY_TERMINATOR_THEN_CHUNKS_2, "\x15\x06", LINK_OK}}) {
        Rig<> rig;
        const auto data = Series(50);
        std::size_t dataBytes = 0;
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            // The terminator is echoed back 100 ms after it is written.
            if (w.size() == 1 && w[0] == 'W') return p.Deliver(100, "W");
            dataBytes += w.size();
            // Answers start only once all 50 data bytes are in, and come one every 100 ms.
            if (dataBytes == 50) {
                for (std::size_t i = 0; i < c.answers.size(); ++i)
                    p.Deliver(100 * (i + 1), c.answers.substr(i, 1));
            }
        });
        LinkReplySpec spec;
        spec.kind = c.kind;
        spec.terminator = 'W';
        spec.data = data.data();
        spec.dataLength = 50;
        LinkRequest r;
        r.command = "W";
        r.commandLength = 1;
        r.reply = &spec;
        r.ackModeB = 1;
        r.timeoutSeconds = 1;
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), c.result) << int(c.kind);
        // Four writes: the terminator, then 50 bytes cut 20, 20, 10.
        ASSERT_EQ(rig.port->Writes().size(), 4u);
        EXPECT_EQ(rig.port->Writes()[1].bytes.size(), 20u);
        EXPECT_EQ(rig.port->Writes()[3].bytes.size(), 10u);
        EXPECT_EQ(rig.port->Writes()[2].atMs - rig.port->Writes()[1].atMs, 100);
        // The echo arrives 100 ms after the terminator and the pause adds 200 ms, so the first
        // chunk goes out at least 300 ms after the terminator.
        if (c.kind == REPLY_TERMINATOR_THEN_CHUNKS_2) {
            // The 200 ms pause between the terminator and the data.
            EXPECT_GE(rig.port->Writes()[1].atMs - rig.port->Writes()[0].atMs, 300);
        }
    }
}

}  // namespace
}  // namespace linktest
