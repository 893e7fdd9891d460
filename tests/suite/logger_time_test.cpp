/*
 * Tests the conversions between the six-byte LoggerTime (seconds, minutes, hours, day, month,
 * two-digit year) and second counts done by CSiteIdCodec. ScopedZone switches the TZ variable to
 * show that the conversions treat the clock fields as UTC in every zone. CurrentLoggerTime alone
 * reads local wall time from a fake clock.
 */
#include "suite/logger_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>

#include "platform/services.h"
#include "suite/site_id_codec.h"

namespace {

// Runs a test in another time zone (a POSIX TZ text) and restores the old one after it.
class ScopedZone {
public:
    // The old TZ text is copied before setenv because setenv may invalidate the pointer getenv
    // returned. tzset makes the C library reread TZ.
    explicit ScopedZone(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedZone() {
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

constexpr const char* kZones[] = {"UTC0",     "EST5EDT,M3.2.0,M11.1.0",     "<-12>12", "JST-9",
                                  "<+14>-14", "NZST-12NZDT,M9.5.0,M4.1.0/3"};

// 15 March 2024 10:20:30 UTC.
constexpr std::int64_t kMarch15 = 1710498030;

TEST(LoggerTime, ConvertsToTheCountOfTheSameMomentReadAsUtcInEveryZone) {
    for (const char* zone : kZones) {
        ScopedZone tz(zone);
        // 30 | 0x80 sets bit 7 of the seconds byte; the result must equal the plain seconds case.
        LoggerTime t{30 | 0x80, 20, 10, 15, 3, 24};
        EXPECT_EQ(CSiteIdCodec::LoggerTimeToSeconds(t), kMarch15) << zone << ": bit 7 is ignored";
        t.seconds = 30;
        EXPECT_EQ(CSiteIdCodec::LoggerTimeToSeconds(t), kMarch15) << zone;

        std::int32_t timeOfDay = -1;
        std::int64_t dayStart = -1;
        CSiteIdCodec::LoggerTimeToDayAndSeconds(t, &timeOfDay, &dayStart);
        EXPECT_EQ(timeOfDay, 10 * 3600 + 20 * 60 + 30) << zone;
        // 10 * 3600 + 20 * 60 + 30 = 37230, so dayStart is kMarch15 - 37230, midnight UTC of that
        // day.
        EXPECT_EQ(dayStart, kMarch15 - timeOfDay) << zone;
    }
}

// Years 0 to 49 map to 2000 to 2049 and 50 to 99 map to 1950 to 1999. For example, 49 gives
// 2493072000 and 50 gives -631152000.
TEST(LoggerTime, TwoDigitYearsSplitAtFifty) {
    struct Case {
        std::uint8_t year;
        std::int64_t want;  // 1 January of that year, 00:00 UTC
    } cases[] = {
        {0, 946684800}, {24, 1704067200}, {49, 2493072000}, {50, -631152000}, {99, 915148800},
    };
    ScopedZone tz("UTC0");
    for (const Case& c : cases) {
        LoggerTime t{0, 0, 0, 1, 1, c.year};
        EXPECT_EQ(CSiteIdCodec::LoggerTimeToSeconds(t), c.want) << int(c.year);
        EXPECT_EQ(t.FullYear(), c.year < 50 ? 2000 + c.year : 1900 + c.year);
    }
}

TEST(LoggerTime, SecondsBackToTheClockValue) {
    struct Case {
        std::int64_t seconds;
        LoggerTime want;
    } cases[] = {
        {-5, {0, 0, 0, 1, 1, 70}},
        {0, {0, 0, 0, 1, 1, 70}},
        {kMarch15, {30, 20, 10, 15, 3, 24}},
        {2493072000 - 1, {59, 59, 23, 31, 12, 48}},
    };
    for (const char* zone : {"UTC0", "JST-9"}) {
        ScopedZone tz(zone);
        for (const Case& c : cases) {
            LoggerTime t{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            CSiteIdCodec::SecondsToLoggerTime(c.seconds, &t);
            EXPECT_EQ(t, c.want) << zone << " " << c.seconds;
        }
    }
    // The six bytes travel in their order.
    std::uint8_t record[8] = {};
    LoggerTime{30, 20, 10, 15, 3, 24}.ToBytes(record, 2);
    EXPECT_EQ(record[2], 30);
    EXPECT_EQ(record[7], 24);
    EXPECT_EQ(LoggerTime::FromBytes(record, 2), (LoggerTime{30, 20, 10, 15, 3, 24}));
}

TEST(LoggerTime, CurrentTimeIsLocalWallTimeWithTheDaysEndBeside) {
    // EST5 is five hours behind UTC with no daylight rule, so kMarch15 reads 05:20:30. The fake
    // clock takes milliseconds, hence the * 1000.
    ScopedZone tz("EST5");
    vt::FakeClock clock(kMarch15 * 1000);
    vt::ScopedServices services(&clock, nullptr, nullptr);
    LoggerTime now{}, end{}, copy{};
    CSiteIdCodec::CurrentLoggerTime(&now, &end, &copy);
    EXPECT_EQ(now, (LoggerTime{30, 20, 5, 15, 3, 24}));
    EXPECT_EQ(end, (LoggerTime{0, 45, 23, 15, 3, 24}));
    EXPECT_EQ(copy, end);

    LoggerTime only{};
    // The second and third outputs may be null.
    CSiteIdCodec::CurrentLoggerTime(&only, nullptr, nullptr);
    EXPECT_EQ(only, now);
}

}  // namespace
