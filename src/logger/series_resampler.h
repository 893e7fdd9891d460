// Resampling of a regular series (values at a fixed interval) to another interval, as the
// profile import needs it: the logged series of a channel becomes one value per profile point.
//
// Times are seconds on the logger clock, in 64 bits. A series is described by its start time
// a, its interval b and its values; by the convention of the logged data the start is one
// interval before the time of the first value. Positions before the first or after the last
// value give 0. The resampler has no state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A window of the day (seconds from midnight) outside which values are set to 0.
struct ResampleWindow {
    bool on = false;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// A resampled series: its start time (one interval before its first value) and its values, or
// a run of them: values[0] is output `first` of the series.
struct ResampledSeries {
    std::int64_t start = 0;
    std::vector<float> values;
    std::int64_t first = 0;
};

// Where a resampling from the day's start begins: the input values it skips at the front, the
// start of its output and the output's interval.
struct DayStartAlignment {
    std::size_t skip = 0;
    std::int64_t start = 0;
    std::int64_t interval = 0;
};

class CSeriesResampler {
public:
    static constexpr std::int64_t kSecondsPerDay = 86400;
    // The largest output a resampling makes; a larger one (a tiny target interval against a
    // long series) is refused as empty.
    static constexpr std::int64_t kMaxOutputValues = std::int64_t{1} << 24;

    // The series' value at time t: value k = (t - a) / b (toward zero) when the remainder is 0,
    // else interpolated towards value k + 1; 0 outside the series and past the last value.
    static float SampleAt(std::int64_t a, std::int64_t b, std::span<const float> values, std::int64_t t);

    // The mean of the series over the target interval n that ends at t: samples at whole input
    // intervals when n is a multiple of b, else at every second; a single sample when b is a
    // multiple of n.
    static float AverageInterval(std::int64_t a, std::int64_t b, std::span<const float> values,
                                 std::int64_t t, std::int64_t n);

    // Zeroes the values whose time of day lies outside the window (value i at a + i x b).
    static void MaskTimeWindow(std::int64_t a, std::int64_t b, std::span<float> values,
                               const ResampleWindow& w);

    // b x (count - 1) / d + 1 values at interval d (d <= 0 is taken as b): output i is the mean
    // over the interval that ends at a + (i + 1) x d.
    static std::vector<float> BuildOutput(std::int64_t a, std::int64_t b, std::span<const float> values,
                                          std::int64_t d);
    // How many values BuildOutput makes of `count` input values; 0 when it makes none (no
    // values, an interval of 0 or less, more than kMaxOutputValues).
    static std::int64_t OutputCount(std::int64_t b, std::size_t count, std::int64_t d);
    // Outputs first..first + count - 1 of BuildOutput, as far as it makes them, from the first
    // of them that it makes on; the others are not worked out. Each is exactly the value that
    // BuildOutput gives at its place.
    static std::vector<float> BuildOutputRange(std::int64_t a, std::int64_t b, std::span<const float> values,
                                               std::int64_t d, std::int64_t first, std::int64_t count);

    // BuildOutput with the window applied: to the input when b < d, else to the output.
    static std::vector<float> Resample(std::int64_t a, std::int64_t b, std::span<const float> values,
                                       std::int64_t d, const ResampleWindow& w);

    // The values that ResampleFromDayStart drops before the next midnight (those that do not
    // make a whole target interval), the moved start and the target interval: without align, or
    // with d <= 0, nothing is dropped and the series keeps its interval b.
    static DayStartAlignment AlignToDayStart(std::int64_t start, std::int64_t b, std::size_t count,
                                             bool align, std::int64_t d);

    // Resample, with `align` first dropping the values before the next midnight that do not make
    // a whole target interval, so that the output's intervals fall on the day's. Without align
    // (or with d <= 0) the series keeps its interval.
    static ResampledSeries ResampleFromDayStart(std::span<const float> values, std::int64_t start,
                                                std::int64_t b, bool align, std::int64_t d,
                                                const ResampleWindow& w);
};
