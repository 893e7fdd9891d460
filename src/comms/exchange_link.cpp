#include "comms/exchange_link.h"

#include "link/logger_connection.h"

int CConnectionLink::OpenPort(int portIndex, std::int32_t baud, bool crMode) {
    return c_.OpenPort(static_cast<std::uint8_t>(portIndex), baud, crMode);
}

vt::PortOpenFailure CConnectionLink::LastOpenFailure() {
    return c_.Port().LastOpenFailure();
}

int CConnectionLink::ClosePort() {
    return c_.ClosePort();
}
bool CConnectionLink::IsPortOpen() {
    return c_.Port().IsOpen();
}
void CConnectionLink::WriteModemReset() {
    // On a closed port there is nobody to hear it.
    if (c_.Port().IsOpen()) c_.WriteModemReset();
}
int CConnectionLink::SetCommParams(std::int32_t baud, bool crMode, std::uint8_t lineCode, bool dtrPulse) {
    return c_.SetCommParams(baud, crMode, lineCode, dtrPulse);
}
int CConnectionLink::SendAtCommand(const char* text) {
    return c_.SendAtCommand(text);
}
int CConnectionLink::SetModemCarrierWait(std::int32_t seconds) {
    return c_.SetModemCarrierWait(seconds);
}
int CConnectionLink::DialNumber(const char* number, const char* prefix, bool pulse, bool usePrefix,
                                std::int32_t dialTime, std::int32_t carrierWaitSeconds, bool settle) {
    return c_.DialNumber(number, prefix, pulse, usePrefix, dialTime, carrierWaitSeconds, settle);
}
int CConnectionLink::SendHangUp() {
    return c_.SendHangUp();
}
int CConnectionLink::SendEscapeSequence(bool noGaps) {
    return c_.SendEscapeSequence(noGaps);
}
int CConnectionLink::SetModemAnswerMode(bool answer) {
    return c_.SetModemAnswerMode(answer);
}
int CConnectionLink::SendModemReset() {
    return c_.SendModemReset();
}
int CConnectionLink::SendPadCall(const char* address, std::int32_t timeoutSeconds) {
    return c_.SendPadCall(address, timeoutSeconds);
}
int CConnectionLink::SendPadEscape() {
    return c_.SendPadEscape();
}
int CConnectionLink::SendPadClear() {
    return c_.SendPadClear();
}
int CConnectionLink::RunCommandList(const LinkCommandList& list) {
    return c_.RunCommandList(list);
}
int CConnectionLink::StartWait(int ms) {
    return c_.StartWait(ms);
}
int CConnectionLink::GetResult() {
    return c_.GetResult(nullptr);
}
int CConnectionLink::RequestCancel() {
    return c_.RequestCancel();
}
bool CConnectionLink::IsBusy() {
    return !c_.IsSessionClosed() || c_.IsIdentifying();
}
std::int32_t CConnectionLink::BaudRate() {
    return c_.BaudRate();
}
void CConnectionLink::Shutdown() {
    // Closing the session directly: the request ends without reporting to a dialog that is
    // going away.
    if (c_.IsSessionClosed()) return;
    c_.RequestCancel();
    c_.CloseSession();
}
