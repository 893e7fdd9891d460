// What one simulated logger holds: its type, the phone number a modem dial selects it by, its
// information block, the reply blocks that its read commands return, and its memory (types 14
// and 15 are read and written as plain memory). Uploaded settings blocks change the reply
// blocks, so a later download returns what was written.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "wire_codec.h"

namespace sim {

class LoggerImage {
public:
    static constexpr std::size_t kInfoSize = 7928;

    // A logger of the given type with built-in contents.
    static LoggerImage Defaults(int type);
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

    bool SpeaksAscii() const;
    bool SpeaksBinary() const;
    bool SpeaksMemory() const;
    // Whether each record of an ASCII read of the "10" and "20" sets waits for ACK or NAK.
    bool AwaitsRecordAcks() const;
    // Loggers found on the second identification list answer the "AAAA" wake-up with "A".
    bool AnswersWakeUp() const;

    // Data an ASCII read command returns (letter and, for M, P and p, the channel digit).
    Bytes AsciiRead(char letter, int digit);
    // Data stream a binary read command returns; empty when the letter is not served.
    Bytes BinaryRead(char letter, std::span<const std::uint8_t> params);

    // Applies a sequence of settings blocks (the data of a "Z" or "W" write). Returns the
    // number of blocks applied, or -1 when a block is malformed (nothing after it is applied).
    int ApplyBlocks(std::span<const std::uint8_t> data);

    // Memory: reads fail outside the regions the logger has.
    bool ReadMemory(std::uint32_t address, std::size_t count, Bytes& out) const;
    bool WriteMemory(std::uint32_t address, std::span<const std::uint8_t> data);

    Bytes& Info() { return info_; }
    Bytes& Block(const std::string& key);

    // Same type, number, information block, reply blocks and memory.
    bool operator==(const LoggerImage&) const = default;

private:
    int type_ = 56;
    int channels_ = 0;  // 0: by type
    std::string number_;
    Bytes info_;
    std::map<std::string, Bytes> blocks_;
    std::map<std::uint32_t, Bytes> memory_;
};

}  // namespace sim
