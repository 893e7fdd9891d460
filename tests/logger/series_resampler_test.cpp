#include "logger/series_resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

using R = CSeriesResampler;
constexpr std::int64_t kMidnight = 1'700'006'400;  // a midnight (a multiple of 86400)
static_assert(kMidnight % 86400 == 0);

std::vector<float> Ramp(int count, float first = 1.0f, float step = 1.0f) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) v[static_cast<std::size_t>(i)] = first + step * static_cast<float>(i);
    return v;
}

TEST(SeriesResamplerTest, SampleAtInterpolatesBetweenValuesAndGivesZeroOutside) {
    const std::vector<float> v = {10.0f, 20.0f, 40.0f};
    const struct {
        const char* legend;
        std::int64_t t;
        float expected;
    } cases[] = {
        {"on the first value", 100, 10.0f},   {"a quarter past the first", 125, 12.5f},
        {"between the last two", 250, 30.0f}, {"on the last value", 300, 40.0f},
        {"past the last value", 310, 0.0f},   {"a whole interval before the start", 0, 0.0f},
        {"beyond the end", 500, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(R::SampleAt(100, 100, v, c.t), c.expected) << c.legend;
    // An interval of zero never divides.
    EXPECT_EQ(R::SampleAt(100, 0, v, 100), 0.0f);
}

TEST(SeriesResamplerTest, AverageIntervalChoosesItsSamplesByTheIntervals) {
    // One-minute values 1, 2, 3, ...: an hour ending at value 59 averages values 0..59.
    const std::vector<float> minutes = Ramp(120);
    EXPECT_FLOAT_EQ(R::AverageInterval(0, 60, minutes, 59 * 60, 3600), 30.5f);
    // Seven-minute values with the target not a multiple: 3600 one-second samples of the
    // interpolated series. On a linear series the mean is the value at the middle of the hour.
    const std::vector<float> seven = Ramp(40, 0.0f, 7.0f);  // value = seconds / 60
    const float mean = R::AverageInterval(0, 420, seven, 7200, 3600);
    EXPECT_NEAR(mean, (7200.0 - 1799.5) / 60.0, 1e-3);
    // Input interval a multiple of the target: one sample; otherwise a mean of one-second samples.
    EXPECT_FLOAT_EQ(R::AverageInterval(0, 900, Ramp(4), 1800, 900), 3.0f);
    EXPECT_NEAR(R::AverageInterval(0, 900, Ramp(4), 1800, 600), 3.0f - 299.5f / 900.0f, 1e-4);
}

// The mean over the n seconds that end at t, one sample a second: what every interval that is
// neither a divisor nor a multiple of the input's comes to, however it is computed.
double MeanOfEverySecond(std::int64_t a, std::int64_t b, const std::vector<float>& v, std::int64_t t,
                         std::int64_t n) {
    double sum = 0.0;
    for (std::int64_t i = 0; i < n; ++i) sum += R::SampleAt(a, b, v, t - i);
    return sum / static_cast<double>(n);
}

// Float samples against exact sums: a few units in the last place of the largest value.
double Tolerance(const std::vector<float>& v) {
    float largest = 1.0f;
    for (float x : v) largest = std::max(largest, std::fabs(x));
    return 1e-6 * largest;
}

TEST(SeriesResamplerTest, AverageOverSecondsMatchesOneSampleASecond) {
    // Windows that start before the series (the first interval runs backwards along the line of
    // the first two values), straddle its start, lie inside, cross its last value, lie past it.
    struct Case {
        const char* legend;
        std::int64_t b, n;
        std::vector<float> values;
        std::int64_t t;
    };
    const std::vector<float> ramp = {10.0f, 20.0f, 40.0f, -5.0f, 7.5f};
    const Case cases[] = {
        {"wholly before the series", 975, 900, ramp, -1000},
        {"ends inside the interval before the first value", 975, 900, ramp, -10},
        {"ends on the first value", 975, 900, ramp, 0},
        {"straddles the first value", 975, 900, ramp, 400},
        {"inside, across one value", 975, 900, ramp, 1500},
        {"across the last value", 975, 900, ramp, 4 * 975 + 300},
        {"past the last value", 975, 900, ramp, 5 * 975 + 2000},
        {"target longer than the interval", 420, 3600, ramp, 1900},
        {"target longer than the series", 420, 3600, ramp, 3000},
        {"a single value", 700, 600, {5.0f}, 300},
        {"a single value, window over it", 700, 600, {5.0f}, 800},
        {"interval of two seconds", 2, 3, ramp, 5},
    };
    for (const Case& c : cases) {
        const double want = MeanOfEverySecond(0, c.b, c.values, c.t, c.n);
        EXPECT_NEAR(R::AverageInterval(0, c.b, c.values, c.t, c.n), want, Tolerance(c.values)) << c.legend;
    }

    // Random series, intervals, targets and times, the target shorter and longer than the
    // interval but neither a multiple nor a divisor of it.
    std::mt19937 rng(20240611);
    auto pick = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    for (int round = 0; round < 3000; ++round) {
        const std::int64_t b = pick(2, 2000);
        const std::int64_t n = round % 2 == 0 ? b * pick(1, 4) + pick(1, b - 1) : pick(1, b - 1);
        if (b % n == 0) continue;
        std::vector<float> v(static_cast<std::size_t>(pick(1, 30)));
        for (float& x : v) x = std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(rng);
        const std::int64_t a = pick(-100000, 100000);
        const std::int64_t span = static_cast<std::int64_t>(v.size()) * b;
        const std::int64_t t = a + pick(-2 * n - b, span + 2 * n + b);
        const double want = MeanOfEverySecond(a, b, v, t, n);
        ASSERT_NEAR(R::AverageInterval(a, b, v, t, n), want, Tolerance(v))
            << "b " << b << " n " << n << " count " << v.size() << " t - a " << t - a;
    }
}

TEST(SeriesResamplerTest, BuildOutputCountsAndPlacesItsValues) {
    // Fifteen-minute values to hours: b x (count - 1) / d + 1 values, each the mean of the four
    // quarters that end at its time.
    const std::vector<float> v = Ramp(9);  // 1..9
    const std::vector<float> out = R::BuildOutput(0, 900, v, 3600);
    ASSERT_EQ(out.size(), 3u);
    // Output i ends at (i + 1) x 3600, where value 4(i + 1) - 1 of the series (start + b) lies.
    EXPECT_FLOAT_EQ(out[0], (1 + 2 + 3 + 4) / 4.0f);
    EXPECT_FLOAT_EQ(out[1], (5 + 6 + 7 + 8) / 4.0f);
    // The third hour reaches before the first value: the samples outside count as 0.
    EXPECT_FLOAT_EQ(out[2], 9 / 4.0f);
    // A target of 0 keeps the interval; an empty series or interval gives nothing.
    EXPECT_EQ(R::BuildOutput(0, 900, v, 0).size(), v.size());
    EXPECT_TRUE(R::BuildOutput(0, 900, {}, 3600).empty());
    EXPECT_TRUE(R::BuildOutput(0, 0, v, 3600).empty());
    // A target of one second against a long interval would make a huge series: refused.
    EXPECT_TRUE(R::BuildOutput(0, 86400, Ramp(1000), 1).empty());
}

// A run of outputs is exactly that run of the whole output: for every way an output is made
// (whole input intervals, a single sample, every second), and wherever the run lies.
TEST(SeriesResamplerTest, BuildOutputRangeGivesThoseOutputsOfTheWholeOutput) {
    std::vector<float> v(200);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(i % 13) * 1.7f - static_cast<float>(i) * 0.3f;
    const struct {
        std::int64_t b, d;
    } intervals[] = {{900, 3600}, {900, 900}, {975, 900}, {3600, 900}, {5400, 3600}, {420, 3600}};
    const std::int64_t a = kMidnight - 777;
    for (const auto& k : intervals) {
        SCOPED_TRACE(testing::Message() << k.b << " s into " << k.d << " s");
        const std::vector<float> whole = R::BuildOutput(a, k.b, v, k.d);
        ASSERT_EQ(R::OutputCount(k.b, v.size(), k.d), std::ssize(whole));
        const std::vector<float> run = R::BuildOutputRange(a, k.b, v, k.d, 7, 12);
        ASSERT_EQ(run.size(), 12u);
        for (std::size_t i = 0; i < run.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(run[i]), std::bit_cast<std::uint32_t>(whole[7 + i])) << i;
        EXPECT_EQ(R::BuildOutputRange(a, k.b, v, k.d, 0, std::ssize(whole)), whole);
    }

    // Where the run lies against the 50 outputs of 200 quarter hours made into hours.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::vector<float> whole = R::BuildOutput(a, 900, v, 3600);
    ASSERT_EQ(whole.size(), 50u);
    const struct {
        const char* legend;
        std::int64_t first, count;
        std::size_t from, to;  // the outputs given
    } runs[] = {
        {"inside", 10, 7, 10, 17},
        {"across the end", 45, 10, 45, 50},
        {"across the start", -4, 6, 0, 2},
        {"wholly past the end", 50, 5, 50, 50},
        {"wholly before the start", -10, 3, 0, 0},
        {"no outputs asked for", 5, 0, 5, 5},
        {"a negative count", 5, -3, 5, 5},
        {"the largest count", 3, kMax, 3, 50},
        {"the largest first", kMax, 5, 50, 50},
        {"the smallest first and the largest count", kMin, kMax, 0, 0},
    };
    for (const auto& r : runs) {
        const std::vector<float> run = R::BuildOutputRange(a, 900, v, 3600, r.first, r.count);
        EXPECT_EQ(run, std::vector<float>(whole.begin() + static_cast<std::ptrdiff_t>(r.from),
                                          whole.begin() + static_cast<std::ptrdiff_t>(r.to)))
            << r.legend;
    }
    // A series that makes no outputs gives none, wherever they are asked for.
    EXPECT_TRUE(R::BuildOutputRange(a, 0, v, 3600, 0, 10).empty());
    EXPECT_TRUE(R::BuildOutputRange(a, 86400, Ramp(1000), 1, 0, 10).empty());
}

TEST(SeriesResamplerTest, MaskTimeWindowKeepsTheWindowAndWrapsPastMidnight) {
    const std::vector<float> hours = Ramp(24, 1.0f, 0.0f);  // 24 ones, value i at i hours
    const struct {
        const char* legend;
        ResampleWindow window;
        int kept;  // values left at 1
        int firstKept;
    } cases[] = {
        {"off", {false, 0, 3600}, 24, 0},
        {"empty window", {true, 7200, 7200}, 24, 0},
        {"06:00 to 10:00", {true, 6 * 3600, 10 * 3600}, 4, 7},
        {"22:00 to 02:00 wraps", {true, 22 * 3600, 2 * 3600}, 4, 0},
    };
    for (const auto& c : cases) {
        std::vector<float> v = hours;
        R::MaskTimeWindow(kMidnight, 3600, v, c.window);
        EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0.0f), static_cast<float>(c.kept)) << c.legend;
        EXPECT_EQ(v[static_cast<std::size_t>(c.firstKept)], 1.0f) << c.legend;
    }
}

TEST(SeriesResamplerTest, ResampleMasksTheFinerOfInputAndOutput) {
    // Quarter hours to hours: the input is masked at its own interval before averaging.
    const std::vector<float> ones(96, 1.0f);
    const ResampleWindow morning{true, 6 * 3600, 10 * 3600};
    const std::vector<float> hourly = R::Resample(kMidnight, 900, ones, 3600, morning);
    ASSERT_EQ(hourly.size(), 24u);
    // Hours wholly outside the window are 0, hours inside 1; of the hour at the window's start
    // three of its four quarters are kept.
    EXPECT_EQ(hourly[2], 0.0f);
    EXPECT_EQ(hourly[5], 0.0f);
    EXPECT_EQ(hourly[6], 0.75f);
    EXPECT_EQ(hourly[8], 1.0f);
    // Hours to quarter hours: the output is masked afterwards at the output's interval.
    const std::vector<float> quarters =
        R::Resample(kMidnight, 3600, std::vector<float>(24, 1.0f), 900, morning);
    ASSERT_EQ(quarters.size(), 93u);
    EXPECT_EQ(quarters[4 * 3], 0.0f);
    EXPECT_EQ(quarters[4 * 8], 1.0f);
}

TEST(SeriesResamplerTest, ResampleFromDayStartAlignsOnMidnight) {
    // A quarter-hour series whose first value lies at midnight + 900 needs no alignment.
    const std::vector<float> v = Ramp(96 * 2);
    const ResampledSeries same = R::ResampleFromDayStart(v, kMidnight + 900, 900, true, 900, {});
    EXPECT_EQ(same.start, kMidnight + 900);
    ASSERT_EQ(same.values.size(), v.size());
    EXPECT_EQ(same.values[0], 1.0f);
    EXPECT_EQ(same.values[95], 96.0f);

    // Starting at 22:15 (series start 22:00) with hours as the target: the quarters up to the
    // next whole hour are skipped, so each output hour holds four quarters of one clock hour.
    const std::int64_t start = kMidnight + 22 * 3600 + 900;
    const ResampledSeries hours = R::ResampleFromDayStart(v, start, 900, true, 3600, {});
    // The moved start is the whole hour after the first full hour's end minus one hour.
    EXPECT_EQ(hours.start, kMidnight + 23 * 3600);
    ASSERT_FALSE(hours.values.empty());
    EXPECT_FLOAT_EQ(hours.values[0], (1 + 2 + 3 + 4) / 4.0f);
    EXPECT_FLOAT_EQ(hours.values[1], (5 + 6 + 7 + 8) / 4.0f);

    // Without align the interval is kept and nothing is skipped.
    const ResampledSeries kept = R::ResampleFromDayStart(v, start, 900, false, 3600, {});
    EXPECT_EQ(kept.start, start);
    EXPECT_EQ(kept.values.size(), v.size());
}

}  // namespace
