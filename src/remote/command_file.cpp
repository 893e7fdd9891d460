/*
 * Builds the name and the hex text of a command file and writes that file to disk. HexText turns
 * the buffer into text. WriteHexTextFile creates the file, writes the text and removes the file
 * again when the write or flush fails. WriteCommandFileToFolder first makes the command folder and
 * then hands over to WriteHexTextFile.
 */
#include "remote/command_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/path.h"
#include "sharedfiles/retry_file.h"
#include "suite/file_helpers.h"

std::string HexText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // The high nibble picks the first digit and the low nibble the second, so byte 0xA7 gives
        // "A7".
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

std::string CommandFileName(std::string_view loggerNumber, const LoggerTime& now) {
    std::string number;
    // A number such as "+44 (0)20 7" keeps only "+440207".
    for (char c : loggerNumber)
        if ((c >= '0' && c <= '9') || c == '+') number.push_back(c);
    char stamp[16];
    // Reducing each field modulo 100 keeps it to two digits, so "_" and six pairs take 13
    // characters and fit the 16-byte buffer with its terminator.
    std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d%02d%02d%02d", now.year % 100, now.month % 100,
                  now.day % 100, now.hours % 100, now.minutes % 100, now.Seconds() % 100);
    return "Upload" + number + stamp + ".txt";
}

bool WriteHexTextFile(const std::string& path, std::span<const std::uint8_t> bytes, int* cause) {
    int noted = kCauseNone;
    // Without a caller's pointer the cause lands in the local `noted`, so the code below can set
    // `failure` unconditionally.
    int& failure = cause != nullptr ? *cause : noted;
    failure = kCauseNone;
    CRetryFile file;
    constexpr unsigned kFlags =
        CRetryFile::modeCreate | CRetryFile::modeWrite | CRetryFile::typeText | CRetryFile::modePrivate;
    if (!file.OpenWithRetry(path.c_str(), kFlags)) {
        failure = file.LastCause();
        return false;
    }
    const std::string text = HexText(bytes);
    errno = 0;
    const bool ok = (text.empty() || file.Write(text.data(), text.size())) && file.Flush();
    // errno is taken before Close, so nothing Close does can change the value that is logged.
    const int error = ok ? 0 : errno;
    file.Close();
    if (ok) return true;
    // Half a command is never left where a sender or another program could take it.
    failure = LogFailedWrite(path, error);
    DeleteFileIfPresent(path.c_str(), false);
    return false;
}

bool WriteCommandFileToFolder(std::string_view programFolder, std::string_view fileName,
                              std::span<const std::uint8_t> bytes, int* cause) {
    if (cause != nullptr) *cause = kCauseNone;
    std::string folder = vt::path::Join(programFolder, "../cmd");
    // The file path is built from this copy, so any change CreateDirectoryPath makes to `folder`
    // does not reach the file's path.
    const std::string asked = folder;
    if (CreateDirectoryPath(folder) != kDirectoryMade) return false;
    return WriteHexTextFile(vt::path::Join(asked, fileName), bytes, cause);
}
