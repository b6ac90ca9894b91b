// The cost of coherence: what it takes for every whole frame to be the played frame,
// however it is reached.
//
// coherence_first_evaluation/100000/0 and /1: the first evaluation of a fresh state at
//   frame 100,000 of a walk (every layer and both springs on, the rate limits off (0) or
//   on (1)): 100,000 frames played from the origin, then the frame itself. Counters:
//   first_ms and replayed_frame_ns. Target: first_ms at most 100.
// coherence_first_evaluation_host: the same through the stand-in host and the built
//   module, whose replayed frames read the keyed path and the channels from the scene.
// coherence_blur_samples: a renderer with motion blur, three evaluations per frame
//   (n - 0.25, n, n + 0.25) over 10,000 frames, against plain playback of the same frames
//   in the same run. Counters: blur_ns and playback_ns per frame, ratio = blur_ns /
//   playback_ns. Target: ratio at most 3.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/walk_table.h"
#include "engine/pipeline.h"
#include "host/host.h"
#include "plugin/channels.h"
#include "plugin/instance.h"

namespace {

constexpr double kFps = 30.0;
constexpr int kFirstFrame = 100000;
constexpr int kBlurFrames = 10000;

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

using tavencam::bench::WalkCaller;
using tavencam::bench::WalkTable;

void coherence_first_evaluation(benchmark::State &state) {
    const int frame = static_cast<int>(state.range(0));
    WalkTable walk(frame + 2, kFps);
    const bool limits = state.range(1) != 0;
    walk.settings.limit_speed = limits ? 0.05 : 0.0;
    walk.settings.limit_ang_rate = limits ? 4.0 : 0.0;
    WalkCaller caller(walk);
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (auto _ : state) {
        tavencam::MotionState s{};
        tavencam::init_motion_state(s);
        const auto a = Clock::now();
        benchmark::DoNotOptimize(caller.at(s, frame));
        const auto b = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        state.SetIterationTime(ms.back() * 1e-3);
    }
    const double m = median_of(ms);
    state.counters["first_ms"] = m;
    state.counters["replayed_frame_ns"] = m * 1e6 / frame;
}
BENCHMARK(coherence_first_evaluation)
    ->Args({kFirstFrame, 0})
    ->Args({kFirstFrame, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void coherence_first_evaluation_host(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        tavencam::host::Host host;
        std::string error;
        if (!host.load_module(TAVENCAM_MODULE_FILE, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        tavencam::host::Item &cam = host.scene().add_item(LWI_CAMERA, "Camera");
        for (int n = 0; n <= kFirstFrame + 30; n += 30) {
            const double t = n / kFps;
            cam.key_position(t, 0.8 * t + 0.3 * std::sin(0.9 * t), 1.6 + 0.02 * std::sin(5.0 * t),
                             0.4 * std::sin(0.3 * t));
            cam.key_rotation(t, 0.5 * std::sin(0.2 * t), 0.05 * std::sin(0.7 * t), 0.0);
        }
        host.set_frame_range(0, kFirstFrame);
        if (host.attach_motion(cam, error, tavencam::kServerName) == nullptr) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.ResumeTiming();
        const auto a = Clock::now();
        host.evaluate_frame(kFirstFrame);
        const auto b = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        state.SetIterationTime(ms.back() * 1e-3);
    }
    state.counters["first_ms"] = median_of(ms);
}
BENCHMARK(coherence_first_evaluation_host)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

/// Plays frames 1..count on `s` (at frame 0), with or without the renderer's samples
/// around each frame; returns a sum of the outputs so that nothing is left out.
__attribute__((noinline)) double play_run(WalkCaller &caller, tavencam::MotionState &s, int count,
                                          bool blur) {
    double acc = 0.0;
    for (int n = 1; n <= count; ++n) {
        if (blur) acc += caller.at(s, n - 0.25).pos[0];
        acc += caller.at(s, n).pos[0];
        if (blur) acc += caller.at(s, n + 0.25).pos[0];
    }
    return acc;
}

void coherence_blur_samples(benchmark::State &state) {
    WalkTable walk(kBlurFrames + 3, kFps);
    WalkCaller caller(walk);
    using Clock = std::chrono::steady_clock;
    std::vector<double> blur_ns, plain_ns;
    for (auto _ : state) {
        tavencam::MotionState s{};
        tavencam::init_motion_state(s);
        caller.at(s, 0);
        const auto a = Clock::now();
        benchmark::DoNotOptimize(play_run(caller, s, kBlurFrames, true));
        const auto b = Clock::now();
        tavencam::init_motion_state(s);
        caller.at(s, 0);
        const auto c = Clock::now();
        benchmark::DoNotOptimize(play_run(caller, s, kBlurFrames, false));
        const auto d = Clock::now();
        blur_ns.push_back(std::chrono::duration<double, std::nano>(b - a).count() / kBlurFrames);
        plain_ns.push_back(std::chrono::duration<double, std::nano>(d - c).count() / kBlurFrames);
        state.SetIterationTime(std::chrono::duration<double>(b - a).count());
    }
    const double blur = median_of(blur_ns), plain = median_of(plain_ns);
    state.counters["blur_ns"] = blur;
    state.counters["playback_ns"] = plain;
    state.counters["ratio"] = plain > 0.0 ? blur / plain : 0.0;
}
BENCHMARK(coherence_blur_samples)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
