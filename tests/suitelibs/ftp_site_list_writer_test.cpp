// The FTP site list as the configuration library writes it, read back by the program's own
// reader of "cvftplist.000".
#include "suitelibs/ftp_site_list_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "suite/ftp_site_list.h"
#include "support/scratch_folder.h"

namespace {

// Builds site records, writes them with WriteFtpSiteList into a scratch folder, then reads the
// file back through CFtpSiteList and compares each field. Site copies each text with strncpy
// bounded to one byte less than its field, so an over-long text is cut and the zeroed record keeps
// a terminator at the end; the password is "pw-" followed by the host. The first test also checks
// rows never written and the file mode; the second checks that a new list replaces the old one and
// that an over-long list is refused.
FtpSite Site(const std::string& host, const std::string& folder, const std::string& url, std::uint16_t port,
             std::int32_t passive) {
    FtpSite s{};
    std::strncpy(s.host, host.c_str(), sizeof s.host - 1);
    std::strncpy(s.remoteFolder, folder.c_str(), sizeof s.remoteFolder - 1);
    std::strncpy(s.user, "vantrel", sizeof s.user - 1);
    std::strncpy(s.password, ("pw-" + host).c_str(), sizeof s.password - 1);
    std::strncpy(s.baseUrl, url.c_str(), sizeof s.baseUrl - 1);
    s.port = port;
    s.passive = passive;
    return s;
}

TEST(FtpSiteListWriter, TheProgramReadsBackEverySiteAsWritten) {
    vt_test::ScratchFolder data;
    // The address is 24 + 190 = 214 characters, so both the written and the expected value use its
    // first 199.
    const std::string longUrl = "http://receiver.example/" + std::string(190, 'u');
    const std::vector<FtpSite> sites = {
        Site("127.0.0.1", "demo", "http://127.0.0.1:8080/demo", 2121, 1),
        // No web address: a delivery to this site goes by FTP.
        Site("ftp.example", "", "", 0, 0),
        // The longest texts the fields hold, and any passive value.
        Site(std::string(200, 'h'), std::string(50, 'f'), longUrl.substr(0, 199), 65535, 7),
    };
    ASSERT_TRUE(WriteFtpSiteList(data.Path().string(), sites));

    const CFtpSiteList list(data.Path().string());
    struct Expected {
        std::string host, folder, url;
        std::uint16_t port;
        std::int32_t passive;
    };
    const Expected expected[] = {
        {"127.0.0.1", "demo", "http://127.0.0.1:8080/demo", 2121, 1},
        {"ftp.example", "", "", 21, 0},  // port 0 reads as 21
        {std::string(200, 'h'), std::string(50, 'f'), longUrl.substr(0, 199), 65535, 1},
    };
    // The third site was written with passive 7 and is expected back as 1.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const FtpSite& got = list[static_cast<int>(i)];
        EXPECT_EQ(got.host, expected[i].host);
        EXPECT_EQ(got.remoteFolder, expected[i].folder);
        EXPECT_STREQ(got.user, "vantrel");
        // For the 200-character host, the expected password is "pw-" plus 47 host characters, 50
        // in all, matching the cut Site made; the shorter hosts keep their whole name.
        EXPECT_EQ(got.password, "pw-" + std::string(sites[i].host).substr(0, 47));
        EXPECT_EQ(got.baseUrl, expected[i].url);
        EXPECT_EQ(got.port, expected[i].port);
        EXPECT_EQ(got.passive, expected[i].passive);
    }
    // Rows from 3 up to kSiteCount were never written, yet each reads with an empty host and port
    // 21.
    for (int row = 3; row < CFtpSiteList::kSiteCount; ++row) {
        EXPECT_STREQ(list[row].host, "") << row;
        EXPECT_EQ(list[row].port, 21) << row;
    }

    // The list holds passwords: only its owner may read it.
    struct stat st {};
    ASSERT_EQ(::stat((data / "cvftplist.000").c_str(), &st), 0);
    // Only the permission bits are compared, without the file-type bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FtpSiteListWriter, ANewListReplacesTheOldOneWholeAndTooManySitesWriteNothing) {
    vt_test::ScratchFolder data;
    const std::vector<FtpSite> first = {Site("a.example", "x", "", 21, 1), Site("b.example", "y", "", 21, 1)};
    ASSERT_TRUE(WriteFtpSiteList(data.Path().string(), first));
    const std::vector<FtpSite> second = {Site("c.example", "z", "", 2121, 0)};
    ASSERT_TRUE(WriteFtpSiteList(data.Path().string(), second));
    {
        const CFtpSiteList list(data.Path().string());
        EXPECT_STREQ(list[0].host, "c.example");
        // Row 1 held b.example in the first list, so an empty host here shows the second write
        // replaced the whole file.
        EXPECT_STREQ(list[1].host, "") << "a row of the old list left behind";
    }
    // One site more than the list can hold, so the write must fail and leave the previous file
    // unchanged.
    const std::vector<FtpSite> tooMany(CFtpSiteList::kSiteCount + 1, Site("d.example", "", "", 21, 1));
    EXPECT_FALSE(WriteFtpSiteList(data.Path().string(), tooMany));
    const CFtpSiteList list(data.Path().string());
    EXPECT_STREQ(list[0].host, "c.example") << "the old list stays";
}

}  // namespace
