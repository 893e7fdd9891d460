// CRC frames: 0x01, a size code, flags, five constant bytes, the CRC of the head as two
// characters, the data, the CRC of the data as two characters, CR. The CRC is CRC-16/MODBUS;
// each of its bytes is sent as 7 bits, moved up by 0x40 when it would be a control character.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace crc_frame {

inline constexpr std::uint8_t kStart = 0x01;
inline constexpr int kHeadLength = 8;       // start, size, flags, "!AAAA"
inline constexpr int kOverhead = 12;        // head, its CRC, the data's CRC
inline constexpr int kLiteralCodeMin = 13;  // size codes from here on are the frame length
inline constexpr int kLiteralCodeMax = 127;
inline constexpr int kMaxBuiltData = kLiteralCodeMax - kOverhead;  // 115
inline constexpr std::uint8_t kFlagLast = 0x20;
inline constexpr int kRecordSize = 130;  // flag byte, data length, 128 data bytes
inline constexpr int kRecordDataMax = kRecordSize - 2;

std::uint16_t Crc16Modbus(std::span<const std::uint8_t> bytes);
// The two characters that carry a CRC value.
std::array<std::uint8_t, 2> CrcChars(std::uint16_t crc);
// The frame length L (start byte to the second data CRC character) that bytes 1 and 2 announce.
std::int64_t FrameLength(std::uint8_t sizeByte, std::uint8_t flags);
// Builds the frame of `data` (last-frame flag set) followed by CR into `out`; the number of
// bytes written (L + 1), or -1 when the data cannot be framed in the literal form (empty or
// longer than 115 bytes) or `out` is too small.
int Build(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);
// Checks a whole frame of L bytes: both CRCs match and the data fit a capture record. Fills
// the 130-byte record (flag byte, data length, data).
bool ToRecord(std::span<const std::uint8_t> frame, std::span<std::uint8_t, kRecordSize> record);

}  // namespace crc_frame
