/*
 * Encodes and decodes the logger's three wire formats. Intel HEX records are built and parsed as
 * text with a NegSum checksum. Binary blocks are laid out by BlockBody with a BlockCheck pair,
 * then DLE-escaped behind a SYN by BlockFrame; ParseBlockBody expects a body already passed
 * through DleUnescape. Memory replies carry a NegSum check and ESC escaping between LF and CR.
 * Both escapings share one Escape/Unescape pair driven by an EscapeRule, whose set decides which
 * bytes are escaped.
 */
#include "wire_codec.h"

#include <array>
#include <cstdio>

namespace sim {
namespace {

// The bytes EOT, CR, DLE and SYN; DLE is itself escaped so that a data byte equal to it cannot be
// read as an escape.
constexpr std::array<std::uint8_t, 4> kDleSet = {0x04, 0x0D, 0x10, 0x16};
// LF, CR and ESC: the memory frame's start, end and escape bytes.
constexpr std::array<std::uint8_t, 3> kEscSet = {0x0A, 0x0D, 0x1B};

template <std::size_t N>
bool InSet(const std::array<std::uint8_t, N>& set, std::uint8_t b) {
    for (std::uint8_t c : set)
        if (b == c) return true;
    return false;
}

// An escaping: which bytes are escaped, the escape byte put before them, and how the byte
// after the escape is formed from the original and back.
struct EscapeRule {
    std::uint8_t prefix;
    // needs picks the bytes to escape; encode and decode must be inverses for the byte that
    // follows prefix.
    bool (*needs)(std::uint8_t);
    std::uint8_t (*encode)(std::uint8_t);
    std::uint8_t (*decode)(std::uint8_t);
};

// DLE escaping of the binary blocks: the byte + 0x20.
constexpr EscapeRule kDleRule = {kDle, [](std::uint8_t b) { return InSet(kDleSet, b); },
                                 [](std::uint8_t b) { return static_cast<std::uint8_t>(b + 0x20); },
                                 [](std::uint8_t b) { return static_cast<std::uint8_t>(b - 0x20); }};
// ESC escaping of the memory frames: the complement, both ways.
constexpr EscapeRule kEscRule = {kEsc, [](std::uint8_t b) { return InSet(kEscSet, b); },
                                 [](std::uint8_t b) { return static_cast<std::uint8_t>(b ^ 0xFF); },
                                 [](std::uint8_t b) { return static_cast<std::uint8_t>(b ^ 0xFF); }};

// Example with kDleRule: {0x41, 0x16} becomes {0x41, 0x10, 0x36}; each escaped byte costs one
// extra byte, so the output is never shorter than the input.
Bytes Escape(std::span<const std::uint8_t> bytes, const EscapeRule& rule) {
    Bytes out;
    for (std::uint8_t b : bytes) {
        if (rule.needs(b)) {
            out.push_back(rule.prefix);
            out.push_back(rule.encode(b));
        } else {
            out.push_back(b);
        }
    }
    return out;
}

// A lone escape byte at the end is dropped.
Bytes Unescape(std::span<const std::uint8_t> bytes, const EscapeRule& rule) {
    Bytes out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The byte after a prefix is decoded whatever it is, and i skips past it, so {0x10, 0x36}
        // gives 0x16.
        if (bytes[i] != rule.prefix)
            out.push_back(bytes[i]);
        else if (i + 1 < bytes.size())
            out.push_back(rule.decode(bytes[++i]));
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int HexByte(std::string_view s, std::size_t pos) {
    // Two characters must remain from pos; upper- and lower-case hex digits are both accepted.
    if (pos + 2 > s.size()) return -1;
    int hi = HexDigit(s[pos]), lo = HexDigit(s[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

std::string HexRecord(std::uint16_t address, std::span<const std::uint8_t> data, std::uint8_t type) {
    Bytes raw;
    raw.push_back(static_cast<std::uint8_t>(data.size()));
    raw.push_back(static_cast<std::uint8_t>(address >> 8));
    raw.push_back(static_cast<std::uint8_t>(address & 0xFF));
    raw.push_back(type);
    raw.insert(raw.end(), data.begin(), data.end());
    // NegSum over count, address, type and data makes the whole record sum to 0 mod 256; for the
    // end record's bytes {00, 00, 00, 01} it gives FF, reproducing kHexEndRecord.
    raw.push_back(NegSum(raw));
    std::string out = ":";
    char pair[3];
    for (std::uint8_t b : raw) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}

std::optional<HexLine> ParseHexRecord(std::string_view text) {
    // Eleven characters is the shortest record: ':' plus count, two address bytes, type and
    // checksum as hex pairs.
    if (text.size() < 11 || text[0] != ':') return std::nullopt;
    int len = HexByte(text, 1);
    if (len < 0 || text.size() < static_cast<std::size_t>(11 + 2 * len)) return std::nullopt;
    Bytes raw;
    // Reads count, address, type, data and checksum, 5 + len bytes in all; characters after them
    // are not looked at.
    for (std::size_t i = 0; i < static_cast<std::size_t>(5 + len); ++i) {
        int v = HexByte(text, 1 + 2 * i);
        if (v < 0) return std::nullopt;
        raw.push_back(static_cast<std::uint8_t>(v));
    }
    // With its checksum included, a correct record sums to 0 mod 256.
    if (NegSum(raw) != 0) return std::nullopt;
    HexLine line;
    line.address = static_cast<std::uint16_t>(raw[1] << 8 | raw[2]);
    line.type = raw[3];
    line.data.assign(raw.begin() + 4, raw.end() - 1);
    return line;
}

CheckPair BlockCheck(std::span<const std::uint8_t> bytes) {
    // Example: bytes {1, 2} give sum 1 then 3 and total 1 then 4, so check1 = -(3 + 4) = 249 and
    // check2 = 4.
    std::uint8_t sum = 0, total = 0;
    for (std::uint8_t b : bytes) {
        sum = static_cast<std::uint8_t>(sum + b);
        total = static_cast<std::uint8_t>(total + sum);
    }
    return {static_cast<std::uint8_t>(-(sum + total)), total};
}

bool NeedsDle(std::uint8_t b) {
    return InSet(kDleSet, b);
}
Bytes DleEscape(std::span<const std::uint8_t> bytes) {
    return Escape(bytes, kDleRule);
}
Bytes DleUnescape(std::span<const std::uint8_t> bytes) {
    return Unescape(bytes, kDleRule);
}

int LengthFieldSize(std::uint8_t kind) {
    return kind == 64 ? 2 : kind == 128 ? 3 : 1;
}

Bytes BlockBody(std::uint8_t kind, std::uint32_t address, std::span<const std::uint8_t> data) {
    const int lf = LengthFieldSize(kind);
    // Header: kind, three address bytes least significant first, then the length field, also least
    // significant first; for kind 64 and 3 data bytes the length field is 03 00.
    Bytes body(1 + 3 + lf);
    body[0] = kind;
    for (int i = 0; i < 3; ++i) body[1 + i] = static_cast<std::uint8_t>(address >> (8 * i));
    std::uint32_t n = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < lf; ++i) body[4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    body.insert(body.end(), data.begin(), data.end());
    // The checks cover everything from the kind byte to the last data byte.
    CheckPair c = BlockCheck(body);
    body.push_back(c.check1);
    body.push_back(c.check2);
    return body;
}

Bytes BlockFrame(std::span<const std::uint8_t> body) {
    Bytes frame{kSyn};
    Bytes esc = DleEscape(body);
    frame.insert(frame.end(), esc.begin(), esc.end());
    return frame;
}

Bytes BlockFrame(std::uint8_t kind, std::uint32_t address, std::span<const std::uint8_t> data) {
    return BlockFrame(BlockBody(kind, address, data));
}

std::optional<BlockFrameIn> ParseBlockBody(std::span<const std::uint8_t> body) {
    // Five bytes are needed before body[0] is read; the next test then asks for the whole header
    // of this kind plus the two check bytes.
    if (body.size() < 5) return std::nullopt;
    BlockFrameIn f;
    f.kind = body[0];
    const std::size_t lf = static_cast<std::size_t>(LengthFieldSize(f.kind));
    if (body.size() < 4 + lf + 2) return std::nullopt;
    f.address = body[1] | body[2] << 8 | body[3] << 16;
    std::size_t n = 0;
    for (std::size_t i = 0; i < lf; ++i) n |= static_cast<std::size_t>(body[4 + i]) << (8 * i);
    // The length must match exactly: a short body or trailing bytes give nullopt, unlike a bad
    // check.
    if (body.size() != 4 + lf + n + 2) return std::nullopt;
    f.data.assign(body.begin() + 4 + lf, body.begin() + 4 + lf + n);
    CheckPair c = BlockCheck(body.first(4 + lf + n));
    // A check mismatch still returns the frame, with checkOk false, leaving the answer to the
    // caller.
    f.checkOk = c.check1 == body[4 + lf + n] && c.check2 == body[5 + lf + n];
    return f;
}

bool NeedsEsc(std::uint8_t b) {
    return InSet(kEscSet, b);
}
Bytes EscEscape(std::span<const std::uint8_t> bytes) {
    return Escape(bytes, kEscRule);
}
Bytes EscUnescape(std::span<const std::uint8_t> bytes) {
    return Unescape(bytes, kEscRule);
}

std::uint8_t NegSum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    return static_cast<std::uint8_t>(-sum);
}

Bytes MemoryReply(std::uint8_t code, std::span<const std::uint8_t> payload, bool corruptCheck) {
    // The check is computed over the code and the unescaped payload.
    Bytes plain{code};
    plain.insert(plain.end(), payload.begin(), payload.end());
    std::uint8_t check = NegSum(plain);
    // corruptCheck flips bits of the check, so a reader computing it correctly finds a mismatch.
    if (corruptCheck) check = static_cast<std::uint8_t>(check ^ 0x5A);
    // The code byte goes out unescaped; the payload and the check are escaped apart, so a check of
    // 0x0D goes out as 0x1B 0xF2.
    Bytes out{kLf, code};
    Bytes esc = EscEscape(payload);
    out.insert(out.end(), esc.begin(), esc.end());
    Bytes escCheck = EscEscape(std::span<const std::uint8_t>(&check, 1));
    out.insert(out.end(), escCheck.begin(), escCheck.end());
    out.push_back(kCr);
    return out;
}

}  // namespace sim
