#include "memory_responder.h"

#include "frame_writer.h"
#include "platform/le_bytes.h"

namespace sim {
namespace {

constexpr std::uint8_t kRead = 0x22;
constexpr std::uint8_t kWrite = 0x23;
constexpr std::uint8_t kIdentity = 0x20;
constexpr std::uint8_t kStatusOk = 0x00;
constexpr std::uint8_t kStatusRefused = 0x01;

}  // namespace

Bytes MemoryResponder::WriteReply(MemoryWriteReply form, bool taken, std::span<const std::uint8_t> request) {
    const std::uint8_t status = taken ? kStatusOk : kStatusRefused;
    switch (form) {
        case MemoryWriteReply::kEmpty: return {};
        case MemoryWriteReply::kReadForm: {
            // The status, then the address behind the data, as a read's reply ends.
            Bytes payload{status, 0, 0, 0, 0};
            if (request.size() >= 8) {
                const std::uint32_t end = vt::le::U32(request, 1) + vt::le::U16(request, 5);
                vt::le::PutU32(payload, 1, end);
            }
            return payload;
        }
        case MemoryWriteReply::kStatusByte: break;
    }
    return {status};
}

Bytes MemoryResponder::Answer(LoggerImage& img, std::span<const std::uint8_t> request, int firmwareVariant,
                              MemoryWriteReply writeReply) {
    if (request.size() < 2 || NegSum(request) != 0) return {};
    const std::uint8_t cmd = request[0];
    std::span<const std::uint8_t> fields = request.subspan(1, request.size() - 2);
    switch (cmd) {
        case kIdentity: {
            // Product 138, variant 5 (type 14) or 6 (type 15) unless another is asked for,
            // firmware 2.1.
            const int variant = firmwareVariant >= 0 ? firmwareVariant : img.Type() == 15 ? 6 : 5;
            return {0x8A, static_cast<std::uint8_t>(variant), 0x00, 0x02, 0x01, 0x00};
        }
        case kRead: {
            if (fields.size() != 6) return {};
            const std::uint32_t address = vt::le::U32(fields, 0);
            const std::size_t count = vt::le::U16(fields, 4);
            Bytes data;
            if (count > kMaxRead || !img.ReadMemory(address, count, data)) return {kStatusRefused};
            // One leading status byte, the data, then the address that follows them.
            Bytes payload{kStatusOk};
            payload.insert(payload.end(), data.begin(), data.end());
            payload.resize(payload.size() + 4);
            vt::le::PutU32(payload, payload.size() - 4, address + static_cast<std::uint32_t>(count));
            return payload;
        }
        case kWrite: {
            if (fields.size() < 6) return {};
            const std::uint32_t address = vt::le::U32(fields, 0);
            const std::size_t count = vt::le::U16(fields, 4);
            if (fields.size() != 6 + count) return WriteReply(writeReply, false, request);
            return WriteReply(writeReply, img.WriteMemory(address, fields.subspan(6)), request);
        }
        default: return {kStatusOk};
    }
}

void MemoryResponder::Serve(LoggerImage& img, WriteAck& acks) {
    Bytes raw;
    for (;;) {
        std::uint8_t b = 0;
        if (!port_.Read(b, byteTimeoutMs_)) return;
        if (b == kLf && raw.empty()) continue;  // the rest of the wake-up line feeds
        if (b == kCr) break;
        raw.push_back(b);
        if (raw.size() > 2000) return;
    }
    const Bytes request = EscUnescape(raw);
    if (!img.SpeaksMemory() || faults_.Fire(Fault::Silence)) return;
    const bool write = request.size() >= 2 && NegSum(request) == 0 && request[0] == kWrite;
    // A write lost on the line is neither answered nor taken.
    if (write && faults_.Fire(Fault::LostWrite)) return;
    // A refused write is answered with the other status and changes nothing.
    const Bytes payload = write && faults_.Fire(Fault::RefuseWrite)
                              ? WriteReply(writeReply_, false, request)
                              : Answer(img, request, firmwareVariant_, writeReply_);
    // An empty payload is no answer, except the reply of a whole write in the empty form.
    constexpr std::size_t kWriteHead = 8;  // command, address, count, check byte
    const bool emptyReply = write && writeReply_ == MemoryWriteReply::kEmpty && request.size() >= kWriteHead;
    if (payload.empty() && !emptyReply) return;
    if (faults_.Fire(Fault::MissingBlock)) return;
    const Bytes reply =
        MemoryReply(static_cast<std::uint8_t>(request[0] + 0x80), payload, faults_.Fire(Fault::BadCheck));
    const bool repeat = faults_.Fire(Fault::RepeatRecord);
    FrameWriter out(port_, faults_);
    const auto send = [&out, repeat](std::span<const std::uint8_t> frame) {
        out.Send(frame, kEsc);
        if (repeat) out.Send(frame, kEsc);
    };
    if (write)
        acks.Send(port_, reply, send);
    else
        send(reply);
}

}  // namespace sim
