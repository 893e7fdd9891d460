/*
 * Tests CFtpSiteList, which reads site rows from "cvftplist.000" in a given folder, whose name is
 * found in any case. A missing file, a record with another tag or a file whose checksum fails all
 * give empty sites. A read record is cut into fixed fields per row, and a zero port is read as 21.
 */
#include "suite/ftp_site_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "records_test_support.h"

namespace {

using vt_test::ScratchFolder;

// An empty site has empty texts, passive 0 and port 21.
void ExpectEmpty(const CFtpSiteList& list) {
    for (int i = 0; i < CFtpSiteList::kSiteCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(list[i].host, "");
        EXPECT_STREQ(list[i].password, "");
        EXPECT_STREQ(list[i].baseUrl, "");
        EXPECT_EQ(list[i].passive, 0);
        EXPECT_EQ(list[i].port, 21);
    }
}

TEST(FtpSiteListTest, MissingOrUnreadableListGivesEmptySites) {
    ScratchFolder dir{ScratchFolder::kEnter};
    ExpectEmpty(CFtpSiteList(dir.Path()));

    // A single zero-filled record of the list's size, with only the first host text set.
    std::vector<std::uint8_t> rows(CFtpSiteList::kRecordSize, 0);
    std::memcpy(rows.data(), "ftp.example.org", 15);
    ASSERT_TRUE(records_test::AddRecord(dir.File("cvftplist.000"), 84, 3, rows));
    ExpectEmpty(CFtpSiteList(dir.Path()));  // tag 3 is not the list

    ASSERT_TRUE(records_test::AddRecord(dir.File("cvftplist.000"), 84, 2, rows));
    std::vector<std::uint8_t> file = vt_test::ReadBytes(dir.File("cvftplist.000"));
    file[200] ^= 1;  // checksum no longer matches
    vt_test::WriteFile(dir.File("cvftplist.000"), file);
    ExpectEmpty(CFtpSiteList(dir.Path()));
}

TEST(FtpSiteListTest, RowsAreCopiedAndCutAtTheirFields) {
    ScratchFolder dir{ScratchFolder::kEnter};
    std::vector<std::uint8_t> rows(CFtpSiteList::kRecordSize, 0);
    std::span<std::uint8_t> all(rows);
    // Row 0: port 0 and passive byte 1.
    vt::le::PutText(all, 0, 201, "ftp.one.example");
    vt::le::PutText(all, 201, 51, "incoming");
    vt::le::PutText(all, 252, 51, "loader");
    vt::le::PutText(all, 303, 51, "s3cr3t");
    all[354] = 1;
    vt::le::PutText(all, 357, 200, "https://one.example/api");
    // Row 19: every text fills its field without a terminator; port 2121.
    const std::size_t r = 19 * 557;
    std::memset(rows.data() + r, 'h', 201);
    std::memset(rows.data() + r + 201, 'f', 51);
    std::memset(rows.data() + r + 252, 'u', 51);
    std::memset(rows.data() + r + 303, 'p', 51);
    all[r + 354] = 7;
    vt::le::PutU16(all, r + 355, 2121);
    std::memset(rows.data() + r + 357, 'w', 200);
    ASSERT_TRUE(records_test::AddRecord(dir.File("CVFTPLIST.000"), 84, 2, rows));

    const CFtpSiteList list(dir.Path());
    EXPECT_STREQ(list[0].host, "ftp.one.example");
    EXPECT_STREQ(list[0].remoteFolder, "incoming");
    EXPECT_STREQ(list[0].user, "loader");
    EXPECT_STREQ(list[0].password, "s3cr3t");
    EXPECT_EQ(list[0].passive, 1);
    // The stored port 0 comes back as 21.
    EXPECT_EQ(list[0].port, 21);
    EXPECT_STREQ(list[0].baseUrl, "https://one.example/api");

    // Fields of 201 and 51 bytes keep one byte less when no terminator is found, while the
    // 200-byte base URL is kept whole.
    EXPECT_EQ(std::string(list[19].host), std::string(200, 'h'));
    EXPECT_EQ(std::string(list[19].remoteFolder), std::string(50, 'f'));
    EXPECT_EQ(std::string(list[19].user), std::string(50, 'u'));
    EXPECT_EQ(std::string(list[19].password), std::string(50, 'p'));
    EXPECT_EQ(list[19].passive, 7);
    EXPECT_EQ(list[19].port, 2121);
    EXPECT_EQ(std::string(list[19].baseUrl), std::string(200, 'w'));

    // A row left all zero reads as an empty site.
    EXPECT_STREQ(list[5].host, "");
    EXPECT_EQ(list[5].port, 21);
}

}  // namespace
