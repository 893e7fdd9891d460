/*
 * Tests the user session's logon path. FindUser reads the password file corvane.pwd from a folder
 * and returns a numeric code, the user's record and any group record of the same name.
 * CheckUserPassword and UnscramblePassword compare a typed password with the stored hash text.
 * LoadRights fills a table of per-module flag rows from the .prf files, and HasRight answers from
 * that table. Records are built in the current layout with the password_file helpers; ToOldLayout
 * makes the earlier layout, which FindUser converts as it reads. Further tests cover the hash text
 * forms, command-line logon arguments, the header's logon flag and the database list.
 */
#include "suite/user_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "record_fixtures.h"
#include "records_test_support.h"
#include "sharedfiles/retry_file.h"

namespace {

using password_file::Record;
using password_file::UserEntry;
using vt_test::ScratchFolder;

// Records hashed at the least count the logon takes: these tests are about finding users,
// their records and rights, not about the cost of the hash.
Record MakeRecord(const UserEntry& entry) {
    // EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros can only be used in
    // functions returning void.
    Record r{};
    EXPECT_TRUE(password_file::MakePasswordRecord(entry, r, password_file::kMinRounds));
    return r;
}

// The same user written in the old layout: name from 1, texts from 52 and 103, stored
// password from 154, user number at 205.
Record ToOldLayout(const Record& current) {
    using namespace password_file;
    // Starts all zero, so every byte not copied below stays zero; only the kind, name, both texts,
    // stored password and user number are carried over.
    Record old{};
    old[kKind] = kKindUser;
    // Exactly kOldNameMax bytes of the current name are copied, so any longer name is cut at that
    // length.
    std::memcpy(old.data() + kOldName, current.data() + kName, kOldNameMax);
    std::memcpy(old.data() + kOldText1, current.data() + kText1, kTextSize);
    std::memcpy(old.data() + kOldText2, current.data() + kText2, kTextSize);
    std::memcpy(old.data() + kOldPassword, current.data() + kPassword, kPasswordSize);
    // Only one byte of the user number is copied, which is enough for the small numbers these
    // tests use.
    old[kOldUserNumber] = current[kUserNumber];
    return old;
}

// Lays out one rights record: the text field first, then the flags from kRightsTextSize on.
// Copying at most 199 text bytes keeps a zero at the end of a 200-byte text. The flags must fit in
// the record after the text, since std::copy does not check.
std::vector<std::uint8_t> RightsRecord(const std::string& text, std::vector<std::uint8_t> flags) {
    std::vector<std::uint8_t> r(CUserSession::kRightsRecordSize, 0);
    std::memcpy(r.data(), text.data(), std::min<std::size_t>(text.size(), 199));
    std::copy(flags.begin(), flags.end(), r.begin() + CUserSession::kRightsTextSize);
    return r;
}

// A logon folder: a password file and two rights files.
//   alice (5): right password "Tulip-42", rights in vantrix.prf and dokmar.prf
//   bob (6): old record layout, password "bob pw", no rights record
//   carol: two records, the second (number 9) counts
//   a group record named alice, and a record of kind 9 that is skipped
class LogonFolder : public ::testing::Test {
protected:
    // The password file is written with header flag 1, the value IsLogonRequired reads at byte 50.
    void SetUp() override {
        const Record alice = MakeRecord({0, "alice", "Alice A.", "Ops", "Tulip-42", 5, 3, 77});
        const Record group = MakeRecord({2, "alice", "group text", "", "", 0, 0, 0});
        const Record bob = ToOldLayout(MakeRecord({0, "bob", "Bob B.", "Field", "bob pw", 6, 0, 0}));
        const Record carol1 = MakeRecord({0, "carol", "first", "", "c1", 7, 0, 0});
        const Record carol2 = MakeRecord({0, "carol", "second", "", "c2", 9, 0, 0});
        // Made as a user record and then retyped to kind 9, so it has a valid hash under a name
        // that exists; FindUser must still return alice's number 5, not this record's 1.
        Record other = MakeRecord({0, "alice", "kind nine", "", "x", 1, 0, 0});
        other[password_file::kKind] = 9;
        // The group and kind-9 records share alice's name, and the kind-9 record sits between
        // carol's two, so the search is tested against all of them.
        const std::vector<Record> records = {alice, group, bob, carol1, other, carol2};
        ASSERT_TRUE(
            password_file::WritePasswordFile(dir_.File("corvane.pwd"), 1, std::span<const Record>(records)));
        // Module 8: download, upload, no save, run; the fifth byte lies beyond the 4 flags taken.
        ASSERT_TRUE(records_test::AddRecord(dir_.File("vantrix.prf"), 82, 5,
                                            RightsRecord("vantrix alice", {1, 1, 0, 1, 1})));
        // Alice's dokmar.prf record sets only position 0, so HasRight(1, 1) stays 0 for her.
        ASSERT_TRUE(
            records_test::AddRecord(dir_.File("dokmar.prf"), 82, 5, RightsRecord("dokmar alice", {1})));
        // Carol's only rights record, filed under 9, the number in her second password record; it
        // sets position 1, giving dokmar1 = 1.
        ASSERT_TRUE(
            records_test::AddRecord(dir_.File("dokmar.prf"), 82, 9, RightsRecord("dokmar carol", {0, 1})));
    }

    // Every test of the fixture gets its own folder, passed to FindUser and LoadRights by its
    // path.
    ScratchFolder dir_{ScratchFolder::kEnter};
};

// One row of LogonTable: findCode is FindUser's return, and run, save and dokmar1 are the expected
// HasRight results after LoadRights.
struct LogonCase {
    const char* legend;
    const char* name;
    const char* typed;
    int findCode;
    bool passwordOk;
    int userNumber;
    std::uint8_t run;      // HasRight(8, 3) after LoadRights
    std::uint8_t save;     // HasRight(8, 2)
    std::uint8_t dokmar1;  // HasRight(1, 1)
};

TEST_F(LogonFolder, LogonTable) {
    const LogonCase cases[] = {
        {"right user and password", "alice", "Tulip-42", 0, true, 5, 1, 0, 0},
        {"wrong password", "alice", "tulip-42", 0, false, 5, 1, 0, 0},
        {"empty password", "alice", "", 0, false, 5, 1, 0, 0},
        {"unknown user", "dave", "Tulip-42", 255, false, -1, 0, 0, 0},
        {"name differs in case", "Alice", "Tulip-42", 255, false, -1, 0, 0, 0},
        {"old layout record, no rights record", "bob", "bob pw", 0, true, 6, 0, 0, 0},
        {"second record of a name counts", "carol", "c2", 0, true, 9, 0, 0, 1},
        {"first record's password no longer counts", "carol", "c1", 0, false, 9, 0, 0, 1},
    };
    for (const LogonCase& c : cases) {
        SCOPED_TRACE(c.legend);
        CUserSession session;
        Record user{};
        Record group{};
        // FindUser does not look at the password, so "wrong password" still finds alice with code
        // 0 and number 5, and her rights still load.
        const int code = session.FindUser(dir_.Path().c_str(), c.name, user, group);
        ASSERT_EQ(code, c.findCode);
        // On a failed search the user record stays all zero, and the check must still refuse:
        // "unknown user" with alice's right password gives false.
        EXPECT_EQ(CheckUserPassword(user, c.typed), c.passwordOk);
        if (code != 0) {
            // A failed search leaves no bytes of any record in the user argument, not even those
            // of the group record named alice.
            EXPECT_TRUE(std::all_of(user.begin(), user.end(), [](std::uint8_t b) { return b == 0; }));
            continue;
        }
        EXPECT_EQ(user[password_file::kUserNumber], c.userNumber);
        // LoadRights returns 1 when any module file has a record for the user: carol has only a
        // dokmar.prf record and gets 1, bob (6) has none and gets 0.
        EXPECT_EQ(session.LoadRights(dir_.Path().c_str(), c.userNumber), c.userNumber == 6 ? 0 : 1);
        EXPECT_EQ(session.HasRight(8, 3), c.run);
        EXPECT_EQ(session.HasRight(8, 2), c.save);
        EXPECT_EQ(session.HasRight(1, 1), c.dokmar1);
        // The fifth flag in alice's vantrix.prf record is 1, yet position 4 reads 0.
        EXPECT_EQ(session.HasRight(8, 4), 0) << "only four flags are taken from vantrix.prf";
    }
}

TEST_F(LogonFolder, FoundRecordCarriesTextsAndGroup) {
    CUserSession session;
    Record user{};
    Record group{};
    ASSERT_EQ(session.FindUser(dir_.Path().c_str(), "alice", user, group), 0);
    EXPECT_EQ(vt::le::Text(user, password_file::kText1, 51), "Alice A.");
    EXPECT_EQ(vt::le::Text(user, password_file::kText2, 51), "Ops");
    EXPECT_EQ(user[password_file::kUserClass], 3);
    EXPECT_EQ(vt::le::I32(user, password_file::kUserValue), 77);
    // The group argument receives the kind-2 record of the same name, with its own texts.
    EXPECT_EQ(group[password_file::kKind], 2);
    EXPECT_EQ(vt::le::Text(group, password_file::kText1, 51), "group text");

    // The old layout's texts and user number move to the current offsets.
    ASSERT_EQ(session.FindUser(dir_.Path().c_str(), "bob", user, group), 0);
    // Bob was stored in the old layout, so these reads check that FindUser converted him into the
    // current offsets before returning.
    EXPECT_EQ(vt::le::Text(user, password_file::kName, 43), "bob");
    EXPECT_EQ(vt::le::Text(user, password_file::kText1, 51), "Bob B.");
    EXPECT_EQ(vt::le::Text(user, password_file::kText2, 51), "Field");
    // No group record carries bob's name, so the group argument is left zeroed and its kind byte
    // reads 0.
    EXPECT_EQ(group[password_file::kKind], 0) << "no group of that name";
}

// Every open fails, reporting kCauseInvalidFile; once passed to SetFileOpener, the session's file
// opens go through it.
class FailingOpener : public IFileOpener {
public:
    std::FILE* OpenStream(const char*, unsigned, int* cause) override {
        *cause = kCauseInvalidFile;
        return nullptr;
    }
};

// Codes: 251 no file, 253 header under 54 bytes, 252 title not matching exactly with its
// terminator, 255 no matching user, 254 a file that exists but cannot be opened.
TEST(FindUserCodes, EachFailureHasItsCode) {
    struct Case {
        const char* legend;
        std::vector<std::uint8_t> header;  // empty: no file
        int code;
    };
    // A valid header is 54 bytes: the 19-character title, its zero at byte 19, and zeros after it.
    std::vector<std::uint8_t> good(54, 0);
    std::memcpy(good.data(), "Wendrix For Windows", 19);
    std::vector<std::uint8_t> wrongTitle = good;
    wrongTitle[0] = 'w';
    std::vector<std::uint8_t> longerTitle = good;
    // With the zero at byte 19 replaced, the title reads as a longer string, which must not pass
    // as a prefix match.
    longerTitle[19] = 'X';
    const Case cases[] = {
        {"no password file", {}, 251},
        {"header of 53 bytes", std::vector<std::uint8_t>(good.begin(), good.end() - 1), 253},
        {"title in other case", wrongTitle, 252},
        {"title without its terminator", longerTitle, 252},
        {"good header, no records", good, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ScratchFolder dir{ScratchFolder::kEnter};
        if (!c.header.empty()) vt_test::WriteFile(dir.File("corvane.pwd"), c.header);
        CUserSession session;
        Record user{};
        Record group{};
        EXPECT_EQ(session.FindUser(dir.Path().c_str(), "alice", user, group), c.code);
    }

    // The file is present, so the search gets past the no-file check and reaches the open that the
    // opener fails.
    ScratchFolder dir{ScratchFolder::kEnter};
    vt_test::WriteFile(dir.File("corvane.pwd"), good);
    FailingOpener opener;
    CUserSession session;
    session.SetFileOpener(&opener);
    Record user{};
    Record group{};
    EXPECT_EQ(session.FindUser(dir.Path().c_str(), "alice", user, group), 254)
        << "a file that cannot be opened";
}

// The file is written as CORVANE.PWD and still found under the lower-case name FindUser looks for.
TEST(FindUserCodes, FileNameIsFoundWhateverItsCase) {
    ScratchFolder dir{ScratchFolder::kEnter};
    const std::vector<Record> records = {MakeRecord({0, "eve", "", "", "pw", 3, 0, 0})};
    ASSERT_TRUE(
        password_file::WritePasswordFile(dir.File("CORVANE.PWD"), 1, std::span<const Record>(records)));
    CUserSession session;
    Record user{};
    Record group{};
    EXPECT_EQ(session.FindUser(dir.Path().c_str(), "eve", user, group), 0);
}

TEST(PasswordFile, WriterStoresNoPlainPassword) {
    ScratchFolder dir{ScratchFolder::kEnter};
    const std::string plain = "Plain-Text-Pass";
    const std::vector<UserEntry> users = {{0, "ann", "", "", plain, 1, 0, 0},
                                          {0, "ben", "", "", plain, 2, 0, 0}};
    const std::string path = dir.File("corvane.pwd");
    ASSERT_TRUE(password_file::WritePasswordFile(path, 0, std::span<const UserEntry>(users)));

    const std::vector<std::uint8_t> bytes = vt_test::ReadBytes(path);
    // A 54-byte header plus one 206-byte record per user: with 2 users, 54 + 412 = 466 bytes.
    ASSERT_EQ(bytes.size(), 54u + 2 * 206u);
    const std::string all(bytes.begin(), bytes.end());
    // Neither the whole password nor its first word appears anywhere in the file.
    EXPECT_EQ(all.find(plain), std::string::npos);
    EXPECT_EQ(all.find("Plain"), std::string::npos);

    // The stored password starts at byte 153 of a record: 54 + 153 = 207 for the first user and 54
    // + 206 + 153 = 413 for the second.
    const std::string_view first = vt::le::Text(bytes, 54 + 153, 51);
    const std::string_view second = vt::le::Text(bytes, 54 + 206 + 153, 51);
    // Given no count, the writer uses 600000 rounds and writes that count into the text.
    EXPECT_EQ(first.substr(0, 11), "$p3$600000$") << "the writer's own count is named";
    EXPECT_EQ(first.size(), 48u);
    // Both users have the same password, so only different salts can make the two texts differ.
    EXPECT_NE(first, second) << "each hash has its own salt";

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file is created readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Bytes 50 to 53 hold the logon flag passed as WritePasswordFile's second argument, here 0.
    EXPECT_EQ(vt::le::I32(bytes, 50), 0);
}

// Each form verifies with the count it names (the earlier form with the writer's old fixed
// count), and every part of a stored hash counts: a changed count, salt or key never matches.
// The fixtures were made with an independent PBKDF2-HMAC-SHA256 over the salt bytes 1 to 12.
TEST(PasswordFile, StoredFormsVerifyWithTheCountTheyName) {
    // The $p2$ form names no count, so ParsePasswordHash reports kRounds for it and the hash is
    // checked with that count.
    const std::string oldForm = "$p2$AQIDBAUGBwgJCgsM$VxA31zT6VK/nAnbZyuKaaLyLOvY1";  // 600,000 rounds
    const std::string newForm = "$p3$1000$AQIDBAUGBwgJCgsM$4VcaRNW3LmcwYXO7AwXb";
    // 999 is below the least count, so the text is refused although its key is right for 999
    // rounds.
    const std::string belowFloor = "$p3$999$AQIDBAUGBwgJCgsM$1Sn9CFseGNXpHp7GG5MH";  // a right hash
    // Returns a copy with one character replaced, so each case leaves its fixture intact.
    const auto changed = [](std::string text, std::size_t at, char c) {
        text[at] = c;
        return text;
    };
    struct Case {
        const char* legend;
        std::string stored;
        const char* typed;
        int rounds;  // what the stored text names; 0 when it is refused as it stands
        bool match;
    };
    // In newForm, character 7 is the last digit of 1000, so its case names 1001: the text parses
    // but no longer matches. Character 12 lies in the salt and 40 in the key.
    const Case cases[] = {
        {"earlier form, right password", oldForm, "Tulip-42", password_file::kRounds, true},
        {"earlier form, one key character changed", changed(oldForm, 40, 'w'), "Tulip-42",
         password_file::kRounds, false},
        {"new form, right password", newForm, "Tulip-42", 1000, true},
        {"new form, password differs in case", newForm, "tulip-42", 1000, false},
        {"new form, count changed", changed(newForm, 7, '1'), "Tulip-42", 1001, false},
        {"new form, one salt character changed", changed(newForm, 12, 'B'), "Tulip-42", 1000, false},
        {"new form, one key character changed", changed(newForm, 40, 'x'), "Tulip-42", 1000, false},
        {"right hash below the least count", belowFloor, "Tulip-42", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::optional<password_file::PasswordHash> parsed = password_file::ParsePasswordHash(c.stored);
        // A refused text reports 0 rounds here, and its verify below must then be false.
        EXPECT_EQ(parsed ? parsed->rounds : 0, c.rounds);
        EXPECT_EQ(UnscramblePassword(c.stored.c_str(), c.typed), c.match);
    }
}

TEST(PasswordFile, WriterNamesTheCountAskedForWithinItsBounds) {
    std::array<char, password_file::kPasswordSize> hash{};
    // The prefix check below shows kMinRounds is 1000.
    ASSERT_TRUE(password_file::MakePasswordHash("pw", hash, password_file::kMinRounds));
    const std::string text(hash.data());
    EXPECT_EQ(text.rfind("$p3$1000$", 0), 0u) << text;
    const auto parsed = password_file::ParsePasswordHash(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->rounds, password_file::kMinRounds);
    EXPECT_TRUE(UnscramblePassword(hash.data(), "pw"));
    // A trailing space makes another password; nothing is trimmed.
    EXPECT_FALSE(UnscramblePassword(hash.data(), "pw "));

    // One below kMinRounds, one above kMaxRounds, zero and a negative count must all make
    // MakePasswordHash fail.
    for (int rounds : {password_file::kMinRounds - 1, password_file::kMaxRounds + 1, 0, -600000}) {
        SCOPED_TRACE(rounds);
        // Filling with 'x' first lets the NUL check show that a failed call clears the field
        // instead of leaving old bytes.
        hash.fill('x');
        EXPECT_FALSE(password_file::MakePasswordHash("pw", hash, rounds));
        EXPECT_EQ(hash[0], '\0');
    }

    // The greatest count gives the longest text, which fits the field with its NUL.
    const std::string longest = "$p3$" + std::to_string(password_file::kMaxRounds) + text.substr(8);
    ASSERT_TRUE(password_file::ParsePasswordHash(longest).has_value());
    // Strictly less than the field size, so the terminating NUL still fits.
    EXPECT_LT(longest.size(), password_file::kPasswordSize);
    EXPECT_FALSE(password_file::ParsePasswordHash("$p3$" + std::to_string(password_file::kMaxRounds + 1) +
                                                  text.substr(8)));
}

TEST(PasswordFile, MalformedStoredFormsNeverMatch) {
    std::array<char, 51> good{};
    ASSERT_TRUE(password_file::MakePasswordHash("pw", good, password_file::kMinRounds));
    ASSERT_TRUE(UnscramblePassword(good.data(), "pw"));
    const std::string text(good.data());  // "$p3$1000$" salt "$" key
    std::string badChar = text;
    // "$p3$1000$" takes indices 0 to 8, so index 12 lies in the salt.
    badChar[12] = '*';
    const std::string tail = text.substr(8);  // "$" salt "$" key
    struct Case {
        const char* legend;
        std::string stored;
        const char* typed;
    };
    // Each case breaks one rule of the stored form (prefix, base64 alphabet, exact length, plain
    // decimal count without leading zero, sign or eighth digit, count only in $p3$) and must not
    // match, even with the right password.
    const Case cases[] = {
        {"empty stored field", "", ""},
        {"plain text stored", "pw", "pw"},
        {"unknown prefix", "$p4$" + text.substr(4), "pw"},
        {"character outside base64", badChar, "pw"},
        {"cut short", text.substr(0, text.size() - 1), "pw"},
        {"one character too many", text + "A", "pw"},
        {"count with a leading zero", "$p3$01000" + tail, "pw"},
        {"count of eight digits", "$p3$10000000" + tail, "pw"},
        {"count with a sign", "$p3$+1000" + tail, "pw"},
        {"no count", "$p3$" + tail, "pw"},
        {"earlier form with a count", "$p2$1000" + tail, "pw"},
        {"no typed password", text, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // The typed password is "pw" or null, so a false shows the stored text itself is refused.
        EXPECT_FALSE(UnscramblePassword(c.stored.c_str(), c.typed));
    }
}

TEST(PasswordFile, OldLayoutNameIsCutAtFortyTwo) {
    Record old{};
    // Kind 0 marks a user record, the only kind that is converted.
    old[0] = 0;
    std::memset(old.data() + 1, 'n', 60);  // runs over the texts: no terminator within 42
    // Converts the old layout to the current one in place.
    ConvertOldUserRecord(old);
    // With no terminator, the name is cut to 42 characters, leaving room for a NUL within the
    // 43-byte read.
    EXPECT_EQ(vt::le::Text(old, password_file::kName, 43), std::string(42, 'n'));
    // Byte 50 held an 'n' before, so the conversion must not leave the old name bytes behind.
    EXPECT_EQ(old[50], 0);

    Record group{};
    group[0] = 2;
    group[1] = 'x';
    const Record before = group;
    ConvertOldUserRecord(group);
    // The kind-2 record must come back unchanged, byte for byte.
    EXPECT_EQ(group, before) << "only kind-0 records are converted";
}

TEST(Rights, TableAndPositions) {
    CUserSession session;
    size_t size = 99;
    // Before LoadRights there is no table: a null pointer, and the size set to 0 over its earlier
    // 99.
    EXPECT_EQ(session.GetRightsTable(&size), nullptr);
    EXPECT_EQ(size, 0u);
    struct Case {
        int module, position;
        std::uint8_t before, after;
    };
    // After loading from a folder whose vantrix.prf has no record for the user.
    const Case cases[] = {
        {8, 3, 1, 0},    {8, 0, 1, 0},  {12, 0, 1, 1},  {-1, 0, 1, 1},
        {8, 1000, 1, 0}, {8, -1, 1, 0}, {0, 999, 1, 0},
    };
    // Before any load, every query grants 1, whatever the module or position.
    for (const Case& c : cases)
        EXPECT_EQ(session.HasRight(c.module, c.position), c.before) << c.module << "," << c.position;

    ScratchFolder dir{ScratchFolder::kEnter};
    ASSERT_TRUE(
        records_test::AddRecord(dir.File("vantrix.prf"), 82, 4, RightsRecord("other user", {1, 1, 1, 1})));
    // The only record is for user 4, so loading user 3 finds none and returns 0, yet the table is
    // still built.
    EXPECT_EQ(session.LoadRights(dir.Path().c_str(), 3), 0);
    // After the load, modules 12 and -1 lie outside the table and still read 1; any position, in
    // or out of range, of modules 0 to 11 reads 0.
    for (const Case& c : cases)
        EXPECT_EQ(session.HasRight(c.module, c.position), c.after) << c.module << "," << c.position;
    EXPECT_NE(session.GetRightsTable(&size), nullptr);
    // 12 module rows of 1000 flags each.
    EXPECT_EQ(size, 12000u);
}

// Every module's file grants the user all 1000 flags: each module takes only its own count,
// and a position outside 0 to 999 reads neither the next module's row nor past the table.
TEST(Rights, EachModuleTakesItsOwnFlagsOnly) {
    ScratchFolder dir{ScratchFolder::kEnter};
    // Each module's file holds a record for user 7 that sets all 1000 flags, with the file name as
    // its text.
    for (const ModuleRightsFile& module : CUserSession::kModules) {
        ASSERT_TRUE(
            records_test::AddRecord(dir.File(module.fileName), 82, 7,
                                    RightsRecord(module.fileName, std::vector<std::uint8_t>(1000, 1))));
    }
    CUserSession session;
    ASSERT_EQ(session.LoadRights(dir.Path().c_str(), 7), 1);
    for (int m = 0; m < CUserSession::kModuleCount; ++m) {
        SCOPED_TRACE(CUserSession::kModules[m].fileName);
        const int count = CUserSession::kModules[m].flagCount;
        EXPECT_EQ(session.HasRight(m, 0), 1);
        EXPECT_EQ(session.HasRight(m, count - 1), 1);
        // Position count is the first flag past the module's own count, so it reads 0 although the
        // file set it.
        EXPECT_EQ(session.HasRight(m, count), 0);
        EXPECT_EQ(session.HasRight(m, 1000), 0);
        EXPECT_EQ(session.HasRight(m, -1), 0);
    }
    // If the rows lay end to end at 1000 each, module 11 position 1999 would be byte 12999, past
    // the 12000-byte table; the call must return 0.
    EXPECT_EQ(session.HasRight(11, 1000 + 999), 0);
    // GetModuleText keeps the text of the last module file read, and each record's text is its
    // file name.
    EXPECT_STREQ(session.GetModuleText(), "plavon.prf") << "the text of the last module read";
}

TEST(Rights, FileThatFailsVerificationGrantsNothing) {
    ScratchFolder dir{ScratchFolder::kEnter};
    const std::string path = dir.File("vantrix.prf");
    ASSERT_TRUE(records_test::AddRecord(path, 82, 5, RightsRecord("alice", {1, 1, 1, 1})));
    CUserSession session;
    ASSERT_EQ(session.LoadRights(dir.Path().c_str(), 5), 1);
    EXPECT_EQ(session.HasRight(8, 3), 1);
    EXPECT_STREQ(session.GetModuleText(), "alice");

    std::vector<std::uint8_t> bytes = vt_test::ReadBytes(path);
    // Flipping the lowest bit of the file's last byte is enough.
    bytes.back() ^= 0x01;  // the checksum no longer matches
    vt_test::WriteFile(path, bytes);
    // Reloading replaces the table: the grant from the first load does not survive a file that
    // fails verification.
    EXPECT_EQ(session.LoadRights(dir.Path().c_str(), 5), 0);
    EXPECT_EQ(session.HasRight(8, 3), 0);
}

TEST(Rights, ModuleTextIsCutAtItsField) {
    ScratchFolder dir{ScratchFolder::kEnter};
    // 1200 bytes: the 200-byte text field, then 1000 flag bytes, all 'T'.
    std::vector<std::uint8_t> record(1200, 'T');  // no terminator in the 200-byte text
    ASSERT_TRUE(records_test::AddRecord(dir.File("sebrik.prf"), 82, 1, record));
    CUserSession session;
    std::array<std::uint8_t, 1000> row{};
    // Asked for one flag, LoadModuleRights copies only the record's byte 200 into the row, so
    // row[1] stays zero.
    ASSERT_TRUE(session.LoadModuleRights(dir.Path().c_str(), "sebrik.prf", 1, row, 1));
    // The text is cut at its 200-byte field although no zero ends it.
    EXPECT_EQ(std::string(session.GetModuleText()), std::string(200, 'T'));
    EXPECT_EQ(row[0], 'T');
    EXPECT_EQ(row[1], 0);
}

TEST(LogonArguments, Table) {
    struct Case {
        const char* legend;
        // Laid out like argv: element 0 is the program name and is never read as a key.
        std::vector<const char*> args;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"none", {"vantrel"}, nullptr, nullptr},
        {"both", {"vantrel", "username=ann", "password=x y"}, "ann", "x y"},
        {"empty value gives nothing", {"vantrel", "username=", "password=p"}, nullptr, "p"},
        {"later one wins", {"vantrel", "username=a", "username=b"}, "b", nullptr},
        {"key is case-sensitive", {"vantrel", "UserName=ann"}, nullptr, nullptr},
        {"program name is not read", {"username=prog"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        CUserSession session;
        // Stored values must not show through when an argument is missing.
        session.SetUserName("stale");
        session.SetPassword("stale");
        // Both outputs start as "unset", so the checks show every call writes them, to null when
        // the key is missing or its value empty.
        const char* user = "unset";
        const char* password = "unset";
        // Keys are username= and password=, matched case-sensitively; a later argument replaces an
        // earlier one.
        session.ParseLogonArguments(c.args.data(), static_cast<int>(c.args.size()), &user, &password);
        if (c.user == nullptr) {
            EXPECT_EQ(user, nullptr);
        } else {
            EXPECT_STREQ(user, c.user);
        }
        if (c.password == nullptr) {
            EXPECT_EQ(password, nullptr);
        } else {
            EXPECT_STREQ(password, c.password);
        }
    }
}

TEST(LogonRequired, Table) {
    std::vector<std::uint8_t> header(54, 0);
    std::memcpy(header.data(), "Wendrix For Windows", 19);
    std::vector<std::uint8_t> flagged = header;
    // Bytes 50 to 53 hold the logon flag as a little-endian 32-bit int: byte 50 set to 1 gives 1,
    // and all four at 0xFF give -1.
    flagged[50] = 1;
    std::vector<std::uint8_t> negative = header;
    std::fill(negative.begin() + 50, negative.end(), 0xFF);
    std::vector<std::uint8_t> wrong = header;
    // Changes the title's fourth character, so the title no longer matches.
    wrong[3] = 'X';
    struct Case {
        const char* legend;
        std::vector<std::uint8_t> file;  // empty: none
        bool required;
    };
    const Case cases[] = {
        {"no password file", {}, true},
        {"logon flag 0", header, false},
        {"logon flag 1", flagged, true},
        {"logon flag -1", negative, true},
        {"wrong title", wrong, true},
        {"short header", std::vector<std::uint8_t>(header.begin(), header.begin() + 53), true},
    };
    CUserSession session;
    // IsLogonRequired reads through this global pointer, so it is set here and cleared before the
    // local session goes out of scope.
    g_userSession = &session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ScratchFolder dir{ScratchFolder::kEnter};
        // IsLogonRequired takes no folder, so it reads corvane.pwd from the working folder the
        // scratch folder entered.
        if (!c.file.empty()) vt_test::WriteFile(dir.File("corvane.pwd"), c.file);
        // Only a good header with flag 0 skips logon; a missing, short or wrongly titled file, or
        // any nonzero flag, requires it.
        EXPECT_EQ(IsLogonRequired(), c.required);
    }
    g_userSession = nullptr;
    // With no session set, logon is reported as not required.
    EXPECT_FALSE(IsLogonRequired()) << "no session";
}

TEST(DatabaseList, ReadWhenPresent) {
    ScratchFolder dir{ScratchFolder::kEnter};
    CUserSession session;
    // With no corvane.dbs yet, the load returns -1.
    EXPECT_EQ(session.LoadDatabaseList(dir.Path().c_str()), -1);
    std::vector<std::uint8_t> list(300);
    // i * 7 kept to 8 bits gives a varied pattern, e.g. byte 40 is 280 - 256 = 24, so a shifted or
    // partial copy shows up in the compare.
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(records_test::AddRecord(dir.File("corvane.dbs"), 87, 2, {9, 9}));
    // A file holding only a tag-2 record still has no list.
    EXPECT_EQ(session.LoadDatabaseList(dir.Path().c_str()), -1) << "only tag 1 is the list";
    ASSERT_TRUE(records_test::AddRecord(dir.File("corvane.dbs"), 87, 1, list));
    ASSERT_EQ(session.LoadDatabaseList(dir.Path().c_str()), 0);
    // Compares the first 300 bytes of the loaded list with the record written.
    EXPECT_EQ(std::memcmp(session.GetDatabaseList(), list.data(), list.size()), 0);
}

TEST(UserTexts, SetAndClear) {
    CUserSession session;
    // A new session starts with logon required set to 1.
    EXPECT_EQ(session.GetLogonRequired(), 1);
    session.SetUserName("ann");
    session.SetPassword("pw");
    session.SetUserText1("t1");
    EXPECT_STREQ(session.GetUserName(), "ann");
    EXPECT_STREQ(session.GetPassword(), "pw");
    // A null name clears the stored one.
    session.SetUserName(nullptr);
    EXPECT_EQ(session.GetUserName(), nullptr);
    // Clear also drops the password and the user texts.
    session.Clear();
    EXPECT_EQ(session.GetPassword(), nullptr);
    EXPECT_EQ(session.GetUserText1(), nullptr);
}

}  // namespace
