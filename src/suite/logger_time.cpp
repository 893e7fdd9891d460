#include "suite/logger_time.h"

LoggerTime LoggerTime::FromBytes(std::span<const std::uint8_t> bytes, std::size_t offset) {
    auto b = bytes.subspan(offset, kSize);
    return LoggerTime{b[0], b[1], b[2], b[3], b[4], b[5]};
}

void LoggerTime::ToBytes(std::span<std::uint8_t> bytes, std::size_t offset) const {
    auto b = bytes.subspan(offset, kSize);
    b[0] = seconds;
    b[1] = minutes;
    b[2] = hours;
    b[3] = day;
    b[4] = month;
    b[5] = year;
}
