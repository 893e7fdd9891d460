/*
 * Answers a read command sent in CRC-checked frames. Serve is entered with the start byte already
 * taken: it reads the length code and the rest of the frame, checks the head and command
 * checksums, and sends the data of the command byte's read as frames of at most kFrameData bytes.
 * Frame and PutCrc build the same layout that Serve checks.
 */
#include "crc_responder.h"

#include <algorithm>

#include "frame_writer.h"

namespace sim {
namespace {

constexpr std::uint8_t kStart = 0x01;
// Start byte, two length chars, five fixed chars, two head check chars and two data check chars:
// 1+2+5+2+2.
constexpr std::size_t kOverhead = 12;
constexpr std::size_t kHead = 8;
// Largest length the code holds: six bits in the first char plus one in the second.
constexpr std::size_t kLongestFrame = 127;

void PutCrc(Bytes& out, std::uint16_t crc) {
    // Each CRC byte is cut to 7 bits and raised by 0x40 when below 0x20, so both chars are
    // printable: 0x1234 gives 'R' then '4'.
    for (std::uint8_t b : {static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)}) {
        b &= 0x7F;
        out.push_back(b < 0x20 ? static_cast<std::uint8_t>(b + 0x40) : b);
    }
}

bool CrcMatches(std::span<const std::uint8_t> bytes, std::uint8_t hi, std::uint8_t lo) {
    Bytes chars;
    PutCrc(chars, CrcResponder::Crc(bytes));
    return chars[0] == hi && chars[1] == lo;
}

}  // namespace

std::uint16_t CrcResponder::Crc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // Reflected CRC-16 with polynomial 0xA001, starting at 0xFFFF, with no final inversion.
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

Bytes CrcResponder::Frame(std::span<const std::uint8_t> data, bool last, bool spoil) {
    // Five data bytes give 17, coded as 0x51 and 0x50 (0x70 if last); 112 gives 0x70 and 0x51.
    const std::size_t length = data.size() + kOverhead;
    Bytes f{kStart,
            static_cast<std::uint8_t>(0x40 + (length & 0x3F)),
            static_cast<std::uint8_t>(0x50 | (last ? 0x20 : 0) | ((length >> 6) & 1)),
            '!',
            'A',
            'A',
            'A',
            'A'};
    PutCrc(f, Crc(f));
    f.insert(f.end(), data.begin(), data.end());
    PutCrc(f, Crc(data));
    // Swaps the last data check char, so the reader's check on that frame fails.
    if (spoil) f.back() = f.back() == 'Z' ? 'Y' : 'Z';
    return f;
}

void CrcResponder::Serve(LoggerImage& img) {
    Bytes frame{kStart};
    std::uint8_t b = 0;
    // The size code: only the literal lengths a command can have.
    while (frame.size() < 3) {
        if (!port_.Read(b, byteTimeoutMs_)) return;
        frame.push_back(b);
    }
    const std::size_t length = ((frame[2] & 1u) << 6) | (frame[1] & 0x3Fu);
    // A frame must carry at least one command byte.
    if (length <= kOverhead || length > kLongestFrame) return;
    while (frame.size() < length + 1) {  // the frame and its CR
        if (!port_.Read(b, byteTimeoutMs_)) return;
        frame.push_back(b);
    }
    const std::span<const std::uint8_t> whole(frame.data(), length);
    // The head check covers the first eight bytes; the command lies between it and the last two
    // chars.
    if (!CrcMatches(whole.first(kHead), whole[8], whole[9])) return;
    const auto command = whole.subspan(10, length - kOverhead);
    if (!CrcMatches(command, whole[length - 2], whole[length - 1])) return;
    if (faults_.Fire(Fault::Silence)) return;
    const Bytes data = img.AsciiRead(static_cast<char>(command[0]), 0);
    if (data.empty()) return;
    FrameWriter out(port_, faults_);
    std::size_t at = 0;
    // Frames go out back to back with no acknowledgement, each drawing its own BadCheck.
    do {
        const std::size_t n = std::min(kFrameData, data.size() - at);
        const bool last = at + n >= data.size();
        const Bytes f = Frame(std::span(data).subspan(at, n), last, faults_.Fire(Fault::BadCheck));
        out.Send(f);
        at += n;
    } while (at < data.size());
}

}  // namespace sim
