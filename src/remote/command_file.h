// Command files of remote programming: the command buffer as text, two upper-case hexadecimal
// digits per byte and no line break, left in a command folder beside another program of the
// suite or in the working folder for internet delivery.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "suite/logger_time.h"

// "%02X" of every byte, in order.
std::string HexText(std::span<const std::uint8_t> bytes);

// "Upload<number>_YYMMDDhhmmss.txt". Only the digits and '+' of the logger's number reach the
// name, so no separator or pattern character can come from it.
std::string CommandFileName(std::string_view loggerNumber, const LoggerTime& now);

// Creates the file afresh (an old file or a link of that name is removed first, the new one
// is private to the user) and writes the hex text. True only when every byte was written; a
// file not written whole is removed again, and "FileErrors.txt" gets the line of the failed
// write. `cause`, when given, receives the file cause of a failed open or write (a full disk is
// kCauseDiskFull), and kCauseNone otherwise.
bool WriteHexTextFile(const std::string& path, std::span<const std::uint8_t> bytes, int* cause = nullptr);

// Writes the command file into "<program folder>/../cmd", making that folder when missing.
// False when the folder cannot be made or the file not written whole; `cause` as above (none
// for a folder that cannot be made).
bool WriteCommandFileToFolder(std::string_view programFolder, std::string_view fileName,
                              std::span<const std::uint8_t> bytes, int* cause = nullptr);
