// The connection's request operations: each request by meaning, encoded in the logger's
// command set and started; and identification, a chain of information-block requests to the
// candidates of the link until one answers.
#include <cstring>

#include "link/logger_connection.h"
#include "link/logger_identification.h"
#include "link/logger_requests.h"

namespace {

constexpr std::int32_t kWakeUpBaud = 9600;
constexpr std::int32_t kWakeUpSettleMs = 250;
constexpr char kWakeUpCommand[] = "AAAAAAAA";
constexpr std::uint8_t kWakeUpAnswer = 'A';
constexpr std::int32_t kWakeUpTimeout = 1;
constexpr std::int32_t kProbePreDelayMs = 1500;
constexpr std::int32_t kNextPartPreDelayMs = 1500;
// What the candidates' replies are read back as.
constexpr std::int32_t kEarlyBlockBytes = 74;
constexpr std::int32_t kMemoryIdentityBytes = 6;
constexpr std::int32_t kBinaryBlockBytes = 426;
constexpr std::int32_t kShortBinaryBlockBytes = 384;
constexpr std::uint8_t kHighestSecondListMiss = 3;  // type bytes that the second list passes over
constexpr std::int32_t kEarlyBauds[] = {1200, 19200};

}  // namespace

EncoderContext CLoggerConnection::Context(bool identifying) const {
    return {linkKind_, secondTimeout_, thirdTimeout_, identifying};
}

int CLoggerConnection::Start(const std::optional<LoggerCommand>& command) {
    if (!command) return -1;
    StartRequest(command->Request());
    return 0;
}

int CLoggerConnection::RequestBlock(LoggerBlock block, std::uint8_t type, int channel,
                                    std::span<const std::uint8_t> image) {
    return Start(EncodeBlockRequest(block, type, channel, image, Context(false)));
}

int CLoggerConnection::RequestInfoBlock(std::uint8_t type, std::span<const std::uint8_t> image,
                                        bool identifying, std::int32_t preDelayMs, bool param) {
    int started = -1;
    if (IsMemoryType(type)) {
        started = SendMemoryCommand(kMemIdentity, nullptr, 0, 0, 0, kProbePreDelayMs) < 0 ? -1 : 0;
    } else {
        started = Start(EncodeInfoRequest(type, image, preDelayMs, param, Context(identifying)));
    }
    if (identifying_) {
        // While identifying, the bar shows one segment a candidate.
        progressActive_ = true;
        BeginBar(1);
    }
    return started;
}

int CLoggerConnection::WriteSettingsBlock(std::uint8_t type, std::span<const std::uint8_t> data) {
    return Start(EncodeSettingsWrite(type, data, Context(false)));
}

int CLoggerConnection::SendUploadEnd(std::uint8_t type) {
    return Start(EncodeUploadEnd(type, Context(false)));
}

int CLoggerConnection::WriteBinaryBlock(std::span<const std::uint8_t> frame) {
    return Start(EncodeBlockWrite(frame, Context(false)));
}

// ---- identification ----

bool CLoggerConnection::StartIdentification() {
    stopAsked_ = false;
    identifying_ = true;
    probeIndex_ = -1;
    secondList_ = false;
    identifiedType_ = kUnknownLoggerType;
    UpdateTimeouts();
    return ProbeNextLoggerType(false);
}

bool CLoggerConnection::ProbeNextLoggerType(bool) {
    ++probeIndex_;
    wakeUpSent_ = false;
    if (linkKind_ == kLinkDirect && probeIndex_ == 0 && !secondList_) {
        SetCommParams(kWakeUpBaud, true, 0, false);
        SleeperRef().SleepMillis(kWakeUpSettleMs);
        LinkReplySpec spec;
        spec.kind = REPLY_TERMINATOR;
        spec.terminator = kWakeUpAnswer;
        LinkRequest r;
        r.command = kWakeUpCommand;
        r.commandLength = static_cast<std::int32_t>(std::strlen(kWakeUpCommand));
        r.ackMode = r.ackModeB = 1;
        r.reply = &spec;
        r.timeoutSeconds = kWakeUpTimeout;
        r.progressUnits = 1;
        r.preDelayMs = kProbePreDelayMs;
        wakeUpSent_ = true;
        StartRequest(r);
        return identifying_;
    }
    // The first list's candidates follow the wake-up.
    const std::int32_t index = linkKind_ == kLinkDirect && !secondList_ ? probeIndex_ - 1 : probeIndex_;
    const auto candidates = ProbeCandidates(linkKind_, secondList_, baud_);
    if (index < 0 || static_cast<std::size_t>(index) >= candidates.size() || cancel_ || stopAsked_) {
        identifying_ = false;
        identifiedType_ = kUnknownLoggerType;
        return false;
    }
    const ProbeCandidate& c = candidates[static_cast<std::size_t>(index)];
    probeType_ = c.type;
    if (linkKind_ == kLinkDirect) SetCommParams(c.baud, crMode_, 0, false);
    scratch_ = std::make_unique<LoggerInfoImage>();
    if (RequestInfoBlock(c.type, scratch_->Block(), linkKind_ == kLinkDirect, 0, false) < 0) {
        // A candidate that has no information request counts as one that did not answer.
        return ProbeNextLoggerType(false);
    }
    return identifying_;
}

std::uint8_t CLoggerConnection::LoggerTypeFromInfoBlock(std::span<const std::uint8_t> block) {
    if (const auto type = TypeFromInfoBlock(block)) identifiedType_ = *type;
    return identifiedType_;
}

bool CLoggerConnection::IdentifyFromReply() {
    std::uint8_t probe = probeType_;
    if (probe == 66 || probe == 11) probe = 56;
    identifiedType_ = probe;
    const bool earlyBaud = baud_ == kEarlyBauds[0] || baud_ == kEarlyBauds[1];
    if (probe == 1 && linkKind_ == kLinkDirect && earlyBaud) {
        std::uint8_t block[kEarlyBlockBytes];
        if (ReadCaptureRecords(block, kEarlyBlockBytes, true) == 0) {
            if (const auto t = TypeFromEarlyBlock(block)) identifiedType_ = *t;
        }
    } else if (probe == 14) {
        std::uint8_t identity[kMemoryIdentityBytes];
        if (ReadCaptureRaw(identity, kMemoryIdentityBytes) == 0) {
            if (const auto t = TypeFromMemoryIdentity(identity)) identifiedType_ = *t;
        }
    } else if (probe == 56) {
        std::span<std::uint8_t> block = scratch_->Block();
        std::int32_t extra = 0;
        if (ReadCaptureAddressRange(block.data(), kBinaryBlockBytes, true, nullptr, true, nullptr, 0,
                                    &extra) != 0) {
            if (ReadCaptureAddressRange(block.data(), kShortBinaryBlockBytes, true, nullptr, true, nullptr, 0,
                                        &extra) != 0)
                return false;
            identifiedType_ = TypeFromShortBlock(block.first(kShortBinaryBlockBytes));
            return true;
        }
        // A logger of the first list that answered late is not taken from the second.
        if (secondList_ && block[0] <= kHighestSecondListMiss) return false;
        LoggerTypeFromInfoBlock(block);
    }
    return true;
}

void CLoggerConnection::OnRequestDone() {
    if (identifying_) {
        bool goOn = true;
        if (result_ == LINK_OK && wakeUpSent_) {
            secondList_ = true;  // a logger of the second list woke up
            probeIndex_ = -1;
        } else if (result_ == LINK_OK) {
            host_.StepProgress(LINK_COLOUR_RECEIVED);
            goOn = !IdentifyFromReply();
        }
        if (goOn) {
            // A cancel ends the chain: the flag of the request goes with its session.
            const bool cancelled = result_ == LINK_CANCELLED || stopAsked_;
            CloseSession();
            if (!cancelled && ProbeNextLoggerType(false)) return;
            identifying_ = false;
            identifiedType_ = kUnknownLoggerType;
            // The owner may start its next request from the report: the script ends first.
            state_ = STATE_END;
            OnSessionDone();
            return;
        }
        identifying_ = false;
    }
    if (result_ == LINK_OK && continued_ && !stopAsked_) {
        if (SendNextMemoryPart(kNextPartPreDelayMs) == 1) return;  // the next part runs in this session
        host_.PauseTicks();
        // The end goes to the owner after this tick has returned, so that the owner may close
        // the link (a cancel, a closing dialog) without the link's tick still running.
        if (endPoster_) {
            endPoster_([this] { OnSessionDone(); });
            return;
        }
    }
    OnSessionDone();
}
