// The remote programming dialog headless: SMS mode queues each composed message as one
// request of the polling program's request file, internet mode leaves or sends one command
// file; every failure is shown and ends the dialog without success.
#include "remote/remote_program_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "logger/alarm_config.h"
#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "platform/ui_services.h"
#include "remote/command_delivery.h"
#include "remote/command_file.h"
#include "remote/fake_net.h"
#include "remote/pollex_request.h"
#include "remote/remote_program_compose.h"
#include "suite/com_port_list.h"
#include "suite/held_file_words.h"
#include "suite/scoped_env.h"
#include "suite/suite_config.h"
#include "support/fake_dialog_view.h"
#include "support/lock_holder.h"
#include "support/private_disk.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::FakeDialogView;
using R = PollexRequest;

// The records of a keyed record file: a 6-byte head (uint16 kind, uint32 length) each.
std::vector<std::vector<std::uint8_t>> StoredRequests(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = vt_test::ReadBytes(file);
    std::vector<std::vector<std::uint8_t>> records;
    for (std::size_t at = 0; at + 6 <= bytes.size();) {
        const std::uint32_t length = vt::le::U32(bytes, at + 2);
        if (at + 6 + length > bytes.size()) break;
        records.emplace_back(bytes.begin() + static_cast<long>(at + 6),
                             bytes.begin() + static_cast<long>(at + 6 + length));
        at += 6 + length;
    }
    return records;
}

class RemoteProgramDlgTest : public ::testing::Test {
protected:
    RemoteProgramDlgTest() {
        config_.GetRecord().SetText(SuiteConfigRecord::dataFolder, (folder_.Path() / "data").string());
        model_.ApplyLoggerType(12, 0);  // 4 channels
        for (int c = 0; c < 4; ++c) *model_.GetAlarmLevels(c) = {5.0f, 1.0f, 2.0f};
        model_.SetTelephoneNumber(0, "0123");
        SetRecordText(session_.loggerNumber, "+44 7700/900123");
        SetRecordText(session_.uploadUrl, "http://web.example");
        SetRecordText(session_.ftpHost, "ftp.example");
    }

    // Runs the dialog's initialisation on a fake view of its template, then OK.
    std::unique_ptr<CRemoteProgramDlg> Run(std::uint8_t connectionType) {
        session_.connectionType = connectionType;
        auto dlg = std::make_unique<CRemoteProgramDlg>(&options_, &session_, &model_, 900, 0);
        dlg->SetConfig(&config_);
        dlg->SetSender(&sender_);
        EXPECT_TRUE(vt::InitialiseDialog(*dlg, view_, g_wordTable));
        if (!view_.Ended()) dlg->OnOK(view_);
        return dlg;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : ui_.Boxes()) out.push_back(b.text);
        return out;
    }

    static constexpr const char* kFile = "Upload+447700900123_231114221320.txt";
    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    envtest::ScopedEnv utc_{"TZ", "UTC"};
    vt::FakeClock clock_;  // 14 November 2023, 22:13:20
    vt::FakeSleeper sleeper_{&clock_};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{&clock_, &sleeper_, &ui_};
    remote_test::ScopedWords words_{{0, "OK"},
                                    {961, "SMS"},
                                    {962, "Queued for the"},
                                    {963, "polling"},
                                    {964, "program."},
                                    {CRemoteProgramDlg::kWordNotQueued, "Not queued for polling."},
                                    {CRemoteProgramDlg::kWordDiskFull, "The disk is full: not queued."},
                                    {1032, "Channel %d: the value %f does not fit the logger."},
                                    {1033, "Channel %d: the level %f does not fit the logger."},
                                    {1035, "Some values could not be written to the logger."},
                                    {1036, "Values must lie from %f to %f."},
                                    {1041, "Sending"},
                                    {1042, "Posting"},
                                    {1043, "the file"},
                                    {1044, "Upload failed"},
                                    {1045, "No folder"},
                                    {1046, "Internet"},
                                    {1047, "Command file"},
                                    {1048, "written"},
                                    {1049, "and sent."},
                                    {kWordCommandFolderDiskFull, "The command folder's disk is full."},
                                    {kWordWorkingFolderDiskFull, "The working folder's disk is full."},
                                    {kHeldFileGaveUpWord, "%s: held"}};
    CSuiteConfig config_{ComPortSources{folder_.Path().string(), "/nonexistent"}};
    CAlarmConfig model_;
    UploadOptions options_;  // levels, telephones, comments and alarm entries
    SessionRecord session_;
    remote_test::FakeHttp http_;
    remote_test::FakeFtp ftp_;
    CCommandFileSender sender_{http_, ftp_, {}};
    FakeDialogView view_ = FakeDialogView::FromTemplate("remote_program_dlg.xrc");
};

TEST_F(RemoteProgramDlgTest, ARequestFileAnotherProgramHeldIsNamedAndTheNextMessageDoesNotWaitAgain) {
    // Another program holds the request file through every try of the first of the two messages:
    // nothing is queued, the user reads which file another program held, and the second message
    // is not tried, so the window waits once and not once per message.
    const std::filesystem::path file = folder_.Sub("data/allusers") / "remoterequest.001";
    vt_test::WriteFile(file, std::string());
    vt_test::LockHolder other(file);
    const auto dlg = Run(kConnectionSms);
    ASSERT_EQ(BoxTexts().size(), 1u);
    const std::string text = BoxTexts()[0];
    EXPECT_EQ(text.rfind("Not queued for polling.\n", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with("allusers/remoterequest.001: held")) << text;
    EXPECT_EQ(sleeper_.Sleeps().size(), 60u);
    EXPECT_NE(dlg->Outcome(), RemoteProgramOutcome::Queued);
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(RemoteProgramDlgTest, SmsModeQueuesEveryMessageAsOneRequest) {
    folder_.Sub("data/allusers");
    const auto dlg = Run(kConnectionSms);
    EXPECT_EQ(view_.caption, "SMS");
    EXPECT_EQ(view_.GetText(CRemoteProgramDlg::kLine1), "Queued for the");
    EXPECT_EQ(view_.GetText(CRemoteProgramDlg::kLine3), "program.");
    EXPECT_TRUE(ui_.Boxes().empty());
    EXPECT_EQ(dlg->Outcome(), RemoteProgramOutcome::Queued);
    EXPECT_EQ(view_.Ended(), vt::kIdOk);

    // 4 channels: telephones and levels in one message, entries and comment in the next.
    const std::vector<CommandBytes> messages = ComposeSmsMessages(model_, options_, 900).value();
    ASSERT_EQ(messages.size(), 2u);
    const auto stored = StoredRequests(folder_.Path() / "data/allusers/remoterequest.001");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(dlg->SmsRequestsWritten(), 2);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        ASSERT_EQ(stored[i].size(), R::kSize);
        const std::span<const std::uint8_t> r(stored[i]);
        EXPECT_EQ(r[R::kType], 'S');
        EXPECT_EQ(vt::le::Text(r, R::kLabel, R::kLabelSize), "Command");
        EXPECT_EQ(vt::le::Text(r, R::kTelephone, R::kTelephoneSize), "+44 7700/900123");
        EXPECT_EQ(vt::le::U16(r, R::kPayloadLength), messages[i].size());
        EXPECT_TRUE(std::equal(messages[i].begin(), messages[i].end(), r.begin() + R::kPayload)) << i;
        EXPECT_EQ(vt::le::I32(r, R::kTime), config_.GetLoggerNow(nullptr));
        EXPECT_EQ(vt::le::I32(r, R::kInt352), -1);
        EXPECT_EQ(vt::le::U16(r, R::kWord360), 0xFFFF);
    }
    // The same settings again replace the queued requests instead of adding to them.
    view_ = FakeDialogView::FromTemplate("remote_program_dlg.xrc");
    Run(kConnectionSms);
    EXPECT_EQ(StoredRequests(folder_.Path() / "data/allusers/remoterequest.001").size(), 2u);
}

TEST_F(RemoteProgramDlgTest, AFailedSmsUploadShowsOnlyItsFailureAndWhatDidNotFit) {
    // Each failure: one box that says what went wrong, nothing queued, and the dialog ends by
    // itself without the lines that tell the user the commands were queued.
    const std::string heading = "Some values could not be written to the logger.\n\n";
    const struct {
        const char* legend;
        bool requestFolder;
        std::function<void(CAlarmConfig&, UploadOptions&)> spoil;
        std::string box;
    } cases[] = {
        {"the request cannot be written", false, [](CAlarmConfig&, UploadOptions&) {},
         "Not queued for polling."},
        {"a level beyond what the sample rate lets the logger hold", true,
         [](CAlarmConfig& m, UploadOptions&) {
             *m.GetAlarmLevels(1) = {5.0f, 1.0f, 40.0f};
         },
         heading + "Channel 2: the level 40.000000 does not fit the logger.\n\n"
                   "Values must lie from -36.408890 to 36.407776."},
        {"a memory logger's level beyond what the sample rate lets the logger hold", true,
         [](CAlarmConfig& m, UploadOptions&) {
             m.ApplyLoggerType(14, 0);
             *m.GetAlarmLevels(1) = {5.0f, 1.0f, 40.0f};
         },
         heading + "Channel 2: the level 40.000000 does not fit the logger.\n\n"
                   "Values must lie from -36.408890 to 36.407776."},
        {"a profile value beyond 16 bits", true,
         [](CAlarmConfig& m, UploadOptions& o) {
             o.profiles = 1;
             m.GetHourlyProfilesRaw(0)->values[5] = 40000.0f;
         },
         heading + "Channel 1: the value 40000.000000 does not fit the logger.\n\n"
                   "Values must lie from -32768.000000 to 32767.000000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        vt_test::ScratchFolder data;
        config_.GetRecord().SetText(SuiteConfigRecord::dataFolder, data.Path().string());
        if (c.requestFolder) data.Sub("allusers");
        CAlarmConfig model;
        model.CopyFrom(model_);
        UploadOptions options = options_;
        c.spoil(model, options);
        ui_.Clear();
        view_ = FakeDialogView::FromTemplate("remote_program_dlg.xrc");
        CRemoteProgramDlg dlg(&options, &session_, &model, 900, 0);
        dlg.SetConfig(&config_);
        vt::InitialiseDialog(dlg, view_, g_wordTable);
        EXPECT_EQ(dlg.Outcome(), RemoteProgramOutcome::Failed);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(view_.endings, std::vector<int>{vt::kIdCancel}) << "ended without the user's OK";
        for (int line : {CRemoteProgramDlg::kLine1, CRemoteProgramDlg::kLine2, CRemoteProgramDlg::kLine3})
            EXPECT_EQ(view_.GetText(line), "") << line;
        EXPECT_TRUE(StoredRequests(data.Path() / "allusers/remoterequest.001").empty()) << "nothing queued";
    }
}

TEST_F(RemoteProgramDlgTest, AFullDiskIsToldAsOneAndNotedInTheLog) {
    // The folder each road writes into lies on a small disk with no room left: the user reads
    // that the disk is full, "FileErrors.txt" names the file with the full disk as its cause,
    // and no command file is left. The log is in the working folder: where that folder is the
    // full disk, an existing log still takes the line in the room its last page has.
    enum class Place { DataFolder, CommandFolder, WorkingFolder };
    struct Case {
        const char* legend;
        std::uint8_t connection;
        Place full;
        const char* box;
        std::string loggedFile;  // the end of the name the log line gives
    };
    const Case cases[] = {
        {"SMS request file", kConnectionSms, Place::DataFolder, "The disk is full: not queued.",
         "/allusers/remoterequest.001"},
        {"command file left in the command folder", kConnectionInternet, Place::CommandFolder,
         "The command folder's disk is full.", std::string("/cmd/") + kFile},
        {"command file written to be sent", kConnectionInternet, Place::WorkingFolder,
         "The working folder's disk is full.", std::string(" ") + kFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string disk = folder_.Sub(std::string("disk ") + std::to_string(static_cast<int>(c.full)));
        std::filesystem::remove(folder_ / "FileErrors.txt");
        const vt_test::PrivateDiskRun run = vt_test::RunOnPrivateDisk(disk, 1 << 20, [&](int report) {
            std::string log = folder_ / "FileErrors.txt";
            if (c.full == Place::DataFolder) {
                std::filesystem::create_directories(disk + "/allusers");
                config_.GetRecord().SetText(SuiteConfigRecord::dataFolder, disk);
            } else if (c.full == Place::CommandFolder) {
                auto flags = config_.GetRecord().Span(SuiteConfigRecord::connectionFlags.Row(2));
                flags[0] = 1;
                flags[2] = 21;
                config_.GetRecord().SetText(SuiteConfigRecord::programFolders.Row(2), disk + "/prog");
                std::filesystem::create_directories(disk + "/cmd");
            } else {
                log = disk + "/FileErrors.txt";
                vt_test::WriteFile(log, std::string("an earlier line\n"));
                if (::chdir(disk.c_str()) != 0) return 1;
            }
            vt_test::DiskFiller filler(disk);
            if (!filler.LeaveFreePages(0)) return 1;
            const auto dlg = Run(c.connection);
            std::string text = dlg->Outcome() == RemoteProgramOutcome::Failed ? "failed\n" : "not failed\n";
            for (const std::string& box : BoxTexts()) text += box + "\n";
            for (const auto& entry : std::filesystem::recursive_directory_iterator(disk))
                if (entry.path().filename().string().starts_with("Upload"))
                    text += "left: " + entry.path().string() + "\n";
            return vt_test::ReportSeenAndLogged(report, text, vt_test::ReadText(log));
        });
        if (!run.ran) GTEST_SKIP() << run.report;
        ASSERT_EQ(run.status, 0) << run.report;
        const std::optional<vt_test::SeenAndLogged> got = vt_test::SplitSeenAndLogged(run.report);
        ASSERT_TRUE(got) << run.report;
        EXPECT_EQ(got->seen, std::string("failed\n") + c.box + "\n");
        EXPECT_TRUE(got->logged.ends_with(c.loggedFile + " (tries:1 cause:13)\n")) << got->logged;
    }
}

TEST_F(RemoteProgramDlgTest, InternetModeSendsTheCommandFile) {
    const auto dlg = Run(kConnectionInternet);
    EXPECT_EQ(dlg->Outcome(), RemoteProgramOutcome::Sent);
    EXPECT_EQ(view_.Ended(), vt::kIdOk);
    // Once the server has taken the file the dialog no longer reads as if it were being sent.
    EXPECT_EQ(view_.caption, "Internet");
    EXPECT_EQ(view_.GetText(CRemoteProgramDlg::kLine1), "Command file");
    EXPECT_EQ(view_.GetText(CRemoteProgramDlg::kLine3), "and sent.");
    ASSERT_EQ(http_.posts.size(), 1u);
    const std::optional<CommandBytes> buffer = ComposeCommandBuffer(model_, options_, 900);
    ASSERT_TRUE(buffer.has_value());
    EXPECT_EQ(http_.posts[0].body, "command=447700900123_231114221320%2C" + HexText(*buffer));
    EXPECT_FALSE(std::filesystem::exists(folder_ / kFile)) << "a delivered file is removed";
}

TEST_F(RemoteProgramDlgTest, InternetModeLeavesTheFileInTheCommandFolder) {
    auto flags = config_.GetRecord().Span(SuiteConfigRecord::connectionFlags.Row(2));
    flags[0] = 1;
    flags[2] = 21;
    config_.GetRecord().SetText(SuiteConfigRecord::programFolders.Row(2), folder_ / "suite/prog");
    const auto dlg = Run(kConnectionInternet);
    EXPECT_EQ(dlg->Outcome(), RemoteProgramOutcome::LeftInCommandFolder);
    EXPECT_EQ(view_.caption, "Internet");
    EXPECT_EQ(view_.GetText(CRemoteProgramDlg::kLine3), "and sent.");
    EXPECT_EQ(vt_test::ReadText(folder_.Path() / "suite/cmd" / kFile),
              HexText(*ComposeCommandBuffer(model_, options_, 900)));
    EXPECT_TRUE(http_.posts.empty());
    EXPECT_EQ(view_.Ended(), vt::kIdOk);

    // A command folder that cannot be made: the error is shown and the dialog stays open
    // until OK, which ends it without success.
    std::filesystem::remove_all(folder_.Path() / "suite/cmd");
    vt_test::WriteFile(folder_.Path() / "suite/cmd", std::string("a file"));
    view_ = FakeDialogView::FromTemplate("remote_program_dlg.xrc");
    auto failed = std::make_unique<CRemoteProgramDlg>(&options_, &session_, &model_, 900, 0);
    failed->SetConfig(&config_);
    vt::InitialiseDialog(*failed, view_, g_wordTable);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No folder"});
    EXPECT_FALSE(view_.Ended());
    failed->OnOK(view_);
    EXPECT_EQ(view_.Ended(), vt::kIdCancel);
    EXPECT_EQ(failed->Outcome(), RemoteProgramOutcome::Failed);
}

TEST_F(RemoteProgramDlgTest, InternetFailuresEndTheDialogWithoutSuccess) {
    // Neither HTTP nor FTP takes the file: the error, the dialog closed, no file left.
    http_.reply = {true, 200, "error", ""};
    ftp_.refuseLogin = true;
    auto dlg = Run(kConnectionInternet);
    EXPECT_EQ(dlg->Outcome(), RemoteProgramOutcome::Failed);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Upload failed"});
    EXPECT_EQ(view_.endings, std::vector<int>{vt::kIdCancel});
    EXPECT_FALSE(std::filesystem::exists(folder_ / kFile));

    // HTTP refused, FTP takes it.
    ui_.Clear();
    ftp_.refuseLogin = false;
    view_ = FakeDialogView::FromTemplate("remote_program_dlg.xrc");
    dlg = Run(kConnectionInternet);
    EXPECT_EQ(dlg->Outcome(), RemoteProgramOutcome::Sent);
    EXPECT_EQ(ftp_.files.count("upload/" + std::string(kFile)), 1u);
    EXPECT_TRUE(ui_.Boxes().empty());
    EXPECT_EQ(view_.caption, "Internet");
    EXPECT_EQ(view_.GetText(CRemoteProgramDlg::kLine2), "written") << "the FTP send has ended too";

    // Settings that cannot be composed (an hourly profile value beyond the logger's 16 bits):
    // nothing written or sent, and the value is named.
    ui_.Clear();
    http_.posts.clear();
    model_.ApplyLoggerType(12, 0);
    model_.GetHourlyProfilesRaw(1)->values[3] = 40000.0f;
    options_.profiles = 1;
    view_ = FakeDialogView::FromTemplate("remote_program_dlg.xrc");
    dlg = Run(kConnectionInternet);
    EXPECT_EQ(dlg->Outcome(), RemoteProgramOutcome::Failed);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("Channel 2"), std::string::npos) << BoxTexts()[0];
    EXPECT_EQ(view_.endings, std::vector<int>{vt::kIdCancel});
    EXPECT_TRUE(http_.posts.empty());
}

}  // namespace
