/*
 * Finds a logger's queue file in a data folder and turns repeated reads of it into an answer about
 * the logger's progress. Poll reads the 80-byte header and the body through Read. Queue states 0,
 * 1, 2 and 4 are returned as they are. Any other state starts or continues a watch on the int32 at
 * offset 24, kept in watchTime_ and watchValue_ between calls, so only repeated Poll calls on the
 * same object can reach kPollMoving or kPollStuck. PreferSecondFolder then weighs the answers of
 * two such files.
 */
#include "remote/pollex_queue_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "platform/services.h"
#include "sharedfiles/retry_file.h"
#include "suite/safe_name.h"

std::string MakeQueueFilePath(std::string_view loggerName, std::string_view folder,
                              bool replaceNonAlphanumerics) {
    // SafeName runs first, so the replacement only narrows a name already fit for a file name; the
    // cast to unsigned char keeps isalnum defined for bytes above 127.
    std::string name = vt::SafeName(loggerName);
    if (replaceNonAlphanumerics)
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
            '_');
    // For example, a name that leaves SafeName as "AB-1" becomes "POLXAB_1.PLS" with replacement
    // on, joined to the folder.
    return vt::path::Join(folder, "POLX" + name + ".PLS");
}

CPollexQueueFile::CPollexQueueFile(std::string_view loggerName, std::string_view folder)
    : folder_(folder),
      name_(loggerName),
      path_(MakeQueueFilePath(loggerName, folder, true)),
      body_(kBodySize, 0) {}

std::uint8_t* CPollexQueueFile::Read(const char* path, std::uint8_t* header, std::uint8_t* body) {
    // A null path or header returns null before any file is opened.
    if (!path || !header) return nullptr;
    CRetryFile file;
    if (!file.OpenWithRetry(path, CRetryFile::modeRead | CRetryFile::typeBinary)) return nullptr;
    // A file shorter than 80 bytes counts as unreadable, just like a missing one.
    if (file.Read(header, kHeaderSize) != kHeaderSize) return nullptr;
    if (body) {
        const std::size_t got = file.Read(body, kBodySize);
        // The part of the body that the file does not reach is zeroed, so a short file still
        // yields a fully defined body.
        std::fill(body + got, body + kBodySize, std::uint8_t{0});
    }
    return header;
}

void CPollexQueueFile::ResetWatch() {
    watchTime_ = -1;
    watchValue_ = -1;
}

// The limit runs from the watch start or the last change. For example, a watch that began at 10000
// ms answers stuck at 100000 ms, because 90000 is not below the limit; the reset makes the next
// poll start a new watch.
int CPollexQueueFile::WatchAnswerWithoutChange(std::int64_t now) {
    if (now - watchTime_ < kWatchLimitMillis) return kPollWatching;
    ResetWatch();
    return kPollStuck;
}

int CPollexQueueFile::Poll(std::uint8_t* header, std::uint8_t* body) {
    std::array<std::uint8_t, kHeaderSize> head{};
    const std::int64_t now = vt::Clock().MonotonicMillis();
    // The body is always read into the member buffer, so the caller's body buffer is filled only
    // after a successful read.
    if (!Read(path_.c_str(), head.data(), body_.data())) {
        if (header) std::memset(header, 0, kHeaderSize);
        if (body) std::memset(body, 0, kBodySize);
        // A missing file with no watch running answers idle; during a watch it counts as no
        // change, so the watch can still time out as stuck.
        return watchTime_ < 0 ? kPollIdle : WatchAnswerWithoutChange(now);
    }
    if (header) std::memcpy(header, head.data(), kHeaderSize);
    if (body) std::memcpy(body, body_.data(), kBodySize);
    // Both fields are read little-endian: the state as an int16 at offset 28, the watched value as
    // an int32 at offset 24.
    const std::int16_t state = vt::le::I16(head, kQueueState);
    const std::int32_t value = vt::le::I32(head, kWatchedValue);
    switch (state) {
        case 0:
        case 1:
        case 2:
        case 4: ResetWatch(); return state;
        default: break;
    }
    // The first poll in any other state records the time and value and reports nothing yet.
    if (watchTime_ < 0) {
        watchTime_ = now;
        watchValue_ = value;
        return kPollWatching;
    }
    // A change restarts the watch time; the value first seen stays the one compared.
    if (value != watchValue_) {
        watchTime_ = now;
        return kPollMoving;
    }
    return WatchAnswerWithoutChange(now);
}

bool PreferSecondFolder(int firstAnswer, int secondAnswer, std::int32_t firstValue,
                        std::int32_t secondValue) {
    // For equal answers the folder with the larger watched value wins. For example, both watching
    // with values 5 and 7 picks the second folder; with 7 and 5 it picks the first.
    if (firstAnswer == secondAnswer) return firstValue < secondValue;
    if (firstAnswer == CPollexQueueFile::kPollIdle) return true;
    // Otherwise the second folder is chosen only when the first is in state 2 or stuck and the
    // second is watching or moving; every other pair keeps the first folder.
    return (firstAnswer == 2 || firstAnswer == CPollexQueueFile::kPollStuck) &&
           (secondAnswer == CPollexQueueFile::kPollWatching || secondAnswer == CPollexQueueFile::kPollMoving);
}
