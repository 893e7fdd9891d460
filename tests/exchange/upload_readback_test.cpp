// Uploads of every family against the simulated logger in process, from a logger that holds
// other bytes wherever the upload writes, so that a write the logger lost shows in what it holds
// afterwards. The logger loses one write: the first time only (it must be sent again and the
// upload ends OK with the logger holding what was sent), or every time (the upload ends in an
// error that names the part the logger does not hold). And the comment of a logger of type 1,
// whose reply of just a short comment may be a whole comment that lost its tail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "comms/download_dialog.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "comms/upload_steps.h"
#include "e2e/upload_change.h"
#include "exchange/virtual_exchange.h"
#include "loggersim/logger_types.h"

namespace {

using vx::LineSetup;
using vx::VirtualExchange;

// Memory regions the memory upload writes.
constexpr std::uint32_t kRecordsAt = 0x43FB00, kAreasAt = 0x60002000, kFlagAt = 0x43FE26;
constexpr std::size_t kRecordsLength = 6 * 32, kAreasLength = 6 * 560, kFlagLength = 2;

// A part of what the logger holds: bytes [from, from + count) of a table, of its information
// block or of its memory (at address `from`), again every `every` bytes when that is not 0.
struct Region {
    enum class In {
        kTelephones,
        kLevels,
        kComments,
        kAlarms,
        kDifferentials,
        kQuarterHour,
        kHourly,
        kInfo,
        kMemory
    };
    In in;
    std::size_t from;
    std::size_t count;
    int channel = 0;
    std::size_t every = 0;
};

sim::Bytes& Table(sim::LoggerImage& img, const Region& r) {
    sim::LoggerTables& t = img.Tables();
    switch (r.in) {
        case Region::In::kTelephones: return t.telephones;
        case Region::In::kLevels: return t.levels;
        case Region::In::kComments: return t.comments;
        case Region::In::kAlarms: return t.alarms;
        case Region::In::kDifferentials: return t.differentials;
        case Region::In::kQuarterHour: return t.quarterHour[static_cast<std::size_t>(r.channel)];
        case Region::In::kHourly: return t.hourly[static_cast<std::size_t>(r.channel)];
        default: return img.Info();
    }
}

// The region's bytes as `from` holds them put into `to`.
void PutBack(sim::LoggerImage& to, const sim::LoggerImage& from, const Region& r) {
    if (r.in == Region::In::kMemory) {
        sim::Bytes old;
        ASSERT_TRUE(from.ReadMemory(static_cast<std::uint32_t>(r.from), r.count, old));
        ASSERT_TRUE(to.WriteMemory(static_cast<std::uint32_t>(r.from), old));
        return;
    }
    const sim::Bytes& source = Table(const_cast<sim::LoggerImage&>(from), r);
    sim::Bytes& target = Table(to, r);
    for (std::size_t at = r.from; at + r.count <= target.size(); at += r.every) {
        std::copy_n(source.begin() + static_cast<long>(at), r.count, target.begin() + static_cast<long>(at));
        if (r.every == 0) break;
    }
}

// The logger with every byte flipped wherever an upload writes: its tables of settings and
// profiles, the comments in its information block, and the memory the memory upload writes.
sim::LoggerImage OtherBytes(sim::LoggerImage img) {
    const auto flip = [](auto first, auto last) {
        for (auto at = first; at != last; ++at) *at = static_cast<std::uint8_t>(*at ^ 0x5A);
    };
    const auto flipAll = [&](sim::Bytes& b) { flip(b.begin(), b.end()); };
    sim::LoggerTables& t = img.Tables();
    for (sim::Bytes* b : {&t.telephones, &t.levels, &t.comments, &t.alarms, &t.differentials}) flipAll(*b);
    for (std::size_t c = 0; c < sim::kChannelTables; ++c) {
        flipAll(t.quarterHour[c]);
        flipAll(t.hourly[c]);
    }
    if (const auto at = sim::CommentPlaceOf(img.Type())) {
        flip(img.Info().begin() + at->shortAt, img.Info().begin() + at->shortAt + 16);
        if (at->longAt) flip(img.Info().begin() + at->longAt, img.Info().begin() + at->longAt + 128);
    }
    if (img.SpeaksMemory()) {
        for (const auto& [address, length] :
             {std::pair{kRecordsAt, kRecordsLength}, {kAreasAt, kAreasLength}, {kFlagAt, kFlagLength}}) {
            sim::Bytes b;
            EXPECT_TRUE(img.ReadMemory(address, length, b));
            flipAll(b);
            EXPECT_TRUE(img.WriteMemory(address, b));
        }
    }
    return img;
}

// The soak's line: a modem that takes 2 s to dial and a carrier wait of 60 s.
LineSetup Line(bool modem, int type, int baud) {
    return LineSetup{modem, type, baud, true, 2000, 60, {}};
}

bool QuarterHourType(int type) {
    return GetProfileFamily(type, nullptr, 1) == kProfileQuarterHour;
}

// A logger whose profiles of some channels no read can name (the binary profile read names
// channels 1 to 8 only).
bool ProfilesBeyondTheRead(int type) {
    return !QuarterHourType(type) && LoggerTypeChannelCount(static_cast<std::uint8_t>(type)) > 8;
}

// What the upload writes: the settings and the profiles (of channel 2 alone for the loggers
// that take a block a day type, and for those whose later channels cannot be read back).
UploadOptions OptionsFor(int type) {
    UploadOptions o;
    o.profiles = 1;
    if (QuarterHourType(type) || ProfilesBeyondTheRead(type)) o.profileChoice = 3;
    return o;
}

// The configuration an upload sends: a clean download from the type's built-in logger, changed.
std::unique_ptr<CAlarmConfig> Changed(const LineSetup& line) {
    VirtualExchange x(Line(line.modem, line.loggerType, line.baud));
    DownloadOptions options;
    options.profiles = 1;
    if (QuarterHourType(line.loggerType)) options.profileChoice = 3;
    SessionRecord record = x.Session(line.loggerType);
    auto model = std::make_unique<CAlarmConfig>();
    model->ApplyLoggerType(record.loggerType, 0);
    x.Run(std::make_unique<CDownloadDlg>(&options, &record, model.get()));
    EXPECT_EQ(x.Ended(), CCommsDlg::kIdOk) << "the configuration to upload did not come down";
    e2e::Change(*model);
    return model;
}

enum class Loss { kNone, kFirst, kEvery };

struct Uploaded {
    int ended = -1;
    std::vector<std::string> boxes;
    sim::LoggerImage image;
    bool lost = false;  // the logger lost the write at least once
    bool portOpen = false;
    std::int64_t endMs = 0;    // the upload's time on the line
    std::int64_t checkMs = 0;  // of which in its checks
};

// Uploads `sent` with `options` to a logger that starts as `start`. With a loss, the logger gives up what
// `write` put into `region` once that step has ended: the first time only, or every time.
// `watch` sees the exchange and the current step after every tick.
Uploaded Upload(const LineSetup& line, const sim::LoggerImage& start, const CAlarmConfig& sent,
                UploadOptions options, Loss loss, std::int32_t write = 0, const Region& region = {},
                const std::function<void(const VirtualExchange&, std::int32_t)>& watch = {}) {
    VirtualExchange x(line);
    // The message and the parts that take a number are formats.
    for (const auto& [number, text] : {std::pair<int, std::string>{2219, "word 2219 %s"},
                                       {2225, "word 2225 %d"},
                                       {2227, "word 2227 %d"},
                                       {2230, "word 2230 %s"},
                                       {2231, "channels %d-%d"}})
        g_wordTable->SetWord(text.c_str(), static_cast<int>(text.size()), number);
    x.Image() = start;
    SessionRecord record = x.Session(line.loggerType);
    CAlarmConfig model;
    model.CopyFrom(sent);
    std::unique_ptr<CCommsDlg> dialog;
    if (e2e::IsMemoryLoggerType(record.loggerType))
        dialog = std::make_unique<CMemoryUploadDlg>(&options, &record, &model);
    else
        dialog = std::make_unique<CUploadDlg>(&options, &record, &model);
    const CCommsDlg* d = dialog.get();
    sim::LoggerImage& held = x.Image();
    Uploaded u;
    bool written = false, checking = false;
    std::int64_t lastMs = 0;
    x.Run(std::move(dialog), [&](const VirtualExchange& v) {
        const int i = d->StepIndex();
        const std::int32_t code =
            i >= 0 && i < kStepListSize ? d->Steps()[static_cast<std::size_t>(i)] : STEP_END;
        if (watch) watch(v, code);
        if (checking) u.checkMs += v.NowMs() - lastMs;
        checking = IsCheckStep(code) || IsMemoryCheckStep(code);
        lastMs = v.NowMs();
        if (code == write) {
            written = true;
        } else if (written && (loss == Loss::kEvery || (loss == Loss::kFirst && !u.lost))) {
            PutBack(held, start, region);
            u.lost = true;
        }
        return false;
    });
    u.ended = x.Ended().value_or(-1);
    for (const auto& box : x.Boxes()) u.boxes.push_back(box.text);
    u.image = x.Image();
    u.portOpen = x.PortOpen();
    u.endMs = x.EndMs();
    return u;
}

struct LostWrite {
    const char* legend;
    LineSetup line;
    std::int32_t write;  // the write step the logger loses
    Region region;       // what that write puts into the logger
    const char* part;    // how the message names the part (the words read "word N")
};

void PrintTo(const LostWrite& c, std::ostream* os) {
    *os << c.legend;
}

class UploadReadBack : public ::testing::TestWithParam<LostWrite> {};

TEST_P(UploadReadBack, EndsOkOnlyWhenTheLoggerHoldsWhatWasSent) {
    const LostWrite& c = GetParam();
    const std::unique_ptr<CAlarmConfig> sent = Changed(c.line);
    ASSERT_TRUE(sent);
    const sim::LoggerImage start = OtherBytes(sim::LoggerImage::Defaults(c.line.loggerType));

    const Uploaded clean = Upload(c.line, start, *sent, OptionsFor(c.line.loggerType), Loss::kNone);
    ASSERT_EQ(clean.ended, CCommsDlg::kIdOk) << testing::PrintToString(clean.boxes);
    EXPECT_TRUE(clean.boxes.empty());
    EXPECT_FALSE(clean.portOpen);
    // The write changes what the logger holds there, so a lost one shows.
    sim::LoggerImage lostOnly = clean.image;
    PutBack(lostOnly, start, c.region);
    ASSERT_FALSE(lostOnly == clean.image) << "the region holds what the upload writes before it writes";

    // Lost the first time: sent again, and the logger ends up holding what a clean upload leaves.
    const Uploaded once =
        Upload(c.line, start, *sent, OptionsFor(c.line.loggerType), Loss::kFirst, c.write, c.region);
    ASSERT_TRUE(once.lost) << "the write step was never seen to end";
    EXPECT_EQ(once.ended, CCommsDlg::kIdOk) << testing::PrintToString(once.boxes);
    EXPECT_TRUE(once.boxes.empty());
    EXPECT_TRUE(once.image == clean.image) << "the logger does not hold what was sent";
    EXPECT_FALSE(once.portOpen);

    // Lost every time: the upload ends in the error that names the part.
    const Uploaded never =
        Upload(c.line, start, *sent, OptionsFor(c.line.loggerType), Loss::kEvery, c.write, c.region);
    ASSERT_TRUE(never.lost);
    EXPECT_EQ(never.ended, CCommsDlg::kIdCancel);
    EXPECT_EQ(never.boxes, std::vector<std::string>{std::string("word 2219 ") + c.part});
    EXPECT_FALSE(never.portOpen);
}

using In = Region::In;

INSTANTIATE_TEST_SUITE_P(Families, UploadReadBack,
                         testing::Values(LostWrite{"Memory14Records",
                                                   Line(false, 14, 115200),
                                                   STEP_MEMORY_ALARM_RECORDS,
                                                   {In::kMemory, kRecordsAt, kRecordsLength},
                                                   "word 2226"},
                                         LostWrite{"Memory14AreaOfEntry3",
                                                   Line(false, 14, 9600),
                                                   STEP_MEMORY_AREA_FIRST + 4,
                                                   {In::kMemory, kAreasAt + 2 * 560, 160},
                                                   "word 2227 3"},
                                         LostWrite{"Memory15FlagByModem",
                                                   Line(true, 15, 9600),
                                                   STEP_MEMORY_SETUP_FLAG,
                                                   {In::kMemory, kFlagAt, kFlagLength},
                                                   "word 2228"},
                                         LostWrite{"Type1Telephones",
                                                   Line(false, 1, 115200),
                                                   STEP_UPLOAD_TELEPHONES_1,
                                                   {In::kTelephones, 0, 8 * 16},
                                                   "word 2220"},
                                         LostWrite{"Type1Comment",
                                                   Line(false, 1, 9600),
                                                   STEP_UPLOAD_SHORT_COMMENT,
                                                   {In::kComments, 0, 16},
                                                   "word 2222"},
                                         LostWrite{"Type1EntriesByModem",
                                                   Line(true, 1, 115200),
                                                   STEP_UPLOAD_ENTRIES,
                                                   {In::kAlarms, 0, 64},
                                                   "word 2223"},
                                         LostWrite{"Type1QuarterHourDay",
                                                   Line(false, 1, 115200),
                                                   QuarterHourStep(1, 2),
                                                   {In::kQuarterHour, 192, 192, 1},
                                                   "word 2225 2"},
                                         LostWrite{"Type3Levels",
                                                   Line(false, 3, 115200),
                                                   STEP_UPLOAD_LEVELS,
                                                   {In::kLevels, 0, 6, 0, 12},
                                                   "word 2221"},
                                         LostWrite{"Type3Exceedances",
                                                   Line(false, 3, 115200),
                                                   STEP_UPLOAD_EXCEEDANCES,
                                                   {In::kLevels, 6, 6, 0, 12},
                                                   "word 2229"},
                                         LostWrite{"Type3CommentInInformationBlock",
                                                   Line(false, 3, 9600),
                                                   STEP_UPLOAD_SHORT_COMMENT,
                                                   {In::kInfo, 96, 16},
                                                   "word 2222"},
                                         LostWrite{"Type56Telephones",
                                                   Line(false, 56, 115200),
                                                   STEP_UPLOAD_BINARY_SETTINGS,
                                                   {In::kTelephones, 0, 256},
                                                   "word 2220"},
                                         LostWrite{"Type56EntriesByModem",
                                                   Line(true, 56, 9600),
                                                   STEP_UPLOAD_BINARY_SETTINGS,
                                                   {In::kAlarms, 0, 64},
                                                   "word 2223"},
                                         LostWrite{"Type56Differentials",
                                                   Line(false, 56, 115200),
                                                   STEP_UPLOAD_BINARY_SETTINGS,
                                                   {In::kDifferentials, 0, 32},
                                                   "word 2224"},
                                         LostWrite{"Type56ProfilePackets",
                                                   Line(false, 56, 115200),
                                                   STEP_UPLOAD_BINARY_PROFILES,
                                                   {In::kHourly, 0, 672, 1},
                                                   "word 2225 2"},
                                         LostWrite{"Type61CommentInInformationBlock",
                                                   Line(false, 61, 115200),
                                                   STEP_UPLOAD_BINARY_SETTINGS,
                                                   {In::kInfo, 52, 16},
                                                   "word 2222"},
                                         LostWrite{"Type61Levels",
                                                   Line(false, 61, 9600),
                                                   STEP_UPLOAD_BINARY_SETTINGS,
                                                   {In::kLevels, 0, 6, 0, 12},
                                                   "word 2221"}),
                         [](const testing::TestParamInfo<LostWrite>& i) {
                             return std::string(i.param.legend);
                         });

// The logger keeps only part of a write, every time: the part that differs must be found however
// small and wherever it lies in the write, and the upload end in the error that names it.
INSTANTIATE_TEST_SUITE_P(PartialHolds, UploadReadBack,
                         testing::Values(LostWrite{"Type1LastTelephoneSlotOfABlock",
                                                   Line(false, 1, 115200),
                                                   STEP_UPLOAD_TELEPHONES_1,
                                                   {In::kTelephones, 7 * 16, 16},
                                                   "word 2220"},
                                         LostWrite{"Type56LastTelephoneSlotOfTheSecondHalf",
                                                   Line(false, 56, 115200),
                                                   STEP_UPLOAD_BINARY_SETTINGS,
                                                   {In::kTelephones, 15 * 16, 16},
                                                   "word 2220"},
                                         LostWrite{"Type3SixthByteOfALevelEntry",
                                                   Line(false, 3, 115200),
                                                   STEP_UPLOAD_LEVELS,
                                                   {In::kLevels, 12 + 5, 1},
                                                   "word 2221"},
                                         LostWrite{"Type56RateOfChange",
                                                   Line(false, 56, 115200),
                                                   STEP_UPLOAD_BINARY_SETTINGS,
                                                   {In::kLevels, 6, 2},
                                                   "word 2221"},
                                         LostWrite{"Type1SecondHalfOfAQuarterHourDay",
                                                   Line(false, 1, 115200),
                                                   QuarterHourStep(1, 2),
                                                   {In::kQuarterHour, 192 + 96, 96, 1},
                                                   "word 2225 2"},
                                         LostWrite{"Type56LastDayTypeOfAProfilePacket",
                                                   Line(false, 56, 115200),
                                                   STEP_UPLOAD_BINARY_PROFILES,
                                                   {In::kHourly, 6 * 96, 96, 1},
                                                   "word 2225 2"},
                                         LostWrite{"Type1TailOfTheLongComment",
                                                   Line(false, 1, 9600),
                                                   STEP_UPLOAD_LONG_COMMENT,
                                                   {In::kComments, 143, 1},
                                                   "word 2222"},
                                         LostWrite{"Type61LongCommentInInformationBlock",
                                                   Line(false, 61, 115200),
                                                   STEP_UPLOAD_BINARY_SETTINGS,
                                                   {In::kInfo, 68 + 120, 8},
                                                   "word 2222"}),
                         [](const testing::TestParamInfo<LostWrite>& i) {
                             return std::string(i.param.legend);
                         });

// A memory write's reply carries whatever payload the logger gives it: one status byte, none,
// or a leading byte and four trailing bytes as a read's reply has them. Each ends the write, and
// what the logger holds is read back: a write it refused once is sent again and the upload ends
// OK; one it refuses every time ends in the error that names the part.
TEST(UploadReadBackMemory, EveryFormOfAWritesReplyEndsTheWriteAndTheCheckFindsARefusal) {
    struct Form {
        const char* legend;
        sim::MemoryWriteReply form;
    };
    const Form forms[] = {{"one status byte", sim::MemoryWriteReply::kStatusByte},
                          {"no payload", sim::MemoryWriteReply::kEmpty},
                          {"the form of a read's reply", sim::MemoryWriteReply::kReadForm}};
    struct Case {
        const char* legend;
        std::vector<std::string> faults;
        int ended;
        std::vector<std::string> boxes;
    };
    // The third write is the second half of alarm entry 1's area.
    const Case cases[] = {
        {"every write taken", {}, CCommsDlg::kIdOk, {}},
        {"the third write refused once", {"refuse-write:3:1"}, CCommsDlg::kIdOk, {}},
        {"every write from the third refused",
         {"refuse-write:3:0"},
         CCommsDlg::kIdCancel,
         {"word 2219 word 2227 1"}},
    };
    const LineSetup base = Line(false, 14, 9600);
    const std::unique_ptr<CAlarmConfig> sent = Changed(base);
    ASSERT_TRUE(sent);
    const sim::LoggerImage start = OtherBytes(sim::LoggerImage::Defaults(base.loggerType));
    const Uploaded clean = Upload(base, start, *sent, OptionsFor(base.loggerType), Loss::kNone);
    ASSERT_EQ(clean.ended, CCommsDlg::kIdOk) << testing::PrintToString(clean.boxes);
    for (const Form& f : forms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.legend) + ", " + c.legend);
            LineSetup line = base;
            line.sim.memoryWriteReply = f.form;
            line.faults = c.faults;
            const Uploaded u = Upload(line, start, *sent, OptionsFor(line.loggerType), Loss::kNone);
            EXPECT_EQ(u.ended, c.ended);
            EXPECT_EQ(u.boxes, c.boxes);
            EXPECT_FALSE(u.portOpen);
            if (c.ended == CCommsDlg::kIdOk) {
                EXPECT_TRUE(u.image == clean.image) << "the logger does not hold what was sent";
            }
        }
    }
}

// The logger falls silent once a check has begun. When every write had gone out by then, only
// the check could not finish: the message says that everything was sent and that whether the
// logger holds it is not known. A memory logger's setup flag goes out after the check of its
// records and areas: silence there still leaves part of the configuration unsent.
TEST(UploadReadBackCut, ACheckCutShortSaysWhetherEverythingWasSent) {
    struct Case {
        const char* legend;
        LineSetup line;
        std::int32_t silentFrom;  // the logger answers nothing from this step on
        const char* box;
        bool allSent;  // every write went out before the silence
    };
    const Case cases[] = {
        {"type 1, the first check", Line(false, 1, 9600), STEP_CHECK_TELEPHONES, "word 566\n\nword 2233",
         true},
        {"type 56 by modem, the profiles' check", Line(true, 56, 9600), ProfileCheckStep(1),
         "word 566\n\nword 2233", true},
        {"type 14, the records' check before the flag", Line(false, 14, 9600), STEP_MEMORY_CHECK_RECORDS,
         "word 566\n\nword 2200", false},
        {"type 14, the flag's check", Line(false, 14, 9600), STEP_MEMORY_CHECK_FLAG, "word 566\n\nword 2233",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::unique_ptr<CAlarmConfig> sent = Changed(c.line);
        ASSERT_TRUE(sent);
        const sim::LoggerImage start = OtherBytes(sim::LoggerImage::Defaults(c.line.loggerType));
        // The logger's commands answered before the step begins, in a clean upload.
        int before = -1;
        const Uploaded clean = Upload(c.line, start, *sent, OptionsFor(c.line.loggerType), Loss::kNone, 0, {},
                                      [&](const VirtualExchange& v, std::int32_t code) {
                                          if (code == c.silentFrom && before < 0)
                                              before = v.Seen(sim::Fault::Silence);
                                      });
        ASSERT_EQ(clean.ended, CCommsDlg::kIdOk) << testing::PrintToString(clean.boxes);
        ASSERT_GE(before, 0) << "the step never ran";
        LineSetup line = c.line;
        line.faults = {"silence:" + std::to_string(before + 1) + ":0"};
        const Uploaded u = Upload(line, start, *sent, OptionsFor(line.loggerType), Loss::kNone);
        EXPECT_EQ(u.ended, CCommsDlg::kIdCancel);
        EXPECT_EQ(u.boxes, std::vector<std::string>{c.box});
        EXPECT_FALSE(u.portOpen);
        EXPECT_EQ(u.image == clean.image, c.allSent) << "the message says what was sent";
    }
}

// A logger of type 1 reads its comment before the upload: a reply of just the 16 bytes of a
// short comment is all a logger that keeps only that answers, and also what is left of a whole
// comment that lost every record after its first. The comment is read again; a logger whose
// two replies cannot be told from lost ones has nothing written, and one that was taken for a
// short-comment logger yet reads back whole after the writes ends in an error too. A logger that
// keeps only a short comment holds no long one: the user who typed one is told at the end.
TEST(UploadReadBackTypeOne, ShortCommentRepliesAreToldFromLostOnes) {
    struct Case {
        const char* legend;
        bool shortOnly;  // the logger keeps only a short comment
        std::vector<std::string> faults;
        int ended;
        std::vector<std::string> boxes;
        bool longComment = true;  // the configuration sent holds a long comment
    };
    // The information block comes in data records 1 to 5, the comment in 6 to 14 (one record of
    // a short-comment logger), a second read of it in the records that follow.
    const Case cases[] = {
        {"the first reply lost every record after its first",
         false,
         {"missing-block:7:8"},
         CCommsDlg::kIdOk,
         {}},
        {"the first reply kept only its last record", false, {"missing-block:6:8"}, CCommsDlg::kIdOk, {}},
        {"both replies lost every record after their first",
         false,
         {"missing-block:7:8", "missing-block:16:8"},
         CCommsDlg::kIdCancel,
         {"word 1050\n\nword 2200"}},
        {"a short-comment logger whose second reply was lost",
         true,
         {"missing-block:7:1"},
         CCommsDlg::kIdCancel,
         {"word 1050"}},
        {"a short-comment logger", true, {}, CCommsDlg::kIdOk, {"word 2232"}},
        {"a short-comment logger, no long comment typed", true, {}, CCommsDlg::kIdOk, {}, false},
    };
    const std::unique_ptr<CAlarmConfig> typed = Changed(Line(false, 1, 9600));
    ASSERT_TRUE(typed);
    std::memcpy(typed->GetLongComment(), "RESERVOIR INLET, NORTH SIDE", 28);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        auto sent = std::make_unique<CAlarmConfig>();
        sent->CopyFrom(*typed);
        if (!c.longComment) std::memset(sent->GetLongComment(), 0, CAlarmConfig::kLongCommentSize);
        sim::LoggerImage start = OtherBytes(sim::LoggerImage::Defaults(1));
        if (c.shortOnly) start.Tables().comments.resize(16);
        LineSetup line = Line(false, 1, 9600);
        const Uploaded clean = Upload(line, start, *sent, OptionsFor(1), Loss::kNone);
        ASSERT_EQ(clean.ended, CCommsDlg::kIdOk) << testing::PrintToString(clean.boxes);
        line.faults = c.faults;
        const Uploaded u = Upload(line, start, *sent, OptionsFor(1), Loss::kNone);
        EXPECT_EQ(u.ended, c.ended);
        EXPECT_EQ(u.boxes, c.boxes);
        EXPECT_FALSE(u.portOpen);
        if (c.ended == CCommsDlg::kIdOk) {
            EXPECT_TRUE(u.image == clean.image) << "the logger does not hold what was sent";
        }
        // Before the writes the logger's replies could not be told from lost ones: nothing is written.
        if (c.boxes == std::vector<std::string>{"word 1050"}) {
            EXPECT_TRUE(u.image == start) << "a write went out";
        }
    }
}

// What the checks cost: the upload's time on the line and the part of it spent in its checks,
// for the soak's choice (levels, telephones, comments, alarm entries) and with the profiles as
// well, over the cable and through the modem at two speeds. Run on purpose:
//   exchange_tests --gtest_also_run_disabled_tests --gtest_filter='UploadFigures.*'
TEST(UploadFigures, DISABLED_TimeOnTheLineWithAndWithoutTheChecks) {
    for (const int type : {14, 1, 3, 56, 61})
        for (const bool modem : {false, true})
            for (const int baud : {9600, 115200})
                for (const bool profiles : {false, true}) {
                    const LineSetup line = Line(modem, type, baud);
                    const std::unique_ptr<CAlarmConfig> sent = Changed(line);
                    ASSERT_TRUE(sent);
                    UploadOptions options;
                    options.profiles = profiles ? 1 : 0;
                    const Uploaded u =
                        Upload(line, sim::LoggerImage::Defaults(type), *sent, options, Loss::kNone);
                    EXPECT_EQ(u.ended, CCommsDlg::kIdOk);
                    const std::int64_t without = u.endMs - u.checkMs;
                    std::printf(
                        "type %2d %-5s %6d%-10s %7lld ms, checks %6lld ms, without %7lld ms: x %.2f\n", type,
                        modem ? "modem" : "cable", baud, profiles ? " profiles" : "",
                        static_cast<long long>(u.endMs), static_cast<long long>(u.checkMs),
                        static_cast<long long>(without),
                        static_cast<double>(u.endMs) / static_cast<double>(without));
                }
}

// The profiles of channels 9 to 16 of a 16-channel binary logger go out in its profile frames,
// but no read can name them: the upload still ends OK once everything else reads back equal, and
// tells the user which parts it could not check, rather than passing them as checked.
TEST(UploadReadBackLimits, PartsNoReadCanNameAreSentAndTheUserIsTold) {
    const LineSetup line = Line(false, 61, 115200);
    ASSERT_TRUE(ProfilesBeyondTheRead(line.loggerType));
    const std::unique_ptr<CAlarmConfig> sent = Changed(line);
    ASSERT_TRUE(sent);
    const sim::LoggerImage start = OtherBytes(sim::LoggerImage::Defaults(line.loggerType));
    UploadOptions every;
    every.profiles = 1;  // every channel's profiles
    const Uploaded u = Upload(line, start, *sent, every, Loss::kNone);
    EXPECT_EQ(u.ended, CCommsDlg::kIdOk);
    EXPECT_EQ(u.boxes, std::vector<std::string>{"word 2230 channels 9-16"});
    EXPECT_FALSE(u.portOpen);
    // The channels a read names are checked as ever: losing one of their profile frames every
    // time still ends in the error.
    const Uploaded lost = Upload(line, start, *sent, every, Loss::kEvery, STEP_UPLOAD_BINARY_PROFILES,
                                 {In::kHourly, 0, 672, 1});
    ASSERT_TRUE(lost.lost);
    EXPECT_EQ(lost.ended, CCommsDlg::kIdCancel);
}

}  // namespace
