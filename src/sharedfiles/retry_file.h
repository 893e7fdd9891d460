// A stdio file whose open retries for about half a minute on causes that may pass (another
// program of the suite holding the file), gives up at once on causes that will not, and notes
// each final failure in "FileErrors.txt" in the working folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/sleeper.h"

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
    kCauseDiskFull = 13,
};

// True for the causes of a file that another program holds: its lock, or a sharing violation
// (the file replaced again and again under the open). An open that gave up on such a file is
// neither a missing nor a damaged file.
inline bool IsHeldCause(int cause) {
    return cause == kCauseSharingViolation || cause == kCauseLockViolation;
}

// Told while an open waits for a file that another program holds, so that a window can say what
// it waits for: once when a try first finds the file held, before each wait for the next try
// while it is still held (`tries` made so far), and once when the open ends, opened or given up.
// An open that never finds the file held tells nothing.
class IHeldFileObserver {
public:
    virtual ~IHeldFileObserver() = default;
    virtual void OnHeldStart(const std::string& name) = 0;
    virtual void OnHeldWait(const std::string& name, int tries) = 0;
    virtual void OnHeldEnd(const std::string& name, bool opened) = 0;
};

// The observer that every open tells (null: none); answers the one it replaces.
IHeldFileObserver* SetHeldFileObserver(IHeldFileObserver* observer);
IHeldFileObserver* HeldFileObserver();

// Opens a stdio stream for a name and open flags; answers the stream or null with the cause.
// The real one maps errno to a cause; tests inject a fake.
class IFileOpener {
public:
    virtual ~IFileOpener() = default;
    virtual std::FILE* OpenStream(const char* name, unsigned flags, int* cause) = 0;
};

IFileOpener& RealFileOpener();

// The cause of a failed open(2) by its errno; `folderExists` tells a missing file (ENOENT in an
// existing folder) from a bad path (ENOENT because a folder on the way is missing).
int FileCauseFromErrno(int err, bool folderExists);

// The line that a final failed open appends to "FileErrors.txt" (local time `when`). A time
// with day 0 stands for a local time that could not be had: the date is then written as
// zeros and the time of day as -1.
std::string FileErrorLine(const std::tm& when, const std::string& program, const std::string& name, int tries,
                          int cause);
// The line that "FileErrors.txt" takes when a failed write in place of `name` could not put the
// file's old bytes back (errno `err` of the call that failed, given as a cause): the file then
// holds neither its old nor its new contents, and the program's next write repairs it. The date,
// time and program as in FileErrorLine; the name and the cause are all it says of the file.
std::string NotUndoneLine(const std::tm& when, const std::string& program, const std::string& name, int err);
// Appends that line, at the local time now, to "FileErrors.txt" in the working folder.
void LogWriteNotUndone(const std::string& name, int err);
// Appends the line of a write of `name` that failed with errno `err` after the file was opened
// (a full disk, a hard error): as a failed open's line, with one try and the cause of `err`
// (generic when `err` is 0), which it answers.
int LogFailedWrite(const std::string& name, int err);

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
        // With modeCreate: removes an old file first and creates the new one with mode 0600,
        // never following a symbolic link (files the program writes and later reads back).
        modePrivate = 0x10000,
        // The file is held against other programs' writers (shared) or against every other
        // program that takes these locks (exclusive; with a mode that writes) for as long as it
        // is open. A lock that another program holds fails the try as a lock violation, which
        // is tried again as any file another program holds. Once the lock is held, the name must
        // still name the file locked: a file replaced or removed meanwhile is opened again.
        lockShared = 0x20000,
        lockExclusive = 0x40000,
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
    // Writes a text. A final CR LF is first made a lone LF; in text mode every LF is then
    // stored as CR LF, as the suite's text files hold them, so "abc\r\n" reaches a text-mode
    // file as one CR LF and a binary file as one LF. False when the write failed.
    virtual bool WriteText(const char* text);

    bool IsOpen() const { return stream_ != nullptr; }
    std::FILE* Stream() const { return stream_; }
    std::size_t Read(void* buffer, std::size_t count);
    // False unless every byte was written.
    bool Write(const void* buffer, std::size_t count);
    bool Seek(std::int64_t offset, int origin);
    std::int64_t GetPosition() const;
    // The length of the file once the stream's buffered bytes are written; -1 when they could
    // not be.
    std::int64_t GetLength() const;
    bool Flush();
    // Reads one line without its line end (LF or CR LF); false at the end of the file.
    bool ReadString(std::string& line);

    // The sleeper that spaces the tries of an open (null: the program's).
    void SetSleeper(vt::ISleeper* sleeper) { sleeper_ = sleeper; }

    // The number of opens the last OpenWithRetry tried and the cause of its last try.
    int LastTries() const { return lastTries_; }
    int LastCause() const { return lastCause_; }

private:
    IFileOpener* opener_;
    vt::ISleeper* sleeper_ = nullptr;
    std::FILE* stream_ = nullptr;
    bool text_ = false;
    int lastTries_ = 0;
    int lastCause_ = 0;
};
