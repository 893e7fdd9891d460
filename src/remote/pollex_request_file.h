// The polling program's request file "remoterequest.001" in the "allusers" folder of a data
// folder: a keyed record file of 364-byte requests. A new request overwrites the first queued
// request that matches it (keeping the larger count), else reuses a free record of its size,
// else is appended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "remote/pollex_request.h"
#include "sharedfiles/keyed_record_file.h"

class CSuiteConfig;

// The keyed file's key test for requests.
class CPollexRequestKeyedFile : public CKeyedRecordFile {
public:
    CPollexRequestKeyedFile(const char* fileName, const char* folder, const char* subfolder, int digits);
    // A match takes the larger of the two counts into the new request.
    int IsSameRecord(std::uint8_t* newRecord, const std::uint8_t* storedRecord, std::int32_t length) override;
    bool IsSameBytes(const std::uint8_t* first, const std::uint8_t* second, std::int32_t n) override;

private:
    int digits_;
};

class CPollexRequestFile {
public:
    static constexpr const char* kFileName = "remoterequest.001";

    // `config` gives the digits compared and the second data folder; null: the program's.
    CPollexRequestFile(std::string_view dataFolder, int unused1, int unused2,
                       const CSuiteConfig* config = nullptr);
    ~CPollexRequestFile();
    CPollexRequestFile(const CPollexRequestFile&) = delete;
    CPollexRequestFile& operator=(const CPollexRequestFile&) = delete;

    std::unique_ptr<PollexRequest> NewRequest(const PollexRequestFields& fields) const;

    // Builds the request and writes it into the request file of the data folder (or, with
    // `compareQueues` and a second data folder in use, of the folder whose polling program
    // will take it sooner). 1 when the record was written, 0 otherwise.
    int AddRequest(const PollexRequestFields& fields, bool compareQueues);
    // The cause (FileCause) of the last AddRequest that failed, kCauseNone after a success.
    int LastCause() const { return lastCause_; }
    // The request file that the last AddRequest wrote or tried to write.
    const std::string& LastPath() const { return lastPath_; }

    // Pending requests that the polling program tracks by state.
    struct Pending {
        int state;
        PollexRequest request;
    };
    // With `onlyWhenIdle`, false and nothing changed while a pending request is busy;
    // otherwise drops the pending requests except (unless `dropAll`) those in a kept state.
    bool PruneRequests(bool onlyWhenIdle, bool dropAll);

    const std::string& RequestFolder() const { return requestFolder_; }
    // The folder whose request file AddRequest wrote last.
    const std::string& LastWrittenFolder() const { return lastWritten_; }

protected:
    std::vector<Pending> pending_;

private:
    int DigitsCompared() const;
    std::string ChooseDataFolder(std::string_view requestText) const;

    const CSuiteConfig* config_;
    std::string dataFolder_;
    std::string requestFolder_;
    std::string lastWritten_;
    std::string lastPath_;
    int lastCause_ = 0;
};
