/*
 * Builds and checks CRC frames. Build lays out the head, its CRC characters, the data, the data's
 * CRC characters and a CR. ToRecord checks a received frame the same way and copies it into a
 * fixed capture record. Both compute each CRC with Crc16Modbus, over the eight head bytes or over
 * the data alone, and turn it into characters with CrcChars.
 */
#include "link/crc_frame.h"

#include <algorithm>

namespace crc_frame {
namespace {

constexpr std::uint16_t kPolynomial = 0xA001;  // 0x8005 reflected
constexpr std::uint8_t kSizeBase = 0x40;
constexpr std::uint8_t kFlagsBuilt = 0x40 | 0x10;
constexpr std::array<std::uint8_t, 5> kConstant = {'!', 'A', 'A', 'A', 'A'};
constexpr std::uint8_t kCr = 0x0D;

std::uint8_t CrcChar(std::uint8_t b) {
    // Example: 0x93 keeps 0x13, which is below 0x20, and goes out as 0x53. The top bit is lost, so
    // a check compares characters, not CRC values.
    b &= 0x7F;
    return b < 0x20 ? static_cast<std::uint8_t>(b + 0x40) : b;
}

}  // namespace

std::uint16_t Crc16Modbus(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ kPolynomial) : crc >> 1;
    }
    return crc;
}

std::array<std::uint8_t, 2> CrcChars(std::uint16_t crc) {
    return {CrcChar(static_cast<std::uint8_t>(crc >> 8)), CrcChar(static_cast<std::uint8_t>(crc))};
}

std::int64_t FrameLength(std::uint8_t sizeByte, std::uint8_t flags) {
    // Flag bit 0 becomes bit 6 of the code. Example: size byte 0x45 with bit 0 set gives code 69,
    // a frame of 69 bytes; code 2 gives 128 << 2 = 512 bytes.
    const int code = (flags & 1) << 6 | (sizeByte & 0x3F);
    if (code >= kLiteralCodeMin) return code;
    return std::int64_t{128} << code;
}

int Build(std::span<const std::uint8_t> data, std::span<std::uint8_t> out) {
    if (data.empty() || data.size() > static_cast<std::size_t>(kMaxBuiltData)) return -1;
    const int length = static_cast<int>(data.size()) + kOverhead;
    if (out.size() < static_cast<std::size_t>(length) + 1) return -1;
    out[0] = kStart;
    // Example: 10 data bytes make L = 22, size byte 0x56 and flag bit 0 clear. 100 bytes make L =
    // 112, size byte 0x70 and bit 0 set, since 112 needs seven bits.
    out[1] = static_cast<std::uint8_t>(kSizeBase + (length & 0x3F));
    out[2] = static_cast<std::uint8_t>(kFlagsBuilt | kFlagLast | ((length >> 6) & 1));
    std::copy(kConstant.begin(), kConstant.end(), out.begin() + 3);
    const auto head = CrcChars(Crc16Modbus(out.first(kHeadLength)));
    out[8] = head[0];
    out[9] = head[1];
    std::copy(data.begin(), data.end(), out.begin() + 10);
    const auto tail = CrcChars(Crc16Modbus(data));
    out[static_cast<std::size_t>(length - 2)] = tail[0];
    out[static_cast<std::size_t>(length - 1)] = tail[1];
    out[static_cast<std::size_t>(length)] = kCr;
    return length + 1;
}

bool ToRecord(std::span<const std::uint8_t> frame, std::span<std::uint8_t, kRecordSize> record) {
    if (frame.size() < static_cast<std::size_t>(kOverhead) || frame[0] != kStart) return false;
    if (FrameLength(frame[1], frame[2]) != static_cast<std::int64_t>(frame.size())) return false;
    const std::size_t dataLength = frame.size() - kOverhead;
    // Of the shifted lengths only code 0 passes: 128 bytes leave 116 data bytes, while 256 leave
    // 244.
    if (dataLength > static_cast<std::size_t>(kRecordDataMax)) return false;  // more than a record holds
    const auto head = CrcChars(Crc16Modbus(frame.first(kHeadLength)));
    if (frame[8] != head[0] || frame[9] != head[1]) return false;
    const auto data = frame.subspan(10, dataLength);
    const auto tail = CrcChars(Crc16Modbus(data));
    if (frame[frame.size() - 2] != tail[0] || frame[frame.size() - 1] != tail[1]) return false;
    std::fill(record.begin(), record.end(), std::uint8_t{0});
    record[0] = frame[2];
    record[1] = static_cast<std::uint8_t>(dataLength);
    std::copy(data.begin(), data.end(), record.begin() + 2);
    return true;
}

}  // namespace crc_frame
