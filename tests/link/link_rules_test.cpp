// Rules of the link that show only at their edges: the longer time-out of records sent on a
// slow line, the plain capture's tolerance of an address that matches only in its low byte, the
// resends of a refused record, the address taken when the whole reply has come, and what is
// drained while a command goes out. Each case sits on either side of its edge.
#include <algorithm>

#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

// Sending Intel HEX records adds 946 / baud ticks (integer division) to the request's time-out:
// a tick or more below 947 baud, nothing from 947 on.
TEST(RecordSending, SlowLineLengthensTheTimeOut) {
    struct Case {
        std::int32_t baud;
        int extraTicks;
    };
    const Case cases[] = {{300, 3}, {473, 2}, {474, 1}, {946, 1}, {947, 0}, {1200, 0}, {9600, 0}};
    const std::vector<std::uint8_t> data = Series(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        Rig<> rig;
        ASSERT_EQ(rig.link->SetCommParams(c.baud, false, 0, false), 0);
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_SEND_CAPTURE;
        spec.data = data.data();
        spec.dataLength = static_cast<std::int32_t>(data.size());
        LinkRequest r = CommandRequest(spec, "C", 2);
        r.ackModeB = 1;
        rig.link->StartRequest(r);
        EXPECT_EQ(rig.link->TimeoutTicks(), 20 + c.extraTicks);
        // The silent logger's first record waits the whole of it.
        EXPECT_EQ(rig.Run(), 20 + c.extraTicks);
        EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);

        // A request that sends no records keeps its time-out on the same line.
        LinkReplySpec capture;
        capture.kind = REPLY_HEX_CAPTURE;
        rig.link->StartRequest(CommandRequest(capture, "C", 2));
        EXPECT_EQ(rig.link->TimeoutTicks(), 20);
    }
}

// One record of 16 bytes at `address`, its data telling it apart from the others.
std::string Record16(unsigned address, int n) {
    return HexRecord(address, 0, Series(16, n));
}

struct PlainCapture {
    std::int16_t result;
    int stored;  // data records in the decoded file
};

// Runs a plain capture of `records` and the end record.
PlainCapture CapturePlainly(const std::vector<unsigned>& addresses, std::int32_t expectedTotal = 0) {
    Rig<> rig;
    std::string reply;
    for (std::size_t i = 0; i < addresses.size(); ++i) reply += Record16(addresses[i], static_cast<int>(i));
    reply += ":00000001FF";
    rig.port->SetPeer([reply](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (w.size() == 1 && w[0] == 'C') p.Deliver(100, reply);
    });
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    spec.expectedTotal = expectedTotal;
    LinkRequest r = CommandRequest(spec, "C", 2);
    r.firstBlock = 0x7F00;  // no record here is let through as the first block
    rig.link->StartRequest(r);
    rig.Run(1000);
    // The end record is stored after the data records.
    return {rig.link->Result(),
            static_cast<int>(ReadFile(rig.link->DecodedFileName()).size() / kHexCaptureRecordSize) - 1};
}

// Addresses of records that follow each other from `from`, 16 bytes apart.
std::vector<unsigned> Run16(unsigned from, int count) {
    std::vector<unsigned> v;
    for (int i = 0; i < count; ++i) v.push_back(from + 16 * static_cast<unsigned>(i));
    return v;
}

std::vector<unsigned> Joined(std::vector<unsigned> a, const std::vector<unsigned>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An address out of sequence whose low byte equals the expected one is tolerated once, and
// after that only when more than 9 records have been parsed since the one tolerated last (the
// record in hand counts among them); every other jump is a sequence error and drops the record.
TEST(PlainHexCapture, AJumpThatKeepsTheLowByteIsToleratedOnceThenEveryTenRecords) {
    struct Case {
        const char* legend;
        std::vector<unsigned> addresses;
        PlainCapture expected;
    };
    // Three records from 0; the fourth expected at 0x0030.
    const std::vector<unsigned> head = Run16(0x0000, 3);
    const Case cases[] = {
        {"the first jump keeping the low byte", Joined(head, Run16(0x0130, 2)), {LINK_OK, 5}},
        {"a jump that changes the low byte", Joined(head, {0x0138, 0x0030}), {LINK_SEQUENCE_ERROR, 4}},
        // Tolerated at 0x0130; nine records later the tenth jumps again.
        {"a second jump as the tenth record after the first",
         Joined(Joined(head, Run16(0x0130, 10)), {0x02D0}),
         {LINK_OK, 14}},
        {"a second jump as the ninth record after the first",
         Joined(Joined(head, Run16(0x0130, 9)), {0x02C0}),
         {LINK_SEQUENCE_ERROR, 12}},
        // A dropped record is parsed all the same: it counts towards the ten.
        {"a dropped record counts among the ten",
         Joined(Joined(Joined(head, Run16(0x0130, 5)), {0x0555}), Joined(Run16(0x0180, 4), {0x02C0})),
         {LINK_SEQUENCE_ERROR, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const PlainCapture got = CapturePlainly(c.addresses);
        EXPECT_EQ(got.result, c.expected.result);
        EXPECT_EQ(got.stored, c.expected.stored);
    }
}

// A record sent with acknowledgements and refused with NAK goes out again, four times at most;
// the fifth NAK is not answered and the state runs into its time-out.
TEST(RecordSending, ARefusedRecordIsSentAgainFourTimesAtMost) {
    struct Case {
        int naks;  // NAKs before the logger takes the record (-1: every time)
        int sends;
        std::int16_t result;
    };
    const Case cases[] = {{1, 2, LINK_OK}, {4, 5, LINK_OK}, {-1, 5, LINK_TIMEOUT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.naks);
        Rig<> rig;
        int sends = 0;
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            if (w.size() == 1 && w[0] == 'C') return p.Deliver(50, "u");
            if (w.empty() || w[0] != ':') return;
            ++sends;
            const bool refuse = c.naks < 0 || sends <= c.naks;
            p.Deliver(50, std::vector<std::uint8_t>{refuse ? link_bytes::kNak : link_bytes::kAck});
        });
        const std::vector<std::uint8_t> data = Series(20);
        LinkReplySpec spec;
        spec.kind = REPLY_TERMINATOR_THEN_HEX_SEND;
        spec.terminator = 'u';
        spec.data = data.data();
        spec.dataLength = 20;
        LinkRequest r = CommandRequest(spec, "C", 1);
        r.ackModeB = 1;
        rig.link->StartRequest(r);
        rig.Run(1000);
        EXPECT_FALSE(rig.link->ticking);
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(rig.link->Result(), c.result);
    }
}

// Records acknowledged one by one: a record out of sequence is refused with NAK, except when
// the bytes received so far are the reply's whole expected total; then its address is taken as
// the expected one and the records after it follow on from there.
TEST(HexCaptureWithAck, AJumpOnceTheTotalIsInIsTakenAsTheNewSequence) {
    struct Case {
        std::int32_t expectedTotal;
        std::int16_t result;
        int stored;
        int naks;
    };
    // Two records of 16 bytes from 0, then two from 0x0500, then the end record.
    const Case cases[] = {
        {32, LINK_OK, 4, 0},
        {0, LINK_SEQUENCE_ERROR, 2, 2},
        {48, LINK_SEQUENCE_ERROR, 2, 2},
        {16, LINK_SEQUENCE_ERROR, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedTotal);
        Rig<> rig;
        const std::string reply = Record16(0x0000, 0) + Record16(0x0010, 1) + Record16(0x0500, 2) +
                                  Record16(0x0510, 3) + ":00000001FF";
        int naks = 0;
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            if (w.size() == 1 && w[0] == 'C') p.Deliver(100, reply);
            naks += static_cast<int>(std::count(w.begin(), w.end(), link_bytes::kNak));
        });
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_CAPTURE;
        spec.expectedTotal = c.expectedTotal;
        LinkRequest r = CommandRequest(spec, "C", 2);
        r.ackMode = 1;
        r.firstBlock = 0x7F00;
        rig.link->StartRequest(r);
        rig.Run(1000);
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(naks, c.naks);
        EXPECT_EQ(static_cast<int>(ReadFile(rig.link->DecodedFileName()).size() / kHexCaptureRecordSize),
                  c.stored + 1);  // and the end record
    }
}

// While a command goes out, one byte a tick, the input is drained before each tick's sending
// as long as more than 2 command bytes remain, and once more right before the second-to-last
// byte (that drain sees the modem's echo); an answer that comes after that is the reply and
// stays for the state that reads it.
TEST(CommandSending, InputIsDrainedWhileMoreThanTwoCommandBytesRemain) {
    struct Case {
        int remaining;  // command bytes not yet sent when the answer comes
        bool kept;
    };
    const Case cases[] = {{5, false}, {4, false}, {3, false}, {2, false}, {1, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        Rig<> rig;
        const std::string command = "ABCDEF";
        int written = 0;
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            written += static_cast<int>(w.size());
            if (static_cast<int>(command.size()) - written == c.remaining) p.Deliver(1, "X");
        });
        LinkReplySpec spec;
        spec.kind = REPLY_TERMINATOR;
        spec.terminator = 'X';
        LinkRequest r = CommandRequest(spec, command.c_str(), 1);
        r.byteDelayMs = 100;  // one byte a tick
        rig.link->StartRequest(r);
        rig.Run(1000);
        ASSERT_EQ(written, 6);
        EXPECT_EQ(rig.link->Result(), c.kept ? LINK_OK : LINK_TIMEOUT);
    }
}

// Data sent in chunks of 20 bytes, one chunk a tick, before an acknowledgement: the input is
// drained before each tick's chunk while more than 20 data bytes remain, so an acknowledgement
// that comes once the last chunk is due stays for the state that awaits it.
TEST(DataSending, InputIsDrainedWhileMoreThanTwentyDataBytesRemain) {
    struct Case {
        int bytes;      // data sent after the logger's terminator
        int remaining;  // data bytes not yet sent when the acknowledgement comes
        bool kept;
    };
    const Case cases[] = {{60, 40, false}, {41, 21, false}, {40, 20, true}, {41, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << c.remaining << " left");
        Rig<> rig;
        int sent = -1;  // data bytes written; -1 until the terminator has come
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            if (sent < 0) {
                if (w.size() == 1 && w[0] == 'C') {
                    p.Deliver(10, "W");
                    sent = 0;
                }
                return;
            }
            sent += static_cast<int>(w.size());
            if (c.bytes - sent == c.remaining) p.Deliver(1, std::vector<std::uint8_t>{link_bytes::kAck});
        });
        const std::vector<std::uint8_t> data = Series(c.bytes);
        LinkReplySpec spec;
        spec.kind = REPLY_TERMINATOR_THEN_CHUNKS_2;
        spec.terminator = 'W';
        spec.data = data.data();
        spec.dataLength = c.bytes;
        rig.link->StartRequest(CommandRequest(spec, "C", 1));
        rig.Run(1000);
        ASSERT_EQ(sent, c.bytes);
        EXPECT_EQ(rig.link->Result(), c.kept ? LINK_OK : LINK_TIMEOUT);
    }
}

}  // namespace
}  // namespace linktest
