// The commands of the loggers' command sets, built as pure data: the bytes that go on the wire
// and the request that runs them (reply kind, acknowledgements, time-out, pacing, progress).
// Two ASCII sets whose replies are Intel HEX records ("10" and "20", with the "40", "50" and
// plain variants of single types) and the binary block set with its per-type variants.
//
// Images passed here are the logger's information block; offsets are those of the block.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/link_request.h"

// What an encoder needs of the connection: the line and its reply time-outs.
struct EncoderContext {
    std::uint8_t linkKind = 1;
    std::int32_t secondTimeout = 5;
    std::int32_t thirdTimeout = 10;
    bool identifying = false;
};

// A command ready to start. The request's command and reply pointers are set by Request(),
// into this object, which must outlive the start of the request (the link copies both).
struct LoggerCommand {
    std::vector<std::uint8_t> bytes;
    LinkReplySpec reply{};
    LinkRequest request{};

    LinkRequest Request() const;
};

// Link kinds (the exchange dialog's choice from the session's connection type).
inline constexpr std::uint8_t kLinkModem = 0;
inline constexpr std::uint8_t kLinkDirect = 1;
inline constexpr std::uint8_t kLinkPad = 8;
inline constexpr std::uint8_t kLinkModemSlow = 17;

// Variants of the ASCII "10" set that change the record header and acknowledgements.
inline constexpr int kAscii10Standard = 1;

// ASCII encoders. Each answers nothing for a letter outside its set or a digit that would not
// be a printable character. `data` is what a "Z" write sends as Intel HEX records.
std::optional<LoggerCommand> EncodeAsciiCommand10(char letter, int digit, std::span<const std::uint8_t> data,
                                                  int variant, const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeAsciiCommand20(char letter, int digit, std::span<const std::uint8_t> data,
                                                  const EncoderContext& ctx);
// The "50", "40" and plain "10" sets carry only the information block ("h" or "H"); the first
// record address comes from the image.
std::optional<LoggerCommand> EncodeAsciiCommand50(char letter, std::span<const std::uint8_t> image,
                                                  std::int32_t preDelayMs, const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeAsciiCommand40(char letter, std::span<const std::uint8_t> image,
                                                  std::int32_t preDelayMs, const EncoderContext& ctx);
std::optional<LoggerCommand> EncodePlainCommand10(char letter, std::span<const std::uint8_t> image,
                                                  const EncoderContext& ctx);

// Binary encoders. `data` is the channel mask of "P" (its first byte) or what "W" sends after
// the logger's "W".
std::optional<LoggerCommand> EncodeBinaryCommand(char letter, std::span<const std::uint8_t> data,
                                                 std::uint8_t param, std::int32_t byteDelayMs,
                                                 const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeBinaryCommand71(char letter, const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeBinaryCommand75(char letter, int type, const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeBinaryCommand58(char letter, const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeBinaryCommand81(char letter, const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeBinaryCommand10(char letter, std::span<const std::uint8_t> image,
                                                   const EncoderContext& ctx);

// The escaped command frame: "....TOLBSC", SYN, kind 2, address 0, length, `data` and the two
// check bytes (everything after SYN DLE-escaped), EOT, CR.
std::vector<std::uint8_t> BinaryCommandFrame(std::span<const std::uint8_t> data);
