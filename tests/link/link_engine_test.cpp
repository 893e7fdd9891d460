// The engine's scripts, time-outs, limits, pacing and cancel on a fake clock and port.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "link/link_script_table.h"
#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

// A reply of `kind` that waits for the 'u' terminator.
LinkReplySpec AwaitU(int kind) {
    LinkReplySpec spec;
    spec.kind = static_cast<std::uint8_t>(kind);
    spec.terminator = 'u';
    return spec;
}

LinkRequest Request(const LinkReplySpec& spec, const char* command = "X", int timeout = 5) {
    return CommandRequest(spec, command, timeout);
}

struct ScriptCase {
    std::uint8_t kind;
    int ackModeB;
    int preDelay;
    std::vector<std::uint8_t> slots;
    std::vector<std::uint32_t> params;
};

TEST(LinkScript, EveryReplyKindBuildsItsStates) {
    const std::vector<ScriptCase> cases = {
        {REPLY_HEX_CAPTURE, 0, 0, {0, 3}, {}},
        {REPLY_HEX_CAPTURE, 0, 1500, {20, 0, 3}, {1500, 0, 0}},
        {REPLY_TERMINATOR_THEN_HEX_SEND, 1, 0, {0, 2, 1}, {}},
        {REPLY_TERMINATOR_HEX_SEND_CAPTURE, 1, 0, {0, 2, 1, 3}, {}},
        {REPLY_MODEM_RESULT, 0, 0, {0, 6}, {}},
        {REPLY_TERMINATOR_THEN_DATA, 1, 0, {0, 2, 8, 9}, {}},
        {REPLY_TERMINATOR_THEN_DATA, 0, 0, {0, 2, 8}, {}},
        {REPLY_SEND_ONLY, 0, 0, {0}, {}},
        {REPLY_HEX_SEND_HEX_REPLY, 0, 0, {1, 12}, {}},
        {REPLY_HEX_SEND_CAPTURE, 0, 0, {1, 3}, {}},
        {REPLY_HEX_SEND_HEX_REPLY_2, 0, 0, {1, 12}, {}},
        {REPLY_CLR_TEXT, 0, 0, {0, 13}, {}},
        {REPLY_LINE_CAPTURE, 0, 0, {0, 16}, {}},
        {REPLY_CRC_BLOCKS, 0, 0, {0, 17}, {}},
        {REPLY_BINARY_DOWNLOAD, 1, 0, {0, 18}, {}},
        {REPLY_TERMINATOR, 0, 0, {0, 2}, {}},
        {REPLY_TERMINATOR_THEN_CHUNKS, 0, 0, {0, 19, 20, 8}, {0, 0, 200, 0}},
        {REPLY_WAIT_ONLY, 0, 300, {20}, {300}},
        {REPLY_TERMINATOR_THEN_CHUNKS_2, 0, 50, {20, 0, 19, 20, 22}, {50, 0, 0, 200, 0}},
        {REPLY_SIGNAL_QUALITY, 0, 0, {0, 24}, {}},
        {REPLY_CR_LINES_ONLY, 0, 0, {25}, {}},
        {REPLY_CR_LINES, 0, 0, {0, 25}, {}},
        {REPLY_BINARY_SINGLE, 1, 0, {0, 27, 18}, {}},
        {REPLY_LINE_CAPTURE_ONLY, 0, 0, {16}, {}},
        {REPLY_RAW_CAPTURE, 0, 0, {28}, {}},
        {REPLY_MEMORY, 1, 0, {0, 29}, {}},
        {REPLY_TERMINATOR_ONLY, 0, 0, {2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " pre-delay " << c.preDelay);
        Rig<> rig;
        LinkReplySpec spec;
        spec.kind = c.kind;
        LinkRequest r = Request(spec, "AB");
        r.ackModeB = c.ackModeB;
        r.preDelayMs = c.preDelay;
        r.byteDelayMs = 500;  // keeps the send state from finishing at once
        rig.link->StartRequest(r);
        for (int i = 0; i < 10; ++i) {
            const std::uint8_t want =
                i < static_cast<int>(c.slots.size()) ? c.slots[i] : std::uint8_t{STATE_END};
            EXPECT_EQ(rig.link->ScriptSlot(i), want) << "slot " << i;
            const std::uint32_t param = i < static_cast<int>(c.params.size()) ? c.params[i] : 0;
            EXPECT_EQ(rig.link->ScriptParam(i), param) << "slot " << i;
        }
    }
}

TEST(LinkScript, SendOnlyEndsAtTheFirstTickAfterTheLastByte) {
    Rig<> rig;
    LinkReplySpec spec;
    spec.kind = REPLY_SEND_ONLY;
    EXPECT_EQ(rig.link->StartRequest(Request(spec, "HELLO")), LINK_OK);
    EXPECT_EQ(rig.port->AllWrittenText(), "HELLO");
    EXPECT_EQ(rig.Run(), 1);
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(rig.link->sessionsDone, 1);
    EXPECT_TRUE(rig.link->IsSessionClosed());
    // A tick that still comes after the end does nothing.
    rig.link->OnTick();
    EXPECT_EQ(rig.link->sessionsDone, 1);
}

TEST(LinkScript, WaitAloneEndsWithSuccessAfterItsTime) {
    Rig<> rig;
    rig.link->StartWait(300);
    EXPECT_EQ(rig.link->TimeoutTicks(), 50);  // the connection's second reply time-out
    EXPECT_EQ(rig.Run(), 6);
    EXPECT_EQ(rig.clock.MonotonicMillis() - rig.start, 300);
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_TRUE(rig.port->Writes().empty());
}

TEST(LinkScript, PreDelayWaitsOnFiftyMillisecondTicksThenSends) {
    Rig<> rig;
    LinkReplySpec spec;
    spec.kind = REPLY_SEND_ONLY;
    LinkRequest r = Request(spec, "Q");
    r.preDelayMs = 1500;
    rig.link->StartRequest(r);
    EXPECT_TRUE(rig.port->Writes().empty());
    EXPECT_EQ(rig.link->interval, 50);
    rig.Run();
    ASSERT_EQ(rig.port->Writes().size(), 1u);
    EXPECT_EQ(rig.port->Writes()[0].atMs - rig.start, 1500);
    EXPECT_EQ(rig.link->intervals, (std::vector<int>{50, 100}));
    EXPECT_EQ(rig.link->Result(), LINK_OK);
}

TEST(LinkScript, CaptureFileThatCannotBeCreatedEndsBeforeAnythingIsSent) {
    Rig<> rig;
    std::filesystem::create_directory("coma0000.tmp");  // a folder cannot be replaced by the file
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    rig.link->StartRequest(Request(spec, "CMD"));
    EXPECT_EQ(rig.Run(), 1);
    EXPECT_EQ(rig.link->Result(), LINK_CAPTURE_FILE_ERROR);
    EXPECT_TRUE(rig.port->Writes().empty());
    // The failed open is noted where the suite notes them.
    const auto errors = ReadFile("FileErrors.txt");
    EXPECT_NE(std::string(errors.begin(), errors.end()).find("coma0000.tmp"), std::string::npos);
}

TEST(LinkScript, CaptureFileReplacesAPlantedSymbolicLinkAndIsPrivate) {
    Rig<> rig;
    {
        std::FILE* f = std::fopen("victim.txt", "wb");
        std::fputs("keep", f);
        std::fclose(f);
    }
    std::filesystem::create_symlink("victim.txt", "coma0000.tmp");
    std::filesystem::create_symlink("victim.txt", "comn0000.tmp");
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t>) {
        p.Deliver(100, HexRecord(0, 0, Series(4)) + ":00000001FF");
    });
    rig.link->StartRequest(Request(spec, "CMD"));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(ReadFile("victim.txt"), Bytes("keep"));
    for (const char* name : {"coma0000.tmp", "comn0000.tmp"}) {
        struct stat st {};
        ASSERT_EQ(lstat(name, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST(LinkTimeout, SilenceEndsAStateAfterTenTicksPerSecond) {
    for (int seconds : {1, 3, 7}) {
        Rig<> rig;
        LinkReplySpec spec = AwaitU(REPLY_TERMINATOR);
        rig.link->StartRequest(Request(spec, "Z", seconds));
        EXPECT_EQ(rig.Run(), seconds * 10) << seconds;
        EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
    }
}

TEST(LinkTimeout, InputWithoutTheTerminatorKeepsItsOwnResult) {
    Rig<> rig;
    LinkReplySpec spec = AwaitU(REPLY_TERMINATOR);
    rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t>) { p.Deliver(300, "xyz"); });
    rig.link->StartRequest(Request(spec, "Z", 2));
    // The noise read at tick 3 restarts the silence count on that tick: 3 + 19 ticks.
    EXPECT_EQ(rig.Run(), 22);
    EXPECT_EQ(rig.link->Result(), LINK_NO_TERMINATOR);
}

TEST(LinkTimeout, TerminatorAfterNoiseStillSucceeds) {
    Rig<> rig;
    LinkReplySpec spec = AwaitU(REPLY_TERMINATOR);
    rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t>) {
        p.Deliver(300, "xyz");
        p.Deliver(700, "..u");
    });
    rig.link->StartRequest(Request(spec, "Z", 2));
    EXPECT_EQ(rig.Run(), 7);
    EXPECT_EQ(rig.link->Result(), LINK_OK);
}

// Kinds that only listen take what was already waiting; the others drain it before they send.
TEST(LinkTimeout, OnlyListeningKindsKeepWhatWasWaiting) {
    struct Case {
        std::uint8_t kind;
        std::int16_t result;
        int ticks;
    };
    for (const Case& c :
         std::vector<Case>{{REPLY_TERMINATOR_ONLY, LINK_OK, 1}, {REPLY_TERMINATOR, LINK_TIMEOUT, 20}}) {
        SCOPED_TRACE(int(c.kind));
        Rig<> rig;
        rig.port->Deliver(0, "u");
        LinkReplySpec spec = AwaitU(c.kind);
        rig.link->StartRequest(Request(spec, "Z", 2));
        EXPECT_EQ(rig.Run(), c.ticks);
        EXPECT_EQ(rig.link->Result(), c.result);
    }
}

TEST(LinkTimeout, RequestTickLimitEndsALongRequest) {
    Rig<BareLink> rig(2);  // 2 s: 20 ticks
    EXPECT_EQ(rig.link->RequestTickLimit(), 20u);
    LinkReplySpec spec = AwaitU(REPLY_TERMINATOR);
    rig.link->StartRequest(Request(spec, "Z", 60));
    EXPECT_EQ(rig.Run(), 20);
    EXPECT_EQ(rig.link->Result(), LINK_SESSION_LIMIT);
    // The count restarts with the next request.
    rig.link->StartRequest(Request(spec, "Z", 60));
    EXPECT_EQ(rig.Run(), 20);
    EXPECT_EQ(rig.link->Result(), LINK_SESSION_LIMIT);
}

// The link's limit holds for the whole session, not only for each request: a session of
// requests that each stay well within it ends at the limit, in the request that reaches it,
// however late the ticks come. The requests after it (the hang-up that follows an error) are
// held only to their own limit, so that the line is still closed.
TEST(LinkTimeout, TheLimitHoldsOverTheWholeSession) {
    for (const int tickMs : {100, 350}) {
        SCOPED_TRACE(tickMs == 100 ? "ticks on time" : "ticks 250 ms late");
        Rig<BareLink> rig(10);  // 10 s
        // Each "Z" is answered 4 s on; the "H" of the hang-up half a second on.
        rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            if (w.size() == 1 && w[0] == 'Z') p.Deliver(4000, "u");
            if (w.size() == 1 && w[0] == 'H') p.Deliver(500, "u");
        });
        const LinkReplySpec spec = AwaitU(REPLY_TERMINATOR);
        std::vector<std::int16_t> results;
        std::vector<std::int64_t> endedAtMs;
        for (const char* command : {"Z", "Z", "Z", "H"}) {
            rig.link->StartRequest(Request(spec, command, 60));
            while (rig.link->ticking) {
                rig.clock.Advance(rig.link->interval == CLoggerLink::kTickMs ? tickMs : rig.link->interval);
                rig.link->OnTick();
            }
            results.push_back(rig.link->Result());
            endedAtMs.push_back(rig.clock.MonotonicMillis() - rig.start);
        }
        EXPECT_EQ(results, (std::vector<std::int16_t>{LINK_OK, LINK_OK, LINK_SESSION_LIMIT, LINK_OK}));
        EXPECT_GE(endedAtMs[2], 10000);
        EXPECT_LE(endedAtMs[2], 10000 + tickMs);
        EXPECT_GE(endedAtMs[3] - endedAtMs[2], 500) << "the request after the limit runs its course";
    }
}

// A capture that asks for records by request records answers silence with a request; the tick
// limit is no silence: it ends the request on the tick that reaches it, without a request.
TEST(LinkTimeout, RequestTickLimitEndsACaptureThatAsksForRecords) {
    Rig<BareLink> rig(2);  // 2 s: 20 ticks
    int requests = 0;
    rig.port->SetPeer([&](vt::FakeSerialPort&, std::span<const std::uint8_t> w) {
        if (std::string(w.begin(), w.end()).rfind(":03000000", 0) == 0) ++requests;
    });
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    LinkRequest r = Request(spec, "C", 60);
    r.ackMode = 2;
    rig.link->StartRequest(r);
    EXPECT_EQ(rig.Run(), 20);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(rig.link->Result(), LINK_SESSION_LIMIT);
}

TEST(LinkWrite, FiftyOneZeroWritesInARowStallTheRequest) {
    Rig<> rig;
    rig.port->SetStalled(true);
    LinkReplySpec spec;
    spec.kind = REPLY_SEND_ONLY;
    rig.link->StartRequest(Request(spec, "ABCDEF"));
    EXPECT_EQ(rig.port->ZeroWrites(), 51);
    EXPECT_EQ(rig.Run(), 1);
    EXPECT_EQ(rig.link->Result(), LINK_WRITE_STALLED);
}

TEST(LinkWrite, ZeroWritesThatStopInTimeDoNotStall) {
    Rig<> rig;
    rig.port->RefuseNextWrites(50);
    LinkReplySpec spec;
    spec.kind = REPLY_SEND_ONLY;
    rig.link->StartRequest(Request(spec, "ABCDEF"));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(rig.port->AllWrittenText(), "ABCDEF");
}

// The count of zero writes runs only while nothing is written: every written byte restarts it.
// A stall ends the request without another write, also when it came outside a tick (the first
// sending of a request, or the sending after its leading wait).
TEST(LinkWrite, EveryWrittenByteRestartsTheZeroWriteCount) {
    struct Case {
        int refusedAfterEachByte;
        int preDelayMs;
        std::int16_t result;
        const char* written;
        int zeroWrites;
    };
    for (const Case& c : std::vector<Case>{{50, 0, LINK_OK, "ABCDEF", 5 * 50},
                                           {51, 0, LINK_WRITE_STALLED, "A", 51},
                                           {51, 100, LINK_WRITE_STALLED, "A", 51}}) {
        SCOPED_TRACE(testing::Message() << c.refusedAfterEachByte << " refused, pre-delay " << c.preDelayMs);
        Rig<> rig;
        const int refused = c.refusedAfterEachByte;
        rig.port->SetPeer(
            [refused](vt::FakeSerialPort& p, std::span<const std::uint8_t>) { p.RefuseNextWrites(refused); });
        LinkReplySpec spec;
        spec.kind = REPLY_SEND_ONLY;
        LinkRequest r = Request(spec, "ABCDEF");
        r.preDelayMs = c.preDelayMs;
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(rig.port->AllWrittenText(), c.written);
        EXPECT_EQ(rig.port->ZeroWrites(), c.zeroWrites);
    }
}

TEST(LinkPacing, ByteDelaysAndTheSwitchToTheLaterDelay) {
    Rig<> rig;
    LinkReplySpec spec;
    spec.kind = REPLY_SEND_ONLY;
    LinkRequest r = Request(spec, "ABCDEFGH");
    r.byteDelayMs = 30;
    r.delaySwitchCount = 4;
    r.laterByteDelayMs = 120;
    rig.link->StartRequest(r);
    EXPECT_EQ(rig.Run(), 3);
    // Four bytes 30 ms apart in the first call, the fifth still at 30 ms; from then on 120 ms,
    // which is longer than a tick, so one byte a tick, each 120 ms after the one before (the
    // wait for the tick counts in the delay).
    EXPECT_EQ(rig.WriteTimes(), (std::vector<std::int64_t>{30, 60, 90, 120, 150, 270, 390, 510}));
    EXPECT_EQ(rig.port->AllWrittenText(), "ABCDEFGH");
}

TEST(LinkPacing, CrModeSendsTheLastByteAndCrTogether) {
    Rig<> rig(1, 1);
    LinkReplySpec spec;
    spec.kind = REPLY_SEND_ONLY;
    LinkRequest r = Request(spec, "ABC");
    r.byteDelayMs = 10;
    rig.link->StartRequest(r);
    rig.Run();
    ASSERT_EQ(rig.port->Writes().size(), 3u);
    EXPECT_EQ(rig.port->Writes()[2].bytes, Bytes("C\r"));
    EXPECT_EQ(rig.WriteTimes(), (std::vector<std::int64_t>{10, 20, 30, 30}));
}

// In CR mode a command ends with exactly one CR, its own or an added one; outside it the
// command goes out as given.
TEST(LinkPacing, CrModeCommandEndsWithOneCr) {
    struct Case {
        std::uint8_t crMode;
        const char* command;
        const char* sent;
    };
    for (const Case& c : std::vector<Case>{
             {1, "ABC", "ABC\r"}, {1, "ABC\r", "ABC\r"}, {0, "ABC", "ABC"}, {0, "ABC\r", "ABC\r"}}) {
        SCOPED_TRACE(testing::Message() << "CR mode " << int(c.crMode) << ", " << c.command);
        Rig<> rig(1, c.crMode);
        LinkReplySpec spec;
        spec.kind = REPLY_SEND_ONLY;
        rig.link->StartRequest(Request(spec, c.command));
        rig.Run();
        EXPECT_EQ(rig.port->AllWrittenText(), c.sent);
        EXPECT_EQ(rig.link->Result(), LINK_OK);
    }
}

struct GuardCase {
    const char* legend;
    std::uint8_t kind;
    std::vector<std::uint8_t> frame;
    std::int64_t endsAtMs = 0;  // the frame guard: when the request ends
};

TEST(LinkFrameGuard, RecordWiseReadersEndAFrameThatTakesTooLong) {
    const std::string hex = HexRecord(0, 0, Series(16));
    const std::vector<GuardCase> cases = {
        // The clock's whole seconds start 200 ms before the command; byte i comes 100 + 900 i
        // ms after it. A frame begins in second 0 (Intel HEX: its ':'), 1 (binary: its second
        // byte) or 2 (memory: its third); the first byte more than 4 s later ends the request.
        {"Intel HEX record", REPLY_HEX_CAPTURE, {hex.begin(), hex.end()}, 100 + 6 * 900},
        {"binary block", REPLY_BINARY_DOWNLOAD, BlockFrame(0, 0, Series(40)), 100 + 7 * 900},
        {"memory reply", REPLY_MEMORY, MemoryReply(0xA2, Series(40)), 100 + 8 * 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        const auto frame = c.frame;
        // One byte every 900 ms: each keeps the 1 s silence count from running out.
        rig.port->SetPeer([frame](vt::FakeSerialPort& p, std::span<const std::uint8_t>) {
            for (std::size_t i = 0; i < frame.size(); ++i) {
                p.Deliver(100 + 900 * static_cast<std::int64_t>(i),
                          std::span<const std::uint8_t>(&frame[i], 1));
            }
        });
        LinkReplySpec spec;
        spec.kind = c.kind;
        spec.extraByte = 0x22;
        LinkRequest r = Request(spec, "C", 1);
        r.ackMode = r.ackModeB = 1;
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
        // More than 4 s (counted in whole seconds) after the frame was recognised, which takes
        // up to 3 bytes, while its bytes still came.
        const std::int64_t elapsed = rig.clock.MonotonicMillis() - rig.start;
        EXPECT_GT(elapsed, 4000);
        EXPECT_LT(elapsed, 100 + 3 * 900 + 5000);
        EXPECT_EQ(elapsed, c.endsAtMs);
        EXPECT_GT(rig.port->Pending(), 0u);
    }
}

TEST(LinkReading, TricklingReplyNeverHoldsATick) {
    const std::string hex = HexRecord(0, 0, Series(32));
    const std::vector<GuardCase> cases = {
        {"Intel HEX record", REPLY_HEX_CAPTURE, Bytes(hex + ":00000001FF")},
        {"binary block", REPLY_BINARY_DOWNLOAD,
         [] {
             auto f = BlockFrame(0, 0, Series(100));
             const auto end = BlockFrame(1, 100, {});
             f.insert(f.end(), end.begin(), end.end());
             return f;
         }()},
        {"memory reply", REPLY_MEMORY, MemoryReply(0xA2, Series(100))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        rig.port->SetReadWait(&rig.clock);
        const auto frame = c.frame;
        // A byte every 5 ms: every read finds one, so only the state's own limit ends its reading.
        rig.port->SetPeer([frame](vt::FakeSerialPort& p, std::span<const std::uint8_t>) {
            for (std::size_t i = 0; i < frame.size(); ++i) {
                p.Deliver(5 * static_cast<std::int64_t>(i + 1), std::span<const std::uint8_t>(&frame[i], 1));
            }
        });
        LinkReplySpec spec;
        spec.kind = c.kind;
        spec.extraByte = 0x22;
        LinkRequest r = Request(spec, "C", 2);
        r.ackMode = 1;
        rig.link->StartRequest(r);
        EXPECT_LE(rig.clock.MonotonicMillis() - rig.start, 2 * CLoggerLink::kTickMs);
        EXPECT_GT(rig.port->Pending(), 0u) << "the reply was read whole before the start returned";
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        EXPECT_EQ(rig.port->Pending(), 0u);
    }
}

struct CancelCase {
    const char* legend;
    std::uint8_t kind;
    int ackMode;
    int ackModeB;
    int preDelay;
    int ticksBeforeCancel;
    bool accepted;
    int ticksAfter;  // the request ends this many ticks after the cancel
    std::int16_t result;
};

TEST(LinkCancel, EveryStateEndsOrRefusesAsItsAcknowledgementModeSays) {
    const std::vector<CancelCase> cases = {
        {"send state", REPLY_SEND_ONLY, 0, 1, 0, 0, true, 1, LINK_CANCELLED},
        {"leading wait ends at once", REPLY_TERMINATOR, 0, 1, 1500, 2, true, 1, LINK_CANCELLED},
        {"terminator", REPLY_TERMINATOR, 2, 1, 0, 3, true, 1, LINK_CANCELLED},
        {"plain capture", REPLY_HEX_CAPTURE, 0, 1, 0, 3, true, 1, LINK_CANCELLED},
        {"capture with requests", REPLY_HEX_CAPTURE, 2, 0, 0, 3, true, 1, LINK_CANCELLED},
        {"binary blocks", REPLY_BINARY_DOWNLOAD, 0, 1, 0, 3, true, 1, LINK_CANCELLED},
        {"memory reply runs to its time-out", REPLY_MEMORY, 1, 1, 0, 3, true, 47, LINK_CANCELLED},
        {"no acknowledgement: refused", REPLY_TERMINATOR, 0, 0, 0, 3, false, 47, LINK_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        LinkReplySpec spec = AwaitU(c.kind);
        LinkRequest r = Request(spec, "CMD");
        r.ackMode = c.ackMode;
        r.ackModeB = c.ackModeB;
        r.preDelayMs = c.preDelay;
        if (c.kind == REPLY_SEND_ONLY) r.byteDelayMs = 200;
        rig.link->StartRequest(r);
        rig.Run(c.ticksBeforeCancel);
        ASSERT_TRUE(rig.link->ticking);
        EXPECT_EQ(rig.link->RequestCancel(), c.accepted ? 1 : 0);
        EXPECT_EQ(rig.Run(), c.ticksAfter);
        EXPECT_FALSE(rig.link->ticking);
        EXPECT_EQ(rig.link->Result(), c.result);
    }
}

// A modem command that the user cancels is not sent again (for a dial, that would be a second
// call): the state waiting for the modem's answer ends on the next tick.
TEST(LinkCancel, CancelledModemCommandEndsWithoutBeingSentAgain) {
    for (const bool dial : {false, true}) {
        SCOPED_TRACE(dial ? "dial" : "reset");
        Rig<> rig;
        if (dial)
            rig.link->DialNumber("555", "", false, false, 0, 30, false);
        else
            rig.link->SendModemReset();
        rig.Run(2);
        EXPECT_EQ(rig.link->CurrentState(), STATE_MODEM_RESULT);
        EXPECT_EQ(rig.link->RequestCancel(), 1);  // the modes of the link's last request
        EXPECT_EQ(rig.Run(), 1);
        EXPECT_EQ(rig.port->AllWrittenText(), dial ? "ATDT555\r" : "ATZ\r");
        EXPECT_EQ(rig.link->Result(), LINK_CANCELLED);
    }
}

// The time left shows once the bar has counted more than 15 segments beyond the command, and
// not before. A request whose reply size is known stretches its bar to the reply's end, so the
// estimate is the time the reply really still takes; without a known size the bar keeps
// growing as a longer reply outruns the units of its request.
TEST(LinkProgress, TimeLeftFromTheSixteenthReplySegmentToTheRepliesEnd) {
    struct Case {
        const char* legend;
        int replyBytes;  // told before the request (0: not known)
    };
    constexpr int kRecords = 40, kRecordBytes = 16, kUnits = 5, kPeerMs = 250;
    for (const Case& c :
         {Case{"reply size known", kRecords * kRecordBytes}, Case{"reply size not known", 0}}) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_CAPTURE;
        LinkRequest r = Request(spec, "C");
        r.ackMode = 1;
        r.progressUnits = kUnits;  // far fewer than the reply's records
        // The logger answers the command and each acknowledgement with its next record.
        int sent = 0;
        rig.port->SetPeer([&sent](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            if (w.empty() || (w[0] != 'C' && w[0] != 0x06) || sent > kRecords) return;
            const int i = sent++;
            p.Deliver(kPeerMs, i < kRecords ? HexRecord(static_cast<unsigned>(kRecordBytes * i), 0,
                                                        Series(kRecordBytes, i))
                                            : std::string(":00000001FF"));
        });
        rig.link->ExpectReplyBytes(c.replyBytes);
        rig.link->StartRequest(r);
        // Each estimate with the reply segments counted when it was shown and when.
        struct Shown {
            int seconds, segments;
            std::int64_t atMs;
        };
        std::vector<Shown> shown;
        while (rig.link->ticking) {
            const std::size_t before = rig.link->remaining.size();
            rig.Run(1);
            if (rig.link->remaining.size() > before)
                shown.push_back({rig.link->remaining.back(), rig.link->pos - 1, rig.clock.MonotonicMillis()});
        }
        const std::int64_t endMs = rig.clock.MonotonicMillis();
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        EXPECT_EQ(rig.link->pos, 1 + kRecords + 1) << "every record and the end record counted";
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().segments, 16) << "the first estimate came after the 16th reply segment";
        if (c.replyBytes > 0) {
            EXPECT_EQ(rig.link->range, rig.link->pos) << "the bar ends with the reply";
            // Every estimate is the time the reply still took, within a tick and a record.
            for (const Shown& s : shown)
                EXPECT_NEAR(s.seconds, (endMs - s.atMs) / 1000.0, 1.5) << "at segment " << s.segments;
            EXPECT_GE(shown.back().segments, kRecords - 5) << "estimates until the reply's end";
        } else {
            EXPECT_GE(rig.link->range, rig.link->pos) << "the bar grew to take every record";
            EXPECT_GT(rig.link->range, kUnits);
        }
    }
}

// The boundary of the rule above: a reply of 15 records counted beyond the command shows no
// time left, one of 16 does. The records arrive at once, and then line ends keep coming for two
// seconds: each keeps the reply in progress, and a new second passes, without a segment more.
TEST(LinkProgress, TimeLeftNeedsMoreThanFifteenSegmentsBeyondTheCommand) {
    struct Case {
        int records;
        bool shown;
    };
    constexpr int kRecordBytes = 16, kTrickleMs = 100, kTrickles = 20;
    for (const Case& c : {Case{15, false}, Case{16, true}}) {
        SCOPED_TRACE(testing::Message() << c.records << " records");
        Rig<> rig;
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_CAPTURE;
        LinkRequest r = Request(spec, "C");
        r.progressUnits = 40;
        std::string records;
        for (int i = 0; i < c.records; ++i)
            records += HexRecord(static_cast<unsigned>(kRecordBytes * i), 0, Series(kRecordBytes, i));
        rig.port->SetPeer([&records](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            if (w.empty() || w[0] != 'C') return;
            p.Deliver(kTrickleMs, records);
            for (int i = 2; i < 2 + kTrickles; ++i) p.Deliver(kTrickleMs * i, "\r\n");
        });
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->pos, 1 + c.records) << "the command's segment and one a record";
        EXPECT_EQ(!rig.link->remaining.empty(), c.shown) << testing::PrintToString(rig.link->remaining);
    }
}

// The pause before a request's command is shown on the bar passing, a segment a quarter
// second; the request's own bar follows it. Shorter pauses and pauses after the command leave
// the bar to the request.
TEST(LinkProgress, TheLeadingWaitFillsTheBarThenTheRequestsOwnBarFollows) {
    struct Case {
        const char* legend;
        int preDelayMs;
        bool modemCommand;
        std::vector<int> begun;
        int waitSegments;
    };
    const Case cases[] = {
        {"1.5 s before the command", 1500, false, {10, 6, 10}, 5},
        {"half a second", 500, false, {10}, 0},
        {"modem settle after the answer", 0, true, {5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        if (c.modemCommand) {
            rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
                if (!w.empty() && w.back() == '\r') p.Deliver(50, "\r\nCONNECT\r\n");
            });
            rig.link->DialNumber("5", "", false, false, 0, 30, true);
        } else {
            LinkReplySpec spec = AwaitU(REPLY_TERMINATOR);
            LinkRequest r = Request(spec, "CMD");
            r.progressUnits = 10;
            r.preDelayMs = c.preDelayMs;
            rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
                if (!w.empty() && w.back() == 'D') p.Deliver(50, "u");
            });
            rig.link->StartRequest(r);
        }
        rig.Run();
        EXPECT_EQ(rig.link->begun, c.begun);
        EXPECT_EQ(std::count(rig.link->colours.begin(), rig.link->colours.end(), LINK_COLOUR_WAITING),
                  c.waitSegments);
        EXPECT_EQ(rig.link->Result(), LINK_OK);
    }
}

}  // namespace
}  // namespace linktest
