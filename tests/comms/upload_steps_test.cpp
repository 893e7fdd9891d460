// The step lists of the serial and the memory upload, the command sets by logger type, and how
// a failed range check passes over the rest of a session.
#include "comms/upload_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Steps = std::vector<std::int32_t>;

UploadOptions Options(int levels, int telephones, int comments, int profiles, int entries, int choice = 0) {
    UploadOptions o;
    o.levels = levels;
    o.telephones = telephones;
    o.comments = comments;
    o.profiles = profiles;
    o.alarmEntries = entries;
    o.profileChoice = choice;
    return o;
}

// The seven quarter-hour steps of a channel (from 0).
Steps Days(int channel) {
    Steps s;
    for (int d = 1; d <= 7; ++d) s.push_back(QuarterHourStep(channel, d));
    return s;
}

Steps Join(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(UploadSteps, SessionStepsByTypeAndOptions) {
    struct Case {
        std::string legend;
        UploadPlan plan;
        Steps expected;
    };
    const UploadOptions all = Options(1, 1, 1, 0, 1);
    const UploadOptions profilesOnly = Options(0, 0, 0, 1, 0);
    const std::vector<Case> cases = {
        {"type 1 reads its comment first, sends both comments, then checks each part",
         {1, false, all, 2, 1, 0},
         {STEP_UPLOAD_INFO, STEP_UPLOAD_READ_COMMENT, STEP_UPLOAD_TELEPHONES_1, STEP_UPLOAD_TELEPHONES_2,
          STEP_UPLOAD_LEVELS, STEP_UPLOAD_SHORT_COMMENT, STEP_UPLOAD_LONG_COMMENT, STEP_UPLOAD_ENTRIES_OFF,
          STEP_UPLOAD_ENTRIES, STEP_CHECK_TELEPHONES, STEP_CHECK_LEVELS, STEP_CHECK_COMMENTS,
          STEP_CHECK_ENTRIES}},
        // The comment read may write the logger's own comment back with its serial number.
        {"type 1 checks its comment also when the comments are not chosen",
         {1, false, Options(1, 0, 0, 0, 0), 2, 1, 0},
         {STEP_UPLOAD_INFO, STEP_UPLOAD_READ_COMMENT, STEP_UPLOAD_LEVELS, STEP_CHECK_LEVELS,
          STEP_CHECK_COMMENTS}},
        {"type 3 has no long comment",
         {3, false, Options(0, 0, 1, 0, 0), 7, 1, 0},
         {STEP_UPLOAD_INFO, STEP_UPLOAD_SHORT_COMMENT, STEP_CHECK_COMMENTS}},
        // The exceedance settings stand in the level records: the level check reads them back.
        {"quarter-hour profiles of every channel, then the exceedances, each channel checked",
         {2, false, profilesOnly, 2, 1, 0},
         Join({{STEP_UPLOAD_INFO},
               Days(0),
               Days(1),
               {STEP_UPLOAD_EXCEEDANCES, STEP_CHECK_LEVELS, ProfileCheckStep(0), ProfileCheckStep(1)}})},
        {"profile choice 3 is channel 2 alone",
         {2, false, Options(1, 0, 0, 1, 0, 3), 4, 1, 0},
         Join({{STEP_UPLOAD_INFO, STEP_UPLOAD_LEVELS},
               Days(1),
               {STEP_UPLOAD_EXCEEDANCES, STEP_CHECK_LEVELS, ProfileCheckStep(1)}})},
        {"profiles of another family on an ASCII logger: the information block alone",
         {56, false, profilesOnly, 4, 2, 0},
         {STEP_UPLOAD_INFO}},
        {"binary: one settings frame and nine packets in three frames, then the checks",
         {56, true, Options(1, 1, 1, 1, 1), 4, 2, 9},
         {STEP_UPLOAD_INFO, STEP_UPLOAD_BINARY_SETTINGS, 159, 160, 161, STEP_CHECK_TELEPHONES,
          STEP_CHECK_LEVELS, STEP_CHECK_COMMENTS, STEP_CHECK_ENTRIES, STEP_CHECK_DIFFERENTIALS,
          ProfileCheckStep(0), ProfileCheckStep(1), ProfileCheckStep(2), ProfileCheckStep(3)}},
        {"binary: four packets fill one frame",
         {56, true, Options(0, 0, 0, 1, 0, 3), 4, 2, 4},
         {STEP_UPLOAD_INFO, 159, ProfileCheckStep(1)}},
        {"binary: profiles chosen but no packet, settings not chosen",
         {61, true, profilesOnly, 16, 2, 0},
         {STEP_UPLOAD_INFO}},
        {"binary: packets are not counted when profiles are not chosen",
         {61, true, Options(0, 1, 0, 0, 0), 16, 2, 9},
         {STEP_UPLOAD_INFO, STEP_UPLOAD_BINARY_SETTINGS, STEP_CHECK_TELEPHONES}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(UploadSessionSteps(c.plan), c.expected);
    }
}

// The step codes of the profile uploads: 45 to 114 are the quarter-hour blocks of channels 1 to
// 10, seven day types each; 159 to 190 the frames of binary profile packets.
TEST(UploadSteps, ProfileStepCodes) {
    const struct {
        std::int32_t code;
        bool quarterHour;
        int channel;  // from 0
        int dayType;
        bool binaryProfiles;
    } cases[] = {
        {44, false, 0, 0, false},  {45, true, 0, 1, false},   {51, true, 0, 7, false},
        {52, true, 1, 1, false},   {108, true, 9, 1, false},  {114, true, 9, 7, false},
        {115, false, 0, 0, false}, {158, false, 0, 0, false}, {159, false, 0, 0, true},
        {190, false, 0, 0, true},  {191, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(IsQuarterHourStep(c.code), c.quarterHour);
        EXPECT_EQ(IsBinaryProfileStep(c.code), c.binaryProfiles);
        if (!c.quarterHour) continue;
        EXPECT_EQ(QuarterHourChannel(c.code), c.channel);
        EXPECT_EQ(QuarterHourDayType(c.code), c.dayType);
        EXPECT_EQ(QuarterHourStep(c.channel, c.dayType), c.code);
    }
}

TEST(UploadSteps, CommandSetsAndLayoutsByType) {
    struct Case {
        int type;
        UploadCommandSet set;
        UploadTelephoneLayout layout;
        bool quarterHour;
        bool longComment;
    };
    const Case cases[] = {
        {1, UploadCommandSet::kTen, UploadTelephoneLayout::kNarrow, true, true},
        {3, UploadCommandSet::kTwenty, UploadTelephoneLayout::kNarrow, true, false},
        {50, UploadCommandSet::kTwenty, UploadTelephoneLayout::kNarrow, true, false},
        {56, UploadCommandSet::kTen, UploadTelephoneLayout::kWide, false, true},
        {84, UploadCommandSet::kTen, UploadTelephoneLayout::kWide, false, true},
        // Type 13 gets the long comment step but has no command set: the step sends nothing.
        {13, UploadCommandSet::kNone, UploadTelephoneLayout::kNone, false, true},
        {12, UploadCommandSet::kNone, UploadTelephoneLayout::kNone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(UploadCommandSetOf(c.type), c.set);
        EXPECT_EQ(UploadTelephoneLayoutOf(c.type), c.layout);
        EXPECT_EQ(TakesQuarterHourBlocks(c.type), c.quarterHour);
        EXPECT_EQ(TakesLongComment(c.type), c.longComment);
    }
}

TEST(UploadSteps, MemoryStepsAndWhetherTheyWrite) {
    // The records and the areas are checked before the setup flag goes out, the flag after it.
    Steps every;
    for (std::int32_t code = 36; code <= 48; ++code) every.push_back(code);
    every.insert(every.end(), {STEP_MEMORY_CHECK_RECORDS, STEP_MEMORY_CHECK_AREAS, STEP_MEMORY_SETUP_FLAG,
                               STEP_MEMORY_CHECK_FLAG});
    struct Case {
        std::string legend;
        UploadOptions options;
        Steps expected;
        bool writes;
    };
    const Case cases[] = {
        {"levels", Options(1, 0, 0, 0, 0), every, true},
        {"alarm entries", Options(0, 0, 0, 0, 1), every, true},
        // Telephones and comments are not kept in the memory: the steps are there, nothing writes.
        {"telephones only", Options(0, 1, 0, 0, 0), every, false},
        {"comments only", Options(0, 0, 1, 0, 0), every, false},
        {"profiles only", Options(0, 0, 0, 1, 0), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(MemoryUploadSessionSteps(c.options), c.expected);
        EXPECT_EQ(MemoryUploadWrites(c.options), c.writes);
    }
}

TEST(UploadSteps, PassingOverStopsAtTheClosingSteps) {
    constexpr std::int32_t P = STEP_PASSED_OVER;
    struct Case {
        std::string legend;
        Steps list;
        int from;
        Steps expected;
    };
    const Case cases[] = {
        {"modem closing steps stay",
         {STEP_UPLOAD_INFO, 39, P, 45, STEP_ESCAPE, STEP_HANG_UP, STEP_ANSWER_OFF, STEP_END},
         1,
         {STEP_UPLOAD_INFO, P, P, P, STEP_ESCAPE, STEP_HANG_UP, STEP_ANSWER_OFF, STEP_END}},
        {"packet-network closing steps stay",
         {STEP_LINE_N8, STEP_UPLOAD_INFO, 158, 159, STEP_LINE_E7, STEP_PAD_RECALL, STEP_PAD_CLEAR,
          STEP_LINE_N8},
         2,
         {STEP_LINE_N8, STEP_UPLOAD_INFO, P, P, STEP_LINE_E7, STEP_PAD_RECALL, STEP_PAD_CLEAR, STEP_LINE_N8}},
        {"a cable list ends in STEP_END", {36, 39, 42, STEP_END}, 1, {36, P, P, STEP_END}},
        {"a session that runs to the list's end", {36, 39, 42}, 1, {36, P, P}},
        {"from a generic step nothing changes", {STEP_DIAL, 36, 39}, 0, {STEP_DIAL, 36, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Steps list = c.list;
        PassOverSessionSteps(list, c.from);
        EXPECT_EQ(list, c.expected);
    }
}

TEST(UploadSteps, SelectedProfileChannels) {
    EXPECT_EQ(SelectedProfileChannels(Options(0, 0, 0, 1, 0, 0), 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(SelectedProfileChannels(Options(0, 0, 0, 1, 0, 1), 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(SelectedProfileChannels(Options(0, 0, 0, 1, 0, 5), 16), (std::vector<int>{3}));
}

}  // namespace
