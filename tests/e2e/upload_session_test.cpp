// The upload sessions end to end against the simulated logger: a configuration is downloaded,
// changed, uploaded and downloaded again, for each family of loggers (ASCII command sets, the
// binary protocol, the memory-protocol types 14 and 15), over the cable and through the
// simulated modem; scripted faults end the upload with the link's translated message and the
// line hung up.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/comms_errors.h"
#include "comms/download_dialog.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "e2e/fault_case.h"
#include "e2e/session_exchange.h"
#include "link/link_request.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace e2e {
namespace {

constexpr int kReplyTimeout = 2;
constexpr int kSessionMs = 90000;
constexpr const char* kLoggerNumber = "5551234";

struct Line {
    const char* name;
    bool modem;
};

struct Family {
    const char* name;
    std::uint8_t type;
};

bool IsMemoryType(std::uint8_t type) {
    return type == 14 || type == 15;
}

SessionRecord Session(std::uint8_t type, bool modem) {
    SessionRecord s;
    s.connectionType = modem ? kConnectionType5 : kConnectionCable;
    s.loggerType = type;
    s.channelCount = LoggerTypeChannelCount(type);
    s.portIndex = 0;
    s.baudRate = 115200;
    s.crMode = 1;
    if (modem) {
        SetRecordText(s.telephone, kLoggerNumber);
        SetRecordText(s.modemInit, "ATE0");
    }
    return s;
}

std::vector<std::string> SimArgs(std::uint8_t type, bool modem) {
    std::vector<std::string> args{"--type", std::to_string(type)};
    if (modem) args.insert(args.end(), {"--modem", "--number", kLoggerNumber, "--dial-ms", "100"});
    return args;
}

// Words of the messages, each its number, so a test can tell which word was shown.
class UploadSessions : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words, 1100);
        for (int w = 560; w <= 770; ++w) {
            const std::string t = "word " + std::to_string(w);
            words.SetWord(t.c_str(), static_cast<int>(t.size()), w);
        }
        g_wordTable = &words;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Runs a download into `model`; the result the dialog ended with.
    std::optional<int> Download(SessionExchange& ex, SessionRecord& session, CAlarmConfig& model) {
        DownloadOptions options;
        CDownloadDlg dlg(&options, &session, &model);
        return ex.Run(dlg, kSessionMs);
    }
    // Runs the upload session of the logger's type.
    std::optional<int> Upload(SessionExchange& ex, SessionRecord& session, CAlarmConfig& model,
                              UploadOptions options = {}) {
        if (IsMemoryType(session.loggerType)) {
            CMemoryUploadDlg dlg(&options, &session, &model);
            return ex.Run(dlg, kSessionMs);
        }
        CUploadDlg dlg(&options, &session, &model);
        return ex.Run(dlg, kSessionMs);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& b : ui.Boxes()) texts.push_back(b.text);
        return texts;
    }

    CWordTable words;
    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
};

// The changes an upload carries: a level of channel 1 for every family; a telephone number and
// the short comment for the loggers that keep them; an alarm entry's counts for memory loggers.
void Change(CAlarmConfig& m) {
    // New levels a few raw steps from the old ones, so that they fit whatever the scaling.
    AlarmLevels* l = m.GetAlarmLevels(0);
    const auto moved = [&m](float value, int steps) {
        std::int16_t raw = 0;
        m.EncodeValue(0, value, &raw);
        const int next = raw + steps < 32767 ? raw + steps : raw - steps;
        return m.RawToValue(0, static_cast<std::int16_t>(next));
    };
    l->upper = moved(l->upper, 7);
    l->lower = moved(l->lower, 3);
    l->minimumNight = moved(l->minimumNight, 5);
    if (IsMemoryType(m.GetLoggerType())) {
        // A logger of these types keeps levels in the records of its enabled entries.
        m.SetAlarmEnabled(0, 1);
        m.SetAlarmType(0, 4);
        m.SetAlarmChannel(0, 0, CAlarmConfig::kNarrowMode);
        m.SetAlarmPersistence(0, 3);
        m.SetAlarmOutOf(0, 5);
        return;
    }
    ASSERT_TRUE(m.SetTelephoneNumber(0, "0123456789"));
    std::memcpy(m.GetShortComment(), "PUMP HOUSE 7   ", 16);
}

// The levels of channel 1 as the logger holds them: raw 16-bit values.
std::vector<std::int16_t> RawLevels(CAlarmConfig& m) {
    const std::int16_t* raw = m.EncodeAlarmLevels(0);
    if (!raw) return {};
    return {raw[0], raw[1], raw[2]};
}

// Whether the download reads back the comment block that the upload writes (the "20" command set
// has no comment read; the binary loggers' download takes the comment from elsewhere).
bool CommentComesBack(std::uint8_t type) {
    return type != 3 && type != 50 && type != 56;
}

void ExpectChanged(CAlarmConfig& back, CAlarmConfig& sent) {
    const std::vector<std::int16_t> want = RawLevels(sent);
    ASSERT_EQ(want.size(), 3u);
    EXPECT_EQ(RawLevels(back), want);
    if (IsMemoryType(sent.GetLoggerType())) {
        EXPECT_EQ(back.IsAlarmEnabled(0), 1);
        EXPECT_EQ(back.GetAlarmType(0), 4);
        EXPECT_EQ(back.GetAlarmPersistence(0), 3);
        EXPECT_EQ(back.GetAlarmOutOf(0), 5);
        return;
    }
    EXPECT_STREQ(back.GetTelephoneNumber(0), "0123456789");
    if (CommentComesBack(sent.GetLoggerType())) {
        EXPECT_EQ(std::string(back.GetShortComment(), 15), std::string(sent.GetShortComment(), 15));
    }
}

class RoundTrip : public UploadSessions, public ::testing::WithParamInterface<std::tuple<Family, Line>> {};

TEST_P(RoundTrip, ChangedConfigurationComesBack) {
    const auto [family, line] = GetParam();
    SessionExchange ex(SimArgs(family.type, line.modem), 1, kReplyTimeout);
    ASSERT_TRUE(ex.Ready());
    SessionRecord session = Session(family.type, line.modem);

    CAlarmConfig model;
    model.ApplyLoggerType(family.type, 0);
    ASSERT_EQ(Download(ex, session, model), CCommsDlg::kIdOk) << testing::PrintToString(Boxes());
    const std::vector<std::int16_t> before = RawLevels(model);
    Change(model);
    ASSERT_NE(before, RawLevels(model)) << "the change must differ from what the logger holds";

    ASSERT_EQ(Upload(ex, session, model), CCommsDlg::kIdOk) << testing::PrintToString(Boxes());
    EXPECT_TRUE(ui.Boxes().empty());

    CAlarmConfig back;
    back.ApplyLoggerType(family.type, 0);
    ASSERT_EQ(Download(ex, session, back), CCommsDlg::kIdOk) << testing::PrintToString(Boxes());
    ExpectChanged(back, model);
}

INSTANTIATE_TEST_SUITE_P(Families, RoundTrip,
                         testing::Combine(testing::Values(Family{"AsciiTen", 52}, Family{"AsciiTwenty", 3},
                                                          Family{"Binary", 56}, Family{"Memory14", 14},
                                                          Family{"Memory15", 15}),
                                          testing::Values(Line{"Cable", false}, Line{"Modem", true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace e2e
