// Faults of the line and the disk: a capture that cannot be stored ends its request with
// LINK_CAPTURE_FILE_ERROR; a logger that keeps sending a bad record or block is refused a
// limited number of times, and one that replays its reply from the first block is let restart a
// limited number of times, before the request ends; and the request's tick limit ends every
// request whose logger keeps answering.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <set>

#include "link/crc_frame.h"
#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

// Limits the size of every file this process writes for the life of the object. Writing past
// the limit then fails with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

constexpr rlim_t kSmallDisk = 1024;

// Intel HEX records of 16 bytes from address 0, then the end record.
std::string HexReply(int records) {
    std::string s;
    for (int i = 0; i < records; ++i) s += HexRecord(static_cast<unsigned>(16 * i), 0, Series(16, i));
    return s + ":00000001FF";
}

// Binary blocks of 200 bytes and the end block, as one stream.
std::vector<std::uint8_t> BlockReply(int blocks) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < blocks; ++i) {
        const auto f = BlockFrame(0, static_cast<std::uint32_t>(200 * i), Series(200, i));
        all.insert(all.end(), f.begin(), f.end());
    }
    const auto end = BlockFrame(1, static_cast<std::uint32_t>(200 * blocks), {});
    all.insert(all.end(), end.begin(), end.end());
    return all;
}

// Answers every memory read frame (up to its CR) with a payload of the asked length.
void AnswerMemoryReads(vt::FakeSerialPort& port) {
    auto pending = std::make_shared<std::vector<std::uint8_t>>();
    port.SetPeer([pending](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        pending->insert(pending->end(), w.begin(), w.end());
        if (pending->empty() || pending->back() != 0x0D) return;
        const auto b = UnescapeMemoryRequest(*pending);
        pending->clear();
        const int count = b[5] | b[6] << 8;
        std::vector<std::uint8_t> payload{0x01};
        const auto data = Series(count, 0x30);
        payload.insert(payload.end(), data.begin(), data.end());
        payload.insert(payload.end(), {0xE1, 0xE2, 0xE3, 0xE4});
        p.Deliver(100, MemoryReply(0xA2, payload));
    });
}

struct CaptureCase {
    const char* legend;
    std::function<void(Rig<>&)> start;  // attaches the logger and starts the request
};

// A logger that answers a one-letter command with `reply` at once.
void AnswerAtOnce(Rig<>& rig, std::vector<std::uint8_t> reply) {
    rig.port->SetPeer([reply](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (w.size() == 1 && w[0] == 'C') p.Deliver(100, reply);
    });
}

// Answers the CRC frame of "C" (it ends with CR) with `reply`.
void AnswerCrc(Rig<>& rig, std::vector<std::uint8_t> reply) {
    rig.port->SetPeer([reply](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (!w.empty() && w.back() == 0x0D) p.Deliver(100, reply);
    });
}

// A logger that sends each record after the acknowledgement of the one before.
void AnswerRecordByRecord(Rig<>& rig, int records) {
    auto next = std::make_shared<int>(0);
    rig.port->SetPeer([next, records](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (!(w.size() == 1 && (w[0] == 'C' || w[0] == 0x06))) return;
        const int i = (*next)++;
        if (i < records)
            p.Deliver(10, HexRecord(static_cast<unsigned>(16 * i), 0, Series(16, i)));
        else if (i == records)
            p.Deliver(10, ":00000001FF");
    });
}

std::vector<CaptureCase> CaptureCases() {
    return {
        {"Intel HEX, plain capture",
         [](Rig<>& rig) {
             const std::string reply = HexReply(400);
             AnswerAtOnce(rig, Bytes(reply));
             LinkReplySpec spec;
             spec.kind = REPLY_HEX_CAPTURE;
             rig.link->StartRequest(CommandRequest(spec, "C", 2));
         }},
        {"Intel HEX, record by record",
         [](Rig<>& rig) {
             AnswerRecordByRecord(rig, 400);
             LinkReplySpec spec;
             spec.kind = REPLY_HEX_CAPTURE;
             LinkRequest r = CommandRequest(spec, "C", 2);
             r.ackMode = 1;
             rig.link->StartRequest(r);
         }},
        {"binary blocks",
         [](Rig<>& rig) {
             AnswerAtOnce(rig, BlockReply(20));
             LinkReplySpec spec;
             spec.kind = REPLY_BINARY_DOWNLOAD;
             LinkRequest r = CommandRequest(spec, "C", 2);
             r.ackModeB = 0;
             rig.link->StartRequest(r);
         }},
        {"memory frames",
         [](Rig<>& rig) {
             AnswerMemoryReads(*rig.port);
             rig.link->RequestStatusArea(14);
         }},
        {"CRC frames",
         [](Rig<>& rig) {
             std::vector<std::uint8_t> reply;
             for (int i = 0; i < 20; ++i) {
                 std::vector<std::uint8_t> frame(100 + 12 + 1);
                 const auto data = Series(100, 0x20 + i);
                 crc_frame::Build(data, frame);
                 if (i < 19) frame[2] &= static_cast<std::uint8_t>(~crc_frame::kFlagLast);
                 reply.insert(reply.end(), frame.begin(), frame.end() - 1);  // the CR is the program's
             }
             AnswerCrc(rig, reply);
             LinkReplySpec spec;
             spec.kind = REPLY_CRC_BLOCKS;
             rig.link->StartRequest(CommandRequest(spec, "C", 2));
         }},
        {"text capture",
         [](Rig<>& rig) {
             AnswerAtOnce(rig, Bytes(std::string(3000, 't')));
             LinkReplySpec spec;
             spec.kind = REPLY_LINE_CAPTURE;
             rig.link->StartRequest(CommandRequest(spec, "C", 1));
         }},
        {"signal quality",
         [](Rig<>& rig) {
             AnswerAtOnce(rig, Bytes("+CSQ: 17,0\r\n" + std::string(3000, ' ') + "OK\r\n"));
             LinkReplySpec spec;
             spec.kind = REPLY_SIGNAL_QUALITY;
             rig.link->StartRequest(CommandRequest(spec, "C", 1));
         }},
    };
}

// The same exchange with room on the disk ends well, so the limit is what makes it fail.
TEST(CaptureFileFault, EveryCaptureKindFailsWhenTheDiskIsFull) {
    for (const CaptureCase& c : CaptureCases()) {
        for (const bool full : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.legend << (full ? ", disk full" : ", room on the disk"));
            Rig<> rig;
            std::unique_ptr<FileSizeLimit> limit;
            if (full) limit = std::make_unique<FileSizeLimit>(kSmallDisk);
            c.start(rig);
            rig.Run(5000);
            limit.reset();
            EXPECT_FALSE(rig.link->ticking) << "the request did not end";
            EXPECT_EQ(rig.link->Result(), full ? LINK_CAPTURE_FILE_ERROR : LINK_OK);
            EXPECT_EQ(rig.link->sessionsDone, 1);
        }
    }
}

// A logger that sends the same bad record again after every refusal, for ever.
TEST(RefusalLimit, ABadRecordIsRefusedFourTimesThenTheRequestEnds) {
    struct Case {
        const char* legend;
        int ackMode;
        const char* refusalStart;  // how the engine's refusal begins
    };
    for (const Case& c : std::vector<Case>{{"ACK/NAK", 1, "\x15"}, {"request records", 2, ":03000000"}}) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        int refusals = 0;
        const std::string bad = HexRecord(0, 0, Series(16), 1);
        const std::string start = c.refusalStart;
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            const std::string text(w.begin(), w.end());
            if (text == "C") return p.Deliver(100, bad);
            if (text.rfind(start, 0) == 0) {
                ++refusals;
                p.Deliver(100, bad);
            }
        });
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_CAPTURE;
        LinkRequest r = CommandRequest(spec, "C", 2);
        r.ackMode = c.ackMode;
        rig.link->StartRequest(r);
        rig.Run(2000);
        EXPECT_FALSE(rig.link->ticking) << "the request runs on";
        EXPECT_EQ(refusals, CLoggerLink::kRetryLimit);
        EXPECT_EQ(rig.link->Result(), LINK_CHECKSUM_ERROR);
    }
}

// A logger that sends two good records and then the second again every 300 ms, whatever it is
// answered: each copy is answered as a repeat, four times in the state, and then the request
// ends instead of acknowledging for ever.
TEST(RefusalLimit, ARecordResentForEverIsAnsweredFourTimesThenTheRequestEnds) {
    struct Case {
        const char* legend;
        int ackMode;
        unsigned second;          // address of the second record
        const char* answerStart;  // how the engine's answer to a record begins
        int answers;              // to the two records and the copies
    };
    const std::vector<Case> cases = {
        // ACK to each record, then ACK to four copies.
        {"ACK/NAK", 1, 0x10, "\x06", 2 + CLoggerLink::kRetryLimit},
        // The request that acknowledges the second record counts among the four of the state.
        {"request records", 2, 0x0F, ":03000000", 2 + CLoggerLink::kRetryLimit - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        int answers = 0;
        const std::string first = HexRecord(0, 0, Series(16));
        const std::string second = HexRecord(c.second, 0, Series(16, 16));
        const std::string start = c.answerStart;
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            const std::string text(w.begin(), w.end());
            if (text == "C") {
                p.Deliver(100, first);
                for (int i = 0; i < 1000; ++i) p.Deliver(400 + 300 * i, second);
            } else if (text.rfind(start, 0) == 0) {
                ++answers;
            }
        });
        LinkReplySpec spec;
        spec.kind = REPLY_HEX_CAPTURE;
        LinkRequest r = CommandRequest(spec, "C", 2);
        r.ackMode = c.ackMode;
        rig.link->StartRequest(r);
        rig.Run(2000);
        EXPECT_FALSE(rig.link->ticking) << "the request runs on";
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(rig.link->Result(), LINK_DUPLICATE_BLOCK);
        // Each record stored once.
        std::vector<std::uint8_t> got(33);
        EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 32, false), 0);
        EXPECT_NE(rig.link->ReadCaptureRecords(got.data(), 33, false), 0);
        got.resize(32);
        EXPECT_EQ(got, Series(32));
    }
}

TEST(RefusalLimit, ABadBlockIsRefusedFourTimesThenTheRequestEnds) {
    Rig<> rig;
    int naks = 0;
    const auto bad = BlockFrame(0, 0, Series(40), 1);
    rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        // The block again every 300 ms for far longer than the test runs, answered or not.
        if (w.size() == 1 && w[0] == 'B') {
            for (int i = 0; i < 1000; ++i) p.Deliver(100 + 300 * i, bad);
        }
        // An acknowledgement frame: SYN, kind 3, address, length 1, status (unescaped here).
        if (w.size() >= 7 && w[0] == 0x16 && w[1] == 3 && w[6] == 0x15) ++naks;
    });
    LinkReplySpec spec;
    spec.kind = REPLY_BINARY_DOWNLOAD;
    LinkRequest r = CommandRequest(spec, "B", 2);
    r.ackModeB = 1;
    rig.link->StartRequest(r);
    rig.Run(2000);
    EXPECT_FALSE(rig.link->ticking) << "the request runs on";
    EXPECT_EQ(naks, CLoggerLink::kRetryLimit);
    EXPECT_EQ(rig.link->Result(), LINK_CHECKSUM_ERROR);
}

// How a logger's reply is read: the reply kind and the acknowledgements.
struct ReaderCase {
    const char* legend;
    std::uint8_t kind;
    int ackMode;
    int ackModeB;
    // The n-th record or block of a reply that runs on from address 0 (an Intel HEX record of
    // 16 bytes, or a block of 200).
    std::function<std::vector<std::uint8_t>(int)> unit;
    std::vector<std::uint8_t> end;  // what ends the reply
};

std::vector<std::uint8_t> HexUnit(int n) {
    return Bytes(HexRecord(static_cast<unsigned>(16 * n), 0, Series(16, n)));
}
std::vector<std::uint8_t> BlockUnit(int n) {
    return BlockFrame(0, static_cast<std::uint32_t>(200 * n), Series(200, n));
}

const std::vector<ReaderCase>& Readers() {
    static const std::vector<ReaderCase> readers = {
        {"Intel HEX, plain capture", REPLY_HEX_CAPTURE, 0, 0, HexUnit, Bytes(":00000001FF")},
        {"Intel HEX, ACK/NAK", REPLY_HEX_CAPTURE, 1, 1, HexUnit, Bytes(":00000001FF")},
        {"binary blocks, acknowledged", REPLY_BINARY_DOWNLOAD, 0, 1, BlockUnit, BlockFrame(1, 600, {})},
    };
    return readers;
}

// A logger that, after the command, puts `units` on the line one every 100 ms, whatever the
// link answers.
void SendAfterCommand(Rig<BareLink>& rig, std::vector<std::vector<std::uint8_t>> units) {
    rig.port->SetPeer([units](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (!(w.size() == 1 && w[0] == 'C')) return;
        for (std::size_t i = 0; i < units.size(); ++i) p.Deliver(100 * static_cast<int>(i + 1), units[i]);
    });
}

LinkRequest ReaderRequest(const ReaderCase& c, const LinkReplySpec& spec) {
    LinkRequest r = CommandRequest(spec, "C", 5);
    r.ackMode = c.ackMode;
    r.ackModeB = c.ackModeB;
    return r;
}

// A logger whose reply runs on and on, in sequence and never ending: the request's tick limit
// (here 2 s, 20 ticks) ends it in every way of reading, however often records come and are
// answered. Before, request records (acknowledgement mode 2) answered the limit with a repeat
// request, and each record that came reset the count of them.
TEST(RequestTickLimit, EndsARequestWhoseLoggerKeepsAnswering) {
    std::vector<ReaderCase> cases = Readers();
    cases.push_back({"Intel HEX, request records",
                     REPLY_HEX_CAPTURE,
                     2,
                     2,
                     [](int n) {
                         // Each record starts where the last request record (address + length
                         // - 1) asks.
                         return Bytes(HexRecord(static_cast<unsigned>(15 * n), 0, Series(16, n)));
                     },
                     {}});
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<BareLink> rig(2);
        std::vector<std::vector<std::uint8_t>> units;
        for (int n = 0; n < 1000; ++n) units.push_back(c.unit(n));
        SendAfterCommand(rig, units);
        LinkReplySpec spec;
        spec.kind = c.kind;
        rig.link->StartRequest(ReaderRequest(c, spec));
        const int ticks = rig.Run(1000);
        EXPECT_FALSE(rig.link->ticking) << "the request runs on past its tick limit";
        EXPECT_EQ(ticks, 20);
        EXPECT_EQ(rig.link->Result(), LINK_SESSION_LIMIT);
    }
}

// A logger that sends its three records or blocks and then the whole reply again from the
// first block: a restart after other records is accepted four times (the reply then ends as
// it should), and the fifth ends the request with the repeat error instead of the reply being
// taken again and again until the session limit.
TEST(RestartLimit, AReplyStartsAgainFromItsFirstBlockAtMostFourTimes) {
    for (const ReaderCase& c : Readers()) {
        for (const int replays : {CLoggerLink::kRetryLimit, CLoggerLink::kRetryLimit + 1, 1000}) {
            SCOPED_TRACE(testing::Message() << c.legend << ", " << replays << " restarts");
            Rig<BareLink> rig(3600);
            std::vector<std::vector<std::uint8_t>> units;
            for (int r = 0; r <= replays; ++r)
                for (int n = 0; n < 3; ++n) units.push_back(c.unit(n));
            const bool ends = replays <= CLoggerLink::kRetryLimit;
            if (ends) units.push_back(c.end);
            SendAfterCommand(rig, units);
            LinkReplySpec spec;
            spec.kind = c.kind;
            rig.link->StartRequest(ReaderRequest(c, spec));
            const int ticks = rig.Run(5000);
            EXPECT_FALSE(rig.link->ticking) << "the request runs on";
            if (ends && c.kind == REPLY_HEX_CAPTURE) {
                // The Intel HEX readers take each replay whole.
                EXPECT_EQ(rig.link->Result(), LINK_OK);
                continue;
            }
            EXPECT_EQ(rig.link->Result(), LINK_DUPLICATE_BLOCK);
            // The fifth restart (the sixth time the first block came, unit 15, 1.6 s after the
            // command) ends the request. The binary reader takes only the first block of each
            // replay (in the place the stream has reached), so the blocks after it lie behind the
            // place it expects: they go back into what was taken, each a restart too, and the
            // second replay ends its request however few follow.
            EXPECT_LE(ticks, c.kind == REPLY_HEX_CAPTURE ? 20 : 10);
        }
    }
}

// A logger stuck on a data record that holds nothing, read record by record: such a record does
// not move the reply on, so the one after it at the same address is a copy of it. It is
// acknowledged as often as the copy rule allows, then the request ends with the repeat error
// instead of taking the empty record again and again until the tick limit (an hour here, a day
// on a cable). (The plain capture takes a record that starts ":00" as the end of the reply.)
TEST(RepeatLimit, AnEmptyDataRecordSentForEverEndsTheRequest) {
    for (const ReaderCase& c : Readers()) {
        if (c.kind != REPLY_HEX_CAPTURE || c.ackMode == 0) continue;
        for (const int copies : {1, 1000}) {
            SCOPED_TRACE(testing::Message() << c.legend << ", " << copies << " empty records");
            Rig<BareLink> rig(3600);
            std::vector<std::vector<std::uint8_t>> units = {HexUnit(0), HexUnit(1)};
            for (int n = 0; n < copies; ++n) units.push_back(Bytes(HexRecord(32, 0, {})));
            if (copies == 1) units.push_back(c.end);
            SendAfterCommand(rig, units);
            LinkReplySpec spec;
            spec.kind = c.kind;
            rig.link->StartRequest(ReaderRequest(c, spec));
            const int ticks = rig.Run(50000);
            EXPECT_FALSE(rig.link->ticking) << "the request runs on";
            if (copies == 1) {
                EXPECT_EQ(rig.link->Result(), LINK_OK);
                continue;
            }
            EXPECT_EQ(rig.link->Result(), LINK_DUPLICATE_BLOCK);
            EXPECT_LE(ticks, 20);
        }
    }
}

// A logger that replays its four records or blocks for ever, each replay without its first
// unit (lost on the line), without its first two, or without its first and its last: every
// replay goes back into what the request has already taken without passing the first block.
// Going back counts as a restart wherever the replay starts, whether the reader takes it again
// or refuses it, so the fifth ends the request with the repeat error, also where nothing is
// answered (the plain capture, unacknowledged blocks) and no refusal limit applies. Before,
// those readers ran on as long as the logger went on (here until it stopped after 1000 replays;
// a logger that goes on for ever, until the tick limit).
TEST(RestartLimit, AReplyThatGoesBackIntoWhatWasTakenIsARestartWhereverItStarts) {
    std::vector<ReaderCase> readers = Readers();
    readers.push_back({"binary blocks, unacknowledged", REPLY_BINARY_DOWNLOAD, 0, 0, BlockUnit, {}});
    struct Replay {
        int from, to;  // the units each replay sends, of the four
    };
    for (const ReaderCase& c : readers) {
        for (const Replay& replay : {Replay{1, 4}, Replay{2, 4}, Replay{1, 3}}) {
            SCOPED_TRACE(testing::Message()
                         << c.legend << ", replays of units " << replay.from << " to " << replay.to - 1);
            Rig<BareLink> rig(3600);
            std::vector<std::vector<std::uint8_t>> units;
            for (int n = 0; n < 4; ++n) units.push_back(c.unit(n));
            for (int r = 0; r < 1000; ++r)
                for (int n = replay.from; n < replay.to; ++n) units.push_back(c.unit(n));
            SendAfterCommand(rig, units);
            LinkReplySpec spec;
            spec.kind = c.kind;
            rig.link->StartRequest(ReaderRequest(c, spec));
            const int ticks = rig.Run(5000);
            EXPECT_FALSE(rig.link->ticking) << "the request runs on";
            // Where records are refused, the refusal limit may come first.
            EXPECT_THAT(rig.link->Result(), testing::AnyOf(LINK_DUPLICATE_BLOCK, LINK_SEQUENCE_ERROR));
            // Five replays at most (three units each from unit 1) after the four units.
            EXPECT_LE(ticks, 4 + 5 * 3 + 2);
        }
    }
}

// An acknowledgement frame the link wrote for a block: the address it expects next, and
// whether it refused the block in hand.
struct BlockAck {
    std::uint32_t next;
    bool refused;
};
std::optional<BlockAck> BlockAckOf(std::span<const std::uint8_t> w) {
    // Without the DLE escapes (after the SYN of the frame).
    std::vector<std::uint8_t> f;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == 0x10 && i + 1 < w.size())
            f.push_back(static_cast<std::uint8_t>(w[++i] - 0x20));
        else
            f.push_back(w[i]);
    }
    // SYN, kind 3, the address expected next, length 1, status.
    if (f.size() < 7 || f[0] != 0x16 || f[1] != 3) return std::nullopt;
    return BlockAck{f[2] | f[3] << 8 | static_cast<std::uint32_t>(f[4]) << 16, f[6] == 0x15};
}

// The data of a reply of `units` units of `unitBytes` bytes each, as the tests' loggers send it.
std::vector<std::uint8_t> ReplyData(int units, int unitBytes) {
    std::vector<std::uint8_t> data;
    for (int n = 0; n < units; ++n) {
        const auto s = Series(unitBytes, n);
        data.insert(data.end(), s.begin(), s.end());
    }
    return data;
}

// A logger that loses blocks on the line and, told by the refusal which address the link
// expects, goes back to it: it goes back over what it sent, never over what the link took, so
// however often that happens the reply ends well and every block is stored once, in order.
TEST(RestartLimit, BlocksLostAndSentAgainOnRefusalAreNoRestart) {
    constexpr int kBlocks = 14;
    Rig<BareLink> rig(3600);
    auto lostOnce = std::make_shared<std::vector<bool>>(kBlocks, false);
    // (The first two blocks of a reply are taken at any address.)
    for (int n : {3, 5, 7, 9, 11}) (*lostOnce)[static_cast<std::size_t>(n)] = true;
    // Sends block n, or the next one when block n is lost on the line (once each).
    auto send = [lostOnce](vt::FakeSerialPort& p, int n) {
        for (; n < kBlocks && (*lostOnce)[static_cast<std::size_t>(n)]; ++n)
            (*lostOnce)[static_cast<std::size_t>(n)] = false;
        p.Deliver(20, n < kBlocks ? BlockUnit(n) : BlockFrame(1, 200u * kBlocks, {}));
    };
    int naks = 0;
    rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (w.size() == 1 && w[0] == 'C') return send(p, 0);
        const std::optional<BlockAck> ack = BlockAckOf(w);
        if (!ack) return;
        if (ack->refused) ++naks;
        if (ack->next <= 200u * kBlocks) send(p, static_cast<int>(ack->next / 200));
    });
    LinkReplySpec spec;
    spec.kind = REPLY_BINARY_DOWNLOAD;
    LinkRequest r = CommandRequest(spec, "C", 5);
    r.ackModeB = 1;
    rig.link->StartRequest(r);
    rig.Run(5000);
    EXPECT_FALSE(rig.link->ticking) << "the request runs on";
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(naks, 5);
    const std::vector<std::uint8_t> want = ReplyData(kBlocks, 200);
    std::vector<std::uint8_t> got(want.size());
    // Exactly the reply's bytes, and the end block after them.
    EXPECT_EQ(rig.link->ReadCaptureAddressRange(got.data(), static_cast<int>(got.size()), true, nullptr,
                                                false, nullptr, 0, nullptr),
              0);
    EXPECT_EQ(got, want);
}

// A line that spoils records or blocks now and then: each spoilt one reads as lying two units
// behind the one sent (its address and its check both hit), it is refused, and the logger sends
// the good one again. Six such in one reply are six refusals, each followed by a good unit, and
// no restart: the reply ends well with every unit once. Counting a spoilt unit's address as the
// reply going back ended the reply on the fifth with the repeat error.
TEST(RestartLimit, AUnitSpoiltOnTheLineIsNoRestart) {
    constexpr int kUnits = 12;
    struct Case {
        const char* legend;
        bool blocks;
        int unitBytes;
    };
    for (const Case& c :
         {Case{"Intel HEX, ACK/NAK", false, 16}, Case{"binary blocks, acknowledged", true, 200}}) {
        SCOPED_TRACE(c.legend);
        Rig<BareLink> rig(3600);
        // Units 3 to 8 arrive spoilt the first time they are sent.
        auto spoilt = std::make_shared<std::set<int>>(std::set<int>{3, 4, 5, 6, 7, 8});
        auto at = std::make_shared<int>(0);
        const bool blocks = c.blocks;
        auto send = [spoilt, at, blocks](vt::FakeSerialPort& p, int n) {
            *at = n;
            const bool spoil = spoilt->erase(n) > 0;
            const auto address = static_cast<unsigned>(spoil ? n - 2 : n);
            if (blocks)
                p.Deliver(20, n < kUnits ? BlockFrame(0, 200 * address, Series(200, n), spoil ? 1 : 0)
                                         : BlockFrame(1, 200u * kUnits, {}));
            else
                p.Deliver(20, Bytes(n < kUnits ? HexRecord(16 * address, 0, Series(16, n), spoil ? 1 : 0)
                                               : std::string(":00000001FF")));
        };
        int refusals = 0;
        rig.port->SetPeer([&, send, at](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            if (w.empty()) return;
            if (w.size() == 1 && w[0] == 'C') return send(p, 0);
            if (!blocks) {
                if (w[0] == 0x15) ++refusals;
                if (w[0] == 0x06 || w[0] == 0x15) send(p, *at + (w[0] == 0x06 ? 1 : 0));
                return;
            }
            const std::optional<BlockAck> ack = BlockAckOf(w);
            if (!ack) return;
            if (ack->refused) ++refusals;
            send(p, static_cast<int>(ack->next / 200));
        });
        LinkReplySpec spec;
        spec.kind = blocks ? REPLY_BINARY_DOWNLOAD : REPLY_HEX_CAPTURE;
        LinkRequest r = CommandRequest(spec, "C", 5);
        r.ackMode = blocks ? 0 : 1;
        r.ackModeB = 1;
        rig.link->StartRequest(r);
        rig.Run(5000);
        EXPECT_FALSE(rig.link->ticking) << "the request runs on";
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        EXPECT_EQ(refusals, 6);
        const std::vector<std::uint8_t> want = ReplyData(kUnits, c.unitBytes);
        // Exactly the reply's bytes, and its end after them.
        std::vector<std::uint8_t> got(want.size());
        const int size = static_cast<int>(got.size());
        EXPECT_EQ(blocks ? rig.link->ReadCaptureAddressRange(got.data(), size, true, nullptr, false, nullptr,
                                                             0, nullptr)
                         : rig.link->ReadCaptureRecords(got.data(), size, true),
                  0);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace linktest
