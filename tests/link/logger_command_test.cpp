// The loggers' commands: for each request and logger type, the exact bytes on the wire and the
// request that runs them.
#include "link/logger_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_frames.h"
#include "link/logger_requests.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using linktest::Frame;

// Each character becomes one byte, in order and with no terminator, so an expected command such as
// ".TOL10A" compares as exactly seven bytes.
Bytes Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// An information block with the given bytes set (offset, value).
Bytes Block(std::initializer_list<std::pair<std::size_t, std::uint8_t>> set) {
    // Every byte starts at zero and only the listed offsets are set; a later pair for the same
    // offset overwrites an earlier one, so Block({}) is an all-zero image.
    Bytes b(7928, 0);
    for (auto [at, v] : set) b[at] = v;
    return b;
}

const Bytes kAsciiBlock = Block({});
// The cases below expect binary frames for types such as 56 and 61 with this block, and ASCII
// commands for the same types with kAsciiBlock.
const Bytes kBinaryBlock = Block({{55, 0x01}, {219, 0x01}});
// The binary "d" request needs both offsets set as here: with offset 1 left at zero (kBinaryBlock)
// or offset 55 at 0x08 instead of 0x09, the encoder returns no command.
const Bytes kDiffBlock = Block({{1, 21}, {55, 0x09}});

// Three link contexts shared by all cases; only kSlowModem's case expects a reply time-out other
// than the defaults (40 seconds for ASCII variant 9).
constexpr EncoderContext kCable{kLinkDirect, 5, 10, false};
constexpr EncoderContext kModem{kLinkModem, 5, 10, false};
constexpr EncoderContext kSlowModem{kLinkModemSlow, 40, 41, false};

// What a request must look like.
struct Expect {
    Bytes bytes;
    std::uint8_t kind;
    std::int32_t ack;  // ackMode (ackModeB is the same unless ackB says otherwise)
    // Ascii() stores the negated header length here, so a "10"-set command with header 2 expects
    // -2; the information-only sets overwrite it with a record address read from the block.
    std::int32_t firstBlock;
    std::int32_t extraUnits;  // progress units = bytes + extra - 1
    std::int32_t timeout;
    std::int32_t byteDelay, preDelay, switchCount, laterDelay;
    // A negative value means "same as ack"; Check substitutes ack in that case, so only a case
    // that sets ackB to 0 or more tests the two acknowledgement modes apart.
    std::int32_t ackB = -1;
};

// Builds the expectation for an unframed ASCII command: the raw text, a hex-capture reply, the
// header folded into firstBlock, and the fixed ASCII pacing of 250 ms per byte, 1500 ms before the
// first byte, then 1500 ms after the switch count.
Expect Ascii(const std::string& text, std::int32_t header, std::int32_t ack, std::int32_t extra,
             std::int32_t timeout = 5) {
    return {Text(text), REPLY_HEX_CAPTURE, ack, -header, extra, timeout, 250, 1500, 1000, 1500};
}
// The binary set's timing on the cable and on other links.
Expect Binary(const Bytes& data, std::int32_t extra, std::int32_t timeout = 7) {
    // The command bytes are wrapped by Frame before comparison, so the cases name only the
    // payload; ack is 1 and firstBlock 0 for every binary request.
    return {Frame(data), REPLY_BINARY_DOWNLOAD, 1, 0, extra, timeout, 50, 50, 4, 25};
}
// Same frame and reply as Binary(), but with the longer modem waits; the byte delay defaults to 50
// ms and is raised only where the case passes the context's own figure (120 for "H on a modem").
Expect BinaryOnModem(const Bytes& data, std::int32_t extra, std::int32_t byteDelay = 50) {
    return {Frame(data), REPLY_BINARY_DOWNLOAD, 1, 0, extra, 7, byteDelay, 1500, 5000, 1500};
}
// The single-type binary variants: framed like Binary() but paced like the ASCII sets after the
// first byte, with the acknowledgement mode chosen per case.
Expect Variant(const Bytes& data, std::int32_t extra, std::int32_t ack, std::int32_t timeout = 5) {
    return {Frame(data), REPLY_BINARY_DOWNLOAD, ack, 0, extra, timeout, 50, 1500, 1000, 1500};
}

struct Case {
    std::string legend;
    // Held as a function so the encoder runs inside Check, under the case's SCOPED_TRACE, and so a
    // failing case names its legend.
    std::function<std::optional<LoggerCommand>()> build;
    std::optional<Expect> expect;  // none: the type has no such request
};

// Compares every field of the produced request against the expectation; a case expecting nothing
// only checks that the encoder returned no command.
void Check(const Case& c) {
    SCOPED_TRACE(c.legend);
    const std::optional<LoggerCommand> cmd = c.build();
    // ASSERT rather than EXPECT: with a mismatch the later dereferences of cmd or c.expect would
    // read an empty optional.
    ASSERT_EQ(cmd.has_value(), c.expect.has_value());
    if (!cmd) return;
    const Expect& e = *c.expect;
    const LinkRequest r = cmd->Request();
    EXPECT_EQ(Bytes(r.command, r.command + r.commandLength), e.bytes);
    // The request's reply must point at the reply inside the command held by cmd, not at a copy,
    // so the request is only valid while that command lives.
    ASSERT_EQ(r.reply, &cmd->reply);
    EXPECT_EQ(r.reply->kind, e.kind);
    EXPECT_EQ(r.ackMode, e.ack);
    EXPECT_EQ(r.ackModeB, e.ackB >= 0 ? e.ackB : e.ack);
    EXPECT_EQ(r.firstBlock, e.firstBlock);
    // Progress is derived from the expected byte count: ".TOL10A" is 7 bytes with 4 extra units,
    // giving 7 + 4 - 1 = 10.
    EXPECT_EQ(r.progressUnits, static_cast<std::int32_t>(e.bytes.size()) + e.extraUnits - 1);
    EXPECT_EQ(r.timeoutSeconds, e.timeout);
    EXPECT_EQ(r.byteDelayMs, e.byteDelay);
    EXPECT_EQ(r.preDelayMs, e.preDelay);
    EXPECT_EQ(r.delaySwitchCount, e.switchCount);
    EXPECT_EQ(r.laterByteDelayMs, e.laterDelay);
    // No request built by these encoders is a continuation of an earlier one.
    EXPECT_EQ(r.continued, 0);
}

// The [=] capture copies image and ctx into the closure, so temporaries such as an inline
// Block({...}) stay valid until the case runs; the channel moves from last here to third in the
// encoder's argument order.
std::function<std::optional<LoggerCommand>()> Block(LoggerBlock b, int type, const Bytes& image,
                                                    const EncoderContext& ctx = kCable, int channel = 0) {
    return [=] { return EncodeBlockRequest(b, type, channel, image, ctx); };
}
std::function<std::optional<LoggerCommand>()> Info(int type, const Bytes& image = {},
                                                   const EncoderContext& ctx = kCable, bool param = false,
                                                   std::int32_t preDelay = 0) {
    // The encoder takes the pre-delay before the parameter flag, the reverse of this helper's
    // order.
    return [=] { return EncodeInfoRequest(type, image, preDelay, param, ctx); };
}

// The ASCII sets: each letter's command, extra units and the variants' headers and acks.
TEST(LoggerCommand, AsciiSets) {
    // The "10" set prefixes a dot and expects header 2, the "20" set has neither; the digit is
    // appended as '0' plus its value, so 79 would give 0x7F and is refused, as is -1. Variants
    // change only header, ack or time-out: 7 on the cable drops both to 0, 145 keeps header 2 with
    // ack 0.
    const Case cases[] = {
        {"10 A", [] { return EncodeAsciiCommand10('A', 0, {}, 1, kCable); }, Ascii(".TOL10A", 2, 1, 4)},
        {"10 C", [] { return EncodeAsciiCommand10('C', 0, {}, 1, kCable); }, Ascii(".TOL10C", 2, 1, 5)},
        {"10 H", [] { return EncodeAsciiCommand10('H', 0, {}, 1, kCable); }, Ascii(".TOL10H", 2, 1, 4)},
        {"10 M3", [] { return EncodeAsciiCommand10('M', 3, {}, 1, kCable); }, Ascii(".TOL10M3", 2, 1, 8)},
        {"10 O", [] { return EncodeAsciiCommand10('O', 0, {}, 1, kCable); }, Ascii(".TOL10O", 2, 1, 2)},
        {"10 P1", [] { return EncodeAsciiCommand10('P', 1, {}, 1, kCable); }, Ascii(".TOL10P1", 2, 1, 4)},
        {"10 R", [] { return EncodeAsciiCommand10('R', 0, {}, 1, kCable); }, Ascii(".TOL10R", 2, 1, 2)},
        {"10 T", [] { return EncodeAsciiCommand10('T', 0, {}, 1, kCable); }, Ascii(".TOL10T", 2, 1, 8)},
        {"10 p2", [] { return EncodeAsciiCommand10('p', 2, {}, 1, kCable); }, Ascii(".TOL10p2", 2, 1, 42)},
        {"20 A", [] { return EncodeAsciiCommand20('A', 0, {}, kCable); }, Ascii("TOL20A", 0, 1, 4)},
        {"20 H", [] { return EncodeAsciiCommand20('H', 0, {}, kCable); }, Ascii("TOL20H", 0, 1, 7)},
        {"20 M4", [] { return EncodeAsciiCommand20('M', 4, {}, kCable); }, Ascii("TOL20M4", 0, 1, 8)},
        {"20 O", [] { return EncodeAsciiCommand20('O', 0, {}, kCable); }, Ascii("TOL20O", 0, 1, 2)},
        {"20 P5", [] { return EncodeAsciiCommand20('P', 5, {}, kCable); }, Ascii("TOL20P5", 0, 1, 4)},
        {"20 R", [] { return EncodeAsciiCommand20('R', 0, {}, kCable); }, Ascii("TOL20R", 0, 1, 2)},
        {"20 T", [] { return EncodeAsciiCommand20('T', 0, {}, kCable); }, Ascii("TOL20T", 0, 1, 8)},
        {"20 p7", [] { return EncodeAsciiCommand20('p', 7, {}, kCable); }, Ascii("TOL20p7", 0, 1, 4)},
        {"20 has no C", [] { return EncodeAsciiCommand20('C', 0, {}, kCable); }, std::nullopt},
        {"10 has no closing c", [] { return EncodeAsciiCommand10('c', 0, {}, 1, kCable); }, std::nullopt},
        {"letter outside the sets", [] { return EncodeAsciiCommand10('X', 0, {}, 1, kCable); }, std::nullopt},
        {"digit past printable", [] { return EncodeAsciiCommand10('M', 79, {}, 1, kCable); }, std::nullopt},
        {"negative digit", [] { return EncodeAsciiCommand20('p', -1, {}, kCable); }, std::nullopt},
        // Variants of the "10" set: header length and acknowledgements.
        {"variant 2", [] { return EncodeAsciiCommand10('H', 0, {}, 2, kModem); }, Ascii(".TOL10H", 2, 1, 4)},
        {"variant 48", [] { return EncodeAsciiCommand10('H', 0, {}, 48, kCable); },
         Ascii(".TOL10H", 2, 1, 4)},
        {"variant 52", [] { return EncodeAsciiCommand10('H', 0, {}, 52, kCable); },
         Ascii(".TOL10H", 2, 1, 4)},
        {"variant 7 cable", [] { return EncodeAsciiCommand10('H', 0, {}, 7, kCable); },
         Ascii(".TOL10H", 0, 0, 4)},
        {"variant 49 modem", [] { return EncodeAsciiCommand10('H', 0, {}, 49, kModem); },
         Ascii(".TOL10H", 0, 1, 4)},
        {"variant 9 slow modem", [] { return EncodeAsciiCommand10('H', 0, {}, 9, kSlowModem); },
         Ascii(".TOL10H", 0, 1, 4, 40)},
        {"variant 145", [] { return EncodeAsciiCommand10('H', 0, {}, 145, kModem); },
         Ascii(".TOL10H", 2, 0, 4)},
        {"variant 5", [] { return EncodeAsciiCommand10('H', 0, {}, 5, kCable); }, Ascii(".TOL10H", 0, 1, 4)},
    };
    // Each case runs independently; a failed ASSERT inside Check ends only that case's check.
    for (const Case& c : cases) Check(c);
}

// The information-only sets take their first record address from the block (offset 64).
TEST(LoggerCommand, InformationOnlySets) {
    // The address is read little-endian from offsets 64 and 65: 0x34 then 0x12 gives 0x1234.
    const Bytes image = Block({{64, 0x34}, {65, 0x12}});
    // On the cable the "50" set expects no acknowledgement, and its pre-delay follows the 700 ms
    // passed to the encoder rather than the ASCII default.
    Expect fifty = Ascii(".TOL50h", 0, 0, 4);
    fifty.firstBlock = 0x1234;
    fifty.preDelay = 700;
    // On a modem the two acknowledgement modes differ (1 then 0), the one case in this file where
    // ackB is set.
    Expect fiftyModem = fifty;
    fiftyModem.ack = 1;
    fiftyModem.ackB = 0;
    Expect forty = Ascii(".TOL40H", 0, 0, 4);
    forty.firstBlock = 0x1234;
    // The "40" set was called with a pre-delay of 0, and the expectation follows it.
    forty.preDelay = 0;
    Expect plain = Ascii("TOL10H", 0, 1, 4);
    // The plain command expects two less than the stored address: 0x1234 - 2 = 0x1232; without an
    // image it keeps firstBlock 0.
    plain.firstBlock = 0x1232;
    Expect plainBare = Ascii("TOL10h", 0, 1, 4);
    const Case cases[] = {
        {"50 cable", [&] { return EncodeAsciiCommand50('h', image, 700, kCable); }, fifty},
        {"50 modem", [&] { return EncodeAsciiCommand50('h', image, 700, kModem); }, fiftyModem},
        {"40", [&] { return EncodeAsciiCommand40('H', image, 0, kModem); }, forty},
        {"plain", [&] { return EncodePlainCommand10('H', image, kCable); }, plain},
        {"plain without image", [] { return EncodePlainCommand10('h', {}, kCable); }, plainBare},
        {"50 only h", [&] { return EncodeAsciiCommand50('T', image, 0, kCable); }, std::nullopt},
    };
    // The last case shows the "50" set accepts only the letter 'h'.
    for (const Case& c : cases) Check(c);
}

// The writes of an upload: "Z" with its data as Intel HEX records after the logger's "u", the
// closing command, and the binary "W".
TEST(LoggerCommand, Writes) {
    // The reply points into this vector, so it must outlive the commands built from it in this
    // test.
    const Bytes data(100, 0x5A);
    // Extra units come from the data length by integer division: 100 / 32 = 3, so progress is 7 +
    // 3 - 1 = 9.
    Expect z10 = Ascii(".TOL10Z", 2, 1, 100 / 32);
    z10.kind = REPLY_TERMINATOR_THEN_HEX_SEND;
    Expect z20 = Ascii("TOL20Z", 0, 1, 100 / 32);
    z20.kind = REPLY_TERMINATOR_THEN_HEX_SEND;
    // Here 100 / 20 + 2 = 7 extra units, and the modem pacing is expected although the case runs
    // on kCable.
    Expect w = BinaryOnModem({0x02, 'W', 0x00}, 100 / 20 + 2);
    w.kind = REPLY_TERMINATOR_THEN_CHUNKS_2;
    // Types 1 and 56 write with the "10" set and type 50 with the "20" set; the closing command
    // for type 1 is the same "C" as the block request.
    const Case cases[] = {
        {"Z type 1", [&] { return EncodeSettingsWrite(1, data, kCable); }, z10},
        {"Z type 56", [&] { return EncodeSettingsWrite(56, data, kCable); }, z10},
        {"Z type 50", [&] { return EncodeSettingsWrite(50, data, kCable); }, z20},
        {"closing C", [] { return EncodeUploadEnd(1, kCable); }, Ascii(".TOL10C", 2, 1, 5)},
        // Types 3 and 50 close with "c" of the "20" set, answered like the closing "C".
        {"closing c type 3", [] { return EncodeUploadEnd(3, kCable); }, Ascii("TOL20c", 0, 1, 5)},
        // "W" keeps the full pacing even on the cable.
        {"W", [&] { return EncodeBlockWrite(data, kCable); }, w},
    };
    for (const Case& c : cases) Check(c);

    // The settings write carries its data by pointer: the reply names the caller's buffer and its
    // length, the 'u' that must come before the data is sent, and a start address of 0.
    const LoggerCommand z = *EncodeSettingsWrite(3, data, kCable);
    EXPECT_EQ(z.reply.terminator, 'u');
    EXPECT_EQ(z.reply.appendEndRecord, 1);
    EXPECT_EQ(z.reply.startAddress, 0);
    EXPECT_EQ(z.reply.data, data.data());
    EXPECT_EQ(z.reply.dataLength, 100);
    // The block write also references the caller's data, with 'W' as the terminator to wait for.
    const LoggerCommand bw = *EncodeBlockWrite(data, kModem);
    EXPECT_EQ(bw.reply.terminator, 'W');
    EXPECT_EQ(bw.reply.data, data.data());
    EXPECT_EQ(bw.reply.dataLength, 100);
}

// The binary set and its single-type variants.
TEST(LoggerCommand, BinarySets) {
    // A one-byte mask; 0x04 is the same mask the profile request builds for channel 3.
    const std::uint8_t mask[] = {0x04};
    Expect hCheck = Binary({0x02, 'H', 94}, 5);
    // Progress extras depend on the letter: T, C and d take 2, R, O and A take 1, P takes 21 and H
    // takes 5; P without a mask and letters outside the set give no command.
    const Case cases[] = {
        {"T", [] { return EncodeBinaryCommand('T', {}, 0, 50, kCable); }, Binary({0x02, 'T'}, 2)},
        {"C", [] { return EncodeBinaryCommand('C', {}, 0, 50, kCable); }, Binary({0x02, 'C'}, 2)},
        {"d", [] { return EncodeBinaryCommand('d', {}, 0, 50, kCable); }, Binary({0x02, 'd'}, 2)},
        {"R", [] { return EncodeBinaryCommand('R', {}, 0, 50, kCable); }, Binary({0x02, 'R'}, 1)},
        {"O", [] { return EncodeBinaryCommand('O', {}, 0, 50, kCable); }, Binary({0x02, 'O'}, 1)},
        {"A", [] { return EncodeBinaryCommand('A', {}, 0, 50, kCable); }, Binary({0x02, 'A'}, 1)},
        {"P", [&] { return EncodeBinaryCommand('P', mask, 0, 50, kCable); }, Binary({0x02, 'P', 0x04}, 21)},
        {"H", [] { return EncodeBinaryCommand('H', {}, 1, 50, kCable); }, Binary({0x02, 'H', 0x01}, 5)},
        {"H on a modem", [] { return EncodeBinaryCommand('H', {}, 0, 120, kModem); },
         BinaryOnModem({0x02, 'H', 0x00}, 5, 120)},
        {"check byte 0x10", [] { return EncodeBinaryCommand('H', {}, 94, 50, kCable); }, hCheck},
        {"P without mask", [] { return EncodeBinaryCommand('P', {}, 0, 50, kCable); }, std::nullopt},
        {"letter outside the set", [] { return EncodeBinaryCommand('h', {}, 0, 50, kCable); }, std::nullopt},
        {"71 C", [] { return EncodeBinaryCommand71('C', kCable); }, Variant({0x02, 'C'}, 2, 1)},
        {"71 H", [] { return EncodeBinaryCommand71('H', kCable); }, Variant({0x02, 'H', 0x00}, 3, 1)},
        {"71 T", [] { return EncodeBinaryCommand71('T', kCable); }, std::nullopt},
        {"75", [] { return EncodeBinaryCommand75('h', 75, kCable); }, Variant({0x00, 'h', 0x00}, 3, 0)},
        {"77", [] { return EncodeBinaryCommand75('h', 77, kCable); }, Variant({0x00, 'h', 0x00}, 3, 0)},
        {"79", [] { return EncodeBinaryCommand75('h', 79, kCable); }, Variant({0x02, 'h', 0x00}, 3, 1)},
        {"83", [] { return EncodeBinaryCommand75('h', 83, kCable); }, Variant({0x02, 'h', 0x00}, 3, 1)},
        {"58", [] { return EncodeBinaryCommand58('H', kCable); }, Variant({0x02, 'H', 0x00}, 5, 1)},
        {"58 identified on the cable",
         [] {
             // Copies kCable so that only the identifying flag differs from the plain "58" case.
             EncoderContext ctx = kCable;
             ctx.identifying = true;
             // While identifying on the cable, 58 sends 0x00 as the lead byte and expects no
             // acknowledgement; on a modem the identifying flag changes nothing.
             return EncodeBinaryCommand58('H', ctx);
         },
         Variant({0x00, 'H', 0x00}, 5, 0)},
        {"58 identified on a modem",
         [] {
             EncoderContext ctx = kModem;
             ctx.identifying = true;
             return EncodeBinaryCommand58('H', ctx);
         },
         Variant({0x02, 'H', 0x00}, 5, 1)},
        {"81", [] { return EncodeBinaryCommand81('h', kCable); }, Variant({0x02, 'h', 0x00}, 3, 1)},
        {"10 narrow block", [] { return EncodeBinaryCommand10('H', kAsciiBlock, kCable); },
         Variant({0x02, 'H', 0x00}, 5, 1, 10)},
        {"10 wide block",
         [] {
             // Offset 0 set to 9 cuts the extra units from 5 to 2; the time-out stays 10 as with
             // the narrow block.
             return EncodeBinaryCommand10('H', Block({{0, 9}}), kCable);
         },
         Variant({0x02, 'H', 0x00}, 2, 1, 10)},
    };
    // The variants of 75 and 77 lead with 0x00 and ack 0, while 79, 81 and 83 keep 0x02 and ack 1.
    for (const Case& c : cases) Check(c);
}

// Frames as the logger sees them, byte for byte.
TEST(LoggerCommand, BinaryFrameBytes) {
    const std::uint8_t mask[] = {0x04};
    // The full bytes the logger receives, taken from the command rather than the request,
    // including the text prefix and the trailing CR.
    const Bytes p = EncodeBinaryCommand('P', mask, 0, 50, kCable)->bytes;
    const Bytes expectedP = {'.',  '.',  '.',  '.',  'T',  'O', 'L',  'B',  'S',  'C',  0x16, 0x02,
                             0x00, 0x00, 0x00, 0x03, 0x02, 'P', 0x10, 0x24, 0xDF, 0xC6, 0x04, 0x0D};
    // Compared whole, so any change to the prefix, framing or check bytes fails here.
    EXPECT_EQ(p, expectedP);
    // A check byte of 0x10 goes as DLE 0x30.
    const Bytes h = EncodeBinaryCommand('H', {}, 94, 50, kCable)->bytes;
    const Bytes tail = {0x02, 'H', 94, 0x43, 0x10, 0x30, 0x04, 0x0D};
    // Only the last eight bytes are compared, so this check on escaping does not depend on the
    // prefix.
    EXPECT_EQ(Bytes(h.end() - 8, h.end()), tail);
}

// Request operations by logger type.
TEST(LoggerCommand, BlockRequestsByType) {
    using B = LoggerBlock;
    // Type 56 picks ASCII or binary from the block, and 84 with no block goes binary. Channels are
    // encoded two ways: ASCII appends '0' plus the channel, so 12 gives '<'; the binary profile
    // sets bit channel - 1, so 3 gives 0x04, 8 gives 0x80 and 1 gives 0x01, while 0 and 9 fit no
    // bit and are refused.
    const Case cases[] = {
        {"T type 1", Block(B::kTelephone, 1, kAsciiBlock), Ascii(".TOL10T", 2, 1, 8)},
        {"T type 52", Block(B::kTelephone, 52, kAsciiBlock), Ascii(".TOL10T", 2, 1, 8)},
        {"T type 3", Block(B::kTelephone, 3, kAsciiBlock), Ascii("TOL20T", 0, 1, 8)},
        {"T type 56 ASCII", Block(B::kTelephone, 56, kAsciiBlock), Ascii(".TOL10T", 2, 1, 8)},
        {"T type 56 binary", Block(B::kTelephone, 56, kBinaryBlock), Binary({0x02, 'T'}, 2)},
        {"T type 61 binary", Block(B::kTelephone, 61, kBinaryBlock), Binary({0x02, 'T'}, 2)},
        {"T type 84 no block", Block(B::kTelephone, 84, {}), Binary({0x02, 'T'}, 2)},
        {"T type 60", Block(B::kTelephone, 60, kBinaryBlock), Ascii(".TOL10T", 2, 1, 8)},
        {"T type 71", Block(B::kTelephone, 71, kBinaryBlock), std::nullopt},
        {"T type 14", Block(B::kTelephone, 14, kBinaryBlock), std::nullopt},
        {"R type 50", Block(B::kLevel, 50, kAsciiBlock), Ascii("TOL20R", 0, 1, 2)},
        {"R type 12 binary", Block(B::kLevel, 12, kBinaryBlock), Binary({0x02, 'R'}, 1)},
        {"O type 2", Block(B::kAlarmTable, 2, kAsciiBlock), Ascii(".TOL10O", 2, 1, 2)},
        {"O type 65 binary", Block(B::kAlarmTable, 65, kBinaryBlock), Binary({0x02, 'O'}, 1)},
        {"A type 3", Block(B::kExceedance, 3, kAsciiBlock), Ascii("TOL20A", 0, 1, 4)},
        {"A type 68 binary", Block(B::kExceedance, 68, kBinaryBlock), Binary({0x02, 'A'}, 1)},
        {"C type 1", Block(B::kComment, 1, kAsciiBlock), Ascii(".TOL10C", 2, 1, 5)},
        {"C type 3", Block(B::kComment, 3, kAsciiBlock), std::nullopt},
        {"C type 50", Block(B::kComment, 50, kAsciiBlock), std::nullopt},
        {"C type 71", Block(B::kComment, 71, kAsciiBlock), Variant({0x02, 'C'}, 2, 1)},
        {"C type 69 binary", Block(B::kComment, 69, kBinaryBlock), Binary({0x02, 'C'}, 2)},
        {"d type 56", Block(B::kDifferential, 56, kDiffBlock), Binary({0x02, 'd'}, 2)},
        {"d type 56 no flag", Block(B::kDifferential, 56, kBinaryBlock), std::nullopt},
        // The block supports it but the logger speaks ASCII: the binary "d" is not sent.
        {"d type 56 ASCII", Block(B::kDifferential, 56, Block({{1, 21}, {55, 0x08}})), std::nullopt},
        {"d type 67", Block(B::kDifferential, 67, kDiffBlock), std::nullopt},
        {"d type 1", Block(B::kDifferential, 1, kDiffBlock), std::nullopt},
        {"M type 1 ch 12", Block(B::kMinMax, 1, kAsciiBlock, kCable, 12), Ascii(".TOL10M<", 2, 1, 8)},
        {"M type 50 ch 2", Block(B::kMinMax, 50, kAsciiBlock, kCable, 2), Ascii("TOL20M2", 0, 1, 8)},
        {"M type 56", Block(B::kMinMax, 56, kBinaryBlock, kCable, 1), std::nullopt},
        {"P type 51 ch 1", Block(B::kOccurrence, 51, kAsciiBlock, kCable, 1), Ascii(".TOL10P1", 2, 1, 4)},
        {"P type 3 ch 6", Block(B::kOccurrence, 3, kAsciiBlock, kCable, 6), Ascii("TOL20P6", 0, 1, 4)},
        {"P type 12", Block(B::kOccurrence, 12, kBinaryBlock, kCable, 1), std::nullopt},
        {"p type 2 ch 2", Block(B::kProfile, 2, kAsciiBlock, kCable, 2), Ascii(".TOL10p2", 2, 1, 42)},
        {"p type 3 ch 3", Block(B::kProfile, 3, kAsciiBlock, kCable, 3), Ascii("TOL20p3", 0, 1, 4)},
        {"p type 56 ch 3", Block(B::kProfile, 56, kBinaryBlock, kCable, 3), Binary({0x02, 'P', 0x04}, 21)},
        {"p type 56 ch 8", Block(B::kProfile, 56, kBinaryBlock, kCable, 8), Binary({0x02, 'P', 0x80}, 21)},
        // The one-byte mask cannot name channel 9.
        {"p type 61 ch 9", Block(B::kProfile, 61, kBinaryBlock, kCable, 9), std::nullopt},
        {"p type 56 ch 0", Block(B::kProfile, 56, kBinaryBlock, kCable, 0), std::nullopt},
        {"p type 56 ASCII", Block(B::kProfile, 56, kAsciiBlock, kCable, 1), std::nullopt},
        {"p type 84 no block", Block(B::kProfile, 84, {}, kCable, 1), Binary({0x02, 'P', 0x01}, 21)},
        {"T type 56 on a modem", Block(B::kTelephone, 56, kBinaryBlock, kModem),
         BinaryOnModem({0x02, 'T'}, 2)},
    };
    // Types without a given block, such as 71 and 14 for the telephone or 3 and 50 for comments,
    // must return no command.
    for (const Case& c : cases) Check(c);
}

TEST(LoggerCommand, InfoRequestsByType) {
    // Offset 0 set to 9 selects the narrow-extra form for type 10, and offset 64 set to 10 is the
    // record address the "50", "40" and plain sets read.
    const Bytes image = Block({{0, 9}, {64, 10}});
    Expect fifty = Ascii(".TOL50h", 0, 0, 4);
    fifty.firstBlock = 10;
    // Matches the 300 ms passed to the encoder for types 49 and 53.
    fifty.preDelay = 300;
    Expect forty = fifty;
    // Type 53 differs from 49 only in its command text.
    forty.bytes = Text(".TOL40h");
    Expect plain = Ascii("TOL10H", 0, 1, 4);
    // Type 57 uses the plain command and again expects two less than the stored address: 10 - 2 =
    // 8.
    plain.firstBlock = 8;
    const Case cases[] = {
        {"1", Info(1), Ascii(".TOL10H", 2, 1, 4)},
        {"52", Info(52), Ascii(".TOL10H", 2, 1, 4)},
        {"3", Info(3), Ascii("TOL20H", 0, 1, 7)},
        {"50", Info(50), Ascii("TOL20H", 0, 1, 7)},
        {"4", Info(4), Ascii(".TOL10H", 0, 1, 4)},
        {"6", Info(6), Ascii(".TOL10H", 0, 1, 4)},
        {"48", Info(48), Ascii(".TOL10H", 2, 1, 4)},
        {"144", Info(144), Ascii(".TOL10H", 2, 0, 4)},
        {"146", Info(146), Ascii(".TOL10H", 2, 0, 4)},
        {"10 wide", Info(10, image), Variant({0x02, 'H', 0x00}, 2, 1, 10)},
        {"62", Info(62), Variant({0x02, 'H', 0x00}, 5, 1, 10)},
        {"11 modem", Info(11, {}, kModem), BinaryOnModem({0x02, 'H', 0x00}, 5, 120)},
        {"66 cable", Info(66), Binary({0x02, 'H', 0x00}, 5)},
        {"56 param", Info(56, {}, kModem, true), BinaryOnModem({0x02, 'H', 0x01}, 5)},
        {"84", Info(84, {}, kModem), BinaryOnModem({0x02, 'H', 0x00}, 5)},
        {"63 param ignored", Info(63, {}, kModem, true), BinaryOnModem({0x02, 'H', 0x00}, 5)},
        {"49", Info(49, image, kCable, false, 300), fifty},
        {"53", Info(53, image, kCable, false, 300), forty},
        {"57", Info(57, image), plain},
        {"58", Info(58), Variant({0x02, 'H', 0x00}, 5, 1)},
        {"71", Info(71), Variant({0x02, 'H', 0x00}, 3, 1)},
        {"75", Info(75), Variant({0x00, 'h', 0x00}, 3, 0)},
        {"77", Info(77), Variant({0x00, 'h', 0x00}, 3, 0)},
        {"79", Info(79), Variant({0x02, 'h', 0x00}, 3, 1)},
        {"83", Info(83), Variant({0x02, 'h', 0x00}, 3, 1)},
        {"81", Info(81), Variant({0x02, 'h', 0x00}, 3, 1)},
        {"82", Info(82), Variant({0x02, 'h', 0x00}, 3, 1)},
        {"14 goes by memory", Info(14), std::nullopt},
        {"7", Info(7), std::nullopt},
        {"0", Info(0), std::nullopt},
        {"255", Info(255), std::nullopt},
    };
    // Types 14, 7, 0 and 255 must produce no command; the "param" flag changes the frame for 56
    // but is ignored for 63.
    for (const Case& c : cases) Check(c);
}

}  // namespace
