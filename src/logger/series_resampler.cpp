#include "logger/series_resampler.h"

#include <algorithm>

namespace {

// The time of day of t, 0..86399 also for times before 1970.
std::int64_t TimeOfDay(std::int64_t t) {
    const std::int64_t h = t % CSeriesResampler::kSecondsPerDay;
    return h < 0 ? h + CSeriesResampler::kSecondsPerDay : h;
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
    // Samples every `step` seconds back from t, `samples` of them.
    std::int64_t step = 1;
    std::int64_t samples = n;
    if (b < n && n % b == 0) {
        step = b;
        samples = n / b;
    } else if (b >= n && b % n == 0) {
        return SampleAt(a, b, values, t);
    }
    double sum = 0.0;
    for (std::int64_t i = 0; i < samples; ++i) sum += SampleAt(a, b, values, t - i * step);
    return static_cast<float>(sum / static_cast<double>(samples));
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
    if (d <= 0) d = b;
    if (b <= 0 || values.empty()) return {};
    const std::int64_t n = b * (static_cast<std::int64_t>(values.size()) - 1) / d + 1;
    if (n <= 0 || n > kMaxOutputValues) return {};
    std::vector<float> out(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] = AverageInterval(a + b, b, values, a + (i + 1) * d, d);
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

ResampledSeries CSeriesResampler::ResampleFromDayStart(std::span<const float> values, std::int64_t start,
                                                       std::int64_t b, bool align, std::int64_t d,
                                                       const ResampleWindow& w) {
    ResampledSeries result;
    if (b <= 0) return result;
    if (!align || d <= 0) {
        d = b;
    } else {
        const std::int64_t f = TimeOfDay(start - b);
        if (f != 0) {
            // The values up to the next midnight, less those that make whole target intervals.
            std::int64_t c = (kSecondsPerDay - f) / b;
            const std::int64_t g = b * c / d;
            start = start + b * c - b + d - d * g;
            c -= d * g / b;
            const auto skip = static_cast<std::size_t>(std::min<std::int64_t>(c, std::ssize(values)));
            values = values.subspan(skip);
        }
    }
    result.start = start;
    result.values = Resample(start, b, values, d, w);
    return result;
}
