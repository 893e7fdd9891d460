// Profiles built from logged data: site data sets written by the test, read, converted,
// resampled and spread over day types of each profile family; profiles from rows of texts.
#include "logger/profile_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "platform/le_bytes.h"
#include "site_data_writer.h"
#include "suite/record_fixtures.h"

namespace {

using vt_test::SiteDataSpec;

constexpr std::int64_t kMidnight = 1'704'067'200;  // 2024-01-01 00:00 UTC, a Monday
static_assert(kMidnight % 86400 == 0);

class ProfileBuilderTest : public rectest::FolderTest {
protected:
    std::unique_ptr<CAlarmConfig> Make(int type) const {
        auto c = std::make_unique<CAlarmConfig>();
        c->ApplyLoggerType(type, 0);
        c->SetSite("AB12", nullptr, "007", nullptr);
        return c;
    }
    std::string Header(const std::string& name = "X0012001.01H") const { return dir_.File(name); }
    void Write(const SiteDataSpec& spec, const std::string& name = "X0012001.01H") const {
        ASSERT_TRUE(vt_test::WriteSiteDataSet(Header(name), spec));
    }
};

std::vector<float> Ramp(int count, float first = 1.0f) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = first + static_cast<float>(i);
    return v;
}

SiteDataSpec FloatSpec(std::int64_t startOfLogging, int interval, const std::vector<float>& values) {
    SiteDataSpec s;
    s.startOfLogging = startOfLogging;
    s.intervalSeconds = interval;
    s.storageCode = 113;
    s.series = vt_test::FloatSeries(values);
    return s;
}

TEST_F(ProfileBuilderTest, QuarterHourSeriesFromMidnightFillsTheDayInOrder) {
    // Logging starts at midnight, so the first value is that of midnight + 900 s.
    Write(FloatSpec(kMidnight, 900, Ramp(96 * 3)));
    auto c = Make(1);
    ImportFromSiteDataFiles(*c, 2, Header(), kMidnight, 0, 1);
    const float* curve = c->GetProfileBand(0, 2, 0);
    for (int p = 0; p < 96; ++p) ASSERT_EQ(curve[p], 1.0f + p) << p;
    // Other day types and channels are untouched.
    EXPECT_EQ(c->GetProfileBand(1, 2, 0)[0], 0.0f);
    EXPECT_EQ(c->GetProfileBand(0, 1, 0)[0], 0.0f);
}

TEST_F(ProfileBuilderTest, DaysGoToDayTypesModuloSevenAndPastTheSeriesGiveZero) {
    // Two days of data imported from day index 5 for three days: day types 5, 6 and 0, the
    // third past the end of the series.
    Write(FloatSpec(kMidnight, 900, Ramp(96 * 2)));
    auto c = Make(1);
    ImportFromSiteDataFiles(*c, 0, Header(), kMidnight, 5, 3);
    EXPECT_EQ(c->GetProfileBand(5, 0, 0)[0], 1.0f);
    EXPECT_EQ(c->GetProfileBand(6, 0, 0)[0], 97.0f);
    EXPECT_EQ(c->GetProfileBand(6, 0, 0)[95], 192.0f);
    EXPECT_EQ(c->GetProfileBand(0, 0, 0)[0], 0.0f);
    // The alignment a day later starts at the second day's values.
    auto d = Make(1);
    ImportFromSiteDataFiles(*d, 0, Header(), kMidnight + 86400, 0, 1);
    EXPECT_EQ(d->GetProfileBand(0, 0, 0)[0], 97.0f);
}

TEST_F(ProfileBuilderTest, HourlyLoggerTakesHourlyMeansIntoBothBands) {
    // One-minute values: each hour is the mean of its 60 values.
    Write(FloatSpec(kMidnight, 60, Ramp(60 * 24)));
    auto c = Make(12);
    ASSERT_EQ(c->GetProfileFamily(), kProfileHourly);
    ImportFromSiteDataFiles(*c, 1, Header(), kMidnight, 3, 1);
    for (int band = 0; band < 2; ++band) {
        const float* curve = c->GetProfileBand(3, 1, band);
        EXPECT_FLOAT_EQ(curve[0], 30.5f) << band;
        EXPECT_FLOAT_EQ(curve[23], 23 * 60 + 30.5f) << band;
    }
}

TEST_F(ProfileBuilderTest, EightPointLoggerTakesThreeHourSamples) {
    // Quarter hours to three-hour points: 10800 is a multiple of 900 (12 values a point).
    Write(FloatSpec(kMidnight, 900, Ramp(96)));
    auto c = Make(14);
    ASSERT_EQ(c->GetProfileFamily(), kProfileEightPoint);
    ImportFromSiteDataFiles(*c, 0, Header(), kMidnight, 0, 1);
    const float* lower = c->GetProfileBand(0, 0, 0);
    const float* upper = c->GetProfileBand(0, 0, 1);
    EXPECT_FLOAT_EQ(lower[0], 6.5f);  // mean of values 1..12
    EXPECT_FLOAT_EQ(upper[7], 84 + 6.5f);
}

TEST_F(ProfileBuilderTest, SixteenBitValuesGoThroughTheChannelScaling) {
    const struct {
        const char* legend;
        std::optional<std::uint8_t> hint;
        float expected;  // of raw 250
    } cases[] = {
        {"no hint: a fine linear channel (x 0.1)", std::nullopt, 25.0f},
        {"hint 2: a fine linear channel", 2, 25.0f},
        {"hint 1: a linear channel (x 1)", 1, 250.0f},
        {"hint 9: a linear channel", 9, 250.0f},
    };
    for (const auto& k : cases) {
        SiteDataSpec s;
        s.startOfLogging = kMidnight;
        s.intervalSeconds = 900;
        s.sensorHint = k.hint;
        s.series = vt_test::Int16Series(std::vector<std::int16_t>(96, 250));
        Write(s, "Y0001001.01H");
        auto c = Make(1);
        ImportFromSiteDataFiles(*c, 0, Header("Y0001001.01H"), kMidnight, 0, 1);
        EXPECT_NEAR(c->GetProfileBand(0, 0, 0)[10], k.expected, 1e-4) << k.legend;
        std::filesystem::remove(Header("Y0001001.01H"));
        std::filesystem::remove(dir_.File("Y0001001.01D"));
    }
    // 32-bit integers beyond 16 bits keep their value.
    SiteDataSpec wide;
    wide.startOfLogging = kMidnight;
    wide.storageCode = 85;
    wide.sensorHint = 1;
    std::vector<std::uint8_t> bytes(96 * 4);
    for (int i = 0; i < 96; ++i) vt::le::PutI32(bytes, static_cast<std::size_t>(i) * 4, 100000 + i);
    wide.series = bytes;
    Write(wide, "Z0001001.01H");
    auto c = Make(1);
    ImportFromSiteDataFiles(*c, 0, Header("Z0001001.01H"), kMidnight, 0, 1);
    EXPECT_EQ(c->GetProfileBand(0, 0, 0)[3], 100003.0f);
}

TEST_F(ProfileBuilderTest, UnreadableSetsImportNothing) {
    auto c = Make(1);
    c->GetProfileBand(0, 0, 0)[0] = 42.0f;
    c->GetProfileBand(0, 0, 0)[1] = 43.0f;
    const auto check = [&](const char* name, const char* legend) {
        EXPECT_EQ(ImportFromSiteDataFiles(*c, 0, Header(name), kMidnight, 0, 1), kImportUnreadable) << legend;
        EXPECT_EQ(c->GetProfileBand(0, 0, 0)[0], 42.0f) << legend;
        EXPECT_EQ(c->GetProfileBand(0, 0, 0)[1], 43.0f) << legend;
    };
    check("none.01H", "no files");

    SiteDataSpec noInterval = FloatSpec(kMidnight, 900, Ramp(96));
    noInterval.withInterval = false;
    Write(noInterval);
    check("X0012001.01H", "no interval record");

    Write(FloatSpec(kMidnight, 900, {}), "E0012001.01H");
    check("E0012001.01H", "empty series");

    // A data file whose fill run claims more values than an import takes.
    rectest::TaggedImage huge;
    huge.FillRun(113, 1u << 30);
    Write(FloatSpec(kMidnight, 900, Ramp(4)), "F0012001.01H");
    vt_test::WriteFile(dir_.File("F0012001.01D"), huge.Finish());
    check("F0012001.01H", "oversized series");

    // Damaged files: the size scan reads the data file without its check, the read refuses it.
    const struct {
        const char* name;
        char letter;  // the file damaged
        const char* legend;
    } damaged[] = {{"G0012001.01H", 'D', "data file"}, {"H0012001.01H", 'H', "header file"}};
    for (const auto& d : damaged) {
        for (const std::uint8_t code : {std::uint8_t{113}, std::uint8_t{4}}) {
            SiteDataSpec spec = FloatSpec(kMidnight, 900, Ramp(96));
            spec.storageCode = code;
            if (code == 4) spec.series = vt_test::Int16Series(std::vector<std::int16_t>(96, 7));
            Write(spec, d.name);
            std::string path = Header(d.name);
            path.back() = d.letter;
            std::vector<std::uint8_t> bytes = vt_test::ReadBytes(path);
            ASSERT_GT(bytes.size(), 8u);
            bytes[bytes.size() - 3] ^= 0x40;
            vt_test::WriteFile(path, bytes);
            check(d.name, (std::string(d.legend) + " of code " + std::to_string(code)).c_str());
        }
    }
}

TEST_F(ProfileBuilderTest, AGapKeptAsAFillRunImportsAsZerosInItsPlace) {
    // Forty values, a gap of sixteen quarter hours, then forty more: the gap's run counts
    // sixteen four-byte values, and the values after it keep their times.
    rectest::TaggedImage data;
    std::vector<std::uint8_t> first = vt_test::FloatSeries(Ramp(40, 1.0f));
    std::vector<std::uint8_t> second = vt_test::FloatSeries(Ramp(40, 57.0f));
    data.Record(34, 113, first).FillRun(113, 16).Record(34, 113, second);
    Write(FloatSpec(kMidnight, 900, Ramp(1)));
    vt_test::WriteFile(dir_.File("X0012001.01D"), data.Finish());
    auto c = Make(1);
    EXPECT_EQ(ImportFromSiteDataFiles(*c, 0, Header(), kMidnight, 0, 1), 96);
    const float* curve = c->GetProfileBand(0, 0, 0);
    EXPECT_EQ(curve[39], 40.0f);
    EXPECT_EQ(curve[40], 0.0f);
    EXPECT_EQ(curve[55], 0.0f);
    EXPECT_EQ(curve[56], 57.0f);
    EXPECT_EQ(curve[95], 96.0f);
}

// Every imported point is exactly the one that resampling the whole series and spreading it
// over the days gives: for intervals that are multiples, divisors or neither of each family's
// spacing, for series that start at any time of day, and for days that begin before the series,
// inside it, at its end and past it. Points the days do not reach keep their marks.
TEST_F(ProfileBuilderTest, ImportedPointsAreThoseOfTheWholeSeriesResampled) {
    const struct {
        const char* legend;
        int type;  // 1 quarter-hour, 12 hourly, 14 eight-point
        int interval;
        std::int64_t logging;  // start of logging after kMidnight
        std::int64_t align;    // after kMidnight
        int first;
        int days;
    } cases[] = {
        {"quarter hours into quarter hours, a week from the second day", 1, 900, 0, 86400, 0, 7},
        {"quarter hours from 22:15 into hours", 12, 900, 22 * 3600, 86400, 3, 2},
        {"975 s into quarter hours", 1, 975, 500, 86400, 6, 3},
        {"minutes into eight points", 14, 60, 0, 0, 0, 3},
        {"seven minutes into hours", 12, 420, 1234, 86400, 1, 2},
        {"hours into quarter hours", 1, 3600, 0, 86400, 0, 2},
        {"an hour and a half into hours", 12, 5400, 1800, 86400, 2, 2},
        {"days that begin a day before the series", 1, 900, 86400, 0, 0, 3},
        {"an alignment before the series by no whole number of points", 1, 900, 86400, 86400 - 1000, 0, 2},
        {"days from the series' last day on", 12, 900, 0, 2 * 86400, 5, 4},
        {"days wholly past the series", 1, 900, 0, 10 * 86400, 0, 2},
    };
    constexpr int kChannel = 3;
    constexpr float kMark = -7.0f;
    int set = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.legend);
        // A data set of its own for each case: a write adds to the files of an earlier one.
        const std::string name = "W" + std::to_string(1000 + set++) + "001.01H";
        std::vector<float> values(static_cast<std::size_t>(3 * 86400 / k.interval));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<float>(i % 97) * 0.37f - static_cast<float>(i / 97) * 1.3f;
        Write(FloatSpec(kMidnight + k.logging, k.interval, values), name);
        auto c = Make(k.type);
        for (int dayType = 0; dayType < 7; ++dayType)
            for (int band = 0; band < kProfileBands; ++band)
                std::fill_n(c->GetProfileBand(dayType, kChannel, band), 96, kMark);

        // The whole series resampled and spread over the days: the last value put on a point wins.
        const ProfileSpacing spacing = ImportSpacingOfFamily(c->GetProfileFamily());
        const ResampledSeries whole = CSeriesResampler::ResampleFromDayStart(
            values, kMidnight + k.logging + k.interval, k.interval, true, spacing.seconds, {});
        std::map<std::pair<int, int>, float> expected;
        const int points = SpreadOverDayTypes(whole, spacing, kMidnight + k.align, k.first, k.days,
                                              [&](int dayType, int p, float v) {
                                                  expected[{dayType, p}] = v;
                                              });

        EXPECT_EQ(ImportFromSiteDataFiles(*c, kChannel, Header(name), kMidnight + k.align, k.first, k.days),
                  points);
        const int bands = c->GetProfileFamily() == kProfileQuarterHour ? 1 : kProfileBands;
        for (int dayType = 0; dayType < 7; ++dayType) {
            for (int p = 0; p < spacing.points; ++p) {
                const auto it = expected.find({dayType, p});
                const float want = points > 0 && it != expected.end() ? it->second : kMark;
                for (int band = 0; band < bands; ++band)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(c->GetProfileBand(dayType, kChannel, band)[p]),
                              std::bit_cast<std::uint32_t>(want))
                        << "day type " << dayType << " point " << p << " band " << band;
            }
        }
    }
}

TEST_F(ProfileBuilderTest, SiteDataPathIsBuiltInTheSiteFolderAndRefusesOtherFolders) {
    auto c = Make(1);
    std::string folder;
    BuildSiteFolderPath("AB12", "007", nullptr, folder, dir_.Path().c_str());
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(vt_test::WriteSiteDataSet(folder + "/X0012001.01H", FloatSpec(kMidnight, 900, Ramp(96))));
    // The file name may end in any letter: the header's is put in its place.
    ImportProfilesFromSiteData(*c, 0, nullptr, "X0012001.01D", kMidnight, 1, 0, dir_.Path().c_str());
    EXPECT_EQ(c->GetProfileBand(0, 0, 0)[1], 2.0f);

    // A name that leads out of the site folder is refused.
    auto d = Make(1);
    ASSERT_TRUE(vt_test::WriteSiteDataSet(dir_.File("X0012001.02H"), FloatSpec(kMidnight, 900, Ramp(96))));
    std::string up = "../../X0012001.02H";
    ImportProfilesFromSiteData(*d, 0, nullptr, up.c_str(), kMidnight, 1, 0, dir_.Path().c_str());
    ImportProfilesFromSiteData(*d, 0, nullptr, dir_.File("X0012001.02H").c_str(), kMidnight, 1, 0,
                               dir_.Path().c_str());
    EXPECT_EQ(d->GetProfileBand(0, 0, 0)[1], 0.0f);
}

TEST_F(ProfileBuilderTest, YearOfQuarterHoursForSixteenChannels) {
    // One year of 15-minute values on each of 16 channels (value = channel x 1000 + quarter of
    // the day + day of the year / 1000), imported for a week from day 100.
    constexpr int kDays = 366;
    auto c = Make(1);
    for (int ch = 0; ch < 16; ++ch) {
        std::vector<float> v(96 * kDays);
        for (int i = 0; i < 96 * kDays; ++i)
            v[static_cast<std::size_t>(i)] = static_cast<float>(ch * 1000 + i % 96) + (i / 96) / 1000.0f;
        const std::string name = "S" + std::to_string(1000 + ch) + "001.01H";
        Write(FloatSpec(kMidnight, 900, v), name);
        ImportFromSiteDataFiles(*c, ch, Header(name), kMidnight + 100 * 86400, 100, 7);
    }
    for (int ch = 0; ch < 16; ++ch) {
        for (int day = 100; day < 107; ++day) {
            const float* curve = c->GetProfileBand(day % 7, ch, 0);
            for (int p : {0, 47, 95})
                ASSERT_FLOAT_EQ(curve[p], static_cast<float>(ch * 1000 + p) + day / 1000.0f)
                    << ch << " " << day << " " << p;
        }
    }
}

TEST_F(ProfileBuilderTest, ListCellsAreReadAsDecimalNumbersOnly) {
    // Anything but a decimal number (an infinity, a NaN, a hexadecimal number, a number with
    // other text, one beyond the range of a float) imports as 0, as a cell without a number.
    const struct {
        const char* cell;
        float value;
    } cases[] = {
        {"12.5", 12.5f},     {" -3.25 ", -3.25f}, {"+4", 4.0f},    {"1e2", 100.0f},
        {".5", 0.5f},        {"nan", 0.0f},       {"NAN", 0.0f},   {"inf", 0.0f},
        {"-infinity", 0.0f}, {"0x10", 0.0f},      {"12abc", 0.0f}, {"1,5", 0.0f},
        {"1e39", 0.0f},      {"-1e39", 0.0f},     {"", 0.0f},      {"label", 0.0f},
    };
    std::vector<std::vector<std::string>> rows;
    for (const auto& k : cases) rows.push_back({k.cell});
    auto c = Make(12);
    for (int p = 0; p < HourlyProfiles::kHours; ++p) c->GetProfileBand(0, 0, 0)[p] = 99.0f;
    ASSERT_EQ(ImportProfilesFromList(*c, 0, rows, 0, 1, 0, 0), 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(c->GetProfileBand(0, 0, 0)[i], cases[i].value) << "\"" << cases[i].cell << "\"";
}

TEST_F(ProfileBuilderTest, ListRowsFillTheDaysInOrder) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({"label", std::to_string(i) + ".5"});
    auto c = Make(12);
    ASSERT_EQ(ImportProfilesFromList(*c, 3, rows, 1, 2, 0, 1), 1);
    const float* day1 = c->GetProfileBand(0, 3, 1);
    const float* day2 = c->GetProfileBand(1, 3, 1);
    EXPECT_EQ(day1[0], 0.5f);
    EXPECT_EQ(day1[23], 23.5f);
    EXPECT_EQ(day2[0], 24.5f);
    EXPECT_EQ(day2[5], 29.5f);
    EXPECT_EQ(day2[6], 0.0f);
    EXPECT_EQ(c->GetProfileBand(0, 3, 0)[0], 0.0f);  // the other band is untouched

    // The band is clamped; a column past a row's cells reads 0; loggers without profiles refuse.
    ASSERT_EQ(ImportProfilesFromList(*c, 3, rows, 1, 1, 6, 5), 1);
    EXPECT_EQ(c->GetProfileBand(6, 3, 1)[2], 2.5f);
    ASSERT_EQ(ImportProfilesFromList(*c, 3, rows, 7, 1, 6, -1), 1);
    EXPECT_EQ(c->GetProfileBand(6, 3, 0)[2], 0.0f);
    auto none = Make(8);
    EXPECT_EQ(none->GetProfileFamily(), kProfileNone);
    EXPECT_EQ(ImportProfilesFromList(*none, 0, rows, 1, 1, 0, 0), 0);
    // A quarter-hour logger takes 96 rows a day into its single curve.
    auto q = Make(1);
    ASSERT_EQ(ImportProfilesFromList(*q, 0, rows, 1, 1, 2, 1), 1);
    EXPECT_EQ(q->GetProfileBand(2, 0, 0)[29], 29.5f);
    EXPECT_EQ(q->GetProfileBand(2, 0, 0)[30], 0.0f);
}

}  // namespace

namespace {

TEST_F(ProfileBuilderTest, ImportAnswersThePointsTakenAndTouchesNothingWhenNoneLieInTheSeries) {
    Write(FloatSpec(kMidnight, 900, Ramp(96 * 2)));
    auto c = Make(1);
    // Three days asked for, two logged: the third day's points are not from the series.
    EXPECT_EQ(ImportFromSiteDataFiles(*c, 0, Header(), kMidnight, 0, 3), 2 * 96);

    auto d = Make(1);
    d->GetProfileBand(0, 0, 0)[0] = 42.0f;
    const struct {
        const char* legend;
        std::int64_t align;
    } misses[] = {{"days after the series", kMidnight + 10 * 86400},
                  {"days before it", kMidnight - 5 * 86400}};
    for (const auto& m : misses) {
        EXPECT_EQ(ImportFromSiteDataFiles(*d, 0, Header(), m.align, 0, 1), 0) << m.legend;
        EXPECT_EQ(d->GetProfileBand(0, 0, 0)[0], 42.0f) << m.legend;
        EXPECT_EQ(d->GetProfileBand(0, 0, 0)[1], 0.0f) << m.legend;
    }
    EXPECT_EQ(ImportFromSiteDataFiles(*d, 0, Header("none.01H"), kMidnight, 0, 1), kImportUnreadable)
        << "a missing set is told apart from days outside the series";
}

}  // namespace
