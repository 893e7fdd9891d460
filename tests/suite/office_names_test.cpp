/*
 * Checks COfficeNames and CPhoneBook, which read fixed-size entries from a tagged record file in a
 * given folder and give out their texts by index. Each text is cut at the end of its field, and an
 * index outside the loaded entries gives an empty string. A missing or checksum-damaged file
 * leaves every text empty. Load rereads the file, and a shorter record clears whatever the former
 * load left behind it.
 */
#include "suite/office_names.h"

#include <gtest/gtest.h>

#include "platform/services.h"
#include "suite/phone_book.h"
#include "suite/record_fixtures.h"
#include "support/scratch_folder.h"

namespace {

using rectest::Bytes;
using rectest::TaggedImage;

// `count` 60-byte office entries: entry n gets texts `first` + n and `second` + n.
Bytes OfficeEntries(int count, const std::string& first, const std::string& second) {
    // Entry n starts at n * 60, with its first text at byte 0 and its second text at byte 10; the
    // zero fill ends each text.
    Bytes b(static_cast<std::size_t>(count) * 60, 0);
    for (int n = 0; n < count; ++n) {
        std::string a = first + std::to_string(n), s = second + std::to_string(n);
        std::copy(a.begin(), a.end(), b.begin() + n * 60);
        std::copy(s.begin(), s.end(), b.begin() + n * 60 + 10);
    }
    return b;
}

class SuiteListTest : public ::testing::Test {
protected:
    // Only the fake sleeper is handed to the scoped services; the other two are null.
    SuiteListTest() : services_(nullptr, &sleeper_, nullptr) {}
    void Write(const char* name, const Bytes& bytes) { vt_test::WriteFile(dir_.File(name), bytes); }
    vt::FakeSleeper sleeper_;
    vt::ScopedServices services_;
    vt_test::ScratchFolder dir_;
};

TEST_F(SuiteListTest, OfficeNamesFromTheFirstFittingRecord) {
    Bytes entries = OfficeEntries(3, "C", "Office ");
    // The first text fills its ten bytes without a NUL: it ends where the second begins.
    std::fill(entries.begin() + 120, entries.begin() + 130, 'X');
    // Among the type 65 records, the tag-1 record is skipped. So is the 6004-byte tag-0 record,
    // which is larger than the table of 100 entries of 60 bytes (6000 bytes). The third record is
    // the one loaded.
    Write("OFFICENA.MES",  // found whatever the case of its name
          TaggedImage()
              .Record(65, 1, OfficeEntries(1, "tag1", "x"))
              .Record(65, 0, Bytes(6004, 'L'))  // too big for the table: passed over
              .Record(65, 0, entries)
              .Finish());
    COfficeNames names(dir_.Path().c_str());
    EXPECT_EQ(names.FirstText(0), "C0");
    EXPECT_EQ(names.SecondText(0), "Office 0");
    EXPECT_EQ(names.SecondText(1), "Office 1");
    EXPECT_EQ(names.FirstText(2), "XXXXXXXXXX");
    EXPECT_EQ(names.SecondText(2), "Office 2");
    // Only three entries came from the record, so entry 3 is empty, as is any index outside 0 to
    // 99.
    EXPECT_EQ(names.FirstText(3), "");
    EXPECT_EQ(names.SecondText(99), "");
    EXPECT_EQ(names.FirstText(100), "");
    EXPECT_EQ(names.FirstText(-1), "");
    EXPECT_EQ(names.Folder(), dir_.Path());
}

TEST_F(SuiteListTest, OfficeSecondTextIsCutAtItsField) {
    Bytes entries(120, 'n');  // no NUL anywhere in two entries
    Write("officena.mes", TaggedImage().Record(65, 0, entries).Finish());
    COfficeNames names(dir_.Path().c_str());
    // The second text field spans bytes 10 to 59, so without a NUL it gives exactly 50 characters,
    // and the first text gives 10.
    EXPECT_EQ(names.SecondText(0), std::string(50, 'n'));
    EXPECT_EQ(names.FirstText(0), std::string(10, 'n'));
    EXPECT_EQ(names.SecondText(2), "");
}

TEST_F(SuiteListTest, MissingDamagedOrShrunkOfficeFilesLeaveNoText) {
    COfficeNames names(dir_.Path().c_str());  // no file
    for (int n = 0; n < COfficeNames::kEntryCount; ++n) ASSERT_EQ(names.SecondText(n), "");

    Write("officena.mes", TaggedImage().Record(65, 0, OfficeEntries(100, "A", "Full ")).Finish());
    names.Load();
    EXPECT_EQ(names.SecondText(99), "Full 99");
    // Reloaded from a record that ends inside entry 1's second text ("Full 1" before): no
    // byte of the former load survives behind it.
    Bytes shorter(75, 0);
    shorter[0] = 'Z';
    std::fill(shorter.begin() + 10, shorter.begin() + 60, 'q');
    std::fill(shorter.begin() + 70, shorter.end(), 'r');
    Write("officena.mes", TaggedImage().Record(65, 0, shorter).Finish());
    names.Load();
    EXPECT_EQ(names.FirstText(0), "Z");
    EXPECT_EQ(names.SecondText(0), std::string(50, 'q'));
    EXPECT_EQ(names.FirstText(1), "");
    EXPECT_EQ(names.SecondText(1), "rrrrr");
    EXPECT_EQ(names.SecondText(2), "");

    Bytes damaged = TaggedImage().Record(65, 0, OfficeEntries(2, "A", "B")).Finish();
    damaged[0] ^= 1;  // checksum
    Write("officena.mes", damaged);
    names.Load();
    // A damaged file empties the whole table, so no text from the 75-byte load survives.
    EXPECT_EQ(names.FirstText(0), "");
}

// Tag-0 phone book entries: name, value and first number text of each.
Bytes PhoneEntries(std::initializer_list<std::tuple<std::string, std::int16_t, std::string>> rows) {
    Bytes b;
    for (const auto& [name, value, text] : rows) {
        // Each 90-byte entry holds the name in bytes 0 to 27, the 16-bit value in bytes 28 and 29,
        // and the number text from byte 30.
        Bytes e(90, 0);
        std::copy(name.begin(), name.end(), e.begin());
        // The value is stored little-endian, low byte first, so -2 is stored as 0xFE, 0xFF.
        e[28] = static_cast<std::uint8_t>(value);
        e[29] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
        std::copy(text.begin(), text.end(), e.begin() + 30);
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

Bytes PhoneTexts(std::initializer_list<std::string> texts) {
    Bytes b;
    for (const std::string& t : texts) {
        // Tag-1 entries are 60 bytes and hold only the second text.
        Bytes e(60, 0);
        std::copy(t.begin(), t.end(), e.begin());
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

TEST_F(SuiteListTest, PhoneBookJoinsBothRecordsRowByRow) {
    std::string longName(28, 'N');  // fills its field: cut there, not run into the value
    // The type 84 tag-1 record of second texts comes before the tag-0 entries. Rows are joined by
    // index, so SecondText(2) exists even though Name(2) is empty.
    Write("cvphoneb.ook", TaggedImage()
                              .Record(84, 1, PhoneTexts({"second 0", "second 1", std::string(60, 's')}))
                              .Record(84, 0, PhoneEntries({{"Alice", 7, "0123 456"}, {longName, -2, "999"}}))
                              .Finish());
    CPhoneBook book(dir_.Path().c_str());
    EXPECT_EQ(book.Name(0), "Alice");
    EXPECT_EQ(book.Entry(0).value, 7);
    EXPECT_EQ(book.Text(0), "0123 456");
    EXPECT_EQ(book.SecondText(0), "second 0");
    EXPECT_EQ(book.Name(1), longName);
    EXPECT_EQ(book.Entry(1).value, -2);
    EXPECT_EQ(book.Text(1), "999");
    EXPECT_EQ(book.SecondText(2), std::string(60, 's'));
    EXPECT_EQ(book.Name(2), "");
    EXPECT_EQ(book.Text(199), "");
}

TEST_F(SuiteListTest, PhoneBookWithoutOneRecordOrDamaged) {
    Write("cvphoneb.ook", TaggedImage().Record(84, 0, PhoneEntries({{"Bob", 1, "555"}})).Finish());
    CPhoneBook only0(dir_.Path().c_str());
    EXPECT_EQ(only0.Name(0), "Bob");
    EXPECT_EQ(only0.Text(0), "555");
    // Without the tag-1 record the second texts stay empty, while the tag-0 rows still load.
    EXPECT_EQ(only0.SecondText(0), "");

    Bytes damaged = TaggedImage().Record(84, 0, PhoneEntries({{"Bob", 1, "555"}})).Finish();
    damaged[damaged.size() - 1] ^= 0x40;  // the checksum no longer matches
    Write("cvphoneb.ook", damaged);
    // Reloading the damaged file clears the Bob row that was loaded before.
    only0.Load();
    EXPECT_EQ(only0.Name(0), "");
    EXPECT_EQ(only0.Text(0), "");

    std::filesystem::remove(dir_.File("cvphoneb.ook"));
    CPhoneBook missing(dir_.Path().c_str());
    EXPECT_EQ(missing.Name(0), "");
    // A missing file gives a zero value as well as empty texts.
    EXPECT_EQ(missing.Entry(0).value, 0);
}

}  // namespace
