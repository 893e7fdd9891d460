// A stdio file whose open retries for about half a minute on causes that may pass (another
// program of the suite holding the file), gives up at once on causes that will not, and notes
// each final failure in "FileErrors.txt" in the working folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Open causes, numbered as the suite logs them in "FileErrors.txt".
enum FileCause : int {
    kCauseNone = 0,
    kCauseGeneric = 1,
    kCauseFileNotFound = 2,
    kCauseBadPath = 3,
    kCauseTooManyOpenFiles = 4,
    kCauseAccessDenied = 5,
    kCauseInvalidFile = 6,
    kCauseRemoveCurrentDir = 7,
    kCauseDirectoryFull = 8,
    kCauseBadSeek = 9,
    kCauseHardIO = 10,
    kCauseSharingViolation = 11,
    kCauseLockViolation = 12,
    kCauseDiskFull = 14,
};

// Opens a stdio stream for a name and open flags; answers the stream or null with the cause.
// The real one maps errno to a cause; tests inject a fake.
class IFileOpener {
public:
    virtual ~IFileOpener() = default;
    virtual std::FILE* OpenStream(const char* name, unsigned flags, int* cause) = 0;
};

IFileOpener& RealFileOpener();

class CRetryFile {
public:
    // Open flags, combined with |.
    enum : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,      // create, truncating unless modeNoTruncate
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's contents
        typeText = 0x4000,
        typeBinary = 0x8000,
    };

    CRetryFile();
    explicit CRetryFile(IFileOpener& opener);
    virtual ~CRetryFile();
    CRetryFile(const CRetryFile&) = delete;
    CRetryFile& operator=(const CRetryFile&) = delete;

    virtual bool Open(const char* name, unsigned flags);
    // Nonzero when the file is open.
    virtual int OpenWithRetry(const char* name, unsigned flags);
    // Closes when a stream is open; safe to call twice.
    virtual void Close();
    // Writes a text; a final CR LF is written as LF in text mode (the stream adds nothing on
    // Linux, so the CR LF reaches the file once). False when the write failed.
    virtual bool WriteText(const char* text);

    bool IsOpen() const { return stream_ != nullptr; }
    std::FILE* Stream() const { return stream_; }
    std::size_t Read(void* buffer, std::size_t count);
    // False unless every byte was written.
    bool Write(const void* buffer, std::size_t count);
    bool Seek(std::int64_t offset, int origin);
    std::int64_t GetPosition() const;
    std::int64_t GetLength() const;
    bool Flush();
    // Reads one line without its line end; false at the end of the file.
    bool ReadString(std::string& line);

    // The number of opens the last OpenWithRetry tried and the cause of its last try.
    int LastTries() const { return lastTries_; }
    int LastCause() const { return lastCause_; }

private:
    IFileOpener* opener_;
    std::FILE* stream_ = nullptr;
    bool text_ = false;
    int lastTries_ = 0;
    int lastCause_ = 0;
};
