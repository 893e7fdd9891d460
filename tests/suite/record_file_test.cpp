/*
 * Tests how CRecordFile writes, reads, searches, verifies and repairs one tagged-record file, and
 * how it names the numbered parts of a series. Each file checked here starts with a 4-byte
 * checksum at offset 0, equal to the sum of every byte from offset 4 on, and then its records.
 * Each record is a 4-byte head of type, tag and a 16-bit length that counts the head, followed by
 * its data. A first record of type 0x81 is the identity record, and the file length is stored at
 * offset 8. Most tests build an image with TaggedImage, write it into the fixture's folder, run
 * one call and compare the bytes on disk or the bytes read back.
 */
#include "sharedfiles/record_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

#include "sharedfiles/retry_file.h"
#include "suite/record_fixtures.h"

using rectest::B;
using rectest::Bytes;
using rectest::TaggedImage;

namespace {

// Gives each test a fresh CRecordFile and a helper that puts an image into the fixture's folder.
class RecordFileTest : public rectest::FolderTest {
protected:
    CRecordFile rf_;

    // Writes the bytes under the folder and returns the full path, which the record calls then
    // take as a C string.
    std::string Put(const std::string& name, const Bytes& bytes) {
        std::string path = dir_ / name;
        vt_test::WriteFile(path, bytes);
        return path;
    }
};

// Fills one request node, so a test can chain nodes through their next field and pass the first to
// a list call; the data buffer stays owned by the caller.
RecordRequest Node(std::uint8_t type, std::uint8_t tag, void* data, std::int32_t size, std::int32_t count) {
    RecordRequest r;
    r.type = type;
    r.tag = tag;
    r.data = data;
    r.elementSize = size;
    r.elementCount = count;
    return r;
}

// A new file is 36 bytes: the 4-byte checksum, the 0x81 identity record head with its tag of 0 and
// length of 32, the file length of 36 at offset 8, then the 24 characters of the identity text.
TEST_F(RecordFileTest, NewFileHoldsChecksumIdentityRecordAndTextOnly) {
    const std::string path = dir_ / "new.dat";
    {
        CRetryFile file;
        // CreateFile opens the given CRetryFile itself, so the file can be verified through that
        // same handle before it is closed.
        ASSERT_TRUE(rf_.CreateFile(file, path.c_str()));
        EXPECT_TRUE(file.IsOpen());
        // Left open at the end of the identity text, where the caller's records follow.
        EXPECT_EQ(file.GetPosition(), 36);
        EXPECT_EQ(rf_.Verify(file), CRecordFile::kValid);
    }
    // The checksum 0x073D is little-endian, and the record length 0x0020 counts the 4-byte head,
    // the 4-byte file length and the 24 text bytes.
    Bytes expected = {0x3D, 0x07, 0x00, 0x00, 0x81, 0x00, 0x20, 0x00, 0x24, 0x00, 0x00, 0x00};
    const Bytes id = B("WENDRIX FOR WINDOWS V1.0");
    expected.insert(expected.end(), id.begin(), id.end());
    EXPECT_EQ(vt_test::ReadBytes(path), expected);
}

// Writing to a path that does not exist creates the file with its header first, then writes the
// chained nodes in list order.
TEST_F(RecordFileTest, WriteCreatesMissingFileWithTheRecordsInOrder) {
    const std::string path = dir_ / "new.dat";
    Bytes a = B("abc");
    Bytes b = B("wxyz");
    RecordRequest n1 = Node(5, 1, a.data(), 1, 3);
    RecordRequest n2 = Node(6, 2, b.data(), 2, 2);
    n1.next = &n2;
    // The third argument is the replace flag; the answer is 1 when every node was written.
    ASSERT_EQ(rf_.WriteRecordList(path.c_str(), &n1, 1), 1);
    // Each record's data is elementSize times elementCount bytes: 1 × 3 for "abc" and 2 × 2 for
    // "wxyz".
    EXPECT_EQ(vt_test::ReadBytes(path), TaggedImage().Record(5, 1, a).Record(6, 2, b).Finish());
}

// Replace mode against a file holding (5,1,"abc") and (6,0,"xy").
struct ReplaceCase {
    const char* legend;
    // 1 asks for an existing record of the same type and tag to be replaced, 0 for the new one to
    // be appended.
    std::uint8_t replace;
    std::string data;
    Bytes expected;
};

// With the replace flag set, a matching record of the same data length is overwritten where it
// stands. A matching record of another length has its type changed to 0xFF, its tag kept, and the
// new record goes to the end.
TEST_F(RecordFileTest, ReplaceRewritesInPlaceOrMarksDeletedAndAppends) {
    const ReplaceCase cases[] = {
        {"same length rewrites in place", 1, "XYZ",
         TaggedImage().Record(5, 1, B("XYZ")).Record(6, 0, B("xy")).Finish()},
        {"other length: old marked deleted, new appended", 1, "longer",
         TaggedImage().Record(0xFF, 1, B("abc")).Record(6, 0, B("xy")).Record(5, 1, B("longer")).Finish()},
        {"append mode keeps the old record", 0, "XYZ",
         TaggedImage().Record(5, 1, B("abc")).Record(6, 0, B("xy")).Record(5, 1, B("XYZ")).Finish()},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string path =
            Put("r.dat", TaggedImage().Record(5, 1, B("abc")).Record(6, 0, B("xy")).Finish());
        Bytes data = B(c.data);
        RecordRequest n = Node(5, 1, data.data(), static_cast<std::int32_t>(data.size()), 1);
        ASSERT_EQ(rf_.WriteRecordList(path.c_str(), &n, c.replace), 1);
        EXPECT_EQ(vt_test::ReadBytes(path), c.expected);
    }
}

// The search for a record to replace goes on past a match it has marked deleted, so a later
// same-length match is still rewritten in place.
TEST_F(RecordFileTest, ReplaceSkipsDeletedAndOtherLengthsToFindTheSameLength) {
    // Two records of (5,1): the first of another length is marked deleted, the second of the
    // same length is rewritten where it stands.
    const std::string path = Put(
        "r.dat", TaggedImage().Record(5, 1, B("abcdef")).Record(5, 1, B("ab")).Record(7, 7, B("z")).Finish());
    Bytes data = B("QR");
    RecordRequest n = Node(5, 1, data.data(), 2, 1);
    ASSERT_EQ(rf_.WriteRecordList(path.c_str(), &n, 1), 1);
    EXPECT_EQ(vt_test::ReadBytes(path),
              TaggedImage().Record(0xFF, 1, B("abcdef")).Record(5, 1, B("QR")).Record(7, 7, B("z")).Finish());
    char out[8] = {};
    // Reading (5,1) afterwards finds "QR", because the 0xFF type of the first record keeps it from
    // matching.
    EXPECT_EQ(rf_.ReadRecord(path.c_str(), 5, 1, out, 1, 8, 1), 2);
    EXPECT_EQ(std::string(out, 2), "QR");
}

// Before appending, a write recomputes the stored length and the checksum from the file's actual
// bytes, so a file damaged only there comes out as if built whole.
TEST_F(RecordFileTest, WriteRepairsLengthAndChecksumOfADamagedFile) {
    Bytes damaged = TaggedImage().Record(5, 1, B("abc")).Finish();
    damaged[0] ^= 0x55;  // wrong checksum
    // Offset 8 holds the file length of the identity record, here set wrong on purpose.
    damaged[8] = 3;      // wrong stored length
    const std::string path = Put("d.dat", damaged);
    Bytes data = B("abc");
    RecordRequest n = Node(9, 9, data.data(), 3, 1);
    ASSERT_EQ(rf_.WriteRecordList(path.c_str(), &n, 0), 1);
    EXPECT_EQ(vt_test::ReadBytes(path), TaggedImage().Record(5, 1, B("abc")).Record(9, 9, B("abc")).Finish());
}

// Every node is measured before any byte goes to disk, so one node that is too large or has a
// negative size fails the whole list and leaves the file byte for byte as it was.
TEST_F(RecordFileTest, RecordDataLimitIsRefusedBeforeAnythingIsWritten) {
    const Bytes original = TaggedImage().Record(5, 1, B("abc")).Finish();
    const std::string path = Put("big.dat", original);
    Bytes big(65532, 0x41);
    Bytes small = B("ok");
    // The oversized node comes second: the first must not be written either.
    RecordRequest n1 = Node(1, 1, small.data(), 2, 1);
    // 65532 data bytes plus the 4-byte head would be 65536, one more than the 16-bit length field
    // can hold.
    RecordRequest n2 = Node(2, 2, big.data(), 1, 65532);
    n1.next = &n2;
    EXPECT_EQ(rf_.WriteRecordList(path.c_str(), &n1, 1), 0);
    EXPECT_EQ(vt_test::ReadBytes(path), original);

    // An element size of -1 gives a negative byte count, which is refused in the same way as one
    // that is too large.
    RecordRequest negative = Node(2, 2, big.data(), -1, 4);
    EXPECT_EQ(rf_.WriteRecordList(path.c_str(), &negative, 1), 0);
    EXPECT_EQ(vt_test::ReadBytes(path), original);

    // 65,531 bytes is the largest record: its length field reads 65,535.
    RecordRequest largest = Node(2, 2, big.data(), 1, 65531);
    ASSERT_EQ(rf_.WriteRecordList(path.c_str(), &largest, 1), 1);
    const Bytes written = vt_test::ReadBytes(path);
    // The largest record adds exactly 65535 bytes to the file: its 4-byte head and its 65531 data
    // bytes.
    ASSERT_EQ(written.size(), original.size() + 65535);
    // Bytes 2 and 3 of the appended record head are its 16-bit length, both 0xFF for 65535.
    EXPECT_EQ(written[original.size() + 2], 0xFF);
    EXPECT_EQ(written[original.size() + 3], 0xFF);
    std::vector<std::uint8_t> back(65531);
    EXPECT_EQ(rf_.ReadRecord(path.c_str(), 2, 2, back.data(), 1, 65531, 1), 65531);
}

// When the disk fills up during a write, the call answers 0, the old file keeps its exact bytes
// and no other file is left in the folder except the error log.
TEST_F(RecordFileTest, FailedWriteAnswersFailureAndLeavesTheOldFileWhole) {
    const Bytes original = TaggedImage().Record(5, 1, B("abc")).Finish();
    const std::string path = Put("full.dat", original);
    Bytes big(4000, 0x42);
    RecordRequest n = Node(5, 1, big.data(), 1, 4000);
    {
        // The limit holds only inside this block, so the reads after it run without it.
        rectest::FileSizeLimit limit(1024);  // the disk is "full" after 1 KiB
        EXPECT_EQ(rf_.WriteRecordList(path.c_str(), &n, 1), 0);
    }
    EXPECT_EQ(vt_test::ReadBytes(path), original);
    // No temporary file is left beside it; the log says the write failed (a file too large).
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) names.insert(e.path().filename());
    // FileErrors.txt is the log the failed write leaves in the same folder as the file.
    EXPECT_EQ(names, (std::set<std::string>{"FileErrors.txt", "full.dat"}));
    // The log line ends with the path, the number of tries and the cause code, and LastCause gives
    // the same failure back to the caller.
    EXPECT_TRUE(vt_test::ReadText(dir_ / "FileErrors.txt").ends_with(" " + path + " (tries:1 cause:6)\n"));
    EXPECT_EQ(rf_.LastCause(), kCauseInvalidFile);
}

// ReadRecords walks the file once and gives each node the first record of its type and tag not
// already taken by an earlier node that fits the node's buffer, skipping deleted records.
TEST_F(RecordFileTest, ReadRecordsFillsNodesInFileOrder) {
    const std::string path = Put("l.dat", TaggedImage()
                                              .Record(3, 1, B("first"))
                                              .Record(3, 1, B("second!"))
                                              .Record(4, 0, B("toolongforit"))
                                              .Record(0xFF, 4, B("dead"))
                                              .Record(4, 0, B("fits"))
                                              .Finish());
    char a[8] = {}, b[8] = {}, c[8] = {}, d[8] = {};
    RecordRequest na = Node(3, 1, a, 1, 8);
    RecordRequest nb = Node(3, 1, b, 1, 8);
    // Two 4-byte elements give 8 bytes of room, so "toolongforit" is passed over and the later
    // "fits" is taken.
    RecordRequest nc = Node(4, 0, c, 4, 2);  // 8 bytes: the 12-byte record does not fit
    RecordRequest nd = Node(8, 8, d, 1, 8);  // absent
    // bytesRead is set beforehand to show that a node with no matching record is reset to 0, not
    // left as it was.
    nd.bytesRead = 99;
    na.next = &nb;
    nb.next = &nc;
    nc.next = &nd;
    // 0 means the file was readable, even when some nodes found nothing.
    ASSERT_EQ(rf_.ReadRecords(path.c_str(), &na), 0);
    EXPECT_EQ(std::string(a, static_cast<std::size_t>(na.bytesRead)), "first");
    EXPECT_EQ(std::string(b, static_cast<std::size_t>(nb.bytesRead)), "second!");
    EXPECT_EQ(std::string(c, static_cast<std::size_t>(nc.bytesRead)), "fits");
    EXPECT_EQ(nd.bytesRead, 0);
}

struct UnreadableCase {
    const char* legend;
    Bytes bytes;
};

// ReadRecords answers -1 for a file it cannot read: a bad checksum, a file too short to hold a
// header, a record that claims bytes past the end, an empty file or a missing file.
TEST_F(RecordFileTest, ReadRecordsRefusesFilesThatDoNotVerifyOrRunPastTheirEnd) {
    Bytes flipped = TaggedImage().Record(3, 1, B("abc")).Finish();
    flipped.back() ^= 1;
    // A last record whose length claims more bytes than the file holds, with a correct checksum
    // and stored length.
    const Bytes overrun = TaggedImage().Head(3, 1, 200).Data(B("abc")).Finish();
    // The four-byte case holds a checksum only, and its value does not match the sum of the bytes
    // after it.
    const UnreadableCase cases[] = {
        {"one byte changed after offset 4", flipped},
        {"four bytes only", {1, 2, 3, 4}},
        {"record runs past the end", overrun},
        {"empty", {}},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string path = Put("u.dat", c.bytes);
        char buf[300] = {};
        RecordRequest n = Node(3, 1, buf, 1, 300);
        EXPECT_EQ(rf_.ReadRecords(path.c_str(), &n), -1);
    }
    char buf[8];
    RecordRequest n = Node(3, 1, buf, 1, 8);
    EXPECT_EQ(rf_.ReadRecords((dir_ / "missing.dat").c_str(), &n), -1);
}

// Only the bytes up to the file length stored in the header are checked and searched. Anything
// after that length is left out of the checksum and out of every search, so it can neither make
// the file fail nor be found.
TEST_F(RecordFileTest, ReadersTakeWhatTheHeaderVouchesForBehindAWriteCutShort) {
    // A write that a crash cut short leaves bytes behind the end that the header names: the
    // records in front are read as they were, and nothing of the cut write is found. A file whose
    // header does not vouch for the bytes in front (damaged otherwise) is still refused.
    const Bytes whole = TaggedImage().Record(3, 1, B("abc")).Record(4, 2, B("de")).Finish();
    // Builds a copy of the whole two-record image with the given tail added after it.
    auto behind = [&](const Bytes& tail) {
        Bytes b = whole;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    Bytes damaged = behind({9, 9, 8, 0, 'c', 'u', 't', '!'});
    // Flipping the last byte that the header covers makes the checksum wrong, so the file is
    // refused even though the tail is the same as in an accepted case.
    damaged[whole.size() - 1] ^= 1;
    const struct {
        const char* legend;
        Bytes bytes;
        bool read;
    } cases[] = {
        {"room reserved, nothing written: zeros", behind(Bytes(300, 0)), true},
        {"a record begun, not finished", behind({9, 9, 104, 0, 'h', 'a', 'l', 'f'}), true},
        {"whole records written, the header not", behind({9, 9, 8, 0, 'c', 'u', 't', '!'}), true},
        {"the bytes in front changed too", damaged, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string path = Put("cut.dat", c.bytes);
        char abc[8] = {}, de[8] = {}, cut[8] = {};
        RecordRequest third = Node(9, 9, cut, 1, 8);
        RecordRequest second = Node(4, 2, de, 1, 8);
        second.next = &third;
        RecordRequest first = Node(3, 1, abc, 1, 8);
        first.next = &second;
        // The list reader answers -1 for the refused file and 0 for every file whose front part
        // checks out.
        EXPECT_EQ(rf_.ReadRecords(path.c_str(), &first), c.read ? 0 : -1);
        // The single-record reader, with checking on, answers the 2 bytes of "de" or 0 for the
        // refused file.
        EXPECT_EQ(rf_.ReadRecord(path.c_str(), 4, 2, de, 1, 8, 1), c.read ? 2 : 0);
        if (!c.read) continue;
        EXPECT_EQ(std::string(abc, first.bytesRead), "abc");
        EXPECT_EQ(std::string(de, second.bytesRead), "de");
        EXPECT_EQ(third.bytesRead, 0) << "nothing of the cut write";
        // Even with checking off, the search stops at the stored length, so the (9,9) record in
        // the tail is not found.
        EXPECT_EQ(rf_.ReadRecord(path.c_str(), 9, 9, cut, 1, 8, 0), 0);
        // The key search also stops at the stored length and does not see the tail.
        EXPECT_FALSE(rf_.HasRecordWithKey(path.c_str(), 9, 9, "cut", 1, 3, 4));
    }
}

// Verify and VerifyImage give the same answer for a file on disk and for its bytes in memory, and
// each tells which check failed first.
TEST_F(RecordFileTest, VerifyNamesWhatIsWrong) {
    const Bytes good = TaggedImage().Record(3, 1, B("abc")).Finish();
    Bytes badChecksum = good;
    badChecksum[1] ^= 1;
    // A wrong first record or stored length with the checksum made to match.
    auto resum = [](Bytes b) {
        std::uint32_t sum = 0;
        for (std::size_t i = 4; i < b.size(); ++i) sum += b[i];
        rectest::Set32(b, 0, sum);
        return b;
    };
    Bytes badType = good;
    // A first record of type 0x80 is not the identity record.
    badType[4] = 0x80;
    Bytes badLength = good;
    // The stored file length at offset 8 is made one more than the real size.
    badLength[8] += 1;
    const struct {
        const char* legend;
        Bytes bytes;
        int expected;
    } cases[] = {
        {"valid", good, CRecordFile::kValid},
        {"checksum", badChecksum, CRecordFile::kBadChecksum},
        {"first record", resum(badType), CRecordFile::kBadFirstRecord},
        {"stored length", resum(badLength), CRecordFile::kBadLength},
        {"too short for a checksum", {0, 0}, CRecordFile::kBadChecksum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        // VerifyImage is static and needs no open file; Verify checks through an open CRetryFile.
        EXPECT_EQ(CRecordFile::VerifyImage(c.bytes), c.expected);
        const std::string path = Put("v.dat", c.bytes);
        CRetryFile file;
        ASSERT_TRUE(file.OpenWithRetry(path.c_str(), CRetryFile::modeRead | CRetryFile::typeBinary));
        EXPECT_EQ(rf_.Verify(file), c.expected);
    }
}

// ReadRecord passes over a matching record that does not fit elementSize × elementCount bytes and
// takes the next one that fits, answering the number of bytes it copied.
TEST_F(RecordFileTest, ReadRecordSkipsRecordsTooLargeForTheBuffer) {
    const std::string path =
        Put("s.dat", TaggedImage().Record(7, 2, B("0123456789")).Record(7, 2, B("short")).Finish());
    char buf[8] = {};
    // 2 × 4 gives 8 bytes of room: the 10-byte record is skipped and "short", 5 bytes, is read.
    EXPECT_EQ(rf_.ReadRecord(path.c_str(), 7, 2, buf, 2, 4, 1), 5);
    EXPECT_EQ(std::string(buf, 5), "short");
    // With only 4 bytes of room neither record fits, so the answer is 0.
    EXPECT_EQ(rf_.ReadRecord(path.c_str(), 7, 2, buf, 1, 4, 1), 0);
    EXPECT_EQ(rf_.ReadRecord(path.c_str(), 7, 3, buf, 1, 8, 1), 0);
}

// The last argument turns the checksum check on or off.
TEST_F(RecordFileTest, ReadRecordChecksOnlyWhenAsked) {
    Bytes damaged = TaggedImage().Record(7, 2, B("data")).Finish();
    damaged[0] ^= 1;
    const std::string path = Put("c.dat", damaged);
    char buf[8] = {};
    // With checking on, a file with a bad checksum yields nothing.
    EXPECT_EQ(rf_.ReadRecord(path.c_str(), 7, 2, buf, 1, 8, 1), 0);
    EXPECT_EQ(rf_.ReadRecord(path.c_str(), 7, 2, buf, 1, 8, 0), 4);
    EXPECT_EQ(std::string(buf, 4), "data");
}

// A record whose length runs past the end of the file is not read, and the buffer is not written
// to at all.
TEST_F(RecordFileTest, ReadRecordCutShortByTheEndOfTheFileLeavesTheBufferAlone) {
    // The head claims 14 bytes, that is 10 data bytes, but the file ends after 3 of them.
    const std::string path = Put("cut.dat", TaggedImage().Head(7, 2, 14).Data(B("abc")).Raw());
    char buf[10];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(rf_.ReadRecord(path.c_str(), 7, 2, buf, 1, 10, 0), 0);
    EXPECT_EQ(std::string(buf, 10), "##########");
}

// HasRecordWithKey looks only at records of the given type and tag whose data length equals the
// last argument, and is true when such a record's data begins with the key.
TEST_F(RecordFileTest, HasRecordWithKeyComparesTheKeyWithinRecordsOfTheExactSize) {
    const std::string path = Put("k.dat", TaggedImage()
                                              .Record(6, 129, B("LITRES\0xx"))
                                              .Record(6, 129, B("GALLONS\0"))
                                              .Record(6, 130, B("METRES\0x"))
                                              .Finish());
    const struct {
        const char* legend;
        std::string key;
        std::uint8_t tag;
        std::int32_t size;
        bool expected;
    } cases[] = {
        {"second record matches", std::string("GALLONS\0", 8), 129, 8, true},
        {"first record has another size", std::string("LITRES\0", 7), 129, 8, false},
        {"first record with its own size", std::string("LITRES\0", 7), 129, 9, true},
        {"other tag", std::string("METRES", 6), 129, 8, false},
        {"key longer than the data", std::string("GALLONS\0\0", 9), 129, 8, false},
        {"prefix", "GAL", 129, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(rf_.HasRecordWithKey(path.c_str(), 6, c.tag, c.key.data(), 1,
                                       static_cast<std::int32_t>(c.key.size()), c.size),
                  c.expected);
    }
}

// Any search, whether reading, finding, matching a key or replacing, treats a record length of 4
// or less as the end of the records. A length of 5 or more is stepped over whole.
TEST_F(RecordFileTest, EverySearchStopsAtARecordOfFourBytesOrLess) {
    // (5, 1, "abc"), then a record of the given length, then (5, 2, "xyz"): a length of 4 or
    // less ends every search, so (5, 2) is not found behind it; a longer one is stepped over.
    struct Case {
        const char* legend;
        std::uint16_t length;
        bool foundBehind;
    };
    const Case cases[] = {
        {"length 0", 0, false},
        {"length 1", 1, false},
        {"length 4: a head without data", 4, false},
        {"length 5: one data byte", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // A length of 4 or less leaves no data, so middle is empty and the next record starts
        // right after the head.
        const Bytes middle(c.length > 4 ? c.length - 4u : 0u, 0x99);
        const Bytes image = TaggedImage()
                                .Record(5, 1, B("abc"))
                                .Head(9, 9, c.length)
                                .Data(middle)
                                .Record(5, 2, B("xyz"))
                                .Finish();
        const std::string path = Put("stop.dat", image);

        char first[8] = {}, behind[8] = {};
        RecordRequest n1 = Node(5, 1, first, 1, 8);
        RecordRequest n2 = Node(5, 2, behind, 1, 8);
        n1.next = &n2;
        ASSERT_EQ(rf_.ReadRecords(path.c_str(), &n1), 0);
        EXPECT_EQ(n1.bytesRead, 3) << "records before it are read";
        EXPECT_EQ(n2.bytesRead, c.foundBehind ? 3 : 0) << "list reader";

        char buf[8] = {};
        EXPECT_EQ(rf_.ReadRecord(path.c_str(), 5, 2, buf, 1, 8, 1), c.foundBehind ? 3 : 0) << "single reader";
        EXPECT_EQ(rf_.HasRecordWithKey(path.c_str(), 5, 2, "xyz", 1, 3, 3), c.foundBehind) << "key search";
        {
            CRetryFile file;
            ASSERT_TRUE(file.OpenWithRetry(path.c_str(), CRetryFile::modeRead | CRetryFile::typeBinary));
            // Offset 4 is the start of the first record, just past the checksum; FindRecord
            // searches from the file's current position.
            ASSERT_TRUE(file.Seek(4, SEEK_SET));
            std::int32_t length = -1;
            // FindRecord answers whether a record of that type and tag lies ahead, and sets length
            // to it when found.
            EXPECT_EQ(rf_.FindRecord(file, 5, 2, &length), c.foundBehind) << "record search";
        }

        // Replacing (5, 2) rewrites it where it stands only when the search reaches it;
        // otherwise the new record is appended and the old one stays as it was.
        Bytes data = B("XYZ");
        RecordRequest write = Node(5, 2, data.data(), 1, 3);
        ASSERT_EQ(rf_.WriteRecordList(path.c_str(), &write, 1), 1);
        const Bytes expected = c.foundBehind ? TaggedImage()
                                                   .Record(5, 1, B("abc"))
                                                   .Head(9, 9, c.length)
                                                   .Data(middle)
                                                   .Record(5, 2, B("XYZ"))
                                                   .Finish()
                                             : TaggedImage()
                                                   .Record(5, 1, B("abc"))
                                                   .Head(9, 9, c.length)
                                                   .Data(middle)
                                                   .Record(5, 2, B("xyz"))
                                                   .Record(5, 2, B("XYZ"))
                                                   .Finish();
        EXPECT_EQ(vt_test::ReadBytes(path), expected) << "replacing writer";
    }
}

// UpdateHeader always rewrites the checksum, but writes the file length at offset 8 only when the
// record at offset 4 is of type 0x81. For any other first type those bytes are record data and are
// kept.
TEST_F(RecordFileTest, TheFileLengthIsWrittenOnlyWhenTheFirstRecordIsOfType0x81) {
    // A file whose first record is of another type keeps the bytes at offsets 8 to 11, which
    // are then that record's data; the checksum at offset 0 is refreshed in every case.
    struct Case {
        const char* legend;
        std::uint8_t firstType;
        bool lengthWritten;
    };
    const Case cases[] = {
        {"identity record", 0x81, true},
        {"type 0x80", 0x80, false},
        {"type 0x01", 0x01, false},
        {"deleted record", 0xFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Bytes image = TaggedImage().Record(5, 1, B("abcd")).Raw();
        image[4] = c.firstType;
        // Bytes 8 to 11 are first set to a value that is neither, so the test shows whether
        // UpdateHeader rewrote them.
        rectest::Set32(image, 8, 0x11223344);  // neither the length nor a checksum
        const std::string path = Put("h.dat", image);
        {
            CRetryFile file;
            ASSERT_TRUE(file.OpenWithRetry(path.c_str(), CRetryFile::modeReadWrite | CRetryFile::typeBinary));
            // Any position inside the file will do; UpdateHeader must leave the file at the same
            // position afterwards.
            ASSERT_TRUE(file.Seek(17, SEEK_SET));
            ASSERT_TRUE(rf_.UpdateHeader(file));
            EXPECT_EQ(file.GetPosition(), 17) << "the position is kept";
        }
        Bytes expected = image;
        // The file length is measured in bytes, here the size of the whole image.
        if (c.lengthWritten) rectest::Set32(expected, 8, static_cast<std::uint32_t>(image.size()));
        std::uint32_t sum = 0;
        for (std::size_t i = 4; i < expected.size(); ++i) sum += expected[i];
        rectest::Set32(expected, 0, sum);
        EXPECT_EQ(vt_test::ReadBytes(path), expected);
    }
}

// The part number is the three digits ending seven characters from the end of the name, as in 001
// in X0012001.01H. PartName and NextPart change only those digits.
TEST(RecordFileNames, PartNumbersSitSevenCharactersFromTheEnd) {
    int n = -1;
    EXPECT_TRUE(CRecordFile::PartNumberOf("dir/X0012001.01H", &n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(CRecordFile::PartName("dir/X0012001.01H", 42), "dir/X0012042.01H");
    EXPECT_EQ(CRecordFile::NextPart("X0012009.01H"), "X0012010.01H");
    // 999 has no next part, so NextPart answers an empty string.
    EXPECT_EQ(CRecordFile::NextPart("X0012999.01H"), "");
    EXPECT_FALSE(CRecordFile::PartNumberOf("X0012AB1.01H", &n));
    // A name too short to hold the three digits, or one with non-digits there, has no part number
    // and no next part.
    EXPECT_FALSE(CRecordFile::PartNumberOf("01.01H", &n));
    EXPECT_EQ(CRecordFile::NextPart("01.01H"), "");
}

}  // namespace
