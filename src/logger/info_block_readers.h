// Readers of the fixed-size reply blocks that a download asks of a logger besides its
// information block. Each answers the block read from the capture file (the link's own when
// the name is null), or no value when the capture does not hold the whole block.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class CLoggerLink;

using InfoBlock = std::optional<std::vector<std::uint8_t>>;

inline constexpr std::int32_t kTelephoneBlockSize = 256;
inline constexpr std::int32_t kLevelBlockSizePerChannel = 12;
inline constexpr std::int32_t kCommentBlockSize = 144;
inline constexpr std::int32_t kShortCommentSize = 16;
inline constexpr std::int32_t kQuarterHourBlockSize = 1344;
inline constexpr std::int32_t kAlarmTableBlockSize = 64;
inline constexpr std::int32_t kDifferentialBlockSize = 32;
inline constexpr std::int32_t kExceedanceBlockSize = 128;
inline constexpr std::int32_t kMinMaxBlockSize = 256;
inline constexpr std::int32_t kOccurrenceBlockSize = 80;
inline constexpr std::int32_t kHourlyProfileSizePerChannel = 672;
// The most channels a block can be asked for (a logger has at most a few).
inline constexpr int kMaxBlockChannels = 255;

// Blocks that a binary-protocol logger (by its type and setup block) sends as an exact
// address range and any other logger as Intel HEX records ending with the end record.
InfoBlock ReadTelephoneBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                             const char* fileName = nullptr);
// The size of a type's level block: 12 bytes a channel; types 13, 67, 68, 69 and 72 always
// send four channels. -1 for a channel count no block has.
std::int32_t LevelBlockSize(int typeCode, int channelCount);
// 12 bytes a channel; types 13, 67, 68, 69 and 72 always send four channels.
InfoBlock ReadLevelBlock(CLoggerLink& link, int typeCode, int channelCount,
                         std::span<const std::uint8_t> setupBlock, const char* fileName = nullptr);
// The short and the long comment; a logger that answers records of the short comment only
// gives a block whose long comment is empty.
InfoBlock ReadCommentBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                           const char* fileName = nullptr);
InfoBlock ReadAlarmTableBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                              const char* fileName = nullptr);
InfoBlock ReadDifferentialBlock(CLoggerLink& link, const char* fileName = nullptr);
InfoBlock ReadExceedanceBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                              const char* fileName = nullptr);
InfoBlock ReadMinMaxBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                          const char* fileName = nullptr);
InfoBlock ReadOccurrenceBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                              const char* fileName = nullptr);
