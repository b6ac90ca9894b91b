// The offset plot of a long bake: recording 16 items over 10,000 frames, and drawing the
// recorded columns as PNG and as SVG, one after the other or side by side.
#include "pictures/offset_plot.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using tavencam::pictures::OffsetPlot;

constexpr int kItems = 16;
constexpr int kFrames = 10000;

// Items share the same curves one second apart, since t = f / 30 + i: item 1 at frame 30 and item
// 0 at frame 60 both get t = 2. Frames go in from 1 to 10,000, the same bounds the constructor is
// given.
OffsetPlot recorded_plot() {
    std::vector<std::string> names;
    for (int i = 0; i < kItems; ++i) names.push_back("Camera" + std::to_string(i));
    OffsetPlot plot(names, 1, kFrames, 30);
    for (int f = 1; f <= kFrames; ++f)
        for (int i = 0; i < kItems; ++i) {
            const double t = f / 30.0 + i;
            const double pos[3] = {0.01 * std::sin(3 * t), 0.02 * std::sin(5 * t), 0.0};
            const double rot[3] = {0.5 * std::sin(2 * t), 0.3 * std::cos(7 * t), 0.1};
            plot.add(i, f, pos, rot, 1.0 + std::sin(t / 20));
        }
    return plot;
}

void record(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(recorded_plot());
    // One iteration records 16 * 10,000 = 160,000 points, so the rate reads as points per second.
    state.SetItemsProcessed(state.iterations() * kItems * kFrames);
}
BENCHMARK(record)->Unit(benchmark::kMillisecond);

template <bool Svg>
void draw(benchmark::State &state) {
    if (!tavencam::pictures::offset_plot_available()) {
        state.SkipWithError("this build cannot draw the plot");
        return;
    }
    // Recorded once before the loop, so the timing covers the drawing alone.
    const OffsetPlot plot = recorded_plot();
    std::FILE *sink = std::fopen("/dev/null", "wb");
    std::string error;
    for (auto _ : state) {
        const bool ok = Svg ? plot.write_svg(sink, error) : plot.write_png(sink, error);
        if (!ok) state.SkipWithError(error.c_str());
    }
    std::fclose(sink);
}
BENCHMARK(draw<false>)->Name("draw_png")->Unit(benchmark::kMillisecond);
BENCHMARK(draw<true>)->Name("draw_svg")->Unit(benchmark::kMillisecond);

// Both pictures at once, each on its own thread, as a bake may write them.
void draw_both(benchmark::State &state) {
    if (!tavencam::pictures::offset_plot_available()) {
        state.SkipWithError("this build cannot draw the plot");
        return;
    }
    const OffsetPlot plot = recorded_plot();
    std::FILE *png = std::fopen("/dev/null", "wb");
    std::FILE *svg = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        std::string png_error, svg_error;
        bool png_ok = false;
        // The lambda writes png_ok and png_error by reference, so neither may be read before the
        // join. Each thread has its own file and error string; only the const plot is shared.
        std::thread png_thread([&] { png_ok = plot.write_png(png, png_error); });
        const bool svg_ok = plot.write_svg(svg, svg_error);
        png_thread.join();
        if (!png_ok || !svg_ok) state.SkipWithError((png_error + svg_error).c_str());
    }
    std::fclose(png);
    std::fclose(svg);
}
// Wall time, because the main thread's CPU time would leave out the work of png_thread.
BENCHMARK(draw_both)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
