// The suite's keyed record store: an index file (".idx": 132-byte header, then 24-byte entries
// mapping a key to a record in one of the numbered data files ".000", ".001", ...), the data
// files (each record after a 20-byte head with a 16-bit checksum), a name file (".nmx") and an
// ".upd" marker. Other programs of the suite write the store; this program reads it, and can
// first copy it into "localdbs" under the working folder when the data folder lies on another
// file system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CRetryFile;

class CRecordStore {
public:
    static constexpr std::size_t kIndexHeaderSize = 132;
    static constexpr std::size_t kZoneLengthOffset = 122;
    static constexpr std::size_t kLocationLengthOffset = 123;
    static constexpr std::size_t kVersionOffset = 124;  // float32
    static constexpr std::size_t kEntrySize = 24;
    static constexpr std::size_t kKeySize = 12;
    static constexpr std::size_t kEntryFileOffset = 12;     // int16 data file number
    static constexpr std::size_t kEntryRecordOffset = 14;   // int32 offset of the record's head
    static constexpr std::size_t kEntryDeletedOffset = 22;  // uint8
    static constexpr std::size_t kDataHeadSize = 20;
    static constexpr std::size_t kHeadLengthOffset = 4;     // int32 data length
    static constexpr std::size_t kHeadNameOffset = 12;      // int32 offset in ".nmx"
    static constexpr std::size_t kHeadDeletedOffset = 16;   // uint8
    static constexpr std::size_t kHeadChecksumOffset = 18;  // int16
    static constexpr std::size_t kNameEntrySize = 68;
    static constexpr std::size_t kNameDeletedOffset = 66;
    static constexpr std::int32_t kCurrentVersion = 310;
    static constexpr const char* kLocalFolder = "localdbs";
    static constexpr const char* kLoggerDb = "loggerdb";

    // One store file found by ListFiles.
    struct FileNode {
        std::string name;            // upper case
        std::int32_t writeTime = 0;  // seconds since 1970
        std::int32_t writeTimeHigh = 0;
        std::int32_t size = 0;
        std::int32_t copied = 0;  // 1 when a mirror copied it
        FileNode* next = nullptr;
    };

    // With the mirror flag the working folder is the local copy made by MirrorToLocal (or the
    // folder itself when none is needed or the copy failed).
    CRecordStore(const char* folder, const char* storeName, bool mirror, bool force);
    ~CRecordStore();
    CRecordStore(const CRecordStore&) = delete;
    CRecordStore& operator=(const CRecordStore&) = delete;

    // The store `storeName` (null: "loggerdb") in `folder`.
    static std::unique_ptr<CRecordStore> OpenLoggerDb(const char* folder, bool mirror, const char* storeName,
                                                      bool force);
    // Destroys the store.
    static void CloseAndFlush(std::unique_ptr<CRecordStore> store);

    // Reads the index header: the version x 100 (rounded half away from zero; -100 when the
    // index is missing, short or holds no finite version), the current version 310, and the
    // zone and location id lengths (bytes 122 and 123 above version 210, else 4 and 3). True
    // when the 132 bytes were read. The flag changes nothing.
    bool ReadIndexHeader(std::int32_t* version, std::int32_t* currentVersion, std::uint8_t* zoneLength,
                         std::uint8_t* locationLength, int flag);

    // The position of the key's live entry in the open index (keys compared without regard to
    // case, within the 12-byte field), or -1. The last deleted entry seen goes out when asked.
    // The file position is restored.
    std::int64_t FindIndexEntry(CRetryFile& index, const char* key, std::int64_t* lastDeleted);

    // Reads the key's record into the buffer: 0 when read and its checksum matches, -1 when
    // anything is missing or short, the record is longer than the buffer or its length is
    // negative, or the checksum differs. A record shorter than the buffer leaves the rest zeroed.
    int ReadRecordRaw(const char* key, void* buffer, std::int32_t bufferLength);
    // As ReadRecordRaw for the record whose head lies at `offset` of data file `fileNumber`
    // (the place an index entry names).
    int ReadRecordAt(std::int16_t fileNumber, std::int32_t offset, void* buffer, std::int32_t bufferLength);
    // As ReadRecordRaw, but only when the store's version is the current one; the version and
    // 310 go out (untouched when the header cannot be read).
    int ReadRecord(const char* key, void* buffer, std::int32_t bufferLength, std::int32_t* version,
                   std::int32_t* currentVersion);

    // The sum of the bytes taken as signed 8-bit values, modulo 65536; compared with the stored
    // int16 as a 16-bit pattern.
    static std::uint16_t Checksum16(const void* data, std::int32_t length);

    // The store's files "<name>.*" in a folder (names matched without regard to case).
    static FileNode* ListFiles(const char* folder, const char* storeName);
    static void FreeFileList(FileNode* list);

    // Copies the store's changed files from the source folder into "localdbs" of the working
    // folder, keeping their modification times, unless the two lie on the same file system
    // (without the force flag). The working folder goes out: the local copy, or the source
    // when nothing was copied or the copy failed. 0 when a copy was attempted, 255 when the
    // store is read in place.
    static int MirrorToLocal(const char* sourceFolder, const char* storeName, std::string* workingFolder,
                             bool force);

    const std::string& Name() const { return name_; }
    const std::string& WorkingFolder() const { return workingFolder_; }
    const std::string& SourceFolder() const { return sourceFolder_; }

    // "<working folder>/<name>.idx" and "<working folder>/<name>.%03d".
    std::string IndexPath() const;
    std::string DataPath(int fileNumber) const;

private:
    std::string name_;
    std::string workingFolder_;
    std::string sourceFolder_;
};
