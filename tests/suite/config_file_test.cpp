/*
 * Checks SuiteConfigRecord, a fixed-size byte record addressed both by numbered groups and by
 * named fields (ConfigField, an offset and a size). It also checks SetConfigDefaults, which builds
 * defaults from the working folder, a locale code and the current time, and ReadSuiteConfigFile,
 * which lays a tagged file's kind 64 records over the record with the tag as group number. Each
 * read here runs over freshly set defaults, so every expected value is a default except where a
 * record of the file lands. A read answers 1 when the file loads and 0 when it is refused. A
 * refused file leaves the record as it was.
 */
#include "suite/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "platform/le_bytes.h"
#include "suite/record_fixtures.h"

namespace {

using rectest::Bytes;
using rectest::TaggedImage;

constexpr int kLocaleCode = 4;  // stands for the user's locale in these tests
// A fixed clock: the defaults write it into group 111 at position 374, where the tests compare it.
constexpr std::int32_t kNow = 1'700'000'000;

// Every defaults set in these tests shares kLocaleCode and kNow. Only the working folder varies,
// and texts such as the data folder are composed from it.
ConfigDefaultsContext Context(const std::string& working = "/suite") {
    return {working, kLocaleCode, kNow};
}

std::unique_ptr<SuiteConfigRecord> Defaults(const std::string& working = "/suite") {
    auto r = std::make_unique<SuiteConfigRecord>();
    SetConfigDefaults(*r, Context(working));
    return r;
}

Bytes Filled(std::size_t n, std::uint8_t value) {
    return Bytes(n, value);
}

// Copies text into a zero-filled buffer of size bytes, cut at size. A text as long as the buffer
// or longer gets no terminator, so a 13-character text with size 10 keeps only its first 10
// characters.
Bytes TextData(std::string_view text, std::size_t size) {
    Bytes b(size, 0);
    std::memcpy(b.data(), text.data(), std::min(text.size(), size));
    return b;
}

// The offsets where two records differ.
std::vector<std::size_t> Differences(const SuiteConfigRecord& a, const SuiteConfigRecord& b) {
    // Compares every byte of the two records; an empty list means the records are equal.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < SuiteConfigRecord::kSize; ++i)
        if (a.bytes[i] != b.bytes[i]) out.push_back(i);
    return out;
}

bool Within(std::size_t offset, ConfigField f) {
    // Half-open: for a field at offset 10 of size 4, offsets 10 to 13 are within and 14 is not.
    return offset >= f.offset && offset < f.offset + f.size;
}

// Checks single bytes at field offset plus at, 32-bit numbers through I32 and texts through Text.
// A port choice's two bytes are a port and its baud. InGroup(group, position, size) names a field
// by its place in a group. Group 105's last row value sits at 31 * 376 + 356 = 12012, the last of
// 32 rows of 376 bytes. Group 20's last value sits at 47 * 4 = 188, the 48th of its four-byte
// numbers.
TEST(ConfigDefaults, EveryReadFieldGetsItsDefault) {
    auto r = Defaults("/home/u/suite");
    using R = SuiteConfigRecord;
    struct Byte {
        const char* name;
        ConfigField field;
        std::size_t at;
        int want;
    } bytes[] = {
        {"date format", R::dateFormat, 0, kLocaleCode},
        {"port A", R::portChoiceA, 0, 0},
        {"port A baud", R::portChoiceA, 1, 4},
        {"port B", R::portChoiceB, 0, 1},
        {"port B baud", R::portChoiceB, 1, 0},
        {"port C", R::portChoiceC, 0, 2},
        {"port C baud", R::portChoiceC, 1, 3},
        {"port G", R::portChoiceG, 0, 7},
        {"port G baud", R::portChoiceG, 1, 4},
        {"port I", R::portChoiceI, 0, 1},
        {"port I baud", R::portChoiceI, 1, 2},
        {"legacy A baud", R::portChoiceLegacyA, 1, 4},
        {"default type", R::defaultLoggerType, 0, 56},
        {"spelling", R::siteIdSpelling, 0, 2},
        {"digits", R::numberDigitsCompared, 0, 9},
        {"letter 1", R::newLoggerLetters, 0, 'A'},
        {"letter 2", R::newLoggerLetters, 1, 'W'},
        {"help pane", R::helpPaneShown, 0, 1},
        {"type list first", R::loggerTypeList, 0, 1},
        {"type list last", R::loggerTypeList, 103, 1},
        {"group 132", InGroup(132, 0, 1), 0, 128},
        {"group 102 byte 3", InGroup(102, 3, 1), 0, 2},
        {"group 102 byte 16", InGroup(102, 16, 1), 0, 9},
    };
    for (const Byte& b : bytes) EXPECT_EQ(r->bytes[b.field.offset + b.at], b.want) << b.name;

    struct Int {
        const char* name;
        ConfigField field;
        std::int32_t want;
    } ints[] = {
        {"carrier wait", R::carrierWaitSeconds, 45},
        {"pad call", R::padCallSeconds, 45},
        {"wait step", R::waitStepSeconds, 120},
        {"carrier kind 17", R::carrierWaitSecondsKind17, 90},
        {"pager carrier", R::pagerCarrierWaitSeconds, 45},
        {"pager wait", R::pagerWaitSeconds, 120},
        {"group 102 at 8", InGroup(102, 8, 4), -3600},
        {"group 105 last row", InGroup(105, 31 * 376 + 356, 4), 21},
        {"group 20 last", InGroup(20, 47 * 4, 4), 21600},
        {"group 111 now", InGroup(111, 374, 4), kNow},
        {"group 109 first", InGroup(109, 0, 4), 110},
    };
    for (const Int& i : ints) EXPECT_EQ(r->I32(i.field), i.want) << i.name;
    EXPECT_EQ(r->F32(InGroup(0, 140, 4)), 1.0f);

    // Folder texts are composed from the working folder given to Defaults: with /home/u/suite the
    // data folder reads /home/u/suite/DATA, and the maps folder sits under the data folder. Modem
    // rows hold their init text from byte 1, at most 39 bytes.
    struct Text {
        const char* name;
        ConfigField field;
        const char* want;
    } texts[] = {
        {"data folder", R::dataFolder, "/home/u/suite/DATA"},
        {"second data folder", R::secondDataFolder, "/home/u/suite/DATA2"},
        {"time zone", R::timeZone, "GMT"},
        {"units folder", R::unitsFolder, "/home/u/suite"},
        {"maps folder", R::mapsFolder, "/home/u/suite/DATA/Maps"},
        {"modem 0", R::modems.At(0, 1, 39), "S2=43S12=25M0"},
        {"modem 31", R::modems.At(31, 1, 39), "S2=43S12=25M0"},
        {"pager init 31", R::pagerInitStrings.Row(31), "S2=43S12=25M0"},
        {"export 0", R::exports.At(0, 0, 129), "/home/u/suite/DATA/ASCII"},
        {"export 28", R::exports.At(28, 0, 129), "/home/u/suite/DATA/DailySummary"},
        {"export 35", R::exports.At(35, 0, 129), "/home/u/suite/DATA/ASCIIALL5"},
        {"server 31", R::servers.At(31, 0, 303), kSuiteServiceUrl},
        {"group 39", InGroup(39, 1, 129), "/home/u/suite/DATA/FUNCTION"},
        {"group 96", InGroup(96, 0, 129), "/home/u/suite/DATA/YJE"},
        {"group 63", InGroup(63, 639, 62), "Personal Folders/Inbox"},
        {"logon path", R::logonPath, ""},
        {"program folder 5", R::programFolders.Row(5), ""},
    };
    for (const Text& t : texts) EXPECT_EQ(r->Text(t.field), t.want) << t.name;
}

// Every byte is 0xAB before the defaults, so a byte still reading 0xAB is one SetConfigDefaults
// leaves alone. A text default writes its characters and one terminator and nothing behind it. GMT
// fills three bytes plus a NUL at offset 3. /s/DATA fills seven plus a NUL at 7, so offset 8 keeps
// 0xAB. An empty logon path writes only its NUL.
TEST(ConfigDefaults, BytesNoDefaultNamesKeepThePreviousLoadsValues) {
    auto r = std::make_unique<SuiteConfigRecord>();
    r->bytes.fill(0xAB);
    SetConfigDefaults(*r, Context("/s"));
    EXPECT_EQ(r->U8(SuiteConfigRecord::farsiDates), 0xAB);
    EXPECT_EQ(r->bytes[InGroup(0, 136, 1).offset], 0xAB);
    EXPECT_EQ(r->bytes[SuiteConfigRecord::dstTable.At(3, 27, 1).offset], 0xAB);
    EXPECT_EQ(r->bytes[SuiteConfigRecord::timeZone.offset + 3], 0);       // "GMT" and its NUL
    EXPECT_EQ(r->bytes[SuiteConfigRecord::dataFolder.offset + 8], 0xAB);  // behind "/s/DATA\0"
    EXPECT_EQ(r->bytes[SuiteConfigRecord::logonPath.offset], 0);
    EXPECT_EQ(r->bytes[SuiteConfigRecord::logonPath.offset + 1], 0xAB);
    // Export rows are zero behind their folder text; the connection flags are zeroed.
    EXPECT_EQ(r->bytes[SuiteConfigRecord::exports.At(7, 200, 1).offset], 0);
    EXPECT_EQ(r->bytes[SuiteConfigRecord::connectionFlags.At(31, 2, 1).offset], 0);
    // Byte 420 of a server row lies 117 bytes past its 303-byte text and is still zero, so server
    // rows are cleared whole.
    EXPECT_EQ(r->bytes[SuiteConfigRecord::servers.At(9, 303 + 117, 1).offset], 0);
}

// A working folder of 300 characters makes every folder composed from it too long for its 129-byte
// field. Those defaults are refused and the values already in the record stay. The units folder,
// which holds the working folder alone, takes it.
TEST(ConfigDefaults, AFolderThatDoesNotFitIsRefusedAndTheOldValueKept) {
    const std::string longFolder = "/" + std::string(299, 'w');
    auto r = std::make_unique<SuiteConfigRecord>();
    r->SetText(SuiteConfigRecord::dataFolder, "/old/DATA");
    r->SetText(SuiteConfigRecord::exports.At(3, 0, 129), "/old/DATA/SUMMARY");
    SetConfigDefaults(*r, Context(longFolder));
    EXPECT_EQ(r->Text(SuiteConfigRecord::dataFolder), "/old/DATA");
    EXPECT_EQ(r->Text(SuiteConfigRecord::exports.At(3, 0, 129)), "/old/DATA/SUMMARY");
    // The second data folder is the kept data folder with 2 behind it, not a text composed from
    // the long working folder.
    EXPECT_EQ(r->Text(SuiteConfigRecord::secondDataFolder), "/old/DATA2");
    EXPECT_EQ(r->Text(SuiteConfigRecord::unitsFolder), longFolder);  // 756 bytes hold it

    // 128 characters fit the 129-byte field; 129 do not.
    EXPECT_TRUE(SetComposedFolder(*r, SuiteConfigRecord::dataFolder, std::string(122, 'a'), "DATAX"));
    EXPECT_EQ(r->Text(SuiteConfigRecord::dataFolder).size(), 128u);
    // 123 + 1 + 5 = 129 characters would need 130 bytes, so the call answers false and the
    // 128-character text stays.
    EXPECT_FALSE(SetComposedFolder(*r, SuiteConfigRecord::dataFolder, std::string(123, 'b'), "DATAX"));
    EXPECT_EQ(r->Text(SuiteConfigRecord::dataFolder), std::string(122, 'a') + "/DATAX");
}

class ConfigFileRead : public ::testing::Test {
protected:
    // Every test file goes to the same name, so each Write replaces the one before.
    std::string Write(const Bytes& bytes) {
        std::string path = folder_ / "corvane.cfg";
        vt_test::WriteFile(path, bytes);
        return path;
    }
    // Reads a file over fresh defaults: the loaded flag and the record.
    int Read(const Bytes& bytes, SuiteConfigRecord& r) {
        // Defaults go in first so that whatever the file leaves unset compares equal to defaults_.
        SetConfigDefaults(r, Context());
        return ReadSuiteConfigFile(r, Write(bytes), 1);
    }

    vt_test::ScratchFolder folder_;
    // The record every read is compared with, built from the same Context that Read uses.
    std::unique_ptr<SuiteConfigRecord> defaults_ = Defaults();
    std::unique_ptr<SuiteConfigRecord> r_ = std::make_unique<SuiteConfigRecord>();
};

TEST_F(ConfigFileRead, AFileThatCannotBeReadLeavesTheDefaults) {
    Bytes good = TaggedImage().Record(64, 0, Filled(150, 'x')).Finish();
    Bytes badSum = good;
    // Flipping one bit of byte 40 changes the byte sum, so only the checksum fails.
    badSum[40] ^= 1;
    // A stored length beyond the file's end (with its checksum right): the file was cut short.
    // (Bytes behind the stored length are a write cut short, which readers leave aside.)
    Bytes badLength = TaggedImage().Record(64, 0, Filled(150, 'x')).Finish();
    // The 32-bit length stored at offset 8 is set one past the file's size.
    rectest::Set32(badLength, 8, static_cast<std::uint32_t>(badLength.size() + 1));
    // The checksum at offset 0 is the plain wrapping sum of every byte from offset 4 on.
    // Recomputed after the length change, it holds, so the length alone refuses the file.
    std::uint32_t sum = 0;
    for (std::size_t i = 4; i < badLength.size(); ++i) sum += badLength[i];
    rectest::Set32(badLength, 0, sum);
    // Length and checksum hold, but the last record runs past the end: the reader gives up
    // after it has met the records before it.
    Bytes cutRecord = TaggedImage()
                          .Record(64, 0, Filled(150, 'x'))
                          .Record(64, 19, {60})
                          .Head(64, 33, 40)
                          .Data({1})
                          .Finish();
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"four bytes", {1, 2, 3, 4}},
        {"bad checksum", badSum},
        {"stored length differs", badLength},
        {"last record cut short", cutRecord},
    };
    // In the cut-short case the tag 0 and tag 19 records before the bad one were met, yet the
    // record still equals the defaults afterwards. A refused file changes nothing, not even what
    // was read before the failure.
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.bytes, *r_), 0) << c.name;
        EXPECT_TRUE(Differences(*r_, *defaults_).empty()) << c.name;
    }
    SetConfigDefaults(*r_, Context());
    // A file that does not exist is refused the same way.
    EXPECT_EQ(ReadSuiteConfigFile(*r_, folder_ / "missing.cfg", 1), 0);
    EXPECT_TRUE(Differences(*r_, *defaults_).empty());
}

TEST_F(ConfigFileRead, OnlyTagZeroChangesOnlyGroupZeroAndTheDateCodeIsTheLocales) {
    // A 150-byte group 0: 5 at byte 0, the data folder text from byte 1, and the units at byte
    // 144.
    Bytes g0 = TextData(std::string("\x05") + "/mnt/data", 150);
    g0[144] = 2;  // units
    ASSERT_EQ(Read(TaggedImage().Record(64, 0, g0).Finish(), *r_), 1);
    EXPECT_EQ(r_->Text(SuiteConfigRecord::dataFolder), "/mnt/data");
    EXPECT_EQ(r_->U8(SuiteConfigRecord::units), 2);
    EXPECT_EQ(r_->U8(SuiteConfigRecord::dateFormat), 1) << "the locale's code replaces the file's";
    // Only group 0 changes, and the maps folder that follows the data folder.
    for (std::size_t at : Differences(*r_, *defaults_))
        EXPECT_TRUE(Within(at, InGroup(0, 0, 150)) || Within(at, SuiteConfigRecord::mapsFolder))
            << "byte " << at;
    EXPECT_EQ(r_->Text(SuiteConfigRecord::mapsFolder), "/mnt/data/Maps");
    // The port choices lie outside group 0 and keep their defaults: port A's baud 4, port B 1 and
    // port C 2.
    EXPECT_EQ(r_->Span(SuiteConfigRecord::portChoiceA)[1], 4);
    EXPECT_EQ(r_->Span(SuiteConfigRecord::portChoiceB)[0], 1);
    EXPECT_EQ(r_->Span(SuiteConfigRecord::portChoiceC)[0], 2);
    // Folders below the data folder keep their defaults; the maps folder follows the new one.
    EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(0, 0, 129)), "/suite/DATA/ASCII");
}

TEST_F(ConfigFileRead, ShortRecordsFillTheGroupsFirstBytesAndLongOnesAreSkipped) {
    // Tag 0's record is 10 bytes, so only the group's first 10 bytes change. Byte 0 takes 2, and
    // bytes 1 to 9 take /abcdefgh. Those nine characters overwrite the first nine of the default
    // /suite/DATA, whose TA and terminator stay, giving /abcdefghTA.
    Bytes g0 = TextData(std::string("\x02") + "/abcdefghijk", 10);
    Bytes file = TaggedImage()
                     .Record(64, 0, g0)
                     .Record(64, 53, {9, 9, 9})  // longer than its group: ignored
                     .Record(64, 19, {60})
                     .Record(64, 19, {61})    // a later record of the same tag: ignored
                     .Record(64, 99, {1, 2})  // another kind's tags are not read
                     .Record(65, 33, {7})
                     .Finish();
    ASSERT_EQ(Read(file, *r_), 1);
    EXPECT_EQ(r_->Text(SuiteConfigRecord::dataFolder), "/abcdefghTA");  // 9 bytes over "/suite/DATA"
    EXPECT_EQ(r_->Span(SuiteConfigRecord::portChoiceB)[0], 1);
    // The first tag 19 record sets the default logger type to 60; the later one with 61 is left
    // aside.
    EXPECT_EQ(r_->U8(SuiteConfigRecord::defaultLoggerType), 60);
    EXPECT_EQ(r_->U8(SuiteConfigRecord::composeDataFolder), 1);
    // The spelling keeps its default 2 even though the kind 65 record with tag 33 carries 7.
    EXPECT_EQ(r_->U8(SuiteConfigRecord::siteIdSpelling), 2);
}

TEST_F(ConfigFileRead, MissingPortChoicesTakeTheLegacyChoices) {
    // Tags 1, 2 and 46 are legacy choices for ports A, B and C, and tag 52 is the newer choice for
    // port A. Legacy values stand only where the newer tag is absent. With tag 52 present, port A
    // takes {3, 3} and tag 1's {5, 6} is dropped. With neither present, the defaults {0, 4}, 1 and
    // 2 remain.
    struct Case {
        const char* name;
        Bytes file;
        std::uint8_t wantA0, wantA1, wantB0, wantC0;
    } cases[] = {
        {"legacy only",
         TaggedImage().Record(64, 1, {5, 6}).Record(64, 2, {7, 8}).Record(64, 46, {9, 1}).Finish(), 5, 6, 7,
         9},
        {"new tags win", TaggedImage().Record(64, 1, {5, 6}).Record(64, 52, {3, 3}).Finish(), 3, 3, 1, 2},
        {"neither", TaggedImage().Record(64, 19, {1}).Finish(), 0, 4, 1, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Read(c.file, *r_), 1) << c.name;
        EXPECT_EQ(r_->Span(SuiteConfigRecord::portChoiceA)[0], c.wantA0) << c.name;
        EXPECT_EQ(r_->Span(SuiteConfigRecord::portChoiceA)[1], c.wantA1) << c.name;
        EXPECT_EQ(r_->Span(SuiteConfigRecord::portChoiceB)[0], c.wantB0) << c.name;
        EXPECT_EQ(r_->Span(SuiteConfigRecord::portChoiceC)[0], c.wantC0) << c.name;
    }
}

TEST_F(ConfigFileRead, TheOldFourPortLayoutFillsModemRowsAndNormalisesThem) {
    // Modem rows are 42 bytes: init text in bytes 1 to 39, then bytes 40 and 41.
    Bytes modem0(42, 0);
    std::memcpy(modem0.data() + 1, "ATZ", 3);
    modem0[39] = 'Q';  // a text without its terminator
    modem0[40] = 5;
    modem0[41] = 2;
    Bytes modem1(42, 0);
    modem1[41] = 1;
    Bytes file = TaggedImage().Record(64, 7, modem0).Record(64, 8, modem1).Record(64, 4, {1, 0, 21}).Finish();
    // Modem rows 2 and 3 hold the defaults; row 3 is spoiled beforehand to show the normalising.
    SetConfigDefaults(*r_, Context());
    r_->Span(SuiteConfigRecord::modems.Row(3))[40] = 9;
    r_->Span(SuiteConfigRecord::modems.Row(3))[41] = 7;
    r_->Span(SuiteConfigRecord::modems.Row(4))[41] = 7;
    // Tags 7 and 8 fill modem rows 0 and 1, and tag 4's third byte lands at byte 2 of
    // connection-flags row 1.
    ASSERT_EQ(ReadSuiteConfigFile(*r_, Write(file), 1), 1);

    auto row = [&](int i) { return r_->Span(SuiteConfigRecord::modems.Row(i)); };
    EXPECT_EQ(r_->Text(SuiteConfigRecord::modems.At(0, 1, 39)), std::string("ATZ"));
    // Normalising makes byte 39 a terminator, which drops the Q. It turns byte 40's 5 into 1 and
    // byte 41's 2 into 0. Row 1's 1 at byte 41 is kept, and row 3's spoiled 9 and 7 become 1 and
    // 0.
    EXPECT_EQ(row(0)[39], 0);
    EXPECT_EQ(row(0)[40], 1);
    EXPECT_EQ(row(0)[41], 0);
    EXPECT_EQ(row(1)[41], 1);
    EXPECT_EQ(r_->Text(SuiteConfigRecord::modems.At(2, 1, 39)), "S2=43S12=25M0");
    EXPECT_EQ(row(3)[40], 1);
    EXPECT_EQ(row(3)[41], 0);
    EXPECT_EQ(row(4)[41], 7) << "only the four old rows are normalised";
    EXPECT_EQ(r_->Span(SuiteConfigRecord::connectionFlags.Row(1))[2], 21);

    // With a new-layout tag present the old tags are not read.
    Bytes newer = TaggedImage().Record(64, 7, modem0).Record(64, 37, Bytes(96, 0)).Finish();
    ASSERT_EQ(Read(newer, *r_), 1);
    // Tag 37, 96 zero bytes, marks the newer layout, so tag 7 is passed over and row 0 keeps the
    // default init string.
    EXPECT_EQ(r_->Text(SuiteConfigRecord::modems.At(0, 1, 39)), "S2=43S12=25M0");
}

TEST_F(ConfigFileRead, ExportRowsTakeTheLaterOfLegacyAndFullRecordAndCopiesForMissingTags) {
    // A full export row is 334 bytes, and a legacy record carries only its first 129, the folder
    // text. Byte 333 shows whether the rest of a row came from a full record.
    Bytes full = TextData("/full/row0", 334);
    full[333] = 0x5A;
    Bytes legacy = TextData("/legacy/row0", 129);

    // Legacy tag 11 comes before full tag 69 for row 0, so the later full record wins.
    ASSERT_EQ(Read(TaggedImage().Record(64, 11, legacy).Record(64, 69, full).Finish(), *r_), 1);
    EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(0, 0, 129)), "/full/row0");
    // Tag 82 is missing: row 1 is a copy of row 0.
    EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(1, 0, 129)), "/full/row0");
    EXPECT_EQ(r_->Span(SuiteConfigRecord::exports.Row(1))[333], 0x5A);

    // In the other order, the legacy text read last replaces the folder text but leaves bytes 129
    // to 333 as the full record set them.
    ASSERT_EQ(Read(TaggedImage().Record(64, 69, full).Record(64, 11, legacy).Finish(), *r_), 1);
    EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(0, 0, 129)), "/legacy/row0");
    EXPECT_EQ(r_->Span(SuiteConfigRecord::exports.Row(0))[333], 0x5A) << "legacy fills only the folder text";

    // Each missing tag makes its row a copy of another. Tag 86's row 15 copies row 2, the same
    // source as tag 83's row 3.
    struct Copy {
        std::uint8_t tag;
        int row, from;
    } copies[] = {{82, 1, 0}, {83, 3, 2}, {84, 8, 5}, {85, 10, 9}, {86, 15, 2}};
    const std::uint8_t sourceTags[] = {69, 70, 72, 77};  // rows 0, 2, 5, 9
    TaggedImage image;
    for (std::uint8_t tag : sourceTags) image.Record(64, tag, TextData("/src" + std::to_string(tag), 334));
    // Tag 85 is present, so row 10 keeps its own text rather than copying row 9.
    image.Record(64, 85, TextData("/own85", 334));
    ASSERT_EQ(Read(image.Finish(), *r_), 1);
    for (const Copy& c : copies) {
        // The expected copy is read from the source row as loaded, so it holds whatever that row
        // ended with.
        std::string_view want = c.tag == 85 ? std::string_view("/own85")
                                            : r_->Text(SuiteConfigRecord::exports.At(c.from, 0, 129));
        EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(c.row, 0, 129)), want) << int(c.tag);
    }
    // Row 15 copies row 2, which tag 70 filled.
    EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(15, 0, 129)), "/src70");
}

TEST_F(ConfigFileRead, MissingGroups109And111AreDerived) {
    Bytes g63(701, 0);
    g63[452] = 42;
    g63[454] = 17;
    // The length-1 constructor keeps the leading zero byte. From the bare literal the NUL would
    // end the text at once, and the group would start with the slash.
    Bytes g0 = TextData(std::string("\x00", 1) + "/other", 150);
    ASSERT_EQ(Read(TaggedImage().Record(64, 63, g63).Record(64, 0, g0).Finish(), *r_), 1);
    // Without groups 109 and 111, group 109's first two numbers come from bytes 452 and 454 of
    // group 63. The maps folder becomes the data folder with /Maps behind it.
    EXPECT_EQ(r_->I32(InGroup(109, 0, 4)), 42);
    EXPECT_EQ(r_->I32(InGroup(109, 4, 4)), 17);
    EXPECT_EQ(r_->Text(SuiteConfigRecord::mapsFolder), "/other/Maps");

    // With both groups in the file, their own values stand: 3 at group 109's start, and the maps
    // folder takes the text group 111 carries.
    Bytes g109(72, 0);
    g109[0] = 3;
    Bytes g111 = TextData("/maps", 476);
    ASSERT_EQ(
        Read(TaggedImage().Record(64, 63, g63).Record(64, 109, g109).Record(64, 111, g111).Finish(), *r_), 1);
    EXPECT_EQ(r_->I32(InGroup(109, 0, 4)), 3);
    EXPECT_EQ(r_->Text(SuiteConfigRecord::mapsFolder), "/maps");
}

TEST(ConfigDefaults, GroupsThisProgramDoesNotReadKeepTheSuitesDefaults) {
    // The numbers of groups that only the suite's configuration library reads: {group,
    // position, width in bytes (0 for a float32), value, count, stride}.
    struct Number {
        int group;
        std::size_t position;
        int width;
        double value;
        int count = 1;
        std::size_t stride = 0;
    };
    const Number numbers[] = {
        {0, 134, 2, 163},         {0, 140, 0, 1.0},      {0, 146, 2, 31},      {0, 148, 1, 3},
        {20, 0, 4, 21600, 48, 4}, {21, 0, 1, 1},         {26, 2, 4, 21600},    {26, 6, 4, 64800},
        {26, 10, 1, 3},           {26, 12, 4, 180},      {26, 16, 4, 60},      {35, 2, 4, 10800},
        {35, 6, 4, 43200},        {34, 17, 1, 1, 4, 1},  {50, 0, 1, 1},        {55, 2, 4, 300},
        {55, 6, 4, 300},          {59, 2, 1, 1, 100, 1}, {62, 0, 2, 1},        {63, 452, 1, 110},
        {63, 454, 1, 25},         {63, 635, 1, 1},       {68, 4722, 4, 21600}, {68, 4726, 4, 86400},
        {68, 4740, 4, 7},         {68, 4746, 4, 7},      {68, 4750, 4, 3600},  {99, 456, 1, 1, 3, 1},
        {99, 492, 4, 21},         {102, 1, 1, 0},        {102, 2, 1, 0},       {102, 3, 1, 2},
        {102, 4, 1, 20},          {102, 5, 1, 3},        {102, 6, 1, 6},       {102, 7, 1, 0},
        {102, 8, 4, -3600},       {102, 12, 1, 0},       {102, 13, 1, 0},      {102, 14, 1, 1},
        {102, 15, 1, 20},         {102, 16, 1, 9},       {102, 17, 1, 6},      {105, 356, 4, 21, 32, 376},
        {109, 0, 4, 110},         {109, 4, 4, 25},       {111, 360, 2, 2},     {111, 368, 2, 7},
        {111, 370, 4, 7},         {111, 374, 4, kNow},   {111, 378, 2, 2},     {132, 0, 1, 128},
    };
    // Over a record whose every byte held 0xAB, so that a default not set shows.
    auto r = std::make_unique<SuiteConfigRecord>();
    r->bytes.fill(0xAB);
    SetConfigDefaults(*r, Context());
    for (const Number& n : numbers) {
        // The const overload of Group, reached through std::as_const, gives a read-only span of
        // the group's bytes.
        const std::span<const std::uint8_t> group = std::as_const(*r).Group(n.group);
        for (int i = 0; i < n.count; ++i) {
            const std::size_t at = n.position + static_cast<std::size_t>(i) * n.stride;
            SCOPED_TRACE("group " + std::to_string(n.group) + " position " + std::to_string(at));
            // Width 0 reads a float32, 1 a byte, 2 a 16-bit number and anything else a 32-bit
            // number. The expected value is cast to the width read, so -3600 compares as a signed
            // 32-bit number.
            switch (n.width) {
                case 0: EXPECT_EQ(vt::le::F32(group, at), static_cast<float>(n.value)); break;
                case 1: EXPECT_EQ(group[at], static_cast<std::uint8_t>(n.value)); break;
                case 2: EXPECT_EQ(vt::le::I16(group, at), static_cast<std::int16_t>(n.value)); break;
                default: EXPECT_EQ(vt::le::I32(group, at), static_cast<std::int32_t>(n.value)); break;
            }
        }
    }
}

// Rows of the export block in the order the file's tags fill them, and the legacy tags that
// fill a row's folder text only.
constexpr std::uint8_t kExportTagOfRow[36] = {
    69, 82, 70, 83,  71,  72,  74,  73,  84,  77,  85,  88,  89,  78,  79,  86,  80,  87,
    75, 76, 92, 100, 101, 106, 113, 115, 116, 117, 118, 120, 121, 122, 123, 125, 128, 131,
};
// Legacy tags paired with the export row whose folder text each fills. The rows do not follow tag
// order: tags 15 and 16 fill rows 7 and 6.
constexpr std::pair<std::uint8_t, int> kLegacyTagRows[] = {
    {11, 0}, {12, 2},  {13, 4},  {14, 5},  {16, 6},  {15, 7},
    {41, 9}, {45, 13}, {48, 14}, {60, 16}, {24, 18}, {25, 19},
};

// A text distinct for every row, so a row filled from the wrong tag shows at once.
std::string RowText(int row) {
    return "/row" + std::to_string(row);
}

// With all 36 row tags present no row is a copy, and row n must read /row followed by n. This ties
// every entry of kExportTagOfRow to its row.
TEST_F(ConfigFileRead, EachExportTagFillsItsOwnRow) {
    TaggedImage image;
    for (int row = 0; row < 36; ++row) image.Record(64, kExportTagOfRow[row], TextData(RowText(row), 334));
    ASSERT_EQ(Read(image.Finish(), *r_), 1);
    for (int row = 0; row < 36; ++row)
        EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(row, 0, 129)), RowText(row)) << "row " << row;
}

TEST_F(ConfigFileRead, EachLegacyTagFillsTheFolderOfItsRow) {
    // Every full row is present, so that no row is a copy of another.
    TaggedImage image;
    for (int row = 0; row < 36; ++row) image.Record(64, kExportTagOfRow[row], TextData(RowText(row), 334));
    // The legacy records follow all the full rows in the file. Since the later record wins, each
    // legacy text replaces the folder text of its row, and rows no legacy tag names keep their
    // /row text.
    for (const auto& [tag, row] : kLegacyTagRows)
        image.Record(64, tag, TextData("/legacy" + std::to_string(tag), 129));
    ASSERT_EQ(Read(image.Finish(), *r_), 1);
    for (int row = 0; row < 36; ++row) {
        std::string want = RowText(row);
        for (const auto& [tag, legacyRow] : kLegacyTagRows)
            if (legacyRow == row) want = "/legacy" + std::to_string(tag);
        EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(row, 0, 129)), want) << "row " << row;
    }
}

TEST_F(ConfigFileRead, AMissingExportTagTakesACopyOfItsRowAndNoOther) {
    struct Copy {
        std::uint8_t tag;
        int row;
        int from;
    };
    const Copy copies[] = {{82, 1, 0}, {83, 3, 2}, {84, 8, 5}, {85, 10, 9}, {86, 15, 2}};
    // One case per tag that may be missing. The file carries the other 35 rows, and only the
    // missing tag's row reads as its source row; for tag 86, row 15 reads /row2.
    for (const Copy& c : copies) {
        SCOPED_TRACE("tag " + std::to_string(c.tag));
        // Every row but the missing tag's holds a text of its own.
        TaggedImage image;
        for (int row = 0; row < 36; ++row)
            if (kExportTagOfRow[row] != c.tag)
                image.Record(64, kExportTagOfRow[row], TextData(RowText(row), 334));
        ASSERT_EQ(Read(image.Finish(), *r_), 1);
        for (int row = 0; row < 36; ++row)
            EXPECT_EQ(r_->Text(SuiteConfigRecord::exports.At(row, 0, 129)),
                      RowText(row == c.row ? c.from : row))
                << "row " << row;
    }
}

TEST(ConfigRecord, GroupsTileTheRecordAndTextsStayInsideTheirFields) {
    SuiteConfigRecord r;
    // The group the file reader fills is the one the fields read: bytes put at a position of a
    // group's span come out of the field at that position.
    vt::le::PutI32(r.Group(51), 2584, 987654);
    EXPECT_EQ(r.I32(SuiteConfigRecord::pagerWaitSeconds), 987654);
    // loggerTypeList reaches into group 127: byte 49 of that group is the list's byte 103, its
    // last.
    r.Group(127)[49] = 0x33;
    EXPECT_EQ(r.Span(SuiteConfigRecord::loggerTypeList)[103], 0x33);
    // Export row 35 starts 35 row sizes into the export rows group.
    r.Group(kExportRowsGroup)[35 * ExportDefinition::kSize] = 'E';
    EXPECT_EQ(r.Span(SuiteConfigRecord::exports.Row(35))[0], 'E');
    // Group 132 is one byte long and ends one byte short of the record's end.
    EXPECT_EQ(r.Group(132).size(), 1u);
    EXPECT_EQ(r.Group(132).data() + 2, r.bytes.data() + r.bytes.size()) << "one spare byte at the end";
    // A group number with no group gives an empty span.
    EXPECT_TRUE(r.Group(200).empty());

    r.bytes.fill(0x11);
    // CEST needs four characters and a terminator, so the time zone field refuses it and keeps its
    // 0x11 bytes. UTC, three characters and a terminator, fits.
    EXPECT_FALSE(r.SetText(SuiteConfigRecord::timeZone, "CEST"));
    EXPECT_EQ(r.bytes[SuiteConfigRecord::timeZone.offset], 0x11);
    EXPECT_TRUE(r.SetText(SuiteConfigRecord::timeZone, "UTC"));
    EXPECT_EQ(r.Text(SuiteConfigRecord::timeZone), "UTC");
    // The byte after UTC's terminator is still 0x11: SetText writes nothing past the terminator.
    EXPECT_EQ(r.bytes[SuiteConfigRecord::timeZone.offset + 4], 0x11);
    // A field without a terminator reads to its end only.
    EXPECT_EQ(r.Text(SuiteConfigRecord::newLoggerLetters), "\x11\x11");
}

}  // namespace
