// The logger's six-byte clock value, as it stands in logger memory, in records and in files.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>

struct LoggerTime {
    std::uint8_t seconds = 0;  // bits 0-6 the seconds; bit 7 a flag the conversions ignore
    std::uint8_t minutes = 0;
    std::uint8_t hours = 0;
    std::uint8_t day = 0;    // day of the month
    std::uint8_t month = 0;  // 1 to 12
    std::uint8_t year = 0;   // year modulo 100: below 50 is 2000 and later, from 50 is 1950-1999

    static constexpr std::size_t kSize = 6;
    static constexpr std::uint8_t kSecondsMask = 0x7F;

    // The seconds without the flag bit.
    int Seconds() const { return seconds & kSecondsMask; }
    // The full year of the two-digit year byte.
    int FullYear() const { return year < 50 ? 2000 + year : 1900 + year; }

    // Reads and writes the six bytes at `offset` of a record.
    static LoggerTime FromBytes(std::span<const std::uint8_t> bytes, std::size_t offset);
    void ToBytes(std::span<std::uint8_t> bytes, std::size_t offset) const;

    friend bool operator==(const LoggerTime&, const LoggerTime&) = default;
};

static_assert(sizeof(LoggerTime) == LoggerTime::kSize, "LoggerTime is six bytes");

// The logger clock value of a broken-down time (the flag bit clear).
LoggerTime LoggerTimeFromBrokenDown(const std::tm& tm);
