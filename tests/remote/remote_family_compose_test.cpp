// What the remote roads carry for each logger family after another site's configuration was in
// memory: the dialog queues its SMS requests into the polling program's request file and leaves
// its command file in a command folder, and both are read back with a decoder written from the
// logger's side. Each holds exactly the parts the editor shows for the logger's type: no curve of
// another profile family, whatever the model still holds of the site before.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "platform/ui_services.h"
#include "remote/fake_net.h"
#include "remote/remote_program_dialog.h"
#include "suite/com_port_list.h"
#include "suite/scoped_env.h"
#include "suite/suite_config.h"
#include "support/fake_dialog_view.h"
#include "support/remote_decoder.h"
#include "support/scratch_folder.h"

namespace {

using Names = std::vector<std::string>;
constexpr int kRate = 60;

// The cable site worked on before: a type 56 logger with hourly profiles whose channel 2 has
// two day-type groups (days 1 to 5 and 6 to 7), and values in every other family's curves,
// rates of change and differential levels too, as a model that served several sites holds.
void CableSiteBefore(CAlarmConfig& m) {
    m.ApplyLoggerType(56, 0);
    m.ResetConfiguration();
    m.SetSite("0001", "North District", "004", "Cable Site");
    for (int c = 0; c < CAlarmConfig::kChannels; ++c) {
        *m.GetAlarmLevels(c) = {3.0f, 1.0f, 2.0f};
        *m.GetRateOfChange(c) = 0.5f;
        HourlyProfiles& h = *m.GetHourlyProfilesRaw(c);
        for (int d = 0; d < kDayTypes; ++d)
            for (int k = 0; k < HourlyProfiles::kPerDayType; ++k)
                h.values[static_cast<std::size_t>(d * HourlyProfiles::kPerDayType + k)] =
                    c == 1 && d >= 5 ? 17.0f : 21.0f;
        for (float& v : m.GetQuarterHourProfilesRaw(c)->values) v = 9.0f;
        for (float& v : m.GetEightPointProfilesRaw(c)->values) v = 4.0f;
    }
    for (int e = 0; e < CAlarmConfig::kEntries; ++e) *m.GetDifferentialLevel(e) = 1.0f;
    EXPECT_TRUE(m.SetTelephoneNumber(0, "07700900001"));
    m.GetAlarmEntry(0)->bytes = {0x81, 0x03, 1, 1};
    std::strcpy(m.GetShortComment(), "CABLE");
}

class RemoteFamilyTest : public ::testing::Test {
protected:
    RemoteFamilyTest() {
        config_.GetRecord().SetText(SuiteConfigRecord::dataFolder, (folder_.Path() / "data").string());
        folder_.Sub("data/allusers");
        // Command files go into the command folder beside the program folder of row 0.
        auto flags = config_.GetRecord().Span(SuiteConfigRecord::connectionFlags.Row(0));
        flags[0] = 1;
        flags[2] = 21;
        config_.GetRecord().SetText(SuiteConfigRecord::programFolders.Row(0), folder_ / "suite/prog");
        SetRecordText(session_.loggerNumber, "07700900123");
        options_.levels = options_.telephones = options_.comments = options_.alarmEntries = 1;
        options_.profiles = 1;
        options_.profileChoice = 0;
    }

    // "Enter New" on a site of `type`: the model keeps the alarm data of the site before.
    void EnterNew(int type) {
        CableSiteBefore(model_);
        model_.ApplyLoggerType(type, 0);
        model_.SetSite("0002", "River Zone", "001", "New Site");
        session_.loggerType = static_cast<std::uint8_t>(type);
    }

    void RunDialog(std::uint8_t connectionType) {
        session_.connectionType = connectionType;
        CRemoteProgramDlg dlg(&options_, &session_, &model_, kRate, 0);
        dlg.SetConfig(&config_);
        vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("remote_program_dlg.xrc");
        EXPECT_TRUE(vt::InitialiseDialog(dlg, view, g_wordTable));
        EXPECT_TRUE(ui_.Boxes().empty()) << ui_.Boxes().front().text;
    }

    // The SMS requests queued, each message decoded.
    std::vector<std::vector<vt_test::RemotePart>> QueuedSms() {
        const std::filesystem::path file = folder_.Path() / "data/allusers/remoterequest.001";
        std::filesystem::remove(file);
        RunDialog(kConnectionSms);
        std::vector<std::vector<vt_test::RemotePart>> messages;
        for (const vt_test::RemoteBytes& payload : vt_test::QueuedSmsPayloads(file))
            messages.push_back(vt_test::DecodeCommandBlock(payload, false));
        return messages;
    }

    // The command file left in the command folder, decoded.
    std::vector<vt_test::RemotePart> CommandFile() {
        const std::filesystem::path cmd = folder_.Path() / "suite/cmd";
        std::filesystem::remove_all(cmd);
        RunDialog(kConnectionInternet);
        std::vector<vt_test::RemotePart> parts;
        if (!std::filesystem::is_directory(cmd)) {
            ADD_FAILURE() << "no command file";
            return parts;
        }
        for (const auto& file : std::filesystem::directory_iterator(cmd))
            parts = vt_test::DecodeCommandBlock(vt_test::FromHexText(vt_test::ReadText(file.path())), true);
        return parts;
    }

    static std::vector<Names> NamesOf(const std::vector<std::vector<vt_test::RemotePart>>& messages) {
        std::vector<Names> out;
        for (const auto& m : messages) out.push_back(vt_test::PartNames(m));
        return out;
    }

    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    envtest::ScopedEnv utc_{"TZ", "UTC"};
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{&clock_, &sleeper_, &ui_};
    remote_test::ScopedWords words_{{0, "OK"}};
    CSuiteConfig config_{ComPortSources{folder_.Path().string(), "/nonexistent"}};
    CAlarmConfig model_;
    UploadOptions options_;
    SessionRecord session_;
};

const std::string kTelSms = "telephones 1-3", kTelFile = "telephones 1-8", kEntries = "alarm entries 1-7",
                  kComment = "short comment";
// The hourly packets of a four-channel logger after the cable site: one group a channel but
// channel 2's two.
const Names kHourlyPackets = {"hourly profile channel 1 days 7F", "hourly profile channel 2 days 1F",
                              "hourly profile channel 2 days 60", "hourly profile channel 3 days 7F",
                              "hourly profile channel 4 days 7F"};

Names Join(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every family with all parts chosen, profiles of every channel: an SMS and a command file carry
// the curves of the logger's own family where they carry curves at all, and none of another.
TEST_F(RemoteFamilyTest, EachRoadCarriesOnlyTheFamilyTheEditorShows) {
    struct Case {
        const char* legend;
        int type;
        std::vector<Names> sms;
        Names file;
    };
    const Case cases[] = {
        {"type 1, quarter-hour profiles, 2 channels",
         1,
         {{kTelSms, "levels 1-2", kEntries, kComment}},
         {kTelFile, "levels 1-2", kEntries, kComment}},
        {"type 3, quarter-hour profiles, 7 channels",
         3,
         {{kTelSms, "levels 1-7"}, {kEntries, kComment}},
         {kTelFile, "levels 1-7", kEntries, kComment}},
        {"type 12, hourly profiles",
         12,
         {{kTelSms, "levels 1-4"}, {kEntries, kComment}},
         Join({kTelFile, "levels 1-4", kEntries, kComment}, kHourlyPackets)},
        {"type 56, hourly profiles",
         56,
         {{kTelSms, "levels 1-4"}, {kEntries, kComment}},
         Join({kTelFile, "levels 1-4", kEntries, kComment}, kHourlyPackets)},
        {"type 14, eight-point profiles",
         14,
         {{kTelSms, "levels 1-4"}, {kEntries, kComment}, {"differential level x16"}},
         {"memory alarm record x6", "memory eight-point area x42", "memory setup flag"}},
        {"type 15, eight-point profiles",
         15,
         {{kTelSms, "levels 1-4"}, {kEntries, kComment}, {"differential level x16"}},
         {"memory alarm record x6", "memory eight-point area x42", "memory setup flag"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        EnterNew(c.type);
        std::vector<Names> sms = c.sms;
        // The hourly loggers' SMS: one message a profile packet, after the settings.
        if (model_.GetProfileFamily() == kProfileHourly)
            for (const std::string& packet : kHourlyPackets) sms.push_back({packet});
        const auto queued = QueuedSms();
        EXPECT_EQ(NamesOf(queued), sms);
        const std::vector<vt_test::RemotePart> file = CommandFile();
        EXPECT_EQ(vt_test::PartNames(file), c.file);
        // A packet holds the curves the hourly page shows: channel 2's first group 21, its
        // second 17, in the lower and the upper band.
        for (const vt_test::RemotePart& part : file) {
            if (part.name != "hourly profile channel 2 days 60") continue;
            EXPECT_EQ(part.bytes[3], 17);
            EXPECT_EQ(part.bytes[51], 17);
        }
    }
}

// A logger of the hourly types whose setup flags switch the hourly profiles off shows no profile
// page: neither road carries the curves still in memory.
TEST_F(RemoteFamilyTest, AnHourlyTypeWithoutProfilesCarriesNoPacket) {
    EnterNew(12);
    model_.Image().block[LoggerInfoImage::kSetupFlags] &=
        static_cast<std::uint8_t>(~LoggerInfoImage::kSetupFlagHourlyProfiles);
    ASSERT_EQ(model_.GetProfileFamily(), kProfileNone);
    EXPECT_EQ(NamesOf(QueuedSms()), (std::vector<Names>{{kTelSms, "levels 1-4"}, {kEntries, kComment}}));
    EXPECT_EQ(vt_test::PartNames(CommandFile()), (Names{kTelFile, "levels 1-4", kEntries, kComment}));
}

// An empty number goes out as a slot not in use, 16 spaces, however the model came to hold it:
// cleared on the telephone page, read from a logger as "ATD" and CR, loaded from a stored file,
// or never set. The stored file itself still loads and saves byte for byte as before.
TEST_F(RemoteFamilyTest, AnEmptyNumberGoesOutAsASlotNotInUse) {
    const std::string notInUse(16, ' ');
    std::string dialled = "ATD07700900002\r";
    dialled.resize(16, ' ');
    struct Form {
        const char* legend;
        void (*empty)(CAlarmConfig&, const char* data);
    };
    const Form forms[] = {
        {"cleared on the telephone page", [](CAlarmConfig& m, const char*) { m.SetTelephoneNumber(1, ""); }},
        {"read from a logger",
         [](CAlarmConfig& m, const char*) {
             std::array<std::uint8_t, TelephoneSlot::kSize> raw{};
             raw.fill(' ');
             std::memcpy(raw.data(), "ATD\r", 4);
             m.SetTelephoneSlotRaw(1, raw);
         }},
        {"loaded from a stored file",
         [](CAlarmConfig& m, const char* data) {
             ASSERT_EQ(SaveStoredConfig(m, 4, "before", data), 1);
             ASSERT_EQ(LoadStoredConfig(m, 4, data), 1);
         }},
        {"never set", [](CAlarmConfig& m, const char*) { m.GetTelephoneSlot(1)->bytes.fill(' '); }},
    };
    const std::string data = (folder_.Path() / "data").string();
    for (const Form& f : forms) {
        SCOPED_TRACE(f.legend);
        EnterNew(14);
        ASSERT_TRUE(model_.SetTelephoneNumber(2, "07700900002"));
        model_.GetTelephoneSlot(1)->bytes.fill(' ');
        f.empty(model_, data.c_str());
        ASSERT_STREQ(model_.GetTelephoneNumber(1), "") << "shown as an empty number";
        const auto queued = QueuedSms();
        ASSERT_FALSE(queued.empty());
        ASSERT_FALSE(queued[0].empty());
        ASSERT_EQ(queued[0][0].name, kTelSms);
        EXPECT_EQ(vt_test::SlotInBlock(queued[0][0], 1), notInUse);
        EXPECT_EQ(vt_test::SlotInBlock(queued[0][0], 2), dialled);
        EnterNew(12);
        ASSERT_TRUE(model_.SetTelephoneNumber(2, "07700900002"));
        model_.GetTelephoneSlot(1)->bytes.fill(' ');
        f.empty(model_, data.c_str());
        const std::vector<vt_test::RemotePart> file = CommandFile();
        ASSERT_FALSE(file.empty());
        ASSERT_EQ(file[0].name, kTelFile);
        EXPECT_EQ(vt_test::SlotInBlock(file[0], 1), notInUse);
        EXPECT_EQ(vt_test::SlotInBlock(file[0], 2), dialled);
    }
    // The stored configuration itself loads as before: its empty row becomes "ATD" and CR in the
    // model, shown as an empty number, and goes out as a slot not in use (above).
    EnterNew(12);
    ASSERT_TRUE(model_.SetTelephoneNumber(0, "07700900001"));
    model_.GetTelephoneSlot(1)->bytes.fill(' ');
    ASSERT_EQ(SaveStoredConfig(model_, 5, "stored", data.c_str()), 1);
    auto loaded = std::make_unique<CAlarmConfig>();
    loaded->ApplyLoggerType(12, 0);
    loaded->SetSite("0002", "River Zone", "001", "New Site");
    ASSERT_EQ(LoadStoredConfig(*loaded, 5, data.c_str()), 1);
    const auto& slot = loaded->GetTelephoneSlot(1)->bytes;
    EXPECT_EQ(std::string(slot.begin(), slot.end()), "ATD\r            ");
}

}  // namespace
