// Stored alarm configurations: save and load through the site folder of a scratch data folder,
// the list, the file layout that other copies of the program read, damaged files, and a save
// that fails part-way.
#include "logger/stored_alarm_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"
#include "sharedfiles/record_file.h"
#include "suite/record_fixtures.h"

namespace {

namespace sc = stored_config;
using rectest::Bytes;
using rectest::TaggedImage;

// The site ids every configuration from Make carries; the list-and-delete test finds stored files
// under exactly these ids and none under "ZZ99"/"001".
constexpr char kZone[] = "AB12";
constexpr char kLocation[] = "007";

// Each test works in a scratch folder from rectest::FolderTest, and every stored-configuration
// call gets the "data" folder inside it as its data root, so files land under that root's site
// folder.
class StoredConfigTest : public rectest::FolderTest {
protected:
    // A configuration of the logger type at the test's site.
    std::unique_ptr<CAlarmConfig> Make(int type) const {
        // Saved and loaded copies in a test both come from here, so they share logger type and
        // site and therefore resolve to the same stored-configuration path.
        auto c = std::make_unique<CAlarmConfig>();
        c->ApplyLoggerType(type, 0);
        c->SetSite(kZone, nullptr, kLocation, nullptr);
        return c;
    }
    // The pointer stays valid as long as the fixture, since data_ is never changed after
    // construction.
    const char* Data() const { return data_.c_str(); }
    // The path depends on the configuration's site ids, the number and the data root; tests use it
    // to read, plant or inspect the file that the save and load functions use.
    std::string PathOf(const CAlarmConfig& c, int number) const {
        return StoredConfigPath(c, number, Data());
    }
    // Writes a file of the given records as stored configuration `number`.
    void PutFile(const CAlarmConfig& c, int number, const Bytes& image) const {
        // Creating the parent folders lets a test plant a file before any save has made the site
        // folder.
        const std::filesystem::path p = PathOf(c, number);
        std::filesystem::create_directories(p.parent_path());
        vt_test::WriteFile(p, image);
    }

    // dir_ belongs to the base class, so it is built before this member is initialised from it.
    std::string data_ = dir_.File("data");
};

// Distinct values in every stored field, so that a field written to or read from the wrong
// place shows.
void Fill(CAlarmConfig& c) {
    // Both texts fit their fields, which hold 16 and 128 bytes including the terminator.
    std::strcpy(c.GetShortComment(), "short one");
    std::strcpy(c.GetLongComment(), "a long comment of the site");
    // Thirteen digits go in; the round-trip test expects the first twelve, "012345678901", back.
    ASSERT_TRUE(c.SetTelephoneNumber(0, "0123456789012"));  // cut to 12
    ASSERT_TRUE(c.SetTelephoneNumber(5, "555"));
    // Values depend on the channel so a row stored under the wrong channel shows; channel 1 gets
    // levels 101.5, -3.25 and 7.0, which the layout test finds at bytes 12, 16 and 20 of the level
    // record.
    for (int ch = 0; ch < CAlarmConfig::kChannels; ++ch) {
        *c.GetAlarmLevels(ch) = AlarmLevels{100.5f + ch, -2.25f - ch, 7.0f * ch};
        *c.GetRateOfChange(ch) = 0.5f * ch;
        QuarterHourProfiles& q = *c.GetQuarterHourProfilesRaw(ch);
        for (std::size_t i = 0; i < q.values.size(); ++i) q.values[i] = ch * 1000.0f + static_cast<float>(i);
        // Exceedance counts 10+ch and 200+ch are checked one by one after loading.
        q.lowerExceedance = static_cast<std::uint8_t>(10 + ch);
        q.upperExceedance = static_cast<std::uint8_t>(200 + ch);
        HourlyProfiles& h = *c.GetHourlyProfilesRaw(ch);
        for (std::size_t i = 0; i < h.values.size(); ++i) h.values[i] = -ch * 100.0f - static_cast<float>(i);
        EightPointProfiles& e = *c.GetEightPointProfilesRaw(ch);
        for (std::size_t i = 0; i < e.values.size(); ++i) e.values[i] = ch + static_cast<float>(i) / 4.0f;
    }
    // Each entry differs: enabled alternates, the channel cycles through the logger's channel
    // count, the type cycles through 1..12, and telephone, persistence and out-of grow with the
    // index.
    for (int i = 0; i < c.GetAlarmCount(); ++i) {
        c.SetAlarmEnabled(i, i % 2);
        c.SetAlarmChannel(i, i % c.Image().ChannelCount(),
                          UsesNarrowChannelField(c.GetLoggerType(), &c.Image()));
        c.SetAlarmType(i, 1 + i % 12);
        c.SetAlarmTelephone(i, i);
        c.SetAlarmPersistence(i, 1 + i);
        c.SetAlarmOutOf(i, 2 + i);
    }
}

TEST_F(StoredConfigTest, SaveThenLoadRestoresEveryStoredFieldForEachProfileFamily) {
    // Quarter-hour, hourly and eight-point loggers.
    for (int type : {1, 12, 14}) {
        SCOPED_TRACE(type);
        auto saved = Make(type);
        Fill(*saved);
        ASSERT_EQ(SaveStoredConfig(*saved, 3, "before the works", Data()), 1);

        auto loaded = Make(type);
        *loaded->GetRateOfChange(2) = 99.0f;  // replaced by the file's value
        ASSERT_EQ(LoadStoredConfig(*loaded, 3, Data()), 1);
        EXPECT_STREQ(loaded->GetShortComment(), "short one");
        EXPECT_STREQ(loaded->GetLongComment(), "a long comment of the site");
        EXPECT_STREQ(loaded->GetTelephoneNumber(0), "012345678901");
        EXPECT_STREQ(loaded->GetTelephoneNumber(5), "555");
        for (int ch = 0; ch < CAlarmConfig::kChannels; ++ch) {
            EXPECT_EQ(loaded->GetAlarmLevels(ch)->upper, saved->GetAlarmLevels(ch)->upper);
            EXPECT_EQ(loaded->GetAlarmLevels(ch)->lower, saved->GetAlarmLevels(ch)->lower);
            EXPECT_EQ(loaded->GetAlarmLevels(ch)->minimumNight, saved->GetAlarmLevels(ch)->minimumNight);
            EXPECT_EQ(*loaded->GetRateOfChange(ch), *saved->GetRateOfChange(ch));
            const QuarterHourProfiles& q = *loaded->GetQuarterHourProfilesRaw(ch);
            EXPECT_EQ(q.values, saved->GetQuarterHourProfilesRaw(ch)->values) << ch;
            EXPECT_EQ(q.lowerExceedance, 10 + ch);
            EXPECT_EQ(q.upperExceedance, 200 + ch);
            EXPECT_EQ(loaded->GetHourlyProfilesRaw(ch)->values, saved->GetHourlyProfilesRaw(ch)->values)
                << ch;
            EXPECT_EQ(loaded->GetEightPointProfilesRaw(ch)->values,
                      saved->GetEightPointProfilesRaw(ch)->values)
                << ch;
        }
        for (int i = 0; i < CAlarmConfig::kEntries; ++i)
            EXPECT_EQ(loaded->GetAlarmEntry(i)->bytes, saved->GetAlarmEntry(i)->bytes) << i;
        // The list is indexed from zero, so number 3 is list[2]; number 1 is never saved here, so
        // list[0] is empty.
        const StoredConfigList list = ListStoredConfigs(*loaded, Data());
        EXPECT_EQ(list[2], "before the works");
        EXPECT_FALSE(list[0].has_value());
    }
}

TEST_F(StoredConfigTest, TelephoneSlotsOfTypes14And15AreClearedWhenSaved) {
    auto c = Make(14);
    // Per the entry layout, the high nibble of byte 1 is the telephone slot and the low nibble the
    // alarm type.
    c->GetAlarmEntry(0)->bytes[1] = 0x53;  // slot 5, type 3
    ASSERT_EQ(SaveStoredConfig(*c, 1, "", Data()), 1);
    // Saving clears the slot in the in-memory configuration too, leaving only type 3.
    EXPECT_EQ(c->GetAlarmEntry(0)->bytes[1], 0x03);
    Bytes alarms(sc::kAlarmsSize);
    CRecordFile rf;
    // ReadRecord returns the byte count it read, which must equal the whole alarm record.
    ASSERT_EQ(rf.ReadRecord(PathOf(*c, 1).c_str(), sc::kRecordType, sc::kTagAlarms, alarms.data(), 1,
                            static_cast<std::int32_t>(alarms.size()), 1),
              static_cast<std::int32_t>(sc::kAlarmsSize));
    // Byte 3 is the telephone column of row 0 (enabled, channel, type, telephone, persistence,
    // out-of), so the file keeps no slot either.
    EXPECT_EQ(alarms[3], 0);
}

TEST_F(StoredConfigTest, FileLayoutHoldsTwentyNineRecordsWithPointTimesInEveryRow) {
    auto c = Make(12);
    Fill(*c);
    ASSERT_EQ(SaveStoredConfig(*c, 10, "layout", Data()), 1);
    // File names are "ALRM", the number in four digits and ".dat".
    EXPECT_EQ(std::filesystem::path(PathOf(*c, 10)).filename(), "ALRM0010.dat");
    CRecordFile rf;
    for (int tag = 0; tag < sc::kTagCount; ++tag) {
        // One spare byte in the buffer means a record longer than expected would read as more than
        // RecordSize and fail the check.
        Bytes b(sc::RecordSize(tag) + 1);
        EXPECT_EQ(rf.ReadRecord(PathOf(*c, 10).c_str(), 'S', static_cast<std::uint8_t>(tag), b.data(), 1,
                                static_cast<std::int32_t>(b.size()), 1),
                  static_cast<std::int32_t>(sc::RecordSize(tag)))
            << tag;
    }
    // Day type 2's eight-point record: rows 16..39 of both bands zero, the point times in all
    // 40 rows of the third block.
    Bytes e(sc::kEightPointSize);
    ASSERT_GT(rf.ReadRecord(PathOf(*c, 10).c_str(), 'S', sc::kTagEightPoint + 2, e.data(), 1,
                            static_cast<std::int32_t>(e.size()), 1),
              0);
    // Floats sit at (row*8 + point)*4, with band 0 in rows 0..39 and band 1 in rows 40..79 by
    // channel; channel 3 of band 1 is row 43, byte (320+24)*4 = 1376.
    EXPECT_EQ(vt::le::F32(e, (0 * 8 + 1) * 4), c->GetEightPointProfilesRaw(0)->Band(2, 0)[1]);
    EXPECT_EQ(vt::le::F32(e, (40 * 8 + 3 * 8) * 4), c->GetEightPointProfilesRaw(3)->Band(2, 1)[0]);
    // A row is 8 four-byte values, 32 bytes; rows 16..39 and 56..79 carry nothing and must be
    // zero.
    for (int row : {16, 39, 56, 79}) EXPECT_EQ(vt::le::U32(e, static_cast<std::size_t>(row) * 32), 0u) << row;
    // The third block starts at row 80 and holds point p's value 10800*(p+1) in every row, e.g.
    // 86400 for p=7.
    for (int row : {0, 15, 16, 39}) {
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(vt::le::U32(e, static_cast<std::size_t>((80 + row) * 8 + p) * 4), 10800u * (p + 1u));
    }
    // The level row of channel 1: upper, lower, minimum night.
    Bytes l(sc::kLevelsSize);
    rf.ReadRecord(PathOf(*c, 10).c_str(), 'S', sc::kTagLevels, l.data(), 1,
                  static_cast<std::int32_t>(l.size()), 1);
    // Levels are three floats, 12 bytes, per channel, so channel 1's row starts at byte 12.
    EXPECT_EQ(vt::le::F32(l, 12), 101.5f);
    EXPECT_EQ(vt::le::F32(l, 16), -3.25f);
    EXPECT_EQ(vt::le::F32(l, 20), 7.0f);
}

TEST_F(StoredConfigTest, CommentIsCutTo49CharactersAndTheListShowsThem) {
    auto c = Make(1);
    const std::string sixty(60, 'x');
    // Sixty characters go in; the comment field is 50 bytes, so 49 characters plus a terminator
    // come back in list[1], the entry for number 2.
    ASSERT_EQ(SaveStoredConfig(*c, 2, sixty.c_str(), Data()), 1);
    EXPECT_EQ(ListStoredConfigs(*c, Data())[1], std::string(49, 'x'));
}

TEST_F(StoredConfigTest, SpaceSlotIsStoredEmptyAndLoadsAsADialPrefix) {
    auto c = Make(1);
    ASSERT_EQ(SaveStoredConfig(*c, 1, "", Data()), 1);
    // A fresh configuration is saved and loaded again, so the slot's content comes from the load
    // path alone.
    ASSERT_EQ(LoadStoredConfig(*c, 1, Data()), 1);
    const auto& slot = c->GetTelephoneSlot(4)->bytes;
    // Slot 4 comes back as the 16 bytes "ATD\r" followed by twelve spaces.
    EXPECT_EQ(std::string(slot.data(), slot.size()), "ATD\r            ");
}

// A file whose records are the test's own.
Bytes StoredFile(std::initializer_list<std::pair<int, Bytes>> records) {
    // Every record is given type 'S', the type the layout test reads; Finish gives the file bytes,
    // whose checksum the damaged-file case breaks.
    TaggedImage image;
    for (const auto& [tag, data] : records) image.Record('S', static_cast<std::uint8_t>(tag), data);
    return image.Finish();
}

TEST_F(StoredConfigTest, MissingOrDamagedFilesLeaveTheConfigurationReset) {
    auto c = Make(1);
    Fill(*c);
    // Fill first, so the expected reset values show the failed load cleared them: entry bytes
    // {0,6,1,1} and rate 0.
    EXPECT_EQ(LoadStoredConfig(*c, 4, Data()), 0);  // no file
    EXPECT_EQ(c->GetAlarmEntry(0)->bytes, (std::array<std::uint8_t, 4>{0, 6, 1, 1}));
    EXPECT_EQ(*c->GetRateOfChange(3), 0.0f);

    // A file without its alarm record: the entries stay in their reset state.
    Fill(*c);
    Bytes rates(sc::kRatesSize);
    // Rates are four-byte floats per channel, so offset 4 is channel 1.
    vt::le::PutF32(rates, 4, 2.5f);
    PutFile(*c, 4, StoredFile({{sc::kTagRates, rates}}));
    // A file with only some records still loads with result 1; missing records leave their fields
    // reset.
    EXPECT_EQ(LoadStoredConfig(*c, 4, Data()), 1);
    EXPECT_EQ(*c->GetRateOfChange(1), 2.5f);
    for (int i = 0; i < CAlarmConfig::kEntries; ++i)
        EXPECT_EQ(c->GetAlarmEntry(i)->bytes, (std::array<std::uint8_t, 4>{0, 6, 1, 1})) << i;

    // A file whose checksum does not hold is not read at all.
    Bytes bad = StoredFile({{sc::kTagRates, rates}});
    // A single flipped bit inside the file must make the whole file rejected.
    bad[20] ^= 1;
    PutFile(*c, 4, bad);
    Fill(*c);
    EXPECT_EQ(LoadStoredConfig(*c, 4, Data()), 0);
    // The load resets before failing, so the rate Fill set is gone.
    EXPECT_EQ(*c->GetRateOfChange(1), 0.0f);
    EXPECT_FALSE(ListStoredConfigs(*c, Data())[3].has_value());  // the file has no comment record
}

TEST_F(StoredConfigTest, TextsAreReadWithinTheirFields) {
    auto c = Make(1);
    // Fields without a terminator: the comment fills its 50 bytes, the short and long comment
    // their whole 16 and 128 bytes, a telephone row its 32 bytes.
    Bytes comment(sc::kCommentSize, 'c');
    Bytes shortComment(sc::kShortCommentRecordSize, 's');
    Bytes longComment(sc::kLongCommentRecordSize, 'l');
    Bytes phones(sc::kTelephonesSize, '7');
    PutFile(*c, 6,
            StoredFile({{sc::kTagComment, comment},
                        {sc::kTagShortComment, shortComment},
                        {sc::kTagLongComment, longComment},
                        {sc::kTagTelephones, phones}}));
    ASSERT_EQ(LoadStoredConfig(*c, 6, Data()), 1);
    // The load keeps one byte for the terminator: 15 of 16 and 127 of 128 characters survive.
    EXPECT_EQ(std::string(c->GetShortComment()), std::string(15, 's'));
    EXPECT_EQ(std::string(c->GetLongComment()), std::string(127, 'l'));
    // A telephone number is cut to 12 characters, as in the save test.
    EXPECT_STREQ(c->GetTelephoneNumber(15), "777777777777");
    EXPECT_EQ(ListStoredConfigs(*c, Data())[5], std::string(49, 'c'));

    // A number with characters that cannot be dialled leaves the slot unused.
    Bytes letters(sc::kTelephonesSize, 0);
    // ';' and letters cannot be dialled, so the whole row is rejected rather than partly copied.
    std::memcpy(letters.data(), "12;rm", 5);
    PutFile(*c, 6, StoredFile({{sc::kTagTelephones, letters}}));
    ASSERT_EQ(LoadStoredConfig(*c, 6, Data()), 1);
    // The unused slot is 16 spaces.
    EXPECT_EQ(std::string(c->GetTelephoneSlot(0)->bytes.data(), 16), std::string(16, ' '));
}

TEST_F(StoredConfigTest, AlarmRowsAreReadByTheEntryRules) {
    // Channel pairs on a type 12 logger: narrow mode, the second channel is not stored.
    auto c = Make(12);
    // The pairs flag with block[1] = 21 puts the type 12 logger into the narrow channel field, as
    // the assertion checks.
    SetChannelPairsFlag(1, 12, &c->Image());
    c->Image().block[1] = 21;
    ASSERT_EQ(UsesNarrowChannelField(12, &c->Image()), 1);
    c->SetAlarmChannel(0, 2, 1);
    c->SetAlarmSecondChannel(0, 3);
    c->SetAlarmEnabled(0, 1);
    ASSERT_EQ(SaveStoredConfig(*c, 7, "pairs", Data()), 1);
    ASSERT_EQ(LoadStoredConfig(*c, 7, Data()), 1);
    // The first channel survives the round trip, but the narrow field has no room for the second,
    // which loads as 0.
    EXPECT_EQ(c->GetAlarmChannel(0, 1), 2);
    EXPECT_EQ(c->GetAlarmSecondChannel(0), 0);
    EXPECT_EQ(c->IsAlarmEnabled(0), 1);

    // Alarm types outside 1..12 become 7.
    Bytes alarms(sc::kAlarmsSize, 0);
    // Row values are enabled, channel, type 13, telephone 2, persistence 3, out-of 4; only the
    // type is out of range, so only it is changed.
    const Bytes row = {1, 1, 13, 2, 3, 4};
    std::copy(row.begin(), row.end(), alarms.begin());
    PutFile(*c, 7, StoredFile({{sc::kTagAlarms, alarms}}));
    ASSERT_EQ(LoadStoredConfig(*c, 7, Data()), 1);
    EXPECT_EQ(c->GetAlarmType(0), 7);
    EXPECT_EQ(c->GetAlarmTelephone(0), 2);
    EXPECT_EQ(c->GetAlarmPersistence(0), 3);
    EXPECT_EQ(c->GetAlarmOutOf(0), 4);
}

TEST_F(StoredConfigTest, DamagedAlarmRowsAreRepairedAsALoggerTableIs) {
    auto c = Make(1);
    const int channels = c->Image().ChannelCount();
    // The channel count must lie between 2 and 98 so channel 1 is valid and channel 99 is not.
    ASSERT_GT(channels, 1);
    ASSERT_LT(channels, 99);
    const struct {
        const char* legend;
        Bytes row;  // enabled, channel, type, telephone, persistence, out-of
        std::array<std::uint8_t, 4> entry;
    } cases[] = {
        {"good", {1, 1, 3, 2, 5, 6}, {0x81, 0x23, 5, 6}},
        {"channel past the logger's", {1, 99, 3, 2, 5, 6}, {0x00, 0x23, 5, 6}},
        {"persistence 0", {1, 1, 3, 2, 0, 6}, {0x01, 0x23, 1, 6}},
        {"out-of 33", {1, 1, 3, 2, 5, 33}, {0x01, 0x23, 5, 1}},
        {"type 11 is kept", {1, 1, 11, 0, 1, 1}, {0x81, 0x0B, 1, 1}},
        {"type 0 becomes 7", {0, 1, 0, 0, 1, 1}, {0x01, 0x07, 1, 1}},
    };
    for (const auto& k : cases) {
        Bytes alarms(sc::kAlarmsSize, 0);
        std::copy(k.row.begin(), k.row.end(), alarms.begin());
        PutFile(*c, 8, StoredFile({{sc::kTagAlarms, alarms}}));
        ASSERT_EQ(LoadStoredConfig(*c, 8, Data()), 1);
        EXPECT_EQ(c->GetAlarmEntry(0)->bytes, k.entry) << k.legend;
        // Rows 1..15 are zero: disabled and repaired to the reset counts.
        EXPECT_EQ(c->GetAlarmPersistence(1), 1) << k.legend;
        // The table is not taken as one read from the logger.
        EXPECT_EQ(c->GetLoggerAlarmType(0), -1) << k.legend;
    }
}

TEST_F(StoredConfigTest, HasListAndDeleteFollowTheFiles) {
    auto c = Make(1);
    EXPECT_FALSE(HasStoredConfigs(*c, nullptr, nullptr, Data()));
    ASSERT_EQ(SaveStoredConfig(*c, 9, "nine", Data()), 1);
    EXPECT_TRUE(HasStoredConfigs(*c, nullptr, nullptr, Data()));
    // The site-id arguments can be null to mean the configuration's own site, or name another site
    // to look at.
    EXPECT_TRUE(HasStoredConfigs(*c, kZone, kLocation, Data()));
    EXPECT_FALSE(HasStoredConfigs(*c, "ZZ99", "001", Data()));
    EXPECT_EQ(DeleteStoredConfig(*c, 9, Data()), 1);
    EXPECT_FALSE(std::filesystem::exists(PathOf(*c, 9)));
    // Deleting a file that is not there still answers 1.
    EXPECT_EQ(DeleteStoredConfig(*c, 9, Data()), 1);  // already gone counts as done
    EXPECT_FALSE(HasStoredConfigs(*c, nullptr, nullptr, Data()));

    // Numbers outside 1..10 and a site without ids are refused.
    EXPECT_EQ(SaveStoredConfig(*c, 0, "", Data()), 0);
    EXPECT_EQ(SaveStoredConfig(*c, 11, "", Data()), 0);
    // A default configuration has no site ids, so there is no folder to save into or look in.
    CAlarmConfig noSite;
    EXPECT_EQ(SaveStoredConfig(noSite, 1, "", Data()), 0);
    EXPECT_FALSE(HasStoredConfigs(noSite, nullptr, nullptr, Data()));
}

TEST_F(StoredConfigTest, SiteIdsNeverLeadOutOfTheDataFolder) {
    auto c = std::make_unique<CAlarmConfig>();
    c->ApplyLoggerType(1, 0);
    // Ids made of ".." and "/" must not climb out of the data root.
    c->SetSite("../..", nullptr, "/etc", nullptr);
    ASSERT_EQ(SaveStoredConfig(*c, 1, "", Data()), 1);
    const std::filesystem::path p = std::filesystem::weakly_canonical(PathOf(*c, 1));
    const std::filesystem::path root = std::filesystem::weakly_canonical(data_);
    // rfind at position 0 is a prefix test: the canonical saved path must begin with the canonical
    // data root.
    EXPECT_EQ(p.string().rfind(root.string(), 0), 0u) << p;
    EXPECT_TRUE(std::filesystem::exists(p));
}

TEST_F(StoredConfigTest, FailedSaveLeavesTheOldFileAndAnswersFailure) {
    auto c = Make(12);
    ASSERT_EQ(SaveStoredConfig(*c, 5, "old", Data()), 1);
    const std::string path = PathOf(*c, 5);
    const Bytes original = vt_test::ReadBytes(path);
    Fill(*c);
    {
        // The limit holds only inside this block, so the later reads and the listing run without
        // it.
        rectest::FileSizeLimit limit(32 * 1024);  // the disk is full part-way through the file
        EXPECT_EQ(SaveStoredConfig(*c, 5, "new", Data()), 0);
    }
    // The failed save leaves the old file byte for byte, its "old" comment still listed.
    EXPECT_EQ(vt_test::ReadBytes(path), original);
    EXPECT_EQ(ListStoredConfigs(*c, Data())[4], "old");
    int files = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        ++files;
    // Exactly one entry in the site folder means the save left nothing beside the old file.
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

TEST_F(StoredConfigTest, AStoredConfigurationReachedThroughALinkIsSavedWhereTheLinkPoints) {
    auto c = Make(12);
    const std::filesystem::path link = PathOf(*c, 3);
    std::filesystem::create_directories(link.parent_path());
    // The file itself lies in an archive folder outside the data folder.
    const std::string elsewhere = dir_ / "archive-data";
    // A first save under another data root makes a real file, which is then moved into an archive
    // folder and linked from the data root's path.
    ASSERT_EQ(SaveStoredConfig(*c, 3, "first", elsewhere.c_str()), 1);
    const std::filesystem::path real = dir_.Sub("archive") / "ALRM0003.dat";
    std::filesystem::rename(StoredConfigPath(*c, 3, elsewhere.c_str()), real);
    std::filesystem::create_symlink(real, link);

    Fill(*c);
    ASSERT_EQ(SaveStoredConfig(*c, 3, "second", Data()), 1);
    // Saving must keep the link as it was and write the new content to the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), real);
    EXPECT_EQ(ListStoredConfigs(*c, Data())[2], "second");
    auto loaded = Make(12);
    // Loading through the link gives the second save's fields, such as Fill's short comment.
    ASSERT_EQ(LoadStoredConfig(*loaded, 3, Data()), 1);
    EXPECT_STREQ(loaded->GetShortComment(), "short one");
}

}  // namespace
