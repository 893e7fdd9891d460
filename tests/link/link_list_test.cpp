// Command lists and the paging dialogue: nodes sent and retried on the tick, the expected
// answer found across reads, the block and its checksum.
#include <string>

#include "link_harness.h"

namespace linktest {
namespace {

constexpr char kStx = 0x02, kEtx = 0x03, kEsc = 0x1B, kAck = 0x06;

TEST(PagerList, NodesTextsAndTheBlockChecksum) {
    const LinkCommandList list = BuildPagerCommandList("123", "HELLO");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].send, "\r");
    EXPECT_EQ(list[0].expect, "ID=\r");
    EXPECT_EQ(list[1].send, std::string{kEsc} + "PG1\r");
    EXPECT_EQ(list[1].expect, std::string{kEsc} + "[p\r");
    // STX 123 CR HELLO CR ETX sums to 0x229.
    EXPECT_EQ(list[2].send, std::string{kStx} + "123\rHELLO\r" + kEtx + "229\r");
    EXPECT_EQ(list[2].expect, (std::string{kAck, '\r'}));
    EXPECT_EQ((std::vector<int>{list[0].triesLeft, list[1].triesLeft, list[2].triesLeft}),
              (std::vector<int>{10, 2, 2}));
    for (const LinkCommand& n : list) EXPECT_EQ(n.timeoutSeconds, 3);
    // Without a message the field stays empty.
    const LinkCommandList bare = BuildPagerCommandList("123", nullptr);
    ASSERT_EQ(bare.size(), 3u);
    const std::string block = std::string{kStx} + "123\r\r" + kEtx;
    EXPECT_EQ(bare[2].send, block + PagerChecksum(block) + "\r");
    // Each checksum character is '0' plus a nibble: 0x30 to 0x3F.
    EXPECT_EQ(PagerChecksum(std::string(255, '\x7F')), ">81");
}

TEST(PagerList, IdsAndMessagesThatWouldChangeTheFrameAreRefused) {
    for (const auto& [id, message] : std::vector<std::pair<const char*, const char*>>{{"12A", "HI"},
                                                                                      {"", "HI"},
                                                                                      {"12\r3", "HI"},
                                                                                      {"123",
                                                                                       "HI\x03"
                                                                                       "999"},
                                                                                      {"123", "A\rB"}}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(BuildPagerCommandList(id, message).empty());
    }
}

// A paging service: it answers the wake-up CR with "ID=" from the `wakeAt`th CR on, the log-on
// with ESC "[p" (in two pieces), a block with a good checksum with ACK, a bad one with NAK.
struct PagingService {
    int wakeAt = 1;
    int crs = 0;
    std::string pending;
    std::vector<std::string> received;  // whole texts: a CR, the log-on, a block

    void Attach(vt::FakeSerialPort& port) {
        port.SetPeer([this](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            pending.append(w.begin(), w.end());
            if (pending.empty() || pending.back() != '\r') return;
            const std::size_t etx = pending.find(kEtx);
            if (pending[0] == kStx && (etx == std::string::npos || pending.size() < etx + 5)) return;
            const std::string text = pending;
            pending.clear();
            received.push_back(text);
            if (text == "\r") {
                if (++crs >= wakeAt) p.Deliver(200, "\r\nID=\r");
            } else if (text == std::string{kEsc} + "PG1\r") {
                p.Deliver(50, "\r\n\x1b[");
                p.Deliver(250, "p\r");
            } else if (text[0] == kStx) {
                const bool good = text.substr(etx + 1, 3) == PagerChecksum(text.substr(0, etx + 1));
                p.Deliver(100, good ? std::string{kAck, '\r'} : std::string{0x15, '\r'});
            }
        });
    }
};

TEST(CommandList, PageGoesThroughAndIsReportedOnce) {
    Rig<> rig;
    PagingService service;
    service.wakeAt = 3;  // the service wakes on the third CR
    service.Attach(*rig.port);
    ASSERT_EQ(rig.link->RunCommandList(BuildPagerCommandList("123", "HELLO")), 0);
    EXPECT_EQ(rig.link->RequestCancel(), 0);  // a list cannot be cancelled
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(rig.link->sessionsDone, 1);
    ASSERT_EQ(service.received.size(), 5u);
    EXPECT_EQ(service.received[0], "\r");
    EXPECT_EQ(service.received[2], "\r");
    EXPECT_EQ(service.received[3], std::string{kEsc} + "PG1\r");
    // Each node after its 750 ms pause; the unanswered CRs 3 s apart.
    const auto& writes = rig.port->Writes();
    EXPECT_EQ(writes[1].atMs - writes[0].atMs, 3000 + 750);
}

TEST(CommandList, UnansweredNodeIsTriedItsTimesThenTheListEnds) {
    Rig<> rig;
    PagingService service;
    service.wakeAt = 100;  // never within the tries
    service.Attach(*rig.port);
    rig.link->RunCommandList(BuildPagerCommandList("123", "HELLO"));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
    EXPECT_EQ(rig.link->sessionsDone, 1);
    EXPECT_EQ(service.received, std::vector<std::string>(10, "\r"));
}

TEST(CommandList, ExpectedTextSplitOverReadsAndAmongOtherBytesIsFound) {
    Rig<> rig;
    rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t>) {
        p.Deliver(100, "noise I");
        p.Deliver(350, "D");
        p.Deliver(600, "=\r");
    });
    LinkCommandList list = {{"\r", std::string("ID=\r"), 1, 3}};
    rig.link->RunCommandList(list);
    list.clear();  // the link keeps its own copy
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(rig.link->sessionsDone, 1);
}

}  // namespace
}  // namespace linktest
