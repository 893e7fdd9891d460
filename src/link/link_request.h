// What a caller hands the link engine for one exchange with a logger or modem: the request,
// the reply description, the reply kinds, the script states and the result codes.
#pragma once

#include <cstdint>

// Outcome of a request (0 while it runs and at success).
enum LinkResult : std::int16_t {
    LINK_OK = 0,
    LINK_DUPLICATE_BLOCK = 1,
    LINK_CHECKSUM_ERROR = 2,
    LINK_TIMEOUT = 3,
    LINK_SEQUENCE_ERROR = 4,
    LINK_CANCELLED = 5,
    LINK_NO_TERMINATOR = 9,
    LINK_NO_CARRIER = 10,
    LINK_MODEM_ERROR = 11,
    LINK_RING = 12,
    LINK_NAK = 13,
    LINK_LOGGER_ERROR = 14,
    LINK_WRITE_STALLED = 15,
    LINK_NO_MODEM_RESPONSE = 16,
    LINK_SESSION_LIMIT = 17,
    LINK_CAPTURE_FILE_ERROR = 18,
    LINK_LOGGER_CODE_BASE = 1000,  // + the cause of a packet-network clear
};

// Selects the script of send and receive states that a request runs.
enum LinkReplyKind : std::uint8_t {
    REPLY_HEX_CAPTURE = 0,
    REPLY_TERMINATOR_THEN_HEX_SEND = 1,
    REPLY_TERMINATOR_HEX_SEND_CAPTURE = 2,
    REPLY_MODEM_RESULT = 3,
    REPLY_TERMINATOR_THEN_DATA = 4,
    REPLY_SEND_ONLY = 5,
    REPLY_HEX_SEND_HEX_REPLY = 6,
    REPLY_HEX_SEND_CAPTURE = 7,
    REPLY_HEX_SEND_HEX_REPLY_2 = 8,
    REPLY_CLR_TEXT = 9,
    REPLY_LINE_CAPTURE = 10,
    REPLY_CRC_BLOCKS = 11,
    REPLY_BINARY_DOWNLOAD = 12,
    REPLY_TERMINATOR = 13,
    REPLY_TERMINATOR_THEN_CHUNKS = 14,
    REPLY_WAIT_ONLY = 15,
    REPLY_TERMINATOR_THEN_CHUNKS_2 = 16,
    REPLY_SIGNAL_QUALITY = 17,
    REPLY_CR_LINES_ONLY = 18,
    REPLY_CR_LINES = 19,
    REPLY_BINARY_SINGLE = 20,
    REPLY_LINE_CAPTURE_ONLY = 21,
    REPLY_RAW_CAPTURE = 22,
    REPLY_MEMORY = 23,
    REPLY_TERMINATOR_ONLY = 24,
    REPLY_KIND_COUNT = 25,
};

// States of a script.
enum LinkState : std::uint8_t {
    STATE_SEND_COMMAND = 0,
    STATE_SEND_HEX_RECORDS = 1,
    STATE_AWAIT_TERMINATOR = 2,
    STATE_CAPTURE_HEX = 3,
    STATE_END = 4,
    STATE_AWAIT_RECORD_ACK = 5,
    STATE_MODEM_RESULT = 6,
    STATE_SEND_DATA = 8,
    STATE_AWAIT_ACK = 9,
    STATE_HEX_WRITE_REPLY = 11,
    STATE_HEX_REPLY = 12,
    STATE_PAD_REPLY = 13,
    STATE_EXPECT_TEXT = 15,
    STATE_CAPTURE_LINES = 16,
    STATE_CRC_FRAMES = 17,
    STATE_BINARY_BLOCKS = 18,
    STATE_AWAIT_TERMINATOR_B = 19,
    STATE_WAIT = 20,
    STATE_SEND_LIST_COMMAND = 21,
    STATE_SEND_DATA_THEN_ACK = 22,
    STATE_SIGNAL_QUALITY = 24,
    STATE_CR_LINES = 25,
    STATE_BINARY_REPLY = 27,
    STATE_RAW_CAPTURE = 28,
    STATE_MEMORY_REPLY = 29,
};

// How the reply to a request looks and what is sent after the command.
struct LinkReplySpec {
    std::uint8_t kind = REPLY_SEND_ONLY;  // a LinkReplyKind
    std::uint8_t terminator = 0;          // awaited by the terminator states
    const std::uint8_t* data = nullptr;   // Intel HEX record data or raw data chunks
    std::int32_t dataLength = 0;
    bool appendEndRecord = false;    // the Intel HEX list ends with ":00000001FF"
    std::int32_t expectedTotal = 0;  // data bytes the whole reply should carry
    std::int16_t startAddress = 0;   // address of the first Intel HEX record sent
    std::uint8_t extraByte = 0;      // before each sent record's data; kind 23: reply code
};

struct LinkRequest {
    const char* command = nullptr;
    std::int32_t commandLength = 0;
    std::int32_t ackMode = 0;   // received Intel HEX records: 0 none, 1 ACK/NAK, 2 request records
    std::int32_t ackModeB = 0;  // sent records and binary blocks: 0 none, 1 ACK/NAK, 2 'A' replies
    const LinkReplySpec* reply = nullptr;
    std::int32_t firstBlock = 0;  // int16: first record or block address, accepted out of sequence
    std::int32_t timeoutSeconds = 5;
    std::int32_t progressUnits = -1;  // -1: no progress display
    std::int32_t byteDelayMs = 0;
    std::int32_t preDelayMs = 0;
    std::int32_t delaySwitchCount = 1000;
    std::int32_t laterByteDelayMs = 1500;
    bool continued = false;         // more parts of the same transfer follow
    bool keepCaptureFiles = false;  // append to the capture files of the request before
};

// Byte values of the protocols.
namespace link_bytes {
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kLf = 0x0A;
inline constexpr std::uint8_t kEsc = 0x1B;
inline constexpr std::uint8_t kSyn = 0x16;
inline constexpr std::uint8_t kDle = 0x10;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kCancelAck = 't';
}  // namespace link_bytes

// Commands of the escaped memory protocol.
namespace memory_commands {
inline constexpr std::uint8_t kIdentity = 0x20;
inline constexpr std::uint8_t kRead = 0x22;
inline constexpr std::uint8_t kWrite = 0x23;
inline constexpr std::uint8_t kWriteNoAddress = 0x2E;
}  // namespace memory_commands

// Slots of a script.
inline constexpr int kScriptSlots = 10;

// Sizes of the engine's buffers and capture records.
inline constexpr int kReceiveBufferSize = 32768;
inline constexpr int kReadChunkMax = 16384;
inline constexpr int kSendBufferSize = 1001;
inline constexpr int kTextBufferSize = 4097;
inline constexpr int kHexCaptureRecordSize = 42;
inline constexpr int kHexRecordDataMax = 33;  // data bytes that fit before the checksum byte
inline constexpr int kBlockRecordShort = 264;
inline constexpr int kBlockRecordLong = 8201;
inline constexpr int kBlockDataMax = 8192;
inline constexpr int kMemoryPartMax = 500;
// A memory read goes out in parts of 500, 499, 498, ... bytes, the last part what remains. A
// reply names neither its address nor its part, so no two parts of one transfer ask for the
// same length: a late copy of another part's reply never has the length of the part in flight.
inline constexpr std::int32_t MemoryReadPartLength(std::int32_t part, std::int32_t remaining) {
    const std::int32_t most = kMemoryPartMax - part;
    return remaining < most ? remaining : most;
}
// The most one read can carry: one part of every length from 500 down to 1.
inline constexpr std::int32_t kMemoryReadMax = kMemoryPartMax * (kMemoryPartMax + 1) / 2;
// Leading byte and four trailing bytes around the data of a read reply's payload.
inline constexpr int kMemoryReadPayloadOverhead = 5;
inline constexpr int kMemoryFrameBufferSize = 1000;
inline constexpr int kDataChunkBytes = 20;      // pending data go out in chunks of this size
inline constexpr int kHexEndRecordLength = 11;  // ":00000001FF" without a CR
// The time left is shown once the bar has counted more than this many segments beyond the
// command's own.
inline constexpr int kTimeRemainingAfterSegments = 15;
// A record-wise reader ends a frame that takes longer than this many time-outs.
inline constexpr int kFrameGuardFactor = 4;
