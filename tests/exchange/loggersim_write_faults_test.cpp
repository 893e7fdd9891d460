// The simulated logger's faults around writes, on the soak run's virtual line with the test as
// the program: an acknowledgement sent twice (the copy some tens of milliseconds later) or late
// (once the next command has begun), a write refused or lost on the line (the logger then holds
// what it held), and the end of a reply lost. Every family's writes: the records of an ASCII
// block write, the frames of binary block writes, memory writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "loggersim/fault_plan.h"
#include "loggersim/logger_image.h"
#include "loggersim/logger_sim.h"
#include "loggersim/wire_codec.h"
#include "soak/virtual_line.h"

namespace {

using sim::Bytes;

constexpr int kBaud = 9600;
// How long the test waits for an answer to a write: within the logger's wait for the next
// byte of an ASCII block write, or past it, as a binary write frame lost on the line needs
// before the logger takes a command again.
constexpr int kListenMs = 1000;
constexpr int kPastWaitMs = 4000;
constexpr std::uint32_t kMemoryBase = 0x43FB00;

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One byte the logger sent, with the virtual time it reached the program.
struct Heard {
    std::int64_t ms;
    std::uint8_t byte;
};

// The simulated logger at the far end of a virtual line; the test speaks for the program.
class RawLine {
public:
    RawLine(int type, const std::vector<std::string>& faults) : image(sim::LoggerImage::Defaults(type)) {
        for (const std::string& f : faults) EXPECT_TRUE(plan_.Add(f)) << f;
        soak::CurrentLine() = &line_;
        line_.SetBaud(kBaud);
        line_.StartSim([this] {
            while (!line_.Stopping()) logger_.Serve(side_, image, 1000);
        });
    }
    ~RawLine() {
        line_.StopSim();
        soak::CurrentLine() = nullptr;
    }
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    std::int64_t NowMs() const { return line_.NowMicros() / 1000; }
    void Send(const Bytes& bytes) { line_.ProgramWrite(bytes.data(), static_cast<int>(bytes.size())); }
    // Listens for `ms` milliseconds, or until `until` has been heard.
    void Listen(int ms, std::uint8_t until = 0) {
        for (int i = 0; i < ms; ++i) {
            line_.AdvanceTo(line_.NowMicros() + 1000);
            std::uint8_t b[256];
            bool ended = false;
            for (int n = line_.ProgramRead(b, sizeof b), k = 0; k < n; ++k) {
                heard.push_back({NowMs(), b[k]});
                ended = ended || (until != 0 && b[k] == until);
            }
            if (ended) return;
        }
    }

    sim::LoggerImage image;  // read between the test's steps, while the logger waits
    std::vector<Heard> heard;

private:
    soak::VirtualLine line_;
    sim::FaultPlan plan_;
    sim::LoggerSim logger_{plan_, sim::SimSettings{}};
    soak::SimSide side_{line_};
};

enum class Family { kAscii, kBinary, kMemory };

// Three writes of a family, as the program sends them; the bytes that acknowledge one.
struct Writes {
    int type;
    std::vector<Bytes> writes;
    Bytes ack;
};

// ASCII: one block write of a short comment in two data records and the end record (its ACK
// is the third write's), after the command and its go-ahead.
Bytes AsciiRecord(std::uint16_t at, const Bytes& data) {
    return Text(sim::HexRecord(at, data) + "\r\n");
}
Writes AsciiWrites() {
    const Bytes block = Concat({{7}, Text("SIXTEEN BYTES 16")});
    return {52,
            {AsciiRecord(0, Bytes(block.begin(), block.begin() + 16)), AsciiRecord(16, {block[16]}),
             Text(std::string(sim::kHexEndRecord) + "\r\n")},
            {sim::kAck}};
}

// Binary: three block writes, each its command and one frame: the short comment, the long
// comment, the levels of channel 1.
Bytes BinaryWrite(const Bytes& blocks) {
    const Bytes command =
        Concat({Text("TOLBSC"), sim::BlockFrame(2, 0, Bytes{0x02, 'W'}), {sim::kEot, sim::kCr}});
    const Bytes frame = Concat({sim::BlockFrame(128, 0, Concat({blocks, {'_'}})), {sim::kEot, sim::kCr}});
    return Concat({command, frame});
}
Writes BinaryWrites() {
    return {
        56,
        {BinaryWrite(Concat({{7}, Text("SHORT COMMENT 16")})), BinaryWrite(Concat({{8}, Bytes(128, 'L')})),
         BinaryWrite({5, 1, 0x10, 0x00, 0x02, 0x00, 0x08, 0x00, 255})},
        {sim::kAck}};
}

// Memory: three writes of four bytes into the alarm records.
Bytes MemoryWrite(std::uint32_t address, const Bytes& data) {
    Bytes request =
        Concat({{0x23, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 24),
                 static_cast<std::uint8_t>(data.size()), 0},
                data});
    request.push_back(sim::NegSum(request));
    return Concat({{sim::kLf}, sim::EscEscape(request), {sim::kCr}});
}
Writes MemoryWrites() {
    return {14,
            {MemoryWrite(kMemoryBase, {1, 2, 3, 4}), MemoryWrite(kMemoryBase + 32, {5, 6, 7, 8}),
             MemoryWrite(kMemoryBase + 64, {9, 10, 11, 12})},
            sim::MemoryReply(0xA3, Bytes{0x00})};
}

Writes WritesOf(Family f) {
    switch (f) {
        case Family::kAscii: return AsciiWrites();
        case Family::kBinary: return BinaryWrites();
        case Family::kMemory: return MemoryWrites();
    }
    return {};
}

const char* NameOf(Family f) {
    return f == Family::kAscii ? "ASCII" : f == Family::kBinary ? "binary" : "memory";
}

// What the logger sent while one write was the last one sent: from its first byte on.
struct Window {
    std::int64_t fromMs;
    Bytes bytes;
    std::vector<std::int64_t> times;
};

// An ASCII block write begins with its command and the logger's go-ahead.
void BeginWrites(RawLine& line, const Writes& w, int listenMs) {
    if (w.type == 52) {
        line.Send(Text(".TOL10Z"));
        line.Listen(listenMs, 'u');
    }
}

// Sends the writes, each once the one before has been answered or `listenMs` passed, and
// splits what came back by the write it followed. `skip` leaves one write out.
std::vector<Window> RunWrites(RawLine& line, const Writes& w, int listenMs, int skip = -1) {
    BeginWrites(line, w, listenMs);
    std::vector<Window> windows;
    for (std::size_t k = 0; k < w.writes.size(); ++k) {
        Window win{line.NowMs(), {}, {}};
        const std::size_t first = line.heard.size();
        if (static_cast<int>(k) != skip) line.Send(w.writes[k]);
        line.Listen(listenMs, w.ack.back());
        line.Listen(200);  // a second acknowledgement comes some tens of milliseconds after the first
        for (std::size_t i = first; i < line.heard.size(); ++i) {
            if (line.heard[i].byte == 'W' && w.type == 56) continue;  // the binary write's go-ahead
            win.bytes.push_back(line.heard[i].byte);
            win.times.push_back(line.heard[i].ms);
        }
        windows.push_back(win);
    }
    return windows;
}

// Where each acknowledgement starts in a window.
std::vector<std::size_t> AckStarts(const Window& win, const Bytes& ack) {
    std::vector<std::size_t> at;
    for (auto i = win.bytes.begin();
         (i = std::search(i, win.bytes.end(), ack.begin(), ack.end())) != win.bytes.end();
         i += static_cast<long>(ack.size()))
        at.push_back(static_cast<std::size_t>(i - win.bytes.begin()));
    return at;
}

TEST(LoggerSimWriteFaults, AcknowledgementTwiceComesSomeTensOfMillisecondsApart) {
    for (const Family f : {Family::kAscii, Family::kBinary, Family::kMemory}) {
        SCOPED_TRACE(NameOf(f));
        const Writes w = WritesOf(f);
        RawLine line(w.type, {"double-ack:2"});
        const std::vector<Window> windows = RunWrites(line, w, kListenMs);
        ASSERT_EQ(windows.size(), 3u);
        EXPECT_EQ(AckStarts(windows[0], w.ack).size(), 1u);
        EXPECT_EQ(AckStarts(windows[2], w.ack).size(), 1u);
        const std::vector<std::size_t> twice = AckStarts(windows[1], w.ack);
        ASSERT_EQ(twice.size(), 2u);
        EXPECT_EQ(windows[1].bytes.size(), 2 * w.ack.size()) << "nothing else in between";
        // Not back to back: the copy leaves the logger 30 ms after the first has arrived.
        const std::int64_t firstEnd = windows[1].times[w.ack.size() - 1];
        const std::int64_t copyStart = windows[1].times[twice[1]];
        EXPECT_GE(copyStart - firstEnd, sim::WriteAck::kCopyAfterMs);
        EXPECT_LE(copyStart - firstEnd, sim::WriteAck::kCopyAfterMs + 2);
    }
}

TEST(LoggerSimWriteFaults, LateAcknowledgementComesOnceTheNextCommandBegan) {
    for (const Family f : {Family::kAscii, Family::kBinary, Family::kMemory}) {
        SCOPED_TRACE(NameOf(f));
        const Writes w = WritesOf(f);
        RawLine line(w.type, {"late-ack:2"});
        const std::vector<Window> windows = RunWrites(line, w, kListenMs);
        ASSERT_EQ(windows.size(), 3u);
        EXPECT_EQ(AckStarts(windows[0], w.ack).size(), 1u);
        EXPECT_TRUE(windows[1].bytes.empty()) << "held back for " << kListenMs << " ms and more";
        // The second write's acknowledgement, then the third's.
        ASSERT_EQ(AckStarts(windows[2], w.ack).size(), 2u);
        ASSERT_FALSE(windows[2].times.empty());
        EXPECT_GT(windows[2].times.front(), windows[2].fromMs) << "only after the next command's first byte";
    }
}

// However its acknowledgement goes out, a write is in the logger by the time the first one
// arrives: a program that ends on it finds the logger holding what it wrote.
TEST(LoggerSimWriteFaults, WriteIsTakenBeforeItsAcknowledgementArrives) {
    for (const Family f : {Family::kAscii, Family::kBinary, Family::kMemory}) {
        SCOPED_TRACE(NameOf(f));
        const Writes w = WritesOf(f);
        RawLine all(w.type, {});
        RunWrites(all, w, kListenMs);
        RawLine line(w.type, {"double-ack:3"});
        BeginWrites(line, w, kListenMs);
        for (const Bytes& write : w.writes) {
            const std::size_t before = line.heard.size();
            line.Send(write);
            line.Listen(kListenMs, w.ack.back());
            ASSERT_GT(line.heard.size(), before) << "answered";
        }
        EXPECT_TRUE(line.image == all.image);
    }
}

// A write refused (NAK, the memory logger's other status) or lost on the line leaves the logger
// as if the write had never been sent; the writes around it land.
TEST(LoggerSimWriteFaults, RefusedOrLostWriteLeavesTheLoggerAsItWas) {
    struct Case {
        Family family;
        const char* fault;
        Bytes answer;  // what the second write got back
    };
    const Case cases[] = {
        {Family::kAscii, "nak:2", {sim::kNak}},
        {Family::kAscii, "lost-write:2", {}},
        {Family::kBinary, "nak:2", {sim::kNak}},
        {Family::kBinary, "lost-write:2", {}},
        {Family::kMemory, "refuse-write:2", sim::MemoryReply(0xA3, Bytes{0x01})},
        {Family::kMemory, "lost-write:2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.family)) + " " + c.fault);
        const Writes w = WritesOf(c.family);
        const int listenMs = c.family == Family::kBinary ? kPastWaitMs : kListenMs;
        RawLine faulty(w.type, {c.fault});
        const std::vector<Window> windows = RunWrites(faulty, w, listenMs);
        ASSERT_EQ(windows.size(), 3u);
        EXPECT_EQ(windows[1].bytes, c.answer);
        RawLine without(w.type, {});
        RunWrites(without, w, listenMs, 1);
        RawLine all(w.type, {});
        RunWrites(all, w, listenMs);
        EXPECT_TRUE(faulty.image == without.image);
        EXPECT_FALSE(faulty.image == all.image) << "the second write would have changed the logger";
    }
}

// A reply's end record lost on the line: the logger waits for its acknowledgement as if it had
// gone out, and sends it again once that wait is over.
TEST(LoggerSimWriteFaults, LostEndRecordGoesOutOnlyAfterTheLoggersWait) {
    RawLine line(52, {"lost-end:1"});
    line.Send(Text(".TOL10T"));
    std::vector<std::int64_t> dataRecordsAt, endRecordsAt;
    std::size_t seen = 0;
    std::string text;
    for (int guard = 0; guard < 40 && endRecordsAt.empty(); ++guard) {
        line.Listen(kPastWaitMs, '\n');
        for (; seen < line.heard.size(); ++seen) {
            text += static_cast<char>(line.heard[seen].byte);
            if (line.heard[seen].byte != '\n') continue;
            (text.find(sim::kHexEndRecord) != std::string::npos ? endRecordsAt : dataRecordsAt)
                .push_back(line.heard[seen].ms);
            text.clear();
            line.Send({sim::kAck});
        }
    }
    ASSERT_EQ(dataRecordsAt.size(), 16u) << "the 256 bytes of the telephone slots";
    ASSERT_EQ(endRecordsAt.size(), 1u);
    EXPECT_GE(endRecordsAt[0] - dataRecordsAt.back(), sim::SimSettings{}.ackTimeoutMs);
}

}  // namespace
