/*
 * Tests CRecordStore against stores that StoreWriter builds byte by byte in a fresh scratch folder
 * for each test. The tests cover the index header with its version rounding and id lengths, key
 * lookup among live and deleted index entries, record reads checked for length, data file, offset
 * and a signed 16-bit checksum, file listing, and mirroring a store into a local working folder.
 * Each test first writes its files and then asks a CRecordStore about them. One test builds the
 * store before any file exists, and its later calls still see files written after that, so a store
 * reads the disk on each call rather than at construction.
 */
#include "suite/record_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <map>

#include "sharedfiles/retry_file.h"
#include "suite/record_fixtures.h"
#include "suite/store_writer.h"

using rectest::B;
using rectest::Bytes;
using rectest::StoreWriter;

namespace {

// Sets both the access and the modification time to whole seconds. The ASSERT returns only from
// this helper, so a failure marks the test as failed without stopping the caller.
void SetWriteTime(const std::string& path, std::int64_t seconds) {
    const struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Returns -1 when stat fails, so a missing file never compares equal to a real write time.
std::int64_t WriteTime(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

class RecordStoreTest : public rectest::FolderTest {
protected:
    // Both trailing flags are false here; RecordStoreMirrorTest passes true, true to make a store
    // read a local copy instead.
    CRecordStore Store() { return CRecordStore(dir_.Path().c_str(), "loggerdb", false, false); }
};

// The header stores the version as a float, and the store reads it back as the version times 100.
// The written id lengths 5 and 6 come back only for 3.10 and 2.11; every other version, including
// NaN and 1e30, gets the fixed 4 and 3. NaN and 1e30 read as -100, yet the call still succeeds,
// and current is 310 in every case.
TEST_F(RecordStoreTest, IndexHeaderGivesVersionAndIdLengths) {
    const struct {
        const char* legend;
        float version;
        std::int32_t expected;
        std::uint8_t zone, location;
    } cases[] = {
        {"current layout", 3.10f, 310, 5, 6},           {"2.10 uses the fixed lengths", 2.10f, 210, 4, 3},
        {"2.11 has its own lengths", 2.11f, 211, 5, 6}, {"1.00", 1.00f, 100, 4, 3},
        {"not a number", std::nanf(""), -100, 4, 3},    {"too large for a version", 1e30f, -100, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        // Each case overwrites the same loggerdb files, so the store built next sees only this
        // case's header.
        StoreWriter(c.version, 5, 6).Write(dir_.Path());
        CRecordStore store = Store();
        std::int32_t version = 0, current = 0;
        std::uint8_t zone = 0, location = 0;
        EXPECT_TRUE(store.ReadIndexHeader(&version, &current, &zone, &location, 0));
        EXPECT_EQ(version, c.expected);
        EXPECT_EQ(current, 310);
        EXPECT_EQ(zone, c.zone);
        EXPECT_EQ(location, c.location);
    }
}

// The index header fills the first 132 bytes, since entries begin at offset 132 in the next test,
// so a 131-byte index is one byte short. Even on failure the outs are set to -100 and the fallback
// lengths 4 and 3.
TEST_F(RecordStoreTest, MissingOrShortIndexReadsAsNoVersion) {
    // The missing case must run first, because the index written on the second pass is never
    // removed.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "short index" : "missing index");
        if (present) vt_test::WriteFile(dir_ / "loggerdb.idx", Bytes(131, 0x41));
        CRecordStore store = Store();
        std::int32_t version = 0, current = 0;
        std::uint8_t zone = 0, location = 0;
        EXPECT_FALSE(store.ReadIndexHeader(&version, &current, &zone, &location, 1));
        EXPECT_EQ(version, -100);
        EXPECT_EQ(zone, 4);
        EXPECT_EQ(location, 3);
    }
}

// Index entries are 24 bytes long and start at offset 132, so the four entries lie at 132, 156,
// 180 and 204. The lookup skips deleted entries, compares keys without regard to case and returns
// the first live match, here 180. Each deleted match it passes is stored in lastDeleted.
TEST_F(RecordStoreTest, KeysAreFoundAmongLiveEntriesWithoutRegardToCase) {
    StoreWriter()
        .Record("AB12007", B("deleted"), 0, true)
        .Record("XY00001", B("other"))
        .Record("ab12007", B("live"))
        .Record("GONE001", B("only deleted"), 0, true)
        .Write(dir_.Path());
    CRecordStore store = Store();
    CRetryFile index;
    ASSERT_TRUE(
        index.OpenWithRetry(store.IndexPath().c_str(), CRetryFile::modeRead | CRetryFile::typeBinary));
    // The seek to 7 gives FindIndexEntry a position that it must put back after searching.
    ASSERT_TRUE(index.Seek(7, SEEK_SET));
    std::int64_t lastDeleted = 0;
    EXPECT_EQ(store.FindIndexEntry(index, "AB12007", &lastDeleted), 132 + 2 * 24);
    EXPECT_EQ(lastDeleted, 132);
    EXPECT_EQ(index.GetPosition(), 7);  // restored
    // GONE001 has only a deleted entry, the fourth one, so the lookup fails while lastDeleted
    // still becomes 132 + 72 = 204.
    EXPECT_EQ(store.FindIndexEntry(index, "GONE001", &lastDeleted), -1);
    EXPECT_EQ(lastDeleted, 132 + 3 * 24);

    char buf[8] = {};
    EXPECT_EQ(store.ReadRecordRaw("AB12007", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "live");
    // A key whose only entry is deleted reads as -1 in any case. A prefix such as "AB1200" does
    // not match, because whole keys are compared.
    EXPECT_EQ(store.ReadRecordRaw("gone001", buf, sizeof buf), -1);
    EXPECT_EQ(store.ReadRecordRaw("AB1200", buf, sizeof buf), -1);
}

TEST_F(RecordStoreTest, AnyNonzeroDeletedFlagMarksADeletedEntry) {
    // A deleted entry of the key stands before its live one; the flag value varies.
    struct Case {
        const char* legend;
        std::uint8_t flag;
    };
    // 0x80 and 0xFF are negative as signed chars, yet they must still count as deleted, just like
    // 1, 2 and 0x7F.
    const Case cases[] = {{"1", 1}, {"2", 2}, {"0x7F", 0x7F}, {"0x80", 0x80}, {"0xFF", 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        StoreWriter().Record("AB12007", B("gone"), 0, c.flag).Record("AB12007", B("live")).Write(dir_.Path());
        CRecordStore store = Store();
        CRetryFile index;
        ASSERT_TRUE(
            index.OpenWithRetry(store.IndexPath().c_str(), CRetryFile::modeRead | CRetryFile::typeBinary));
        std::int64_t lastDeleted = 0;
        // The deleted entry comes first at 132, so the live entry's offset is the next one, 156.
        EXPECT_EQ(store.FindIndexEntry(index, "AB12007", &lastDeleted), 132 + 24);
        EXPECT_EQ(lastDeleted, 132);
        char buf[8] = {};
        EXPECT_EQ(store.ReadRecordRaw("AB12007", buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "live");
    }
}

TEST_F(RecordStoreTest, NegativeVersionsRoundHalfAwayFromZero) {
    // The version float times 100: half a unit is added to a value of 0 or more and taken from
    // a negative one, then the fraction is dropped.
    struct Case {
        const char* legend;
        float version;
        std::int32_t expected;
    };
    // The drop of the fraction goes toward zero: -0.004 gives -0.4 - 0.5 = -0.9 and so 0, while
    // -0.006 gives -1.1 and so -1. For 3.097, 309.7 + 0.5 = 310.2 gives 310.
    const Case cases[] = {
        {"-3.107 is -310.7", -3.107f, -311},
        {"-2.104 is -210.4", -2.104f, -210},
        {"-0.004 is -0.4", -0.004f, 0},
        {"-0.006 is -0.6", -0.006f, -1},
        {"-1.00", -1.00f, -100},
        {"3.104 is 310.4", 3.104f, 310},
        {"3.097 is 309.7", 3.097f, 310},
        {"-0.125 is -12.5 exactly", -0.125f, -13},
        {"-1.125 is -112.5 exactly", -1.125f, -113},
        {"0.125 is 12.5 exactly", 0.125f, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        StoreWriter(c.version, 5, 6).Write(dir_.Path());
        CRecordStore store = Store();
        std::int32_t version = 0, current = 0;
        // Null id-length outs are accepted; only the version is checked here.
        EXPECT_TRUE(store.ReadIndexHeader(&version, &current, nullptr, nullptr, 0));
        EXPECT_EQ(version, c.expected);
    }
}

// "ABCDEFGHIJKL" matches in any case, but 13- and 11-character keys do not, so the match spans
// exactly the 12-byte field.
TEST_F(RecordStoreTest, KeyFillingAllTwelveBytesIsComparedWithinTheField) {
    // The key field holds no NUL; the file number that follows it must not count as key text.
    StoreWriter().Record("ABCDEFGHIJKL", B("twelve"), 1).Write(dir_.Path());
    CRecordStore store = Store();
    // Six bytes exactly fit "twelve" with no room for a NUL, hence the length-bounded string
    // below.
    char buf[6];
    EXPECT_EQ(store.ReadRecordRaw("abcdefghijkl", buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf, 6), "twelve");
    EXPECT_EQ(store.ReadRecordRaw("ABCDEFGHIJKLM", buf, sizeof buf), -1);
    EXPECT_EQ(store.ReadRecordRaw("ABCDEFGHIJK", buf, sizeof buf), -1);
}

// Each key breaks one check. BIG needs 10 bytes but the buffer holds 8. NEG stores a negative
// length. NOFILE names data file 009, which does not exist, while NEGOFF has a negative offset and
// NEGFILE a negative file number. PAST claims 50 bytes where 10 exist. Entry() adds an index entry
// only, with no data behind it.
TEST_F(RecordStoreTest, RecordReadsCheckLengthsAndChecksum) {
    Bytes changed = B("payload");
    // The sum is taken before one bit is flipped, so BAD's stored sum no longer matches its data.
    const std::int16_t goodSum = StoreWriter::Sum(changed);
    changed[3] ^= 0x01;
    StoreWriter()
        .Record("BIG", Bytes(10, 7))
        .RecordWithHead("BAD", changed, 7, goodSum)
        .RecordWithHead("NEG", B("abc"), -1, StoreWriter::Sum(B("abc")))
        .RecordWithHead("SIGNED", {0xFF}, 1, -1)        // a sum of 65535 matches a stored -1
        .RecordWithHead("UNSIGNED", {0x80}, 1, 0x0080)  // bytes count as signed: -128, not 128
        .Record("SEVEN", B("abc"), 7)                   // data file 007 exists
        .Entry(B("NOFILE"), 9, 0)                       // data file 009 does not
        .Entry(B("NEGOFF"), 0, -20)
        .Entry(B("NEGFILE"), -1, 0)
        .RecordWithHead("PAST", B("0123456789"), 50, 0)  // runs past the end of the data file
        .Write(dir_.Path());
    CRecordStore store = Store();
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"BIG", -1},  {"BAD", -1},    {"NEG", -1},    {"SIGNED", 0},   {"UNSIGNED", -1},
        {"SEVEN", 0}, {"NOFILE", -1}, {"NEGOFF", -1}, {"NEGFILE", -1}, {"PAST", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The buffer is 8 bytes, which is too small for BIG's 10.
        char buf[8];
        EXPECT_EQ(store.ReadRecordRaw(c.key, buf, sizeof buf), c.expected);
    }
}

// The buffer is filled with 0xAA first. A 3-byte record read with a size of 10 must zero bytes 3
// to 9 and leave bytes 10 and 11 alone, so neither the zero fill nor NEXT's bytes go past the
// given size.
TEST_F(RecordStoreTest, ShortRecordLeavesTheRestOfTheBufferZeroed) {
    StoreWriter().Record("SHORT", B("abc")).Record("NEXT", B("XXXXXXXXXX")).Write(dir_.Path());
    CRecordStore store = Store();
    std::uint8_t buf[12];
    std::memset(buf, 0xAA, sizeof buf);
    ASSERT_EQ(store.ReadRecordRaw("SHORT", buf, 10), 0);
    const std::uint8_t expected[12] = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xAA};
    EXPECT_EQ(0, std::memcmp(buf, expected, sizeof buf));
}

// ReadRecord succeeds only when the header version equals the current 310. When there is no
// header, both outs keep their old value of 1.
TEST_F(RecordStoreTest, ReadRecordWantsTheCurrentVersion) {
    CRecordStore store = Store();
    std::int32_t version = 1, current = 1;
    char buf[8] = {};
    EXPECT_EQ(store.ReadRecord("AB", buf, sizeof buf, &version, &current), -1);
    EXPECT_EQ(version, 1);  // no header: the outs stay as they were
    EXPECT_EQ(current, 1);

    StoreWriter(3.00f).Record("AB", B("old")).Write(dir_.Path());
    // A 3.00 store is refused, but the version and current outs are still filled, so a caller can
    // see 300 against 310.
    EXPECT_EQ(store.ReadRecord("AB", buf, sizeof buf, &version, &current), -1);
    EXPECT_EQ(version, 300);
    EXPECT_EQ(current, 310);
    EXPECT_EQ(store.ReadRecordRaw("AB", buf, sizeof buf), 0);  // the caller's upgrade path

    StoreWriter(3.10f).Record("AB", B("new")).Write(dir_.Path());
    EXPECT_EQ(store.ReadRecord("AB", buf, sizeof buf, &version, &current), 0);
    EXPECT_EQ(version, 310);
    EXPECT_STREQ(buf, "new");
}

// Each byte counts as a signed char, and the total is kept to 16 bits. For example 0x7F + 0x7F +
// 0x80 is 127 + 127 - 128 = 126, and 600 * 127 = 76200 wraps to 10664.
TEST(RecordStoreChecksum, SignedBytesSummedIn16Bits) {
    const struct {
        Bytes data;
        std::uint16_t expected;
    } cases[] = {
        {{}, 0},
        {{1, 2}, 3},
        {{0x80}, 0xFF80},
        {{0xFF}, 0xFFFF},
        {{0x7F, 0x7F, 0x80}, 0x007E},
        {Bytes(600, 0x7F), static_cast<std::uint16_t>(600 * 127 % 65536)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRecordStore::Checksum16(c.data.data(), static_cast<std::int32_t>(c.data.size())),
                  c.expected);
}

// Only files named loggerdb with an extension match, in any case, and they come back with
// upper-case names. loggerdbx.idx, zonedb.idx and the folder loggerdb.dir are all skipped. The
// sizes 9 and 5 are the bytes written above.
TEST_F(RecordStoreTest, ListFilesFindsTheStoreFilesByName) {
    vt_test::WriteFile(dir_ / "loggerdb.idx", Bytes(5, 0));
    vt_test::WriteFile(dir_ / "LoggerDB.000", Bytes(9, 0));
    vt_test::WriteFile(dir_ / "loggerdbx.idx", Bytes(1, 0));
    vt_test::WriteFile(dir_ / "zonedb.idx", Bytes(1, 0));
    std::filesystem::create_directory(dir_ / "loggerdb.dir");
    SetWriteTime(dir_ / "loggerdb.idx", 1'000'000'000);
    SetWriteTime(dir_ / "LoggerDB.000", 1'100'000'000);
    CRecordStore::FileNode* list = CRecordStore::ListFiles(dir_.Path().c_str(), "loggerdb");
    std::map<std::string, std::pair<std::int32_t, std::int32_t>> found;
    // The map copies each node's name, size and time, so the list can be freed before the
    // comparison.
    for (const CRecordStore::FileNode* f = list; f; f = f->next) found[f->name] = {f->size, f->writeTime};
    CRecordStore::FreeFileList(list);
    const std::map<std::string, std::pair<std::int32_t, std::int32_t>> expected = {
        {"LOGGERDB.000", {9, 1'100'000'000}},
        {"LOGGERDB.IDX", {5, 1'000'000'000}},
    };
    EXPECT_EQ(found, expected);
}

// The mirror runs in a working folder of its own; the store lies in "source".
class RecordStoreMirrorTest : public RecordStoreTest {
protected:
    // All three store files get the same time so that later checks can compare the copies' times
    // with the source's.
    void SetUp() override {
        std::filesystem::create_directory(source_);
        StoreWriter().Record("AB12007", B("record")).Write(source_);
        for (const char* f : {"loggerdb.idx", "loggerdb.000", "loggerdb.nmx"})
            SetWriteTime(source_ + "/" + f, 1'200'000'000);
    }
    std::string source_ = dir_ / "source";
    std::string local_ = dir_ / "localdbs";
};

TEST_F(RecordStoreMirrorTest, CopiesOnlyWhatChangedAndKeepsTheSourceTimes) {
    std::string working;
    // With force set the mirror copies into localdbs, returns 0, and gives back that folder as the
    // working one.
    ASSERT_EQ(CRecordStore::MirrorToLocal(source_.c_str(), "loggerdb", &working, true), 0);
    EXPECT_EQ(working, local_);
    for (const char* f : {"loggerdb.idx", "loggerdb.000", "loggerdb.nmx"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(vt_test::ReadBytes(local_ + "/" + f), vt_test::ReadBytes(source_ + "/" + f));
        EXPECT_EQ(WriteTime(local_ + "/" + f), 1'200'000'000);
    }
    // A store opened with mirroring reads its local copy.
    {
        // Removing the source data file proves that the read comes from the local copy. The source
        // is then rewritten with the same bytes and time, so it counts as unchanged afterwards.
        CRecordStore store(source_.c_str(), "loggerdb", true, true);
        EXPECT_EQ(store.WorkingFolder(), local_);
        EXPECT_EQ(store.SourceFolder(), source_);
        std::filesystem::remove(source_ + "/loggerdb.000");
        char buf[6];
        EXPECT_EQ(store.ReadRecordRaw("AB12007", buf, sizeof buf), 0);
        StoreWriter().Record("AB12007", B("record")).Write(source_);
        for (const char* f : {"loggerdb.idx", "loggerdb.000", "loggerdb.nmx"})
            SetWriteTime(source_ + "/" + f, 1'200'000'000);
    }

    // Mark the local data file (same size and time): an unchanged store copies nothing.
    Bytes marked = vt_test::ReadBytes(local_ + "/loggerdb.000");
    // Only the contents change while the size and time stay as the source's, so a mirror that
    // still leaves this byte flipped has not recopied the file.
    marked.back() ^= 0xFF;
    vt_test::WriteFile(local_ + "/loggerdb.000", marked);
    SetWriteTime(local_ + "/loggerdb.000", 1'200'000'000);
    ASSERT_EQ(CRecordStore::MirrorToLocal(source_.c_str(), "loggerdb", &working, true), 0);
    EXPECT_EQ(working, local_);
    EXPECT_EQ(vt_test::ReadBytes(local_ + "/loggerdb.000"), marked);

    // Only the changed index is copied again.
    StoreWriter().Record("AB12007", B("record")).Record("CD00001", B("more")).Write(dir_.Path(), "fresh");
    std::filesystem::copy_file(dir_ / "fresh.idx", source_ + "/loggerdb.idx",
                               std::filesystem::copy_options::overwrite_existing);
    SetWriteTime(source_ + "/loggerdb.idx", 1'300'000'000);
    ASSERT_EQ(CRecordStore::MirrorToLocal(source_.c_str(), "loggerdb", &working, true), 0);
    EXPECT_EQ(vt_test::ReadBytes(local_ + "/loggerdb.idx"), vt_test::ReadBytes(source_ + "/loggerdb.idx"));
    EXPECT_EQ(WriteTime(local_ + "/loggerdb.idx"), 1'300'000'000);
    EXPECT_EQ(vt_test::ReadBytes(local_ + "/loggerdb.000"), marked);
}

TEST_F(RecordStoreMirrorTest, SameFileSystemWithoutForceReadsInPlace) {
    std::string working;
    // Without force, on the same file system, the mirror returns 255, reads in place and creates
    // no local folder.
    EXPECT_EQ(CRecordStore::MirrorToLocal(source_.c_str(), "loggerdb", &working, false), 255);
    EXPECT_EQ(working, source_);
    EXPECT_FALSE(std::filesystem::exists(local_));
    auto store = CRecordStore::OpenLoggerDb(source_.c_str(), true, nullptr, false);
    EXPECT_EQ(store->WorkingFolder(), source_);
    EXPECT_EQ(store->Name(), "loggerdb");
    // The store is handed over with std::move, so CloseAndFlush takes ownership of it.
    CRecordStore::CloseAndFlush(std::move(store));
}

TEST_F(RecordStoreMirrorTest, FailedMirrorFallsBackToTheSource) {
    // A plain file at the localdbs path blocks the mirror folder, yet the call returns 0 and falls
    // back to the source.
    vt_test::WriteFile(local_, B("a file where the folder should be"));
    std::string working;
    EXPECT_EQ(CRecordStore::MirrorToLocal(source_.c_str(), "loggerdb", &working, true), 0);
    EXPECT_EQ(working, source_);
}

TEST_F(RecordStoreMirrorTest, SourceOnAnotherFileSystemIsMirroredWithoutForce) {
    struct stat shm {};
    struct stat here {};
    // The source must sit on a different device (st_dev) than the scratch folder; when none is
    // available the test is skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir_.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system to hold the source";
    char tmpl[] = "/dev/shm/vt_store_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string remote = tmpl;
    StoreWriter().Record("AB12007", B("record")).Write(remote);
    std::string working;
    EXPECT_EQ(CRecordStore::MirrorToLocal(remote.c_str(), "loggerdb", &working, false), 0);
    EXPECT_EQ(working, local_);
    EXPECT_EQ(vt_test::ReadBytes(local_ + "/loggerdb.idx"), vt_test::ReadBytes(remote + "/loggerdb.idx"));
    // EXPECT failures do not return, so the temporary folder is removed even when a check above
    // fails.
    std::filesystem::remove_all(remote);
}

}  // namespace
