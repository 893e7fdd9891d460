// The suite's keyed record file: records of one kind, each after a 6-byte head (uint16 kind,
// uint32 data length), no file header and no checksum. A writer appends a record or rewrites in
// place the stored record that its subclass's key test calls the same one; a free record of the
// same length is reused. The polling program reads and frees records of the same file, so a
// record is only ever rewritten with its own length.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sharedfiles/retry_file.h"

class IReplacementCalls;
enum class InPlaceResult;

class CKeyedRecordFile {
public:
    static constexpr std::size_t kHeadSize = 6;
    static constexpr std::uint16_t kKindInUse = 0;
    static constexpr std::uint16_t kKindFree = 1;

    // The path is folder, subfolder and name joined, or folder and name, or the name alone.
    CKeyedRecordFile(const char* fileName, const char* folder, const char* subfolder);
    virtual ~CKeyedRecordFile();
    CKeyedRecordFile(const CKeyedRecordFile&) = delete;
    CKeyedRecordFile& operator=(const CKeyedRecordFile&) = delete;

    // path = folder joined with name, or the name alone; the file is closed.
    virtual void SetFileName(const char* name, const char* folder);
    // Key test of a subclass: 1 when the stored record is the same one as the new record,
    // which the test may update (the new record is what gets written). The base answers 0.
    virtual int IsSameRecord(std::uint8_t* newRecord, const std::uint8_t* storedRecord, std::int32_t length);
    // True when the first n bytes are equal.
    virtual bool IsSameBytes(const std::uint8_t* first, const std::uint8_t* second, std::int32_t n);

    // The calls through which the file is written in place; null stands for the real ones. Tests
    // inject failures and crashes through them.
    void SetFileSystem(IReplacementCalls* calls) { calls_ = calls; }

    // Opens the file for reading and writing, creating it when missing, and holds it locked
    // against every other writer that takes the suite's locks until it is closed (a file another
    // program holds is tried again as the retrying file tries it). Nonzero when open.
    int OpenOrCreate();
    // Writes one record: appended with the append flag; otherwise over the stored record that
    // IsSameRecord matches, else over the last free record of the same length, else at the end.
    // The end is where the file ends at write time: when another program changed the file's
    // length since it was read, it is read again. A record cut short by the end of the file (a
    // write that a crash cut short) is cut off first, so that the new record is found behind
    // the whole ones. 1 when written whole; 0 when the file cannot be opened or made, the
    // length is negative, or a write failed (the file is then left as it was, and a file this
    // write made is taken away again; LastCause() says why, and "FileErrors.txt" has a line for a
    // write that failed once the file was open). The whole write holds the file locked.
    int WriteRecord(void* data, std::int32_t length, int append);

    // The cause (FileCause) of the last failed write, kCauseNone after a success.
    int LastCause() const { return lastCause_; }

    const std::string& Path() const { return path_; }
    bool IsOpen() const { return open_ != 0; }

protected:
    // Scans the file's bytes from their start: the head of the stored record that IsSameRecord
    // matches, else of the last free record of the same length, else -1.
    std::int64_t FindWritePosition(std::span<const std::uint8_t> image, std::uint8_t* data,
                                   std::int32_t length);

    std::string path_;  // empty when none
    std::int32_t reserved_ = 1;
    CRetryFile file_;
    std::int32_t open_ = 0;
    std::int32_t openAux_ = 0;

private:
    IReplacementCalls& Calls() const;
    // One read of the file and the write of the record into it.
    InPlaceResult WriteOnce(std::uint8_t* bytes, std::int32_t length, bool append, int* error);

    IReplacementCalls* calls_ = nullptr;
    int lastCause_ = 0;
};
