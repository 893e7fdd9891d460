// The program's own messages against a suite whose word files hold texts of their own under
// every number they own: the word table is loaded as the program loads it (the suite's lists
// from the suite folder, the program's own list from beside the program), and the dialogs that
// show those messages are driven until they show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/profile_import_dialog.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "logger/site_data_writer.h"
#include "logger/stored_alarm_config.h"
#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/process.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "platform/ui_services.h"
#include "remote/remote_program_dialog.h"
#include "shell/own_words_built_in.h"
#include "suite/com_port_list.h"
#include "suite/scoped_env.h"
#include "suite/suite_config.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "suite_writers.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::FakeDialogView;

constexpr std::int64_t kMidnight = 1'704'067'200;  // 2024-01-01 00:00
constexpr std::int64_t kDay = 86400;
constexpr const char* kDataFile = "A0001001.01H";

std::string SuiteText(int number) {
    return "suite text " + std::to_string(number);
}

// A word file of the list `first`..`first + count - 1` in which every word reads "suite text N".
std::vector<std::uint8_t> SuiteWordFile(int first, int count) {
    std::vector<vt_test::WordRecord> records;
    for (int n = first; n < first + count; ++n) records.push_back({"k", SuiteText(n)});
    return vt_test::WordFile(records);
}

// The program's own list, compiled from its English source as the build compiles it.
std::vector<std::uint8_t> OwnWordFile() {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/res/words/own.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::map<int, std::string> words;
    std::string error;
    EXPECT_TRUE(demo::ParseWordSource(text.str(), kOwnWordList.first + kOwnWordList.count, words, &error))
        << error;
    return demo::MakeWordFile(words, kOwnWordList.first, kOwnWordList.count);
}

class RecordingStarter final : public vt::IProcessStarter {
public:
    bool Start(const std::vector<std::string>&, const std::string&) override {
        ++starts;
        return true;
    }
    int starts = 0;
};

class OwnWordsTest : public ::testing::Test {
protected:
    OwnWordsTest() {
        for (const WordListEntry& list : kProgramWordLists)
            vt_test::WriteFile(suite_.File(std::string(list.name) + ".eng"),
                               SuiteWordFile(list.first, list.count));
        const std::filesystem::path program = suite_.Sub("program");
        vt_test::WriteFile((program / "vntrown.eng").string(), OwnWordFile());
        words_.SetProgramFolder(program.string());
        words_.LoadWordFiles(kProgramWordLists);
        words_.LoadOwnWordFile(BuiltInOwnWords());
        g_wordTable = &words_;
        suite_.Sub("data");
        suite_.Sub("viewer");
        config_.GetRecord().SetText(SuiteConfigRecord::dataFolder, Data());
    }
    ~OwnWordsTest() override { g_wordTable = nullptr; }

    std::string Data() const { return suite_.File("data"); }

    // The profile import dialog of a site with one day of logged data, opened on a fake view of
    // its template with the viewer's selection of `file` from `start`; the suite's viewer
    // program is missing.
    struct Import {
        std::unique_ptr<CAlarmConfig> model = std::make_unique<CAlarmConfig>();
        std::unique_ptr<CDataProfileImportDlg> dlg;
        FakeDialogView view = FakeDialogView::FromTemplate("profile_import_dlg.xrc");
    };
    Import OpenProfileImport(const std::string& file, std::int64_t start) {
        std::string folder;
        BuildSiteFolderPath("AB12", "007", nullptr, folder, Data().c_str());
        std::filesystem::create_directories(folder);
        vt_test::SiteDataSpec data;
        data.startOfLogging = kMidnight;
        data.storageCode = 113;
        data.series = vt_test::FloatSeries(std::vector<float>(96, 5.0f));
        EXPECT_TRUE(vt_test::WriteSiteDataSet(folder + "/" + kDataFile, data));
        std::vector<std::uint8_t> selection(40, 0);
        std::memcpy(selection.data(), "AB12007", 7);
        std::memcpy(selection.data() + 8, file.data(), std::min<std::size_t>(file.size(), 12));
        vt::le::PutI32(selection, 28, static_cast<std::int32_t>(start));
        vt_test::WriteFile(Data() + "/profile.exp", selection);

        Import o;
        o.model->ApplyLoggerType(1, 0);
        o.model->SetSite("AB12", nullptr, "007", nullptr);
        o.dlg = std::make_unique<CDataProfileImportDlg>(*o.model, nullptr, 0);
        o.dlg->SetDataFolder(Data().c_str());
        o.dlg->SetViewerStarter(starter_, suite_.File("viewer"));
        EXPECT_TRUE(vt::InitialiseDialog(*o.dlg, o.view, g_wordTable));
        return o;
    }
    // Imports the first day of the selection.
    FakeDialogView ImportFrom(const std::string& file, std::int64_t start) {
        Import o = OpenProfileImport(file, start);
        o.view.SetSelection(CDataProfileImportDlg::kLengthList, 0);
        o.dlg->OnOK(o.view);
        EXPECT_FALSE(o.view.Ended().has_value()) << "the dialog stays open for another choice";
        return o.view;
    }
    FakeDialogView StartViewer() {
        Import o = OpenProfileImport(kDataFile, kMidnight);
        o.dlg->OnCommand(o.view, CDataProfileImportDlg::kViewerButton, vt::ControlEvent::Clicked);
        EXPECT_EQ(starter_.starts, 0);
        return o.view;
    }
    // SMS programming of a logger when the polling program's request file cannot be written.
    FakeDialogView QueueSms() {
        CAlarmConfig model;
        model.ApplyLoggerType(12, 0);
        for (int c = 0; c < 4; ++c) *model.GetAlarmLevels(c) = {5.0f, 1.0f, 2.0f};
        UploadOptions options;
        SessionRecord session;
        session.connectionType = kConnectionSms;
        SetRecordText(session.loggerNumber, "+447700900123");
        CRemoteProgramDlg dlg(&options, &session, &model, 900, 0);
        dlg.SetConfig(&config_);
        FakeDialogView view = FakeDialogView::FromTemplate("remote_program_dlg.xrc");
        vt::InitialiseDialog(dlg, view, g_wordTable);
        EXPECT_EQ(dlg.Outcome(), RemoteProgramOutcome::Failed);
        return view;
    }

    vt_test::ScratchFolder suite_{vt_test::ScratchFolder::kEnter};
    envtest::ScopedEnv utc_{"TZ", "UTC"};
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{&clock_, &sleeper_, &ui_};
    CWordTable words_;
    CSuiteConfig config_{ComPortSources{suite_.Path().string(), "/nonexistent"}};
    RecordingStarter starter_;
};

// Each message of the program's own reads its own text in a suite whose word files hold other
// texts under every number up to 1053, while the dialog that shows it keeps the suite's texts.
TEST_F(OwnWordsTest, OwnMessagesReadTheirOwnTextsBesideASuitesWordFiles) {
    const struct {
        const char* legend;
        std::function<FakeDialogView()> show;
        int captionWord;  // a suite word the dialog shows
        std::string message;
    } cases[] = {
        {"the suite has no data viewer", [this] { return StartViewer(); },
         CDataProfileImportDlg::kCaptionWord,
         "This suite has no data viewer. Type the identity and the data file name of the logged data "
         "instead."},
        {"the logged data cannot be read", [this] { return ImportFrom("A0009001.01H", kMidnight); },
         CDataProfileImportDlg::kCaptionWord, "The logged data could not be read: nothing was imported."},
        {"no logged values in the chosen days",
         [this] { return ImportFrom(kDataFile, kMidnight + 10 * kDay); }, CDataProfileImportDlg::kCaptionWord,
         "No logged values lie in the chosen days: nothing was imported."},
        {"the SMS commands cannot be queued", [this] { return QueueSms(); }, 961,
         "The commands could not be queued for the polling program."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        ui_.Clear();
        const FakeDialogView view = c.show();
        EXPECT_EQ(view.caption, SuiteText(c.captionWord)) << "the suite's own texts reach the dialog";
        ASSERT_EQ(ui_.Boxes().size(), 1u);
        EXPECT_EQ(ui_.Boxes()[0].text, c.message);
    }
}

}  // namespace
