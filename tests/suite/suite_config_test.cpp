/*
 * Exercises the suite configuration: choosing and loading its file, repairing zero values,
 * composing the data and other folders, rewriting the logon path in place, checking the database
 * index, labelling ports, and deriving date formats, clock readings and daylight-saving offsets.
 * Fixture tests run in a scratch folder that is also the working directory. Fake clock, sleeper
 * and UI services are installed, and TZ and LC_ALL are pinned, so times and formats do not depend
 * on the host. Configuration files are built as tagged images of records keyed by 64 and a group
 * number, and values are read back through SuiteConfigRecord offsets and InGroup.
 */
#include "suite/suite_config.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/le_bytes.h"
#include "platform/services.h"
#include "sharedfiles/record_file.h"
#include "suite/config_file.h"
#include "suite/date_formatter.h"
#include "suite/fake_sysfs.h"
#include "suite/farsi_dates.h"
#include "suite/record_fixtures.h"
#include "suite/scoped_env.h"
#include "suite/site_id_codec.h"

namespace {

namespace fs = std::filesystem;
using rectest::Bytes;
using rectest::TaggedImage;

// The text fills a zeroed field of the given size and is cut if longer. When it is shorter, the
// zeros after it end it.
Bytes TextData(std::string_view text, std::size_t size) {
    Bytes b(size, 0);
    std::memcpy(b.data(), text.data(), std::min(text.size(), size));
    return b;
}

using envtest::ScopedEnv;

// A suite folder in a temporary folder, which is also the process's working folder (where the
// retrying file notes its failures), with fake time, sleeps and an empty sysfs tree.
class SuiteConfigTest : public ::testing::Test {
protected:
    // The services are registered before the test body runs. An empty class/tty tree is made so
    // port discovery finds no devices unless a test adds some.
    SuiteConfigTest() : services_(&clock_, &sleeper_, &ui_) { fs::create_directories(Sys() + "/class/tty"); }

    std::string Sys() const { return temp_ / "sys"; }
    // Each config gets the given working folder and the scratch sysfs root as its port sources.
    std::unique_ptr<CSuiteConfig> Config(const std::string& working) {
        return std::make_unique<CSuiteConfig>(ComPortSources{working, Sys()});
    }
    void WriteConfig(const std::string& folder, const TaggedImage& image) {
        vt_test::WriteFile(folder + "/corvane.cfg", image.Finish());
    }
    // Only the 132-byte index header is written: the id lengths in bytes 122 and 123, and the
    // version as a little-endian float at byte 124.
    void WriteIndex(const std::string& folder, float version, std::uint8_t zone, std::uint8_t location) {
        Bytes header(132, 0);
        header[122] = zone;
        header[123] = location;
        vt::le::PutF32(header, 124, version);
        fs::create_directories(folder);
        vt_test::WriteFile(folder + "/loggerdb.idx", header);
    }

    // Members are built in declaration order. The scratch folder is entered and the environment
    // pinned first, and services_ comes last, so it is built after the fakes it points at and
    // destroyed before them.
    vt_test::ScratchFolder temp_{vt_test::ScratchFolder::kEnter};
    ScopedEnv zone_{"TZ", "UTC0"};
    ScopedEnv locale_{"LC_ALL", "C"};
    vt::FakeClock clock_{1710498030LL * 1000};  // 15 March 2024 10:20:30
    vt::FakeSleeper sleeper_{&clock_};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_;
};

TEST_F(SuiteConfigTest, LoadReadsTheFileAndRepairsItsValues) {
    Bytes g47(52, 0);
    vt::le::PutI32(g47, 0, 30);  // carrier wait; the fourth value stays 0
    Bytes g99(508, 0);
    g99[0] = 0;
    // Record 0 holds a leading byte 1 followed by the data folder path, and byte 0 of group 99 is
    // left at 0. Under these conditions the file's folder stands, unlike later tests that set that
    // byte to 1 to compose the folder.
    WriteConfig(temp_.Path(), TaggedImage()
                                  .Record(64, 0, TextData(std::string("\x01/data/here"), 150))
                                  .Record(64, 47, g47)
                                  .Record(64, 26, Bytes(20, 0))
                                  .Record(64, 99, g99)
                                  .Record(64, 105, Bytes(12032, 0)));
    auto config = Config(temp_.Path());
    // Load returns 1 because a file was read. Zero values are then repaired: 90 for the second
    // carrier wait, 3 for byte 10 of group 26, and 21 for the int32 values in groups 99 and 105.
    ASSERT_EQ(config->Load(), 1);
    const SuiteConfigRecord& r = config->GetRecord();
    EXPECT_TRUE(config->IsLoaded());
    EXPECT_EQ(config->GetDataFolder(), "/data/here");
    EXPECT_EQ(r.I32(SuiteConfigRecord::carrierWaitSeconds), 30);
    EXPECT_EQ(r.I32(SuiteConfigRecord::carrierWaitSecondsKind17), 90);
    EXPECT_EQ(r.U8(InGroup(26, 10, 1)), 3);
    EXPECT_EQ(r.I32(InGroup(99, 492, 4)), 21);
    EXPECT_EQ(r.I32(InGroup(105, 5 * 376 + 356, 4)), 21);
    EXPECT_EQ(r.Text(SuiteConfigRecord::dataFolderCopy), "/data/here");
    EXPECT_EQ(r.U8(SuiteConfigRecord::dateFormat), 1) << "the C locale's short date is month/day/year";
    // The second data folder is built from the working folder's DATA with 2 appended, not from the
    // folder the file named.
    EXPECT_EQ(config->GetSecondDataFolder(), (temp_ / "DATA") + "2");

    // Daylight-saving rows come from the zone's table (UTC: the built-in list).
    EXPECT_EQ(r.I16(SuiteConfigRecord::dstTable.At(0, DstRuleRow::year, 2)), 1971);
    EXPECT_EQ(r.I16(SuiteConfigRecord::dstTable.At(0, DstRuleRow::minutes, 2)), 60);
    // The table is filled through row 133, its last row, with the year 2037.
    EXPECT_EQ(r.I16(SuiteConfigRecord::dstTable.At(133, DstRuleRow::year, 2)), 2037);

    // Without a file the defaults stand and the flag is cleared.
    fs::remove(temp_ / "corvane.cfg");
    // For a folder without a file, Load returns 0. The data folder falls back to that working
    // folder plus /DATA, and the carrier-wait default of 90 is still set.
    auto empty = Config(temp_ / "nowhere");
    EXPECT_EQ(empty->Load(), 0);
    EXPECT_EQ(empty->GetDataFolder(), (temp_ / "nowhere") + "/DATA");
    EXPECT_EQ(empty->GetRecord().I32(SuiteConfigRecord::carrierWaitSecondsKind17), 90);
}

// The file is sought in the folder passed to Load, then in the config's working folder, then under
// the bare name in the current folder. Each candidate holds a different logger type, so the value
// read shows which file won. Passing null skips the first step, so "no folder given" reads 62 even
// though the given folder has a file.
TEST_F(SuiteConfigTest, TheFileIsTakenFromTheFolderGivenElseTheWorkingFolderElseTheBareName) {
    const std::string given = temp_ / "given", work = temp_ / "work";
    struct Case {
        const char* name;
        bool inGiven, inWork, inCurrent;  // which folders hold a file (cwd: temp_)
        bool passFolder;
        int wantType;  // the default logger type each file holds: 61, 62, 63; 56 with none
    } cases[] = {
        {"the folder given", true, true, true, true, 61},
        {"none in the folder given", false, true, true, true, 62},
        {"no folder given", true, true, true, false, 62},
        {"the bare name", false, false, true, true, 63},
        {"no file anywhere", false, false, false, true, 56},
    };
    for (const Case& c : cases) {
        // Every case starts from empty folders and no file in the current folder, so nothing from
        // the previous case can be found.
        fs::remove_all(given);
        fs::remove_all(work);
        fs::remove(temp_ / "corvane.cfg");
        fs::create_directories(given);
        fs::create_directories(work);
        if (c.inGiven) WriteConfig(given, TaggedImage().Record(64, 19, {61}));
        if (c.inWork) WriteConfig(work, TaggedImage().Record(64, 19, {62}));
        if (c.inCurrent) WriteConfig(temp_.Path(), TaggedImage().Record(64, 19, {63}));
        auto config = Config(work);
        EXPECT_EQ(config->Load(c.passFolder ? given.c_str() : nullptr), c.wantType != 56 ? 1 : 0) << c.name;
        EXPECT_EQ(config->GetRecord().U8(SuiteConfigRecord::defaultLoggerType), c.wantType) << c.name;
    }
}

// Repair only replaces values that are zero in the file. A non-zero value, even a negative int32
// or a byte of 200, is kept as read.
TEST_F(SuiteConfigTest, OnlyZerosReadFromTheFileAreRepaired) {
    struct Case {
        std::int32_t stored;  // in each repaired int32 of the file
        std::uint8_t stored26;
        std::int32_t want47, want99, want105;
        std::uint8_t want26;
    } cases[] = {
        {0, 0, 90, 21, 21, 3},
        {-7, 200, -7, -7, -7, 200},
        {33, 1, 33, 33, 33, 1},
    };
    for (const Case& c : cases) {
        Bytes g47(52, 0), g99(508, 0), g105(12032, 0), g26(20, 0);
        vt::le::PutI32(g47, 12, c.stored);
        vt::le::PutI32(g99, 492, c.stored);
        // Group 105 holds 32 rows of 376 bytes, each with an int32 at offset 356. The expectations
        // check the first and last rows.
        for (int row = 0; row < 32; ++row)
            vt::le::PutI32(g105, 376 * static_cast<std::size_t>(row) + 356, c.stored);
        g26[10] = c.stored26;
        WriteConfig(
            temp_.Path(),
            TaggedImage().Record(64, 47, g47).Record(64, 99, g99).Record(64, 105, g105).Record(64, 26, g26));
        auto config = Config(temp_.Path());
        ASSERT_EQ(config->Load(), 1) << c.stored;
        const SuiteConfigRecord& r = config->GetRecord();
        EXPECT_EQ(r.I32(SuiteConfigRecord::carrierWaitSecondsKind17), c.want47) << c.stored;
        EXPECT_EQ(r.I32(InGroup(99, 492, 4)), c.want99) << c.stored;
        EXPECT_EQ(r.I32(InGroup(105, 0 * 376 + 356, 4)), c.want105) << c.stored;
        EXPECT_EQ(r.I32(InGroup(105, 31 * 376 + 356, 4)), c.want105) << c.stored;
        EXPECT_EQ(r.U8(InGroup(26, 10, 1)), c.want26) << c.stored;
    }
}

// With byte 0 of group 99 set to 1, the data folder is built from the working folder, then part 1
// (from byte 1) with every character other than a letter or digit turned into an underscore, then
// a slash, then part 2 (from byte 202) and part 3 (from byte 460) joined as they stand. A result
// that is too long is refused, and the folder from record 0 stays.
TEST_F(SuiteConfigTest, TheDataFolderIsComposedFromThreeConfiguredParts) {
    struct Case {
        const char* name;
        std::string part1, part2, part3;
        std::string want;
    } cases[] = {
        {"plain", "Region1", "DATA", "X", temp_ / "Region1/DATAX"},
        {"part 1 keeps letters and digits", "a b/../c", "DATA", "", temp_ / "a_b____c/DATA"},
        {"part 2 is joined as it stands", "R", "/DATA", "", temp_ / "R//DATA"},
        {"too long: refused, the file's folder stands", std::string(200, 'p'), "DATA", "", "/from/file"},
    };
    for (const Case& c : cases) {
        Bytes g99(508, 0);
        g99[0] = 1;
        std::memcpy(g99.data() + 1, c.part1.data(), c.part1.size());
        std::memcpy(g99.data() + 202, c.part2.data(), c.part2.size());
        std::memcpy(g99.data() + 460, c.part3.data(), c.part3.size());
        WriteConfig(
            temp_.Path(),
            TaggedImage().Record(64, 0, TextData(std::string("\x01/from/file"), 150)).Record(64, 99, g99));
        auto config = Config(temp_.Path());
        config->Load();
        EXPECT_EQ(config->GetDataFolder(), c.want) << c.name;
    }
}

// Group 114 holds 32 server rows of 503 bytes: a URL in the first 303 and proxy settings in the
// next 118. After loading, every row carries row 0's proxy bytes, with the unknown mode 7 reset to
// 0. A URL naming the retired service is replaced by the suite's URL unless that row's flag in
// group 36 (three bytes per row) is set. Any other URL is left unchanged.
TEST_F(SuiteConfigTest, ServerRowsShareRowZerosProxyAndLeaveTheRetiredService) {
    Bytes servers(16096, 0);
    auto row = [&](int n) { return servers.data() + 503 * n; };
    row(0)[303] = 7;  // no such proxy mode
    row(0)[304] = 0x42;
    std::string retired = std::string("http://") + kRetiredServiceHost + "/in";
    std::memcpy(row(2), retired.data(), retired.size());
    std::memcpy(row(3), retired.data(), retired.size());
    std::memcpy(row(4), "https://own.example.org", 23);
    Bytes flags(96, 0);
    flags[3 * 3] = 1;  // row 3 is guarded
    WriteConfig(temp_.Path(), TaggedImage().Record(64, 114, servers).Record(64, 36, flags));

    auto config = Config(temp_.Path());
    config->Load();
    const SuiteConfigRecord& r = config->GetRecord();
    auto url = [&](int n) { return r.Text(SuiteConfigRecord::servers.At(n, 0, 303)); };
    EXPECT_EQ(url(2), kSuiteServiceUrl);
    EXPECT_EQ(url(3), retired);
    EXPECT_EQ(url(4), "https://own.example.org");
    for (int n : {0, 1, 31}) {
        auto proxy = r.Span(SuiteConfigRecord::servers.At(n, 303, 118));
        EXPECT_EQ(proxy[0], 0) << n;
        EXPECT_EQ(proxy[1], 0x42) << n;
    }
    // Row 9 had no proxy bytes in the file, yet it returns the shared ones.
    EXPECT_EQ(config->GetProxySettings(9)[1], 0x42);
}

TEST_F(SuiteConfigTest, AWorkingFolderOf300CharactersOverflowsNothing) {
    std::string working = temp_.Path();
    // Slash-separated runs of w, at most 60 long, are appended. When fewer than 61 places remain,
    // the run is sized to 299 minus the current length, which lands the total on exactly 300.
    while (working.size() < 300)
        working += "/" + std::string(std::min<std::size_t>(60, 299 - working.size()), 'w');
    ASSERT_EQ(working.size(), 300u);
    fs::create_directories(working);
    Bytes g99(508, 0);
    g99[0] = 1;
    std::memcpy(g99.data() + 1, "Zone", 4);
    WriteConfig(working, TaggedImage().Record(64, 99, g99).Record(64, 19, {77}));

    auto config = Config(working);
    // The file is still found and read under the long folder, even though the folder names derived
    // from it do not fit.
    EXPECT_EQ(config->Load(), 1);
    EXPECT_EQ(config->GetRecord().U8(SuiteConfigRecord::defaultLoggerType), 77);
    EXPECT_EQ(config->GetWorkingFolder(), working);
    EXPECT_EQ(config->GetDataFolder(), "") << "neither the default nor the composed folder fits";
    EXPECT_EQ(config->GetUnitsFolder(), working);
    // The first export name still takes its default when the folders do not fit.
    EXPECT_EQ(config->GetRecord().Text(SuiteConfigRecord::exports.At(0, 0, 129)), "ASCII");

    // The logon path field holds 257 characters: the working folder does not fit.
    EXPECT_FALSE(config->SaveLogonPath(nullptr, nullptr));
    EXPECT_EQ(config->GetRecord().Text(SuiteConfigRecord::logonPath), "");
    // A slash and 256 characters make 257, the most the field takes.
    std::string fits = "/" + std::string(256, 'l');
    EXPECT_TRUE(config->SaveLogonPath(fits.c_str(), nullptr));
    EXPECT_EQ(config->GetRecord().Text(SuiteConfigRecord::logonPath), fits);
}

// Record 40 is rewritten only when the new path differs from the stored one, and the comparison is
// case-sensitive ("/logon/a" counts as a change). The rewrite keeps the file's size and its other
// records, such as the logger type in group 19. A folder argument names where to write, and null
// writes the file that was loaded here.
TEST_F(SuiteConfigTest, TheLogonPathIsWrittenOnlyWhenItChanges) {
    std::string file = temp_ / "corvane.cfg";
    WriteConfig(temp_.Path(), TaggedImage().Record(64, 19, {60}).Record(64, 40, TextData("/logon/A", 258)));
    auto config = Config(temp_.Path());
    config->Load();
    Bytes before = vt_test::ReadBytes(file);

    EXPECT_TRUE(config->SaveLogonPath("/logon/A", nullptr));
    EXPECT_EQ(vt_test::ReadBytes(file), before) << "an equal path writes nothing";

    EXPECT_TRUE(config->SaveLogonPath("/logon/a", temp_.Path().c_str()));
    char stored[258] = {};
    CRecordFile records;
    // ReadRecord returns the number of bytes read, here the whole 258-byte field.
    EXPECT_EQ(records.ReadRecord(file.c_str(), 64, 40, stored, 1, 258, 1), 258);
    EXPECT_STREQ(stored, "/logon/a");
    EXPECT_EQ(vt_test::ReadBytes(file).size(), before.size()) << "replaced in place";
    std::uint8_t type19 = 0;
    EXPECT_EQ(records.ReadRecord(file.c_str(), 64, 19, &type19, 1, 1, 1), 1);
    EXPECT_EQ(type19, 60);

    // Another folder without a file gets a new one.
    fs::create_directories(temp_ / "other");
    EXPECT_TRUE(config->SaveLogonPath("/logon/b", (temp_ / "other").c_str()));
    EXPECT_EQ(records.ReadRecord((temp_ / "other/corvane.cfg").c_str(), 64, 40, stored, 1, 258, 1), 258);
    EXPECT_STREQ(stored, "/logon/b");

    // A failed write is reported and leaves the file as it was.
    before = vt_test::ReadBytes(file);
    {
        // With this file-size limit of 64 in force, the save fails. The test then checks that the
        // file's bytes are unchanged.
        rectest::FileSizeLimit full(64);
        EXPECT_FALSE(config->SaveLogonPath("/logon/c/which/is/longer", nullptr));
    }
    EXPECT_EQ(vt_test::ReadBytes(file), before);
    // The path that did not reach the file is written by the next save.
    EXPECT_TRUE(config->SaveLogonPath("/logon/c/which/is/longer", nullptr));
    EXPECT_EQ(records.ReadRecord(file.c_str(), 64, 40, stored, 1, 258, 1), 258);
    EXPECT_STREQ(stored, "/logon/c/which/is/longer");
}

// Saving through a symbolic link must rewrite the file the link names. The link stays a link, and
// the target keeps its group, its 0664 mode and its other records.
TEST_F(SuiteConfigTest, TheLogonPathReachesTheSharedFileThatTheLinkNames) {
    // The working folder's "corvane.cfg" is a link to the suite's shared file, which a group
    // of users may write.
    const fs::path shared = temp_.Sub("shared");
    WriteConfig(shared.string(),
                TaggedImage().Record(64, 19, {60}).Record(64, 40, TextData("/logon/A", 258)));
    const std::string real = (shared / "corvane.cfg").string();
    ASSERT_EQ(::chown(real.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(real.c_str(), 0664), 0);
    fs::create_symlink("shared/corvane.cfg", temp_ / "corvane.cfg");
    auto config = Config(temp_.Path());
    config->Load();

    EXPECT_TRUE(config->SaveLogonPath("/logon/B", nullptr));
    EXPECT_TRUE(fs::is_symlink(temp_ / "corvane.cfg"));
    char stored[258] = {};
    CRecordFile records;
    EXPECT_EQ(records.ReadRecord(real.c_str(), 64, 40, stored, 1, 258, 1), 258);
    EXPECT_STREQ(stored, "/logon/B");
    std::uint8_t type19 = 0;
    EXPECT_EQ(records.ReadRecord(real.c_str(), 64, 19, &type19, 1, 1, 1), 1);
    EXPECT_EQ(type19, 60);
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(SuiteConfigTest, TheDatabaseCheckReadsTheVersionAndIdLengths) {
    struct Case {
        const char* name;
        bool write;
        float version;
        std::uint8_t zone, location;
        bool ok;
        std::int32_t wantVersion;
        int wantZone, wantLocation;
        int codecZone, codecLocation;  // what a site-id codec made now takes
    } cases[] = {
        {"current", true, 3.10f, 5, 2, true, 310, 5, 2, 5, 2},
        {"too new", true, 3.20f, 5, 2, false, 320, 5, 2, 5, 2},
        {"old layout keeps 4 and 3", true, 2.00f, 5, 2, true, 200, 4, 3, 4, 3},
        {"2.10 keeps 4 and 3", true, 2.10f, 6, 1, true, 210, 4, 3, 4, 3},
        {"no index", false, 0, 0, 0, false, -100, 4, 3, 4, 3},
        {"lengths beyond the site id", true, 3.10f, 6, 3, true, 310, 6, 3, 4, 3},
        {"a zone length below 2", true, 3.10f, 1, 3, true, 310, 1, 3, 4, 3},
    };
    for (const Case& c : cases) {
        std::string data = temp_ / c.name;
        if (c.write) WriteIndex(data, c.version, c.zone, c.location);
        WriteConfig(temp_.Path(), TaggedImage().Record(64, 0, TextData("\x01" + data, 150)));
        auto config = Config(temp_.Path());
        config->Load();
        EXPECT_EQ(config->DatabaseOk(), c.ok ? 1 : 0) << c.name;
        EXPECT_EQ(config->CheckDatabaseVersion(), c.ok) << c.name;
        EXPECT_EQ(config->GetStoreVersion(), c.wantVersion) << c.name;
        EXPECT_EQ(config->GetSupportedVersion(), 310) << c.name;
        EXPECT_EQ(config->GetZoneIdLength(), c.wantZone) << c.name;
        EXPECT_EQ(config->GetLocationIdLength(), c.wantLocation) << c.name;

        // A codec built while g_suiteConfig is set takes the config's lengths instead of its own
        // arguments, and falls back to 4 and 3 when they break its rule. Clearing the pointer at
        // once keeps later cases and tests from seeing it.
        g_suiteConfig = config.get();
        CSiteIdCodec codec(1, 1);
        g_suiteConfig = nullptr;
        EXPECT_EQ(codec.ZoneIdLength(), c.codecZone) << c.name;
        EXPECT_EQ(codec.LocationIdLength(), c.codecLocation) << c.name;
    }
}

TEST_F(SuiteConfigTest, PortLabelsComeFromTheDevicesOrArePlain) {
    porttest::FakeSystem sys;
    CSuiteConfig config(sys.Sources());
    // Before any load, a label is COM plus the port index plus one, so index -1 gives COM0.
    EXPECT_EQ(config.GetPortLabel(2), "COM3") << "before any load";
    EXPECT_EQ(config.GetPortLabel(-1), "COM0");

    sys.UsbTty("ttyUSB0", "1-1", "KEVTAR Interface", "ff", "00", "00");
    sys.Link(3, "/dev/ttyUSB0");
    config.Load();
    // Port index 2 is COM3, which the fake system links to the USB tty, so the device's interface
    // name is appended. Unlinked ports keep the plain label.
    EXPECT_EQ(config.GetPortLabel(2), "COM3: KEVTAR Interface");
    EXPECT_EQ(config.GetPortLabel(11), "COM12");
    EXPECT_EQ(config.GetPortLabel(32), "COM33");
}

// Byte 149 of record 0 sets a process-wide Farsi date switch on each load. Loading 1 and then 0
// shows that a later load also turns it off.
TEST_F(SuiteConfigTest, TheFarsiFlagSwitchesFarsiDates) {
    for (std::uint8_t flag : {1, 0}) {
        Bytes g0(150, 0);
        g0[149] = flag;
        WriteConfig(temp_.Path(), TaggedImage().Record(64, 0, g0));
        auto config = Config(temp_.Path());
        config->Load();
        EXPECT_EQ(FarsiDatesEnabled(), flag == 1);
    }
}

TEST_F(SuiteConfigTest, AccessorsFollowTheirTables) {
    auto config = Config(temp_.Path());
    SuiteConfigRecord& r = config->GetRecord();
    struct Format {
        std::uint8_t code;
        const char* want;
    } formats[] = {{0, "%d/%m/%y"}, {1, "%m/%d/%y"}, {2, "%y/%m/%d"}, {3, "%d/%m/%Y"},
                   {4, "%m/%d/%Y"}, {5, "%Y/%m/%d"}, {6, "%d/%m/%Y"}, {255, "%d/%m/%Y"}};
    // Codes 0 to 5 each have a pattern, and any other code, such as 6 or 255, gives the same
    // pattern as code 3.
    for (const Format& f : formats) {
        r.SetU8(SuiteConfigRecord::dateFormat, f.code);
        EXPECT_STREQ(config->GetDateFormatString(), f.want) << int(f.code);
    }
    struct Pipe {
        std::uint8_t units;
        double want;
    } pipes[] = {{0, 100.0}, {1, 4.0}, {2, 4.0}, {3, 100.0}};
    // The default pipe size is 4 for units 1 and 2 and 100 for every other value.
    for (const Pipe& p : pipes) {
        r.SetU8(SuiteConfigRecord::units, p.units);
        EXPECT_EQ(config->GetDefaultPipeSize(), p.want) << int(p.units);
    }
    r.SetU8(SuiteConfigRecord::locationsOnly, 1);
    EXPECT_FALSE(config->UsesZones());

    std::uint8_t list[104];
    for (int i = 0; i < 104; ++i) list[i] = static_cast<std::uint8_t>(100 + i);
    struct Listed {
        int type;
        int want;
    } listed[] = {{49, 100}, {53, 101}, {1, 108}, {14, 165}, {15, 166}, {73, 164}, {168, 163},
                  {54, 0},   {59, 0},   {74, 0},  {0, 0},    {255, 0},  {-1, 0}};
    // A listed type returns its byte from the list, and the values stored (100 plus the index)
    // show where each type sits. An unlisted or out-of-range type, including 0, 255 and -1,
    // returns 0.
    for (const Listed& l : listed) EXPECT_EQ(config->IsLoggerTypeListed(l.type, list), l.want) << l.type;
    EXPECT_STREQ(GetAllUsersFolderName(), "allusers");
    EXPECT_STREQ(config->GetLoggerDbName(), "loggerdb");
}

// GetNow returns local wall time, the UTC instant shifted by the zone, as a seconds count on the
// logger's clock, plus the seconds passed in. It also fills the second, minute, hour, day, month
// and two-digit year.
TEST_F(SuiteConfigTest, NowIsLocalWallTimeOnTheLoggerClock) {
    ScopedEnv zone("TZ", "EST5");
    auto config = Config(temp_.Path());
    LoggerTime t{};
    // 10:20:30 UTC is 05:20:30 in the zone, read as a logger count.
    EXPECT_EQ(config->GetNow(&t, 0), 1710498030 - 5 * 3600);
    EXPECT_EQ(t, (LoggerTime{30, 20, 5, 15, 3, 24}));
    EXPECT_EQ(config->GetNow(nullptr, 90), 1710498030 - 5 * 3600 + 90);

    SuiteConfigRecord& r = config->GetRecord();
    // A fixed offset is returned directly as the daylight-saving offset and is added to local time
    // for the logger clock. Setting loggerClockIsLocal drops it, so the logger clock reads local
    // time.
    r.SetI32(SuiteConfigRecord::fixedClockOffset, -1800);
    EXPECT_EQ(config->GetDstOffset(), -1800);
    EXPECT_EQ(config->GetLoggerNow(nullptr), 1710498030 - 5 * 3600 - 1800);
    r.SetU8(SuiteConfigRecord::loggerClockIsLocal, 1);
    EXPECT_EQ(config->GetLoggerNow(nullptr), 1710498030 - 5 * 3600);
}

// With the rules on, the offset is minus the row's minutes in seconds, taken from the latest row
// whose date plus one hour is not after now. Before the first row the offset is 0.
TEST_F(SuiteConfigTest, TheDaylightSavingRowsDecideTheOffsetFromAnHourIntoTheDay) {
    auto config = Config(temp_.Path());
    SuiteConfigRecord& r = config->GetRecord();
    r.SetU8(SuiteConfigRecord::dstRulesOn, 1);
    // Rows 0 to 133 in date order, one a month from January 2020; row k has k minutes, so that
    // every row's offset differs from the others' and from no match at all.
    for (int k = 0; k < 134; ++k) {
        const ConfigRows& rows = SuiteConfigRecord::dstTable;
        r.SetI16(rows.At(k, DstRuleRow::day, 2), 1);
        r.SetI16(rows.At(k, DstRuleRow::month, 2), static_cast<std::int16_t>(1 + k % 12));
        r.SetI16(rows.At(k, DstRuleRow::year, 2), static_cast<std::int16_t>(2020 + k / 12));
        r.SetI16(rows.At(k, DstRuleRow::minutes, 2), static_cast<std::int16_t>(k));
    }
    // Row 51 starts on 1 April 2024, row 50 on 1 March.
    const std::int64_t april1 = CDateFormatter::DateToSeconds(2024, 4, 1);
    struct Case {
        std::int64_t now;
        std::int32_t want;
    } cases[] = {
        {april1 + 3600 - 1, -60 * 50},
        {april1 + 3600, -60 * 51},
        {april1 + 20 * 86400, -60 * 51},
        {CDateFormatter::DateToSeconds(2024, 5, 1) + 3600, -60 * 52},
        {CDateFormatter::DateToSeconds(2019, 6, 1), 0},  // before the first row
    };
    for (const Case& c : cases) {
        clock_.SetWall(c.now * 1000);
        EXPECT_EQ(config->GetDstOffset(), c.want) << c.now;
    }
}

// Texts and strftime patterns map to the same codes, chosen by the order of day, month and year
// and by the year's width. A month name or an empty input gives 3, and "10/30", which has no year,
// gives 1.
TEST(LocaleDateFormat, ShortDatesGiveTheirCodes) {
    struct Case {
        const char* text;
        int want;
    } texts[] = {
        {"2011-10-30", 5}, {"10/30/11", 1},    {"30.10.2011", 3}, {"30/10/11", 0}, {"11/10/30", 2},
        {"10/30/2011", 4}, {"30 Oct 2011", 3}, {"", 3},           {"10/30", 1},
    };
    for (const Case& c : texts) EXPECT_EQ(DateFormatCodeFromText(c.text), c.want) << c.text;

    struct Pattern {
        const char* pattern;
        int want;
    } patterns[] = {{"%Y-%m-%d", 5}, {"%m/%d/%y", 1}, {"%d.%m.%Y", 3}, {"%d/%m/%y", 0},
                    {"%y/%m/%d", 2}, {"%m/%d/%Y", 4}, {"%e %B %Y", 3}, {"", 3}};
    for (const Pattern& p : patterns) EXPECT_EQ(DateFormatCodeFromPattern(p.pattern), p.want) << p.pattern;
}

// The user's LC_ALL is read through a separate locale object, so the process's LC_TIME is still C
// afterwards. The German short date gives code 3, and the test is skipped when that locale cannot
// be created.
TEST(LocaleDateFormat, TheUsersLocaleIsAskedWithoutChangingTheProcesss) {
    {
        ScopedEnv c("LC_ALL", "C");
        EXPECT_EQ(GetLocaleDateFormatCode(), 1);
    }
    ScopedEnv de("LC_ALL", "de_DE.UTF-8");
    locale_t probe = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!probe) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ::freelocale(probe);
    EXPECT_EQ(GetLocaleDateFormatCode(), 3);
    EXPECT_STREQ(::setlocale(LC_TIME, nullptr), "C");
}

}  // namespace
