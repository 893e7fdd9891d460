// The requests the exchange sessions make by meaning (the telephone block, the profile of a
// channel, the information block), turned into the command of the logger's command set by its
// type. Each answers nothing when the type has no such request.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "link/logger_command.h"

enum class LoggerBlock : std::uint8_t {
    kTelephone,
    kLevel,
    kAlarmTable,
    kExceedance,
    kComment,
    kDifferential,
    kMinMax,
    kOccurrence,
    kProfile,
};

// A block read; `channel` (1-based) for the minimum and maximum, occurrences and profile.
std::optional<LoggerCommand> EncodeBlockRequest(LoggerBlock block, int type, int channel,
                                                std::span<const std::uint8_t> image,
                                                const EncoderContext& ctx);

// The information block. ctx.identifying tells whether the logger is being identified over
// the cable; `param` asks binary loggers for the long form. Types 14 and 15 are read through
// the memory protocol and answer nothing here.
std::optional<LoggerCommand> EncodeInfoRequest(int type, std::span<const std::uint8_t> image,
                                               std::int32_t preDelayMs, bool param,
                                               const EncoderContext& ctx);

// Uploads: a settings block as an ASCII "Z" write; the closing command after the last one;
// a binary "W" write whose data is a block-write frame.
std::optional<LoggerCommand> EncodeSettingsWrite(int type, std::span<const std::uint8_t> data,
                                                 const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeUploadEnd(int type, const EncoderContext& ctx);
std::optional<LoggerCommand> EncodeBlockWrite(std::span<const std::uint8_t> frame, const EncoderContext& ctx);

// Types whose ASCII commands are of the "20" set.
bool UsesAscii20(int type);
