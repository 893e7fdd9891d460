// What an exchange asks of its link: the port, the generic modem, packet-network and paging
// requests, the outcome of the last request and cancelling. The exchange dialog talks to the
// link only through this interface (tests put a recording stand-in behind it); sessions start
// their own block requests on the connection it exposes.
#pragma once

#include <cstdint>

#include "link/link_command_list.h"
#include "platform/port_open_failure.h"

class CLoggerConnection;

class IExchangeLink {
public:
    virtual ~IExchangeLink() = default;

    // The connection behind the link, for the sessions' own requests and replies; null where
    // a stand-in has none.
    virtual CLoggerConnection* Connection() = 0;

    // The port. WriteModemReset writes "ATZ" straight to an open port and does nothing on a
    // closed one.
    virtual int OpenPort(int portIndex, std::int32_t baud, bool crMode) = 0;
    // Why the last OpenPort failed, as far as the port tells.
    virtual vt::PortOpenFailure LastOpenFailure() { return {}; }
    virtual int ClosePort() = 0;
    virtual bool IsPortOpen() = 0;
    virtual void WriteModemReset() = 0;
    virtual int SetCommParams(std::int32_t baud, bool crMode, std::uint8_t lineCode, bool dtrPulse) = 0;

    // Requests: each answers 0 when it started (its end is reported later) and -1 when it
    // started nothing.
    virtual int SendAtCommand(const char* text) = 0;
    virtual int SetModemCarrierWait(std::int32_t seconds) = 0;
    virtual int DialNumber(const char* number, const char* prefix, bool pulse, bool usePrefix,
                           std::int32_t dialTime, std::int32_t carrierWaitSeconds, bool settle) = 0;
    virtual int SendHangUp() = 0;
    virtual int SendEscapeSequence(bool noGaps) = 0;
    virtual int SetModemAnswerMode(bool answer) = 0;
    virtual int SendModemReset() = 0;
    virtual int SendPadCall(const char* address, std::int32_t timeoutSeconds) = 0;
    virtual int SendPadEscape() = 0;
    virtual int SendPadClear() = 0;
    virtual int RunCommandList(const LinkCommandList& list) = 0;
    virtual int StartWait(int ms) = 0;

    // The outcome of the request that ended last.
    virtual int GetResult() = 0;
    // 1 when the running request will end as cancelled.
    virtual int RequestCancel() = 0;
    // True while a request (or an identification chain) runs.
    virtual bool IsBusy() = 0;
    virtual std::int32_t BaudRate() = 0;
    // Ends whatever still runs: the script at its end with the cancel flag set, one tick, so
    // that the link closes its session.
    virtual void Shutdown() = 0;
};

// The link of a real connection.
class CConnectionLink : public IExchangeLink {
public:
    explicit CConnectionLink(CLoggerConnection& connection) : c_(connection) {}

    CLoggerConnection* Connection() override { return &c_; }
    int OpenPort(int portIndex, std::int32_t baud, bool crMode) override;
    vt::PortOpenFailure LastOpenFailure() override;
    int ClosePort() override;
    bool IsPortOpen() override;
    void WriteModemReset() override;
    int SetCommParams(std::int32_t baud, bool crMode, std::uint8_t lineCode, bool dtrPulse) override;
    int SendAtCommand(const char* text) override;
    int SetModemCarrierWait(std::int32_t seconds) override;
    int DialNumber(const char* number, const char* prefix, bool pulse, bool usePrefix, std::int32_t dialTime,
                   std::int32_t carrierWaitSeconds, bool settle) override;
    int SendHangUp() override;
    int SendEscapeSequence(bool noGaps) override;
    int SetModemAnswerMode(bool answer) override;
    int SendModemReset() override;
    int SendPadCall(const char* address, std::int32_t timeoutSeconds) override;
    int SendPadEscape() override;
    int SendPadClear() override;
    int RunCommandList(const LinkCommandList& list) override;
    int StartWait(int ms) override;
    int GetResult() override;
    int RequestCancel() override;
    bool IsBusy() override;
    std::int32_t BaudRate() override;
    void Shutdown() override;

private:
    CLoggerConnection& c_;
};
