#include "logger/series_resampler.h"

#include <algorithm>

namespace {

// The time of day of t, 0..86399 also for times before 1970.
std::int64_t TimeOfDay(std::int64_t t) {
    const std::int64_t h = t % CSeriesResampler::kSecondsPerDay;
    return h < 0 ? h + CSeriesResampler::kSecondsPerDay : h;
}

// The sum of CSeriesResampler::SampleAt over the whole seconds first..last.
double SumSecondSamples(std::int64_t a, std::int64_t b, std::span<const float> values, std::int64_t first,
                        std::int64_t last) {
    const auto count = static_cast<std::int64_t>(values.size());
    if (b <= 0 || count == 0 || first > last) return 0.0;
    // Between two values the series is a straight line, so the samples of each input interval
    // add up in closed form: m samples at offsets e1..e2 from value k give
    // m x v[k] + (e1 + ... + e2) / b x (v[k + 1] - v[k]).
    const auto line = [&](std::int64_t k, std::int64_t e1, std::int64_t e2) {
        const double v = values[static_cast<std::size_t>(k)];
        const double next = values[static_cast<std::size_t>(k + 1)];
        const double m = static_cast<double>(e2 - e1 + 1);
        const double offsets = (static_cast<double>(e1) + static_cast<double>(e2)) * m / 2.0;
        return m * v + offsets / static_cast<double>(b) * (next - v);
    };
    std::int64_t lo = first - a;
    const std::int64_t hi = last - a;
    double sum = 0.0;
    // Within an interval before the first value the line of the first two values goes on
    // backwards (the position rounds toward zero onto value 0); further back, and with a single
    // value, the samples are 0.
    if (lo < 0) {
        const std::int64_t from = std::max(lo, 1 - b);
        const std::int64_t to = std::min<std::int64_t>(hi, -1);
        if (count > 1 && from <= to) sum += line(0, from, to);
        lo = 0;
    }
    if (lo > hi) return sum;
    // Whole and partial intervals from value lo / b on; past the last value the samples are 0.
    const std::int64_t lastK = std::min(hi / b, count - 1);
    for (std::int64_t k = lo / b; k <= lastK; ++k) {
        std::int64_t e1 = std::max<std::int64_t>(lo - k * b, 0);
        const std::int64_t e2 = std::min(hi - k * b, b - 1);
        if (e1 == 0) {
            sum += values[static_cast<std::size_t>(k)];  // the sample on the value itself
            e1 = 1;
        }
        // Between the last value and the end of its interval the series has nothing.
        if (e1 <= e2 && k < count - 1) sum += line(k, e1, e2);
    }
    return sum;
}

}  // namespace

float CSeriesResampler::SampleAt(std::int64_t a, std::int64_t b, std::span<const float> values,
                                 std::int64_t t) {
    if (b <= 0) return 0.0f;
    const std::int64_t k = (t - a) / b;
    const std::int64_t e = (t - a) - k * b;
    const auto count = static_cast<std::int64_t>(values.size());
    if (k < 0 || k >= count) return 0.0f;
    const float v = values[static_cast<std::size_t>(k)];
    if (e == 0) return v;
    if (k == count - 1) return 0.0f;
    const float next = values[static_cast<std::size_t>(k + 1)];
    return v + static_cast<float>(e) / static_cast<float>(b) * (next - v);
}

float CSeriesResampler::AverageInterval(std::int64_t a, std::int64_t b, std::span<const float> values,
                                        std::int64_t t, std::int64_t n) {
    if (b <= 0 || n <= 0) return 0.0f;
    if (b < n && n % b == 0) {
        // Samples at whole input intervals back from t.
        double sum = 0.0;
        for (std::int64_t i = 0; i < n / b; ++i) sum += SampleAt(a, b, values, t - i * b);
        return static_cast<float>(sum / static_cast<double>(n / b));
    }
    if (b >= n && b % n == 0) return SampleAt(a, b, values, t);
    // The mean of the samples at every second of (t - n, t].
    return static_cast<float>(SumSecondSamples(a, b, values, t - n + 1, t) / static_cast<double>(n));
}

void CSeriesResampler::MaskTimeWindow(std::int64_t a, std::int64_t b, std::span<float> values,
                                      const ResampleWindow& w) {
    if (!w.on || w.start == w.end) return;
    const std::int64_t from = w.start + b;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::int64_t h = TimeOfDay(a + static_cast<std::int64_t>(i) * b);
        // A window that wraps past midnight keeps the times after its start or before its end.
        const bool outside = from >= w.end ? (h < from && h > w.end) : (h < from || h > w.end);
        if (outside) values[i] = 0.0f;
    }
}

std::vector<float> CSeriesResampler::BuildOutput(std::int64_t a, std::int64_t b,
                                                 std::span<const float> values, std::int64_t d) {
    return BuildOutputRange(a, b, values, d, 0, kMaxOutputValues);
}

std::int64_t CSeriesResampler::OutputCount(std::int64_t b, std::size_t count, std::int64_t d) {
    if (d <= 0) d = b;
    if (b <= 0 || count == 0) return 0;
    const std::int64_t n = b * (static_cast<std::int64_t>(count) - 1) / d + 1;
    return n <= 0 || n > kMaxOutputValues ? 0 : n;
}

std::vector<float> CSeriesResampler::BuildOutputRange(std::int64_t a, std::int64_t b,
                                                      std::span<const float> values, std::int64_t d,
                                                      std::int64_t first, std::int64_t count) {
    if (d <= 0) d = b;
    const std::int64_t n = OutputCount(b, values.size(), d);
    if (count <= 0) return {};
    const std::int64_t from = std::clamp<std::int64_t>(first, 0, n);
    // first + count, without passing beyond the outputs there are (or overflowing).
    const std::int64_t end = first > n - count ? n : first + count;
    const std::int64_t to = std::clamp(end, from, n);
    std::vector<float> out(static_cast<std::size_t>(to - from));
    for (std::int64_t i = from; i < to; ++i)
        out[static_cast<std::size_t>(i - from)] = AverageInterval(a + b, b, values, a + (i + 1) * d, d);
    return out;
}

std::vector<float> CSeriesResampler::Resample(std::int64_t a, std::int64_t b, std::span<const float> values,
                                              std::int64_t d, const ResampleWindow& w) {
    std::vector<float> out;
    if (w.on && b < d) {
        std::vector<float> masked(values.begin(), values.end());
        MaskTimeWindow(a, b, masked, w);
        out = BuildOutput(a, b, masked, d);
    } else {
        out = BuildOutput(a, b, values, d);
        if (w.on) MaskTimeWindow(a, d <= 0 ? b : d, out, w);
    }
    return out;
}

DayStartAlignment CSeriesResampler::AlignToDayStart(std::int64_t start, std::int64_t b, std::size_t count,
                                                    bool align, std::int64_t d) {
    if (b <= 0 || !align || d <= 0) return {0, start, b};
    const std::int64_t f = TimeOfDay(start - b);
    if (f == 0) return {0, start, d};
    // The values up to the next midnight, less those that make whole target intervals.
    std::int64_t c = (kSecondsPerDay - f) / b;
    const std::int64_t g = b * c / d;
    start = start + b * c - b + d - d * g;
    c -= d * g / b;
    return {static_cast<std::size_t>(std::min<std::int64_t>(c, static_cast<std::int64_t>(count))), start, d};
}

ResampledSeries CSeriesResampler::ResampleFromDayStart(std::span<const float> values, std::int64_t start,
                                                       std::int64_t b, bool align, std::int64_t d,
                                                       const ResampleWindow& w) {
    ResampledSeries result;
    if (b <= 0) return result;
    const DayStartAlignment at = AlignToDayStart(start, b, values.size(), align, d);
    result.start = at.start;
    result.values = Resample(at.start, b, values.subspan(at.skip), at.interval, w);
    return result;
}
