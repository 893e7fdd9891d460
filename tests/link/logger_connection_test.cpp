// The connection on a fake line: requests by logger type as they go out, identification
// through its candidates, and the end of a multi-part transfer reported after its tick.
#include <functional>
#include <string>
#include <vector>

#include "command_frames.h"
#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

using ByteVec = std::vector<std::uint8_t>;

// The bauds the link set on the port after it was opened.
std::vector<int> Bauds(const vt::FakeSerialPort& port) {
    std::vector<int> out;
    for (std::size_t i = 1; i < port.Lines().size(); ++i) out.push_back(port.Lines()[i].baud);
    return out;
}

// Calls `answer` with each command the link finished writing (up to its last CR).
void OnCommand(vt::FakeSerialPort& port, std::function<void(vt::FakeSerialPort&, const ByteVec&)> answer) {
    auto pending = std::make_shared<ByteVec>();
    port.SetPeer([pending, answer](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        pending->insert(pending->end(), w.begin(), w.end());
        if (pending->empty() || pending->back() != 0x0D) return;
        const ByteVec command = *pending;
        pending->clear();
        answer(p, command);
    });
}

bool Contains(const ByteVec& b, std::string_view text) {
    return std::string(b.begin(), b.end()).find(text) != std::string::npos;
}

// The telephone block of type 1: ".TOL10T", 250 ms before every byte after a 1500 ms wait.
TEST(LoggerConnection, RequestGoesOutAsTheTypeSpeaks) {
    Rig<> rig(1);
    ASSERT_EQ(rig.link->RequestTelephoneBlock(1, {}), 0);
    rig.Run(60);
    EXPECT_EQ(rig.port->AllWrittenText().substr(0, 7), ".TOL10T");
    const auto times = rig.WriteTimes();
    ASSERT_GE(times.size(), 7u);
    EXPECT_GE(times[0], 1500 + 250);
    for (std::size_t i = 1; i < 7; ++i) EXPECT_GE(times[i] - times[i - 1], 250) << i;
    EXPECT_EQ(rig.link->range, 7 + 8 - 1);
}

TEST(LoggerConnection, TypeWithoutTheRequestSendsNothing) {
    Rig<> rig(1);
    EXPECT_EQ(rig.link->RequestCommentBlock(3, {}), -1);
    EXPECT_EQ(rig.link->RequestMinMaxBlock(56, 1), -1);
    EXPECT_EQ(rig.link->RequestInfoBlock(7, {}, false, 0, false), -1);
    rig.Run(50);
    EXPECT_TRUE(rig.port->Writes().empty());
    EXPECT_EQ(rig.link->sessionsDone, 0);
}

// On a modem link whose port runs at 9600 baud only type 56 is asked; nobody answers.
TEST(LoggerConnection, ModemAt9600TriesOnlyType56) {
    Rig<> rig(0);
    EXPECT_TRUE(rig.link->StartIdentification());
    rig.Run();
    const ByteVec sent = rig.port->AllWritten();
    EXPECT_EQ(sent, Frame({0x02, 'H', 0x00}));
    EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
    EXPECT_EQ(rig.link->GetIdentifiedType(), kUnknownLoggerType);
    EXPECT_FALSE(rig.link->IsIdentifying());
    EXPECT_EQ(rig.link->sessionsDone, 1);
    EXPECT_TRUE(Bauds(*rig.port).empty());  // the modem's speed is left alone
}

// A logger that answers the wake-up is looked for on the second list: 66 at 9600 first.
TEST(LoggerConnection, WakeUpAnswerSwitchesToTheSecondList) {
    Rig<> rig(1, 1);
    std::vector<ByteVec> commands;
    OnCommand(*rig.port, [&](vt::FakeSerialPort& p, const ByteVec& c) {
        commands.push_back(c);
        if (Contains(c, "AAAAAAAA")) p.Deliver(100, "A");
    });
    EXPECT_TRUE(rig.link->StartIdentification());
    rig.Run();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(std::string(commands[0].begin(), commands[0].end()), "AAAAAAAA\r");
    EXPECT_EQ(commands[1], Frame({0x02, 'H', 0x00}));  // type 66
    // Wake-up, then 66, 14, 14, 49 and 53 at their speeds.
    EXPECT_EQ(Bauds(*rig.port), (std::vector<int>{9600, 9600, 9600, 19200, 9600, 9600}));
    EXPECT_EQ(commands.size(), 6u);
    EXPECT_TRUE(Contains(commands.back(), ".TOL40h"));
    EXPECT_EQ(rig.link->GetIdentifiedType(), kUnknownLoggerType);
    EXPECT_EQ(rig.link->sessionsDone, 1);
}

// On the cable the first candidate (56 at 19200) answers with a block whose type byte is 13:
// type 72, after the wake-up and one information request.
TEST(LoggerConnection, FirstCandidateAnswersWithItsBlock) {
    Rig<> rig(1, 1);
    ByteVec stream(12 + 426, 0x20);
    stream[12] = 13;  // type byte of the block
    int commands = 0;
    OnCommand(*rig.port, [&](vt::FakeSerialPort& p, const ByteVec& c) {
        if (!Contains(c, "TOL") && !Contains(c, "AAAA")) return;  // acknowledgements of the blocks
        ++commands;
        if (!Contains(c, "TOLBSC") || p.Lines().back().baud != 19200) return;
        p.Deliver(100, BlockFrame(64, 0, stream));
        p.Deliver(200, BlockFrame(1, static_cast<std::uint32_t>(stream.size()), {}));
    });
    EXPECT_TRUE(rig.link->StartIdentification());
    rig.Run();
    EXPECT_EQ(commands, 2);
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(rig.link->GetIdentifiedType(), 72);
    EXPECT_EQ(rig.link->sessionsDone, 1);
    EXPECT_EQ(rig.link->colours.back(), LINK_COLOUR_RECEIVED);
}

// The reply time-outs of each link kind, before identification and while it runs (only the
// cable's probes wait less), and the request tick limit: a day on the cable, an hour elsewhere.
TEST(LoggerConnection, TimeOutsAndTickLimitByLinkKind) {
    struct Case {
        const char* legend;
        std::uint8_t kind;
        bool identifying;
        int first, second, third, at;
        std::uint32_t tickLimit;
    };
    const Case cases[] = {
        {"modem", 0, false, 5, 5, 10, 8, 36000},
        {"modem, identifying", 0, true, 5, 5, 10, 8, 36000},
        {"cable", 1, false, 5, 5, 10, 8, 864000},
        {"cable, identifying", 1, true, 2, 2, 10, 8, 864000},
        {"packet network", 8, false, 10, 10, 10, 8, 36000},
        {"packet network, identifying", 8, true, 10, 10, 10, 8, 36000},
        {"modem of kind 17", 17, false, 40, 40, 40, 8, 36000},
        {"modem of kind 17, identifying", 17, true, 40, 40, 40, 8, 36000},
        {"any other kind", 2, false, 5, 5, 10, 8, 36000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig(c.kind);
        if (c.identifying) {
            ASSERT_TRUE(rig.link->StartIdentification());
            ASSERT_TRUE(rig.link->IsIdentifying());
        }
        EXPECT_EQ(rig.link->FirstReplyTimeout(), c.first);
        EXPECT_EQ(rig.link->SecondReplyTimeout(), c.second);
        EXPECT_EQ(rig.link->ThirdReplyTimeout(), c.third);
        EXPECT_EQ(rig.link->AtCommandTimeout(), c.at);
        EXPECT_EQ(rig.link->RequestTickLimit(), c.tickLimit);
    }
}

// The last part of a memory read ends its tick; the end reaches the owner through the poster,
// after that tick has returned.
TEST(LoggerConnection, EndOfMultiPartTransferIsPosted) {
    Rig<> rig(1);
    std::vector<std::function<void()>> posted;
    rig.link->SetEndPoster([&](std::function<void()> fn) { posted.push_back(std::move(fn)); });
    OnCommand(*rig.port, [](vt::FakeSerialPort& p, const ByteVec&) {
        ByteVec payload{0x01};
        payload.resize(1 + 234, 0x41);
        payload.insert(payload.end(), {0xEA, 0x00, 0x00, 0x60});
        p.Deliver(300, MemoryReply(0xA2, payload));
    });
    rig.link->RequestRunState(14, 0, 0);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_FALSE(rig.link->ticking);
    EXPECT_EQ(rig.link->sessionsDone, 0);
    EXPECT_EQ(rig.link->pumps, 0);  // no nested message loop
    ASSERT_EQ(posted.size(), 1u);
    posted[0]();
    EXPECT_EQ(rig.link->sessionsDone, 1);
}

// A cancel ends identification with the candidate that runs, whether the candidate's request
// took the cancel (binary, acknowledged) or ran on to its time-out (ASCII on the cable): no
// further candidate goes out, and the chain reports its end once.
TEST(LoggerConnection, CancelStopsIdentificationAtTheRunningCandidate) {
    struct Case {
        const char* legend;
        bool wakes;           // the logger answers the wake-up: the second list is asked
        const char* running;  // the command of the candidate that runs when the cancel comes
        int accepted;
        std::int16_t result;
    };
    const Case cases[] = {
        {"binary candidate takes the cancel", false, "TOLBSC", 1, LINK_CANCELLED},
        {"unacknowledged candidate runs on", true, ".TOL50", 0, LINK_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig(1, 1);
        OnCommand(*rig.port, [&](vt::FakeSerialPort& p, const ByteVec& command) {
            if (c.wakes && Contains(command, "AAAAAAAA")) p.Deliver(100, "A");
        });
        EXPECT_TRUE(rig.link->StartIdentification());
        while (rig.link->ticking && rig.port->AllWrittenText().find(c.running) == std::string::npos)
            rig.Run(1);
        rig.Run(2);  // the command is out; its reply is awaited
        const std::size_t writtenAtCancel = rig.port->AllWritten().size();
        EXPECT_EQ(rig.link->RequestCancel(), c.accepted);
        rig.Run();
        const std::string after = rig.port->AllWrittenText().substr(writtenAtCancel);
        EXPECT_EQ(after.find("TOL"), std::string::npos) << "another candidate after the cancel: " << after;
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_FALSE(rig.link->IsIdentifying());
        EXPECT_EQ(rig.link->GetIdentifiedType(), kUnknownLoggerType);
        EXPECT_EQ(rig.link->sessionsDone, 1);
    }
}

// An owner that hangs up as soon as identification reports its end (as the exchange does after
// a failed identification).
class HangsUpAfterIdentification : public TestLink {
public:
    using TestLink::TestLink;
    int OnSessionDone() override {
        const int r = TestLink::OnSessionDone();
        if (sessionsDone == 1) SendHangUp();
        return r;
    }
};

// The request the owner starts from the end of identification runs whole: the chain's end
// does not cut short the script that follows it.
TEST(LoggerConnection, RequestStartedFromTheEndOfIdentificationRuns) {
    Rig<HangsUpAfterIdentification> rig(0);
    EXPECT_TRUE(rig.link->StartIdentification());
    rig.Run();
    EXPECT_EQ(rig.port->AllWrittenText().substr(rig.port->AllWrittenText().size() - 5), "ATH0\r");
    EXPECT_EQ(rig.link->sessionsDone, 2);
    EXPECT_EQ(rig.link->Result(), LINK_NO_MODEM_RESPONSE) << "the hang-up waited for the modem's answer";
}

}  // namespace
}  // namespace linktest
