// Costs of the chart window: a full redraw of the profile chart, a full redraw of a long
// series against one min/max pass over its values, and a mouse move with the cursor shown.
#include <benchmark/benchmark.h>

#include "chart/chart_test_support.h"

using namespace charttest;

namespace {

constexpr int32_t kMonday = 1710115200;

std::unique_ptr<CChartWnd> Profile() {
    auto chart = MakeChart({}, 1000, 600);
    std::vector<ChartSeries*> series;
    for (int k = 0; k < 3; ++k)
        series.push_back(MakeSeries(
            0, 672, [k](int i) { return ProfileValue(k, i); }, kMonday, 900, "Channel"));
    AddAll(*chart, series);
    return chart;
}

float Noisy(int i) {
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
    return static_cast<float>(ProfileValue(0, i / 100) + static_cast<int>(h >> 24) % 40);
}

std::unique_ptr<CChartWnd> Long(int count) {
    auto chart = MakeChart({}, 1000, 600);
    AddAll(*chart, {MakeSeries(0, count, Noisy, kMonday, 1, "Long")});
    return chart;
}

void BM_ProfileChartRedraw(benchmark::State& state) {
    auto chart = Profile();
    for (auto _ : state) chart->Redraw();
}
BENCHMARK(BM_ProfileChartRedraw)->Unit(benchmark::kMicrosecond);

void BM_MillionPointRedraw(benchmark::State& state) {
    auto chart = Long(1000000);
    for (auto _ : state) chart->Redraw();
}
BENCHMARK(BM_MillionPointRedraw)->Unit(benchmark::kMicrosecond);

void BM_MillionPointMinMaxPass(benchmark::State& state) {
    std::vector<float> values(1000000);
    for (int i = 0; i < 1000000; ++i) values[static_cast<size_t>(i)] = Noisy(i);
    for (auto _ : state) {
        float lo = values[0], hi = values[0];
        for (float v : values) {
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_MillionPointMinMaxPass)->Unit(benchmark::kMicrosecond);

// A mouse move updates the cursor and the read-out; the window then shows the kept pixels
// with the cursor mark on top.
void BM_MouseMoveWithCursor(benchmark::State& state) {
    auto chart = Long(static_cast<int>(state.range(0)));
    vt::ChartSurface frame(chart->Surface()->Width(), chart->Surface()->Height());
    int y = (chart->Plot().top + chart->Plot().bottom) / 2;
    int x = chart->Plot().left;
    for (auto _ : state) {
        x = x + 7 > chart->Plot().right ? chart->Plot().left : x + 7;
        chart->OnMouseMove(x, y);
        chart->PresentFrame(frame);
    }
    state.counters["cursorX"] = chart->CursorX();
}
BENCHMARK(BM_MouseMoveWithCursor)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_MouseMoveStateOnly(benchmark::State& state) {
    auto chart = Long(static_cast<int>(state.range(0)));
    int y = (chart->Plot().top + chart->Plot().bottom) / 2;
    int x = chart->Plot().left;
    for (auto _ : state) {
        x = x + 7 > chart->Plot().right ? chart->Plot().left : x + 7;
        chart->OnMouseMove(x, y);
    }
}
BENCHMARK(BM_MouseMoveStateOnly)->Arg(1000)->Arg(1000000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
