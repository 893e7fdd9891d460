// The escaped memory protocol: reads in parts of 500, 499, 498, ... bytes appended to one
// capture file, writes, and the checks on replies.
#include <map>
#include <set>

#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

struct MemRequest {
    std::uint8_t command;
    std::uint32_t address;
    std::uint32_t count;
    std::vector<std::uint8_t> data;
    bool checkOk;
    std::vector<std::uint8_t> raw;
};

// A logger of type 14 with a memory image: it answers reads from the image and applies writes.
struct MemoryLogger {
    std::uint32_t base = 0;
    std::vector<std::uint8_t> image;
    std::vector<MemRequest> requests;
    std::vector<std::uint8_t> pending;
    int spoilReply = -1;  // index of a request answered with a bad check byte
    int wrongCodeFirst = 0;
    int resizedReply = -1;  // index of a read answered with `resizeBy` more (or fewer) data bytes
    int resizeBy = 0;
    // Requests answered first by `copies` copies of the reply before them, a second apart from
    // 100 ms on, and the one whose own reply is lost on the line.
    std::set<int> lateCopyBefore;
    int copies = 1;
    int lostReply = -1;
    std::vector<std::uint8_t> lastReply;
    // Requests while whose bytes are still going out the reply before them comes again (half
    // way between the request's last byte written and its arrival).
    std::set<int> copyWhileSent;
    // The logger answers this long after it has the whole request.
    std::int64_t replyAfterMs = 300;
    // The payload of a write's reply by request: one status byte, 0x00 (a write the logger took)
    // unless given here.
    std::map<int, std::vector<std::uint8_t>> writeReplyOf;

    void Attach(vt::FakeSerialPort& port) {
        port.SetPeer([this](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            pending.insert(pending.end(), w.begin(), w.end());
            if (pending.empty() || pending.back() != 0x0D) return;
            Handle(p, pending);
            pending.clear();
        });
    }
    void Handle(vt::FakeSerialPort& p, const std::vector<std::uint8_t>& frame) {
        const auto b = UnescapeMemoryRequest(frame);
        MemRequest r{};
        r.raw = frame;
        r.command = b[0];
        std::uint8_t sum = 0;
        for (std::uint8_t x : b) sum = static_cast<std::uint8_t>(sum + x);
        r.checkOk = sum == 0;
        std::vector<std::uint8_t> payload{0x01};
        if (r.command == 0x22) {
            r.address = b[1] | b[2] << 8 | b[3] << 16 | static_cast<std::uint32_t>(b[4]) << 24;
            r.count = b[5] | b[6] << 8;
            const std::uint32_t given =
                requests.size() == static_cast<std::size_t>(resizedReply) ? r.count + resizeBy : r.count;
            for (std::uint32_t i = 0; i < given; ++i) payload.push_back(image.at(r.address - base + i));
            payload.insert(payload.end(), {0xE1, 0xE2, 0xE3, 0xE4});
        } else if (r.command == 0x23) {
            r.address = b[1] | b[2] << 8 | b[3] << 16 | static_cast<std::uint32_t>(b[4]) << 24;
            r.count = b[5] | b[6] << 8;
            r.data.assign(b.begin() + 7, b.begin() + 7 + r.count);
            std::copy(r.data.begin(), r.data.end(), image.begin() + (r.address - base));
            payload = writeReplyOf.contains(static_cast<int>(requests.size()))
                          ? writeReplyOf[static_cast<int>(requests.size())]
                          : std::vector<std::uint8_t>{0x00};
        }
        requests.push_back(r);
        const int index = static_cast<int>(requests.size()) - 1;
        const std::uint8_t code = static_cast<std::uint8_t>(r.command + 0x80);
        // What the logger sends it sends once it has the whole request.
        const std::int64_t heard = p.SentAtMs();
        if (wrongCodeFirst-- > 0)
            p.DeliverAt(heard + 100, MemoryReply(static_cast<std::uint8_t>(code + 1), payload));
        // The copy comes after the reader drained its input: it reaches the next request first.
        if (lateCopyBefore.contains(index))
            for (int i = 0; i < copies; ++i) p.DeliverAt(heard + 100 + 1000 * i, lastReply);
        if (copyWhileSent.contains(index)) p.DeliverAt((p.Writes().back().atMs + heard) / 2, lastReply);
        lastReply = MemoryReply(code, payload, index == spoilReply ? 1 : 0);
        if (index != lostReply) p.DeliverAt(heard + replyAfterMs, lastReply);
    }
};

std::vector<std::uint8_t> Image(int n) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 13 + 10);
    return v;
}

TEST(MemoryRead, StatusAreaComesInFourPartsAppendedToOneFile) {
    Rig<> rig;
    MemoryLogger logger;
    logger.base = LOGGER_STATUS_AREA_ADDR;
    logger.image = Image(1662);
    logger.Attach(*rig.port);
    EXPECT_EQ(rig.link->RequestStatusArea(14), 0);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(rig.link->sessionsDone, 1);
    ASSERT_EQ(logger.requests.size(), 4u);
    const std::uint32_t counts[] = {500, 499, 498, 165};
    const std::uint32_t offsets[] = {0, 500, 999, 1497};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(logger.requests[i].command, 0x22);
        EXPECT_EQ(logger.requests[i].address, LOGGER_STATUS_AREA_ADDR + offsets[i]);
        EXPECT_EQ(logger.requests[i].count, counts[i]);
        EXPECT_TRUE(logger.requests[i].checkOk);
    }
    // The progress bar spans the first frame and one unit for each further full part.
    EXPECT_EQ(rig.link->range, static_cast<int>(logger.requests[0].raw.size()) + 2);
    EXPECT_EQ(ReadFile("coma0000.tmp").size(), 1662u + 4 * 5);
    std::vector<std::uint8_t> got(1662);
    EXPECT_EQ(rig.link->ReadCaptureBlocks(got.data(), 1662), 0);
    EXPECT_EQ(got, logger.image);
    std::vector<std::uint8_t> more(1663);
    EXPECT_EQ(rig.link->ReadCaptureBlocks(more.data(), 1663), 255);
}

TEST(MemoryRead, OnlyTheWakeUpAndCommandOfTheFirstPartArePaced) {
    Rig<> rig;
    MemoryLogger logger;
    logger.base = LOGGER_RUN_STATE_ADDR;
    logger.image = Image(600);
    logger.Attach(*rig.port);
    rig.link->RequestRunState(15, 0, 1500);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    ASSERT_EQ(logger.requests.size(), 1u);  // 234 bytes: one part
    const auto times = rig.WriteTimes();
    ASSERT_EQ(times.size(), logger.requests[0].raw.size());
    // 1500 ms pre-delay, then four LF and the command byte 50 ms apart, the rest at once.
    EXPECT_EQ(std::vector<std::int64_t>(times.begin(), times.begin() + 6),
              (std::vector<std::int64_t>{1550, 1600, 1650, 1700, 1750, 1750}));
    EXPECT_EQ(times.back(), 1750);
}

TEST(MemoryRead, LaterPartsHaveNoPreDelayAndAppend) {
    Rig<> rig;
    MemoryLogger logger;
    logger.base = 0x1000;
    logger.image = Image(1200);
    logger.Attach(*rig.port);
    rig.link->RequestAlarmArea(14, 0, 0x1000, 1200, 1500);
    rig.Run();
    ASSERT_EQ(logger.requests.size(), 3u);
    // The first part waits 1500 ms; the second goes out as soon as the first reply is in.
    const auto& writes = rig.port->Writes();
    EXPECT_EQ(writes.front().atMs - rig.start, 1550);
    std::vector<std::uint8_t> got(1200);
    EXPECT_EQ(rig.link->ReadCaptureBlocks(got.data(), 1200), 0);
    EXPECT_EQ(got, logger.image);
}

TEST(MemoryRead, AddressBytesThatAreLineFeedsAreEscaped) {
    Rig<> rig;
    MemoryLogger logger;
    logger.base = 0x0A0A0A00;
    logger.image = Image(16);
    logger.Attach(*rig.port);
    rig.link->RequestAlarmArea(14, 0, 0x0A0A0A00, 16, 0);
    rig.Run();
    ASSERT_EQ(logger.requests.size(), 1u);
    EXPECT_EQ(logger.requests[0].address, 0x0A0A0A00u);
    const auto& raw = logger.requests[0].raw;
    const std::vector<std::uint8_t> escapedLf = {0x1B, 0xF5};
    EXPECT_NE(std::search(raw.begin() + 4, raw.end(), escapedLf.begin(), escapedLf.end()), raw.end());
    EXPECT_EQ(std::count(raw.begin() + 4, raw.end(), 0x0A), 0);
    std::vector<std::uint8_t> got(16);
    EXPECT_EQ(rig.link->ReadCaptureBlocks(got.data(), 16), 0);
    EXPECT_EQ(got, logger.image);
}

TEST(MemoryRead, ReplyWithAnotherCodeIsIgnored) {
    Rig<> rig;
    MemoryLogger logger;
    logger.image = Image(20);
    logger.wrongCodeFirst = 1;
    logger.Attach(*rig.port);
    rig.link->RequestAlarmArea(14, 0, 0, 20, 0);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    std::vector<std::uint8_t> got(20);
    EXPECT_EQ(rig.link->ReadCaptureBlocks(got.data(), 20), 0);
    EXPECT_EQ(got, logger.image);
}

TEST(MemoryRead, BadReplyEndsTheTransferWithoutFurtherParts) {
    Rig<> rig;
    MemoryLogger logger;
    logger.image = Image(1200);
    logger.spoilReply = 1;
    logger.Attach(*rig.port);
    rig.link->RequestAlarmArea(14, 0, 0, 1200, 0);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_CHECKSUM_ERROR);
    EXPECT_EQ(logger.requests.size(), 2u);
    EXPECT_EQ(rig.link->sessionsDone, 1);
}

// A read reply names neither its address nor its part, so no two parts of a read ask for the
// same length: whatever the area's length, a reply meant for another part never has the length
// of the part in flight, and the capture reads back as the area.
TEST(MemoryRead, NoTwoPartsOfAReadAskForTheSameLength) {
    struct Case {
        std::int32_t length;
        std::vector<std::uint32_t> counts;
    };
    const Case cases[] = {
        {234, {234}},
        {500, {500}},
        {999, {500, 499}},
        {1000, {500, 499, 1}},
        {1662, {500, 499, 498, 165}},
        {2048, {500, 499, 498, 497, 54}},
        {3360, {500, 499, 498, 497, 496, 495, 375}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Rig<> rig;
        MemoryLogger logger;
        logger.base = 0x1000;
        logger.image = Image(c.length);
        logger.Attach(*rig.port);
        rig.link->RequestAlarmArea(14, 0, 0x1000, c.length, 0);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        std::vector<std::uint32_t> counts;
        std::uint32_t next = 0x1000;
        for (const MemRequest& r : logger.requests) {
            counts.push_back(r.count);
            EXPECT_EQ(r.address, next);
            next += r.count;
        }
        EXPECT_EQ(counts, c.counts);
        std::vector<std::uint8_t> got(static_cast<std::size_t>(c.length));
        EXPECT_EQ(rig.link->ReadCaptureBlocks(got.data(), c.length), 0);
        EXPECT_EQ(got, logger.image);
    }
}

// A good frame of another length than the part asked for answers another part (a copy of an
// earlier reply that comes late): it is dropped and the part's own reply is taken behind it. A
// part whose own reply never comes ends by time-out, and the capture never reads as the area.
TEST(MemoryRead, ReplyOfAnotherLengthIsDroppedAndTheOwnReplyWaitedFor) {
    struct Case {
        const char* legend;
        std::set<int> lateCopyBefore;
        int lostReply;
        int resizedReply;
        int resizeBy;
        LinkResult result;
        std::size_t requests;  // parts asked for before the transfer ended
    };
    // 1200 bytes go in parts of 500, 499 and 201.
    const Case cases[] = {
        {"a late copy of the reply before the second part", {1}, -1, -1, 0, LINK_OK, 3},
        {"a late copy of the reply before every later part", {1, 2}, -1, -1, 0, LINK_OK, 3},
        {"the late copy comes and the part's own reply is lost", {1}, 1, -1, 0, LINK_TIMEOUT, 2},
        {"the second part answered one byte short", {}, -1, 1, -1, LINK_TIMEOUT, 2},
        {"the second part answered one byte long", {}, -1, 1, 1, LINK_TIMEOUT, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        MemoryLogger logger;
        logger.image = Image(1300);
        logger.lateCopyBefore = c.lateCopyBefore;
        logger.lostReply = c.lostReply;
        logger.resizedReply = c.resizedReply;
        logger.resizeBy = c.resizeBy;
        logger.Attach(*rig.port);
        rig.link->RequestAlarmArea(14, 0, 0, 1200, 0);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(logger.requests.size(), c.requests);
        EXPECT_EQ(rig.link->sessionsDone, 1);
        std::vector<std::uint8_t> got(1200);
        const int read = rig.link->ReadCaptureBlocks(got.data(), 1200);
        if (c.result == LINK_OK) {
            EXPECT_EQ(read, 0);
            EXPECT_EQ(got, std::vector<std::uint8_t>(logger.image.begin(), logger.image.begin() + 1200));
            // One step of the bar for each part's own reply, none for a dropped copy.
            EXPECT_EQ(std::count(rig.link->colours.begin(), rig.link->colours.end(), LINK_COLOUR_RECEIVED),
                      3);
        } else {
            EXPECT_EQ(read, 255);
        }
    }
}

// On a slow line the reply of each part may start the moment the part's last byte has arrived:
// it is taken whole, and input that came while the part was still going out (here a copy of the
// part before's reply) is not.
TEST(MemoryRead, ReplyRightAfterThePartHasGoneOutIsTaken) {
    for (const std::int32_t baud : {1200, 9600, 115200}) {
        SCOPED_TRACE(baud);
        Rig<> rig;
        rig.port->SetPaced(true);
        ASSERT_EQ(rig.link->SetCommParams(baud, false, 0, false), 0);
        MemoryLogger logger;
        logger.image = Image(1200);
        logger.replyAfterMs = 0;
        logger.copyWhileSent = {1, 2};
        logger.Attach(*rig.port);
        rig.link->RequestAlarmArea(14, 0, 0, 1200, 0);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        EXPECT_EQ(logger.requests.size(), 3u);
        std::vector<std::uint8_t> got(1200);
        EXPECT_EQ(rig.link->ReadCaptureBlocks(got.data(), 1200), 0);
        EXPECT_EQ(got, logger.image);
    }
}

// Copies of another part's reply that keep coming hold the part no longer than a frame that
// never ends would: four time-outs from the first of them.
TEST(MemoryRead, StrayCopiesThatKeepComingEndThePartByTimeOut) {
    Rig<> rig;
    MemoryLogger logger;
    logger.image = Image(1200);
    logger.lateCopyBefore = {1};
    logger.copies = 60;
    logger.lostReply = 1;
    logger.Attach(*rig.port);
    rig.link->RequestAlarmArea(14, 0, 0, 1200, 0);
    const int ticks = rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
    EXPECT_EQ(logger.requests.size(), 2u);
    // 5 s of time-out on the cable: the first reply, then at most four of them and a copy's time.
    EXPECT_LE(ticks, 10 * (1 + 4 * 5 + 2));
}

// The identity and write replies have lengths of their own: no read length applies to them.
TEST(MemoryRead, LengthRuleAppliesToReadsOnly) {
    Rig<> rig;
    MemoryLogger logger;
    logger.image = std::vector<std::uint8_t>(64, 0);
    logger.Attach(*rig.port);
    const std::vector<std::uint8_t> data(40, 0x33);
    rig.link->SendMemoryCommand(CLoggerConnection::kMemWrite, data.data(), 40, 0, 40, 0);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    rig.link->SendMemoryCommand(CLoggerConnection::kMemIdentity, nullptr, 0, 0, 0, 0);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
}

TEST(MemoryRead, MissingReplyEndsByTimeOut) {
    Rig<> rig;
    rig.link->RequestAlarmArea(14, 0, 0, 20, 0);
    EXPECT_EQ(rig.Run(), 50);  // the second reply time-out of a direct cable, 5 s
    EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
}

TEST(MemoryRead, NothingToReadOrNotAMemoryLogger) {
    Rig<> rig;
    EXPECT_EQ(rig.link->SendMemoryCommand(CLoggerConnection::kMemRead, nullptr, 0, 0x1000, 0, 0), 0);
    // Past one part of every length from 500 down to 1, two parts would ask for the same length.
    EXPECT_EQ(rig.link->SendMemoryCommand(CLoggerConnection::kMemRead, nullptr, 0, 0x1000, 125251, 0), -1);
    EXPECT_EQ(rig.link->RequestStatusArea(56), 0);
    EXPECT_EQ(rig.link->RequestSetupArea(1), 0);
    EXPECT_TRUE(rig.port->Writes().empty());
}

TEST(MemoryWrite, OneRequestWithDoubledTimeOutAndNothingAfter) {
    Rig<> rig;
    MemoryLogger logger;
    logger.base = LOGGER_SETUP_AREA_ADDR;
    logger.image = std::vector<std::uint8_t>(64, 0);
    logger.Attach(*rig.port);
    const std::vector<std::uint8_t> data = {0x0A, 0x0D, 0x1B, 1, 2, 3};
    EXPECT_EQ(rig.link->SendMemoryCommand(CLoggerConnection::kMemWrite, data.data(), 6,
                                          LOGGER_SETUP_AREA_ADDR + 8, 6, 0),
              1);
    EXPECT_EQ(rig.link->TimeoutTicks(), 100);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    ASSERT_EQ(logger.requests.size(), 1u);
    EXPECT_TRUE(logger.requests[0].checkOk);
    EXPECT_EQ(logger.requests[0].data, data);
    EXPECT_EQ(std::vector<std::uint8_t>(logger.image.begin() + 8, logger.image.begin() + 14), data);
    EXPECT_EQ(rig.link->SendNextMemoryPart(0), 0);
}

// A write's reply names no write, and what its payload holds no description of the protocol
// says: loggers answer with one status byte, with nothing, or with a leading byte and four
// trailing bytes as a read's reply has them. A reply with the write's code and a good check
// ends the write, whatever its payload (a write the logger did not take is found when it is
// read back); a reply of another code is none, and a bad check is the checksum error.
TEST(MemoryWrite, AReplyWithTheWritesCodeAndAGoodCheckEndsItWhateverItsPayload) {
    struct Case {
        const char* legend;
        std::vector<std::uint8_t> payload;
        int wrongCodeFirst;  // replies of another code before the write's own
        bool spoilt;         // the write's own reply has a bad check
        LinkResult result;
    };
    const Case cases[] = {
        {"one status byte", {0x00}, 0, false, LINK_OK},
        {"another status byte", {0x01}, 0, false, LINK_OK},
        {"no payload", {}, 0, false, LINK_OK},
        {"a leading byte and four trailing bytes", {0x00, 0x10, 0x00, 0x00, 0x00}, 0, false, LINK_OK},
        {"the status and one byte more", {0x00, 0x00}, 0, false, LINK_OK},
        {"another code first", {0x00}, 1, false, LINK_OK},
        {"a bad check", {0x00}, 0, true, LINK_CHECKSUM_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        MemoryLogger logger;
        logger.image = std::vector<std::uint8_t>(64, 0);
        logger.writeReplyOf[0] = c.payload;
        logger.wrongCodeFirst = c.wrongCodeFirst;
        logger.spoilReply = c.spoilt ? 0 : -1;
        logger.Attach(*rig.port);
        const std::vector<std::uint8_t> data(16, 0x5A);
        ASSERT_EQ(rig.link->SendMemoryCommand(CLoggerConnection::kMemWrite, data.data(), 16, 8, 16, 0), 1);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(logger.requests.size(), 1u);
        EXPECT_EQ(rig.link->sessionsDone, 1);
    }
    // A reply of another code only: no reply at all, the write ends by time-out.
    Rig<> rig;
    MemoryLogger logger;
    logger.image = std::vector<std::uint8_t>(64, 0);
    logger.wrongCodeFirst = 1;
    logger.lostReply = 0;
    logger.Attach(*rig.port);
    const std::vector<std::uint8_t> data(16, 0x5A);
    ASSERT_EQ(rig.link->SendMemoryCommand(CLoggerConnection::kMemWrite, data.data(), 16, 8, 16, 0), 1);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
}

// A write's bytes take their time on a slow line. A copy of the reply before it that comes while
// they are still going out cannot be the write's own reply: the logger has not had the write
// yet. It is dropped, and the reply that comes once the last byte has left answers the write,
// however soon it comes: its payload is the one the write's request keeps.
TEST(MemoryWrite, ReplyThatCameWhileTheWriteWasGoingOutIsNotItsOwn) {
    struct Case {
        const char* legend;
        std::int32_t baud;
        std::vector<std::uint8_t> own;  // the payload of the second write's own reply
        bool lost;                      // that reply never comes
        std::int64_t afterMs;           // how long after the write's last byte arrived
        LinkResult result;
    };
    const Case cases[] = {
        {"1200 baud, another status", 1200, {0x01}, false, 300, LINK_OK},
        {"1200 baud, another status at once", 1200, {0x01}, false, 0, LINK_OK},
        {"1200 baud, the reply lost", 1200, {0x00}, true, 300, LINK_TIMEOUT},
        {"1200 baud, a reply in the read's form at once", 1200, {0x00, 0xA0, 0x01, 0, 0}, false, 0, LINK_OK},
        {"115200 baud, another status", 115200, {0x01}, false, 300, LINK_OK},
        {"115200 baud, the reply lost", 115200, {0x00}, true, 300, LINK_TIMEOUT},
        {"115200 baud, a reply in the read's form at once",
         115200,
         {0x00, 0xA0, 0x01, 0, 0},
         false,
         0,
         LINK_OK},
    };
    // Read as a real port does (waiting for a first byte) and as one that answers at once.
    for (const Case& c : cases) {
        for (const bool readsWait : {false, true}) {
            SCOPED_TRACE(std::string(c.legend) + (readsWait ? ", reads wait" : ""));
            Rig<> rig;
            rig.port->SetPaced(true);
            if (readsWait) rig.port->SetReadWait(&rig.clock);
            ASSERT_EQ(rig.link->SetCommParams(c.baud, false, 0, false), 0);
            MemoryLogger logger;
            logger.image = std::vector<std::uint8_t>(600, 0);
            logger.copyWhileSent = {1};
            logger.writeReplyOf[0] = {0x00};
            logger.writeReplyOf[1] = c.own;
            logger.lostReply = c.lost ? 1 : -1;
            logger.replyAfterMs = c.afterMs;
            logger.Attach(*rig.port);
            const std::vector<std::uint8_t> data(160, 0x5A);
            for (std::uint32_t address : {0u, 160u}) {
                ASSERT_EQ(rig.link->SendMemoryCommand(CLoggerConnection::kMemWrite, data.data(), 160, address,
                                                      1, 50),
                          1);
                rig.Run();
                if (address == 0) {
                    EXPECT_EQ(rig.link->Result(), LINK_OK);
                }
            }
            EXPECT_EQ(rig.link->Result(), c.result);
            EXPECT_EQ(logger.requests.size(), 2u);
            if (c.result == LINK_OK) {
                EXPECT_EQ(ReadFile("coma0000.tmp"), c.own);
            }
        }
    }
}

TEST(MemoryWrite, WriteLongerThanTheFrameBufferIsRefused) {
    Rig<> rig;
    // Every data byte needs escaping: 495 of them make a frame of 1003 bytes.
    const std::vector<std::uint8_t> worst(495, 0x0A);
    EXPECT_EQ(rig.link->SendMemoryCommand(CLoggerConnection::kMemWrite, worst.data(), 495, 0, 495, 0), -1);
    EXPECT_TRUE(rig.port->Writes().empty());
    EXPECT_FALSE(rig.link->ticking);
    // 489 bytes fit even with every address byte escaped too.
    EXPECT_EQ(
        rig.link->SendMemoryCommand(CLoggerConnection::kMemWrite, worst.data(), 489, 0x0A0A0A0A, 489, 0), 1);
    EXPECT_TRUE(rig.link->ticking);
}

TEST(MemoryIdentity, PlainCommandHasNoFields) {
    Rig<> rig;
    MemoryLogger logger;
    logger.Attach(*rig.port);
    rig.link->SendMemoryCommand(CLoggerConnection::kMemIdentity, nullptr, 0, 0, 0, 1500);
    rig.Run();
    ASSERT_EQ(logger.requests.size(), 1u);
    EXPECT_EQ(logger.requests[0].raw, (std::vector<std::uint8_t>{0x0A, 0x0A, 0x0A, 0x0A, 0x20, 0xE0, 0x0D}));
}

}  // namespace
}  // namespace linktest
