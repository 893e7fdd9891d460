// The simulated logger on its own: its encodings against values worked out by hand, its
// image, and short raw exchanges on its pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/sim_process.h"
#include "link/logger_command.h"
#include "loggersim/ascii_responder.h"
#include "loggersim/fault_plan.h"
#include "loggersim/logger_image.h"
#include "loggersim/logger_sim.h"
#include "loggersim/memory_responder.h"
#include "loggersim/sim_clock.h"
#include "loggersim/wire_codec.h"

namespace {

using sim::Bytes;

TEST(LoggerSimCodec, IntelHexRecordIsTheStandardOne) {
    Bytes data;
    for (int i = 0; i < 16; ++i) data.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(sim::HexRecord(0, data), ":10000000000102030405060708090A0B0C0D0E0F78");
    EXPECT_EQ(sim::HexRecord(0x1234, Bytes{0xAB}), ":01123400AB0E");

    auto good = sim::ParseHexRecord(":10000000000102030405060708090A0B0C0D0E0F78");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->data, data);
    EXPECT_FALSE(sim::ParseHexRecord(":10000000000102030405060708090A0B0C0D0E0F79"));  // check off by one
    EXPECT_FALSE(sim::ParseHexRecord(":1000000000010203"));                            // cut short
}

TEST(LoggerSimCodec, BlockCheckBytesWorkedByHand) {
    struct Case {
        const char* legend;
        Bytes body;
        std::uint8_t check1, check2;
    };
    const Case cases[] = {
        // running sums 0 0 0 0 1 42: sum 42, total 43, check1 = -(42 + 43) = 7B
        {"short block of one byte", {0x00, 0x00, 0x00, 0x00, 0x01, 0x41}, 0x7B, 0x43},
        // running sums 1 11 11 11 11: sum 11, total 45, check1 = -(11 + 45) = AA
        {"end block at 0x10", {0x01, 0x10, 0x00, 0x00, 0x00}, 0xAA, 0x45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        sim::CheckPair p = sim::BlockCheck(c.body);
        EXPECT_EQ(p.check1, c.check1);
        EXPECT_EQ(p.check2, c.check2);
    }
}

TEST(LoggerSimCodec, BlockFrameEscapesControlBytesAndParsesBack) {
    const Bytes data{0x16, 0x10, 0x04, 0x0D, 0x41};
    const Bytes frame = sim::BlockFrame(0, 0x000210, data);
    // SYN, kind 0, address 10 02 00 escaped as DLE 30 02 00, length 5, then the escaped data.
    const Bytes head{0x16, 0x00, 0x10, 0x30, 0x02, 0x00, 0x05, 0x10,
                     0x36, 0x10, 0x30, 0x10, 0x24, 0x10, 0x2D, 0x41};
    ASSERT_GE(frame.size(), head.size());
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + static_cast<long>(head.size())), head);
    auto parsed = sim::ParseBlockBody(sim::DleUnescape(std::span(frame).subspan(1)));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->checkOk);
    EXPECT_EQ(parsed->address, 0x210u);
    EXPECT_EQ(parsed->data, data);

    Bytes corrupt = sim::BlockBody(64, 0, Bytes(300, 0x55));
    corrupt[10] ^= 1;
    auto bad = sim::ParseBlockBody(corrupt);
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->data.size(), 300u);  // a long block has a two-byte length
    EXPECT_FALSE(bad->checkOk);
}

TEST(LoggerSimCodec, MemoryReplyEscapesLfCrEsc) {
    // code A2, payload 0A 41: check = -(A2 + 0A + 41) = 13; 0A goes out as ESC F5.
    EXPECT_EQ(sim::MemoryReply(0xA2, Bytes{0x0A, 0x41}), (Bytes{0x0A, 0xA2, 0x1B, 0xF5, 0x41, 0x13, 0x0D}));
    // payload 51: check = -(A2 + 51) = 0D, itself a CR, so it is escaped as ESC F2.
    EXPECT_EQ(sim::MemoryReply(0xA2, Bytes{0x51}), (Bytes{0x0A, 0xA2, 0x51, 0x1B, 0xF2, 0x0D}));
    EXPECT_EQ(sim::EscUnescape(Bytes{0x1B, 0xF5, 0x1B, 0xE4, 0x20}), (Bytes{0x0A, 0x1B, 0x20}));
}

// A narrow telephone block: block number 4, eight entries of number + 16-byte slot, 255.
Bytes TelephoneBlock(int half, const std::string& prefix) {
    Bytes b{4};
    for (int i = 0; i < 8; ++i) {
        b.push_back(static_cast<std::uint8_t>(8 * half + i + 1));
        std::string slot = (prefix + std::to_string(i) + "\r").append(16, ' ').substr(0, 16);
        b.insert(b.end(), slot.begin(), slot.end());
    }
    b.push_back(255);
    return b;
}

TEST(LoggerSimImage, WrittenBlocksChangeWhatReadsReturn) {
    sim::LoggerImage img = sim::LoggerImage::Defaults(1);
    const Bytes before = img.AsciiRead('T', 0);
    ASSERT_EQ(before.size(), 256u);

    Bytes blocks = TelephoneBlock(1, "ATD555");
    const Bytes levels{5, 2, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 255};  // channel 2 levels
    blocks.insert(blocks.end(), levels.begin(), levels.end());
    EXPECT_EQ(img.ApplyBlocks(blocks), 2);

    const Bytes after = img.AsciiRead('T', 0);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 128, after.begin()));  // slots 1-8 kept
    EXPECT_EQ(std::string(after.begin() + 128, after.begin() + 144), "ATD5550\r        ");
    EXPECT_EQ(std::string(after.begin() + 240, after.begin() + 256), "ATD5557\r        ");
    const Bytes r = img.AsciiRead('R', 0);
    EXPECT_EQ(Bytes(r.begin() + 12, r.begin() + 18), (Bytes{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}));

    // A level block without its end byte is refused and changes nothing.
    EXPECT_EQ(img.ApplyBlocks(Bytes{5, 1, 1, 1, 1, 1, 1, 1}), -1);
    EXPECT_EQ(img.AsciiRead('R', 0), r);
}

// What the program's block readers ask for: the information block's length by type, and a
// level block of 12 bytes a channel (four channels for some types whatever their count).
TEST(LoggerSimImage, BlockSizesFollowTheLoggerType) {
    struct Case {
        int type;
        std::size_t asciiInfo, binaryInfo, levels;
    };
    const Case cases[] = {
        {1, 74, 0, 24},          {3, 184, 0, 84},        {49, 224, 0, 24},       {56, 74, 12 + 426, 48},
        {61, 74, 12 + 384, 192}, {67, 74, 12 + 426, 48}, {75, 74, 12 + 252, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sim::LoggerImage img = sim::LoggerImage::Defaults(c.type);
        if (c.binaryInfo == 0) {
            EXPECT_FALSE(img.SpeaksBinary());
            EXPECT_EQ(img.AsciiRead('H', 0).size(), c.asciiInfo);
        } else {
            EXPECT_EQ(img.BinaryRead('H', {}).size(), c.binaryInfo);
        }
        EXPECT_EQ(img.AsciiRead('R', 0).size(), c.levels);
    }
    // Types 75 and 77 send the part of their block from offset 512.
    sim::LoggerImage img = sim::LoggerImage::Defaults(75);
    const Bytes h = img.BinaryRead('H', {});
    EXPECT_TRUE(std::equal(h.begin() + 12, h.end(), img.Info().begin() + 512));
}

TEST(LoggerSimImage, MemoryRequestsAnswerFromTheImage) {
    sim::LoggerImage img = sim::LoggerImage::Defaults(15);
    auto request = [](std::uint8_t cmd, Bytes fields) {
        Bytes r{cmd};
        r.insert(r.end(), fields.begin(), fields.end());
        r.push_back(sim::NegSum(r));
        return r;
    };
    EXPECT_EQ(sim::MemoryResponder::Answer(img, request(0x20, {})), (Bytes{0x8A, 6, 0, 2, 1, 0}));

    const Bytes write = request(0x23, {0x00, 0xFB, 0x43, 0x00, 0x03, 0x00, 0xAA, 0xBB, 0xCC});
    EXPECT_EQ(sim::MemoryResponder::Answer(img, write), Bytes{0x00});
    // The other forms of a write's reply take the write the same way: nothing, or the status and
    // the address behind the data as a read's reply ends; a write that does not fit is refused.
    const Bytes other = request(0x23, {0x01, 0xFB, 0x43, 0x00, 0x01, 0x00, 0xBB});
    EXPECT_EQ(sim::MemoryResponder::Answer(img, other, -1, sim::MemoryWriteReply::kEmpty), Bytes{});
    EXPECT_EQ(sim::MemoryResponder::Answer(img, other, -1, sim::MemoryWriteReply::kReadForm),
              (Bytes{0x00, 0x02, 0xFB, 0x43, 0x00}));
    EXPECT_EQ(sim::MemoryResponder::Answer(img, request(0x23, {0x00, 0x00, 0x00, 0x10, 0x01, 0x00, 0xBB}), -1,
                                           sim::MemoryWriteReply::kReadForm),
              (Bytes{0x01, 0x01, 0x00, 0x00, 0x10}))
        << "a write outside the logger's memory is refused";
    const Bytes read = sim::MemoryResponder::Answer(img, request(0x22, {0xFF, 0xFA, 0x43, 0x00, 0x05, 0x00}));
    // status, the 5 bytes at 0x43FAFF (the write sits at 0x43FB00), the address after them.
    ASSERT_EQ(read.size(), 10u);
    EXPECT_EQ(Bytes(read.begin() + 2, read.begin() + 5), (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(Bytes(read.begin() + 6, read.end()), (Bytes{0x04, 0xFB, 0x43, 0x00}));

    // Any count up to 500 is answered with that many bytes, whatever parts a read is cut into.
    for (const std::uint16_t count : {1, 165, 375, 495, 499, 500}) {
        const Bytes answer = sim::MemoryResponder::Answer(
            img, request(0x22, {0x00, 0xF0, 0x43, 0x00, static_cast<std::uint8_t>(count),
                                static_cast<std::uint8_t>(count >> 8)}));
        Bytes mem;
        ASSERT_TRUE(img.ReadMemory(0x43F000, count, mem));
        ASSERT_EQ(answer.size(), 1u + count + 4u) << count;
        EXPECT_EQ(Bytes(answer.begin() + 1, answer.end() - 4), mem) << count;
    }

    Bytes badCheck = request(0x22, {0x00, 0xF0, 0x43, 0x00, 0x05, 0x00});
    badCheck.back() ^= 1;
    EXPECT_TRUE(sim::MemoryResponder::Answer(img, badCheck).empty());
    EXPECT_EQ(sim::MemoryResponder::Answer(img, request(0x22, {0x00, 0xF0, 0x43, 0x00, 0xF5, 0x01})),
              Bytes{0x01})
        << "a read of more than 500 bytes is refused";
    EXPECT_EQ(sim::MemoryResponder::Answer(img, request(0x22, {0x00, 0x00, 0x00, 0x10, 0x01, 0x00})),
              Bytes{0x01})
        << "a read outside the logger's memory is refused";
}

// Writes an image file for one test; removed again at the end of the test.
class ImageFile {
public:
    explicit ImageFile(const std::string& text) {
        char name[] = "/tmp/vt-image-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
        std::ofstream(path_) << text;
    }
    ~ImageFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(LoggerSimImage, LoadsAnImageFile) {
    ImageFile f(
        "# a reservoir logger\n"
        "type 15\n"
        "number 0170555\n"
        "info 1 17 2A   # bytes 1 and 2\n"
        "block T 41544430 31\n"
        "mem 43F000 DEADBEEF\n");
    sim::LoggerImage img;
    std::string error;
    ASSERT_TRUE(sim::LoggerImage::Load(f.Path(), img, &error)) << error;
    EXPECT_EQ(img.Type(), 15);
    EXPECT_TRUE(img.SpeaksMemory());
    EXPECT_EQ(img.Number(), "0170555");
    EXPECT_EQ(img.Info()[1], 0x17);
    EXPECT_EQ(img.Info()[2], 0x2A);
    EXPECT_EQ(img.AsciiRead('T', 0), (Bytes{'A', 'T', 'D', '0', '1'}));
    Bytes mem, builtIn;
    ASSERT_TRUE(img.ReadMemory(0x43F000, 6, mem));
    ASSERT_TRUE(sim::LoggerImage::Defaults(15).ReadMemory(0x43F004, 2, builtIn));
    EXPECT_EQ(mem, (Bytes{0xDE, 0xAD, 0xBE, 0xEF, builtIn[0], builtIn[1]}));  // the rest stays built in
}

TEST(LoggerSimImage, RefusesABadImageFileWithItsLine) {
    struct Case {
        const char* legend;
        const char* text;
        const char* error;  // part of the message
    };
    const Case cases[] = {
        {"no type first", "number 1\n", ":1: the first line must be: type N"},
        {"type out of range", "type 300\n", ":1: type needs a number 0-255"},
        {"odd hex", "type 1\nblock T 123\n", ":2: bad hex data"},
        {"info past the block", "type 1\ninfo 1EF7 0102\n", ":2: info data past the block's end"},
        {"unknown key", "type 1\n\ncolour blue\n", ":3: unknown key"},
        {"empty", "# nothing\n", "empty image file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ImageFile f(c.text);
        sim::LoggerImage img;
        std::string error;
        EXPECT_FALSE(sim::LoggerImage::Load(f.Path(), img, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// ---- raw exchanges on the terminal ----

std::vector<std::string> Records(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = text.find(':'); at != std::string::npos; at = text.find(':', at + 1))
        out.push_back(text.substr(at, text.find('\r', at) - at));
    return out;
}

// A line that gives the logger a command (or none), acknowledges every record it sends back at
// once and keeps what it sent; it stops answering after 10,000 acknowledgements, so a logger that
// never ends cannot hold the test.
class AckingPort final : public sim::SimPort {
public:
    explicit AckingPort(std::string command = {}) : in_(std::move(command)) {}
    bool Read(std::uint8_t& b, int) override {
        if (at_ < in_.size()) {
            b = static_cast<std::uint8_t>(in_[at_++]);
            return true;
        }
        if (pendingAcks_ == 0 || ++reads_ > 10000) return false;
        --pendingAcks_;
        b = 0x06;
        return true;
    }
    void Write(std::span<const std::uint8_t> bytes) override {
        sent.append(bytes.begin(), bytes.end());
        if (!bytes.empty() && bytes.back() == '\n') ++pendingAcks_;
    }
    bool Online() const override { return true; }
    std::string sent;

private:
    std::string in_;
    std::size_t at_ = 0;
    int pendingAcks_ = 0;
    int reads_ = 0;
};

TEST(LoggerSimLine, RepeatedRecordGoesOutTwiceAndNoMore) {
    struct Case {
        const char* fault;
        std::vector<int> twice;  // records (counted from 1) that go out a second time
    };
    const std::vector<Case> cases = {
        {"repeat-record:3:1", {3}},
        {"repeat-record:15:0", {15, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        sim::FaultPlan plan;
        ASSERT_TRUE(plan.Add(c.fault));
        sim::LoggerImage img = sim::LoggerImage::Defaults(1);
        AckingPort port;
        sim::AsciiResponder(port, plan, 100).Read(img, 'T', 0, true);
        const std::vector<std::string> seen = Records(port.sent);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), sim::kHexEndRecord);
        std::vector<int> twice;
        int record = 0;
        for (std::size_t k = 0; k + 1 < seen.size(); ++k) {
            if (k > 0 && seen[k] == seen[k - 1])
                twice.push_back(record);
            else
                ++record;
        }
        EXPECT_EQ(twice, c.twice);
        EXPECT_EQ(record, 16);
    }
}

// A logger answers the ASCII commands of its own command sets and no others: an identification
// that tries one set after the other finds the type whose set was answered.
TEST(LoggerSimLine, AnswersOnlyTheAsciiSetsOfItsType) {
    struct Case {
        int type;
        const char* command;
        bool answers;
    };
    const Case cases[] = {
        {1, ".TOL10H\r", true},   {1, "TOL20H\r", false},   {1, ".TOL50h\r", false},
        {1, ".TOL40h\r", false},  {3, "TOL20H\r", true},    {3, ".TOL10H\r", false},
        {50, "TOL20R\r", true},   {50, ".TOL10R\r", false}, {49, ".TOL50h\r", true},
        {49, ".TOL10H\r", false}, {49, ".TOL40h\r", false}, {53, ".TOL40h\r", true},
        {53, ".TOL50h\r", false}, {53, ".TOL10H\r", false}, {57, "TOL10H\r", true},
        {56, ".TOL10T\r", true},  {56, "TOL20T\r", false},  {66, ".TOL10H\r", false},
        {11, ".TOL10T\r", false}, {15, ".TOL10H\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.command);
        sim::FaultPlan plan;
        sim::LoggerImage img = sim::LoggerImage::Defaults(c.type);
        sim::LoggerSim logger(plan, sim::SimSettings{});
        AckingPort port(c.command);
        logger.Serve(port, img, 50);
        const std::vector<std::string> records = Records(port.sent);
        EXPECT_EQ(!records.empty(), c.answers) << port.sent;
        if (c.answers) {
            EXPECT_EQ(records.back(), sim::kHexEndRecord);
        }
    }
}

// A line that gives the logger one command and stays up for a while of real time; it also goes
// down once the logger has asked whether it is up far more often than a reply has records, so
// that a logger going round without end cannot hold the test.
class TimedCommandPort final : public sim::SimPort {
public:
    static constexpr int kUpMs = 200;
    static constexpr long kAskedAtMost = 100000;
    explicit TimedCommandPort(std::string command) : in_(std::move(command)), since_(sim::NowMicros()) {}
    bool Read(std::uint8_t& b, int) override {
        if (at_ >= in_.size()) return false;
        b = static_cast<std::uint8_t>(in_[at_++]);
        return true;
    }
    void Write(std::span<const std::uint8_t> bytes) override { sent += bytes.size(); }
    bool Online() const override {
        if (++asked > kAskedAtMost) return false;
        return sim::NowMicros() - since_ < kUpMs * 1000;
    }
    mutable long asked = 0;
    std::size_t sent = 0;

private:
    std::string in_;
    std::size_t at_ = 0;
    std::int64_t since_;
};

// A logger that replays its reply for ever while every record or block of it is lost sends
// nothing; it still takes time to go round, so the line stays silent instead of the logger
// spinning without time passing (on the virtual line of the soak, where the program moves on
// only when the logger waits, that held the whole exchange).
TEST(LoggerSimLine, ReplayThatLosesEveryRecordTakesTimeToGoRound) {
    const std::vector<std::uint8_t> binaryRead = BinaryCommandFrame(std::vector<std::uint8_t>{0x00, 'T'});
    struct Case {
        const char* legend;
        int type;
        std::string command;
    };
    const Case cases[] = {
        {"ASCII records", 1, ".TOL10T\r"},
        {"binary blocks", 56, std::string(binaryRead.begin(), binaryRead.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        sim::FaultPlan plan;
        ASSERT_TRUE(plan.Add("replay:1:1"));
        ASSERT_TRUE(plan.Add("missing-block:1:0"));
        sim::LoggerImage img = sim::LoggerImage::Defaults(c.type);
        sim::SimSettings settings;
        settings.ackTimeoutMs = 20;
        sim::LoggerSim logger(plan, settings);
        TimedCommandPort port(c.command);
        logger.Serve(port, img, 50);
        EXPECT_EQ(port.sent, 0u);
        EXPECT_EQ(plan.Fired(sim::Fault::Replay), 1);
        EXPECT_GT(plan.Fired(sim::Fault::MissingBlock), 1);
        // Round after round took the logger's answer time: the line went down by its time,
        // after a handful of rounds, not after the logger had asked a hundred thousand times.
        EXPECT_LT(port.asked, 1000) << plan.Fired(sim::Fault::MissingBlock) << " records lost";
    }
}

TEST(LoggerSimLine, AsciiReadResendsOnNakAndEndsAfterTheEndRecord) {
    e2e::SimProcess proc({"--type", "1", "--baud", "0", "--fault", "bad-check:2"});
    ASSERT_FALSE(proc.Path().empty());
    e2e::RawTerminal t(proc.Path());
    ASSERT_TRUE(t.IsOpen());
    t.Write(".TOL10T\r");
    Bytes data;
    std::vector<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        std::string rec = t.ReadUntil("\r\n", 2000);
        ASSERT_NE(rec.find(':'), std::string::npos) << "record " << i;
        rec = rec.substr(rec.find(':'), rec.find('\r') - rec.find(':'));
        seen.push_back(rec);
        auto parsed = sim::ParseHexRecord(rec);
        if (!parsed) {
            t.Write("\x15\r");  // NAK: the same record must follow, now good
            continue;
        }
        t.Write("\x06\r");
        if (parsed->type == 1) break;
        EXPECT_EQ(parsed->address, data.size());
        data.insert(data.end(), parsed->data.begin(), parsed->data.end());
    }
    ASSERT_EQ(data.size(), 256u);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 12), "ATD01700001\r");
    ASSERT_GE(seen.size(), 3u);
    EXPECT_FALSE(sim::ParseHexRecord(seen[1]));             // the scripted bad record
    EXPECT_EQ(seen[2].substr(0, 9), seen[1].substr(0, 9));  // sent again at the same address
    EXPECT_EQ(seen.back(), sim::kHexEndRecord);
    EXPECT_EQ(seen.size(), 16u + 1 + 1);
}

TEST(LoggerSimLine, ZWriteIsAcknowledgedAndReadBack) {
    e2e::SimProcess proc({"--type", "1", "--baud", "0", "--fault", "nak:2"});
    e2e::RawTerminal t(proc.Path());
    ASSERT_TRUE(t.IsOpen());
    t.Write(".TOL10Z\r");
    EXPECT_EQ(t.ReadUntil("u", 2000), "u");
    Bytes comment{7};
    const std::string text = "PUMP STATION 12 ";
    comment.insert(comment.end(), text.begin(), text.end());
    const std::vector<std::string> records = {sim::HexRecord(0, std::span(comment).first(16)),
                                              sim::HexRecord(16, std::span(comment).subspan(16)),
                                              sim::kHexEndRecord};
    std::string answers;
    for (std::size_t i = 0; i < records.size(); ++i) {
        t.Write(records[i] + "\r");
        std::string a = t.ReadUntilQuiet(150);
        answers += a;
        if (a == "\x15") {
            t.Write(records[i] + "\r");
            answers += t.ReadUntilQuiet(150);
        }
    }
    EXPECT_EQ(answers, "\x06\x15\x06\x06");  // the second record is refused once
    t.Write(".TOL10C\r");
    std::string reply;
    for (int i = 0; i < 10 && reply.find(sim::kHexEndRecord) == std::string::npos; ++i) {
        reply += t.ReadUntil("\r\n", 2000);
        t.Write("\x06");
    }
    auto first = sim::ParseHexRecord(Records(reply).at(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(std::string(first->data.begin(), first->data.end()), text);
}

TEST(LoggerSimLine, ModemDialogueAndEscape) {
    e2e::SimProcess proc(
        {"--modem", "--number", "5551234", "--dial-ms", "20", "--baud", "0", "--fault", "ring:3"});
    e2e::RawTerminal t(proc.Path());
    ASSERT_TRUE(t.IsOpen());
    t.Write("ATZ\r");
    EXPECT_EQ(t.ReadUntil("OK\r\n", 2000), "ATZ\r\r\nOK\r\n");  // echo on after a reset
    t.Write("ATE0V0S7=30\r");
    // The line is still echoed (echo goes off with it), then the answer is a digit.
    EXPECT_EQ(t.ReadUntilQuiet(200), "ATE0V0S7=30\r0\r");
    // The scripted RING is a call coming in while the dial is answered: the dial goes on, and
    // nobody answers that number.
    t.Write("ATDT999\r");
    EXPECT_EQ(t.ReadUntilQuiet(200), "2\r3\r");
    t.Write("ATDT5551234\r");
    EXPECT_EQ(t.ReadUntilQuiet(200), "1\r");
    // On line: "+" without the guard time before it is data; "+++" framed by silence escapes.
    t.ReadUntilQuiet(1100);
    t.Write("+++");
    EXPECT_EQ(t.ReadUntilQuiet(1500), "0\r");
    t.Write("ATH0\r");
    EXPECT_EQ(t.ReadUntilQuiet(200), "0\r");
    // Factory settings: not echoed yet, answered in words, and echo is on again.
    t.Write("AT&F\r");
    EXPECT_EQ(t.ReadUntilQuiet(200), "\r\nOK\r\n");
    t.Write("AT\r");
    EXPECT_EQ(t.ReadUntilQuiet(200), "AT\r\r\nOK\r\n");
}

// The call ends when the program closes its port (DTR goes off), as at the modem's factory
// setting &D2: the port opened again finds the modem answering commands. With &D0 the call is
// kept: what is sent goes on to the logger until an escape.
TEST(LoggerSimLine, ModemHangsUpWhenTheProgramClosesItsPort) {
    e2e::SimProcess proc({"--modem", "--number", "5551234", "--dial-ms", "20", "--baud", "0"});
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "&D0" : "&D2");
        {
            e2e::RawTerminal t(proc.Path());
            ASSERT_TRUE(t.IsOpen());
            t.Write(keep ? "ATZE0V0&D0\r" : "ATZE0V0\r");
            t.ReadUntilQuiet(200);
            t.Write("ATDT5551234\r");
            ASSERT_EQ(t.ReadUntilQuiet(200), "1\r");
        }
        // DTR stays off for a moment, as a modem needs to see it (a program's next session
        // opens the port seconds later).
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        e2e::RawTerminal t(proc.Path());
        ASSERT_TRUE(t.IsOpen());
        t.Write("AT\r");
        EXPECT_EQ(t.ReadUntilQuiet(300), keep ? "" : "0\r");
        if (!keep) continue;
        t.ReadUntilQuiet(1100);
        t.Write("+++");
        EXPECT_EQ(t.ReadUntilQuiet(1500), "0\r");
        t.Write("ATH0\r");
        EXPECT_EQ(t.ReadUntilQuiet(200), "0\r");
    }
}

// A logger that sends for ever (a replaying reply, nothing acknowledged) never reads the line:
// the call still ends when the port closes, the logger stops, and the port opened again finds
// a quiet line and the modem answering.
TEST(LoggerSimLine, ModemCallEndsUnderALoggerThatOnlySends) {
    e2e::SimProcess proc({"--type", "1", "--modem", "--number", "5551234", "--dial-ms", "20", "--no-ack",
                          "--fault", "replay:1:0"});
    {
        e2e::RawTerminal t(proc.Path());
        ASSERT_TRUE(t.IsOpen());
        t.Write("ATZE0V0\r");
        t.ReadUntilQuiet(200);
        t.Write("ATDT5551234\r");
        ASSERT_EQ(t.ReadUntilQuiet(200), "1\r");
        t.Write(".TOL10T\r");
        EXPECT_NE(t.ReadUntil(":", 2000).find(':'), std::string::npos);  // the records come
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    e2e::RawTerminal t(proc.Path());
    ASSERT_TRUE(t.IsOpen());
    t.ReadUntilQuiet(300, 3000);
    t.Write("AT\r");
    EXPECT_EQ(t.ReadUntilQuiet(300, 3000), "0\r");
}

// Scripted NUL bytes sit inside the result line, just before the word or the digit.
TEST(LoggerSimLine, ModemNulsGoInsideTheResultLine) {
    e2e::SimProcess proc({"--modem", "--baud", "0", "--fault", "nul:1:2"});
    e2e::RawTerminal t(proc.Path());
    ASSERT_TRUE(t.IsOpen());
    using namespace std::string_literals;
    t.Write("ATZ\r");
    EXPECT_EQ(t.ReadUntil("OK\r\n", 2000), "ATZ\r\r\n\0\0\0\0OK\r\n"s);
    t.Write("ATE0V0\r");
    EXPECT_EQ(t.ReadUntilQuiet(200),
              "ATE0V0\r\0\0\0\0"
              "0\r"s);
    t.Write("ATS7=30\r");
    EXPECT_EQ(t.ReadUntilQuiet(200), "0\r");  // the third result is clean
}

// Line garbage with pieces of every command set in it (cut frames, stray line feeds, half
// commands) must leave the logger answering the next clean command.
TEST(LoggerSimLine, AnswersAgainAfterLineGarbage) {
    e2e::SimProcess proc({"--type", "56", "--baud", "0", "--ack-timeout", "200"});
    e2e::RawTerminal t(proc.Path());
    ASSERT_TRUE(t.IsOpen());
    const std::vector<std::string> pieces = {"....TOLBSC\x16\x02\x00",
                                             "\n\n\n\n\x22\x1b",
                                             ".TOL10",
                                             "TOL20p",
                                             "AAAAAAAA\r",
                                             "\x16\x80\x10\x10\x10",
                                             "....TOLBSC\x16\x02\xff\x04\r",
                                             ":10000000FFFF\r\n",
                                             "\x00\x06\x15t"};
    std::uint32_t seed = 12345;
    std::string junk;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += (seed >> 16) % 3 == 0 ? pieces[(seed >> 8) % pieces.size()]
                                      : std::string(1, static_cast<char>(seed >> 24));
    }
    t.Write(junk);
    t.ReadUntilQuiet(1000, 15000);  // whatever the logger made of it
    t.Write(".TOL10T\r");
    const std::string reply = t.ReadUntil("\r\n", 3000);
    auto rec = sim::ParseHexRecord(reply.substr(std::min(reply.find(':'), reply.size())));
    ASSERT_TRUE(rec) << reply;
    EXPECT_EQ(rec->address, 0);
    EXPECT_EQ(std::string(rec->data.begin(), rec->data.begin() + 4), "ATD0");
}

TEST(LoggerSimLine, DialSelectsTheLoggerByItsNumber) {
    ImageFile first("type 1\nnumber 100\nblock T 4649525354\n");
    ImageFile second("type 1\nnumber 200\nblock T 5345434F4E44\n");
    e2e::SimProcess proc(
        {"--modem", "--image", first.Path(), "--image", second.Path(), "--dial-ms", "0", "--baud", "0"});
    e2e::RawTerminal t(proc.Path());
    ASSERT_TRUE(t.IsOpen());
    t.Write("ATE0V0DT200\r");
    EXPECT_EQ(t.ReadUntilQuiet(200), "ATE0V0DT200\r1\r");
    t.Write(".TOL10T\r");
    auto rec = sim::ParseHexRecord(t.ReadUntil("\r\n", 2000));
    ASSERT_TRUE(rec);
    EXPECT_EQ(std::string(rec->data.begin(), rec->data.end()), "SECOND");
}

}  // namespace
