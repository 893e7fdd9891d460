// The polling program's queue file of one logger in one data folder ("POLX<name>.PLS": an
// 80-byte header, then a 19456-byte body). Polling it tells what the polling program is doing
// with the logger, so a request can go to the data folder whose program will send it sooner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The queue file's path in `folder`: "POLX", the logger's name and ".PLS". With
// `replaceNonAlphanumerics` every byte of the name that is not a letter or digit becomes '_';
// without it the name still keeps only the bytes a file name made from data may hold.
std::string MakeQueueFilePath(std::string_view loggerName, std::string_view folder,
                              bool replaceNonAlphanumerics);

class CPollexQueueFile {
public:
    static constexpr std::size_t kHeaderSize = 80;
    static constexpr std::size_t kBodySize = 0x4C00;
    static constexpr std::size_t kWatchedValue = 24;  // int32
    static constexpr std::size_t kQueueState = 28;    // int16
    static constexpr std::int64_t kWatchLimitMillis = 90'000;

    // Answers of Poll.
    static constexpr int kPollWatching = -1;  // state being watched, nothing to tell yet
    static constexpr int kPollIdle = 0;       // no file, or state 0
    static constexpr int kPollMoving = 3;     // the watched value changed
    static constexpr int kPollStuck = 4;      // no change for 90 seconds (or state 4)

    CPollexQueueFile(std::string_view loggerName, std::string_view folder);

    // Reads the header (and the body when a buffer is given; zero-filled where the file is
    // short). Null on any file error or when 80 header bytes cannot be read.
    static std::uint8_t* Read(const char* path, std::uint8_t* header, std::uint8_t* body);

    // What the polling program is doing with the logger; copies header and body out when
    // buffers are given. Time runs on the injected monotonic clock.
    int Poll(std::uint8_t* header, std::uint8_t* body);

    const std::string& Path() const { return path_; }

private:
    void ResetWatch();
    int WatchAnswerWithoutChange(std::int64_t now);

    std::string folder_;
    std::string name_;
    std::string path_;
    std::vector<std::uint8_t> body_;
    std::int64_t watchTime_ = -1;
    std::int32_t watchValue_ = -1;
};

// The folder choice between the first and the second data folder from the two polls and the
// headers' watched values: true when the second folder gets the request.
bool PreferSecondFolder(int firstAnswer, int secondAnswer, std::int32_t firstValue, std::int32_t secondValue);
