// The settings of a chosen site from a logger database in a scratch folder: what the session
// record and the model take from the site's record, what stays, texts that fill their whole
// field, and a site without a record.
#include "editor/site_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"
#include "suite/records_test_support.h"
#include "support/scratch_folder.h"

namespace {

using R = LoggerSetupRecord;

// Each test starts from a model typed as logger 56 and a session whose fields all differ from the
// site record, so a test can tell which fields a load overwrote and which it left alone.
class SiteSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Type 56 is the baseline that the failing loads must keep and that a successful load
        // replaces with the record's type 1.
        model_.ApplyLoggerType(56, 0);
        session_.connectionType = kConnectionCable;
        session_.baudCode = 4;
        session_.loggerType = 56;
        session_.channelCount = 4;
        session_.dialMode = kDialDirectCable;
        session_.pulseDial = 1;
        SetRecordText(session_.modemInit, "ATZ");
        session_.portIndex = 3;
        SetRecordText(session_.ftpHost, "ftp.example.org");
        session_.ftpPort = 2121;
        SetRecordText(session_.telephone, "old telephone");
    }

    // A record of a type 1 logger dialled by modem at baud code 5.
    static std::vector<std::uint8_t> SiteRecord() {
        // The record is zero-filled to its full size; only the type, baud code, connection, dial
        // mode and three texts are set, and every other byte is zero.
        std::vector<std::uint8_t> r(R::kSize, 0);
        r[R::kTypeCode] = 1;
        r[R::kBaudCode] = 5;
        r[R::kConnectionType] = kConnectionTelephone;
        r[R::kDialMode] = kDialModem;
        vt::le::PutText(r, R::kTelephone, R::kTextSize31, "0123456789");
        vt::le::PutText(r, R::kPagerNumber, R::kTextSize31, "555 1234");
        vt::le::PutText(r, R::kOwnTelephone, R::kTextSize31, "+447700900123");
        return r;
    }
    // The default zone "ZN01" and location "042" join into "ZN01042", the key that
    // WriteLoggerStore files the record under, so this call finds it.
    bool Load(const char* zoneId = "ZN01", const char* locationId = "042") {
        return editor::LoadSiteSettings(model_, session_, folder_.Path().c_str(), zoneId, "North", locationId,
                                        "Pump station");
    }

    vt_test::ScratchFolder folder_;
    CAlarmConfig model_;
    SessionRecord session_;
};

TEST_F(SiteSettingsTest, SessionTakesTheSitesLoggerAndLink) {
    records_test::WriteLoggerStore(folder_.Path().string(), 3.10f, "ZN01042", SiteRecord());
    // The expected session is a copy of the current one with only the site's fields changed; the
    // record holds no channel count, yet a type 1 logger expects 2 channels.
    SessionRecord expected = session_;
    expected.loggerType = 1;
    expected.connectionType = kConnectionTelephone;
    expected.baudCode = 5;
    expected.dialMode = kDialModem;
    expected.channelCount = 2;
    SetRecordText(expected.telephone, "0123456789");
    SetRecordText(expected.pager, "555 1234");
    // The record's own-telephone field lands in the session's loggerNumber.
    SetRecordText(expected.loggerNumber, "+447700900123");

    ASSERT_TRUE(Load());
    // Comparing the whole record catches any field changed beyond the listed ones; the named
    // checks that follow give readable failures for the fields that matter.
    EXPECT_EQ(std::memcmp(&session_, &expected, sizeof expected), 0) << "only the site's fields change";
    EXPECT_EQ(RecordText(session_.telephone), "0123456789");
    EXPECT_EQ(RecordText(session_.ftpHost), "ftp.example.org");
    EXPECT_EQ(session_.portIndex, 3);
    EXPECT_EQ(model_.GetLoggerType(), 1) << "the model is re-typed";
    EXPECT_STREQ(model_.GetZoneId(), "ZN01");
    EXPECT_STREQ(model_.GetLocationId(), "042");
    EXPECT_STREQ(model_.GetLocationText(), "Pump station");
}

TEST_F(SiteSettingsTest, TextsThatFillTheirFieldStayInIt) {
    std::vector<std::uint8_t> r = SiteRecord();
    // No NUL in the three fields, and text in the bytes that follow each.
    std::memset(r.data() + R::kTelephone, '7', R::kTextSize31);
    // The pager fill runs one byte past its field and the own-telephone fill eight bytes past,
    // while the telephone fill stops exactly at its end, so the dial-mode byte after it stays
    // intact.
    std::memset(r.data() + R::kPagerNumber, '8', R::kTextSize31 + 1);
    std::memset(r.data() + R::kOwnTelephone, '9', R::kTextSize31 + 8);
    records_test::WriteLoggerStore(folder_.Path().string(), 3.10f, "ZN01042", r);
    ASSERT_TRUE(Load());
    // A 31-byte field with no NUL comes out as 30 characters: 31 sevens give 30 sevens.
    EXPECT_EQ(RecordText(session_.telephone), std::string(30, '7'));
    EXPECT_EQ(RecordText(session_.pager), std::string(30, '8'));
    EXPECT_EQ(RecordText(session_.loggerNumber), std::string(30, '9'));
    EXPECT_EQ(session_.dialMode, kDialModem) << "the byte after the telephone is the dial mode, not text";
}

TEST_F(SiteSettingsTest, SiteWithoutARecordKeepsTheSession) {
    struct Case {
        const char* legend;
        bool writeStore;
        const char* zoneId;
        const char* locationId;
    };
    const Case cases[] = {
        {"another site's record", true, "ZN01", "043"},
        {"no database at all", false, "ZN01", "042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Each case gets its own scratch folder, so the "no database at all" case really has an
        // empty folder.
        vt_test::ScratchFolder folder;
        if (c.writeStore)
            records_test::WriteLoggerStore(folder.Path().string(), 3.10f, "ZN01042", SiteRecord());
        // The snapshot lets the check below show that a failed load leaves every byte of the
        // session as it was.
        const SessionRecord before = session_;
        EXPECT_FALSE(editor::LoadSiteSettings(model_, session_, folder.Path().c_str(), c.zoneId, "North",
                                              c.locationId, "Reservoir"));
        EXPECT_EQ(std::memcmp(&session_, &before, sizeof before), 0);
        // Even when no record is found, the model takes the new site ids and text, but it keeps
        // its logger type 56.
        EXPECT_STREQ(model_.GetLocationId(), c.locationId) << "the model has the new site";
        EXPECT_STREQ(model_.GetLocationText(), "Reservoir");
        EXPECT_EQ(model_.GetLoggerType(), 56);
    }
}

}  // namespace
