// A change to "corvane.cfg" takes each group it touches from the file; when another program held
// the file through every try of that read, the group is not known, and the change is refused
// rather than written from the program's own record (whose repairs and defaults would stand over
// what the file holds). "Another program" is a child process that holds the suite's lock on the
// file and lets go just after the read gave up, so that the write could have gone ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/le_bytes.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/held_file_words.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "suitelibs/config_rewrite.h"
#include "suitelibs/suite_lib_fixture.h"
#include "suitelibs/suite_libraries.h"
#include "suitelibs/suite_settings_dialog.h"
#include "support/lock_holder.h"

namespace {

using suitelibtest::Bytes;
using suitelibtest::TaggedImage;
using suitelibtest::TextData;
using R = SuiteConfigRecord;

// Lets the other program go at the `releaseAt`th wait of the program's opens (0: never).
class ReleasingSleeper final : public vt::ISleeper {
public:
    vt_test::LockHolder* other = nullptr;
    int releaseAt = 0;
    int waits = 0;
    void SleepMillis(std::int64_t) override {
        if (++waits == releaseAt && other) other->Release();
    }
};

class HeldConfigTest : public suitelibtest::SuiteLibTest {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, kOwnWordList.first + kOwnWordList.count);
        words_.SetWord("%s: held", 8, kHeldFileGaveUpWord);
        g_wordTable = &words_;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Group 47 of the file holds a 0 as the carrier wait of link kind 17, which a load repairs to
    // 90 in memory: the program's record and the file differ there.
    void WriteSuite() {
        Bytes g0 = TextData(Folder("data"), 150);
        Bytes g47(52, 0);
        vt::le::PutI32(g47, 0, 30);
        WriteConfig(TaggedImage().Record(64, 0, g0).Record(64, 47, g47));
    }
    std::string Log() const { return vt_test::ReadText(temp_ / "FileErrors.txt"); }

    CWordTable words_;
    ReleasingSleeper waits_;
    vt::ScopedServices waitServices_{nullptr, &waits_, nullptr};
};

TEST_F(HeldConfigTest, AGroupWhoseReadGaveUpOnAHeldFileIsNeverWrittenFromMemory) {
    struct Case {
        const char* legend;
        int releaseAt;  // the wait at which the other program lets go
        bool written;
        int cause;
        int waits;
    };
    const Case cases[] = {
        {"let go while the read waits: the file's group is changed", 3, true, kCauseNone, 3},
        {"held through the read, let go before the write: refused", 60, false, kCauseLockViolation, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        WriteSuite();
        auto config = LoadConfig();
        std::filesystem::remove(temp_ / "FileErrors.txt");  // what the load noted of the data folder
        ASSERT_EQ(config->GetRecord().I32(R::carrierWaitSecondsKind17), 90)
            << "the fixture needs a repair in memory";
        const Bytes before = vt_test::ReadBytes(ConfigPath());
        vt_test::LockHolder other(ConfigPath());
        waits_ = ReleasingSleeper{};
        waits_.other = &other;
        waits_.releaseAt = c.releaseAt;

        CConfigRewrite rewrite(config->GetRecord(), ConfigPath());
        rewrite.SetI32(R::carrierWaitSeconds, 45);
        EXPECT_EQ(rewrite.Write(), c.written);
        EXPECT_EQ(rewrite.LastCause(), c.cause);
        EXPECT_EQ(waits_.waits, c.waits);
        if (c.written) {
            const auto reread = LoadConfig();
            EXPECT_EQ(reread->GetRecord().I32(R::carrierWaitSeconds), 45);
            Bytes g47(52, 0);
            CRecordFile file;
            ASSERT_EQ(file.ReadRecord(ConfigPath().c_str(), 64, 47, g47.data(), 1, 52, 1), 52);
            EXPECT_EQ(vt::le::I32(g47, 12), 0) << "the file's own value stays";
            EXPECT_EQ(Log().find("corvane.cfg"), std::string::npos) << Log();
        } else {
            EXPECT_EQ(vt_test::ReadBytes(ConfigPath()), before) << "nothing of memory reaches the file";
            const std::string log = Log();
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            EXPECT_TRUE(log.ends_with(" " + ConfigPath() + " (tries:60 cause:12)\n")) << log;
        }
    }
}

TEST_F(HeldConfigTest, TheSettingsDialogSaysWhichFileAnotherProgramHeld) {
    WriteSuite();
    auto config = LoadConfig();
    const Bytes before = vt_test::ReadBytes(ConfigPath());
    vt_test::LockHolder other(ConfigPath());
    waits_.other = &other;
    // Besides the 60 tries of the file's read, the dialog's run waits 6 times on a data folder
    // that holds no logger database; the other program lets go only after all of them.
    waits_.releaseAt = 66;
    user_ = [](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
        view.Type(CSuiteSettingsDlg::kCarrierWait, "45");
        logic.OnOK(view);
    };
    EXPECT_EQ(AmbrelDLLDisplayVantrelAdvanced(config.get(), nullptr, 0), 0);
    EXPECT_EQ(waits_.waits, 66);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text,
              "The settings could not be written to " + ConfigPath() + ".\n" + ConfigPath() + ": held");
    EXPECT_EQ(vt_test::ReadBytes(ConfigPath()), before);
}

}  // namespace
