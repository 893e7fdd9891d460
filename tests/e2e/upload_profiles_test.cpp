// Uploads of the parts of a configuration that only some sessions write, end to end against the
// simulated logger: the quarter-hour profiles, a block for every channel and day type that the
// logger has enabled, read back by a download; and the comment that a logger of type 1 keeps,
// which the upload reads first and writes back with the serial number when it lacks it; and the
// binary family's hourly profiles, every packet of them, read back by a download.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "comms/alarm_settings_blocks.h"
#include "comms/download_dialog.h"
#include "comms/upload_dialog.h"
#include "comms/upload_steps.h"
#include "e2e/session_exchange.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "loggersim/logger_image.h"
#include "platform/services.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/scratch_folder.h"

namespace e2e {
namespace {

constexpr int kReplyTimeout = 2;
constexpr int kSessionMs = 180000;

SessionRecord CableSession(std::uint8_t type) {
    SessionRecord s;
    s.connectionType = kConnectionCable;
    s.loggerType = type;
    s.channelCount = LoggerTypeChannelCount(type);
    s.portIndex = 0;
    s.baudRate = 115200;
    s.crMode = 1;
    return s;
}

class UploadParts : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words, 1100);
        g_wordTable = &words;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // The simulated logger of an image file written from the lines given.
    std::vector<std::string> ImageArgs(const std::string& lines) {
        const std::string path = images.File("logger.img");
        vt_test::WriteFile(path, lines);
        return {"--image", path};
    }
    std::optional<int> Download(SessionExchange& ex, SessionRecord& session, CAlarmConfig& model,
                                const DownloadOptions& options) {
        CDownloadDlg dlg(&options, &session, &model);
        return ex.Run(dlg, kSessionMs);
    }
    std::optional<int> Upload(SessionExchange& ex, SessionRecord& session, CAlarmConfig& model,
                              UploadOptions options) {
        CUploadDlg dlg(&options, &session, &model);
        return ex.Run(dlg, kSessionMs);
    }
    std::string FirstBox() const { return ui.Boxes().empty() ? "" : ui.Boxes().front().text; }

    CWordTable words;
    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    vt_test::ScratchFolder images;
};

UploadOptions Only(std::int32_t UploadOptions::*field) {
    UploadOptions o;
    o.levels = o.telephones = o.comments = o.profiles = o.alarmEntries = 0;
    o.*field = 1;
    return o;
}

// The raw values of a channel's quarter-hour profiles, every day type.
std::vector<std::int16_t> RawProfiles(CAlarmConfig& m, int channel) {
    const std::int16_t* raw = m.EncodeQuarterHourProfiles(channel);
    return raw ? std::vector<std::int16_t>(raw, raw + QuarterHourProfiles::kPoints * kDayTypes)
               : std::vector<std::int16_t>{};
}

// The raw values of a channel's hourly profiles, every day type and band.
std::vector<std::int16_t> RawHourly(CAlarmConfig& m, int channel) {
    const std::int16_t* raw = m.EncodeHourlyProfiles(channel);
    return raw ? std::vector<std::int16_t>(raw, raw + HourlyProfiles::kPerDayType * kDayTypes)
               : std::vector<std::int16_t>{};
}

// Each value as it was sent, give or take the one raw step that a way through the channel's
// scaling may lose.
void ExpectRawNear(const std::vector<std::int16_t>& got, const std::vector<std::int16_t>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1) << "value " << i;
}

// A logger of two channels with quarter-hour profiles, the second disabled: each of the first
// channel's seven day types is written to its own channel and day type and reads back as sent;
// the disabled channel's profiles stay as the logger held them.
TEST_F(UploadParts, QuarterHourProfilesOfEachEnabledChannelAndDayType) {
    // Type 52 enables channel j by bit 0 of information byte 2 + j.
    SessionExchange ex(ImageArgs("type 52\ninfo 2 01 00\n"), 1, kReplyTimeout);
    ASSERT_TRUE(ex.Ready());
    SessionRecord session = CableSession(52);
    DownloadOptions information;
    information.levels = information.telephones = information.comments = information.alarmEntries = 0;
    CAlarmConfig model;
    model.ApplyLoggerType(52, 0);
    ASSERT_EQ(Download(ex, session, model, information), CCommsDlg::kIdOk) << FirstBox();
    ASSERT_TRUE(model.IsChannelEnabled(0));
    ASSERT_FALSE(model.IsChannelEnabled(1));

    // Each point a value of its own: raw 1000 x channel + 100 x day type + point / 4.
    for (int ch = 0; ch < 2; ++ch)
        for (int day = 0; day < kDayTypes; ++day)
            for (int point = 0; point < QuarterHourProfiles::kPoints; ++point)
                model.SetQuarterHourProfileValue(
                    day, ch, point,
                    model.RawToValue(ch, static_cast<std::int16_t>(1000 * (ch + 1) + 100 * day + point / 4)));
    const std::vector<std::int16_t> sent = RawProfiles(model, 0);
    ASSERT_EQ(Upload(ex, session, model, Only(&UploadOptions::profiles)), CCommsDlg::kIdOk) << FirstBox();

    DownloadOptions profiles = information;
    profiles.profiles = 1;
    CAlarmConfig back;
    back.ApplyLoggerType(52, 0);
    ASSERT_EQ(Download(ex, session, back, profiles), CCommsDlg::kIdOk) << FirstBox();
    ExpectRawNear(RawProfiles(back, 0), sent);
    // The download passes over the disabled channel: its profiles are read on their own, as the
    // logger holds them.
    ASSERT_EQ(ex.OpenPort(), 0);
    ex.Connection().Arm();
    ASSERT_EQ(ex.Finish(ex.Connection().RequestProfileBlock(52, 2, back.Image().Block()), 30000), LINK_OK);
    const std::optional<std::vector<std::uint8_t>> second =
        CLoggerInfo::ReadQuarterHourBlock(ex.Connection());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, sim::LoggerImage::Defaults(52).AsciiRead('p', 2));
}

// The payloads of the block-write frames ("W") in what the program wrote: each frame's payload
// without the pad that closes it.
std::vector<std::vector<std::uint8_t>> BlockWritePayloads(const std::string& written) {
    std::vector<std::vector<std::uint8_t>> payloads;
    constexpr char kSyn = 0x16, kWriteKind = static_cast<char>(0x80), kDle = 0x10, kEot = 0x04;
    for (std::size_t at = written.find(kSyn); at != std::string::npos; at = written.find(kSyn, at + 1)) {
        if (at + 1 >= written.size() || written[at + 1] != kWriteKind) continue;
        std::vector<std::uint8_t> body;  // kind, address, count, payload, check bytes
        std::size_t i = at + 1;
        for (; i < written.size() && written[i] != kEot; ++i) {
            if (written[i] == kDle && i + 1 < written.size())
                body.push_back(static_cast<std::uint8_t>(written[++i] - 0x20));
            else
                body.push_back(static_cast<std::uint8_t>(written[i]));
        }
        if (body.size() < 9) continue;
        const std::size_t count = body[4] | body[5] << 8 | static_cast<std::size_t>(body[6]) << 16;
        if (7 + count + 2 != body.size() || count == 0 || body[6 + count] != '_') {
            ADD_FAILURE() << "a block-write frame that does not hold its count and pad";
            continue;
        }
        payloads.emplace_back(body.begin() + 7, body.begin() + 7 + static_cast<long>(count) - 1);
    }
    return payloads;
}

// A binary logger's hourly profiles go as packets, one for each run of day types with the same
// profile, four packets to a frame, each frame a write command of its own: every packet the
// profiles make reaches the logger, in order, and a download brings back every channel's
// profiles as they were sent.
TEST_F(UploadParts, BinaryProfilePacketsGoFourToAFrameAndComeBack) {
    SessionExchange ex({"--type", "56"}, 1, kReplyTimeout);
    ASSERT_TRUE(ex.Ready());
    SessionRecord session = CableSession(56);
    DownloadOptions information;
    information.levels = information.telephones = information.comments = information.alarmEntries = 0;
    CAlarmConfig model;
    model.ApplyLoggerType(56, 0);
    ASSERT_EQ(Download(ex, session, model, information), CCommsDlg::kIdOk) << FirstBox();
    const int channels = session.channelCount;
    ASSERT_GE(channels, 2);
    // Seven day types of their own on every channel: seven packets a channel.
    for (int ch = 0; ch < channels; ++ch)
        for (int day = 0; day < kDayTypes; ++day)
            for (int band = 0; band < kProfileBands; ++band)
                for (int hour = 0; hour < HourlyProfiles::kHours; ++hour)
                    model.SetHourlyProfileValue(
                        day, ch, band, hour,
                        model.RawToValue(
                            ch, static_cast<std::int16_t>(1000 * ch + 100 * day + 50 * band + hour)));
    const UploadOptions options = Only(&UploadOptions::profiles);
    std::vector<ProfilePacket> made;
    ASSERT_EQ(CollectProfilePackets(model, SelectedProfileChannels(options, channels), made), 7 * channels);
    std::vector<std::vector<std::int16_t>> sent;
    for (int ch = 0; ch < channels; ++ch) sent.push_back(RawHourly(model, ch));

    const std::size_t before = ex.Connection().Written().size();
    ASSERT_EQ(Upload(ex, session, model, options), CCommsDlg::kIdOk) << FirstBox();

    // The information request, one write command a frame, then one read of each channel's
    // profiles to check that the logger holds them.
    const std::string written = ex.Connection().Written().substr(before);
    int commands = 0;
    for (std::size_t at = written.find("TOLBSC"); at != std::string::npos;
         at = written.find("TOLBSC", at + 1))
        ++commands;
    const int frames = (7 * channels + 3) / 4;
    EXPECT_EQ(commands, 1 + frames + channels);
    const std::vector<std::vector<std::uint8_t>> payloads = BlockWritePayloads(written);
    ASSERT_EQ(static_cast<int>(payloads.size()), frames);
    std::vector<std::uint8_t> wentOut, expected;
    for (std::size_t f = 0; f < payloads.size(); ++f) {
        EXPECT_EQ(payloads[f].size(), std::min<std::size_t>(4, made.size() - 4 * f) * kProfilePacketLength)
            << "frame " << f;
        wentOut.insert(wentOut.end(), payloads[f].begin(), payloads[f].end());
    }
    for (const ProfilePacket& packet : made) expected.insert(expected.end(), packet.begin(), packet.end());
    EXPECT_EQ(wentOut, expected);

    DownloadOptions profiles = information;
    profiles.profiles = 1;
    CAlarmConfig back;
    back.ApplyLoggerType(56, 0);
    ASSERT_EQ(Download(ex, session, back, profiles), CCommsDlg::kIdOk) << FirstBox();
    for (int ch = 0; ch < channels; ++ch) {
        SCOPED_TRACE(testing::Message() << "channel " << ch + 1);
        ExpectRawNear(RawHourly(back, ch), sent[static_cast<std::size_t>(ch)]);
    }
}

// A logger of type 1 that keeps only a short comment: the upload reads it first and, when the
// comments are not chosen, writes it back with the logger's serial number in front when it
// carries another serial number, and leaves it alone otherwise.
TEST_F(UploadParts, ShortCommentOfTypeOneIsReadFirst) {
    struct Case {
        const char* legend;
        const char* held;      // the logger's short comment
        const char* expected;  // its short comment after the upload
    };
    // The logger's serial number is the 16-bit value at the start of its information block.
    const Case cases[] = {
        {"another serial number is replaced", "0042,HILL TANK ", "0007,HILL TANK "},
        {"a comment without one is left alone", "HILL TANK      ", "HILL TANK      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui.Clear();
        std::string hex;
        for (const char* p = c.held; *p; ++p) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(*p));
            hex += pair;
        }
        SessionExchange ex(ImageArgs("type 1\ninfo 0 07 00\nblock C " + hex + "00\n"), 1, kReplyTimeout);
        ASSERT_TRUE(ex.Ready());
        SessionRecord session = CableSession(1);
        DownloadOptions information;
        information.levels = information.telephones = information.comments = information.alarmEntries = 0;
        CAlarmConfig model;
        model.ApplyLoggerType(1, 0);
        ASSERT_EQ(Download(ex, session, model, information), CCommsDlg::kIdOk) << FirstBox();

        EXPECT_EQ(Upload(ex, session, model, Only(&UploadOptions::levels)), CCommsDlg::kIdOk) << FirstBox();

        CAlarmConfig back;
        back.ApplyLoggerType(1, 0);
        DownloadOptions comments = information;
        comments.comments = 1;
        ASSERT_EQ(Download(ex, session, back, comments), CCommsDlg::kIdOk) << FirstBox();
        EXPECT_EQ(std::string(back.GetShortComment()), c.expected);
    }
}

}  // namespace
}  // namespace e2e
