// Byte-level encodings the simulated logger speaks, written from the logger's side: Intel HEX
// text records, the SYN-framed binary blocks with their two check bytes and DLE escaping, and
// the LF/ESC escaped memory frames. Pure functions, so the e2e tests can check them alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// ---- Intel HEX text ----
// The byte of the hex pair at pos, or -1 when the two characters are no hex pair.
int HexByte(std::string_view s, std::size_t pos);
// One data record ":LLAAAA00DD..CC" (upper-case hex, no line end).
std::string HexRecord(std::uint16_t address, std::span<const std::uint8_t> data, std::uint8_t type = 0);
inline constexpr const char* kHexEndRecord = ":00000001FF";

struct HexLine {
    std::uint8_t type = 0;
    std::uint16_t address = 0;
    Bytes data;
};
// Parses one record text (from ':' to its checksum pair); nullopt when it is malformed or its
// byte sum is not 0.
std::optional<HexLine> ParseHexRecord(std::string_view text);

// ---- binary block frames ----
inline constexpr std::uint8_t kSyn = 0x16;
inline constexpr std::uint8_t kDle = 0x10;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;

struct CheckPair {
    std::uint8_t check1 = 0;
    std::uint8_t check2 = 0;
};
// sum = byte sum, total = sum of the running sums (both mod 256); check1 = -(sum + total),
// check2 = total.
CheckPair BlockCheck(std::span<const std::uint8_t> bytes);
bool NeedsDle(std::uint8_t b);
// DLE escaping of every 0x04, 0x0D, 0x10, 0x16 (the byte goes out as DLE, byte + 0x20).
Bytes DleEscape(std::span<const std::uint8_t> bytes);

// Size of the length field for a frame kind: 2 for 64, 3 for 128, else 1.
int LengthFieldSize(std::uint8_t kind);
// The unescaped frame body: kind, 24-bit address, length field, data, check1, check2.
Bytes BlockBody(std::uint8_t kind, std::uint32_t address, std::span<const std::uint8_t> data);
// SYN + escaped body (no EOT CR: the logger does not end its blocks with them).
Bytes BlockFrame(std::span<const std::uint8_t> body);
Bytes BlockFrame(std::uint8_t kind, std::uint32_t address, std::span<const std::uint8_t> data);

struct BlockFrameIn {
    std::uint8_t kind = 0;
    std::uint32_t address = 0;
    Bytes data;
    bool checkOk = false;
};
// Decodes an unescaped body (kind .. check2). nullopt when the lengths do not add up.
std::optional<BlockFrameIn> ParseBlockBody(std::span<const std::uint8_t> body);
// Removes DLE escapes (a trailing lone DLE is dropped).
Bytes DleUnescape(std::span<const std::uint8_t> bytes);

// ---- escaped memory frames ----
inline constexpr std::uint8_t kLf = 0x0A;
inline constexpr std::uint8_t kEsc = 0x1B;
bool NeedsEsc(std::uint8_t b);
Bytes EscEscape(std::span<const std::uint8_t> bytes);
Bytes EscUnescape(std::span<const std::uint8_t> bytes);
// -(sum of bytes) mod 256.
std::uint8_t NegSum(std::span<const std::uint8_t> bytes);
// LF, code, escaped payload, escaped check, CR.
Bytes MemoryReply(std::uint8_t code, std::span<const std::uint8_t> payload, bool corruptCheck = false);

}  // namespace sim
