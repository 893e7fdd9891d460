// The binary block protocol: download with acknowledgements, sequence and check handling, the
// single reply before a download, and the block-write frame.
#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

// Fields of a control frame as DecodeControl reads them; checkOk holds only when both check bytes
// match the sums over the first six body bytes.
struct ControlFrame {
    std::uint8_t kind;
    std::uint32_t address;
    std::uint8_t status;
    bool checkOk;
};

// Decodes a control frame the link wrote (SYN, escaped body and check bytes).
bool DecodeControl(std::span<const std::uint8_t> w, ControlFrame* out) {
    // A control frame must start with SYN (0x16).
    if (w.empty() || w[0] != 0x16) return false;
    std::vector<std::uint8_t> b;
    for (std::size_t i = 1; i < w.size(); ++i) {
        // DLE (0x10) means the next byte was sent plus 0x20; a DLE that is the last byte is kept
        // as it is.
        if (w[i] == 0x10 && i + 1 < w.size()) {
            b.push_back(static_cast<std::uint8_t>(w[++i] - 0x20));
        } else {
            b.push_back(w[i]);
        }
    }
    // The unescaped body is exactly eight bytes: kind, a three-byte address low first, one byte
    // not read here, the status and two check bytes.
    if (b.size() != 8) return false;
    // Running sum and sum of sums, each modulo 256. The frame checks when b[6] plus both sums is 0
    // and b[7] equals the sum of sums; for sums 0x10 and 0x30 that needs b[6] = 0xC0, since 0x10 +
    // 0x30 + 0xC0 = 0x100.
    std::uint8_t sum = 0, total = 0;
    for (int i = 0; i < 6; ++i) {
        sum = static_cast<std::uint8_t>(sum + b[static_cast<std::size_t>(i)]);
        total = static_cast<std::uint8_t>(total + sum);
    }
    *out = {b[0], static_cast<std::uint32_t>(b[1] | b[2] << 8 | b[3] << 16), b[5],
            static_cast<std::uint8_t>(b[6] + sum + total) == 0 && b[7] == total};
    return true;
}

// A logger that sends its frames one at a time: the first after the command, the next after
// an ACK, the same again after a NAK (or, with `stream`, all at once after the command).
struct BlockLogger {
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<ControlFrame> controls;
    std::size_t next = 0;
    bool stream = false;

    void Attach(vt::FakeSerialPort& port) {
        port.SetPeer([this](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            ControlFrame c{};
            // The single byte 'B' starts the logger. A streaming logger sends all frames at once
            // and sets next past the end.
            if (w.size() == 1 && w[0] == 'B') {
                if (stream) {
                    for (const auto& f : frames) p.Deliver(100, f);
                    next = frames.size();
                    return;
                }
                return Send(p);
            }
            // Writes that do not decode as control frames are ignored and not recorded.
            if (!DecodeControl(w, &c)) return;
            controls.push_back(c);
            // Only kind-3 controls drive a non-streaming logger: status 0x06 moves to the next
            // frame, and any other status resends the current one.
            if (stream || c.kind != 3) return;
            if (c.status == 0x06) ++next;
            Send(p);
        });
    }
    void Send(vt::FakeSerialPort& p) {
        // Once next passes the last frame, nothing more is sent.
        if (next < frames.size()) p.Deliver(100, frames[next]);
    }
};

// Wraps CommandRequest for the "B" command and sets ackModeB, which is 1 unless given.
LinkRequest DownloadRequest(const LinkReplySpec& spec, int ackModeB = 1) {
    LinkRequest r = CommandRequest(spec, "B", 2);
    r.ackModeB = ackModeB;
    return r;
}

// Runs a download against a logger that sends all its frames at once after the command.
void RunStreamedDownload(Rig<>& rig, BlockLogger& logger, int ackModeB, std::int32_t expectedTotal = 0,
                         std::int32_t firstBlock = 0) {
    logger.stream = true;
    logger.Attach(*rig.port);
    LinkReplySpec spec;
    spec.kind = REPLY_BINARY_DOWNLOAD;
    spec.expectedTotal = expectedTotal;
    LinkRequest r = DownloadRequest(spec, ackModeB);
    r.firstBlock = firstBlock;
    rig.link->StartRequest(r);
    rig.Run();
}

std::vector<std::uint8_t> Stream(int n) {
    // Data that holds every byte the frames escape.
    std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
    // Byte i is i * 7 + 4 modulo 256. Because 7 is odd, any 256 consecutive bytes hold every value
    // once, and byte 0 is 0x04.
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 0x04);
    return v;
}

std::vector<std::uint8_t> Part(const std::vector<std::uint8_t>& v, int from, int n) {
    return {v.begin() + from, v.begin() + from + n};
}

// Each ACK carries the address just past the block it answers: 0 + 100 = 100, then 100 + 300 =
// 400, and the empty end block at 400 gives 400 again.
TEST(BinaryDownload, BlocksAreAcknowledgedStoredAndReadBack) {
    Rig<> rig;
    const auto data = Stream(400);
    BlockLogger logger;
    logger.frames = {BlockFrame(0, 0, Part(data, 0, 100)), BlockFrame(64, 100, Part(data, 100, 300)),
                     BlockFrame(1, 400, {})};
    logger.Attach(*rig.port);
    LinkReplySpec spec;
    spec.kind = REPLY_BINARY_DOWNLOAD;
    rig.link->StartRequest(DownloadRequest(spec));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    ASSERT_EQ(logger.controls.size(), 3u);
    const std::uint32_t acked[] = {100, 400, 400};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(logger.controls[i].kind, 3);
        EXPECT_EQ(logger.controls[i].status, 0x06);
        EXPECT_EQ(logger.controls[i].address, acked[i]);
        EXPECT_TRUE(logger.controls[i].checkOk);
    }
    std::vector<std::uint8_t> got(400);
    std::int32_t extras = -1;
    // With a null file name the reader returns the downloaded data, as the comparison below shows.
    EXPECT_EQ(rig.link->ReadCaptureAddressRange(got.data(), 400, true, nullptr, false, nullptr, 0, &extras),
              0);
    EXPECT_EQ(got, data);
    // The records: 264 bytes for the short block and the end, 8201 for the 2-byte-length block.
    EXPECT_EQ(ReadFile("coma0000.tmp").size(), 264u + 8201u + 264u);
}

// The download is streamed with ackModeB 1: one ACK for the data block at 0 + 4660 and one for the
// end block.
TEST(BinaryDownload, LongBlocksCarryTwoOrThreeLengthBytes) {
    // 4660 bytes announce 0x34 0x12 (kind 64) or 0x34 0x12 0x00 (kind 128): reading the wrong
    // number of length bytes shifts the data and spoils the check.
    for (const std::uint8_t kind : {std::uint8_t{64}, std::uint8_t{128}}) {
        SCOPED_TRACE(int(kind));
        Rig<> rig;
        const auto data = Stream(4660);
        BlockLogger logger;
        logger.frames = {BlockFrame(kind, 0, data), BlockFrame(1, 4660, {})};
        RunStreamedDownload(rig, logger, 1);
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        ASSERT_EQ(logger.controls.size(), 2u);
        EXPECT_EQ(logger.controls[0].status, 0x06);
        EXPECT_EQ(logger.controls[0].address, 4660u);
        std::vector<std::uint8_t> got(4660);
        EXPECT_EQ(
            rig.link->ReadCaptureAddressRange(got.data(), 4660, true, nullptr, false, nullptr, 0, nullptr),
            0);
        EXPECT_EQ(got, data);
        EXPECT_EQ(ReadFile("coma0000.tmp").size(), 8201u + 264u);
    }
}

// The payload holds SYN, DLE, EOT and CR, so four of its five bytes are escaped. The cut falls
// right after the first 0x10 past the frame's first byte, so one delivery ends on it and the next
// byte arrives 200 later; the end block at 5 follows.
TEST(BinaryDownload, EscapeSplitAcrossTwoReadsIsJoined) {
    Rig<> rig;
    const std::vector<std::uint8_t> payload = {0x16, 0x10, 0x04, 0x0D, 0x41};
    const auto frame = BlockFrame(0, 0, payload);
    const auto dle = std::find(frame.begin() + 1, frame.end(), 0x10);
    ASSERT_NE(dle, frame.end());
    const std::size_t cut = static_cast<std::size_t>(dle - frame.begin()) + 1;
    rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (w.size() != 1 || w[0] != 'B') return;
        p.Deliver(100, std::vector<std::uint8_t>(frame.begin(), frame.begin() + static_cast<long>(cut)));
        p.Deliver(300, std::vector<std::uint8_t>(frame.begin() + static_cast<long>(cut), frame.end()));
        p.Deliver(500, BlockFrame(1, 5, {}));
    });
    LinkReplySpec spec;
    spec.kind = REPLY_BINARY_DOWNLOAD;
    rig.link->StartRequest(DownloadRequest(spec, 0));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    std::vector<std::uint8_t> got(5);
    EXPECT_EQ(rig.link->ReadCaptureAddressRange(got.data(), 5, true, nullptr, false, nullptr, 0, nullptr), 0);
    EXPECT_EQ(got, payload);
}

TEST(BinaryDownload, OneBlockATickWhileEachIsAcknowledged) {
    // rig.Run returns the ticks it ran. With ackModeB 1 the four streamed frames take four ticks,
    // one each; with 0 all of them are taken in one tick.
    for (const int ackModeB : {0, 1}) {
        Rig<> rig;
        BlockLogger logger;
        logger.stream = true;
        logger.frames = {BlockFrame(0, 0, Stream(10)), BlockFrame(0, 10, Stream(10)),
                         BlockFrame(0, 20, Stream(10)), BlockFrame(1, 30, {})};
        logger.Attach(*rig.port);
        LinkReplySpec spec;
        spec.kind = REPLY_BINARY_DOWNLOAD;
        rig.link->StartRequest(DownloadRequest(spec, ackModeB));
        EXPECT_EQ(rig.Run(), ackModeB == 1 ? 4 : 1) << ackModeB;
        EXPECT_EQ(rig.link->Result(), LINK_OK);
    }
}

struct FaultCase {
    const char* legend;
    std::vector<std::vector<std::uint8_t>> frames;  // sent all at once, ackModeB 0
    std::int16_t result;
    std::vector<std::uint8_t> stored;  // the data stream read back
};

TEST(BinaryDownload, FaultyFramesAreDroppedWithTheirResult) {
    const auto d = Stream(40);
    const auto a = Part(d, 0, 10), b = Part(d, 10, 10), c = Part(d, 20, 10), e = Part(d, 30, 10);
    std::vector<std::uint8_t> noise = {'x', 0x16, 0x09, 'y', 0x10};           // SYN with an unknown kind
    // Kind 128 has three length bytes, and 0x28 + 0x23 * 256 gives the announced 9000.
    std::vector<std::uint8_t> huge = {0x16, 128, 0, 0, 0, 0x28, 0x23, 0x00};  // 9000 bytes announced
    auto cat = [](std::vector<std::uint8_t> x, const std::vector<std::uint8_t>& y) {
        x.insert(x.end(), y.begin(), y.end());
        return x;
    };
    // A bad copy of b followed by a good one is stored once and ends LINK_OK, but with no good
    // copy the result is LINK_CHECKSUM_ERROR and only a is kept. A jump from 20 to 30, or an end
    // block at 40 after data up to 30, gives LINK_SEQUENCE_ERROR and keeps what came before. A
    // status block does not move the start off 0.
    const std::vector<FaultCase> cases = {
        {"bad check bytes",
         {BlockFrame(0, 0, a), BlockFrame(0, 10, b, 1), BlockFrame(0, 10, b), BlockFrame(1, 20, {})},
         LINK_OK,
         cat(a, b)},
        {"bad check and no repeat", {BlockFrame(0, 0, a), BlockFrame(0, 10, b, 1)}, LINK_CHECKSUM_ERROR, a},
        {"repeated block stored once",
         {BlockFrame(0, 0, a), BlockFrame(0, 10, b), BlockFrame(0, 10, b), BlockFrame(0, 20, c),
          BlockFrame(1, 30, {})},
         LINK_OK,
         cat(cat(a, b), c)},
        {"missing block",
         {BlockFrame(0, 0, a), BlockFrame(0, 10, b), BlockFrame(0, 30, e)},
         LINK_SEQUENCE_ERROR,
         cat(a, b)},
        {"missing last block before the end block",
         {BlockFrame(0, 0, a), BlockFrame(0, 10, b), BlockFrame(0, 20, c), BlockFrame(1, 40, {})},
         LINK_SEQUENCE_ERROR,
         cat(cat(a, b), c)},
        {"noise before a frame", {noise, BlockFrame(0, 0, a), BlockFrame(1, 10, {})}, LINK_OK, a},
        {"length beyond a record", {huge, BlockFrame(0, 0, a), BlockFrame(1, 10, {})}, LINK_OK, a},
        {"length beyond a record, nothing after", {BlockFrame(0, 0, a), huge}, LINK_CHECKSUM_ERROR, a},
        {"status block restarts the count",
         {BlockFrame(5, 0, {1}), BlockFrame(0, 0, a), BlockFrame(0, 10, b), BlockFrame(1, 20, {})},
         LINK_OK,
         cat(a, b)},
    };
    for (const auto& fc : cases) {
        SCOPED_TRACE(fc.legend);
        Rig<> rig;
        BlockLogger logger;
        logger.frames = fc.frames;
        RunStreamedDownload(rig, logger, 0);
        EXPECT_EQ(rig.link->Result(), fc.result);
        std::vector<std::uint8_t> got(fc.stored.size());
        std::vector<std::uint8_t> extra(64);
        // Reads exactly the stored size without exact, so nothing goes to extra and extras must
        // stay 0. The read's result is not checked here.
        std::int32_t extras = 0;
        rig.link->ReadCaptureAddressRange(got.data(), static_cast<int>(got.size()), false, nullptr, false,
                                          extra.data(), 64, &extras);
        EXPECT_EQ(got, fc.stored);
        EXPECT_EQ(extras, 0);
    }
}

// Each ACK carries the address past its block, and each NAK (0x15) the address the link expected.
// In "a gap" the block at 30 is refused for 20. With firstBlock 0x500 the block claiming 0x500 is
// taken at 30, the next expected address. With expectedTotal 20, a block at 0x40 is taken there
// once 20 bytes are in. Two 6-byte blocks make the 12-byte head, after which 0x1000 is accepted.
TEST(BinaryDownload, SequenceRulesDecideTheAcknowledgedAddress) {
    struct Ack {
        std::uint8_t status;
        std::uint32_t address;
        bool operator==(const Ack&) const = default;
    };
    struct Case {
        const char* legend;
        std::vector<std::vector<std::uint8_t>> frames;  // all sent at once
        std::int32_t firstBlock;
        std::int32_t expectedTotal;
        std::vector<Ack> acks;
        std::int16_t result;
    };
    const auto d = Stream(10);
    const std::vector<Case> cases = {
        {"the first blocks take their own address",
         {BlockFrame(0, 0x2000, d), BlockFrame(0, 0x200A, d), BlockFrame(1, 0x2014, {})},
         0,
         0,
         {{0x06, 0x200A}, {0x06, 0x2014}, {0x06, 0x2014}},
         LINK_OK},
        {"after a 12-byte head any address is taken",
         {BlockFrame(0, 0, Stream(6)), BlockFrame(0, 6, Stream(6)), BlockFrame(0, 0x1000, d),
          BlockFrame(1, 0x100A, {})},
         0,
         0,
         {{0x06, 6}, {0x06, 12}, {0x06, 0x100A}, {0x06, 0x100A}},
         LINK_OK},
        {"a gap is refused for the expected address",
         {BlockFrame(0, 0, d), BlockFrame(0, 10, d), BlockFrame(0, 30, d)},
         0,
         0,
         {{0x06, 10}, {0x06, 20}, {0x15, 20}},
         LINK_SEQUENCE_ERROR},
        {"an end block past a gap is refused for the expected address",
         {BlockFrame(0, 0, d), BlockFrame(0, 10, d), BlockFrame(1, 30, {})},
         0,
         0,
         {{0x06, 10}, {0x06, 20}, {0x15, 20}},
         LINK_SEQUENCE_ERROR},
        {"the first block's address is stored at the expected one",
         {BlockFrame(0, 0, d), BlockFrame(0, 10, d), BlockFrame(0, 0x500, d), BlockFrame(1, 30, {})},
         0x500,
         0,
         {{0x06, 10}, {0x06, 20}, {0x06, 30}, {0x06, 30}},
         LINK_OK},
        {"once the total is in, a gap is stored at the expected address",
         {BlockFrame(0, 0, d), BlockFrame(0, 10, d), BlockFrame(0, 0x40, d), BlockFrame(1, 30, {})},
         0,
         20,
         {{0x06, 10}, {0x06, 20}, {0x06, 30}, {0x06, 30}},
         LINK_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        BlockLogger logger;
        logger.frames = c.frames;
        RunStreamedDownload(rig, logger, 1, c.expectedTotal, c.firstBlock);
        EXPECT_EQ(rig.link->Result(), c.result);
        std::vector<Ack> acks;
        // Only status and address are compared, in the order the link wrote them.
        for (const auto& f : logger.controls) acks.push_back({f.status, f.address});
        EXPECT_EQ(acks, c.acks);
    }
}

// The second frame goes out with spoiled check bytes. On a refusal the peer swaps in a good copy
// before sending the same index again, so the run ends LINK_OK and the second control is a NAK for
// address 10.
TEST(BinaryDownload, BadBlockIsRefusedAndSentAgain) {
    Rig<> rig;
    const auto d = Stream(20);
    BlockLogger logger;
    logger.frames = {BlockFrame(0, 0, Part(d, 0, 10)), BlockFrame(0, 10, Part(d, 10, 10), 3),
                     BlockFrame(1, 20, {})};
    logger.Attach(*rig.port);
    rig.port->SetPeer([&logger, d](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        ControlFrame c{};
        if (w.size() == 1 && w[0] == 'B') return logger.Send(p);
        if (!DecodeControl(w, &c)) return;
        logger.controls.push_back(c);
        if (c.status == 0x06) {
            ++logger.next;
        } else {
            logger.frames[logger.next] = BlockFrame(0, 10, Part(d, 10, 10));  // good this time
        }
        logger.Send(p);
    });
    LinkReplySpec spec;
    spec.kind = REPLY_BINARY_DOWNLOAD;
    rig.link->StartRequest(DownloadRequest(spec));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    ASSERT_GE(logger.controls.size(), 2u);
    EXPECT_EQ(logger.controls[1].status, 0x15);
    EXPECT_EQ(logger.controls[1].address, 10u);
}

// This logger sends the next block whatever the link answers. After rig.Run(3) the cancel is
// accepted, and the link answers exactly three more blocks, each with NAK, before ending
// LINK_CANCELLED.
TEST(BinaryDownload, CancelTurnsAcknowledgementsIntoRefusalsAndTheThirdEnds) {
    Rig<> rig;
    BlockLogger logger;
    for (int i = 0; i < 20; ++i)
        logger.frames.push_back(BlockFrame(0, static_cast<std::uint32_t>(10 * i), Stream(10)));
    logger.Attach(*rig.port);
    rig.port->SetPeer([&logger](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        ControlFrame c{};
        if (w.size() == 1 && w[0] == 'B') return logger.Send(p);
        if (!DecodeControl(w, &c)) return;
        logger.controls.push_back(c);
        ++logger.next;  // this logger goes on whatever the answer
        logger.Send(p);
    });
    LinkReplySpec spec;
    spec.kind = REPLY_BINARY_DOWNLOAD;
    LinkRequest r = DownloadRequest(spec);
    r.ackMode = 1;
    rig.link->StartRequest(r);
    rig.Run(3);
    const std::size_t before = logger.controls.size();
    EXPECT_EQ(rig.link->RequestCancel(), 1);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_CANCELLED);
    ASSERT_EQ(logger.controls.size(), before + 3);
    for (std::size_t i = before; i < logger.controls.size(); ++i) EXPECT_EQ(logger.controls[i].status, 0x15);
}

// The peer answers 'B' with one block of five data bytes. The link's second write is a kind-4
// control with status 'D', and the run ends LINK_TIMEOUT; by the comment below, 5 s come to 50
// ticks, ten a second.
TEST(BinaryReply, SingleReplyExtendsTheTimeOutUntilTheFirstBlock) {
    Rig<> rig;
    rig.port->SetPeer([](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (w.size() == 1 && w[0] == 'B') p.Deliver(100, BlockFrame(0, 0, {9, 9, 9, 9, 3}));
    });
    LinkReplySpec spec;
    spec.kind = REPLY_BINARY_SINGLE;
    rig.link->StartRequest(DownloadRequest(spec));
    const int ticks = rig.Run();
    // The reply is taken at tick 1, which counts as the first of 2 s + the announced 3 s of
    // silence.
    EXPECT_EQ(ticks, 50);
    EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
    ControlFrame status{};
    ASSERT_GE(rig.port->Writes().size(), 2u);
    ASSERT_TRUE(DecodeControl(rig.port->Writes()[1].bytes, &status));
    EXPECT_EQ(status.kind, 4);
    EXPECT_EQ(status.status, 'D');
}

// What a logger makes of a block-write frame: payload and pads, and whether the check holds.
struct WriteFrame {
    std::uint32_t count;
    std::vector<std::uint8_t> payload;
    bool checkOk;
    bool endsWithEotCr;
};

WriteFrame DecodeWriteFrame(const std::vector<std::uint8_t>& f) {
    WriteFrame out{};
    out.endsWithEotCr = f.size() >= 2 && f[f.size() - 2] == 0x04 && f.back() == 0x0D;
    std::vector<std::uint8_t> b;
    // Unescaping stops two bytes before the end so EOT and CR stay out of the body; each DLE takes
    // the following byte less 0x20.
    for (std::size_t i = 1; i + 2 < f.size(); ++i) {
        if (f[i] == 0x10) {
            b.push_back(static_cast<std::uint8_t>(f[++i] - 0x20));
        } else {
            b.push_back(f[i]);
        }
    }
    // Body bytes 4 to 6 hold the count, low byte first. The payload starts at byte 7 and ends
    // before the two check bytes.
    out.count = b[4] | b[5] << 8 | static_cast<std::uint32_t>(b[6]) << 16;
    out.payload.assign(b.begin() + 7, b.end() - 2);
    std::uint8_t sum = 0, total = 0;
    for (std::size_t i = 0; i + 2 < b.size(); ++i) {
        sum = static_cast<std::uint8_t>(sum + b[i]);
        total = static_cast<std::uint8_t>(total + sum);
    }
    // Uses the same two sums as the control frames, over every body byte but the check bytes; the
    // frame also needs SYN first and 0x80 as its first body byte.
    out.checkOk = f[0] == 0x16 && b[0] == 0x80 &&
                  static_cast<std::uint8_t>(b[b.size() - 2] + sum + total) == 0 && b.back() == total;
    return out;
}

TEST(BinaryWriteFrame, HeadEndsWherePayloadBegins) {
    struct Case {
        int payload;
        bool tenPads;
        int start;
    };
    // 15 payload bytes and one pad make a count of 0x10, which is escaped: the head grows by one.
    for (const Case& c : std::vector<Case>{{5, false, 3}, {15, false, 2}, {6, true, 2}, {300, true, 3}}) {
        std::vector<std::uint8_t> frame;
        // Twice the payload covers every data byte escaped, with 64 more for head, pads and tail;
        // the head ends at 11 whatever the size.
        std::int32_t pos = CLoggerLink::BeginBinaryFrame(frame, 2 * c.payload + 64);
        EXPECT_EQ(pos, 11);
        std::int32_t count = 0;
        const auto data = Stream(c.payload);
        ASSERT_TRUE(CLoggerLink::AppendStuffedBytes(frame, &pos, data.data(), c.payload, &count));
        std::int32_t start = -1, length = 0;
        ASSERT_TRUE(CLoggerLink::FinishBinaryFrame(frame, pos, count, &start, &length, c.tenPads));
        // 5 bytes plus 1 pad give a count of 6 and start 3. 300 plus 10 pads give 310 = 0x136,
        // whose bytes 0x36, 0x01 and 0x00 need no escape, so start is also 3. In the other two
        // cases the count 16 = 0x10 is escaped and the frame starts at 2.
        EXPECT_EQ(start, c.start) << c.payload;
        const std::vector<std::uint8_t> sent(frame.begin() + start, frame.begin() + start + length);
        const WriteFrame w = DecodeWriteFrame(sent);
        auto want = data;
        // Pads are '_' bytes, ten with tenPads and one without, and the count includes them.
        want.insert(want.end(), c.tenPads ? 10 : 1, '_');
        EXPECT_EQ(w.payload, want);
        EXPECT_EQ(w.count, want.size());
        EXPECT_TRUE(w.checkOk);
        EXPECT_TRUE(w.endsWithEotCr);
    }
}

// Ten data bytes do not fit in a 20-byte frame whose head ends at 11. The refused append moves
// neither pos nor count.
TEST(BinaryWriteFrame, RefusesPayloadThatDoesNotFit) {
    std::vector<std::uint8_t> frame;
    std::int32_t pos = CLoggerLink::BeginBinaryFrame(frame, 20);
    std::int32_t count = 0;
    const auto data = Stream(10);
    EXPECT_FALSE(CLoggerLink::AppendStuffedBytes(frame, &pos, data.data(), 10, &count));
    EXPECT_EQ(pos, 11);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace linktest
