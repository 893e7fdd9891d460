// The scripts of the reply kinds: the states each kind runs after the optional leading wait,
// and which capture files it needs.
#pragma once

#include <array>
#include <cstdint>

#include "link/link_request.h"

struct ScriptStep {
    std::uint8_t state;
    std::uint32_t param;
};

enum class CaptureNeed : std::uint8_t { None, Binary, Text };

struct ReplyScript {
    std::uint8_t count;
    std::array<ScriptStep, 4> steps;
    CaptureNeed capture;
    bool onlyListens;  // kinds that do not drain the input before they start
};

inline constexpr std::uint32_t kChunkPauseMs = 200;

inline constexpr std::array<ReplyScript, REPLY_KIND_COUNT> kReplyScripts = {{
    /* 0 REPLY_HEX_CAPTURE */ {
        2, {{{STATE_SEND_COMMAND, 0}, {STATE_CAPTURE_HEX, 0}}}, CaptureNeed::Binary, false},
    /* 1 REPLY_TERMINATOR_THEN_HEX_SEND */
    {3,
     {{{STATE_SEND_COMMAND, 0}, {STATE_AWAIT_TERMINATOR, 0}, {STATE_SEND_HEX_RECORDS, 0}}},
     CaptureNeed::None,
     false},
    /* 2 REPLY_TERMINATOR_HEX_SEND_CAPTURE */
    {4,
     {{{STATE_SEND_COMMAND, 0},
       {STATE_AWAIT_TERMINATOR, 0},
       {STATE_SEND_HEX_RECORDS, 0},
       {STATE_CAPTURE_HEX, 0}}},
     CaptureNeed::Binary,
     false},
    /* 3 REPLY_MODEM_RESULT */
    {2, {{{STATE_SEND_COMMAND, 0}, {STATE_MODEM_RESULT, 0}}}, CaptureNeed::None, false},
    /* 4 REPLY_TERMINATOR_THEN_DATA (+ STATE_AWAIT_ACK when ackModeB is 1) */
    {3,
     {{{STATE_SEND_COMMAND, 0}, {STATE_AWAIT_TERMINATOR, 0}, {STATE_SEND_DATA, 0}}},
     CaptureNeed::None,
     false},
    /* 5 REPLY_SEND_ONLY */ {1, {{{STATE_SEND_COMMAND, 0}}}, CaptureNeed::None, false},
    /* 6 REPLY_HEX_SEND_HEX_REPLY */
    {2, {{{STATE_SEND_HEX_RECORDS, 0}, {STATE_HEX_REPLY, 0}}}, CaptureNeed::Binary, false},
    /* 7 REPLY_HEX_SEND_CAPTURE */
    {2, {{{STATE_SEND_HEX_RECORDS, 0}, {STATE_CAPTURE_HEX, 0}}}, CaptureNeed::Binary, false},
    /* 8 REPLY_HEX_SEND_HEX_REPLY_2 */
    {2, {{{STATE_SEND_HEX_RECORDS, 0}, {STATE_HEX_REPLY, 0}}}, CaptureNeed::Binary, false},
    /* 9 REPLY_CLR_TEXT */ {2, {{{STATE_SEND_COMMAND, 0}, {STATE_PAD_REPLY, 0}}}, CaptureNeed::None, false},
    /* 10 REPLY_LINE_CAPTURE */
    {2, {{{STATE_SEND_COMMAND, 0}, {STATE_CAPTURE_LINES, 0}}}, CaptureNeed::Text, false},
    /* 11 REPLY_CRC_BLOCKS */
    {2, {{{STATE_SEND_COMMAND, 0}, {STATE_CRC_FRAMES, 0}}}, CaptureNeed::Binary, false},
    /* 12 REPLY_BINARY_DOWNLOAD */
    {2, {{{STATE_SEND_COMMAND, 0}, {STATE_BINARY_BLOCKS, 0}}}, CaptureNeed::Binary, false},
    /* 13 REPLY_TERMINATOR */
    {2, {{{STATE_SEND_COMMAND, 0}, {STATE_AWAIT_TERMINATOR, 0}}}, CaptureNeed::None, false},
    /* 14 REPLY_TERMINATOR_THEN_CHUNKS */
    {4,
     {{{STATE_SEND_COMMAND, 0},
       {STATE_AWAIT_TERMINATOR_B, 0},
       {STATE_WAIT, kChunkPauseMs},
       {STATE_SEND_DATA, 0}}},
     CaptureNeed::None,
     false},
    /* 15 REPLY_WAIT_ONLY */ {0, {}, CaptureNeed::None, false},
    /* 16 REPLY_TERMINATOR_THEN_CHUNKS_2 */
    {4,
     {{{STATE_SEND_COMMAND, 0},
       {STATE_AWAIT_TERMINATOR_B, 0},
       {STATE_WAIT, kChunkPauseMs},
       {STATE_SEND_DATA_THEN_ACK, 0}}},
     CaptureNeed::None,
     false},
    /* 17 REPLY_SIGNAL_QUALITY */
    {2, {{{STATE_SEND_COMMAND, 0}, {STATE_SIGNAL_QUALITY, 0}}}, CaptureNeed::Text, false},
    /* 18 REPLY_CR_LINES_ONLY */ {1, {{{STATE_CR_LINES, 0}}}, CaptureNeed::None, false},
    /* 19 REPLY_CR_LINES */ {2, {{{STATE_SEND_COMMAND, 0}, {STATE_CR_LINES, 0}}}, CaptureNeed::None, false},
    /* 20 REPLY_BINARY_SINGLE */
    {3,
     {{{STATE_SEND_COMMAND, 0}, {STATE_BINARY_REPLY, 0}, {STATE_BINARY_BLOCKS, 0}}},
     CaptureNeed::Binary,
     false},
    /* 21 REPLY_LINE_CAPTURE_ONLY */ {1, {{{STATE_CAPTURE_LINES, 0}}}, CaptureNeed::Text, true},
    /* 22 REPLY_RAW_CAPTURE */ {1, {{{STATE_RAW_CAPTURE, 0}}}, CaptureNeed::None, true},
    /* 23 REPLY_MEMORY */
    {2, {{{STATE_SEND_COMMAND, 0}, {STATE_MEMORY_REPLY, 0}}}, CaptureNeed::Binary, false},
    /* 24 REPLY_TERMINATOR_ONLY */ {1, {{{STATE_AWAIT_TERMINATOR, 0}}}, CaptureNeed::None, true},
}};

// Kinds whose Intel HEX record list is built from the reply's data.
inline constexpr bool BuildsHexRecords(std::uint8_t kind) {
    return kind == REPLY_TERMINATOR_THEN_HEX_SEND || kind == REPLY_TERMINATOR_HEX_SEND_CAPTURE ||
           kind == REPLY_HEX_SEND_HEX_REPLY || kind == REPLY_HEX_SEND_CAPTURE ||
           kind == REPLY_HEX_SEND_HEX_REPLY_2;
}
// Kinds that copy the reply's data into the pending buffer.
inline constexpr bool CopiesPendingData(std::uint8_t kind) {
    return kind == REPLY_TERMINATOR_THEN_DATA || kind == REPLY_TERMINATOR_THEN_CHUNKS ||
           kind == REPLY_TERMINATOR_THEN_CHUNKS_2;
}
