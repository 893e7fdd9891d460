// The numbered steps of an exchange. The generic codes (below 36) run the modem, packet-network
// and paging dialogues around a session; codes from 36 up belong to the session classes. A
// list of steps always ends in STEP_END entries.
#pragma once

#include <array>
#include <cstdint>

enum CommsStep : std::int32_t {
    STEP_WAIT_AFTER_PAGE = -13,
    STEP_PAGER_MODEM_INIT = -12,
    STEP_DIAL_PAGER_SERVICE = -11,
    STEP_WAIT_AFTER_WAKE_CALL = -10,
    STEP_MODEM_SETUP_STD = -9,
    STEP_DIAL_WAKE_NUMBER = -8,
    STEP_HANG_UP = -7,
    STEP_ESCAPE = -6,
    STEP_MODEM_INIT = -4,
    STEP_MODEM_SETUP = -3,
    STEP_ANSWER_OFF = -2,
    STEP_MODEM_RESET = -1,
    STEP_DIAL = 0,
    STEP_END = 3,
    STEP_LINE_E7 = 20,
    STEP_PAD_CALL = 21,
    STEP_LINE_N8 = 22,
    STEP_PAD_RECALL = 23,
    STEP_PAD_CLEAR = 24,
    // A session step that the session decided to pass over (it starts nothing).
    STEP_PASSED_OVER = 31,
    STEP_SEND_PAGE = 32,
    // The first code that belongs to a session.
    STEP_SESSION_FIRST = 36,
};

inline constexpr int kStepListSize = 150;
using StepList = std::array<std::int32_t, kStepListSize>;

// Connection types as the exchange reads them (SessionRecord::connectionType).
inline constexpr std::uint8_t kCommsTelephone = 0;  // cable, modem or pager by the dial mode
inline constexpr std::uint8_t kCommsPad = 2;        // X.28 packet network
inline constexpr std::uint8_t kCommsModem = 5;      // modem on its own link kind
// Dial modes of connection type 0.
inline constexpr std::uint8_t kDialWakeCall = 1;
inline constexpr std::uint8_t kDialPage = 2;

// The link kind of a connection type (the link's time-outs and modem handling follow it).
std::uint8_t LinkKindOfConnection(std::uint8_t connectionType);

// True for the connection types whose line runs through a modem (escape and hang-up at the end).
inline bool IsModemConnection(std::uint8_t connectionType) {
    return connectionType == kCommsTelephone || connectionType == kCommsModem;
}

// The channel count of a logger type.
int LoggerTypeChannelCount(std::uint8_t loggerType);
