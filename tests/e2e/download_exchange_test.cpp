// Whole downloads through the exchange dialog's engine against the simulated logger on a
// pseudo-terminal, over the cable and through the simulated modem: the configuration and the
// report of a logger of each protocol family end up in the alarm configuration as the logger
// holds them; a scripted fault ends with its message and the line hung up; a cancel in the
// middle ends the exchange.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comms/comms_errors.h"
#include "comms/comms_steps.h"
#include "comms/download_dialog.h"
#include "e2e/fault_case.h"
#include "e2e/link_host.h"
#include "e2e/sim_process.h"
#include "link/logger_protocol.h"
#include "logger/alarm_config.h"
#include "loggersim/logger_image.h"
#include "platform/services.h"
#include "suite/suite_config.h"
#include "suite/suite_config_record.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"

namespace e2e {
namespace {

constexpr int kReplyTimeout = 3;

// The connection as the program makes it, ticked by the test's loop like a window timer; the
// end of every request reaches the dialog, a multi-part end after the tick that ended it.
class ExchangeHost final : public CBasicLinkHost, public CLoggerConnection {
public:
    ExchangeHost(std::uint8_t linkKind, CCommsDlg& dialog)
        : CLoggerConnection(linkKind, static_cast<ILinkHost&>(*this),
                            std::make_unique<CountingPort>(std::make_unique<vt::PosixSerialPort>()),
                            &g_realClock, &g_realSleeper),
          dialog_(dialog) {
        firstTimeout_ = secondTimeout_ = thirdTimeout_ = kReplyTimeout;
        SetEndPoster([this](std::function<void()> fn) { posted_.push_back(std::move(fn)); });
    }
    void ResumeTicks() override { ticking_ = true; }
    void PauseTicks() override { ticking_ = false; }
    void SetTickInterval(int ms) override { intervalMs_ = ms; }
    int OnSessionDone() override {
        const int r = CLoggerConnection::OnSessionDone();
        dialog_.OnSessionDone();
        return r;
    }

    // Ticks until the dialog has ended; false when maxMs passed first. With cancelAtTick the
    // Abort button is pressed after that many ticks.
    bool Run(vt_test::FakeDialogView& view, int maxMs, int cancelAtTick = -1) {
        const std::int64_t start = g_realClock.MonotonicMillis();
        std::int64_t due = start + intervalMs_;
        int ticks = 0;
        while (!view.Ended()) {
            const std::int64_t now = g_realClock.MonotonicMillis();
            if (now - start > maxMs) return false;
            if (due > now) g_realSleeper.SleepMillis(due - now);
            if (ticking_) {
                if (++ticks == cancelAtTick) {
                    dialog_.OnCancel(view);
                    cancelledAtMs = g_realClock.MonotonicMillis() - start;
                }
                OnTick();
            }
            while (!posted_.empty()) {
                auto fn = std::move(posted_.front());
                posted_.pop_front();
                fn();
            }
            due = std::max(due + intervalMs_, g_realClock.MonotonicMillis());
        }
        return true;
    }
    CountingPort& Counter() { return static_cast<CountingPort&>(Port()); }

    std::int64_t cancelledAtMs = -1;  // when Abort was pressed, from the start of Run

private:
    CCommsDlg& dialog_;
    std::deque<std::function<void()>> posted_;
    bool ticking_ = false;
    int intervalMs_ = kTickMs;
};

struct Family {
    const char* name;
    int type;
    int channels;
};

// One download: the simulator behind ports/com1 of a scratch folder, the suite's settings for
// the modem, a word table whose words name their numbers, and the dialog over the real port.
class DownloadRun {
public:
    // With `identify` the exchange is the download flow's identification of an unknown logger.
    DownloadRun(int type, int channels, bool modem, const std::vector<std::string>& faults = {},
                std::uint32_t baud = 115200, bool identify = false)
        : type_(type) {
        char tmpl[] = "/tmp/vt-dl-XXXXXX";
        folder_ = mkdtemp(tmpl);
        std::filesystem::create_directory(folder_ + "/ports");
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(folder_);

        std::vector<std::string> args{"--type", std::to_string(type), "--link", folder_ + "/ports/com1",
                                      "--baud", std::to_string(baud)};
        if (modem) args.insert(args.end(), {"--modem", "--number", "555", "--dial-ms", "200"});
        args.insert(args.end(), faults.begin(), faults.end());
        sim_ = std::make_unique<SimProcess>(args);

        config_ = std::make_unique<CSuiteConfig>(ComPortSources{folder_, "/nonexistent"});
        SuiteConfigRecord& r = config_->GetRecord();
        r.SetI32(SuiteConfigRecord::carrierWaitSeconds, 5);
        r.SetI32(SuiteConfigRecord::carrierWaitSecondsKind17, 5);
        g_suiteConfig = config_.get();
        vt_test::SizeEmptyTable(words_, 1200);
        for (int n = 1; n < 1200; ++n) {
            const std::string text = "word " + std::to_string(n);
            words_.SetWord(text.c_str(), static_cast<int>(text.size()), n);
        }
        g_wordTable = &words_;

        record_.connectionType = modem ? 0 : 1;
        record_.loggerType = static_cast<std::uint8_t>(identify ? kUnknownLoggerType : type);
        if (identify) record_.sessionMode = kSessionModeIdentifyOnly;
        record_.channelCount = channels;
        record_.baudRate = baud;
        record_.crMode = 1;
        record_.portIndex = 0;
        SetRecordText(record_.telephone, "555");
        SetRecordText(record_.modemInit, "ATX4");
        options_.profiles = options_.exceedances = options_.occurrences = options_.minMax = 1;
        model_.ApplyLoggerType(record_.loggerType, 0);
        dialog_ = std::make_unique<CDownloadDlg>(&options_, &record_, &model_);
        host_ = std::make_unique<ExchangeHost>(LinkKindOfConnection(record_.connectionType), *dialog_);
        dialog_->AttachLink(std::make_unique<CConnectionLink>(*host_), view_);
    }
    ~DownloadRun() {
        dialog_.reset();
        host_.reset();
        sim_.reset();
        g_suiteConfig = nullptr;
        g_wordTable = nullptr;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    bool Ready() const { return !sim_->Path().empty(); }
    // Runs the exchange; false when it did not end within maxMs.
    bool Run(int maxMs, int cancelAtTick = -1) {
        const std::int64_t wall0 = g_realClock.MonotonicMillis();
        const std::clock_t cpu0 = std::clock();
        dialog_->OnInitDialog(view_);
        const bool ended = host_->Run(view_, maxMs, cancelAtTick);
        wallMs_ = g_realClock.MonotonicMillis() - wall0;
        cpuMs_ = static_cast<double>(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
        return ended;
    }

    std::optional<int> Ended() const { return view_.Ended(); }
    CAlarmConfig& Model() { return model_; }
    ExchangeHost& Host() { return *host_; }
    const std::vector<vt::FakeUiServices::Box>& Boxes() const { return ui_.Boxes(); }
    std::int64_t WallMs() const { return wallMs_; }
    double CpuMs() const { return cpuMs_; }

private:
    int type_;
    std::string folder_;
    std::string previous_;
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<CSuiteConfig> config_;
    CWordTable words_;
    vt::FakeUiServices ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
    vt_test::FakeDialogView view_ = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
    SessionRecord record_;
    DownloadOptions options_;
    CAlarmConfig model_;
    std::unique_ptr<CDownloadDlg> dialog_;
    std::unique_ptr<ExchangeHost> host_;
    std::int64_t wallMs_ = 0;
    double cpuMs_ = 0;
};

using Raw = std::vector<std::uint8_t>;

Raw RawOf(std::span<const std::uint8_t> area) {
    return {area.begin(), area.end()};
}

// The configuration the simulated logger holds, put into a configuration of the same type and
// information block through the setters that take whole reply blocks.
void FillFromImage(CAlarmConfig& want, const CAlarmConfig& got, const sim::LoggerImage& img, int channels,
                   bool binary) {
    want.CLoggerInfo::CopyFrom(got);
    want.ApplyLoggerType(got.GetLoggerType(), 1);
    const auto read = [&img](char letter, int channel = 0) { return img.AsciiRead(letter, channel); };
    want.SetTelephoneBlockRaw(read('T'));
    want.SetLevelBlockRaw(read('R'), channels, binary ? 1 : 0);
    want.SetCommentBlockRaw(read('C'));
    const sim::Bytes table = read('O');
    want.SetAlarmTableRaw(std::span<const std::uint8_t, CAlarmConfig::kAlarmTableSize>(
        table.data(), CAlarmConfig::kAlarmTableSize));
    // Only loggers with differential levels are asked for them.
    if (LoggerSupportsDifferentialBlock(got.GetLoggerType(), got.Image().Block()))
        want.SetDifferentialBlockRaw(read('d'));
    const sim::Bytes exceedances = read('A');
    want.SetExceedancesRaw(std::span<const std::uint8_t, 128>(exceedances.data(), 128));
    for (int ch = 0; ch < channels; ++ch) {
        const sim::Bytes minMax = read('M', ch + 1), occurrences = read('P', ch + 1),
                         profile = read('p', ch + 1);
        want.SetMinMaxRaw(ch, std::span<const std::uint8_t, CAlarmConfig::kMinMaxTableSize>(
                                  minMax.data(), CAlarmConfig::kMinMaxTableSize));
        want.SetOccurrencesRaw(ch, std::span<const std::uint8_t, CAlarmConfig::kOccurrenceBlockSize>(
                                       occurrences.data(), CAlarmConfig::kOccurrenceBlockSize));
        if (binary) {
            const sim::Bytes hourly =
                img.BinaryRead('P', std::array<std::uint8_t, 1>{static_cast<std::uint8_t>(1u << ch)});
            want.SetHourlyProfilesRaw(ch, std::span<const std::uint8_t, CAlarmConfig::kHourlyBlockSize>(
                                              hourly.data(), CAlarmConfig::kHourlyBlockSize));
        } else {
            want.SetQuarterHourProfilesRaw(ch,
                                           std::span<const std::uint8_t, CAlarmConfig::kQuarterHourBlockSize>(
                                               profile.data(), CAlarmConfig::kQuarterHourBlockSize));
        }
    }
}

// Field by field, for the channels the logger has enabled.
void ExpectSameConfiguration(CAlarmConfig& got, CAlarmConfig& want, int channels, bool comments,
                             bool profiles, bool reports) {
    EXPECT_EQ(got.GetLoggerType(), want.GetLoggerType());
    for (int slot = 0; slot < CAlarmConfig::kSlots; ++slot)
        EXPECT_EQ(0, std::memcmp(got.GetTelephoneSlot(slot)->bytes.data(),
                                 want.GetTelephoneSlot(slot)->bytes.data(), TelephoneSlot::kSize))
            << "telephone slot " << slot;
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        EXPECT_EQ(got.GetAlarmEntry(i)->bytes, want.GetAlarmEntry(i)->bytes) << "alarm entry " << i;
        EXPECT_EQ(got.GetLoggerAlarmType(i), want.GetLoggerAlarmType(i)) << "alarm table " << i;
        EXPECT_EQ(*got.GetDifferentialLevel(i), *want.GetDifferentialLevel(i)) << "differential " << i;
    }
    for (int i = 0; i < CAlarmConfig::kExceedances; ++i)
        EXPECT_EQ(
            0, std::memcmp(got.GetExceedance(i), want.GetExceedance(i), CAlarmConfig::kExceedanceRecordSize))
            << "exceedance " << i;
    if (comments) {
        EXPECT_STREQ(got.GetShortComment(), want.GetShortComment());
        EXPECT_STREQ(got.GetLongComment(), want.GetLongComment());
    }
    int enabled = 0;
    for (int ch = 0; ch < channels; ++ch) {
        if (!got.IsChannelEnabled(ch)) continue;
        ++enabled;
        const AlarmLevels g = *got.GetAlarmLevels(ch), w = *want.GetAlarmLevels(ch);
        EXPECT_EQ(g.upper, w.upper) << "channel " << ch;
        EXPECT_EQ(g.lower, w.lower) << "channel " << ch;
        EXPECT_EQ(g.minimumNight, w.minimumNight) << "channel " << ch;
        for (int day = 0; reports && day < CAlarmConfig::kReportDays; ++day) {
            const MinMaxResult gm = *got.GetMinMaxEntry(ch, day);
            const MinMaxResult wm = *want.GetMinMaxEntry(ch, day);
            EXPECT_EQ(gm.values, wm.values) << "min/max " << ch << " day " << day;
            EXPECT_EQ(gm.firstHours, wm.firstHours);
            EXPECT_EQ(gm.secondMinutes, wm.secondMinutes);
        }
        for (int i = 0; reports && i < CAlarmConfig::kOccurrences; ++i) {
            const OccurrenceResult go = *got.GetOccurrenceTimes(ch, i);
            const OccurrenceResult wo = *want.GetOccurrenceTimes(ch, i);
            EXPECT_EQ(go.startHours * 3600 + go.startMinutes * 60 + go.startSeconds,
                      wo.startHours * 3600 + wo.startMinutes * 60 + wo.startSeconds)
                << "occurrence " << ch << "/" << i;
            EXPECT_EQ(go.endHours * 3600 + go.endMinutes * 60 + go.endSeconds,
                      wo.endHours * 3600 + wo.endMinutes * 60 + wo.endSeconds);
        }
        if (profiles) {
            EXPECT_EQ(0, std::memcmp(got.GetQuarterHourProfilesRaw(ch), want.GetQuarterHourProfilesRaw(ch),
                                     sizeof(QuarterHourProfiles)))
                << "quarter-hour profiles of channel " << ch;
            EXPECT_EQ(0, std::memcmp(got.GetHourlyProfilesRaw(ch), want.GetHourlyProfilesRaw(ch),
                                     sizeof(HourlyProfiles)))
                << "hourly profiles of channel " << ch;
        }
    }
    EXPECT_GT(enabled, 0) << "no channel was compared";
}

class DownloadExchange : public ::testing::TestWithParam<std::tuple<Family, bool>> {};

TEST_P(DownloadExchange, ConfigurationAndReportAsTheLoggerHoldsThem) {
    const auto& [family, modem] = GetParam();
    DownloadRun run(family.type, family.channels, modem);
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Run(120000)) << "the download did not end";
    ASSERT_EQ(run.Ended(), CCommsDlg::kIdOk) << (run.Boxes().empty() ? "" : run.Boxes().front().text);
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_FALSE(run.Host().Port().IsOpen()) << "the port is closed at the end";

    sim::LoggerImage img = sim::LoggerImage::Defaults(family.type);
    CAlarmConfig& got = run.Model();
    if (img.SpeaksMemory()) {
        // The four memory areas as the logger holds them.
        sim::Bytes area;
        ASSERT_TRUE(img.ReadMemory(LOGGER_STATUS_AREA_ADDR, LoggerInfoImage::kStatusAreaSize, area));
        EXPECT_EQ(RawOf(got.Image().StatusArea()), Raw(area.begin(), area.end()));
        ASSERT_TRUE(img.ReadMemory(CDownloadDlg::kAlarmAreaAddress, LoggerInfoImage::kAlarmAreaSize, area));
        EXPECT_EQ(RawOf(got.Image().AlarmArea()), Raw(area.begin(), area.end()));
        ASSERT_TRUE(img.ReadMemory(LOGGER_SETUP_AREA_ADDR, LoggerInfoImage::kSetupAreaSize, area));
        EXPECT_EQ(RawOf(got.Image().SetupArea()), Raw(area.begin(), area.end()));
        EXPECT_TRUE(got.GetLoggerType() == 14 || got.GetLoggerType() == 15);
        return;
    }
    const bool binary = img.SpeaksBinary();
    CAlarmConfig want;
    FillFromImage(want, got, img, family.channels, binary);
    // The binary family's command set has no read for the minimum and maximum or occurrence
    // tables (nothing is sent for them): the report is compared for the ASCII family only. The
    // profiles are quarter-hourly in the one family and hourly in the other, each channel's read
    // on its own.
    ExpectSameConfiguration(got, want, family.channels, true, true, !binary);
}

std::string FamilyName(const testing::TestParamInfo<std::tuple<Family, bool>>& i) {
    return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "Modem" : "Cable");
}

INSTANTIATE_TEST_SUITE_P(Families, DownloadExchange,
                         testing::Combine(testing::Values(Family{"Ascii", 1, 2}, Family{"Binary", 56, 4},
                                                          Family{"Memory", 14, 4}),
                                          testing::Bool()),
                         FamilyName);

// A memory logger whose identity names a firmware variant that the program does not support:
// the download ends with the firmware's own message, its caption the firmware id, and reads
// none of the logger's areas.
TEST(DownloadFirmware, UnsupportedVariantEndsWithTheFirmwareMessage) {
    DownloadRun run(14, 4, false, {"--firmware-variant", "7"});
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Run(60000)) << "the download did not end";
    EXPECT_EQ(run.Ended(), CCommsDlg::kIdCancel);
    ASSERT_EQ(run.Boxes().size(), 1u);
    EXPECT_EQ(run.Boxes()[0].text, "word 1051");
    // Product 138, variant 7, and the two version bytes that follow in the simulated identity.
    EXPECT_EQ(run.Boxes()[0].caption, "FW-138-007 V0.02");
    const auto status = run.Model().Image().StatusArea();
    EXPECT_TRUE(std::all_of(status.begin(), status.end(), [](std::uint8_t b) { return b == 0; }))
        << "an area was read";
    EXPECT_FALSE(run.Host().Port().IsOpen());
}

// ---- Faults and cancel ----

struct DownloadFault {
    const char* name;
    bool modem;
    std::vector<std::string> faults;
    int result;
};

void PrintTo(const DownloadFault& c, std::ostream* os) {
    *os << c.name;
}

class DownloadFaults : public ::testing::TestWithParam<DownloadFault> {};

TEST_P(DownloadFaults, EndWithTheMessageAndTheLineHungUp) {
    const DownloadFault& c = GetParam();
    DownloadRun run(1, 2, c.modem, c.faults);
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Run(60000)) << "the exchange did not end";
    EXPECT_EQ(run.Ended(), CCommsDlg::kIdCancel);
    ASSERT_EQ(run.Boxes().size(), 1u);
    EXPECT_NE(run.Boxes()[0].text.find("word " + std::to_string(LinkResultWord(c.result))), std::string::npos)
        << run.Boxes()[0].text;
    EXPECT_FALSE(run.Host().Port().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Scripted, DownloadFaults,
    testing::Values(DownloadFault{"Silence", false, Faults({"silence:3"}), LINK_TIMEOUT},
                    DownloadFault{"BadCheckForEver", false, Faults({"bad-check:1:0", "stubborn"}),
                                  LINK_CHECKSUM_ERROR},
                    DownloadFault{"MissingRecord", false, Faults({"missing-block:3"}), LINK_SEQUENCE_ERROR},
                    DownloadFault{"NoCarrier", true, Faults({"no-carrier"}), LINK_NO_CARRIER},
                    DownloadFault{"ModemError", true, Faults({"error:1:0"}), LINK_MODEM_ERROR},
                    DownloadFault{"SilenceBehindTheModem", true, Faults({"silence:2"}), LINK_TIMEOUT}),
    [](const testing::TestParamInfo<DownloadFault>& i) { return std::string(i.param.name); });

// A modem whose carrier, compression or protocol reports are on sends one after the dial is
// answered and before its CONNECT: the dial ends on the CONNECT and the download of every
// family ends right.
struct ReportCase {
    const char* name;
    std::uint8_t type;
    const char* report;
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class DownloadThroughReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(DownloadThroughReports, EndsRight) {
    const ReportCase& c = GetParam();
    DownloadRun run(c.type, LoggerTypeChannelCount(c.type), true, {"--report", c.report});
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.Run(240000)) << "the download did not end";
    EXPECT_EQ(run.Ended(), CCommsDlg::kIdOk) << (run.Boxes().empty() ? "" : run.Boxes().front().text);
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_FALSE(run.Host().Port().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Modem, DownloadThroughReports,
    testing::Values(ReportCase{"Type1Report45", 1, "45"}, ReportCase{"Type3Report55", 3, "55"},
                    ReportCase{"Type14Report65", 14, "65"}, ReportCase{"Type15Report80", 15, "80"},
                    ReportCase{"Type56Report48", 56, "48"}, ReportCase{"Type1Protocol", 1, "PROTOCOL: LAPM"},
                    ReportCase{"Type3Compression", 3, "COMPRESSION: V.42BIS"},
                    ReportCase{"Type14Carrier", 14, "CARRIER 9600"}, ReportCase{"Type15Report58", 15, "58"},
                    ReportCase{"Type56Report70", 56, "70"}),
    [](const testing::TestParamInfo<ReportCase>& i) { return std::string(i.param.name); });

// A reply that arrives without the data the session asked for (the logger sent only part of
// it, or none) leaves nothing to put into the model: the download ends with the message that
// the reply could not be read, not as success with that block as it was before.
TEST(DownloadReplies, UnreadableReplyEndsWithItsMessage) {
    struct Case {
        const char* legend;
        int type;
        int channels;
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        // From the fifth record on the logger sends only the end record of each reply.
        {"block replies without their records", 1, 2, Faults({"missing-block:5:0"})},
        // The first two blocks of the information block are lost: its head is missing.
        {"information block without its head", 56, 4, Faults({"missing-block:1:2"})},
        // The comment's last two records are lost: what came is longer than the short comment a
        // logger without the long one sends, and shorter than the whole block.
        {"comment block without its last records", 1, 2, Faults({"missing-block:31:2"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        DownloadRun run(c.type, c.channels, false, c.faults);
        ASSERT_TRUE(run.Ready());
        ASSERT_TRUE(run.Run(60000)) << "the exchange did not end";
        EXPECT_EQ(run.Ended(), CCommsDlg::kIdCancel);
        ASSERT_EQ(run.Boxes().size(), 1u);
        EXPECT_NE(run.Boxes()[0].text.find("word 1050"), std::string::npos) << run.Boxes()[0].text;
        EXPECT_FALSE(run.Host().Port().IsOpen());
    }
}

TEST(DownloadCancel, InTheMiddleEndsCancelledAndHangsUp) {
    DownloadRun run(1, 2, false);
    ASSERT_TRUE(run.Ready());
    // Ten seconds in: well into the session's acknowledged reads.
    ASSERT_TRUE(run.Run(60000, 100));
    EXPECT_EQ(run.Ended(), CCommsDlg::kIdCancel);
    ASSERT_EQ(run.Boxes().size(), 1u);
    EXPECT_NE(run.Boxes()[0].text.find("word " + std::to_string(LinkResultWord(LINK_CANCELLED))),
              std::string::npos);
    EXPECT_FALSE(run.Host().Port().IsOpen());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The figures of a full download (run by hand: --gtest_also_run_disabled_tests): wall time
// against the bytes' wire time at the line's speed, and the process's CPU time against wall.
TEST(DownloadFigures, DISABLED_FullDownloadTimes) {
    struct Case {
        const char* name;
        int type;
        int channels;
        std::uint32_t baud;
    };
    const Case cases[] = {{"binary 16 channels", 62, 16, 115200},
                          {"binary 16 channels", 62, 16, 9600},
                          {"ascii", 1, 2, 115200},
                          {"ascii", 1, 2, 9600}};
    for (const Case& c : cases) {
        DownloadRun run(c.type, c.channels, false, {}, c.baud);
        ASSERT_TRUE(run.Ready());
        ASSERT_TRUE(run.Run(600000));
        EXPECT_EQ(run.Ended(), CCommsDlg::kIdOk);
        const std::int64_t bytes = run.Host().Counter().read + run.Host().Counter().written;
        const double wireMs = static_cast<double>(bytes) * 10.0 * 1000.0 / c.baud;
        std::printf(
            "%-20s %6u baud: wall %7lld ms, wire %8.0f ms (%lld bytes), cpu %6.0f ms (%.1f%% of wall)\n",
            c.name, c.baud, static_cast<long long>(run.WallMs()), wireMs, static_cast<long long>(bytes),
            run.CpuMs(), 100.0 * run.CpuMs() / static_cast<double>(run.WallMs()));
    }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The time from Abort to the end of the dialog on a real line with the simulated logger (run
// by hand: --gtest_also_run_disabled_tests): a silent logger while it is being identified, a
// call that nobody answers while the modem dials, a logger that falls silent in the middle of
// a download.
TEST(AbortFigures, DISABLED_AbortToTheEndOfTheDialog) {
    struct Case {
        const char* name;
        int type;
        bool modem;
        std::vector<std::string> simArgs;
        bool identify;
        int abortAtTick;
    };
    const Case cases[] = {
        {"cable, silent logger, identification", 56, false, Faults({"silence:1:0"}), true, 60},
        {"modem, nobody answers, dialling", 60, true, {"--number", "999", "--dial-ms", "30000"}, false, 110},
        {"cable, logger falls silent, mid-download", 56, false, Faults({"silence:4:0"}), false, 50},
    };
    for (const Case& c : cases) {
        DownloadRun run(c.type, 4, c.modem, c.simArgs, 9600, c.identify);
        ASSERT_TRUE(run.Ready());
        ASSERT_TRUE(run.Run(300000, c.abortAtTick));
        const auto abortMs = static_cast<double>(run.Host().cancelledAtMs);
        ASSERT_GE(abortMs, 0) << c.name << ": ended before Abort";
        std::printf("%-45s Abort at %.1f s, dialog ended %.1f s later, %s\n", c.name, abortMs / 1000.0,
                    (static_cast<double>(run.WallMs()) - abortMs) / 1000.0,
                    run.Boxes().empty() ? "no box" : run.Boxes()[0].text.c_str());
    }
}

}  // namespace
}  // namespace e2e
