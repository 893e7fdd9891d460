/*
 * Checks how DeliverCommandBuffer chooses between leaving a command file in a command folder and
 * uploading it, and what it reports on failure. The fixture fixes the logger time and number,
 * which determine the file name, fills connection rows of a SuiteConfigRecord, and backs
 * CCommandFileSender with fake HTTP and FTP. A fake clock, sleeper and UI, installed through
 * ScopedServices, record boxes instead of showing them. Each test checks the result, the file on
 * disk, the posts sent, the boxes shown and how often the view was closed.
 */
#include "remote/command_delivery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "platform/ui_services.h"
#include "remote/fake_net.h"
#include "support/scratch_folder.h"

namespace {

// Boxes as the user reads them, with whether a file is there while each is up.
class FileAtBoxUi final : public vt::IUiServices {
public:
    // Records each box's text together with whether the watched file exists at that moment, so a
    // test can tell whether the file was removed before the user saw the message.
    explicit FileAtBoxUi(std::filesystem::path file) : file_(std::move(file)) {}
    vt::BoxAnswer MessageBox(void*, const std::string& text, const std::string&, vt::BoxIcon,
                             vt::BoxButtons) override {
        boxes.push_back(text);
        fileThere.push_back(std::filesystem::exists(file_));
        return vt::BoxAnswer::Ok;
    }
    std::vector<std::string> boxes;
    std::vector<bool> fileThere;

private:
    std::filesystem::path file_;
};

class CommandDeliveryTest : public ::testing::Test {
protected:
    CommandDeliveryTest() {
        now_.year = 26;
        now_.month = 1;
        now_.day = 2;
        now_.hours = 3;
        now_.minutes = 4;
        now_.seconds = 5;
        settings_.loggerNumber = "+4477";
        settings_.uploadUrl = "http://web";
        settings_.ftpHost = "ftp.example";
    }

    // A row counts as a command folder only with flag byte 0 set to 1 and kind byte 2 set to 21,
    // as the first test's rows show.
    void SetRow(int row, std::uint8_t flag, std::uint8_t kind, const std::string& folder) {
        auto flags = config_->Span(SuiteConfigRecord::connectionFlags.Row(row));
        flags[0] = flag;
        flags[2] = kind;
        ASSERT_TRUE(config_->SetText(SuiteConfigRecord::programFolders.Row(row), folder));
    }
    CommandDelivery Deliver() {
        return DeliverCommandBuffer(*config_, now_, buffer_, settings_, sender_, &view_);
    }

    // The name is "Upload", the logger number and "_" followed by now_ as YYMMDDhhmmss: year 26,
    // month 1, day 2, 3:04:05 gives 260102030405.
    static constexpr const char* kName = "Upload+4477_260102030405.txt";
    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{&clock_, &sleeper_, &ui_};
    remote_test::ScopedWords words_{{kWordUploadFailed, "Upload failed"},
                                    {kWordCommandFolderFailed, "No command folder"}};
    std::unique_ptr<SuiteConfigRecord> config_ = std::make_unique<SuiteConfigRecord>();
    LoggerTime now_;
    // The bytes 0x02 0xA5 0x03 are written as the hex text "02A503".
    std::vector<std::uint8_t> buffer_{0x02, 0xA5, 0x03};
    InternetDeliverySettings settings_;
    remote_test::FakeHttp http_;
    remote_test::FakeFtp ftp_;
    CCommandFileSender sender_{http_, ftp_, {}};
    remote_test::RecordingView view_;
};

TEST_F(CommandDeliveryTest, FirstCommandFolderRowTakesTheFile) {
    SetRow(1, 1, 20, folder_ / "wrong/prog");
    SetRow(4, 0, 21, folder_ / "wrong/prog");
    SetRow(6, 1, 21, folder_ / "suite/prog");
    SetRow(7, 1, 21, folder_ / "later/prog");
    // Rows 1 and 4 fail the flag or kind test, and row 7 comes after row 6, so row 6 is the first
    // qualifying row.
    EXPECT_EQ(FindCommandFolderRow(*config_), 6);
    ASSERT_EQ(Deliver(), CommandDelivery::LeftInCommandFolder);
    // The command folder is "cmd" beside the row's program folder, and the wrong rows' folders
    // must never be created.
    EXPECT_EQ(vt_test::ReadText(folder_.Path() / "suite/cmd" / kName), "02A503");
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "wrong"));
    EXPECT_TRUE(http_.posts.empty());
    EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(CommandDeliveryTest, CommandFolderFailureShowsItsErrorAndSendsNothing) {
    folder_.Sub("suite/prog");
    // A plain file named cmd keeps the command folder from being made.
    vt_test::WriteFile(folder_.Path() / "suite/cmd", std::string("not a folder"));
    SetRow(0, 1, 21, folder_ / "suite/prog");
    ASSERT_EQ(Deliver(), CommandDelivery::Failed);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text, "No command folder");
    EXPECT_EQ(view_.closes, 0) << "the dialog stays";
    EXPECT_TRUE(http_.posts.empty());
}

TEST_F(CommandDeliveryTest, WithoutACommandFolderTheFileIsUploaded) {
    EXPECT_EQ(FindCommandFolderRow(*config_), -1);
    ASSERT_EQ(Deliver(), CommandDelivery::Sent);
    ASSERT_EQ(http_.posts.size(), 1u);
    // The post carries the number without '+', the time, a URL-encoded comma and the hex text.
    EXPECT_EQ(http_.posts[0].body, "command=4477_260102030405%2C02A503");
    EXPECT_FALSE(std::filesystem::exists(folder_ / kName)) << "deleted once delivered";

    // Neither takes it: the file is gone before the user is told that it was not sent.
    http_.reply = {true, 500, "", ""};
    ftp_.refuseLogin = true;
    FileAtBoxUi watch(folder_ / kName);
    // This inner scope installs the watching UI for the rest of the test, so the failure box is
    // recorded by it.
    vt::ScopedServices watching{&clock_, &sleeper_, &watch};
    ASSERT_EQ(Deliver(), CommandDelivery::Failed);
    EXPECT_EQ(watch.boxes, std::vector<std::string>{"Upload failed"});
    EXPECT_EQ(watch.fileThere, std::vector<bool>{false});
    EXPECT_FALSE(std::filesystem::exists(folder_ / kName));
    EXPECT_EQ(view_.closes, 1);
}

TEST_F(CommandDeliveryTest, FileThatCannotBeWrittenIsNeverSent) {
    // A folder under the file's name makes the write fail, so neither HTTP nor FTP may be tried.
    folder_.Sub(kName);  // a folder where the file should go
    ASSERT_EQ(Deliver(), CommandDelivery::Failed);
    EXPECT_TRUE(http_.posts.empty());
    EXPECT_TRUE(ftp_.logins.empty());
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text, "Upload failed");
    EXPECT_EQ(view_.closes, 1);
}

}  // namespace
