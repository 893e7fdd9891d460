// What identification knows without the line: the (type, baud rate) candidates tried in turn
// on each kind of link, and the rules that refine a candidate's type from what the logger sent
// back (its information block, its record count, its memory identity).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

inline constexpr std::uint8_t kUnknownLoggerType = 255;

struct ProbeCandidate {
    std::uint8_t type;
    std::int32_t baud;  // the port's speed for this candidate (on the cable only)
};

// The candidates for a link kind; on the cable the first list comes after the wake-up, the
// second once a logger answered it. `portBaud` is the port's speed on the modem links.
std::span<const ProbeCandidate> ProbeCandidates(std::uint8_t linkKind, bool secondList,
                                                std::int32_t portBaud);

// The type an information block names by its type byte and variant marks; none when the
// block's type byte names no type (the candidate's type then stays).
std::optional<std::uint8_t> TypeFromInfoBlock(std::span<const std::uint8_t> block);

// Type 1 candidates at 1200 or 19200 baud: the 74 bytes of a type 4 or 5 logger carry the
// record count 4096 at offset 64; bit 6 of byte 71 marks type 4.
std::optional<std::uint8_t> TypeFromEarlyBlock(std::span<const std::uint8_t> block);

// Type 14 candidates: the 6-byte memory identity 0x8A, variant 5 (type 14) or 6 (type 15).
std::optional<std::uint8_t> TypeFromMemoryIdentity(std::span<const std::uint8_t> identity);

// Type 56 candidates whose block is the 384-byte form: 10, 62 or 61.
std::uint8_t TypeFromShortBlock(std::span<const std::uint8_t> block);
