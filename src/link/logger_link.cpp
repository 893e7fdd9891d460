#include "link/logger_link.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "link/crc_frame.h"
#include "link/link_script_table.h"
#include "platform/services.h"

using namespace link_bytes;

CLoggerLink::CLoggerLink(int tickLimitSeconds, ILinkHost& host, std::unique_ptr<vt::ISerialPort> port,
                         vt::IClock* clock, vt::ISleeper* sleeper)
    : host_(host),
      port_(std::move(port)),
      clock_(clock ? *clock : vt::Clock()),
      sleeper_(sleeper ? *sleeper : vt::Sleeper()) {
    decoded_.SetSleeper(&sleeper_);
    raw_.SetSleeper(&sleeper_);
    tickLimit_ = static_cast<std::uint32_t>(std::max(tickLimitSeconds, 0)) *
                 static_cast<std::uint32_t>(1000 / tickMs_);
    timeoutTicks_ = 5;
    ackMode_ = ackModeB_ = 1;
    ResetScript();
    ResetAckChars();
    result_ = LINK_OK;
}

CLoggerLink::~CLoggerLink() {
    CloseCaptureFiles();
    if (port_ && port_->IsOpen()) {
        DrainInput();
        port_->Purge();
        port_->Close();
    }
}

std::int64_t CLoggerLink::NowSeconds() const {
    return ClockRef().MonotonicMillis() / 1000;
}

void CLoggerLink::OnRequestDone() {
    OnSessionDone();
}
int CLoggerLink::OnSessionDone() {
    if (!sessionClosed_) CloseSession();
    return 1;
}
void CLoggerLink::OnTextReceived(const char*) {}
void CLoggerLink::OnBytesReceived(const std::uint8_t*, int) {}
void CLoggerLink::Flush() {
    DrainInput();
}
void CLoggerLink::EndScript() {
    CloseSession();
    result_ = LINK_OK;
    ResetScript();
}
int CLoggerLink::OnLineReceived(const std::uint8_t*) {
    return 0;
}

int CLoggerLink::StartRequest(LinkRequest request) {
    LinkReplySpec spec = request.reply ? *request.reply : LinkReplySpec{};
    // An unknown kind runs no states.
    const std::uint8_t kind = spec.kind < REPLY_KIND_COUNT ? spec.kind : std::uint8_t{REPLY_WAIT_ONLY};
    const ReplyScript& script = kReplyScripts[kind];
    // A command that cannot be put into a CRC frame is refused before anything changes.
    std::array<std::uint8_t, kSendBufferSize> framed{};
    int framedLength = 0;
    if (kind == REPLY_CRC_BLOCKS) {
        framedLength = crc_frame::Build(
            std::span(reinterpret_cast<const std::uint8_t*>(request.command ? request.command : ""),
                      request.command ? static_cast<std::size_t>(std::max(request.commandLength, 0)) : 0u),
            framed);
        if (framedLength < 0) return -1;
    }

    if (request.progressUnits == -1) {
        progressActive_ = false;
        pendingReplyBytes_ = 0;
    } else {
        progressActive_ = true;
        BeginBar(request.progressUnits);
    }
    byteDelay_ = request.byteDelayMs;
    laterByteDelay_ = request.laterByteDelayMs;
    delaySwitchCount_ = request.delaySwitchCount;
    zeroWrites_ = 0;
    ticksSinceProgress_ = 0;
    timeoutExtended_ = false;
    retries_ = 0;
    restarts_ = 0;
    block_.prevBlockAddress = 0xFFFFFFFFu;
    timeoutTicks_ = (1000 / tickMs_) * request.timeoutSeconds;
    savedTimeout_ = timeoutTicks_;

    ResetScript();
    ResetReceiveParser();
    if (!script.onlyListens) DrainInput();

    result_ = LINK_OK;
    hex_.ClearRecords();
    ResetAckChars();
    port_->ClearErrors();
    firstBlock_ = static_cast<std::uint16_t>(request.firstBlock);
    continued_ = request.continued;

    bool filesOk = true;
    if (!request.keepCaptureFiles) {
        CloseCaptureFiles();
        filesOk = CreateCaptureFiles(kind) != 0;
    }
    pending_.clear();
    pendingPos_ = 0;
    script_.fill(STATE_END);
    params_.fill(0);

    if (filesOk) {
        std::size_t slot = 0;
        if (request.preDelayMs >= 1) {
            script_[slot] = STATE_WAIT;
            params_[slot] = static_cast<std::uint32_t>(request.preDelayMs);
            ++slot;
        }
        for (int i = 0; i < script.count; ++i, ++slot) {
            script_[slot] = script.steps[static_cast<std::size_t>(i)].state;
            params_[slot] = script.steps[static_cast<std::size_t>(i)].param;
        }
        if (spec.kind == REPLY_TERMINATOR_THEN_DATA && request.ackModeB == 1) script_[slot] = STATE_AWAIT_ACK;
        if (BuildsHexRecords(spec.kind)) {
            BuildHexRecords(spec.data, spec.dataLength, spec.appendEndRecord, spec.startAddress,
                            spec.extraByte);
        }
        if (CopiesPendingData(spec.kind) && spec.data && spec.dataLength > 0) {
            pending_.assign(spec.data, spec.data + spec.dataLength);
        }
        if (spec.kind == REPLY_MEMORY) memory_.expectedCode = spec.extraByte;
    } else {
        result_ = LINK_CAPTURE_FILE_ERROR;
    }

    spec_ = spec;
    ackModeB_ = static_cast<std::uint8_t>(request.ackModeB);
    ackMode_ = static_cast<std::uint8_t>(request.ackMode);

    sendLength_ = 0;
    if (kind == REPLY_CRC_BLOCKS) {
        SetCommand(framed.data(), framedLength);  // framed already, CR included
    } else if (std::find(script_.begin(), script_.end(), STATE_SEND_COMMAND) != script_.end() &&
               request.command) {
        SetCommand(reinterpret_cast<const std::uint8_t*>(request.command), request.commandLength);
        if (crMode_ && (sendLength_ == 0 || send_[static_cast<std::size_t>(sendLength_ - 1)] != kCr))
            send_[static_cast<std::size_t>(sendLength_++)] = kCr;
    }
    sendPos_ = 0;
    // A modem result read for an earlier command never answers this one.
    modem_.Forget();

    return RunScriptFromStart();
}

void CLoggerLink::SetCommand(const std::uint8_t* bytes, int length) {
    // Commands longer than the send buffer are not supported: they are cut to fit (with room
    // for the CR of CR mode).
    const int n = bytes ? std::clamp(length, 0, kSendBufferSize - 2) : 0;
    if (n > 0) std::memcpy(send_.data(), bytes, static_cast<std::size_t>(n));
    sendLength_ = n;
    sendPos_ = 0;
}

void CLoggerLink::BeginOwnScript(std::int32_t timeoutSeconds) {
    hex_.ClearRecords();
    zeroWrites_ = 0;
    ticksSinceProgress_ = 0;
    timeoutTicks_ = timeoutSeconds * (1000 / tickMs_);
    ResetAckChars();
    port_->ClearErrors();
    CloseCaptureFiles();
    ResetScript();
}

int CLoggerLink::RunScriptFromStart() {
    if (sessionStartMs_ < 0) sessionStartMs_ = ClockRef().MonotonicMillis();
    sessionClosed_ = false;
    index_ = 255;
    host_.ResumeTicks();
    state_ = script_[0];
    return NextState();
}

void CLoggerLink::RestoreTimeout() {
    if (!timeoutExtended_) return;
    timeoutTicks_ = savedTimeout_;
    timeoutExtended_ = false;
}

int CLoggerLink::GetResult(std::uint8_t** buffer) {
    if (buffer) *buffer = rx_.Data();
    return result_;
}

int CLoggerLink::RequestCancel() {
    stopAsked_ = true;
    if (ackMode_ || ackModeB_) {
        ackText_[0] = kCancelAck;
        nakText_[0] = kCancelAck;
        cancel_ = true;
    }
    return cancel_ ? 1 : 0;
}

void CLoggerLink::CloseSession() {
    sessionClosed_ = true;
    host_.PauseTicks();
    CloseCaptureFiles();
    pending_.clear();
    pendingPos_ = 0;
    ResetAckChars();
}

int CLoggerLink::StartWait(int ms) {
    LinkReplySpec spec;
    spec.kind = REPLY_WAIT_ONLY;
    LinkRequest r;
    r.reply = &spec;
    r.preDelayMs = std::max(ms, 1);
    r.timeoutSeconds = waitTimeoutSeconds_;
    r.progressUnits = 0;
    r.ackMode = ackMode_;
    r.ackModeB = ackModeB_;
    return StartRequest(r);
}

void CLoggerLink::RestartScript() {
    // The answer to the repeated command is read afresh, never taken from the first one.
    modem_.Forget();
    RunScriptFromStart();
}

void CLoggerLink::ResetScript() {
    waitShown_ = false;
    script_.fill(STATE_END);
    params_.fill(0);
    state_ = STATE_END;
    sessionClosed_ = true;
    index_ = 255;
    sendLength_ = 0;
    continued_ = false;
    captureFailed_ = false;
    sentPending_ = false;
    keptAfterSent_ = false;
    sendWhole_ = false;
    modem_.escapeTries = 0;
}

void CLoggerLink::ResetAckChars() {
    ackText_ = {kAck, kCr};
    nakText_ = {kNak, kCr};
    ackLength_ = nakLength_ = crMode_ ? 2 : 1;
    cancel_ = false;
    block_.cancelAcks = 0;
    tickCount_ = 0;
}

void CLoggerLink::DrainInput() {
    DrainCounted();
}

int CLoggerLink::DrainCounted(std::vector<std::uint8_t>* kept) {
    if (!port_->IsOpen()) return 0;
    const std::int64_t start = NowSeconds();
    const std::int64_t limit = static_cast<std::int64_t>(timeoutTicks_) * tickMs_ / 1000;
    std::uint8_t buf[4096];
    int total = 0;
    for (;;) {
        int n = port_->Read(buf, sizeof buf);
        if (n <= 0) break;
        total += n;
        if (kept) {
            // Only the last bytes matter to the caller: as many as a command can have.
            kept->insert(kept->end(), buf, buf + n);
            if (kept->size() > static_cast<std::size_t>(kSendBufferSize)) {
                kept->erase(kept->begin(), kept->end() - kSendBufferSize);
            }
        }
        if (NowSeconds() - start >= limit) break;
    }
    return total;
}

void CLoggerLink::ResetReceiveParser() {
    pad_.line.clear();
    block_.dlePending = false;
    memory_.headerSeen = false;
    memory_.strayDropped = false;
    hex_.ResetCapture();
    recordsAccepted_ = 0;
    rx_.frameStart = -1;
    rx_.Clear();
    bytesReceived_ = 0;
}

int CLoggerLink::CreateCaptureFiles(std::uint8_t kind) {
    // Created afresh: the old file removed, a planted symbolic link never followed, mode 0600.
    constexpr unsigned kFresh = CRetryFile::modeCreate | CRetryFile::modePrivate;
    constexpr unsigned kBinary = kFresh | CRetryFile::modeReadWrite | CRetryFile::typeBinary;
    switch (kReplyScripts[kind].capture) {
        case CaptureNeed::None: return 1;
        case CaptureNeed::Text:
            return decoded_.Open(decodedName_.c_str(), kFresh | CRetryFile::modeWrite | CRetryFile::typeText);
        case CaptureNeed::Binary:
            if (!decoded_.Open(decodedName_.c_str(), kBinary)) return 0;
            return raw_.Open(rawName_.c_str(), kBinary) ? 1 : 0;
    }
    return 0;
}

void CLoggerLink::CloseCaptureFiles() {
    decoded_.Close();
    raw_.Close();
}

void CLoggerLink::CaptureFailed() {
    captureFailed_ = true;
    result_ = LINK_CAPTURE_FILE_ERROR;
    EndOnThisTick();
}

bool CLoggerLink::CaptureWrite(CRetryFile& file, const void* data, std::size_t count) {
    if (captureFailed_) return false;
    if (file.Write(data, count)) return true;
    CaptureFailed();
    return false;
}

bool CLoggerLink::CaptureWriteText(CRetryFile& file, const char* text) {
    if (captureFailed_) return false;
    if (file.WriteText(text)) return true;
    CaptureFailed();
    return false;
}

bool CLoggerLink::FlushCaptureFiles() {
    for (CRetryFile* f : {&decoded_, &raw_}) {
        if (f->IsOpen() && !f->Flush()) return false;
    }
    return true;
}

std::uint8_t CLoggerLink::NextScriptState() const {
    std::size_t next = static_cast<std::uint8_t>(index_ + 1);
    return next < script_.size() ? script_[next] : static_cast<std::uint8_t>(STATE_END);
}

int CLoggerLink::NextState() {
    frameStartSec_ = NowSeconds();
    if (state_ == STATE_END) return result_;
    if (captureFailed_) {
        // Nothing follows a capture that could not be stored.
        state_ = STATE_END;
        return result_;
    }
    if (state_ == STATE_WAIT) {
        ResetReceiveParser();
        DrainAfterWait();
        result_ = LINK_OK;
    }
    ticksSinceProgress_ = 0;
    retries_ = 0;
    hex_.expectedAddress = 0;
    recordsAccepted_ = 0;
    stateStartSec_ = -1;
    lastSeenSec_ = -1;
    const std::size_t next = static_cast<std::uint8_t>(index_ + 1);
    if (next >= script_.size()) {
        state_ = STATE_END;
        return result_;
    }
    if (script_[next] == STATE_WAIT) BeginWait(params_[next], next == 0);
    sentPending_ = TakesAnswerTo(state_, script_[next]);
    index_ = static_cast<std::uint8_t>(next);
    state_ = script_[next];
    if (state_ != STATE_WAIT) RunState();
    return result_;
}

void CLoggerLink::BeginWait(std::uint32_t ms, bool leading) {
    waitStartMs_ = ClockRef().MonotonicMillis();
    waitDeadlineMs_ = waitStartMs_ + ms;
    waitEnded_ = false;
    host_.SetTickInterval(kWaitTickMs);
    // The pause before a command is the longest quiet part of most requests: the bar shows it
    // passing rather than standing empty.
    waitShown_ = leading && progressActive_ && ms >= static_cast<std::uint32_t>(kWaitShownMs);
    if (waitShown_) host_.BeginProgress(static_cast<int>(ms) / kWaitSegmentMs);
}

void CLoggerLink::BeginBar(int units) {
    requestUnits_ = units;
    replyBytes_ = std::exchange(pendingReplyBytes_, 0);
    replySegments_ = 0;
    if (!(waitShown_ && state_ == STATE_WAIT)) host_.BeginProgress(units);
}

void CLoggerLink::EndWaitBar() {
    if (!waitShown_) return;
    waitShown_ = false;
    host_.BeginProgress(requestUnits_);
}

void CLoggerLink::StepBar(int colour) {
    if (progressActive_ && !waitShown_) {
        const int range = host_.GetProgressRange();
        const int pos = host_.GetProgressPos();
        if (colour == LINK_COLOUR_RECEIVED) ++replySegments_;
        if (replyBytes_ > 0) {
            // The segments still to come at the bytes a segment has brought so far, and the
            // one that closes the reply: the bar reaches its end with the reply's last record.
            int wanted = pos + 1;
            if (colour == LINK_COLOUR_RECEIVED && bytesReceived_ > 0 && bytesReceived_ < replyBytes_) {
                const std::int64_t left = replyBytes_ - bytesReceived_;
                wanted += static_cast<int>((left * replySegments_ + bytesReceived_ - 1) / bytesReceived_) + 1;
            }
            if (wanted > range) host_.ExtendProgress(wanted - range);
        } else if (pos >= range) {
            // A reply longer than the units its request expected: the bar grows by as much again
            // as its part beyond the command, so that it keeps moving to the end of the reply.
            host_.ExtendProgress(std::max(range - sendLength_, 1));
        }
    }
    host_.StepProgress(colour);
}

bool CLoggerLink::MayRefuseAgain() {
    if (retries_ < kRetryLimit) return true;
    EndOnThisTick();
    state_ = STATE_END;
    return false;
}

bool CLoggerLink::MayRestart() {
    if (++restarts_ <= kRetryLimit) return true;
    result_ = LINK_DUPLICATE_BLOCK;
    EndOnThisTick();
    state_ = STATE_END;
    return false;
}

bool CLoggerLink::GoesBack(std::uint32_t expected, std::uint32_t address, std::int64_t taken,
                           std::uint32_t span) {
    const std::uint32_t back = (expected - address) & (span - 1);
    return back != 0 && back <= taken && back < span / 2;
}

void CLoggerLink::RunState() {
    if (cancel_ && ackMode_ != 1) {
        DrainInput();
        EndOnThisTick();
        state_ = STATE_END;
        return;
    }
    if (sentPending_ && !AwaitSent()) return;
    switch (state_) {
        case STATE_MODEM_RESULT: ReadModemResult(); return;
        case STATE_AWAIT_TERMINATOR:
        case STATE_AWAIT_TERMINATOR_B: AwaitTerminator(); return;
        case STATE_CAPTURE_HEX:
            if (ackMode_) {
                CaptureHexWithAck();
            } else {
                CaptureHex();
            }
            return;
        case STATE_AWAIT_RECORD_ACK: AwaitRecordAck(); return;
        case STATE_HEX_WRITE_REPLY:
        case STATE_HEX_REPLY:
            // With one tick of silence left the wait is extended (at most four times); a data
            // request is sent again.
            if (ticksSinceProgress_ == timeoutTicks_ - 1 && retries_ < kRetryLimit &&
                (script_[index_] == STATE_SEND_HEX_RECORDS || state_ == STATE_HEX_REPLY)) {
                ++retries_;
                ticksSinceProgress_ = 0;
                if (state_ == STATE_HEX_REPLY) {
                    if (const std::string* rec = hex_.CurrentRecord())
                        WriteBytes(reinterpret_cast<const std::uint8_t*>(rec->data()),
                                   static_cast<int>(rec->size()), true);
                }
            }
            ReadHexReplies();
            return;
        case STATE_AWAIT_ACK: AwaitAck(); return;
        case STATE_BINARY_REPLY: ReadBinaryReply(); return;
        case STATE_BINARY_BLOCKS: ReadBinaryBlocks(); return;
        case STATE_MEMORY_REPLY: ReadMemoryReply(); return;
        case STATE_PAD_REPLY: ReadPadReply(); return;
        case STATE_CRC_FRAMES: ReadCrcFrames(); return;
        case STATE_SIGNAL_QUALITY: ReadSignalQuality(); return;
        case STATE_CAPTURE_LINES: CaptureLines(); return;
        case STATE_CR_LINES: ReadCrLines(); return;
        case STATE_RAW_CAPTURE: CaptureRaw(); return;
        case STATE_EXPECT_TEXT: ExpectText(); return;
        case STATE_SEND_COMMAND:
        case STATE_SEND_LIST_COMMAND:
            if (sendLength_ - sendPos_ > 2) DrainInput();
            break;
        case STATE_SEND_DATA_THEN_ACK:
            if (static_cast<std::int32_t>(pending_.size()) - pendingPos_ > kDataChunkBytes) DrainInput();
            break;
        case STATE_SEND_HEX_RECORDS: {
            const bool lastIsEnd = !hex_.records.empty() && hex_.current + 1 == hex_.records.size() &&
                                   hex_.records.back().size() == kHexEndRecordLength;
            if (!(NextScriptState() == STATE_HEX_REPLY && lastIsEnd)) DrainInput();
            break;
        }
        default:
            if (NextScriptState() != STATE_AWAIT_TERMINATOR) DrainInput();
            break;
    }
    SendStep();
}

void CLoggerLink::SendStep() {
    // A stalled request only waits for its end: a stall met outside a tick (the first sending
    // of a request, or the one after a wait) must not be followed by more writes on the next.
    if (zeroWrites_ >= kZeroWriteLimit) return;
    switch (state_) {
        case STATE_SEND_COMMAND:
        case STATE_SEND_LIST_COMMAND: SendCommandBytes(); break;
        case STATE_SEND_HEX_RECORDS: SendHexRecord(); break;
        case STATE_SEND_DATA:
        case STATE_SEND_DATA_THEN_ACK: SendDataChunk(); break;
        default: break;
    }
}

void CLoggerLink::OnTick() {
    if (sessionClosed_) return;
    if (state_ == STATE_WAIT) {
        if (cancel_) {
            // Nothing goes over the line during a wait: a cancelled request ends at once.
            host_.SetTickInterval(tickMs_);
            waitEnded_ = true;
            state_ = STATE_END;
        } else if (!waitEnded_ && ClockRef().MonotonicMillis() >= waitDeadlineMs_) {
            host_.SetTickInterval(tickMs_);
            waitEnded_ = true;
            EndWaitBar();
            NextState();
            if (state_ == STATE_END && RepeatUnheardEscape()) return;
        } else if (waitShown_) {
            const auto due = static_cast<int>((ClockRef().MonotonicMillis() - waitStartMs_) / kWaitSegmentMs);
            for (int pos = host_.GetProgressPos(); pos < std::min(due, host_.GetProgressRange()); ++pos)
                host_.StepProgress(LINK_COLOUR_WAITING);
        }
    } else {
        RunState();
        ++ticksSinceProgress_;
        ++tickCount_;
        const std::int64_t now = NowSeconds();
        if (stateStartSec_ < 0) stateStartSec_ = now;
        if (now != lastSeenSec_ && ticksSinceProgress_ <= 1 && !cancel_ && progressActive_) {
            const int pos = host_.GetProgressPos();
            if (pos - sendLength_ > kTimeRemainingAfterSegments) {
                const double left = static_cast<double>(host_.GetProgressRange() - pos) *
                                    static_cast<double>(now - stateStartSec_) /
                                    static_cast<double>(pos - sendLength_);
                host_.ShowTimeRemaining(static_cast<int>(left));
            }
        }
        lastSeenSec_ = now;
        // Every tick from the limit on ends the request: the request's own count of ticks, or
        // the session's time on the clock, which late ticks cannot stretch.
        const bool sessionTimeUp =
            !sessionLimitMet_ && sessionStartMs_ >= 0 &&
            ClockRef().MonotonicMillis() - sessionStartMs_ >= static_cast<std::int64_t>(tickLimit_) * tickMs_;
        const bool limitReached = tickCount_ >= tickLimit_ || sessionTimeUp;
        if (captureFailed_) {
            state_ = STATE_END;
        } else if (ticksSinceProgress_ >= timeoutTicks_ || limitReached) {
            // A cancelled modem command is not sent again: a second dial is a new call.
            if (state_ == STATE_MODEM_RESULT && !modem_.resent && result_ != LINK_NO_CARRIER && !cancel_) {
                ticksSinceProgress_ = 0;
                sendPos_ = 0;
                modem_.resent = true;
                RestartScript();
            } else if (state_ == STATE_CAPTURE_HEX && ackMode_ == 2 && retries_ < kRetryLimit && !cancel_ &&
                       !limitReached) {
                // Silence is answered with a repeat request; the tick limit ends the request
                // here as in every other state, however often records keep coming.
                SendRepeatRequest(static_cast<std::int16_t>(hex_.expectedAddress));
            } else if (state_ == STATE_CAPTURE_LINES || state_ == STATE_RAW_CAPTURE) {
                NextState();
            } else {
                if (limitReached) sessionLimitMet_ = true;
                if (result_ == LINK_OK && state_ != STATE_PAD_REPLY) {
                    result_ = limitReached ? LINK_SESSION_LIMIT : LINK_TIMEOUT;
                    if (state_ == STATE_MODEM_RESULT) {
                        result_ = LINK_NO_MODEM_RESPONSE;
                        ++modem_.noResponse;
                    }
                }
                state_ = STATE_END;
            }
        }
    }
    if (state_ != STATE_END) return;
    // What the request captured must be on disk before it reports success.
    if (captureFailed_ || !FlushCaptureFiles()) {
        captureFailed_ = true;
        result_ = LINK_CAPTURE_FILE_ERROR;
    }
    if (cancel_) result_ = LINK_CANCELLED;
    if (script_[0] == STATE_SEND_LIST_COMMAND && ContinueCommandList()) return;
    OnRequestDone();
}

int CLoggerLink::ReadChunk(bool progress, bool dropNuls) {
    const int room = std::min(rx_.Room(), kReadChunkMax);
    if (room <= 0) return 0;
    int n = ReadBytes(rx_.End(), room, progress, dropNuls);
    if (n > 0) rx_.Grow(n);
    return n;
}

bool CLoggerLink::FrameGuardExpired() const {
    const std::int64_t timeoutSeconds = static_cast<std::int64_t>(timeoutTicks_) * tickMs_ / 1000;
    return NowSeconds() - frameStartSec_ > kFrameGuardFactor * timeoutSeconds;
}
