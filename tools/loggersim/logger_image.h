// What one simulated logger holds, as the logger holds it: its type, the phone number a modem
// dial selects it by, its information block, the tables of its alarm settings and report, and
// its memory (types 14 and 15 are read and written as plain memory). Each read command
// answers from these tables; an upload's settings blocks are taken apart into them (see
// upload_blocks.cpp), so a later download returns what was written.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "logger_types.h"
#include "wire_codec.h"

namespace sim {

// The tables of the alarm settings and the report, each in the layout its read returns.
struct LoggerTables {
    Bytes telephones;     // 16 dial strings of 16 bytes
    Bytes levels;         // per channel: upper, lower, minimum night, a word (rate of change or the
                          // two exceedance settings), two more words
    Bytes comments;       // short (16) and long (128) comment, for loggers that keep them apart
    Bytes alarms;         // 16 alarm entries of 4 bytes
    Bytes differentials;  // 16 raw values, one per alarm entry
    Bytes exceedances;    // 32 records of 4 bytes
    std::array<Bytes, kChannelTables> minMax;       // 32 records of 8 bytes
    std::array<Bytes, kChannelTables> occurrences;  // 16 bytes not used, 32 records of 2 bytes
    std::array<Bytes, kChannelTables> quarterHour;  // raw[7 day types][96 points]
    std::array<Bytes, kChannelTables> hourly;       // raw[7 day types][2 bands][24 hours]
    bool operator==(const LoggerTables&) const = default;
};

class LoggerImage {
public:
    static constexpr std::size_t kInfoSize = sim::kInfoSize;
    static constexpr std::size_t kTelephoneSlot = 16;
    static constexpr std::size_t kLevelRecord = 12;
    static constexpr std::size_t kShortComment = 16;
    static constexpr std::size_t kLongComment = 128;
    static constexpr std::size_t kAlarmEntry = 4;
    static constexpr int kAlarmEntries = 16;
    // The site a logger stands for when it is given none.
    static constexpr const char* kDefaultZone = "0090";
    static constexpr const char* kDefaultLocation = "001";

    // A logger of the given type with plausible contents (logger_contents.cpp).
    static LoggerImage Defaults(int type);
    // A logger of the given type that holds other bytes than the built-in contents wherever an
    // upload writes: its telephone slots, levels (with the exceedance settings and rates of
    // change), comments, alarm entries, differential levels and profiles, and in the memory of
    // types 14 and 15 the alarm records, the eight-point areas and the setup flag bytes. Its
    // identity and the rest of its information block are the built-in ones. Every such byte lies
    // at least 91 away from the built-in one, further than any value an upload changes moves it,
    // and is neither 0x00 nor 0xFF, which an upload sends for what its configuration does not
    // hold: neither the built-in contents nor a changed configuration write it back unchanged
    // (logger_contents.cpp).
    static LoggerImage HoldingOtherBytes(int type);
    // Reads an image file (format in `loggersim --help`); false with a message on a bad line.
    static bool Load(const std::string& path, LoggerImage& out, std::string* error);

    int Type() const { return type_; }
    // Channel count (by type unless the image file sets it) and the channels of the level block.
    int Channels() const;
    std::size_t LevelChannels() const;
    // The part of the information block that an "H" read returns.
    Bytes InfoPart() const;
    const std::string& Number() const { return number_; }
    void SetNumber(std::string number) { number_ = std::move(number); }
    // Writes the site id of the zone and location into the place where the type keeps it.
    void SetSite(const std::string& zone, const std::string& location);

    // The ASCII command set of these two digits ("10", "20", "50", "40").
    bool SpeaksAsciiSet(std::string_view set) const;
    bool SpeaksBinary() const;
    bool SpeaksMemory() const;
    // Whether each record of an ASCII read of the "10" and "20" sets waits for ACK or NAK.
    bool AwaitsRecordAcks() const;
    // Loggers found on the second identification list answer the "AAAA" wake-up with "A".
    bool AnswersWakeUp() const;
    // The setup flags turn on channel pairs: alarm entries hold a 3-bit channel, a second
    // channel and the channel option, and the logger keeps differential levels.
    bool PairsChannels() const;
    // Whether the setup flags put the logger's settings into its binary form: its level records
    // then hold a rate of change where the others hold the two exceedance settings.
    bool KeepsRatesOfChange() const;
    // A logger whose image file gave it a short comment only (its comment read answers 16 bytes).
    bool KeepsOnlyShortComment() const;

    // Data an ASCII read command returns (letter and, for M, P and p, the channel number).
    Bytes AsciiRead(char letter, int digit) const;
    // Data stream a binary read command returns; empty when the letter is not served.
    Bytes BinaryRead(char letter, std::span<const std::uint8_t> params) const;

    // Takes a sequence of settings blocks (the data of a "Z" or "W" write) into the tables.
    // Returns the number of blocks taken, or -1 when a block is malformed (nothing after it is
    // taken).
    int ApplyBlocks(std::span<const std::uint8_t> data);

    // Memory: reads fail outside the regions the logger has.
    bool ReadMemory(std::uint32_t address, std::size_t count, Bytes& out) const;
    bool WriteMemory(std::uint32_t address, std::span<const std::uint8_t> data);
    // A region of memory at an address (replacing one that starts there).
    void AddMemory(std::uint32_t address, Bytes bytes) { memory_[address] = std::move(bytes); }

    Bytes& Info() { return info_; }
    const Bytes& Info() const { return info_; }
    LoggerTables& Tables() { return tables_; }
    const LoggerTables& Tables() const { return tables_; }
    // The short and long comment, from wherever the type keeps them (144 bytes).
    Bytes Comments() const;
    void SetComments(std::span<const std::uint8_t> shortComment, std::span<const std::uint8_t> longComment);

    // Every byte the logger holds, in the same order for every logger of its type: the
    // information block, the tables, the memory regions.
    Bytes Contents() const;

    // Same type, number, information block, tables and memory.
    bool operator==(const LoggerImage&) const = default;

private:
    // The table an image file's "block KEY" line or a read of that key names; null for none.
    Bytes* Table(const std::string& key);
    const Bytes* Table(const std::string& key) const;

    int type_ = 56;
    int channels_ = 0;  // 0: by type
    std::string number_;
    Bytes info_;
    LoggerTables tables_;
    std::map<std::uint32_t, Bytes> memory_;
};

}  // namespace sim
