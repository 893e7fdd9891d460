// Acknowledgements of what the link writes: an ACK or NAK names no record and no write, so the
// link takes as the answer only what comes once the record or data has left the port, and a
// NAK among the answers to one record has that record sent again.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

const std::vector<std::uint8_t> kAckByte = {0x06};
const std::vector<std::uint8_t> kNakByte = {0x15};

unsigned HexField(const std::string& text, std::size_t at, std::size_t digits) {
    return static_cast<unsigned>(std::stoul(text.substr(at, digits), nullptr, 16));
}

// Where a copy of a record's ACK comes, on the way of the record after it: while that record
// is still going out, or behind the logger's own answer to it.
enum class CopyComes { kWhileSent, kAfterAnswer };

// A logger taking a "Z" write: it answers the command with "u", then each data record, once it
// has heard it whole, with ACK, and keeps its data by address. Faults by record address: the ACK
// of one record comes twice (the copy reaching the link as `copy` says), the record after it is
// refused once (NAK) or never heard once.
struct RecordWriteLogger {
    std::map<unsigned, std::vector<std::uint8_t>> held;  // data by record address
    std::vector<unsigned> heard;                         // addresses of the records heard, in order
    std::int64_t answerAfterMs = 5;
    int doubledAckAt = -1;
    CopyComes copy = CopyComes::kWhileSent;
    bool nextLost = false;       // the record after the doubled ACK is never heard, else refused
    std::set<unsigned> faulted;  // each fault strikes once

    void Attach(vt::FakeSerialPort& port) {
        port.SetPeer([this](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            const std::string text(w.begin(), w.end());
            if (text == "Z") return p.Deliver(100, "u");
            if (text.size() < 11 || text[0] != ':' || HexField(text, 7, 2) != 0) return;  // data records only
            const unsigned address = HexField(text, 3, 4);
            const std::int64_t at = p.SentAtMs() + answerAfterMs;
            if (doubledAckAt >= 0 && address == static_cast<unsigned>(doubledAckAt) + kRecordBytes &&
                faulted.insert(address).second) {
                const std::int64_t written = p.Writes().back().atMs;
                p.DeliverAt(copy == CopyComes::kWhileSent ? (written + p.SentAtMs()) / 2 : at + 25, kAckByte);
                if (nextLost) return;
                heard.push_back(address);
                return p.DeliverAt(at, kNakByte);
            }
            heard.push_back(address);
            std::vector<std::uint8_t>& data = held[address];
            data.clear();
            for (std::size_t i = 9; i + 2 < text.size(); i += 2)
                data.push_back(static_cast<std::uint8_t>(HexField(text, i, 2)));
            p.DeliverAt(at, kAckByte);
        });
    }
    // What the logger holds, in address order, as one run of bytes.
    std::vector<std::uint8_t> Held() const {
        std::vector<std::uint8_t> all;
        for (const auto& [address, data] : held) all.insert(all.end(), data.begin(), data.end());
        return all;
    }
    static constexpr unsigned kRecordBytes = 32;
};

// The ACK of record j comes twice and record j + 1 is refused once or never heard. A copy that
// comes while record j + 1 is still going out, or behind the logger's NAK of it, is never taken
// as record j + 1's ACK: every record reaches the logger, or the write ends in an error.
TEST(RecordAck, DoubledAckBeforeARefusedOrLostRecordSkipsNoRecord) {
    struct Case {
        const char* legend;
        std::int32_t baud;
        CopyComes copy;
        bool lost;  // record j + 1 is never heard (else refused once)
        LinkResult result;
    };
    const Case cases[] = {
        {"1200 baud, copy while sent, next refused", 1200, CopyComes::kWhileSent, false, LINK_OK},
        {"9600 baud, copy while sent, next refused", 9600, CopyComes::kWhileSent, false, LINK_OK},
        {"115200 baud, copy while sent, next refused", 115200, CopyComes::kWhileSent, false, LINK_OK},
        {"1200 baud, copy while sent, next lost", 1200, CopyComes::kWhileSent, true, LINK_TIMEOUT},
        {"115200 baud, copy while sent, next lost", 115200, CopyComes::kWhileSent, true, LINK_TIMEOUT},
        {"1200 baud, copy behind the NAK", 1200, CopyComes::kAfterAnswer, false, LINK_OK},
        {"115200 baud, copy behind the NAK", 115200, CopyComes::kAfterAnswer, false, LINK_OK},
    };
    const std::vector<std::uint8_t> data = Series(96, 0x40);  // three records of 32 bytes
    for (const Case& c : cases) {
        for (const int j : {0, 32}) {
            SCOPED_TRACE(std::string(c.legend) + ", ACK doubled at " + std::to_string(j));
            Rig<> rig;
            rig.port->SetPaced(true);
            ASSERT_EQ(rig.link->SetCommParams(c.baud, false, 0, false), 0);
            RecordWriteLogger logger;
            logger.doubledAckAt = j;
            logger.copy = c.copy;
            logger.nextLost = c.lost;
            logger.Attach(*rig.port);
            const LinkReplySpec spec = ZWriteSpec(data);
            LinkRequest r = CommandRequest(spec, "Z");
            r.ackMode = r.ackModeB = 1;
            rig.link->StartRequest(r);
            rig.Run();
            EXPECT_EQ(rig.link->Result(), c.result);
            const unsigned next = static_cast<unsigned>(j) + RecordWriteLogger::kRecordBytes;
            if (c.result == LINK_OK) {
                EXPECT_EQ(logger.Held(), data);
                EXPECT_EQ(std::count(logger.heard.begin(), logger.heard.end(), next), 2);
            } else {
                EXPECT_EQ(logger.held.count(next), 0u);
            }
        }
    }
}

// A record's ACK that comes the moment the record has arrived is taken, on a slow and a fast
// line.
TEST(RecordAck, AckRightAfterTheRecordHasGoneOutIsTaken) {
    for (const std::int32_t baud : {1200, 115200}) {
        SCOPED_TRACE(baud);
        Rig<> rig;
        rig.port->SetPaced(true);
        ASSERT_EQ(rig.link->SetCommParams(baud, false, 0, false), 0);
        RecordWriteLogger logger;
        logger.answerAfterMs = 0;
        logger.Attach(*rig.port);
        const std::vector<std::uint8_t> data = Series(96, 0x40);
        const LinkReplySpec spec = ZWriteSpec(data);
        LinkRequest r = CommandRequest(spec, "Z");
        r.ackMode = r.ackModeB = 1;
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        EXPECT_EQ(logger.Held(), data);
        EXPECT_EQ(logger.heard, (std::vector<unsigned>{0, 32, 64}));
    }
}

// Runs a block write of `data` on the rig: the "W" command, the logger's "W", then the data in
// chunks; `answer` puts the logger's answers on the line once the data has arrived. Answers the
// data bytes the logger got.
std::size_t RunBlockWrite(Rig<>& rig, const std::vector<std::uint8_t>& data,
                          const std::function<void(vt::FakeSerialPort&)>& answer) {
    std::size_t dataBytes = 0;
    rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        if (w.size() == 1 && w[0] == 'W') return p.DeliverAt(p.SentAtMs() + 100, Bytes("W"));
        dataBytes += w.size();
        if (dataBytes >= data.size()) answer(p);
    });
    LinkReplySpec spec;
    spec.kind = REPLY_TERMINATOR_THEN_CHUNKS_2;
    spec.terminator = 'W';
    spec.data = data.data();
    spec.dataLength = static_cast<std::int32_t>(data.size());
    LinkRequest r = CommandRequest(spec, "W", 2);
    r.ackModeB = 1;
    rig.link->StartRequest(r);
    rig.Run();
    return dataBytes;
}

// A block write: the "W" command, the logger's "W", then the data in chunks of 20 bytes a tick,
// answered by one ACK or NAK. An ACK that comes while the last chunk is still going out (a late
// copy of an earlier answer) is not the write's; the answer that comes once the data has
// arrived is, however soon it comes.
TEST(DataAck, AckThatCameWhileTheDataWasGoingOutIsNotTheWrites) {
    struct Case {
        const char* legend;
        std::int32_t baud;
        std::vector<std::uint8_t> answer;  // the logger's own answer; empty: lost
        std::int64_t afterMs;
        LinkResult result;
    };
    const Case cases[] = {
        {"1200 baud, the write refused", 1200, kNakByte, 5, LINK_NAK},
        {"1200 baud, the answer lost", 1200, {}, 5, LINK_TIMEOUT},
        {"115200 baud, the answer lost", 115200, {}, 5, LINK_TIMEOUT},
        {"1200 baud, the write taken at once", 1200, kAckByte, 0, LINK_OK},
        {"115200 baud, the write taken at once", 115200, kAckByte, 0, LINK_OK},
    };
    const std::vector<std::uint8_t> data = Series(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        rig.port->SetPaced(true);
        ASSERT_EQ(rig.link->SetCommParams(c.baud, false, 0, false), 0);
        const std::size_t dataBytes = RunBlockWrite(rig, data, [&](vt::FakeSerialPort& p) {
            p.DeliverAt((p.Writes().back().atMs + p.SentAtMs()) / 2, kAckByte);
            p.DeliverAt(p.SentAtMs() + c.afterMs, c.answer);
        });
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(dataBytes, data.size());
    }
}

// The answers to a block write that the link reads at once: an ACK names no write and may be
// a late copy of an earlier one, so a NAK among them refuses the write, in whichever order they
// came. A NAK alone on one tick and an ACK on a later one still ends the write well.
TEST(DataAck, NakAmongTheAnswersReadAtOnceRefusesTheWrite) {
    struct Answer {
        std::int64_t afterMs;  // after the data has arrived
        std::vector<std::uint8_t> bytes;
    };
    struct Case {
        const char* legend;
        std::vector<Answer> answers;
        LinkResult result;
    };
    const Case cases[] = {
        {"ACK alone", {{5, kAckByte}}, LINK_OK},
        {"NAK alone", {{5, kNakByte}}, LINK_NAK},
        {"NAK then ACK in one read", {{5, kNakByte}, {6, kAckByte}}, LINK_NAK},
        {"ACK then NAK in one read", {{5, kAckByte}, {6, kNakByte}}, LINK_NAK},
        {"NAK and ACK in one chunk", {{5, {0x15, 0x06}}}, LINK_NAK},
        {"NAK, then ACK a second later", {{5, kNakByte}, {1000, kAckByte}}, LINK_OK},
    };
    const std::vector<std::uint8_t> data = Series(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        const std::size_t dataBytes = RunBlockWrite(rig, data, [&](vt::FakeSerialPort& p) {
            for (const Answer& a : c.answers) p.DeliverAt(p.SentAtMs() + a.afterMs, a.bytes);
        });
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(dataBytes, data.size());
    }
}

// Records sent without acknowledgement, answered by a data reply. A data reply that comes while
// the record is still going out (a late copy of an earlier one, with other data) answers
// nothing sent now: it is not stored, and the logger's reply to the record is.
TEST(WriteReply, DataReplyThatCameWhileTheRecordWasGoingOutIsNotStored) {
    for (const std::int32_t baud : {1200, 115200}) {
        for (const std::int64_t afterMs : {0, 50}) {
            SCOPED_TRACE(std::to_string(baud) + " baud, reply " + std::to_string(afterMs) + " ms after");
            Rig<> rig;
            rig.port->SetPaced(true);
            ASSERT_EQ(rig.link->SetCommParams(baud, false, 0, false), 0);
            rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t>) {
                p.DeliverAt((p.Writes().back().atMs + p.SentAtMs()) / 2,
                            Bytes(HexRecord(0, 0, {'H', 9, 9, 9})));
                p.DeliverAt(p.SentAtMs() + afterMs, Bytes(HexRecord(0, 0, {'H', 1, 2, 3})));
            });
            const auto data = Series(24);
            LinkReplySpec spec;
            spec.kind = REPLY_HEX_SEND_HEX_REPLY;
            spec.data = data.data();
            spec.dataLength = static_cast<std::int32_t>(data.size());
            LinkRequest r;
            r.reply = &spec;
            r.ackModeB = 0;
            rig.link->StartRequest(r);
            rig.Run();
            EXPECT_EQ(rig.link->Result(), LINK_OK);
            std::vector<std::uint8_t> got(4);
            EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 4, false), 0);
            EXPECT_EQ(got, (std::vector<std::uint8_t>{'H', 1, 2, 3}));
        }
    }
}

}  // namespace
}  // namespace linktest
