// Resetting the session records for a new session, and the fixed text fields of the records.
#include "logger/session_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "logger/alarm_config.h"
#include "suite/suite_config_record.h"

namespace {

// A suite configuration whose default logger type is `type`, whose port choice B names `port`,
// and whose modem definition `port` (when it exists) has the pulse flag and init text given.
SuiteConfigRecord SuiteWith(std::uint8_t type, std::uint8_t port, std::uint8_t pulse,
                            const std::string& init) {
    SuiteConfigRecord suite;
    suite.SetU8(SuiteConfigRecord::defaultLoggerType, type);
    suite.Span(SuiteConfigRecord::portChoiceB)[0] = port;
    // Every modem definition gets a different text so that a wrong row shows.
    for (int p = 0; p < SuiteConfigRecord::kPorts; ++p) {
        auto row = suite.Span(SuiteConfigRecord::modems.Row(p));
        row[ModemDefinition::pulseDial] = 0;
        const std::string other = "ATOTHER" + std::to_string(p);
        std::memcpy(row.data() + ModemDefinition::initText.offset, other.data(), other.size());
    }
    if (port < SuiteConfigRecord::kPorts) {
        auto row = suite.Span(SuiteConfigRecord::modems.Row(port));
        row[ModemDefinition::pulseDial] = pulse;
        auto text = row.subspan(ModemDefinition::initText.offset, ModemDefinition::initText.size);
        std::fill(text.begin(), text.end(), 0);
        std::memcpy(text.data(), init.data(), init.size());
    }
    return suite;
}

// A session record with every field away from its reset value.
SessionRecord DirtySession() {
    SessionRecord s;
    s.connectionType = 6;
    s.baudCode = 9;
    s.loggerType = 12;
    s.channelCount = 16;
    SetRecordText(s.telephone, "0123456789");
    SetRecordText(s.pager, "555");
    s.dialMode = kDialPager;
    s.pulseDial = 7;
    SetRecordText(s.modemInit, "ATOLD");
    s.sessionMode = kSessionModeIdentifyOnly;
    s.portIndex = 4;
    s.baudRate = 9600;
    s.crMode = 1;
    SetRecordText(s.loggerNumber, "+44123");
    SetRecordText(s.ftpHost, "host");
    SetRecordText(s.ftpFolder, "folder");
    SetRecordText(s.ftpUser, "user");
    SetRecordText(s.ftpPassword, "secret");
    s.ftpPassive = 1;
    s.ftpPort = 2121;
    SetRecordText(s.uploadUrl, "http://x/");
    return s;
}

TEST(ResetSession, NewSessionTakesTheDefaultTypeAndThePortsModem) {
    CAlarmConfig config;
    config.ApplyLoggerType(12, 0);
    config.SetAlarmType(3, 5);
    SessionRecord s = DirtySession();
    DownloadOptions d{1, 0, 0, 0, 1, 0, 1, 1, 1, 5};
    UploadOptions u{0, 0, 0, 1, 0, 3};

    ResetSession(config, s, d, u, SuiteWith(56, 3, 1, "AT&F E0"));

    EXPECT_EQ(config.GetLoggerType(), 56);
    EXPECT_EQ(config.GetAlarmType(3), CAlarmConfig().GetAlarmType(3)) << "alarm settings back to defaults";
    EXPECT_EQ(s.connectionType, kConnectionCable);
    EXPECT_EQ(s.loggerType, 56);
    EXPECT_EQ(s.channelCount, 4);
    // Type 56 allows cable at every code; its default for cable is code 5.
    EXPECT_EQ(s.baudCode, 5);
    EXPECT_EQ(s.dialMode, kDialDirectCable);
    EXPECT_EQ(s.pulseDial, 1);
    EXPECT_EQ(RecordText(s.modemInit), "AT&F E0");
    for (const char* text : {s.telephone, s.pager, s.loggerNumber, s.ftpHost, s.ftpFolder, s.ftpUser,
                             s.ftpPassword, s.uploadUrl})
        EXPECT_STREQ(text, "");
    EXPECT_EQ(s.ftpPassive, 0);
    EXPECT_EQ(s.ftpPort, 21);
    // The fields the flows set before each use are left alone.
    EXPECT_EQ(s.sessionMode, kSessionModeIdentifyOnly);
    EXPECT_EQ(s.portIndex, 4);
    EXPECT_EQ(s.baudRate, 9600u);
    EXPECT_EQ(s.crMode, 1);

    const std::int32_t download[] = {d.loadOnly, d.levels,       d.telephones,  d.comments,
                                     d.profiles, d.alarmEntries, d.exceedances, d.occurrences,
                                     d.minMax,   d.profileChoice};
    const std::int32_t expectedDownload[] = {0, 1, 1, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(download), std::end(download), std::begin(expectedDownload)));
    const std::int32_t upload[] = {u.levels,   u.telephones,   u.comments,
                                   u.profiles, u.alarmEntries, u.profileChoice};
    const std::int32_t expectedUpload[] = {1, 1, 1, 0, 1, 0};
    EXPECT_TRUE(std::equal(std::begin(upload), std::end(upload), std::begin(expectedUpload)));
}

TEST(ResetSession, ModemDefinitionEdges) {
    struct Case {
        const char* legend;
        std::uint8_t port;
        std::string init;
        std::uint8_t pulse;
        std::string expectedInit;
        std::uint8_t expectedPulse;
    };
    const std::string full(39, 'Q');  // fills the field with no NUL
    const Case cases[] = {
        {"first port", 0, "ATZ", 0, "ATZ", 0},
        {"last port", 31, "ATDP", 1, "ATDP", 1},
        {"init text without NUL", 7, full, 1, full, 1},
        {"port outside the table: no modem", 32, "", 1, "", 0},
        {"port 255: no modem", 255, "", 1, "", 0},
    };
    for (const Case& c : cases) {
        CAlarmConfig config;
        SessionRecord s = DirtySession();
        DownloadOptions d;
        UploadOptions u;
        ResetSession(config, s, d, u, SuiteWith(56, c.port, c.pulse, c.init));
        EXPECT_EQ(RecordText(s.modemInit), c.expectedInit) << c.legend;
        EXPECT_EQ(s.pulseDial, c.expectedPulse) << c.legend;
    }
}

TEST(SessionRecordText, LongTextKeepsItsFirstCharactersAndCopiesAreWhole) {
    SessionRecord s;
    SetRecordText(s.telephone, std::string(40, '7'));
    EXPECT_EQ(RecordText(s.telephone), std::string(30, '7'));
    SetRecordText(s.telephone, "12");
    EXPECT_EQ(RecordText(s.telephone), "12");
    EXPECT_EQ(s.telephone[3], '\0') << "the old tail is cleared";

    SessionRecord copy = s;
    SetRecordText(copy.telephone, "999");
    EXPECT_EQ(RecordText(s.telephone), "12") << "a copy owns its texts";
}

}  // namespace
