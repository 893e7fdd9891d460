// Resampling four million logged values to the quarter-hour spacing of the profiles: a logging
// interval of 900 s (the target's own) against 975 s (neither a divisor nor a multiple of it,
// so every target interval is averaged over the seconds it covers). Arg: the logging interval.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "logger/series_resampler.h"

namespace {

constexpr std::size_t kValues = std::size_t{1} << 22;
constexpr std::int64_t kTarget = 900;
constexpr std::int64_t kStart = 1'704'067'200;  // 2024-01-01 00:00 UTC

const std::vector<float>& Values() {
    static const std::vector<float> values = [] {
        std::vector<float> v(kValues);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>((i * 37) % 1000) * 0.5f;
        return v;
    }();
    return values;
}

void BM_Resample(benchmark::State& state) {
    const std::int64_t interval = state.range(0);
    for (auto _ : state) {
        const std::vector<float> out = CSeriesResampler::Resample(kStart, interval, Values(), kTarget, {});
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_Resample)->Arg(900)->Arg(975)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
