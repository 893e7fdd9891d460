// Every logger model that the suite knows: its type code, name word, channel count, family,
// and the connection kinds over which, and the baud rates at which, it can be reached.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kBaudCodeCount = 10;
inline constexpr int kLoggerTypeRowCount = 68;
inline constexpr std::uint8_t kUnidentifiedLoggerType = 255;

struct LoggerTypeRow {
    std::uint8_t typeCode;  // 255: a logger not yet identified
    std::uint8_t zero;
    std::uint16_t nameWord;  // word number of the type's name
    std::uint8_t channels;
    std::uint8_t family;                                     // 0 to 30
    std::uint16_t offeredKinds;                              // OR of the ten allowed masks
    std::array<std::uint16_t, kBaudCodeCount> allowedKinds;  // per baud code: kinds allowed
    std::array<std::uint16_t, kBaudCodeCount> defaultKinds;  // per baud code: kinds it is default for
};

// Connection-kind bits.
enum : std::uint16_t {
    kKindCable = 0x0001,     // connection type 1, and every type from 8 up
    kKindDirect = 0x0002,    // connection type 0, dial mode 0
    kKindType2 = 0x0004,     // connection type 2
    kKindDialled = 0x0008,   // connection type 0, any other dial mode
    kKindSms = 0x0010,       // connection type 3
    kKindType4 = 0x0020,     // connection type 4
    kKindType5 = 0x0040,     // connection type 5
    kKindInternet = 0x0080,  // connection type 6
    kKindType7 = 0x0100,     // connection type 7
};

// The row of a type code (the last row with that code); row 0 (type 255) when none has it.
const LoggerTypeRow& FindLoggerTypeRow(std::uint8_t typeCode);
// Row 0 to 67 in table order; row 0 for a number outside the table.
const LoggerTypeRow& GetLoggerTypeRow(int row);

// The connection-kind bit of a connection type and dial mode.
std::uint16_t ConnectionKindBit(std::uint8_t connectionType, std::uint8_t dialMode);

// A baud code allowed for the connection: `baudCode` itself when the type allows it for the
// connection's kind, else the highest code whose default mask holds the kind, else `baudCode`
// unchanged (also when negative, meaning none chosen yet). `*kindBit` receives the kind bit.
std::int8_t SelectAllowedBaudCode(std::int8_t baudCode, std::uint16_t* kindBit, std::uint8_t typeCode,
                                  std::uint8_t connectionType, std::uint8_t dialMode);

// 0 = 300, 1 = 1200, ... 9 = 230400 bit/s; any other code gives 300.
std::int32_t BaudCodeToRate(int baudCode);
// The code of a rate; 4 (9600) for a rate that has none.
int BaudRateToCode(std::int32_t rate);

// Types that must be identified by a probe before a download.
bool NeedsLoggerProbe(std::uint8_t typeCode);

// The image code of a type for the type image list: of the first image set of its family when
// `firstSet` is true (as every caller asks), else of the second.
int GetLoggerTypeImage(std::uint8_t typeCode, bool firstSet);
