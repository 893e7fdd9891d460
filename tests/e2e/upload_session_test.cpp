// The upload sessions end to end against the simulated logger: a configuration is downloaded,
// changed, uploaded and downloaded again, for each family of loggers (ASCII command sets, the
// binary protocol, the memory-protocol types 14 and 15), over the cable and through the
// simulated modem; scripted faults end the upload with the link's translated message and the
// line hung up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "comms/comms_errors.h"
#include "comms/download_dialog.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "comms/upload_messages.h"
#include "e2e/config_compare.h"
#include "e2e/fault_case.h"
#include "e2e/session_exchange.h"
#include "e2e/upload_change.h"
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
constexpr int kRoundTripSessionMs = 240000;  // a whole configuration and report over paced ASCII commands
constexpr const char* kLoggerNumber = "5551234";

struct Line {
    const char* name;
    bool modem;
};

struct Family {
    const char* name;
    std::uint8_t type;
};

void PrintTo(const Line& l, std::ostream* os) {
    *os << l.name;
}
void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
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
    std::vector<std::string> args = Joined({"--type", std::to_string(type)}, SiteArgs("0001", "001"));
    if (modem) args.insert(args.end(), {"--modem", "--number", kLoggerNumber, "--dial-ms", "100"});
    return args;
}

// Words of the messages, each its number, so a test can tell which word was shown.
class UploadSessions : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words, kOwnWordList.first + kOwnWordList.count);
        for (int w = 560; w <= 770; ++w) {
            const std::string t = "word " + std::to_string(w);
            words.SetWord(t.c_str(), static_cast<int>(t.size()), w);
        }
        const std::string partly = "word " + std::to_string(kWordPartlyWritten);
        words.SetWord(partly.c_str(), static_cast<int>(partly.size()), kWordPartlyWritten);
        g_wordTable = &words;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Runs a download into `model`; the result the dialog ended with.
    std::optional<int> Download(SessionExchange& ex, SessionRecord& session, CAlarmConfig& model,
                                DownloadOptions options = {}, int maxMs = kSessionMs) {
        CDownloadDlg dlg(&options, &session, &model);
        return ex.Run(dlg, maxMs);
    }
    // Runs the upload session of the logger's type.
    std::optional<int> Upload(SessionExchange& ex, SessionRecord& session, CAlarmConfig& model,
                              UploadOptions options = {}, int maxMs = kSessionMs) {
        if (IsMemoryLoggerType(session.loggerType)) {
            CMemoryUploadDlg dlg(&options, &session, &model);
            return ex.Run(dlg, maxMs);
        }
        CUploadDlg dlg(&options, &session, &model);
        return ex.Run(dlg, maxMs);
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

class RoundTrip : public UploadSessions, public ::testing::WithParamInterface<std::tuple<Family, Line>> {};

// The fields Change() touches, as the comparison names them: what the first download and the
// configuration sent must differ in.
std::vector<std::string> ChangedFields(CAlarmConfig& sent) {
    std::vector<std::string> fields = {"entry 2 channel",
                                       "telephone slot 1",
                                       "channel 1 upper level",
                                       "channel 1 lower level",
                                       "channel 1 minimum night level",
                                       "short comment"};
    constexpr int kDayType = 1, kPoint = 5;
    if (sent.GetProfileFamily() == kProfileQuarterHour)
        fields.push_back("channel 2 quarter-hour profile value " +
                         std::to_string(kDayType * QuarterHourProfiles::kPoints + kPoint));
    if (sent.GetProfileFamily() == kProfileHourly)
        fields.push_back(
            "channel 2 hourly profile value " +
            std::to_string(kDayType * HourlyProfiles::kPerDayType + HourlyProfiles::kHours + kPoint));
    return fields;
}

// Download, change, upload, download again: the second download holds the whole configuration
// that was sent, every field of it, the changed ones and all the others.
TEST_P(RoundTrip, WholeConfigurationComesBack) {
    const auto [family, line] = GetParam();
    SessionExchange ex(SimArgs(family.type, line.modem), 1, kReplyTimeout);
    ASSERT_TRUE(ex.Ready());
    SessionRecord session = Session(family.type, line.modem);
    const int channels = session.channelCount;

    // The settings and the exceedances (the per-channel report reads are the download tests').
    DownloadOptions everything;
    everything.profiles = everything.exceedances = 1;
    UploadOptions withProfiles;
    withProfiles.profiles = 1;
    // The ASCII command sets send a quarter-hour profile as seven paced writes a channel: only
    // the changed channel's go both ways (choice 3: channel 2).
    if (GetProfileFamily(family.type, nullptr, 1) == kProfileQuarterHour)
        everything.profileChoice = withProfiles.profileChoice = 3;

    CAlarmConfig first;
    first.ApplyLoggerType(family.type, 0);
    ASSERT_EQ(Download(ex, session, first, everything, kRoundTripSessionMs), CCommsDlg::kIdOk)
        << testing::PrintToString(Boxes());
    CAlarmConfig sent;
    sent.CopyFrom(first);
    Change(sent);
    const std::vector<std::string> changed = DifferingFields(sent, first, channels);
    if (IsMemoryLoggerType(family.type)) {
        const MemoryEntries e = PickMemoryEntries(first, channels);
        const std::vector<std::string> fields = {"channel 1 upper level", "channel 1 lower level",
                                                 "channel 1 minimum night level",
                                                 "entry " + std::to_string(e.moved + 1) + " channel"};
        EXPECT_THAT(changed, testing::IsSupersetOf(fields));
        EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [](const std::string& f) {
            return f.find("eight-point profile") != f.npos;
        })) << testing::PrintToString(changed);
    } else {
        EXPECT_EQ(changed, ChangedFields(sent));
    }
    CAlarmConfig want;
    want.CopyFrom(sent);

    ASSERT_EQ(Upload(ex, session, sent, withProfiles, kRoundTripSessionMs), CCommsDlg::kIdOk)
        << testing::PrintToString(Boxes());
    EXPECT_TRUE(ui.Boxes().empty());

    CAlarmConfig back;
    back.ApplyLoggerType(family.type, 0);
    ASSERT_EQ(Download(ex, session, back, everything, kRoundTripSessionMs), CCommsDlg::kIdOk)
        << testing::PrintToString(Boxes());
    EXPECT_EQ(FirstDifference(back, want, channels), "")
        << testing::PrintToString(AllDifferences(back, want, channels));
}

INSTANTIATE_TEST_SUITE_P(Families, RoundTrip,
                         testing::Combine(testing::Values(Family{"AsciiTen", 52}, Family{"AsciiTwenty", 3},
                                                          Family{"Binary", 56}, Family{"Memory14", 14},
                                                          Family{"Memory15", 15}),
                                          testing::Values(Line{"Cable", false}, Line{"Modem", true})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// ---- Faults and refusals ----

struct UploadFault {
    const char* name;
    std::uint8_t type;
    bool modem;
    std::vector<std::string> faults;
    int result;                // LINK_OK: the upload must still succeed
    bool afterAWrite = false;  // the failure came once a write had gone out
};

void PrintTo(const UploadFault& c, std::ostream* os) {
    *os << c.name;
}

class UploadFaults : public UploadSessions, public ::testing::WithParamInterface<UploadFault> {};

TEST_P(UploadFaults, EndWithTheLinkMessageAndTheLineHungUp) {
    const UploadFault& c = GetParam();
    SessionExchange ex(Joined(SimArgs(c.type, c.modem), c.faults), 1, kReplyTimeout);
    ASSERT_TRUE(ex.Ready());
    SessionRecord session = Session(c.type, c.modem);
    CAlarmConfig model;
    model.ApplyLoggerType(c.type, 0);
    const std::optional<int> ended = Upload(ex, session, model);
    if (c.result == LINK_OK) {
        EXPECT_EQ(ended, CCommsDlg::kIdOk) << testing::PrintToString(Boxes());
        EXPECT_TRUE(ui.Boxes().empty());
        return;
    }
    EXPECT_EQ(ended, CCommsDlg::kIdCancel);
    // A failure once a write has gone out adds that part of the configuration may be in the logger.
    std::string message = "word " + std::to_string(LinkResultWord(c.result));
    if (c.afterAWrite) message += "\n\nword " + std::to_string(kWordPartlyWritten);
    EXPECT_EQ(Boxes(), std::vector<std::string>{message});
    if (c.modem) {
        // After the failed request the modem is told to hang up.
        const std::string& line = ex.Connection().Written();
        const auto last = [&line](const std::string& what) {
            const std::size_t at = line.rfind(what);
            return at == std::string::npos ? 0 : at;
        };
        const std::size_t hangUp = line.rfind("ATH");
        ASSERT_NE(hangUp, std::string::npos);
        // The logger commands of the ASCII sets and of the binary protocol ("....TOLBSC"), and
        // the memory frames, which end in a carriage return after their escape bytes.
        EXPECT_GT(hangUp, std::max(last("TOL"), last("\x1B")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripted, UploadFaults,
    testing::Values(
        UploadFault{"SilentLogger", 52, false, Faults({"silence:1:0"}), LINK_TIMEOUT},
        UploadFault{"SilentLoggerBehindModem", 52, true, Faults({"silence:1:0"}), LINK_TIMEOUT},
        UploadFault{"WritesRefused", 56, false, Faults({"nak:1:0"}), LINK_NAK, true},
        UploadFault{"WritesRefusedBehindModem", 56, true, Faults({"nak:1:0"}), LINK_NAK, true},
        // Memory writes: a time-out is tried again twice, a third one stays.
        UploadFault{"MemoryTwoTimeOuts", 14, false, Faults({"silence:1:2"}), LINK_OK},
        UploadFault{"MemoryThreeTimeOuts", 14, false, Faults({"silence:1:3"}), LINK_TIMEOUT, true},
        UploadFault{"MemoryBadReply", 15, false, Faults({"bad-check:1:0"}), LINK_CHECKSUM_ERROR, true},
        UploadFault{"MemoryBadReplyBehindModem", 14, true, Faults({"bad-check:1:0"}), LINK_CHECKSUM_ERROR,
                    true},
        // A modem whose carrier, compression or protocol reports are on sends one before its
        // CONNECT: the dial ends on the CONNECT and the upload ends right.
        UploadFault{"Type1ModemReport45", 1, true, {"--report", "45"}, LINK_OK},
        UploadFault{"Type3ModemReport55", 3, true, {"--report", "55"}, LINK_OK},
        UploadFault{"Type14ModemReport65", 14, true, {"--report", "65"}, LINK_OK},
        UploadFault{"Type15ModemReport80", 15, true, {"--report", "80"}, LINK_OK},
        UploadFault{"Type56ModemReport48", 56, true, {"--report", "48"}, LINK_OK},
        UploadFault{"Type56ModemProtocol", 56, true, {"--report", "PROTOCOL: LAPM"}, LINK_OK},
        UploadFault{"Type1ModemCompression", 1, true, {"--report", "COMPRESSION: V.42BIS"}, LINK_OK},
        UploadFault{"Type15ModemReport58", 15, true, {"--report", "58"}, LINK_OK}),
    [](const testing::TestParamInfo<UploadFault>& i) { return std::string(i.param.name); });

// A level that does not fit the logger's 16 bits: nothing at all is written, the line is hung up
// as usual, and the message names the value.
TEST_F(UploadSessions, ValueOutOfRangeWritesNothing) {
    SessionExchange ex(SimArgs(52, true), 1, kReplyTimeout);
    ASSERT_TRUE(ex.Ready());
    SessionRecord session = Session(52, true);
    CAlarmConfig model;
    model.ApplyLoggerType(52, 0);
    ASSERT_EQ(Download(ex, session, model), CCommsDlg::kIdOk);
    const std::vector<std::int16_t> before = RawLevels(model);
    for (const auto& [n, t] : {std::pair<int, std::string>{1035, "Out of range."},
                               {1033, "Channel %d: %g"},
                               {1036, "Limits %g to %g"}})
        words.SetWord(t.c_str(), static_cast<int>(t.size()), n);
    ASSERT_TRUE(model.SetTelephoneNumber(0, "0123456789"));
    model.GetAlarmLevels(1)->upper = 1e9f;
    const std::size_t written = ex.Connection().Written().size();

    EXPECT_EQ(Upload(ex, session, model), CCommsDlg::kIdCancel);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text.rfind("Out of range.\n\nChannel 2: 1e+09\n\nLimits ", 0), 0u)
        << ui.Boxes()[0].text;
    const std::string upload = ex.Connection().Written().substr(written);
    EXPECT_EQ(upload.find(".TOL10Z"), std::string::npos) << "a settings block was sent";
    EXPECT_NE(upload.find("ATH"), std::string::npos);

    ui.Clear();
    CAlarmConfig back;
    back.ApplyLoggerType(52, 0);
    ASSERT_EQ(Download(ex, session, back), CCommsDlg::kIdOk);
    EXPECT_EQ(RawLevels(back), before);
    EXPECT_STRNE(back.GetTelephoneNumber(0), "0123456789");
}

// A reply the upload needs does not come whole: the settings would be built from what the
// failed read left in the model, or a whole comment would be taken for a logger's short one.
// Nothing is written and the upload ends with the message that the reply could not be read.
TEST_F(UploadSessions, UnreadableRepliesWriteNothing) {
    const std::string unreadable = "word 1050";
    words.SetWord(unreadable.c_str(), static_cast<int>(unreadable.size()), 1050);
    struct Case {
        const char* legend;
        std::uint8_t type;
        const char* fault;
        const char* write;  // what a settings write puts on the line
    };
    const Case cases[] = {
        // Every data record or block of the logger's replies is lost.
        {"information block, ASCII command set", 52, "missing-block:1:0", ".TOL10Z"},
        {"information block, binary protocol", 56, "missing-block:1:0", "\x02W"},
        // The sixth data record the logger sends is one of its comment's: the comment comes
        // with 128 of its 144 bytes.
        {"comment short of a record", 1, "missing-block:6:1", ".TOL10Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui.Clear();
        std::vector<std::string> args = SimArgs(c.type, false);
        args.insert(args.end(), {"--fault", c.fault});
        SessionExchange ex(args, 1, kReplyTimeout);
        ASSERT_TRUE(ex.Ready());
        SessionRecord session = Session(c.type, false);
        CAlarmConfig model;
        model.ApplyLoggerType(c.type, 0);
        Change(model);
        EXPECT_EQ(Upload(ex, session, model), CCommsDlg::kIdCancel);
        EXPECT_EQ(Boxes(), std::vector<std::string>{unreadable});
        const std::string& line = ex.Connection().Written();
        EXPECT_NE(line.find("TOL"), std::string::npos) << "the logger was asked";
        EXPECT_EQ(line.find(c.write), std::string::npos) << "a settings block was sent";
    }
}

// A choice that holds nothing the logger keeps: the upload says so and does not end as success.
TEST_F(UploadSessions, NothingToWriteIsNoSuccess) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        UploadOptions options;
    };
    UploadOptions telephonesOnly;
    telephonesOnly.levels = telephonesOnly.alarmEntries = telephonesOnly.comments = 0;
    UploadOptions commentsOnly = telephonesOnly;
    commentsOnly.telephones = 0;
    commentsOnly.comments = 1;
    UploadOptions none = telephonesOnly;
    none.telephones = 0;
    const Case cases[] = {
        {"memory logger, telephones only", 14, telephonesOnly},
        {"memory logger, comments only", 15, commentsOnly},
        {"nothing chosen: only the information block is read", 52, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui.Clear();
        SessionExchange ex(SimArgs(c.type, false), 1, kReplyTimeout);
        ASSERT_TRUE(ex.Ready());
        SessionRecord session = Session(c.type, false);
        CAlarmConfig model;
        model.ApplyLoggerType(c.type, 0);
        EXPECT_EQ(Upload(ex, session, model, c.options), CCommsDlg::kIdCancel);
        EXPECT_EQ(Boxes(), std::vector<std::string>{kNothingWrittenText});
    }
}

}  // namespace
}  // namespace e2e
