// The motion engine's cost through the stand-in host, against the floor set by the
// transcendental functions an evaluation cannot avoid.
//
// engine_playback_vs_floor: one playback evaluation (default settings: every layer and
//   both springs on) of an item walking a keyed path, and in the same run a loop making
//   the same mathematical calls as that evaluation. Counters: eval_ns and floor_ns
//   (medians of batches) and ratio = eval_ns / floor_ns.
// engine_jump_4000: a forward jump of 4000 frames (4000 replayed frames and the
//   evaluation at the new time); counter catch_up_frame_ns = time / 4000.
// engine_callgrind_probe: a fixed number of evaluations and floor loops, each inside its
//   own function, for instruction counts under callgrind:
//     valgrind --tool=callgrind --callgrind-out-file=/tmp/engine.cg
//       --toggle-collect='*playback_batch*' --toggle-collect='*floor_batch*'
//       build/<dir>/bin/tavencam_bench --benchmark_filter=engine_callgrind_probe
//     callgrind_annotate --inclusive=yes /tmp/engine.cg | grep -E 'playback_batch|floor_batch'
//   (one command line each) and divide each count by kProbeCount.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/noise.h"
#include "host/host.h"

namespace {

using tavencam::host::Host;
using tavencam::host::Item;

constexpr int kFps = 30;
constexpr int kCycleFrames = 4000; // playback runs frames 0..3999, then rewinds
constexpr int kProbeCount = 2000;

/// Mathematical calls of one playback evaluation at default settings, on average over a
/// cycle of kCycleFrames frames of the walk below:
///   walk cycle sin x3 and the footfall's fmod; hand shake sin x3; body sway sin x3;
///   breathing sin; heartbeat sin in the fifth of each beat with a pulse (0.2 per frame);
///   micro jitter noise x3; fatigue tanh and noise x3; wind noise x1 (no gust at the
///   default gustiness); two spring parts, each sqrt, exp, cos and sin (their three
///   axes share the terms); momentum lean exp; the pipeline's speed sqrt; warm up exp
///   and noise x2 during its first 2 s after each (re)start (61 of 4000 frames).
constexpr int kSin = 3 + 3 + 3 + 1 + 2;
constexpr int kCos = 2;
constexpr int kSqrt = 3;
constexpr int kExp = 3;
constexpr int kNoise = 3 + 3 + 1;
constexpr int kWarmUpFrames = 61;

/// The floor of one evaluation: the same calls on arguments of the same magnitudes.
/// `frame` selects the occasional calls (heartbeat, warm up) in the same proportions.
__attribute__((noinline)) double transcendental_floor(int frame) {
    const double t = frame / static_cast<double>(kFps);
    double acc = 0.0;
    double x = 2.0 * 3.141592653589793 * 4.0 * t;
    for (int i = 0; i < kSin; ++i) acc += std::sin(x + 0.37 * i);
    if (frame % 5 == 0) acc += std::sin(x * 0.5);
    for (int i = 0; i < kCos; ++i) acc += std::cos(x * 0.01 + 0.2 * i);
    for (int i = 0; i < kSqrt; ++i) acc += std::sqrt(1.0 + t + i);
    for (int i = 0; i < kExp; ++i) acc += std::exp(-0.1 * (i + 1) - t * 1e-3);
    acc += std::tanh(t / 150.0);
    acc += std::fmod(x / 3.141592653589793, 2.0);
    for (int i = 0; i < kNoise; ++i) acc += tavencam::gradient_noise(t * 12.0 + 137.0 * i);
    if (frame % kCycleFrames < kWarmUpFrames) {
        acc += std::exp(-t);
        acc += tavencam::gradient_noise(t * 3.0 + 200.0);
        acc += tavencam::gradient_noise(t * 2.5 + 300.0);
    }
    return acc;
}

/// A host with the module loaded and one camera walking a keyed path with the
/// modifier at default settings. The walk varies its speed around the walking speed
/// and turns, with a key every second.
struct Stage {
    Host host;
    Item *cam = nullptr;
    std::string error;

    bool open() {
        if (!host.load_module(TAVENCAM_MODULE_FILE, error)) return false;
        cam = &host.scene().add_item(LWI_CAMERA, "Camera");
        for (int n = 0; n <= 12000; n += 30) {
            const double t = n / static_cast<double>(kFps);
            cam->key_position(t, 0.8 * t + 0.3 * std::sin(0.9 * t), 1.6 + 0.02 * std::sin(5.0 * t),
                              0.4 * std::sin(0.3 * t));
            cam->key_rotation(t, 0.5 * std::sin(0.2 * t), 0.05 * std::sin(0.7 * t), 0.0);
        }
        return host.attach_motion(*cam, error) != nullptr;
    }
};

/// Plays `count` frames from `frame` on, rewinding at the end of a cycle.
__attribute__((noinline)) int playback_batch(Host &host, int frame, int count) {
    for (int i = 0; i < count; ++i) {
        host.evaluate_frame(frame);
        frame = frame + 1 < kCycleFrames ? frame + 1 : 0;
    }
    return frame;
}

__attribute__((noinline)) double floor_batch(int frame, int count) {
    double acc = 0.0;
    for (int i = 0; i < count; ++i) {
        acc += transcendental_floor(frame);
        frame = frame + 1 < kCycleFrames ? frame + 1 : 0;
    }
    return acc;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void engine_playback_vs_floor(benchmark::State &state) {
    Stage stage;
    if (!stage.open()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    constexpr int kBatch = 500;
    using Clock = std::chrono::steady_clock;
    std::vector<double> eval_ns, floor_ns;
    int frame = 0, floor_frame = 0;
    frame = playback_batch(stage.host, frame, 200); // warm caches and channels
    for (auto _ : state) {
        const auto a = Clock::now();
        frame = playback_batch(stage.host, frame, kBatch);
        const auto b = Clock::now();
        benchmark::DoNotOptimize(floor_batch(floor_frame, kBatch));
        const auto c = Clock::now();
        floor_frame = frame;
        const double e = std::chrono::duration<double, std::nano>(b - a).count() / kBatch;
        const double f = std::chrono::duration<double, std::nano>(c - b).count() / kBatch;
        eval_ns.push_back(e);
        floor_ns.push_back(f);
        state.SetIterationTime(e * kBatch * 1e-9);
    }
    const double e = median(eval_ns), f = median(floor_ns);
    state.counters["eval_ns"] = e;
    state.counters["floor_ns"] = f;
    state.counters["ratio"] = f > 0.0 ? e / f : 0.0;
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(engine_playback_vs_floor)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

void engine_jump_4000(benchmark::State &state) {
    Stage stage;
    if (!stage.open()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> jump_ns;
    stage.host.evaluate_frame(0);
    stage.host.evaluate_frame(4001); // channels created, caches warm
    for (auto _ : state) {
        stage.host.evaluate_frame(0); // rewind: a restart at frame 0, nothing replayed
        const auto a = Clock::now();
        stage.host.evaluate_frame(4001); // frames 1..4000 replayed, then frame 4001
        const auto b = Clock::now();
        const double ns = std::chrono::duration<double, std::nano>(b - a).count();
        jump_ns.push_back(ns);
        state.SetIterationTime(ns * 1e-9);
    }
    const double m = median(jump_ns);
    state.counters["jump_ms"] = m * 1e-6;
    state.counters["catch_up_frame_ns"] = m / 4000.0;
}
BENCHMARK(engine_jump_4000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void engine_callgrind_probe(benchmark::State &state) {
    Stage stage;
    if (!stage.open()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    int frame = playback_batch(stage.host, 0, 200);
    for (auto _ : state) {
        playback_batch(stage.host, frame, kProbeCount);
        benchmark::DoNotOptimize(floor_batch(frame, kProbeCount));
    }
    state.counters["per_batch"] = kProbeCount;
}
BENCHMARK(engine_callgrind_probe)->Iterations(1);

} // namespace
