// CRC frames: the command wrapped in a frame, the frames of the reply read until the last
// one, and the good ones stored as 130-byte records.
#include <array>

#include "link/crc_frame.h"
#include "link/logger_link.h"

namespace {

constexpr int kCrcBufferLimit = 16384;  // a buffer this full without a whole frame is emptied
// The longest frame a capture record can take (128 data bytes).
constexpr std::int64_t kLongestStoredFrame = crc_frame::kRecordDataMax + crc_frame::kOverhead;

}  // namespace

int CLoggerLink::BuildCrcFrame(const char* command, std::int32_t length) {
    std::array<std::uint8_t, kSendBufferSize> framed{};
    const int n = crc_frame::Build(std::span(reinterpret_cast<const std::uint8_t*>(command ? command : ""),
                                             command ? static_cast<std::size_t>(std::max(length, 0)) : 0u),
                                   framed);
    if (n < 0) return -1;
    SetCommand(framed.data(), n);
    return n;
}

void CLoggerLink::Crc16(const std::uint8_t* bytes, std::int32_t length, std::uint8_t out[2]) {
    const auto chars = crc_frame::CrcChars(
        crc_frame::Crc16Modbus(std::span(bytes, bytes ? static_cast<std::size_t>(std::max(length, 0)) : 0u)));
    out[0] = chars[0];
    out[1] = chars[1];
}

void CLoggerLink::ReadCrcFrames() {
    bool got = false;
    const std::int64_t since = ReadStart();
    for (int from = rx_.Fill(); KeepReading(since) && ReadChunk(false, false) > 0; from = rx_.Fill()) {
        got = true;
        if (!CaptureWrite(raw_, rx_.Data() + from, static_cast<std::size_t>(rx_.Fill() - from))) return;
    }
    if (got) ticksSinceProgress_ = 0;
    bool last = false;
    while (!last && rx_.SkipTo(crc_frame::kStart)) {
        if (rx_.Fill() < 3) break;
        const std::int64_t length = crc_frame::FrameLength(rx_[1], rx_[2]);
        if (length > kLongestStoredFrame) {
            rx_.Consume(1);  // announces more than a record holds: not a frame to wait for
            continue;
        }
        if (rx_.Fill() < length) break;
        StepBar(LINK_COLOUR_RECEIVED);
        last = (rx_[2] & crc_frame::kFlagLast) != 0;
        rx_.Consume(static_cast<int>(length));
    }
    if (rx_.Fill() >= kCrcBufferLimit) rx_.Clear();
    if (!last) return;
    NextState();
    ParseCrcFrames();
}

void CLoggerLink::ParseCrcFrames() {
    std::vector<std::uint8_t> all;
    if (!ReadWholeRaw(all)) return;
    std::array<std::uint8_t, crc_frame::kRecordSize> record{};
    std::size_t pos = 0;
    while (pos + 3 <= all.size()) {
        if (all[pos] != crc_frame::kStart) {
            ++pos;
            continue;
        }
        const std::int64_t length = crc_frame::FrameLength(all[pos + 1], all[pos + 2]);
        if (length > kLongestStoredFrame) {
            ++pos;
            continue;
        }
        if (pos + static_cast<std::size_t>(length) > all.size()) break;
        const std::span<const std::uint8_t> frame(all.data() + pos, static_cast<std::size_t>(length));
        if (!crc_frame::ToRecord(frame, record)) {
            ++pos;  // a bad frame is dropped; the next start byte may begin a good one
            continue;
        }
        if (!CaptureWrite(decoded_, record.data(), record.size())) return;
        pos += static_cast<std::size_t>(length);
    }
}

bool CLoggerLink::ReadWholeRaw(std::vector<std::uint8_t>& all) {
    all.clear();
    if (!raw_.Flush()) {
        CaptureFailed();
        return false;
    }
    if (raw_.Seek(0, SEEK_SET)) {
        std::uint8_t buf[4096];
        std::size_t n;
        while ((n = raw_.Read(buf, sizeof buf)) > 0) all.insert(all.end(), buf, buf + n);
    }
    raw_.Seek(0, SEEK_END);
    return true;
}
