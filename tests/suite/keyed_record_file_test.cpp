#include "sharedfiles/keyed_record_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "suite/record_fixtures.h"

using rectest::B;
using rectest::Bytes;
using rectest::KeyedImage;

namespace {

constexpr std::uint16_t kUsed = 0;
constexpr std::uint16_t kFree = 1;

// Records are the same when their first byte (the "logger") matches; the stored record's
// second byte is kept when it is larger, as a queued request keeps its larger count.
class FirstByteKeyFile : public CKeyedRecordFile {
public:
    using CKeyedRecordFile::CKeyedRecordFile;
    int IsSameRecord(std::uint8_t* newRecord, const std::uint8_t* stored, std::int32_t length) override {
        if (!IsSameBytes(newRecord, stored, 1)) return 0;
        if (length > 1 && stored[1] > newRecord[1]) newRecord[1] = stored[1];
        return 1;
    }
};

class KeyedRecordFileTest : public rectest::FolderTest {
protected:
    std::string Path() const { return dir_ / "remoterequest.001"; }
};

TEST_F(KeyedRecordFileTest, PathIsFolderSubfolderAndName) {
    EXPECT_EQ(CKeyedRecordFile("r.001", "data", "sub").Path(), "data/sub/r.001");
    EXPECT_EQ(CKeyedRecordFile("r.001", "data", nullptr).Path(), "data/r.001");
    EXPECT_EQ(CKeyedRecordFile("r.001", nullptr, nullptr).Path(), "r.001");
    CKeyedRecordFile none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.OpenOrCreate(), 0);
    Bytes d = B("x");
    EXPECT_EQ(none.WriteRecord(d.data(), 1, 0), 0);
}

TEST_F(KeyedRecordFileTest, FirstRecordOfANewFileStartsAtOffsetZero) {
    CKeyedRecordFile file("remoterequest.001", dir_.Path().c_str(), nullptr);
    Bytes d = B("abc");
    ASSERT_EQ(file.WriteRecord(d.data(), 3, 0), 1);
    EXPECT_EQ(vt_test::ReadBytes(Path()), (Bytes{0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}));
}

struct WriteCase {
    const char* legend;
    Bytes before;
    std::string data;
    int append;
    Bytes after;
};

TEST_F(KeyedRecordFileTest, BaseClassAppendsOrReusesTheLastFreeRecordOfTheSameLength) {
    const WriteCase cases[] = {
        {"no free record: appended", KeyedImage().Record(kUsed, B("AAAA")).Bytes_(), "EEEE", 0,
         KeyedImage().Record(kUsed, B("AAAA")).Record(kUsed, B("EEEE")).Bytes_()},
        {"the last free record of the same length is reused",
         KeyedImage().Record(kFree, B("BBBB")).Record(kFree, B("CCC")).Record(kFree, B("DDDD")).Bytes_(),
         "EEEE", 0,
         KeyedImage().Record(kFree, B("BBBB")).Record(kFree, B("CCC")).Record(kUsed, B("EEEE")).Bytes_()},
        {"a free record of another length is never reused", KeyedImage().Record(kFree, B("CCC")).Bytes_(),
         "EEEE", 0, KeyedImage().Record(kFree, B("CCC")).Record(kUsed, B("EEEE")).Bytes_()},
        {"the append flag ignores free records", KeyedImage().Record(kFree, B("DDDD")).Bytes_(), "EEEE", 1,
         KeyedImage().Record(kFree, B("DDDD")).Record(kUsed, B("EEEE")).Bytes_()},
        // A record cut short by the end of the file would swallow a record appended behind it
        // for every reader that walks the heads: it is cut off, and the record goes where the
        // whole records end.
        {"a record cut short is cut off: appended after the whole records",
         KeyedImage().Record(kUsed, B("AAAA")).Raw({0, 0, 4, 0, 0, 0, 'x', 'y'}).Bytes_(), "EEEE", 0,
         KeyedImage().Record(kUsed, B("AAAA")).Record(kUsed, B("EEEE")).Bytes_()},
        {"a free record before the cut one is still reused, the cut one cut off",
         KeyedImage().Record(kFree, B("DDDD")).Raw({0, 0, 10, 0, 0, 0, 'x', 'y'}).Bytes_(), "EEEE", 0,
         KeyedImage().Record(kUsed, B("EEEE")).Bytes_()},
        {"a cut head after the records is cut off",
         KeyedImage().Record(kUsed, B("AAAA")).Raw({0, 0, 4}).Bytes_(), "EEEE", 0,
         KeyedImage().Record(kUsed, B("AAAA")).Record(kUsed, B("EEEE")).Bytes_()},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.legend);
        vt_test::WriteFile(Path(), c.before);
        CKeyedRecordFile file(Path().c_str(), nullptr, nullptr);
        Bytes d = B(c.data);
        ASSERT_EQ(file.WriteRecord(d.data(), static_cast<std::int32_t>(d.size()), c.append), 1);
        EXPECT_EQ(vt_test::ReadBytes(Path()), c.after);
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST_F(KeyedRecordFileTest, MatchingKeyRewritesTheStoredRecordInPlace) {
    vt_test::WriteFile(Path(), KeyedImage()
                                   .Record(kUsed, {7, 9, 'a'})
                                   .Record(kFree, {8, 0, 'f'})
                                   .Record(kUsed, {8, 5, 'b'})
                                   .Record(kUsed, {8, 1, 'c'})
                                   .Bytes_());
    FirstByteKeyFile file(Path().c_str(), nullptr, nullptr);
    Bytes request = {8, 2, 'n'};
    ASSERT_EQ(file.WriteRecord(request.data(), 3, 0), 1);
    ASSERT_EQ(file.WriteRecord(request.data(), 3, 0), 1);  // the same logger's request again
    // The first live record of logger 8 takes the new data with the larger count kept; the
    // free record before it and the later record of logger 8 stay as they were.
    EXPECT_EQ(vt_test::ReadBytes(Path()), KeyedImage()
                                              .Record(kUsed, {7, 9, 'a'})
                                              .Record(kFree, {8, 0, 'f'})
                                              .Record(kUsed, {8, 5, 'n'})
                                              .Record(kUsed, {8, 1, 'c'})
                                              .Bytes_());

    Bytes other = {6, 1, 'o'};
    ASSERT_EQ(file.WriteRecord(other.data(), 3, 0), 1);  // no match: the free record is reused
    EXPECT_EQ(vt_test::ReadBytes(Path()), KeyedImage()
                                              .Record(kUsed, {7, 9, 'a'})
                                              .Record(kUsed, {6, 1, 'o'})
                                              .Record(kUsed, {8, 5, 'n'})
                                              .Record(kUsed, {8, 1, 'c'})
                                              .Bytes_());
}

TEST_F(KeyedRecordFileTest, EveryKindButOneIsARecordInUse) {
    // A stored record of the new record's length and of the given kind, before a free one of
    // that length. In use: never reused as free, and rewritten in place when the key test
    // calls it the same; free (kind 1 only): reused.
    struct Case {
        const char* legend;
        std::uint16_t kind;
        bool inUse;
    };
    const Case cases[] = {
        {"kind 0", 0, true},           {"kind 1 is free", 1, false},  {"kind 2", 2, true},
        {"kind 0x0100", 0x0100, true}, {"kind 0xFFFF", 0xFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const Bytes stored = KeyedImage().Record(c.kind, {8, 5, 's'}).Record(kFree, {7, 0, 'f'}).Bytes_();
        Bytes request = {8, 2, 'n'};

        // Without a key test a record in use is passed over and the free one after it taken.
        vt_test::WriteFile(Path(), stored);
        CKeyedRecordFile plain(Path().c_str(), nullptr, nullptr);
        ASSERT_EQ(plain.WriteRecord(request.data(), 3, 0), 1);
        EXPECT_EQ(vt_test::ReadBytes(Path()),
                  c.inUse ? KeyedImage().Record(c.kind, {8, 5, 's'}).Record(kUsed, {8, 2, 'n'}).Bytes_()
                          : KeyedImage().Record(kFree, {8, 5, 's'}).Record(kUsed, {8, 2, 'n'}).Bytes_());

        // With a key test that matches logger 8, a record in use is rewritten where it stands.
        vt_test::WriteFile(Path(), stored);
        FirstByteKeyFile keyed(Path().c_str(), nullptr, nullptr);
        request = {8, 2, 'n'};
        ASSERT_EQ(keyed.WriteRecord(request.data(), 3, 0), 1);
        EXPECT_EQ(vt_test::ReadBytes(Path()),
                  c.inUse ? KeyedImage().Record(kUsed, {8, 5, 'n'}).Record(kFree, {7, 0, 'f'}).Bytes_()
                          : KeyedImage().Record(kFree, {8, 5, 's'}).Record(kUsed, {8, 2, 'n'}).Bytes_());
    }
}

TEST_F(KeyedRecordFileTest, FailedWritesAnswerFailure) {
    const Bytes before = KeyedImage().Record(kUsed, B("AAAA")).Bytes_();
    vt_test::WriteFile(Path(), before);
    CKeyedRecordFile file(Path().c_str(), nullptr, nullptr);
    Bytes big(5000, 'Z');
    {
        rectest::FileSizeLimit limit(1024);
        EXPECT_EQ(file.WriteRecord(big.data(), static_cast<std::int32_t>(big.size()), 1), 0);
    }
    // The part of the record that reached the file is cut off again.
    EXPECT_EQ(vt_test::ReadBytes(Path()), before);
    EXPECT_EQ(file.WriteRecord(big.data(), -1, 1), 0);
    EXPECT_EQ(vt_test::ReadBytes(Path()), before);

    // A file that the failed write would have made is not left behind, not even empty.
    CKeyedRecordFile fresh((dir_ / "fresh.001").c_str(), nullptr, nullptr);
    {
        rectest::FileSizeLimit limit(1024);
        EXPECT_EQ(fresh.WriteRecord(big.data(), static_cast<std::int32_t>(big.size()), 0), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "fresh.001"));

    CKeyedRecordFile nowhere((dir_ / "missing/sub/r.001").c_str(), nullptr, nullptr);
    Bytes d = B("x");
    EXPECT_EQ(nowhere.WriteRecord(d.data(), 1, 0), 0);
}

}  // namespace
