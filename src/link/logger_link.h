// The link engine: runs one request to a logger or modem at a time as a script of at most ten
// send and receive states, one step on every tick that its host delivers. Each state reads or
// sends what the port has without blocking, moves on when its rule is met, and the script ends
// with a LinkResult. Replies are kept in the capture files of the port.
//
// The engine has no window: its host (ILinkHost: a window timer, or a test's loop) delivers
// OnTick while ticks are resumed and shows the progress. The receive state of each protocol
// is a small object of its own (link_receivers.h); the handlers of each protocol live in a
// file of their own (logger_link_*.cpp). Time comes from the injected clock and every pause
// goes through the injected sleeper.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "link/hex_pair_decoder.h"
#include "link/link_command_list.h"
#include "link/link_host.h"
#include "link/link_receivers.h"
#include "link/link_request.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/sleeper.h"
#include "sharedfiles/retry_file.h"

// Walks the binary block records of a capture file, skipping a short record that repeats the
// one before it.
struct BlockRecordCursor {
    std::FILE* file = nullptr;
    std::vector<std::uint8_t> previous;  // empty before the first record
};
// Reads the next record (264 or 8201 bytes) into `record` (room for 8201 bytes); 1 when one was
// read, 0 when no full record is left.
int ReadNextBlockRecord(std::uint8_t* record, BlockRecordCursor& cursor);

class CLoggerLink : public CHexPairDecoder {
public:
    static constexpr int kTickMs = 100;
    static constexpr int kWaitTickMs = 50;
    static constexpr int kZeroWriteLimit = 51;
    // Resends, repeat requests and refusals of one record or block in one state.
    static constexpr int kRetryLimit = 4;
    // A leading wait of at least this long is shown on the bar, one segment a quarter second.
    static constexpr int kWaitShownMs = 1000;
    static constexpr int kWaitSegmentMs = 250;
    // The longest a tick waits for the link's last byte to leave (see AwaitSent).
    static constexpr int kSentWaitMaxMs = 2 * kTickMs;

    // The port is the caller's (a real or a fake one); a null clock or sleeper means the
    // program's services. The host outlives the engine.
    CLoggerLink(int tickLimitSeconds, ILinkHost& host, std::unique_ptr<vt::ISerialPort> port,
                vt::IClock* clock = nullptr, vt::ISleeper* sleeper = nullptr);
    ~CLoggerLink() override;
    CLoggerLink(const CLoggerLink&) = delete;
    CLoggerLink& operator=(const CLoggerLink&) = delete;

    // One tick of the current request; the host calls it while ticks are resumed.
    void OnTick();
    // The end of a request and of a session; subclasses chain the next request here.
    virtual void OnRequestDone();
    virtual int OnSessionDone();
    // What the listening states hand on.
    virtual void OnTextReceived(const char* text);
    virtual void OnBytesReceived(const std::uint8_t* data, int length);
    // 1 when the line buffer is consumed.
    virtual int OnLineReceived(const std::uint8_t* line);
    virtual void Flush();
    virtual void EndScript();

    // Requests.
    // The data bytes that the reply of the next request started will carry, where the caller
    // knows them: the bar then spans the whole reply, so that the time left is estimated from
    // where the reply really ends. 0: not known.
    void ExpectReplyBytes(std::int32_t bytes) { pendingReplyBytes_ = std::max(bytes, 0); }
    int StartRequest(LinkRequest request);
    int GetResult(std::uint8_t** buffer);
    // Asks the running request to end as cancelled; 1 when it will (acknowledged transfers
    // only), 0 when it runs on. Either way no chain of requests (identification, the parts of
    // a memory transfer) goes on past the request that runs.
    int RequestCancel();
    void CloseSession();
    int StartWait(int ms);
    void RestartScript();
    void ResetScript();
    void ResetAckChars();
    void DrainInput();

    // The port and the modem.
    int OpenPort(std::uint8_t portIndex, std::int32_t baud, bool crMode);
    int ClosePort();
    int SetCommParams(std::int32_t baud, bool crMode, std::uint8_t lineCode, bool dtrPulse);
    int WriteBytes(const std::uint8_t* data, std::int32_t count, bool progress);
    int ReadBytes(std::uint8_t* buffer, std::int32_t max, bool progress, bool dropNuls);
    void SendCommandBytes();
    int StartModemCommand(const char* text, std::int32_t length, std::int32_t timeoutSeconds,
                          std::int32_t postDelayMs);
    void WriteModemReset();
    // The escape "+++" with 1500 ms of silence before and after (no gaps: the three at once).
    // A modem that was on line must answer it with its OK; while none came the escape goes out
    // again, three times in all.
    void StartEscapeSequence(bool noGaps);
    static constexpr std::int32_t kEscapeTries = 3;

    // Intel HEX.
    void BuildHexRecords(const std::uint8_t* data, std::int32_t length, bool appendEnd,
                         std::int16_t startAddress, std::uint8_t extraByte);
    void SendRepeatRequest(std::int16_t address);

    // Binary blocks: building a block-write frame and the check bytes.
    // Makes `frame` a zeroed buffer of `size` bytes; answers 11, where the payload starts.
    static int BeginBinaryFrame(std::vector<std::uint8_t>& frame, std::int32_t size);
    // False when the frame has no room left (nothing is appended then).
    static bool AppendStuffedBytes(std::vector<std::uint8_t>& frame, std::int32_t* pos,
                                   const std::uint8_t* data, std::int32_t length, std::int32_t* payloadCount);
    static bool FinishBinaryFrame(std::vector<std::uint8_t>& frame, std::int32_t pos,
                                  std::int32_t payloadCount, std::int32_t* start, std::int32_t* length,
                                  bool tenPads);
    static void CheckBytes(const std::uint8_t* bytes, std::int32_t length, std::uint8_t* check1,
                           std::uint8_t* check2, bool unescape);
    void SendBlockAck(std::uint8_t status, std::uint32_t address);
    void SendBlockStatus(std::uint8_t status);

    // The PAD dialogue: sends a text to the PAD (with CR when addCR) after 750 ms and reads
    // one service line.
    int StartPadCommand(const char* text, std::int32_t length, std::int32_t timeoutSeconds, int unused,
                        bool addCR);
    // CRC frames: writes the frame of the command into the send buffer; L + 1, or -1 when the
    // command cannot be framed (nothing is sent then).
    int BuildCrcFrame(const char* command, std::int32_t length);
    static void Crc16(const std::uint8_t* bytes, std::int32_t length, std::uint8_t out[2]);

    // Command lists: runs the list's first node; each later node follows on the tick.
    int RunCommandList(const LinkCommandList& list);

    // Capture readers; a null name means the decoded file of the port.
    int ReadCaptureRaw(std::uint8_t* dest, std::int32_t n, const char* fileName = nullptr);
    int ReadCaptureRecords(std::uint8_t* dest, std::int32_t n, bool requireEnd,
                           const char* fileName = nullptr);
    int ReadCaptureAddressRange(std::uint8_t* dest, std::int32_t n, bool exact, const char* fileName,
                                bool skipHead, std::uint8_t* extra, std::int32_t extraCapacity,
                                std::int32_t* extraCount);
    int ReadCaptureBlocks(std::uint8_t* dest, std::int32_t n, const char* fileName = nullptr);

    // What the engine is doing (for the host, the exchange dialog and tests).
    std::uint8_t CurrentState() const { return state_; }
    std::int16_t Result() const { return result_; }
    bool IsSessionClosed() const { return sessionClosed_; }
    // The bar shows the wait before the command passing.
    bool BarShowsWait() const { return waitShown_ && state_ == STATE_WAIT; }
    std::uint8_t ScriptSlot(int i) const { return script_[static_cast<std::size_t>(i)]; }
    std::uint32_t ScriptParam(int i) const { return params_[static_cast<std::size_t>(i)]; }
    std::int32_t TimeoutTicks() const { return timeoutTicks_; }
    std::int32_t TicksSinceProgress() const { return ticksSinceProgress_; }
    std::uint32_t RequestTickLimit() const { return tickLimit_; }
    std::int32_t ModemNoResponseCount() const { return modem_.noResponse; }
    std::int32_t BaudRate() const { return baud_; }
    bool CrMode() const { return crMode_; }
    bool IsCancelled() const { return cancel_; }
    // A cancel was asked since the chain of requests that runs began.
    bool StopAsked() const { return stopAsked_; }
    const std::string& DecodedFileName() const { return decodedName_; }
    const std::string& RawFileName() const { return rawName_; }
    const std::vector<std::string>& HexRecords() const { return hex_.records; }
    vt::ISerialPort& Port() { return *port_; }
    ILinkHost& Host() { return host_; }

protected:
    vt::IClock& ClockRef() const { return clock_; }
    vt::ISleeper& SleeperRef() const { return sleeper_; }
    std::int64_t NowSeconds() const;
    // Makes the current state end on this tick (the tick's time-out step ends it).
    void EndOnThisTick() { ticksSinceProgress_ = timeoutTicks_ - 1; }
    std::uint8_t NextScriptState() const;
    int NextState();
    void RunState();
    void SendStep();
    // `leading`: the wait before the request's command, which the bar shows passing.
    void BeginWait(std::uint32_t ms, bool leading);
    // The bar of a request: `units` segments, from nothing done (a leading wait being shown
    // keeps its own bar until it ends).
    void BeginBar(int units);
    // One segment of the bar. A received segment first stretches the bar to the reply's expected
    // end, where it is known; a bar whose segments are all done grows by its reply part.
    void StepBar(int colour);
    // The end of a leading wait shown on the bar: the request's own bar from nothing done.
    void EndWaitBar();
    // Drains the input; the number of bytes thrown away. `kept`, when given, receives the last
    // of them (as many as a command can have).
    int DrainCounted(std::vector<std::uint8_t>* kept = nullptr);
    void ResetReceiveParser();
    int CreateCaptureFiles(std::uint8_t kind);
    void CloseCaptureFiles();
    // Writes to a capture file. A write that fails ends the request with
    // LINK_CAPTURE_FILE_ERROR: a capture that could not be stored is never a good one.
    bool CaptureWrite(CRetryFile& file, const void* data, std::size_t count);
    bool CaptureWriteText(CRetryFile& file, const char* text);
    void CaptureFailed();
    // Flushes the open capture files at the end of a request; false when one failed.
    bool FlushCaptureFiles();
    // Opens a capture file for a reader: the named one, or the link's decoded file (closed first).
    bool OpenForReading(const char* fileName, CRetryFile& file);
    // Reads one chunk into the receive buffer after what it holds (never past its free space).
    int ReadChunk(bool progress, bool dropNuls);
    bool FrameGuardExpired() const;
    // A state reads what has come for at most one tick's time, so that input trickling in
    // never holds a tick (each read of the port waits up to 10 ms for a first byte).
    std::int64_t ReadStart() const { return ClockRef().MonotonicMillis(); }
    bool KeepReading(std::int64_t since) const { return ClockRef().MonotonicMillis() - since < tickMs_; }
    // A refusal of the record or block in hand (NAK, repeat request): true while the limit of
    // refusals allows it; past the limit the request ends with the result it holds.
    bool MayRefuseAgain();
    // The reply going back: a record or block at the first block after others, or one that
    // starts inside what the request has already taken (GoesBack), whether the reader takes it
    // again or refuses it. True while the limit of restarts of the request allows it; past the
    // limit the request ends with LINK_DUPLICATE_BLOCK: a logger that replays its reply for
    // ever never completes it, wherever each replay starts and whatever it loses on the way.
    // Records that take the reply on never reset the count.
    bool MayRestart();
    // True when a record or block at `address` lies behind the address expected next by no more
    // than the `taken` bytes of data already received: it brings back what was taken. A copy of
    // the one taken last is such a record too; the readers answer those by their copy rule
    // first. Addresses run modulo `span` (a power of two); a step of half of it or more is never
    // read as one back.
    static bool GoesBack(std::uint32_t expected, std::uint32_t address, std::int64_t taken,
                         std::uint32_t span);
    static constexpr std::uint32_t kHexAddressSpan = 0x10000;      // 16-bit record addresses
    static constexpr std::uint32_t kBlockAddressSpan = 0x1000000;  // 24-bit block addresses
    // Input that comes while the link's own bytes are still going out cannot answer them: the
    // far end has not had the last one yet. The states that take the answer to what was just
    // sent (a memory reply, the acknowledgement of a record or of data, a write reply) first
    // wait for the last byte to leave, dropping what comes meanwhile; they start waiting right
    // after the sending, and a tick waits for at most kSentWaitMaxMs. True once it has left
    // (what the read that saw it leave brought is kept in the receive buffer, for ReadInput);
    // false while bytes are still going out.
    bool AwaitSent();
    // Whether state `to`, following state `from`, takes the answer to what `from` sent.
    static bool TakesAnswerTo(std::uint8_t from, std::uint8_t to);
    // Reads input for the states that read the port directly: what AwaitSent kept first.
    int ReadInput(std::uint8_t* buffer, int max);
    // Starts a script that the caller has put into the slots: common set-up of the starters
    // that build their own scripts (modem, escape, PAD, command list).
    void BeginOwnScript(std::int32_t timeoutSeconds);

    // State handlers.
    void ReadModemResult();
    void AwaitTerminator();
    void CaptureHex();
    void CaptureHexWithAck();
    void ParseHexCapture();
    void SendHexRecord();
    void AwaitRecordAck();
    void ReadHexReplies();
    void SendDataChunk();
    void AwaitAck();
    void ReadBinaryReply();
    void ReadBinaryBlocks();
    void ReadMemoryReply();
    void CaptureLines();
    void CaptureRaw();
    void ReadCrLines();
    void ReadPadReply();
    void ReadCrcFrames();
    void ParseCrcFrames();
    void ReadSignalQuality();
    void ExpectText();

    // Helpers of the handlers.
    void SendAckText(bool ack);
    bool AcceptBinaryFrame(int frameLength, bool singleReply);
    bool FindBinaryFrame(int* frameLength);
    bool RefuseBlock(std::uint32_t address);
    // Reads what has come into the receive buffer, unescaped; true when anything came.
    bool ReadUnescaped();
    // An extended time-out returns to its saved value.
    void RestoreTimeout();
    // Opens the session and runs the script from its first slot.
    int RunScriptFromStart();
    void HandleModemLine();
    // Drains the input as a wait ends; during an escape that the modem must confirm, an OK
    // among what came is heard.
    void DrainAfterWait();
    // At the end of an escape that the modem did not confirm: sends it again (true) while tries
    // are left.
    bool RepeatUnheardEscape();
    bool StoreHexRecord(const std::uint8_t* text, int textLength);
    void AdvanceHexRecord();
    void SetCommand(const std::uint8_t* bytes, int length);
    // The whole raw capture file (appending goes on at its end afterwards).
    bool ReadWholeRaw(std::vector<std::uint8_t>& all);
    // Runs the current node of the command list.
    void RunCommandNode();
    // After a node ended: runs it again or the next one; false when the list is over.
    bool ContinueCommandList();
    // Reads what the port has into the receive buffer (NUL bytes removed), restarting the
    // buffer when it holds more than `keep` bytes; true when anything came.
    bool ReadText(int keep);

    // Injected services.
    ILinkHost& host_;
    std::unique_ptr<vt::ISerialPort> port_;
    vt::IClock& clock_;
    vt::ISleeper& sleeper_;

    // Timing.
    std::int32_t tickMs_ = kTickMs;
    std::int64_t frameStartSec_ = 0;
    bool progressActive_ = false;
    bool continued_ = false;
    std::int64_t waitDeadlineMs_ = 0;
    bool waitEnded_ = false;
    std::int64_t waitStartMs_ = 0;
    bool waitShown_ = false;              // the bar shows the leading wait passing
    int requestUnits_ = 0;                // the segments of the request's own bar
    std::int32_t pendingReplyBytes_ = 0;  // for the next request started
    std::int32_t replyBytes_ = 0;         // the data the running request's reply carries (0: not known)
    int replySegments_ = 0;               // segments of the reply received so far

    CRetryFile decoded_;
    CRetryFile raw_;
    bool captureFailed_ = false;

    // Receiving, shared by the protocols.
    ReceiveBuffer rx_;
    std::int32_t bytesReceived_ = 0;
    std::int16_t recordsAccepted_ = 0;
    std::int16_t retries_ = 0;
    std::int16_t restarts_ = 0;  // of the request's reply from its first block

    // The receive state of each protocol.
    HexReceiver hex_;
    BlockReceiver block_;
    MemoryReceiver memory_;
    ModemReceiver modem_;
    PadReceiver pad_;
    CommandListState list_;

    std::uint8_t state_ = STATE_END;
    bool sessionClosed_ = true;
    std::int32_t baud_ = 9600;
    std::uint8_t lineCode_ = 0;

    std::int32_t timeoutTicks_ = 5;
    std::int32_t ticksSinceProgress_ = 0;
    bool busy_ = false;
    std::int32_t savedTimeout_ = 0;
    bool timeoutExtended_ = false;

    std::uint32_t tickLimit_ = 0;
    std::uint32_t tickCount_ = 0;
    // The tick limit holds for the whole session too: the session's time counts from its first
    // request, and the first request that reaches the limit ends with it. The requests after it
    // (the hang-up of the line) are held only to their own count.
    std::int64_t sessionStartMs_ = -1;
    bool sessionLimitMet_ = false;
    std::int64_t stateStartSec_ = -1;
    std::int64_t lastSeenSec_ = -1;

    std::int16_t result_ = LINK_OK;
    std::array<std::uint8_t, kScriptSlots> script_{};
    std::array<std::uint32_t, kScriptSlots> params_{};
    std::uint8_t index_ = 255;
    bool cancel_ = false;
    bool stopAsked_ = false;  // outlives the request: CloseSession clears cancel_

    bool crMode_ = false;
    std::int32_t zeroWrites_ = 0;
    std::uint8_t portIndex_ = 0;

    std::uint8_t ackModeB_ = 1;
    std::uint8_t ackMode_ = 1;
    std::array<std::uint8_t, 2> ackText_{};
    std::array<std::uint8_t, 2> nakText_{};
    std::int16_t ackLength_ = 1;
    std::int16_t nakLength_ = 1;

    std::string decodedName_;
    std::string rawName_;

    std::uint16_t firstBlock_ = 0;
    LinkReplySpec spec_{};

    std::vector<std::uint8_t> pending_;
    std::int32_t pendingPos_ = 0;

    std::array<std::uint8_t, kSendBufferSize> send_{};
    std::int32_t sendLength_ = 0;
    std::int32_t sendPos_ = 0;

    // The running state takes the answer to what the link sent last, once that has left.
    bool sentPending_ = false;
    // AwaitSent kept input in the receive buffer that the state has not looked at yet.
    bool keptAfterSent_ = false;

    std::int32_t byteDelay_ = 0;
    std::int32_t laterByteDelay_ = 0;
    std::int32_t delaySwitchCount_ = 0;
    std::int64_t lastByteMs_ = 0;          // when the command's last byte went out (monotonic)
    bool sendWhole_ = false;               // the command goes out in one tick, whatever its delay
    std::int32_t waitTimeoutSeconds_ = 5;  // time-out of StartWait (the connection's second)
};
