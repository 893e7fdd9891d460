// The configuration library's settings dialogs and database-path chooser, driven through the
// library's functions on a suite folder: what the user changes reaches "corvane.cfg" and the
// next load, nothing else in the file changes, refused input keeps the dialog open, and a
// failed write is never answered as a change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "platform/le_bytes.h"
#include "sharedfiles/record_file.h"
#include "suite/record_store.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "suitelibs/database_path_dialog.h"
#include "suitelibs/suite_lib_fixture.h"
#include "suitelibs/suite_libraries.h"
#include "suitelibs/suite_settings_dialog.h"
#include "support/private_disk.h"

namespace {

using suitelibtest::Bytes;
using suitelibtest::TaggedImage;
using suitelibtest::TextData;
using S = CSuiteSettingsDlg;
using R = SuiteConfigRecord;

// The data of the file's first record of a tag (kind 64), or nothing.
Bytes StoredGroup(const std::string& path, int tag, std::size_t capacity) {
    // `ReadRecord` returns the number of bytes read, or a value below zero. `max(0, …)` turns a
    // missing group or a failed read into an empty vector.
    Bytes data(capacity, 0);
    CRecordFile file;
    data.resize(static_cast<std::size_t>(
        std::max(0, file.ReadRecord(path.c_str(), 64, static_cast<std::uint8_t>(tag), data.data(), 1,
                                    static_cast<std::int32_t>(capacity), 1))));
    return data;
}

void WriteIndex(const std::string& folder, float version) {
    // An index header with only the layout version set, which is enough for a folder to count as
    // holding a store of that layout.
    Bytes header(CRecordStore::kIndexHeaderSize, 0);
    vt::le::PutF32(header, CRecordStore::kVersionOffset, version);
    vt_test::WriteFile(folder + "/loggerdb.idx", header);
}

class SettingsTest : public suitelibtest::SuiteLibTest {
protected:
    // A file whose group 0 holds a date-format code other than the locale's (which a load puts
    // in memory) and whose group 47 holds a 0 that a load repairs to 90 in memory, and a 0 as
    // the packet-network wait, which the dialog would refuse if typed.
    void WriteSuite() {
        // `(code + 1) % 6` never equals `code`; for example, locale code 5 gives 0. The file's
        // date code therefore always differs from the one a load puts in memory.
        fileDateCode_ = static_cast<std::uint8_t>((GetLocaleDateFormatCode() + 1) % 6);
        // Group 0 starts with the date-format byte, followed by the data folder, padded to 150
        // bytes.
        Bytes g0 = TextData(std::string(1, static_cast<char>(fileDateCode_)) + Folder("data"), 150);
        // "CET" and its terminating zero are written at offset 130; the dialog shows this text as
        // the time zone.
        std::memcpy(g0.data() + 130, "CET", 4);
        Bytes g47(52, 0);
        // Only offset 0 is set. Offset 12 stays 0, the value the load repairs to 90 in memory and
        // that must never reach the file.
        vt::le::PutI32(g47, 0, 30);
        Bytes g98{1, 0};
        WriteConfig(TaggedImage().Record(64, 0, g0).Record(64, 47, g47).Record(64, 98, g98));
    }
    std::uint8_t fileDateCode_ = 0;
};

TEST_F(SettingsTest, GeneralSettingsWriteOnlyWhatChangedOverTheFileOwnGroups) {
    WriteSuite();
    auto config = LoadConfig();
    // The test is meaningful only if the memory and the file differ in group 0's date code.
    ASSERT_NE(config->GetRecord().U8(R::dateFormat), fileDateCode_)
        << "the fixture needs the locale's code in memory";
    // Group 47 is saved now, so the test can show that the write never touched it.
    const Bytes g47Before = StoredGroup(ConfigPath(), 47, 52);

    user_ = [](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        // The state shown before any change: three unit choices, the first selected, and the help
        // pane checked.
        EXPECT_EQ(view.GetItemCount(S::kUnits), 3);
        EXPECT_EQ(view.GetSelection(S::kUnits), 0);
        EXPECT_TRUE(view.GetCheck(S::kHelpPane));
        EXPECT_EQ(view.GetText(S::kTimeZone), "CET");
        view.SetSelection(S::kUnits, 2);
        view.SetCheck(S::kShortSplash, true);
        logic.OnOK(view);
    };
    // An answer of 1 means something changed and was written.
    EXPECT_EQ(AmbrelDLLDisplayVantrelSimple(config.get(), nullptr, 0), 1);
    EXPECT_EQ(view_.Ended(), vt::kIdOk);

    auto reloaded = LoadConfig();
    const SuiteConfigRecord& r = reloaded->GetRecord();
    EXPECT_EQ(r.U8(R::units), 2);
    EXPECT_EQ(r.U8(R::shortSplash), 1);
    // The help pane flag was not changed and keeps the file's 1.
    EXPECT_EQ(r.U8(R::helpPaneShown), 1);
    EXPECT_EQ(reloaded->GetDataFolder(), Folder("data"));
    // Group 0 was rewritten from the file's own record: its date code is the file's, not the
    // locale's that the program holds in memory. Group 47 was not touched at all.
    const Bytes g0 = StoredGroup(ConfigPath(), 0, 150);
    ASSERT_EQ(g0.size(), 150u);
    EXPECT_EQ(g0[0], fileDateCode_);
    EXPECT_EQ(StoredGroup(ConfigPath(), 47, 52), g47Before);
    // The 0 at offset 12 is still in the file, so the repaired value never left memory.
    EXPECT_EQ(vt::le::I32(g47Before, 12), 0) << "the repaired 90 stays in memory only";
}

TEST_F(SettingsTest, NoChangeOrCancelLeavesTheFileAsItWas) {
    WriteSuite();
    auto config = LoadConfig();
    const Bytes before = vt_test::ReadBytes(ConfigPath());
    struct Case {
        const char* legend;
        std::function<void(vt_test::FakeDialogView&, vt::CDialogLogic&)> user;
    };
    const Case cases[] = {
        {"OK without a change", [](auto& view, auto& logic) { logic.OnOK(view); }},
        {"Cancel after changes",
         [](auto& view, auto& logic) {
             view.Type(S::kCarrierWait, "77");
             view.SetCheck(S::kDstRules, true);
             logic.OnCancel(view);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        user_ = c.user;
        EXPECT_EQ(AmbrelDLLDisplayVantrelAdvanced(config.get(), nullptr, 0), 0);
        EXPECT_EQ(view_.Ended(), vt::kIdCancel);
        EXPECT_EQ(vt_test::ReadBytes(ConfigPath()), before);
    }
    // Neither case showed a box.
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(SettingsTest, AdvancedNumbersAreCheckedInOk) {
    WriteSuite();
    struct Case {
        int control;
        const char* typed;
        bool accepted;
        // Refused cases leave `field` and `stored` at their defaults, and those are never read.
        ConfigField field{};
        std::int32_t stored = 0;
    };
    // The cases show that 3600 is accepted and 3601 refused, and that 0, empty input, trailing
    // letters, exponents and overflowing digits are all refused. Surrounding spaces are allowed,
    // and a clock offset may be negative down to at least -3600.
    const Case cases[] = {
        {S::kCarrierWait, "45", true, R::carrierWaitSeconds, 45},
        {S::kCarrierWait, " 120 ", true, R::carrierWaitSeconds, 120},
        {S::kCarrierWait, "3600", true, R::carrierWaitSeconds, 3600},
        {S::kCarrierWait, "3601", false},
        {S::kCarrierWait, "0", false},
        {S::kCarrierWait, "", false},
        {S::kCarrierWait, "12x", false},
        {S::kPadCallWait, "4e1", false},
        {S::kWaitStep, "99999999999", false},
        {S::kClockOffset, "-3600", true, R::fixedClockOffset, -3600},
        {S::kClockOffset, "-86401", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " '" + c.typed + "'");
        // Each case gets a fresh file, so a value accepted in one case cannot show up in the next.
        WriteSuite();
        auto config = LoadConfig();
        const Bytes before = vt_test::ReadBytes(ConfigPath());
        // Clearing the recorded boxes lets each case count only its own.
        ui_.Clear();
        user_ = [&](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
            view.Type(c.control, c.typed);
            logic.OnOK(view);
            // Refused input keeps the dialog open with focus on the offending control, so the test
            // has to cancel it.
            if (!view.Ended()) {
                EXPECT_EQ(view.focus, c.control);
                logic.OnCancel(view);
            }
        };
        const int answer = AmbrelDLLDisplayVantrelAdvanced(config.get(), nullptr, 0);
        EXPECT_EQ(answer, c.accepted ? 1 : 0);
        // Each refusal shows exactly one box, and an accepted value shows none.
        EXPECT_EQ(ui_.Boxes().size(), c.accepted ? 0u : 1u);
        if (c.accepted) {
            EXPECT_EQ(LoadConfig()->GetRecord().I32(c.field), c.stored);
        } else {
            EXPECT_EQ(vt_test::ReadBytes(ConfigPath()), before);
        }
    }
}

TEST_F(SettingsTest, FailedWriteIsNoChange) {
    WriteSuite();
    auto config = LoadConfig();
    const Bytes before = vt_test::ReadBytes(ConfigPath());
    user_ = [](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        view.Type(S::kDialingPrefix, "9,");
        logic.OnOK(view);
    };
    {
        // The replacement can hold the old contents but not the new group behind them.
        rectest::FileSizeLimit limit(before.size() + 4);
        // A failed write answers 0 and shows an error box, and the file keeps its old bytes.
        EXPECT_EQ(AmbrelDLLDisplayVantrelAdvanced(config.get(), nullptr, 0), 0);
    }
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Error);
    EXPECT_EQ(vt_test::ReadBytes(ConfigPath()), before);
}

// The program's words, of which the dialogs' full-disk message is one.
class FullDiskSettingsTest : public SettingsTest {
protected:
    void SetUp() override {
        // The table is sized to cover the program's own words. The full-disk word has a `%s` that
        // receives the file's path, as "full: " + file below shows.
        vt_test::SizeEmptyTable(words_, kOwnWordList.first + kOwnWordList.count);
        words_.SetWord("full: %s", 8, kSettingsDiskFullWord);
        g_wordTable = &words_;
    }
    void TearDown() override { g_wordTable = nullptr; }
    CWordTable words_;
};

TEST_F(FullDiskSettingsTest, AFullDiskIsToldAsOneAndNotedInTheLog) {
    // The suite folder's configuration lies on a small disk with no room left: each dialog that
    // writes it says that the disk is full and names the file, and "FileErrors.txt" (in the
    // working folder, elsewhere) names the file with the full disk as its cause.
    struct Case {
        const char* legend;
        // Both dialogs have the same signature, so one case table can drive either of them.
        int (*open)(CSuiteConfig*, const std::uint8_t*, int);
        std::function<void(vt_test::FakeDialogView&, vt::CDialogLogic&)> user;
    };
    const Case cases[] = {
        {"advanced settings", AmbrelDLLDisplayVantrelAdvanced,
         [](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
             view.Type(S::kDialingPrefix, "9,");
             logic.OnOK(view);
         }},
        {"database path", AmbrelDLLDisplayDatabasePath,
         [this](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
             view.Type(CDatabasePathDlg::kFolderEdit, Folder("good"));
             logic.OnOK(view);
         }},
    };
    WriteSuite();
    WriteIndex(Folder("good"), 3.10f);
    const Bytes before = vt_test::ReadBytes(ConfigPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Each case runs on its own disk folder, named after its legend.
        const std::string disk = Folder(c.legend);
        const std::string file = disk + "/corvane.cfg";
        user_ = c.user;
        std::filesystem::remove(temp_ / "FileErrors.txt");
        // The lambda runs on a private 1 MiB disk (`1 << 20` bytes). If that disk cannot be made,
        // `run.ran` is false and the test is skipped rather than failed.
        const vt_test::PrivateDiskRun run = vt_test::RunOnPrivateDisk(disk, 1 << 20, [&](int report) {
            vt_test::WriteFile(file, before);
            // The configuration is built and loaded directly from the disk folder, before the disk
            // is filled, so the load itself has room.
            CSuiteConfig config(ComPortSources{disk, temp_ / "sys"});
            config.Load();
            vt_test::DiskFiller filler(disk);
            // Failing to fill the disk returns 1, which the status check outside then reports.
            if (!filler.LeaveFreePages(0)) return 1;
            // The answer, each box's text and whether the file changed are joined into the report,
            // which is checked outside the run.
            std::string text = "answer " + std::to_string(c.open(&config, nullptr, 0)) + "\n";
            for (const auto& box : ui_.Boxes()) text += box.text + "\n";
            text += vt_test::ReadBytes(file) == before ? "unchanged\n" : "changed\n";
            return vt_test::ReportSeenAndLogged(report, text, vt_test::ReadText(temp_ / "FileErrors.txt"));
        });
        if (!run.ran) GTEST_SKIP() << run.report;
        ASSERT_EQ(run.status, 0) << run.report;
        const std::optional<vt_test::SeenAndLogged> got = vt_test::SplitSeenAndLogged(run.report);
        ASSERT_TRUE(got) << run.report;
        // One box names the file, the answer is 0, and the file is unchanged.
        EXPECT_EQ(got->seen, "answer 0\nfull: " + file + "\nunchanged\n");
        EXPECT_EQ(std::count(got->logged.begin(), got->logged.end(), '\n'), 1) << got->logged;
        // One log line names the file, recorded after a single try, unlike a read that waits on a
        // held file.
        EXPECT_TRUE(got->logged.ends_with(" " + file + " (tries:1 cause:13)\n")) << got->logged;
    }
}

class DatabasePathTest : public SettingsTest {};

TEST_F(DatabasePathTest, OnlyAFolderWithAReadableStoreIsWrittenAndTheReloadReadsIt) {
    // Since the data folder has no store, the problem text is already filled when the dialog
    // opens.
    WriteSuite();  // the data folder holds no store
    WriteIndex(Folder("newer"), 3.20f);
    // Layout 2.00 is accepted, while 3.20 is refused as newer than 3.10.
    WriteIndex(Folder("good"), 2.00f);
    auto config = LoadConfig();
    // Before the change, the version check fails because the data folder holds no store.
    ASSERT_FALSE(config->CheckDatabaseVersion());

    std::vector<std::string> problems;
    user_ = [&](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        EXPECT_EQ(view.GetText(CDatabasePathDlg::kFolderEdit), Folder("data"));
        problems.push_back(view.GetText(CDatabasePathDlg::kProblemText));
        // A newer layout, a blank entry and a missing folder are each refused, and each refusal
        // keeps the dialog open.
        for (const std::string& refused : {Folder("newer"), std::string("   "), Folder("missing")}) {
            view.Type(CDatabasePathDlg::kFolderEdit, refused);
            logic.OnOK(view);
            EXPECT_FALSE(view.Ended()) << refused;
            problems.push_back(view.GetText(CDatabasePathDlg::kProblemText));
        }
        // Surrounding spaces are trimmed: the folder stored and reloaded is exactly
        // `Folder("good")`.
        view.Type(CDatabasePathDlg::kFolderEdit, " " + Folder("good") + " ");
        logic.OnOK(view);
    };
    EXPECT_EQ(AmbrelDLLDisplayDatabasePath(config.get(), nullptr, 0), 1);
    // Exactly one box for each of the three refused OK presses.
    EXPECT_EQ(ui_.Boxes().size(), 3u);
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "No logger database was found in this folder.",
                            "The logger database in this folder has layout 3.20, newer than 3.10.",
                            "No logger database was found in this folder.",
                            "No logger database was found in this folder.",
                        }));

    // Reloading from the file shows the new folder took effect and its store passes the version
    // check.
    config->Load();
    EXPECT_EQ(config->GetDataFolder(), Folder("good"));
    EXPECT_TRUE(config->CheckDatabaseVersion());
    // Rewriting group 0 kept the file's own date code, not the locale's code held in memory.
    EXPECT_EQ(StoredGroup(ConfigPath(), 0, 150)[0], fileDateCode_);
}

TEST_F(DatabasePathTest, AComposedDataFolderGivesWayToTheChosenOne) {
    Bytes g99(508, 0);
    // After the leading byte 1, the group holds "part1", from which the loaded data folder is
    // composed.
    g99[0] = 1;  // compose the data folder
    std::memcpy(g99.data() + 1, "part1", 5);
    WriteConfig(TaggedImage().Record(64, 99, g99));
    WriteIndex(Folder("good"), 3.10f);
    auto config = LoadConfig();
    ASSERT_NE(config->GetDataFolder(), Folder("good"));
    // The folder in use contains "part1", so it is composed from group 99, not read from a stored
    // path.
    ASSERT_NE(config->GetDataFolder().find("part1"), std::string::npos) << "the data folder is composed";

    user_ = [&](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        view.Type(CDatabasePathDlg::kFolderEdit, Folder("good"));
        logic.OnOK(view);
    };
    ASSERT_EQ(AmbrelDLLDisplayDatabasePath(config.get(), nullptr, 0), 1);
    config->Load();
    // After the write, the chosen folder takes the composed one's place on the next load.
    EXPECT_EQ(config->GetDataFolder(), Folder("good"));
    EXPECT_TRUE(config->CheckDatabaseVersion());
    // Only what the choice needs was changed in group 99; "part1" after its first byte is still
    // there.
    EXPECT_EQ(std::memcmp(StoredGroup(ConfigPath(), 99, 508).data() + 1, "part1", 5), 0)
        << "the rest of the group is kept";
}

TEST_F(DatabasePathTest, CancelAnswersZeroAndWritesNothing) {
    WriteSuite();
    WriteIndex(Folder("good"), 3.10f);
    auto config = LoadConfig();
    const Bytes before = vt_test::ReadBytes(ConfigPath());
    user_ = [&](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        view.Type(CDatabasePathDlg::kFolderEdit, Folder("good"));
        logic.OnCancel(view);
    };
    // Cancel answers 0 and leaves every byte of the file unchanged, even though a valid folder was
    // typed.
    EXPECT_EQ(AmbrelDLLDisplayDatabasePath(config.get(), nullptr, 0), 0);
    EXPECT_EQ(vt_test::ReadBytes(ConfigPath()), before);
}

}  // namespace
