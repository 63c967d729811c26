#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cmath>

#include "desktop/design/DSLineChartView.h"

using namespace vantorel;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_paint";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

// A day of charge at 90-second steps: 960 points, with a charging stretch on
// the rail and the day's grid and ticks.
DSLineChart dayChart() {
    DSLineChart chart;
    chart.rangeStart = Instant::fromMillis(0);
    chart.rangeEnd = Instant::fromMillis(960LL * 90'000);
    chart.valueHigh = 100;
    DSLineChart::Segment line{DSLineChart::SegmentKind::line, {}};
    for (int i = 0; i < 960; ++i)
        line.points.push_back({Instant::fromMillis(i * 90'000LL), 50 + 45 * std::sin(i / 60.0)});
    chart.segments = {line, {DSLineChart::SegmentKind::shaded, {line.points[100], line.points[300]}}};
    chart.grid = {{100, "100%"}, {50, "50%"}, {0, ""}};
    for (int h = 0; h < 24; h += 6) chart.ticks.push_back({Instant::fromMillis(h * 3'600'000LL), std::to_string(h) + ":00"});
    return chart;
}

void paintChart(benchmark::State& state, const DSLineChart& chart) {
    app();
    DSLineChartView view(chart);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(600, view.sizeHint().height());
    view.show();
    // Argument: the device pixel ratio, 1 or 2.
    const auto ratio = static_cast<int>(state.range(0));
    QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
void BM_PaintLineChart960(benchmark::State& state) { paintChart(state, dayChart()); }
BENCHMARK(BM_PaintLineChart960)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A new day of points on every paint: the chart draws its picture afresh
// each time, as a data change costs once.
void BM_PaintLineChart960Changed(benchmark::State& state) {
    app();
    const DSLineChart first = dayChart();
    DSLineChart second = first;
    for (auto& p : second.segments.front().points) p.value = 100 - p.value;
    DSLineChartView view(first);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(600, view.sizeHint().height());
    view.show();
    const auto ratio = static_cast<int>(state.range(0));
    QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    bool flip = false;
    for (auto _ : state) {
        view.setChart((flip = !flip) ? second : first);
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintLineChart960Changed)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same chart without its series: what the grid, ticks and labels cost.
void BM_PaintLineChartFrame(benchmark::State& state) {
    auto chart = dayChart();
    chart.segments.clear();
    paintChart(state, chart);
}
BENCHMARK(BM_PaintLineChartFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
