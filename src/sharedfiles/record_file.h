// The suite's tagged record file: a 32-bit checksum, an identity record and then a flat run of
// small records, each with a one-byte type, a one-byte tag and a 16-bit length that counts its
// 4-byte head. Most binary files of the suite use it. Logged data can be spread over numbered
// part files of one series ("...001.xxH", "...002.xxH"), which the series reads walk across.
//
// The object holds no file state: every operation opens its file through CRetryFile, uses it
// and closes it again. Files are read as outside input: a record that runs past the end of the
// file ends the read with the operation's error result.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CRetryFile;
class IFileOpener;
class IReplacementCalls;

// One node of a request list: one record to read or write.
struct RecordRequest {
    std::uint8_t type = 0;
    std::uint8_t tag = 0;
    void* data = nullptr;           // the caller's buffer (read) or the data (write)
    std::int32_t elementSize = 0;   // bytes per element
    std::int32_t elementCount = 0;  // elements; the data length is size x count
    std::int32_t bytesRead = 0;     // out: bytes placed in the buffer by a read, 0 when none
    RecordRequest* next = nullptr;  // null at the end of the list
};

class CRecordFile {
public:
    // Layout of the file and its records.
    static constexpr std::size_t kChecksumSize = 4;
    static constexpr std::size_t kHeadSize = 4;            // type, tag, uint16 length
    static constexpr std::size_t kFirstRecordOffset = 4;   // the identity record's head
    static constexpr std::size_t kStoredLengthOffset = 8;  // uint32 length of the whole file
    static constexpr std::size_t kIdentityOffset = 12;
    static constexpr std::string_view kIdentityText = "WENDRIX FOR WINDOWS V1.0";
    static constexpr std::size_t kNewFileSize = kIdentityOffset + kIdentityText.size();
    static constexpr std::uint8_t kIdentityType = 0x81;
    static constexpr std::uint8_t kDeletedType = 0xFF;
    static constexpr std::uint8_t kSeriesType = 34;
    static constexpr std::uint8_t kFillRunTag = 255;
    static constexpr std::int32_t kFillRunDataSize = 6;       // series number, unused, uint32 count
    static constexpr std::int32_t kMaxRecordData = 65531;     // the length field counts the head
    static constexpr std::int32_t kMaxSeriesStaging = 65000;  // largest record a series read takes

    // Verify results.
    enum : int { kValid = 0, kBadLength = 1, kBadChecksum = 2, kBadFirstRecord = 3 };
    // GetSeriesSize result when not even the first part could be opened.
    static constexpr int kNoPart = 255;
    // ReadRecords result when another program held the file through every try.
    static constexpr int kReadHeld = -2;

    CRecordFile() = default;
    virtual ~CRecordFile() = default;
    CRecordFile(const CRecordFile&) = default;
    CRecordFile& operator=(const CRecordFile&) = default;

    // The opener of every file and the calls that replace a rewritten file; null stands for
    // the real ones. Tests inject failures through them.
    void SetFileSystem(IFileOpener* opener, IReplacementCalls* calls) {
        opener_ = opener;
        calls_ = calls;
    }

    // Reads the file once and fills the request list: every node's bytesRead is set (0 when no
    // record fitted it). 0 when the file was read and verified, -1 when it is missing, shorter
    // than 5 bytes, unreadable or does not verify, kReadHeld when another program held it through
    // every try of the open (its contents are then not known at all). After this read, ReadRecord
    // and HasRecordWithKey, LastCause() is the cause of a failed open (kCauseFileNotFound for a
    // missing file, a held cause for a held one) and kCauseNone once the file was read, whether or
    // not it verified. This read, ReadRecord and HasRecordWithKey
    // hold the file against writers while they read it, and take the file as it was before a
    // write in place that died, or as far as its header vouches for behind a write cut short.
    int ReadRecords(const char* name, RecordRequest* first);

    // Writes every node: with replace 1 a stored record of the same (type, tag) and the same
    // data length is overwritten in place, one of another length is marked deleted and the
    // new record appended; with replace 0 every node is appended. The file is created when it
    // does not exist. The file is held locked against every other writer and reader that takes
    // the suite's locks from before it is read until the new contents are in its place (a file
    // another program holds is tried again as the retrying file tries it), and the new contents
    // replace the old file only once they were written whole, so a failed write leaves the old
    // file as it was. Through a symbolic link the file it names is replaced (the link stays),
    // keeping its owner, group and mode where the process may. A file that the folder does not
    // let this user replace, and a file with more names than one (so that every name sees the
    // new records), are written in place in an order that is undone on failure, and with a
    // journal from which readers take the old file until the write is whole, so that a failed
    // or killed write leaves the file as it was. A file longer than its header says, whose header
    // vouches for its first bytes (a write that a crash cut short left records behind them), is
    // taken as those bytes, so that the new records are found; in place, a file that another
    // program changed in length since it was read is read again. Copies left by writers killed
    // before their rename are removed first. An existing file that cannot be opened is refused,
    // never made again. 1 on success; 0 when the file could not be opened or created, a write
    // failed (LastCause() says why, and "FileErrors.txt" has a line for it), or a node's data are
    // negative or longer than kMaxRecordData bytes (nothing is written then).
    int WriteRecordList(const char* name, RecordRequest* first, std::uint8_t replace);

    // The cause (FileCause) of the last failed write or read, kCauseNone after a success.
    int LastCause() const { return lastCause_; }

    // Reads the first record (type, tag) whose data fit in size x count bytes into the buffer;
    // a larger one is skipped. With the verify flag a file that does not verify is refused.
    // The number of data bytes read; 0 when no record was read.
    std::int32_t ReadRecord(const char* name, std::uint8_t type, std::uint8_t tag, void* buffer,
                            std::int32_t elementSize, std::int32_t elementCount, std::uint8_t verify);

    // True when a record (type, tag) of exactly size x count data bytes begins with the key's
    // keyLength bytes. The file is not verified.
    bool HasRecordWithKey(const char* name, std::uint8_t type, std::uint8_t tag, const void* key,
                          std::int32_t elementSize, std::int32_t keyLength, std::int32_t elementCount);

    // The size of a series over its parts: data records count their bytes, fill runs their
    // element count times `fillElementSize` (1: the count itself; the element size: bytes, like
    // the data records). 1 when the total is not 0, 0 when it is, kNoPart when no part opened.
    int GetSeriesSize(const char* firstPart, std::uint8_t tag, std::int32_t* total,
                      std::int32_t fillElementSize = 1);

    // Fills count elements of the given size from element 0 on, across the parts, fill runs
    // set to the fill byte. Elements that no record reached keep their contents. 1 when the
    // last part read held a single-record tag, 0 otherwise. The result cannot tell a failed
    // read from a whole one: `filled` receives how many elements the read filled before it
    // ended, which is `elementCount` only when the series was read whole.
    int ReadSeries(const char* firstPart, std::uint8_t tag, void* elements, std::int32_t elementSize,
                   std::int32_t elementCount, std::uint8_t fillByte, std::int32_t* filled = nullptr);

    // Tags whose series lives whole in the first part, record after record: 81-88 and 113-117.
    static bool IsContinuedTag(std::uint8_t tag);

    // Creates (or empties) the file and writes the checksum, the identity record and its text;
    // the file is left open for the caller. False when it could not be created or written.
    bool CreateFile(CRetryFile& file, const char* name);
    // Writes the file length into the identity record (when the record at offset 4 is one)
    // and the checksum at offset 0; the file position is kept. False when a write failed.
    bool UpdateHeader(CRetryFile& file);
    // The sum of every byte from offset 4 to the end (0 when the file is shorter than 5 bytes
    // or a read comes up short); the file length goes out.
    std::uint32_t ComputeChecksum(CRetryFile& file, std::int64_t* length);
    // kValid, kBadLength, kBadChecksum or kBadFirstRecord.
    int Verify(CRetryFile& file);
    // From the current position: true when a record (type, tag) was found; its data length goes
    // out and the position is left at its head. Fails at an incomplete head or a length of 4 or
    // less.
    bool FindRecord(CRetryFile& file, std::uint8_t type, std::uint8_t tag, std::int32_t* dataLength);

    // The same checks and sums over a whole file held in memory.
    static int VerifyImage(std::span<const std::uint8_t> image);
    static std::uint32_t ChecksumImage(std::span<const std::uint8_t> image);

    // Part files of a series: the part number is the three characters that begin seven
    // characters before the end of the name. False when the name has no such number.
    static bool PartNumberOf(std::string_view name, int* number);
    // The name with the part number replaced by "%03d" of `number`.
    static std::string PartName(std::string_view name, int number);
    // The name of the part after `name`; empty when the name has no part number or is at 999.
    static std::string NextPart(const std::string& name);

    // Fills a request list from a whole file held in memory, from offset 4 on, as ReadRecords
    // does after reading and verifying the file: every node's bytesRead is set; each record
    // fills the first node of its type and tag that has no data yet and room for it. 0, or -1
    // when a record runs past the end of the image.
    static int FillRequests(std::span<const std::uint8_t> image, RecordRequest* first);

protected:
    // The list reader behind ReadRecords.
    int ReadRecordList(const char* name, RecordRequest* first);

private:
    IFileOpener& Opener() const;
    IReplacementCalls& Calls() const;

    IFileOpener* opener_ = nullptr;
    IReplacementCalls* calls_ = nullptr;
    int lastCause_ = 0;
};
