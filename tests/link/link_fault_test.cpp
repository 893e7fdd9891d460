// Faults of the line and the disk: a capture that cannot be stored ends its request with
// LINK_CAPTURE_FILE_ERROR; a logger that keeps sending a bad record or block is refused a
// limited number of times, and one that replays its reply from the first block is let restart a
// limited number of times, before the request ends; and the request's tick limit ends every
// request whose logger keeps answering.
#include <signal.h>
#include <sys/resource.h>

#include <functional>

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
            if (ends) {
                // The Intel HEX readers take each replay whole. The binary reader takes only the
                // first block of each (in the place the stream has reached), which puts the
                // blocks after it out of sequence: its request ends by time-out with that result.
                EXPECT_EQ(rig.link->Result(), c.kind == REPLY_HEX_CAPTURE ? LINK_OK : LINK_SEQUENCE_ERROR);
                continue;
            }
            EXPECT_EQ(rig.link->Result(), LINK_DUPLICATE_BLOCK);
            // The fifth restart (the sixth time the first block came, unit 15, 1.6 s after the
            // command) ends the request.
            EXPECT_LE(ticks, 20);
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

}  // namespace
}  // namespace linktest
