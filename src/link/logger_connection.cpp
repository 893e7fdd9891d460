/*
 * Runs one logger connection on top of CLoggerLink: it picks reply time-outs by link kind, builds
 * modem AT commands, dial strings and PAD calls, and sends memory reads and writes as escaped,
 * checksummed frames. A memory transfer keeps its state in members: SendMemoryCommand resets it
 * and sends the first part, and each later SendNextMemoryPart builds the next read part from the
 * address and remaining length left by the one before. Every part starts as a continued request
 * with a REPLY_MEMORY reply spec.
 */
#include "link/logger_connection.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "link/dial_text.h"

using namespace link_bytes;

namespace {

struct TimeoutRow {
    std::uint8_t linkKind;
    bool identifying;
    std::int32_t first, second, third, at;
};

// Reply time-outs by link kind; the last row stands for every other case.
constexpr std::array<TimeoutRow, 5> kTimeouts = {{
    {8, false, 10, 10, 10, 8},
    {17, false, 40, 40, 40, 8},
    {1, true, 2, 2, 10, 8},
    {0, false, 5, 5, 10, 8},
    {1, false, 5, 5, 10, 8},
}};

constexpr std::uint8_t kDirectCable = 1;
// The direct cable gets a tick limit of a day in seconds; every other kind gets an hour.
constexpr int kDirectCableTickLimitSeconds = 86400;
constexpr int kTickLimitSeconds = 3600;
// Post-delay after a dial asked to settle.
constexpr std::int32_t kSettleMs = 4000;
constexpr std::int32_t kMemoryFirstByteDelayMs = 50;
// The first memory part paces its first four bytes at 50 ms.
constexpr std::int32_t kMemoryPacedBytes = 4;

void PutEscaped(std::vector<std::uint8_t>& out, std::uint8_t b) {
    // LF, CR and ESC become ESC and the complemented byte (CR 0x0D goes out as ESC 0xF2), so the
    // frame's leading LFs and closing CR never appear inside it.
    if (b == kLf || b == kCr || b == kEsc) {
        out.push_back(kEsc);
        out.push_back(static_cast<std::uint8_t>(~b));
    } else {
        out.push_back(b);
    }
}

}  // namespace

CLoggerConnection::CLoggerConnection(std::uint8_t linkKind, ILinkHost& host,
                                     std::unique_ptr<vt::ISerialPort> port, vt::IClock* clock,
                                     vt::ISleeper* sleeper)
    : CLoggerLink(linkKind == kDirectCable ? kDirectCableTickLimitSeconds : kTickLimitSeconds, host,
                  std::move(port), clock, sleeper),
      linkKind_(linkKind) {
    UpdateTimeouts();
}

void CLoggerConnection::UpdateTimeouts() {
    // The identifying rows apply only to the direct cable; every other kind is looked up as not
    // identifying.
    const bool ident = identifying_ && linkKind_ == kDirectCable;
    for (const TimeoutRow& row : kTimeouts) {
        if (row.linkKind == linkKind_ && row.identifying == ident) {
            firstTimeout_ = row.first;
            secondTimeout_ = row.second;
            thirdTimeout_ = row.third;
            atTimeout_ = row.at;
            waitTimeoutSeconds_ = secondTimeout_;
            return;
        }
    }
    // No row matched: the values of the last row are used.
    const TimeoutRow& other = kTimeouts.back();
    firstTimeout_ = other.first;
    secondTimeout_ = other.second;
    thirdTimeout_ = other.third;
    atTimeout_ = other.at;
    waitTimeoutSeconds_ = secondTimeout_;
}

int CLoggerConnection::ModemCommand(const char* text, std::int32_t timeoutSeconds, std::int32_t postDelayMs) {
    return StartModemCommand(text, static_cast<std::int32_t>(std::strlen(text)), timeoutSeconds, postDelayMs);
}

int CLoggerConnection::SendModemReset() {
    return ModemCommand("ATZ", atTimeout_);
}

int CLoggerConnection::SetModemAnswerMode(bool answer) {
    return ModemCommand(answer ? "ATE0V0S0=1" : "ATE0V0S0=0", atTimeout_);
}

int CLoggerConnection::SetModemCarrierWait(std::int32_t seconds) {
    char text[64];
    // The carrier wait is written in decimal into S7.
    std::snprintf(text, sizeof text, "ATS0=0S7=%dV0E0Q0X0", static_cast<int>(seconds));
    return ModemCommand(text, atTimeout_);
}

int CLoggerConnection::SendAtCommand(const char* text) {
    std::string command = "AT";
    // A null text sends a bare "AT".
    if (text) command += text;
    return ModemCommand(command.c_str(), atTimeout_);
}

int CLoggerConnection::SendHangUp() {
    return ModemCommand("ATH0", atTimeout_);
}

int CLoggerConnection::DialNumber(const char* number, const char* prefix, bool pulse, bool usePrefix,
                                  std::int32_t dialTime, std::int32_t carrierWaitSeconds, bool settle) {
    // The dial time is stored even when the number is refused below.
    dialTime_ = dialTime;
    std::string_view num = number ? number : "";
    const std::string_view pre = prefix ? prefix : "";
    // Refused with -1 before anything is sent if either text holds a non-dial character.
    if (!IsDialText(num) || !IsDialText(pre)) return -1;
    std::string command = pulse ? "ATDP" : "ATDT";
    const bool startsWithPrefix = !pre.empty() && num.substr(0, pre.size()) == pre;
    // With usePrefix the prefix is added unless the number already has it; without it a present
    // prefix is stripped: number "0123", prefix "0" gives "ATDT123".
    if (usePrefix) {
        if (!startsWithPrefix) command += pre;
    } else if (startsWithPrefix) {
        num.remove_prefix(pre.size());
    }
    command += num;
    // The reply time-out is the carrier wait plus 10 seconds.
    return ModemCommand(command.c_str(), carrierWaitSeconds + 10, settle ? kSettleMs : 0);
}

int CLoggerConnection::SendEscapeSequence(bool noGaps) {
    // Always reports 0; the sequence is only started here.
    StartEscapeSequence(noGaps);
    return 0;
}

int CLoggerConnection::SendPadCall(const char* address, std::int32_t timeoutSeconds) {
    const std::string_view text = address ? address : "";
    // The address goes into the call request as it stands: only dial characters may.
    if (text.empty() || !IsDialText(text)) return -1;
    return StartPadCommand(text.data(), static_cast<std::int32_t>(text.size()), timeoutSeconds, 0, true);
}

int CLoggerConnection::SendPadEscape() {
    static constexpr char kRecall[] = {static_cast<char>(kDle)};
    // A single DLE byte with the PAD escape time-out; unlike the call and clear, the last argument
    // is false.
    return StartPadCommand(kRecall, 1, kPadEscapeTimeout, 0, false);
}

int CLoggerConnection::SendPadClear() {
    return StartPadCommand("CLR", 3, atTimeout_, 0, true);
}

int CLoggerConnection::SendMemoryCommand(std::uint8_t command, const std::uint8_t* data,
                                         std::int32_t dataLength, std::uint32_t address, std::int32_t length,
                                         std::int32_t preDelayMs) {
    stopAsked_ = false;  // a new transfer: only a cancel asked from now on stops its parts
    memCommand_ = command;
    memAddress_ = address;
    memRemaining_ = length;
    partLength_ = 0;
    partsSent_ = 0;
    // A null pointer or a non-positive length clears the data.
    if (data && dataLength > 0) {
        memData_.assign(data, data + dataLength);
    } else {
        memData_.clear();
    }
    return SendNextMemoryPart(preDelayMs);
}

int CLoggerConnection::SendNextMemoryPart(std::int32_t preDelayMs) {
    // Four unescaped LFs start the frame; they do not enter the checksum.
    frame_.assign(4, kLf);
    std::uint8_t sum = 0;
    // The raw byte enters the sum before it is escaped.
    auto field = [&](std::uint8_t b) {
        sum = static_cast<std::uint8_t>(sum + b);
        PutEscaped(frame_, b);
    };
    // Low byte first; field32 sends the low half first, so values travel little-endian.
    auto field16 = [&](std::uint32_t v) {
        field(static_cast<std::uint8_t>(v));
        field(static_cast<std::uint8_t>(v >> 8));
    };
    auto field32 = [&](std::uint32_t v) {
        field16(v);
        field16(v >> 16);
    };
    field(memCommand_);
    const bool first = partsSent_ == 0;
    std::int32_t extraUnits = 0;
    std::int32_t timeout = secondTimeout_;
    const auto dataLength = static_cast<std::uint32_t>(memData_.size());
    switch (memCommand_) {
        case kMemRead:
            // A later read part moves past the previous part's length and drops the pre-delay.
            if (!first) {
                memAddress_ += static_cast<std::uint32_t>(partLength_);
                memRemaining_ -= partLength_;
                preDelayMs = 0;
            } else {
                // Past the most the parts can carry, two parts would have to ask for the same length.
                if (memRemaining_ > kMemoryReadMax) return -1;
                // Progress units for the parts after the first.
                extraUnits = memRemaining_ / kMemoryPartMax - 1;
            }
            // Nothing left to read: 0 reports the transfer done without a request.
            if (memRemaining_ <= 0) return 0;
            partLength_ = MemoryReadPartLength(partsSent_, memRemaining_);
            field32(memAddress_);
            field16(static_cast<std::uint32_t>(partLength_));
            break;
        case kMemWrite:
            // Writes and other commands go out as one part; a second call returns 0.
            if (!first) return 0;
            // Writes get twice the second time-out.
            timeout *= 2;
            field32(memAddress_);
            field16(dataLength);
            for (std::uint8_t b : memData_) field(b);
            break;
        case kMemWriteNoAddress:
            if (!first) return 0;
            field16(dataLength);
            for (std::uint8_t b : memData_) field(b);
            break;
        // Other commands carry only their command byte and the checksum.
        default:
            if (!first) return 0;
            break;
    }
    // The negated sum makes fields plus checksum 0 modulo 256: fields summing to 0x37 give 0xC9.
    PutEscaped(frame_, static_cast<std::uint8_t>(-sum));
    frame_.push_back(kCr);
    // A frame too large is refused with -1 before the part count grows and before any request
    // starts.
    if (frame_.size() > static_cast<std::size_t>(kMemoryFrameBufferSize)) return -1;
    ++partsSent_;

    LinkReplySpec spec;
    spec.kind = REPLY_MEMORY;
    spec.data = memData_.empty() ? nullptr : memData_.data();
    spec.dataLength = static_cast<std::int32_t>(memData_.size());
    spec.extraByte = memCommand_;
    // A read part is answered by exactly its length of data: the reply reader drops a frame of
    // another length as the reply to another part.
    if (memCommand_ == kMemRead) spec.expectedTotal = partLength_;
    LinkRequest r;
    r.command = reinterpret_cast<const char*>(frame_.data());
    r.commandLength = static_cast<std::int32_t>(frame_.size());
    r.ackMode = 1;
    r.ackModeB = 1;
    r.reply = &spec;
    r.timeoutSeconds = timeout;
    // Only the first part sets the progress total; later parts pass -1.
    r.progressUnits = first ? static_cast<std::int32_t>(frame_.size()) + extraUnits : -1;
    r.byteDelayMs = first ? kMemoryFirstByteDelayMs : 0;
    r.preDelayMs = preDelayMs;
    r.delaySwitchCount = kMemoryPacedBytes;
    r.laterByteDelayMs = 0;
    r.continued = true;
    // Parts after the first keep the capture files of the ones before.
    r.keepCaptureFiles = !first;
    StartRequest(r);
    // 1 reports that a part was started.
    return 1;
}

int CLoggerConnection::RequestStatusArea(std::uint8_t type) {
    // A type that is not a memory type does nothing; every outcome reports 0, including the
    // transfer's own result.
    if (!IsMemoryType(type)) return 0;
    SendMemoryCommand(kMemRead, nullptr, 0, LOGGER_STATUS_AREA_ADDR, 1662, 0);
    return 0;
}

int CLoggerConnection::RequestSetupArea(std::uint8_t type) {
    if (!IsMemoryType(type)) return 0;
    SendMemoryCommand(kMemRead, nullptr, 0, LOGGER_SETUP_AREA_ADDR, 2048, 0);
    return 0;
}

// The unnamed int argument is ignored.
int CLoggerConnection::RequestRunState(std::uint8_t type, int, std::int32_t preDelayMs) {
    if (!IsMemoryType(type)) return 0;
    SendMemoryCommand(kMemRead, nullptr, 0, LOGGER_RUN_STATE_ADDR, 234, preDelayMs);
    return 0;
}

int CLoggerConnection::RequestAlarmArea(std::uint8_t type, int, std::uint32_t address, std::int32_t length,
                                        std::int32_t preDelayMs) {
    if (!IsMemoryType(type)) return 0;
    SendMemoryCommand(kMemRead, nullptr, 0, address, length, preDelayMs);
    return 0;
}
