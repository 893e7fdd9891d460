// The link that knows its line: reply time-outs by link kind, the Hayes modem commands, and the
// escaped memory transfers of loggers of types 14 and 15 (reads split into 500-byte parts that
// append to one capture file).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "link/logger_command.h"
#include "link/logger_identification.h"
#include "link/logger_link.h"
#include "link/logger_requests.h"
#include "logger/logger_info_image.h"

inline constexpr std::uint32_t LOGGER_STATUS_AREA_ADDR = 0x43F000;
inline constexpr std::uint32_t LOGGER_SETUP_AREA_ADDR = 0x43F800;
inline constexpr std::uint32_t LOGGER_RUN_STATE_ADDR = 0x60000000;

class CLoggerConnection : public CLoggerLink {
public:
    // Memory commands.
    static constexpr std::uint8_t kMemRead = memory_commands::kRead;
    static constexpr std::uint8_t kMemWrite = memory_commands::kWrite;
    static constexpr std::uint8_t kMemWriteNoAddress = memory_commands::kWriteNoAddress;
    static constexpr std::uint8_t kMemIdentity = memory_commands::kIdentity;
    static constexpr int kAtCommandTimeout = 8;
    static constexpr int kPadEscapeTimeout = 2;

    // The port is the caller's; a null clock or sleeper means the program's services.
    CLoggerConnection(std::uint8_t linkKind, ILinkHost& host, std::unique_ptr<vt::ISerialPort> port,
                      vt::IClock* clock = nullptr, vt::ISleeper* sleeper = nullptr);

    void UpdateTimeouts();
    std::uint8_t LinkKind() const { return linkKind_; }
    std::int32_t FirstReplyTimeout() const { return firstTimeout_; }
    std::int32_t SecondReplyTimeout() const { return secondTimeout_; }
    std::int32_t ThirdReplyTimeout() const { return thirdTimeout_; }
    std::int32_t AtCommandTimeout() const { return atTimeout_; }
    std::int32_t DialTime() const { return dialTime_; }

    // Modem commands (each one script ending in the modem's result).
    int SendModemReset();
    int SetModemAnswerMode(bool answer);
    int SetModemCarrierWait(std::int32_t seconds);
    int SendAtCommand(const char* text);
    int SendHangUp();
    // -1 (nothing sent) when the number or the prefix holds a character that is not a dial
    // character.
    int DialNumber(const char* number, const char* prefix, bool pulse, bool usePrefix, std::int32_t dialTime,
                   std::int32_t carrierWaitSeconds, bool settle);
    int SendEscapeSequence(bool noGaps);

    // The PAD of a packet network: the call request (the address and CR; -1, nothing sent,
    // when the address is empty or holds a character that is not a dial character), the
    // recall of the PAD's attention (DLE) and the clear ("CLR").
    int SendPadCall(const char* address, std::int32_t timeoutSeconds);
    int SendPadEscape();
    int SendPadClear();

    // Memory transfers. SendMemoryCommand answers -1 when the frame would not fit its buffer.
    int SendMemoryCommand(std::uint8_t command, const std::uint8_t* data, std::int32_t dataLength,
                          std::uint32_t address, std::int32_t length, std::int32_t preDelayMs);
    int SendNextMemoryPart(std::int32_t preDelayMs);
    int RequestStatusArea(std::uint8_t type);
    int RequestSetupArea(std::uint8_t type);
    int RequestRunState(std::uint8_t type, int unused, std::int32_t preDelayMs);
    int RequestAlarmArea(std::uint8_t type, int unused, std::uint32_t address, std::int32_t length,
                         std::int32_t preDelayMs);
    std::int32_t MemoryPartsSent() const { return partsSent_; }

    // Block reads by meaning, in the command set of the logger's type: 0 when a request was
    // started, -1 when the type has no such request (nothing is sent). Images are the logger's
    // information block.
    int RequestTelephoneBlock(std::uint8_t type, std::span<const std::uint8_t> image) {
        return RequestBlock(LoggerBlock::kTelephone, type, 0, image);
    }
    int RequestLevelBlock(std::uint8_t type, std::span<const std::uint8_t> image) {
        return RequestBlock(LoggerBlock::kLevel, type, 0, image);
    }
    int RequestAlarmTableBlock(std::uint8_t type, std::span<const std::uint8_t> image) {
        return RequestBlock(LoggerBlock::kAlarmTable, type, 0, image);
    }
    int RequestExceedanceBlock(std::uint8_t type, std::span<const std::uint8_t> image) {
        return RequestBlock(LoggerBlock::kExceedance, type, 0, image);
    }
    int RequestCommentBlock(std::uint8_t type, std::span<const std::uint8_t> image) {
        return RequestBlock(LoggerBlock::kComment, type, 0, image);
    }
    int RequestDifferentialBlock(std::uint8_t type, std::span<const std::uint8_t> image) {
        return RequestBlock(LoggerBlock::kDifferential, type, 0, image);
    }
    int RequestMinMaxBlock(std::uint8_t type, int channel) {
        return RequestBlock(LoggerBlock::kMinMax, type, channel, {});
    }
    int RequestOccurrenceBlock(std::uint8_t type, int channel) {
        return RequestBlock(LoggerBlock::kOccurrence, type, channel, {});
    }
    int RequestProfileBlock(std::uint8_t type, int channel, std::span<const std::uint8_t> image) {
        return RequestBlock(LoggerBlock::kProfile, type, channel, image);
    }
    // `identifying`: the logger is being identified over the cable; `param` asks the binary
    // loggers for the long form of the block.
    int RequestInfoBlock(std::uint8_t type, std::span<const std::uint8_t> image, bool identifying,
                         std::int32_t preDelayMs, bool param);
    // Uploads: a settings block ("Z"), the closing command after the last block, a binary
    // block-write frame ("W").
    int WriteSettingsBlock(std::uint8_t type, std::span<const std::uint8_t> data);
    int SendUploadEnd(std::uint8_t type);
    int WriteBinaryBlock(std::span<const std::uint8_t> frame);

    // Identification of a logger of unknown type: one information-block request to each
    // candidate of the link in turn until one answers. Both answer whether identification
    // still runs; the owner hears its end through OnSessionDone.
    bool StartIdentification();
    bool ProbeNextLoggerType(bool flag);
    std::uint8_t GetIdentifiedType() const { return identifiedType_; }
    bool IsIdentifying() const { return identifying_; }
    // Sets and answers the identified type from an information block (kept when the block's
    // type byte names no type).
    std::uint8_t LoggerTypeFromInfoBlock(std::span<const std::uint8_t> block);

    // How the end of a multi-part transfer reaches the owner after the tick that ended it:
    // the poster runs the function once the tick has returned (a window posts it to itself).
    // Without a poster the end is reported at once.
    using EndPoster = std::function<void(std::function<void()>)>;
    void SetEndPoster(EndPoster poster) { endPoster_ = std::move(poster); }

    void OnRequestDone() override;

protected:
    EncoderContext Context(bool identifying) const;
    int Start(const std::optional<LoggerCommand>& command);
    int RequestBlock(LoggerBlock block, std::uint8_t type, int channel, std::span<const std::uint8_t> image);
    // Reads the candidate's reply and refines its type; false when identification must go on.
    bool IdentifyFromReply();

    int ModemCommand(const char* text, std::int32_t timeoutSeconds, std::int32_t postDelayMs = 0);
    static bool IsMemoryType(std::uint8_t type) { return type == 14 || type == 15; }

    std::uint8_t linkKind_;
    std::int32_t dialTime_ = 0;
    std::int32_t firstTimeout_ = 5;
    std::int32_t secondTimeout_ = 5;
    std::int32_t thirdTimeout_ = 10;
    std::int32_t atTimeout_ = kAtCommandTimeout;
    bool identifying_ = false;

    // Identification.
    std::int32_t probeIndex_ = -1;
    bool secondList_ = false;
    bool wakeUpSent_ = false;
    std::uint8_t probeType_ = kUnknownLoggerType;
    std::uint8_t identifiedType_ = kUnknownLoggerType;
    std::unique_ptr<LoggerInfoImage> scratch_;
    EndPoster endPoster_;

    // Memory transfer.
    std::uint8_t memCommand_ = 0;
    std::uint32_t memAddress_ = 0;
    std::int32_t memRemaining_ = 0;
    std::int32_t partLength_ = 0;
    std::int32_t partsSent_ = 0;
    std::vector<std::uint8_t> memData_;
    std::vector<std::uint8_t> frame_;
};
