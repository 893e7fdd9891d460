// The PAD dialogue of a packet network, CRC frames, the signal-quality reply and the listening
// states that capture text, hand on lines or raw bytes.
#include <functional>
#include <memory>
#include <string>

#include "link/crc_frame.h"
#include "link/pad_line.h"
#include "link_harness.h"

namespace linktest {
namespace {

// A connection that keeps what the listening states hand on.
class ListeningLink : public Hosted<CLoggerConnection> {
public:
    using Hosted::Hosted;
    // Appends on every call, so `texts` holds all handed-on text joined in order.
    void OnTextReceived(const char* text) override { texts += text; }
    void OnBytesReceived(const std::uint8_t* data, int length) override {
        bytes.insert(bytes.end(), data, data + length);
    }
    // The return value decides what the link keeps. With 1, each line starts fresh. With 0, the
    // held text stays, so the next line repeats it: "ONE\r", then "ONE\rTWO\r".
    int OnLineReceived(const std::uint8_t* line) override {
        lines.emplace_back(reinterpret_cast<const char*>(line));
        return consumeLines ? 1 : 0;
    }
    std::string texts;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> lines;
    bool consumeLines = true;
};

// Calls `answer` once, when the command's last byte has been written (commands go out a byte
// at a time).
void AnswerCommand(vt::FakeSerialPort& port, std::uint8_t lastByte,
                   std::function<void(vt::FakeSerialPort&)> answer) {
    // The flag lives on the heap because the peer lambda holds a copy of `done`. It makes later
    // writes that end in the same byte leave the answer alone.
    auto done = std::make_shared<bool>(false);
    port.SetPeer([=](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        // A write counts only if its last byte is `lastByte`. Since commands go out byte by byte,
        // this matches the final byte of the command.
        if (*done || w.empty() || w.back() != lastByte) return;
        *done = true;
        answer(p);
    });
}

// Service lines are classified in a fixed order. A clear cause becomes 1000 plus its number: "00"
// gives 1000, "C:13" gives 1013 and 255 gives 1255. A number over 255, or none at all, gives
// LINK_LOGGER_ERROR. "CLR", "CLR CONF", "COM" and "*" let the dialogue go on, and "NUI?" makes it
// wait.
TEST(PadLine, ServiceLinesInTheirOrder) {
    struct Case {
        const char* line;
        PadVerdict verdict;
        int result;
    };
    const std::vector<Case> cases = {
        {"COM", PadVerdict::Next, LINK_OK},
        {"CLR CONF", PadVerdict::Next, LINK_OK},
        {"CLR DTE 00", PadVerdict::End, 1000},
        {"CLR NP C:13", PadVerdict::End, 1013},
        {"CLR 255", PadVerdict::End, 1255},
        {"CLR 256", PadVerdict::End, LINK_LOGGER_ERROR},  // not a cause
        {"CLR OCC", PadVerdict::End, LINK_LOGGER_ERROR},
        {"ERR", PadVerdict::End, LINK_LOGGER_ERROR},
        {"ERR COM", PadVerdict::End, LINK_LOGGER_ERROR},  // "ERR" is tested first
        {"CLR", PadVerdict::Next, LINK_OK},
        {"*", PadVerdict::Next, LINK_OK},
        {"NUI?", PadVerdict::Wait, LINK_OK},
    };
    for (const Case& c : cases) {
        // Tags any failure with the line being classified.
        SCOPED_TRACE(c.line);
        const PadLineResult r = ClassifyPadLine(c.line);
        EXPECT_EQ(r.verdict, c.verdict);
        EXPECT_EQ(r.result, c.result);
    }
}

// Each case delivers its reply 100 ms after the call's CR goes out, then checks the text sent,
// when the first byte went out, the link's result and that exactly one session was counted.
TEST(PadDialogue, CallIsSentAfterItsPauseAndEndsOnTheServiceLine) {
    struct Case {
        const char* legend;
        const char* reply;  // delivered 100 ms after the call
        std::int16_t result;
    };
    const std::vector<Case> cases = {
        {"connected", "\r\nCOM\r\n", LINK_OK},
        {"a line the link does not know, then the connection", "\r\nNUI?\r\n...COM\r\n", LINK_OK},
        // Parity bits are dropped: 'C'|0x80 'O' 'M'|0x80.
        {"seven-bit text", "\xC3O\xCD\r", LINK_OK},
        {"cleared with a cause", "\r\nCLR NP 13\r\n", 1013},
        {"cleared without a cause", "\r\nCLR OCC\r\n", LINK_LOGGER_ERROR},
        {"network error", "ERR\r", LINK_LOGGER_ERROR},
        {"silent network", "", LINK_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        // The lambda gets its own copy of the reply text.
        const std::string reply = c.reply;
        rig.port->SetPeer([reply](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            // Only the write that ends in CR, the call's last byte, triggers the reply. An empty
            // reply delivers nothing, and that case still ends with LINK_OK.
            if (!w.empty() && w.back() == '\r' && !reply.empty()) p.Deliver(100, reply);
        });
        rig.link->SendPadCall("0123456789", 2);
        rig.Run();
        EXPECT_EQ(rig.port->AllWrittenText(), "0123456789\r");
        ASSERT_FALSE(rig.port->Writes().empty());
        // The first byte goes out after the 750 ms pause plus its own 10 ms: 760 ms after the rig
        // starts.
        EXPECT_EQ(rig.port->Writes()[0].atMs - rig.start, 750 + 10);  // the pause, then 10 ms a byte
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(rig.link->sessionsDone, 1);
    }
}

// Addresses holding CR, ';' or a control byte, and the empty address, are refused with -1. Nothing
// is written and ticking never starts.
TEST(PadDialogue, AddressWithAnythingButDialCharactersIsNeverSent) {
    for (const char* address : {"123\rATH", "12;34", "", "12\x10"}) {
        SCOPED_TRACE(address);
        Rig<> rig;
        EXPECT_EQ(rig.link->SendPadCall(address, 2), -1);
        rig.Run();
        EXPECT_TRUE(rig.port->Writes().empty());
        EXPECT_FALSE(rig.link->ticking);
    }
}

// A member pointer picks the start call. The escape sends DLE (0x10) with a 20-tick time-out; the
// clear sends "CLR\r" with an 80-tick time-out.
TEST(PadDialogue, RecallAndClearTexts) {
    struct Case {
        const char* legend;
        int (CLoggerConnection::*start)();
        std::string sent;
        int timeoutTicks;
    };
    for (const Case& c : std::vector<Case>{{"recall", &CLoggerConnection::SendPadEscape, "\x10", 20},
                                           {"clear", &CLoggerConnection::SendPadClear, "CLR\r", 80}}) {
        SCOPED_TRACE(c.legend);
        Rig<> rig(1, 1);  // CR mode adds no CR of its own here
        rig.port->SetPeer(
            [](vt::FakeSerialPort& p, std::span<const std::uint8_t>) { p.Deliver(100, "\r\n*"); });
        ((*rig.link).*c.start)();
        // The start call sets the time-out before any ticks run.
        EXPECT_EQ(rig.link->TimeoutTicks(), c.timeoutTicks);
        rig.Run();
        EXPECT_EQ(rig.port->AllWrittenText(), c.sent);
        // The prompt without a line end is not a line yet: the time-out keeps LINK_OK.
        EXPECT_EQ(rig.link->Result(), LINK_OK);
    }
}

// Five data bytes build an 18-byte frame. The size code 0x51/0x70 reads back as 17 (0x51 - 0x40),
// since 5 + 12 = 17, and a trailing CR at index 17 makes up the 18th byte.
TEST(CrcFrame, BuiltFramesAndTheirSizeCodes) {
    std::array<std::uint8_t, 200> out{};
    const std::uint8_t five[] = {'H', 'E', 'L', 'L', 'O'};
    ASSERT_EQ(crc_frame::Build(five, out), 18);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x51);
    EXPECT_EQ(out[2], 0x70);
    EXPECT_EQ(out[17], 0x0D);
    EXPECT_EQ(crc_frame::FrameLength(out[1], out[2]), 17);
    // The size code is a length only from 13 on; below it the frame is 128 << code long.
    EXPECT_EQ(crc_frame::FrameLength(0x41, 0x00), 256);
    EXPECT_EQ(crc_frame::FrameLength(0x4C, 0x70), 128 << 12);
    EXPECT_EQ(crc_frame::FrameLength(0x4D, 0x70), 13);
    EXPECT_EQ(crc_frame::FrameLength(0x7F, 0x71), 127);
    // Pins the two characters that stand for a CRC value.
    EXPECT_EQ(crc_frame::CrcChars(0x1F05), (std::array<std::uint8_t, 2>{0x5F, 0x45}));
    // CRC-16/MODBUS of "123456789" is 0x4B37.
    const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc_frame::Crc16Modbus(check), 0x4B37);
}

// An empty command would need size code 12, which reads as a 524288-byte frame; a command of
// more than 115 bytes has no literal size code: both are refused, never sent.
TEST(CrcFrame, CommandsTheSizeCodeCannotExpressAreRefused) {
    struct Case {
        int length;
        int built;
    };
    // A built frame is the command plus 13: 1 byte gives 14, and 115 bytes give 128, the largest
    // literal size of 127 plus CR. 116 bytes would need 128 and are refused, as is the empty
    // command.
    for (const Case& c : std::vector<Case>{{0, -1}, {1, 14}, {115, 128}, {116, -1}}) {
        SCOPED_TRACE(c.length);
        Rig<> rig;
        const std::string command(static_cast<std::size_t>(c.length), 'x');
        EXPECT_EQ(rig.link->BuildCrcFrame(command.c_str(), c.length), c.built);
        LinkReplySpec spec;
        spec.kind = REPLY_CRC_BLOCKS;
        LinkRequest r = CommandRequest(spec, command.c_str(), 1);
        // StartRequest fails exactly when BuildCrcFrame refuses, and then nothing reaches the
        // port.
        EXPECT_EQ(rig.link->StartRequest(r) < 0, c.built < 0);
        rig.Run();
        EXPECT_EQ(rig.port->Writes().empty(), c.built < 0);
    }
}

// A frame as a logger sends it, with the flag byte given.
std::vector<std::uint8_t> PeerCrcFrame(const std::vector<std::uint8_t>& data, bool last, int spoil = 0) {
    // Twelve bytes of overhead: an 8-byte head, a 2-character head CRC and a 2-character data CRC.
    // The low six bits of the length go into the first size byte, bit 6 into bit 0 of the second,
    // and 0x20 marks the last frame. For 100 data bytes the length is 112, giving 0x70 and 0x71.
    const int length = static_cast<int>(data.size()) + 12;
    std::vector<std::uint8_t> f{0x01,
                                static_cast<std::uint8_t>(0x40 + (length & 0x3F)),
                                static_cast<std::uint8_t>(0x50 | (last ? 0x20 : 0) | ((length >> 6) & 1)),
                                '!',
                                'A',
                                'A',
                                'A',
                                'A'};
    // The head CRC covers only the eight head bytes.
    const auto head = crc_frame::CrcChars(crc_frame::Crc16Modbus(f));
    f.insert(f.end(), head.begin(), head.end());
    f.insert(f.end(), data.begin(), data.end());
    auto tail = crc_frame::CrcChars(crc_frame::Crc16Modbus(data));
    // `spoil` shifts the second data-CRC character, so that frame's data check fails.
    tail[1] = static_cast<std::uint8_t>(tail[1] + spoil);
    f.insert(f.end(), tail.begin(), tail.end());
    return f;
}

// In order, the reply holds a good frame, a frame with a bad data CRC, a bare head announcing 256
// bytes, and a last frame of 100 bytes.
TEST(CrcFrames, GoodFramesAreStoredUntilTheLastAndBadOnesDropped) {
    Rig<> rig;
    // The 0x01 inside the data shows that a start byte in a frame's data does not restart parsing.
    const std::vector<std::uint8_t> a = {'a', 0x01, 'b'};  // a start byte inside the data
    std::vector<std::uint8_t> b(100, 'z');
    std::vector<std::uint8_t> reply = PeerCrcFrame(a, false);
    const auto bad = PeerCrcFrame({'q'}, false, 1);
    reply.insert(reply.end(), bad.begin(), bad.end());
    // A head that announces a 256-byte frame: more than a record holds, so it is not waited for.
    reply.insert(reply.end(), {0x01, 0x41, 0x50, '!', 'A'});
    const auto last = PeerCrcFrame(b, true);
    reply.insert(reply.end(), last.begin(), last.end());
    // The reply arrives in 7-byte pieces, each piece timed later by its offset in ms.
    AnswerCommand(*rig.port, '\r', [reply](vt::FakeSerialPort& p) {
        // In pieces, over several reads.
        for (std::size_t i = 0; i < reply.size(); i += 7)
            p.Deliver(100 + static_cast<std::int64_t>(i),
                      std::span(reply).subspan(i, std::min<std::size_t>(7, reply.size() - i)));
    });
    LinkReplySpec spec;
    spec.kind = REPLY_CRC_BLOCKS;
    ASSERT_GE(rig.link->StartRequest(CommandRequest(spec, "READ", 2)), 0);
    // "READ" becomes a 17-byte frame: 4 + 13.
    EXPECT_EQ(rig.port->AllWritten().size(), 17u);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    // The raw file keeps every byte received, the bad frame and the bare head included.
    EXPECT_EQ(ReadFile(rig.link->RawFileName()), reply);
    const auto decoded = ReadFile(rig.link->DecodedFileName());
    // Only the two good frames are decoded. Each becomes a 130-byte record that starts with the
    // flag byte and the data length, then the data.
    ASSERT_EQ(decoded.size(), 2u * 130u);
    // 0x50: not last, and bit 6 of the size code is clear for a length of 15.
    EXPECT_EQ(decoded[0], 0x50);
    EXPECT_EQ(decoded[1], 3);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded.begin() + 2, decoded.begin() + 5), a);
    EXPECT_EQ(decoded[130], 0x71);  // last, and bit 6 of the size code 112
    EXPECT_EQ(decoded[131], 100);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded.begin() + 132, decoded.begin() + 232), b);
}

TEST(SignalQuality, TheReplyAndWhatFollowsItAreCaptured) {
    Rig<> rig;
    AnswerCommand(*rig.port, '\r', [](vt::FakeSerialPort& p) {
        p.Deliver(100, "\r\n+CSQ");
        p.Deliver(300, ": 17,0\r\n");
        p.Deliver(500, "\r\nOK\r\n");
    });
    LinkReplySpec spec;
    spec.kind = REPLY_SIGNAL_QUALITY;
    rig.link->StartRequest(CommandRequest(spec, "AT+CSQ\r", 2));
    // The reply reaches the link in three pieces, up to 400 ms apart.
    EXPECT_LT(rig.Run(), 10);
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    // The pieces are joined in the file exactly as received, the final OK included.
    EXPECT_EQ(ReadFile(rig.link->DecodedFileName()), Bytes("\r\n+CSQ: 17,0\r\n\r\nOK\r\n"));
}

TEST(TextCapture, TextIsWrittenAndHandedOnUntilSilence) {
    Rig<ListeningLink> rig;
    AnswerCommand(*rig.port, 'T', [](vt::FakeSerialPort& p) {
        // 15 bytes: "first line\n", a NUL, then "sec". The handed-on text below shows the NUL
        // dropped and "sec" joined to the next piece.
        p.Deliver(100, std::string("first line\n\0sec", 15));
        p.Deliver(400, "ond line\n");
    });
    LinkReplySpec spec;
    spec.kind = REPLY_LINE_CAPTURE;
    rig.link->StartRequest(CommandRequest(spec, "LIST", 1));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(rig.link->texts, "first line\nsecond line\n");
    // A text file of the suite: each line end as CR LF.
    EXPECT_EQ(ReadFile(rig.link->DecodedFileName()), Bytes("first line\r\nsecond line\r\n"));
}

// Runs once with lines dropped after each hand-on and once with them kept. "TW" and "O\r" arrive
// apart but form one line. Silence ends the request with LINK_TIMEOUT, not LINK_OK.
TEST(CrLines, EachCrHandsOnTheTextHeldAndOnlyTimeOutOrCancelEnds) {
    for (const bool consume : {true, false}) {
        SCOPED_TRACE(consume ? "lines consumed" : "lines kept");
        Rig<ListeningLink> rig;
        rig.link->consumeLines = consume;
        AnswerCommand(*rig.port, 'O', [](vt::FakeSerialPort& p) {
            p.Deliver(100, "ONE\rTW");
            p.Deliver(300, "O\r");
        });
        LinkReplySpec spec;
        spec.kind = REPLY_CR_LINES;
        rig.link->StartRequest(CommandRequest(spec, "GO", 1));
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_TIMEOUT);
        const std::vector<std::string> want = consume ? std::vector<std::string>{"ONE\r", "TWO\r"}
                                                      : std::vector<std::string>{"ONE\r", "ONE\rTWO\r"};
        EXPECT_EQ(rig.link->lines, want);
    }
}

// Text that never ends a line restarts the buffer instead of running past it.
TEST(CrLines, EndlessTextStaysInsideTheBuffer) {
    // 40000 bytes with no CR, then "END\r". Exactly one line is handed on; it is at most 32768
    // bytes and ends with "END\r".
    Rig<ListeningLink> rig;
    const std::string noise(40000, 'n');
    AnswerCommand(*rig.port, 'O', [&noise](vt::FakeSerialPort& p) {
        p.Deliver(100, noise);
        p.Deliver(300, "END\r");
    });
    LinkReplySpec spec;
    spec.kind = REPLY_CR_LINES;
    rig.link->StartRequest(CommandRequest(spec, "GO", 1));
    rig.Run();
    ASSERT_EQ(rig.link->lines.size(), 1u);
    EXPECT_LE(rig.link->lines[0].size(), 32768u);
    EXPECT_EQ(rig.link->lines[0].substr(rig.link->lines[0].size() - 4), "END\r");
}

// The empty command writes nothing, so the only bytes written are the four ESC sent on cancel.
TEST(CrLines, CancelEndsTheDialogueWithFourEscapes) {
    Rig<ListeningLink> rig;
    LinkReplySpec spec;
    spec.kind = REPLY_CR_LINES_ONLY;
    LinkRequest r = CommandRequest(spec, "", 5);
    r.ackMode = 1;
    rig.link->StartRequest(r);
    // A short run leaves the request listening when the cancel comes.
    rig.Run(3);
    EXPECT_EQ(rig.link->RequestCancel(), 1);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_CANCELLED);
    EXPECT_EQ(rig.port->AllWrittenText(), "\x1b\x1b\x1b\x1b");
    // The sleeps recorded are 200 ms once, then 100 ms three times.
    EXPECT_EQ(rig.sleeper.Sleeps(), (std::vector<std::int64_t>{200, 100, 100, 100}));
}

// Bytes queued before the request starts, NULs included, are handed on unchanged. The empty
// command puts nothing on the port.
TEST(RawCapture, BytesAreHandedOnUntilSilence) {
    Rig<ListeningLink> rig;
    rig.port->Deliver(50, std::string("\x00\x01\x02", 3));
    rig.port->Deliver(250, "xyz");
    LinkReplySpec spec;
    spec.kind = REPLY_RAW_CAPTURE;
    rig.link->StartRequest(CommandRequest(spec, "", 1));
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    EXPECT_EQ(rig.link->bytes, (std::vector<std::uint8_t>{0, 1, 2, 'x', 'y', 'z'}));
    EXPECT_TRUE(rig.port->Writes().empty());
}

}  // namespace
}  // namespace linktest
