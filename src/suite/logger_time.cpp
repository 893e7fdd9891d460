/*
 * Converts the logger's six-byte clock value to and from record bytes, and builds one from a
 * broken-down C time. The byte order is seconds, minutes, hours, day, month, two-digit year.
 */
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

LoggerTime LoggerTimeFromBrokenDown(const std::tm& tm) {
    // `tm_mon` counts from 0, so 1 is added. `tm_year` counts from 1900: 124 gives 24, and the
    // double modulo keeps a negative value in 0..99, so -5 gives 95.
    return LoggerTime{static_cast<std::uint8_t>(tm.tm_sec & LoggerTime::kSecondsMask),
                      static_cast<std::uint8_t>(tm.tm_min),
                      static_cast<std::uint8_t>(tm.tm_hour),
                      static_cast<std::uint8_t>(tm.tm_mday),
                      static_cast<std::uint8_t>(tm.tm_mon + 1),
                      static_cast<std::uint8_t>(((tm.tm_year % 100) + 100) % 100)};
}
