/*
 * Builds the loggers' commands as LoggerCommand values from small letter tables, without sending
 * anything. ASCII commands get their text from AsciiSetCommand or InfoOnlyCommand, and AsciiBase
 * then fills the request fields they share. Binary commands wrap their data in BinaryCommandFrame,
 * and BinaryBase fills the timing and progress. The public encoders choose a table row, decide
 * acknowledgement and adjust the first block, pre-delay or reply kind, answering nullopt for a
 * letter outside their set. Request() then points a copy of the request at the command's own bytes
 * and reply.
 */
#include "link/logger_command.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "link/logger_link.h"
#include "platform/le_bytes.h"

using namespace link_bytes;

namespace {

constexpr std::string_view kPrefix = "TOL";
// Every binary frame starts with these bytes, followed by SYN and the escaped body.
constexpr std::string_view kBinaryLead = "....TOLBSC";
constexpr std::uint8_t kCommandKind = 0x02;
constexpr std::uint8_t kAckedLead = 0x02;  // first data byte: the logger waits for each block's ACK
constexpr std::uint8_t kUnackedLead = 0x00;

// Pacing of the ASCII sets: a long pause before each byte, since the loggers read them slowly.
constexpr std::int32_t kAsciiByteDelayMs = 250;
constexpr std::int32_t kPreDelayMs = 1500;
// Set as the request's delaySwitchCount; the cable timing below, which paces only the first few
// bytes, uses 4 there.
constexpr std::int32_t kSwitchCount = 1000;
constexpr std::int32_t kLaterDelayMs = 1500;
constexpr std::int32_t kBinaryByteDelayMs = 50;
constexpr std::int32_t kBinarySwitchCount = 5000;
// Binary commands wait this many seconds longer than the connection's second time-out.
constexpr std::int32_t kBinaryExtraTimeout = 2;
// The binary set on the direct cable paces only the first few bytes.
constexpr std::int32_t kCableByteDelayMs = 50;
constexpr std::int32_t kCablePreDelayMs = 50;
constexpr std::int32_t kCableSwitchCount = 4;
constexpr std::int32_t kCableLaterDelayMs = 25;

// Image offset of the first record address the "40", "50" and plain sets start from.
constexpr std::size_t kFirstRecordOffset = 64;
constexpr std::size_t kTypeByteOffset = 0;
// An image whose first byte is 9 makes EncodeBinaryCommand10 count 2 extra progress units instead
// of 5.
constexpr std::uint8_t kWideBlockTypeByte = 9;

// The "Z" write: the logger answers "u", then takes the data as Intel HEX records.
constexpr std::uint8_t kWriteTerminator = 'u';
// "Z" counts one progress unit per full 32 data bytes: 100 bytes give 3 units.
constexpr std::int32_t kHexBytesPerUnit = 32;
constexpr std::uint8_t kBlockWriteTerminator = 'W';
// "W" counts data length / 20 + 2 units: 45 bytes give 2 + 2 = 4.
constexpr std::int32_t kBlockWriteBytesPerUnit = 20;

// Letters of the ASCII sets and their extra progress units; -1: not in that set. "Z" counts
// its units by the data it sends. The closing "c" of the "20" set is answered as "C" is.
struct AsciiLetter {
    char letter;
    // When set, the channel digit follows the letter as '0' + digit.
    bool takesDigit;
    // Extra progress units in the "10" set; -1 makes the encoder refuse the letter there.
    std::int8_t extra10;
    // The same for the "20" set.
    std::int8_t extra20;
};
// Looked up by exact letter, so case matters: 'C' belongs only to "10", 'c' only to "20", and 'p'
// and 'P' have different counts.
constexpr std::array<AsciiLetter, 11> kAsciiLetters = {{
    {'A', false, 4, 4},
    {'C', false, 5, -1},
    {'c', false, -1, 5},
    {'H', false, 4, 7},
    {'M', true, 8, 8},
    {'O', false, 2, 2},
    {'P', true, 4, 4},
    {'R', false, 2, 2},
    {'T', false, 8, 8},
    {'p', true, 42, 4},
    {'Z', false, 0, 0},
}};
constexpr std::int32_t kInfoExtra = 4;  // "h" and "H" of the "40", "50" and plain sets

// Record header length and acknowledgement of the ASCII "10" variants.
enum class AckRule : std::uint8_t { kAlways, kNever, kOnModemLinks };
struct Ascii10Variant {
    std::array<int, 5> variants;  // 0 ends a short list
    // AsciiBase stores it negated as the first block: a header of 2 gives firstBlock -2.
    std::int32_t header;
    AckRule ack;
};
// A variant number may stand in any slot; the zero slots are padding and never match, since
// variant 0 is excluded before the search.
constexpr std::array<Ascii10Variant, 3> kAscii10Variants = {{
    {{1, 2, 48, 51, 52}, 2, AckRule::kAlways},
    {{7, 8, 9, 49, 0}, 0, AckRule::kOnModemLinks},
    {{144, 145, 146, 0, 0}, 2, AckRule::kNever},
}};
// Any variant not listed: no record header, always acknowledged.
constexpr Ascii10Variant kAscii10Other = {{0, 0, 0, 0, 0}, 0, AckRule::kAlways};

// Parameters of a binary command after its letter.
enum class BinaryParam : std::uint8_t { kNone, kFirstDataByte, kParam, kZero };
struct BinaryLetter {
    char letter;
    BinaryParam param;
    // Progress units added to the frame length.
    std::int32_t extra;
};
// 'W' is not a row here; EncodeBinaryCommand treats it apart as the block write.
constexpr std::array<BinaryLetter, 8> kBinaryLetters = {{
    {'T', BinaryParam::kNone, 2},
    {'C', BinaryParam::kNone, 2},
    {'d', BinaryParam::kNone, 2},
    {'R', BinaryParam::kNone, 1},
    {'O', BinaryParam::kNone, 1},
    {'A', BinaryParam::kNone, 1},
    {'P', BinaryParam::kFirstDataByte, 21},
    {'H', BinaryParam::kParam, 5},
}};
constexpr char kBlockWriteLetter = 'W';
// The letters of the single-type variants, each with a zero parameter byte unless stated.
constexpr std::array<BinaryLetter, 2> kBinary71Letters = {{
    {'C', BinaryParam::kNone, 2},
    {'H', BinaryParam::kZero, 3},
}};
// Only these types of the "75" variant get the acknowledged lead byte; every other type gets the
// unacknowledged one.
constexpr std::array<int, 2> kAcked75Types = {79, 83};

// Modem, PAD and slow modem links; decides acknowledgement for kOnModemLinks rows and for "50"
// records.
bool OnModemLink(std::uint8_t linkKind) {
    return linkKind == kLinkModem || linkKind == kLinkPad || linkKind == kLinkModemSlow;
}

// Linear search answering the first row with the letter, or null when none has it.
template <class Row, std::size_t N>
const Row* FindLetter(const std::array<Row, N>& rows, char letter) {
    for (const Row& r : rows)
        if (r.letter == letter) return &r;
    return nullptr;
}

// Reads the little-endian 16-bit value at offsets 64 and 65; an image shorter than 66 bytes gives
// 0.
std::uint16_t FirstRecord(std::span<const std::uint8_t> image) {
    return image.size() >= kFirstRecordOffset + 2 ? vt::le::U16(image, kFirstRecordOffset) : 0;
}

// The request fields every ASCII command shares.
LoggerCommand AsciiBase(std::string_view text, std::int32_t extra, std::int32_t header, std::int32_t ack,
                        const EncoderContext& ctx) {
    // Progress is text length + extra - 1: ".TOL10A" has 7 bytes, and with extra 4 that makes 10
    // units. The reply kind starts as a HEX capture; callers may replace it.
    LoggerCommand c;
    c.bytes.assign(text.begin(), text.end());
    c.reply.kind = REPLY_HEX_CAPTURE;
    // One value sets both acknowledgement modes.
    c.request.ackMode = c.request.ackModeB = ack;
    c.request.firstBlock = -header;
    c.request.timeoutSeconds = ctx.secondTimeout;
    c.request.progressUnits = static_cast<std::int32_t>(c.bytes.size()) + extra - 1;
    c.request.byteDelayMs = kAsciiByteDelayMs;
    c.request.preDelayMs = kPreDelayMs;
    c.request.delaySwitchCount = kSwitchCount;
    c.request.laterByteDelayMs = kLaterDelayMs;
    return c;
}

// The "10" and "20" sets: prefix, set, letter and, for the channel letters, the digit.
std::optional<LoggerCommand> AsciiSetCommand(bool lead, std::string_view set, char letter, int digit,
                                             std::span<const std::uint8_t> data, bool set20,
                                             std::int32_t header, std::int32_t ack,
                                             const EncoderContext& ctx) {
    const AsciiLetter* row = FindLetter(kAsciiLetters, letter);
    if (!row) return std::nullopt;
    std::int32_t extra = set20 ? row->extra20 : row->extra10;
    // Refuses a letter marked -1 for the chosen set, such as 'C' in "20" or 'c' in "10".
    if (extra < 0) return std::nullopt;
    // The leading '.' is asked for by the "10", "40" and "50" encoders, not by "20" or plain "10".
    std::string text = lead ? "." : "";
    text += kPrefix;
    text += set;
    text += letter;
    if (row->takesDigit) {
        // The channel travels as "0" + channel; it must stay a printable character.
        if (digit < 0 || digit > '~' - '0') return std::nullopt;
        text += static_cast<char>('0' + digit);
    }
    // "Z" replaces the table count with its data-based count before the progress total is
    // computed.
    if (letter == 'Z') extra = static_cast<std::int32_t>(data.size()) / kHexBytesPerUnit;
    LoggerCommand c = AsciiBase(text, extra, header, ack, ctx);
    // A "Z" write waits for the logger's 'u', then sends the data as Intel HEX records from
    // address 0 and appends an end record.
    if (letter == 'Z') {
        c.reply.kind = REPLY_TERMINATOR_THEN_HEX_SEND;
        c.reply.terminator = kWriteTerminator;
        c.reply.appendEndRecord = 1;
        c.reply.startAddress = 0;
        // The reply points into the caller's buffer, not into the command, and an empty span gives
        // a null pointer.
        c.reply.data = data.empty() ? nullptr : data.data();
        c.reply.dataLength = static_cast<std::int32_t>(data.size());
    }
    return c;
}

std::optional<LoggerCommand> InfoOnlyCommand(bool lead, std::string_view set, char letter,
                                             std::int32_t header, std::int32_t ack,
                                             const EncoderContext& ctx) {
    // Only the information letters are accepted here; anything else gives nullopt.
    if (letter != 'h' && letter != 'H') return std::nullopt;
    std::string text = lead ? "." : "";
    text += kPrefix;
    text += set;
    text += letter;
    return AsciiBase(text, kInfoExtra, header, ack, ctx);
}

void PutDleEscaped(std::vector<std::uint8_t>& out, std::uint8_t b) {
    // EOT, CR, DLE and SYN become DLE and the byte + 0x20 (CR 0x0D goes out as DLE 0x2D), so the
    // frame's own SYN, EOT and CR never appear inside the body.
    if (b == kEot || b == kCr || b == kDle || b == kSyn) {
        out.push_back(kDle);
        out.push_back(static_cast<std::uint8_t>(b + 0x20));
    } else {
        out.push_back(b);
    }
}

struct BinaryTiming {
    std::int32_t timeout, byteDelay, preDelay, switchCount, laterDelay;
};

LoggerCommand BinaryBase(std::span<const std::uint8_t> data, std::int32_t extra, bool ack,
                         const BinaryTiming& t) {
    LoggerCommand c;
    // Progress counts the escaped frame's length, so escaped bytes add units.
    c.bytes = BinaryCommandFrame(data);
    c.reply.kind = REPLY_BINARY_DOWNLOAD;
    c.request.ackMode = c.request.ackModeB = ack ? 1 : 0;
    c.request.firstBlock = 0;
    c.request.timeoutSeconds = t.timeout;
    c.request.progressUnits = static_cast<std::int32_t>(c.bytes.size()) + extra - 1;
    c.request.byteDelayMs = t.byteDelay;
    c.request.preDelayMs = t.preDelay;
    c.request.delaySwitchCount = t.switchCount;
    c.request.laterByteDelayMs = t.laterDelay;
    return c;
}

// The single-type variants: lead byte, letter, a zero parameter byte where the row says so.
template <std::size_t N>
std::optional<LoggerCommand> VariantCommand(const std::array<BinaryLetter, N>& rows, char letter, bool ack,
                                            std::int32_t timeout, std::int32_t extraOverride = -1) {
    const BinaryLetter* row = FindLetter(rows, letter);
    if (!row) return std::nullopt;
    // The lead byte tells the logger whether to wait for each block's ACK.
    std::vector<std::uint8_t> data{ack ? kAckedLead : kUnackedLead, static_cast<std::uint8_t>(letter)};
    if (row->param == BinaryParam::kZero) data.push_back(0x00);
    // The ASCII pre-delay, switch count and later delay with the binary per-byte delay.
    const BinaryTiming t{timeout, kBinaryByteDelayMs, kPreDelayMs, kSwitchCount, kLaterDelayMs};
    // Only EncodeBinaryCommand10 passes an override; -1 keeps the row's count.
    return BinaryBase(data, extraOverride >= 0 ? extraOverride : row->extra, ack, t);
}

}  // namespace

LinkRequest LoggerCommand::Request() const {
    LinkRequest r = request;
    // The pointers lead into this object, so they go stale once it is destroyed or its bytes
    // change.
    r.command = reinterpret_cast<const char*>(bytes.data());
    r.commandLength = static_cast<std::int32_t>(bytes.size());
    r.reply = &reply;
    return r;
}

std::vector<std::uint8_t> BinaryCommandFrame(std::span<const std::uint8_t> data) {
    // Kind 2, three zero bytes and a one-byte data length start the body.
    std::vector<std::uint8_t> body{kCommandKind, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(data.size())};
    body.insert(body.end(), data.begin(), data.end());
    std::uint8_t c1 = 0, c2 = 0;
    // Both check bytes are computed over the unescaped body and then escaped with it.
    CLoggerLink::CheckBytes(body.data(), static_cast<std::int32_t>(body.size()), &c1, &c2, false);
    body.push_back(c1);
    body.push_back(c2);
    std::vector<std::uint8_t> frame(kBinaryLead.begin(), kBinaryLead.end());
    frame.push_back(kSyn);
    for (std::uint8_t b : body) PutDleEscaped(frame, b);
    frame.push_back(kEot);
    frame.push_back(kCr);
    return frame;
}

std::optional<LoggerCommand> EncodeAsciiCommand10(char letter, int digit, std::span<const std::uint8_t> data,
                                                  int variant, const EncoderContext& ctx) {
    // Unlisted variants keep the default; when several rows list a variant, the last one wins.
    const Ascii10Variant* v = &kAscii10Other;
    for (const Ascii10Variant& row : kAscii10Variants)
        if (variant != 0 &&
            std::find(row.variants.begin(), row.variants.end(), variant) != row.variants.end())
            v = &row;
    // kNever rows are never acknowledged; variant 7 on the direct cable gets no acknowledgement
    // and header 0.
    const bool ack =
        v->ack == AckRule::kAlways || (v->ack == AckRule::kOnModemLinks && OnModemLink(ctx.linkKind));
    return AsciiSetCommand(true, "10", letter, digit, data, false, v->header, ack ? 1 : 0, ctx);
}

std::optional<LoggerCommand> EncodeAsciiCommand20(char letter, int digit, std::span<const std::uint8_t> data,
                                                  const EncoderContext& ctx) {
    // "20": no leading '.', the extra20 column, no record header, always acknowledged.
    return AsciiSetCommand(false, "20", letter, digit, data, true, 0, 1, ctx);
}

std::optional<LoggerCommand> EncodeAsciiCommand50(char letter, std::span<const std::uint8_t> image,
                                                  std::int32_t preDelayMs, const EncoderContext& ctx) {
    // Built with header 0 and no acknowledgement, then the fields below are replaced.
    auto c = InfoOnlyCommand(true, "50", letter, 0, 0, ctx);
    if (!c) return c;
    // Records are acknowledged on the modem links only; the reply to the command is not.
    c->request.ackMode = OnModemLink(ctx.linkKind) ? 1 : 0;
    c->request.ackModeB = 0;
    // The first block comes from the image instead of the negated header.
    c->request.firstBlock = FirstRecord(image);
    c->request.preDelayMs = preDelayMs;
    return c;
}

std::optional<LoggerCommand> EncodeAsciiCommand40(char letter, std::span<const std::uint8_t> image,
                                                  std::int32_t preDelayMs, const EncoderContext& ctx) {
    auto c = InfoOnlyCommand(true, "40", letter, 0, 0, ctx);
    if (!c) return c;
    c->request.firstBlock = FirstRecord(image);
    c->request.preDelayMs = preDelayMs;
    return c;
}

std::optional<LoggerCommand> EncodePlainCommand10(char letter, std::span<const std::uint8_t> image,
                                                  const EncoderContext& ctx) {
    auto c = InfoOnlyCommand(false, "10", letter, 0, 1, ctx);
    if (!c) return c;
    // Two below the image's first record address, as in 0x0100 giving 254; an empty image gives 0.
    c->request.firstBlock = image.empty() ? 0 : FirstRecord(image) - 2;
    return c;
}

std::optional<LoggerCommand> EncodeBinaryCommand(char letter, std::span<const std::uint8_t> data,
                                                 std::uint8_t param, std::int32_t byteDelayMs,
                                                 const EncoderContext& ctx) {
    // 'W' is not in the table, so it is recognised here before the row lookup can refuse it.
    const bool write = letter == kBlockWriteLetter;
    const BinaryLetter* row = FindLetter(kBinaryLetters, letter);
    if (!row && !write) return std::nullopt;
    // Every command of this set uses the acknowledged lead byte.
    std::vector<std::uint8_t> frameData{kAckedLead, static_cast<std::uint8_t>(letter)};
    std::int32_t extra = 0;
    if (write) {
        frameData.push_back(param);
        extra = static_cast<std::int32_t>(data.size()) / kBlockWriteBytesPerUnit + 2;
    } else {
        if (row->param == BinaryParam::kFirstDataByte) {
            // "P" needs at least one data byte and sends only the first.
            if (data.empty()) return std::nullopt;
            frameData.push_back(data[0]);
        } else if (row->param == BinaryParam::kParam) {
            // "H" sends the caller's parameter byte.
            frameData.push_back(param);
        }
        extra = row->extra;
    }
    // Five thousand paced bytes at the caller's delay, and two seconds more than the second
    // time-out.
    BinaryTiming t{ctx.secondTimeout + kBinaryExtraTimeout, byteDelayMs, kPreDelayMs, kBinarySwitchCount,
                   kLaterDelayMs};
    // On the direct cable every letter but "W" switches to the short cable pacing and keeps the
    // time-out.
    if (ctx.linkKind == kLinkDirect && !write)
        t = {t.timeout, kCableByteDelayMs, kCablePreDelayMs, kCableSwitchCount, kCableLaterDelayMs};
    LoggerCommand c = BinaryBase(frameData, extra, true, t);
    if (write) {
        // After the logger's 'W' the reply script waits 200 ms, then sends the data and awaits the
        // acknowledgement.
        c.reply.kind = REPLY_TERMINATOR_THEN_CHUNKS_2;
        c.reply.terminator = kBlockWriteTerminator;
        c.reply.data = data.empty() ? nullptr : data.data();
        c.reply.dataLength = static_cast<std::int32_t>(data.size());
    }
    return c;
}

std::optional<LoggerCommand> EncodeBinaryCommand71(char letter, const EncoderContext& ctx) {
    // "C" sends no parameter and counts 2 units; "H" sends a zero byte and counts 3.
    return VariantCommand(kBinary71Letters, letter, true, ctx.secondTimeout);
}

std::optional<LoggerCommand> EncodeBinaryCommand75(char letter, int type, const EncoderContext& ctx) {
    static constexpr std::array<BinaryLetter, 1> kRows = {{{'h', BinaryParam::kZero, 3}}};
    const bool ack = std::find(kAcked75Types.begin(), kAcked75Types.end(), type) != kAcked75Types.end();
    // Only "h" is known to this variant; the type decides only the acknowledgement.
    return VariantCommand(kRows, letter, ack, ctx.secondTimeout);
}

std::optional<LoggerCommand> EncodeBinaryCommand58(char letter, const EncoderContext& ctx) {
    static constexpr std::array<BinaryLetter, 1> kRows = {{{'H', BinaryParam::kZero, 5}}};
    // Identified over the cable, the logger is asked for its block without acknowledgements.
    const bool ack = !(ctx.identifying && ctx.linkKind == kLinkDirect);
    return VariantCommand(kRows, letter, ack, ctx.secondTimeout);
}

std::optional<LoggerCommand> EncodeBinaryCommand81(char letter, const EncoderContext& ctx) {
    static constexpr std::array<BinaryLetter, 1> kRows = {{{'h', BinaryParam::kZero, 3}}};
    return VariantCommand(kRows, letter, true, ctx.secondTimeout);
}

std::optional<LoggerCommand> EncodeBinaryCommand10(char letter, std::span<const std::uint8_t> image,
                                                   const EncoderContext& ctx) {
    static constexpr std::array<BinaryLetter, 1> kRows = {{{'H', BinaryParam::kZero, 5}}};
    const bool wide = image.size() > kTypeByteOffset && image[kTypeByteOffset] == kWideBlockTypeByte;
    // Uses the third time-out; an empty image is never wide.
    return VariantCommand(kRows, letter, true, ctx.thirdTimeout, wide ? 2 : 5);
}
