/*
 * Tests the site folder helpers: filtering names to a safe character set, building zone and site
 * folder paths from padded ids, finding a site record in a logger store and making its folders,
 * choosing a data-file set by number, and reading a 40-byte viewer selection file. Every built
 * path is normalized and must sit exactly two levels below the root, so no input escapes it.
 * Store-backed tests first write a setup record carrying a marker byte into a scratch folder, then
 * look keys up against it.
 */
#include "suite/site_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "records_test_support.h"
#include "suite/logger_setup_record.h"
#include "suite/safe_name.h"

namespace {

using vt_test::ScratchFolder;

// Letters, digits, underscore, plus and minus pass; each other byte, including control and
// non-ASCII bytes, becomes one underscore, so the length never changes.
TEST(SafeNameTest, OnlyLettersDigitsAndThreeMarksPass) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AB12_+-", "AB12_+-"}, {"../..", "_____"},   {"/etc", "_etc"}, {"a\\b", "a_b"},
        {"sp ace", "sp_ace"},   {"\x01\xE9z", "__z"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vt::SafeName(c.in), c.out) << c.in;
}

// The zone is padded on the left with '_' to the first length and the location to the second; the
// zone folder is R, the zone cut to its length, then one underscore per location character, and
// the site folder is R, zone and location, so "1", "7" with {4, 3} give R___1___/R___1__7. Without
// a zone, the filtered site name fills both names and the location is not used.
TEST(SiteFolderPathTest, Table) {
    struct Case {
        const char* legend;
        const char* zone;  // null: the site name stands in
        const char* location;
        const char* siteName;
        SiteIdLengths lengths;
        const char* path;  // below the root
        const char* zoneAfter;
        const char* locationAfter;
    };
    const Case cases[] = {
        {"ids of full length", "AB12", "007", "", {4, 3}, "RAB12___/RAB12007", "AB12", "007"},
        {"short ids are padded and written back", "1", "7", "", {4, 3}, "R___1___/R___1__7", "___1", "__7"},
        {"long zone id is cut in the folder name only",
         "ABCDE6",
         "007",
         "",
         {4, 3},
         "RABCD___/RABCD007",
         "ABCDE6",
         "007"},
        {"other lengths", "9", "42", "", {2, 5}, "R_9_____/R_9___42", "_9", "___42"},
        {"no zone: the site name stands in",
         nullptr,
         "007",
         "Reservoir North",
         {4, 3},
         "RRese___/RReservoir_North",
         nullptr,
         "007"},
        {"separators and dots never leave the root",
         "../x",
         "/..",
         "",
         {4, 3},
         "R___x___/R___x___",
         "../x",
         "/.."},
        {"absolute site name", nullptr, "", "/etc/passwd", {4, 3}, "R_etc___/R_etc_passwd", nullptr, ""},
    };
    const std::string root = "/data/suite";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string zone = c.zone != nullptr ? c.zone : "";
        std::string location = c.location;
        std::string path;
        BuildSiteFolderPathIn(root, c.zone != nullptr ? &zone : nullptr, location, c.siteName, path,
                              c.lengths);
        EXPECT_EQ(path, root + "/" + c.path);
        if (c.zoneAfter != nullptr) {
            EXPECT_EQ(zone, c.zoneAfter);
        }
        EXPECT_EQ(location, c.locationAfter);
        // Normalizing and taking two parents must give the root, which fails if a ".." or
        // separator slipped through.
        EXPECT_EQ(std::filesystem::path(path).lexically_normal().parent_path().parent_path(), root);
    }

    std::string zone = "7";
    std::string path;
    // With {3, 4}, "7" pads to "__7" and four underscores follow for the location: R__7____.
    BuildZoneFolderPath(root, zone, path, {3, 4});
    EXPECT_EQ(path, root + "/R__7____");
    EXPECT_EQ(zone, "__7");
}

// Each test gets a scratch folder holding a logger store with one record under key AB12007, whose
// byte 2000 is set to 0x5C as a marker to recognise the record after a lookup.
class SiteStore : public ::testing::Test {
protected:
    void SetUp() override {
        LoggerSetupDefaults d;
        d.configFolder = dir_.Path();
        SetSetupRecordDefaults(stored_, d);
        stored_.bytes[2000] = 0x5C;
        records_test::WriteLoggerStore(dir_.Path(), 3.10f, "AB12007",
                                       std::vector<std::uint8_t>(stored_.bytes.begin(), stored_.bytes.end()));
    }
    ScratchFolder dir_{ScratchFolder::kEnter};
    LoggerSetupRecord stored_;
};

// A key not in the store answers 255 but still writes the padded location back and makes no
// folder; the found key answers 0, makes both folders and copies the stored record, marker
// included.
TEST_F(SiteStore, FolderIsMadeForASiteInTheDatabase) {
    std::string zone = "AB12";
    std::string location = "7";
    LoggerSetupRecord record;
    ASSERT_EQ(FindSiteRecord(zone, location, &record, dir_.Path().c_str(), {4, 3}), 255)
        << "key AB12__7 is not in the database";
    EXPECT_EQ(location, "__7");
    EXPECT_FALSE(std::filesystem::exists(dir_.File("RAB12___"))) << "nothing is made";

    location = "007";
    ASSERT_EQ(FindSiteRecord(zone, location, &record, dir_.Path().c_str(), {4, 3}), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File("RAB12___/RAB12007")));
    EXPECT_EQ(record.bytes[2000], 0x5C);
    // The record pointer may be null, and an existing folder is no obstacle.
    EXPECT_EQ(FindSiteRecord(zone, location, nullptr, dir_.Path().c_str(), {4, 3}), 0)
        << "the folder exists now";
}

// A plain file at the zone folder's path makes creation fail, which answers 255 even though the
// key is in the store.
TEST_F(SiteStore, FolderThatCannotBeMadeAnswers255) {
    vt_test::WriteFile(dir_.File("RAB12___"),
                       std::vector<std::uint8_t>{1});  // a file where the zone folder belongs
    std::string zone = "AB12";
    std::string location = "007";
    EXPECT_EQ(FindSiteRecord(zone, location, nullptr, dir_.Path().c_str(), {4, 3}), 255);
}

// Only names of the form X, four-digit number, three more digits, ".", two digits and H count, in
// either case; the two digits minus one index the flags, so .01H and .03H of set 12 give {1, 0, 1,
// 0}, while Y files, .01D and an extension without H are skipped.
TEST(DataFileSetTest, NewestAndLimitedSets) {
    ScratchFolder dir{ScratchFolder::kEnter};
    for (const char* name : {"X0012001.01H", "X0012001.03H", "X0011001.02H", "x0011002.01h", "Y0099001.01H",
                             "X0012001.01D", "X0013001.01", "X0010001.04H"}) {
        vt_test::WriteFile(dir.File(name), std::vector<std::uint8_t>{0});
    }
    struct Case {
        const char* legend;
        int limit;
        int number;
        std::vector<std::uint8_t> flags;
    };
    const Case cases[] = {
        {"no limit: the newest number", 0, 12, {1, 0, 1, 0}},
        {"below 12", 12, 11, {1, 1, 0, 0}},
        {"below 11", 11, 10, {0, 0, 0, 1}},
        {"below 10: none", 10, 0, {0, 0, 0, 0}},
        {"a limit above every number", 99, 12, {1, 0, 1, 0}},
    };
    // The number passed in is the limit: 0 means none, otherwise the newest set strictly below it
    // is chosen, and 0 comes back when none is; flags start at 0xEE to prove every entry is
    // written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<std::uint8_t> flags(4, 0xEE);
        int number = c.limit;
        FindDataFileSet('X', dir.Path(), number, flags);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(flags, c.flags);
    }
    // The incoming 77 is not a limit here, and only as many flags as the vector holds are written,
    // so set 12's .03H is not recorded.
    std::vector<std::uint8_t> two(2, 0xEE);
    int number = 77;
    FindNewestDataFileSet('X', dir.Path(), number, two);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(two, (std::vector<std::uint8_t>{1, 0})) << "index 3 lies beyond the flags";
}

// A missing or short profile.exp answers false and leaves every output as it was; in a 40-byte
// file bytes 0 to 7 and 8 to 19 fill the two texts, cut to their buffers and terminated, bytes 20
// to 27 are skipped, and bytes 28, 32 and 36 hold the three little-endian integers.
TEST(ViewerSelectionTest, FortyBytesOrNothing) {
    ScratchFolder dir{ScratchFolder::kEnter};
    char first[8] = "keep";
    char second[13] = "keep";
    std::int32_t a = -1, b = -1, c = -1;
    EXPECT_FALSE(ReadViewerSelection(first, second, a, b, c, dir.Path().c_str()));
    vt_test::WriteFile(dir.File("profile.exp"), std::vector<std::uint8_t>(39, 'Q'));
    EXPECT_FALSE(ReadViewerSelection(first, second, a, b, c, dir.Path().c_str()));
    EXPECT_STREQ(first, "keep");
    EXPECT_STREQ(second, "keep");
    EXPECT_EQ(a, -1);

    std::vector<std::uint8_t> file(40, 0);
    std::memcpy(file.data(), "ABCDEFGH", 8);           // 8 characters, 7 are used
    std::memcpy(file.data() + 8, "123456789012", 12);  // no terminator
    std::memcpy(file.data() + 20, "notread!", 8);
    vt::le::PutI32(file, 28, 11);
    vt::le::PutI32(file, 32, -22);
    vt::le::PutI32(file, 36, 33);
    std::filesystem::remove(dir.File("profile.exp"));
    vt_test::WriteFile(dir.File("PROFILE.EXP"), file);  // found whatever the case of its name
    ASSERT_TRUE(ReadViewerSelection(first, second, a, b, c, dir.Path().c_str()));
    EXPECT_STREQ(first, "ABCDEFG");
    EXPECT_STREQ(second, "123456789012");
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, -22);
    EXPECT_EQ(c, 33);
}

}  // namespace
