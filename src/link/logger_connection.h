// The link that knows its line: reply time-outs by link kind, the Hayes modem commands, and the
// escaped memory transfers of loggers of types 14 and 15 (reads split into 500-byte parts that
// append to one capture file).
#pragma once

#include <cstdint>
#include <vector>

#include "link/logger_link.h"

inline constexpr std::uint32_t LOGGER_STATUS_AREA_ADDR = 0x43F000;
inline constexpr std::uint32_t LOGGER_SETUP_AREA_ADDR = 0x43F800;
inline constexpr std::uint32_t LOGGER_RUN_STATE_ADDR = 0x60000000;

class CLoggerConnection : public CLoggerLink {
public:
    // Memory commands.
    static constexpr std::uint8_t kMemRead = 0x22;
    static constexpr std::uint8_t kMemWrite = 0x23;
    static constexpr std::uint8_t kMemWriteNoAddress = 0x2E;
    static constexpr std::uint8_t kMemIdentity = 0x20;
    static constexpr int kAtCommandTimeout = 8;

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

    void OnRequestDone() override;

protected:
    int ModemCommand(const char* text, std::int32_t timeoutSeconds, std::int32_t postDelayMs = 0);
    static bool IsMemoryType(std::uint8_t type) { return type == 14 || type == 15; }

    std::uint8_t linkKind_;
    std::int32_t dialTime_ = 0;
    std::int32_t firstTimeout_ = 5;
    std::int32_t secondTimeout_ = 5;
    std::int32_t thirdTimeout_ = 10;
    std::int32_t atTimeout_ = kAtCommandTimeout;
    bool identifying_ = false;

    // Memory transfer.
    std::uint8_t memCommand_ = 0;
    std::uint32_t memAddress_ = 0;
    std::int32_t memRemaining_ = 0;
    std::int32_t partLength_ = 0;
    std::int32_t partsSent_ = 0;
    std::vector<std::uint8_t> memData_;
    std::vector<std::uint8_t> frame_;
};
