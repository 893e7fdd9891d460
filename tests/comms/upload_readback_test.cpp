// The read-back of an upload without a line: which writes a check sends again after each read,
// how often before it gives up, and what an unreadable or short reply counts as.
#include "comms/upload_readback.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "comms/upload_steps.h"
#include "logger/alarm_config.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Verdict = CUploadReadBack::Verdict;

// Two day types of a channel's profile, each its own write, read back by one check; and the
// telephones, which another check reads.
constexpr std::int32_t kDay1 = QuarterHourStep(0, 1), kDay2 = QuarterHourStep(0, 2);
constexpr std::int32_t kCheck = ProfileCheckStep(0);

SentWrite Write(std::int32_t step, std::int32_t check, std::size_t at, Bytes bytes) {
    return SentWrite{step, bytes, 0, {{check, {{at, bytes}}, {}}}};
}

TEST(UploadReadBack, SendsAgainWhatTheLoggerDoesNotHoldUntilTheRepeatsRunOut) {
    struct Read {
        std::optional<Bytes> bytes;  // none: the reply could not be read
        Verdict verdict;
        std::vector<std::int32_t> again;  // the writes sent again, in turn
    };
    struct Case {
        const char* legend;
        std::vector<Read> reads;
        std::int32_t notHeld = 0;
    };
    const Bytes held = {1, 2, 3, 4};  // day 1 at 0 and 1, day 2 at 2 and 3
    const Bytes secondLost = {1, 2, 9, 9};
    const Case cases[] = {
        {"held at once", {{held, Verdict::kHeld, {}}}},
        {"the second day lost once",
         {{secondLost, Verdict::kWriteAgain, {kDay2}}, {held, Verdict::kHeld, {}}}},
        {"the second day lost every time",
         {{secondLost, Verdict::kWriteAgain, {kDay2}},
          {secondLost, Verdict::kWriteAgain, {kDay2}},
          {secondLost, Verdict::kNotHeld, {}}},
         kDay2},
        {"an unreadable reply sends every write of the check again",
         {{std::nullopt, Verdict::kWriteAgain, {kDay1, kDay2}}, {held, Verdict::kHeld, {}}}},
        {"a reply too short for a write counts as not holding it",
         {{Bytes{1, 2, 3}, Verdict::kWriteAgain, {kDay2}}, {held, Verdict::kHeld, {}}}},
        {"the first day lost each time after a good read of it",
         {{Bytes{9, 2, 3, 4}, Verdict::kWriteAgain, {kDay1}},
          {Bytes{1, 2, 9, 4}, Verdict::kWriteAgain, {kDay2}},
          {Bytes{9, 2, 3, 4}, Verdict::kNotHeld, {}}},
         kDay1},
    };
    const CAlarmConfig model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        CUploadReadBack readBack;
        readBack.Sent(Write(STEP_UPLOAD_TELEPHONES_1, STEP_CHECK_TELEPHONES, 0, {7}));
        readBack.Sent(Write(kDay1, kCheck, 0, {1, 2}));
        readBack.Sent(Write(kDay2, kCheck, 2, {3, 4}));
        ASSERT_TRUE(readBack.Checks(kCheck));
        ASSERT_FALSE(readBack.Checks(STEP_CHECK_LEVELS));
        for (const Read& r : c.reads) {
            std::optional<std::span<const std::uint8_t>> bytes;
            if (r.bytes) bytes = std::span<const std::uint8_t>(*r.bytes);
            EXPECT_EQ(readBack.Compare(kCheck, bytes, 0, model), r.verdict);
            std::vector<std::int32_t> again;
            for (const SentWrite* w = readBack.PendingRewrite(); w; w = readBack.PendingRewrite()) {
                again.push_back(w->step);
                readBack.RewriteSent();
            }
            EXPECT_EQ(again, r.again);
        }
        if (c.notHeld != 0) {
            EXPECT_EQ(readBack.NotHeldStep(), c.notHeld);
        }
    }
}

// Memory writes stand at their addresses: a check reads the range they cover once, and each
// write is found in it by its address.
TEST(UploadReadBack, MemoryWritesAreFoundByTheirAddresses) {
    constexpr std::uint32_t kFirst = 0x60002000;
    CUploadReadBack readBack;
    readBack.Sent(
        {STEP_MEMORY_AREA_FIRST, {1, 2}, kFirst, {{STEP_MEMORY_CHECK_AREAS, {{kFirst, {1, 2}}}, {}}}});
    readBack.Sent({STEP_MEMORY_AREA_FIRST + 1,
                   {3, 4, 5},
                   kFirst + 2,
                   {{STEP_MEMORY_CHECK_AREAS, {{kFirst + 2, {3, 4, 5}}}, {}}}});
    EXPECT_EQ(readBack.WrittenRange(STEP_MEMORY_CHECK_AREAS),
              (std::pair<std::uint32_t, std::uint32_t>{kFirst, kFirst + 5}));
    EXPECT_EQ(readBack.WrittenRange(STEP_MEMORY_CHECK_FLAG), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    const CAlarmConfig model;
    const Bytes read = {1, 2, 3, 0, 5};
    EXPECT_EQ(readBack.Compare(STEP_MEMORY_CHECK_AREAS, std::span<const std::uint8_t>(read), kFirst, model),
              Verdict::kWriteAgain);
    ASSERT_NE(readBack.PendingRewrite(), nullptr);
    EXPECT_EQ(readBack.PendingRewrite()->step, STEP_MEMORY_AREA_FIRST + 1);
    EXPECT_EQ(readBack.PendingRewrite()->address, kFirst + 2);
}

}  // namespace
