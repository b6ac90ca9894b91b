// The motion engine's cost through the stand-in host, against two floors set by the
// transcendental functions of an evaluation: the calls it really makes, frame by frame
// (the "real-calls floor", see transcendental_floor) and the counts the engine's performance target
// names (the "nominal floor": 40 sin/cos, 10 exp, a tanh, 15 gradient-noise calls and 6 spring
// steps).
//
// engine_playback_vs_floor: one playback evaluation (default settings: every layer and
//   both springs on) of an item walking a keyed path, and in the same run both floor
//   loops. Counters: eval_ns, floor_ns and nominal_floor_ns (medians of batches),
//   ratio = eval_ns / floor_ns and nominal_ratio = eval_ns / nominal_floor_ns.
// engine_jump_4000: a forward jump of 4000 frames (4000 replayed frames and the
//   evaluation at the new time); counter catch_up_frame_ns = time / 4000.
// engine_alone_step_vs_floor: one playback step of the engine alone (evaluate_step on
//   plain inputs, the walk read from a table), against the real-calls floor in the same
//   run. Counters: step_ns, floor_ns, ratio.
// engine_alone_jump_4000/1 and /0: a 4000-frame jump of the engine alone with the rate
//   limits on (1) or off (0). Counters: jump_ms, replayed_frame_ns, floor_ns (the calls a
//   replayed frame makes: all of a played frame's with limits on, only the stateful
//   stages' with them off) and ratio = replayed_frame_ns / floor_ns.
// engine_callgrind_probe: kProbeCount evaluations and as many passes of each floor, each
//   batch inside its own function (the warm-up too: warm_up_batch), for instruction
//   counts under callgrind. Run in a scratch directory:
//     valgrind --tool=callgrind build/<dir>/bin/tavencam_bench
//       --benchmark_filter=engine_callgrind_probe
//   (one command line). Under callgrind the probe dumps the counts of each batch on its
//   own (callgrind.out.<pid>.1 to .3, or $TAVENCAM_CALLGRIND_OUT.1 to .3 when
//   --callgrind-out-file=$TAVENCAM_CALLGRIND_OUT is given), reads them back and prints
//   the instructions per evaluation and per floor pass and both ratios.
// engine_alone_callgrind_probe: the same for the engine alone: kProbeCount playback steps
//   and a 4000-frame jump with the rate limits on, each against the real-calls floor of
//   its frames (dumps 1 to 4); prints the instructions per step and per replayed frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TC_HAVE_CALLGRIND 1
#endif

#include "bench/walk_table.h"
#include "engine/noise.h"
#include "engine/pipeline.h"
#include "engine/spring.h"
#include "host/host.h"
#include "plugin/channels.h"
#include "plugin/instance.h"

namespace {

using tavencam::host::Host;
using tavencam::host::Item;

constexpr int kFps = 30;
constexpr int kCycleFrames = 4000; // playback runs frames 0..3999, then rewinds
constexpr int kProbeCount = 2000;

/// The mathematical calls one playback evaluation makes at default settings, frame by
/// frame over a cycle of kCycleFrames frames of the walk below (counted under callgrind):
///   on every frame: sin x10 (walk cycle 3, hand shake 3, body sway 3, breathing 1), the
///   footfall's fmod, fatigue's tanh, the speed's sqrt, and 7 gradient-noise calls
///   (micro jitter 3, fatigue 3, wind 1: no gust at the default gustiness), each of them
///   the noise itself: two look-ups in the table of the lattice's gradients and the cubic
///   between them;
///   heartbeat: sin in the fifth of each beat with a pulse (every fifth frame);
///   warm up: exp and noise x2 in its first 2 s after each (re)start (61 of 4000 frames);
///   momentum lean: exp while the lean the start kicks decays (frames 1 to 90; it stays
///   below 1e-9 after);
///   springs: sqrt, exp, sin and cos for each of the two parts, on the frames whose step
///   n / fps - (n - 1) / fps is a value that neither of the terms kept from earlier steps
///   holds (17 of 4000 frames, see spring_term_frames); on the others the kept terms
///   serve.
/// Nothing else: no arithmetic of the layers, no loads of the state.
constexpr int kSin = 3 + 3 + 3 + 1;
constexpr int kNoise = 3 + 3 + 1;
constexpr int kWarmUpFrames = 61;
constexpr int kLeanFrames = 90;

/// The frames of a cycle on which the springs compute their step terms: from frame 2 on
/// (frame 0 starts the state, frame 1 is its first step, the springs' first is the next)
/// the step t - last_time is looked up among the terms of the last two steps kept, and
/// computed into the older slot when neither holds it. The rewind at the end of a cycle
/// clears them.
const std::vector<bool> &spring_term_frames() {
    static const std::vector<bool> frames = [] {
        std::vector<bool> f(kCycleFrames, false);
        double kept[2] = {0.0, 0.0};
        int filled = 0, next = 0;
        for (int n = 2; n < kCycleFrames; ++n) {
            const double dt = n / static_cast<double>(kFps) - (n - 1) / static_cast<double>(kFps);
            bool found = false;
            for (int i = 0; i < filled; ++i) found = found || kept[i] == dt;
            if (found) continue;
            f[static_cast<std::size_t>(n)] = true;
            kept[next] = dt;
            next = (next + 1) % 2;
            if (filled < 2) ++filled;
        }
        return f;
    }();
    return frames;
}

/// The floor of one evaluation: the same calls on arguments of the same magnitudes, on
/// the frames of the cycle that make them.
__attribute__((noinline)) double transcendental_floor(int frame) {
    static const std::vector<bool> &spring_frames = spring_term_frames();
    const int n = frame % kCycleFrames;
    const double t = frame / static_cast<double>(kFps);
    double acc = 0.0;
    double x = 2.0 * 3.141592653589793 * 4.0 * t;
    for (int i = 0; i < kSin; ++i) acc += std::sin(x + 0.37 * i);
    if (frame % 5 == 0) acc += std::sin(x * 0.5);
    acc += std::sqrt(1.0 + t);
    acc += std::tanh(t / 150.0);
    acc += std::fmod(x / 3.141592653589793, 2.0);
    for (int i = 0; i < kNoise; ++i) acc += tavencam::gradient_noise(t * 12.0 + 137.0 * i);
    if (n < kWarmUpFrames) {
        acc += std::exp(-t);
        acc += tavencam::gradient_noise(t * 3.0 + 200.0);
        acc += tavencam::gradient_noise(t * 2.5 + 300.0);
    }
    if (n >= 1 && n <= kLeanFrames) acc += std::exp(-5.0 * t);
    if (spring_frames[static_cast<std::size_t>(n)]) {
        for (int i = 0; i < 2; ++i) {
            acc += std::sqrt(1.0 + t + i) + std::exp(-0.1 * (i + 1) - t * 1e-3);
            acc += std::sin(x * 0.01 + 0.2 * i) + std::cos(x * 0.01 + 0.2 * i);
        }
    }
    return acc;
}

/// The call counts the engine's performance target names for one evaluation.
constexpr int kNominalSinCos = 40;
constexpr int kNominalExp = 10;
constexpr int kNominalNoise = 15;
constexpr int kNominalSpringSteps = 6;

/// The nominal floor of one evaluation: exactly the named counts, on arguments of the
/// magnitudes an evaluation sees; the spring steps are the engine's own, underdamped at
/// the default stiffness and damping.
__attribute__((noinline)) double nominal_floor(int frame) {
    const double t = frame / static_cast<double>(kFps);
    const double x = 2.0 * 3.141592653589793 * 4.0 * t;
    double acc = 0.0;
    for (int i = 0; i < kNominalSinCos / 2; ++i) acc += std::sin(x + 0.37 * i);
    for (int i = 0; i < kNominalSinCos / 2; ++i) acc += std::cos(x * 0.01 + 0.2 * i);
    for (int i = 0; i < kNominalExp; ++i) acc += std::exp(-0.1 * (i + 1) - t * 1e-3);
    acc += std::tanh(t / 150.0);
    for (int i = 0; i < kNominalNoise; ++i) acc += tavencam::gradient_noise(t * 12.0 + 137.0 * i);
    double pos = 0.01 * std::sin(x), vel = 0.0;
    for (int i = 0; i < kNominalSpringSteps; ++i) {
        tavencam::spring_step(pos, vel, 0.5 * 17.0, 0.4 * 0.9 + 0.1, 1.0 / kFps);
        acc += pos;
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
        return host.attach_motion(*cam, error, tavencam::kServerName) != nullptr;
    }
};

/// Plays `count` frames from `frame` on, rewinding at the end of a cycle.
inline __attribute__((always_inline)) int play_frames(Host &host, int frame, int count) {
    for (int i = 0; i < count; ++i) {
        host.evaluate_frame(frame);
        frame = frame + 1 < kCycleFrames ? frame + 1 : 0;
    }
    return frame;
}

/// The measured evaluations, and the warm-up before them in a function of its own, so
/// that an instruction count of playback_batch holds the measured frames only.
__attribute__((noinline)) int playback_batch(Host &host, int frame, int count) {
    return play_frames(host, frame, count);
}
__attribute__((noinline)) int warm_up_batch(Host &host, int frame, int count) {
    return play_frames(host, frame, count);
}

/// `count` passes of a floor, over the frames of the playback.
template <double (*Floor)(int)>
double floor_passes(int frame, int count) {
    double acc = 0.0;
    for (int i = 0; i < count; ++i) {
        acc += Floor(frame);
        frame = frame + 1 < kCycleFrames ? frame + 1 : 0;
    }
    return acc;
}
__attribute__((noinline)) double floor_batch(int frame, int count) {
    return floor_passes<transcendental_floor>(frame, count);
}
__attribute__((noinline)) double nominal_floor_batch(int frame, int count) {
    return floor_passes<nominal_floor>(frame, count);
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
    std::vector<double> eval_ns, floor_ns, nominal_ns;
    int frame = 0, floor_frame = 0;
    frame = warm_up_batch(stage.host, frame, 200); // warm caches and channels
    for (auto _ : state) {
        const auto a = Clock::now();
        frame = playback_batch(stage.host, frame, kBatch);
        const auto b = Clock::now();
        benchmark::DoNotOptimize(floor_batch(floor_frame, kBatch));
        const auto c = Clock::now();
        benchmark::DoNotOptimize(nominal_floor_batch(floor_frame, kBatch));
        const auto d = Clock::now();
        floor_frame = frame;
        const auto per_call = [](auto from, auto to) {
            return std::chrono::duration<double, std::nano>(to - from).count() / kBatch;
        };
        eval_ns.push_back(per_call(a, b));
        floor_ns.push_back(per_call(b, c));
        nominal_ns.push_back(per_call(c, d));
        state.SetIterationTime(eval_ns.back() * kBatch * 1e-9);
    }
    const double e = median(eval_ns), f = median(floor_ns), n = median(nominal_ns);
    state.counters["eval_ns"] = e;
    state.counters["floor_ns"] = f;
    state.counters["nominal_floor_ns"] = n;
    state.counters["ratio"] = f > 0.0 ? e / f : 0.0;
    state.counters["nominal_ratio"] = n > 0.0 ? e / n : 0.0;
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

// ---- the engine alone -------------------------------------------------------------------
// The step on plain inputs, without the host: the caller's reads are table look-ups of a
// walk computed beforehand, so that every transcendental call measured is the engine's.

/// The mathematical calls of one replayed frame whose offsets nobody reads (no rate
/// limit, no trail), frame by frame as in transcendental_floor: breathing sin; heartbeat
/// sin in a fifth of the frames; fatigue tanh and noise x3 (its offsets are computed with
/// its state); the speed's sqrt; momentum lean exp on frames 1 to 90; the springs' terms
/// on the frames of spring_term_frames.
__attribute__((noinline)) double replay_floor(int frame) {
    static const std::vector<bool> &spring_frames = spring_term_frames();
    const int n = frame % kCycleFrames;
    const double t = frame / static_cast<double>(kFps);
    double acc = 0.0;
    const double x = 2.0 * 3.141592653589793 * 4.0 * t;
    acc += std::sin(x);
    if (frame % 5 == 0) acc += std::sin(x * 0.5);
    acc += std::sqrt(1.0 + t);
    acc += std::tanh(t / 150.0);
    for (int i = 0; i < 3; ++i) acc += tavencam::gradient_noise(t * 12.0 + 137.0 * i);
    if (n >= 1 && n <= kLeanFrames) acc += std::exp(-5.0 * t);
    if (spring_frames[static_cast<std::size_t>(n)]) {
        for (int i = 0; i < 2; ++i) {
            acc += std::sqrt(1.0 + t + i) + std::exp(-0.1 * (i + 1) - t * 1e-3);
            acc += std::sin(x * 0.01 + 0.2 * i) + std::cos(x * 0.01 + 0.2 * i);
        }
    }
    return acc;
}
__attribute__((noinline)) double replay_floor_batch(int frame, int count) {
    return floor_passes<replay_floor>(frame, count);
}

/// The bench's walk (Stage above) on plain inputs, frame by frame, two cycles and a few
/// frames long, and the caller's side of a step.
constexpr int kTableFrames = 2 * kCycleFrames + 8;
using tavencam::bench::WalkCaller;
using tavencam::bench::WalkTable;

__attribute__((noinline)) int plain_playback_batch(WalkCaller &caller, tavencam::MotionState &state,
                                                   int frame, int count) {
    for (int i = 0; i < count; ++i) {
        benchmark::DoNotOptimize(caller.step(state, frame));
        frame = frame + 1 < kCycleFrames ? frame + 1 : 0;
    }
    return frame;
}

void engine_alone_step_vs_floor(benchmark::State &state) {
    WalkTable walk(kTableFrames, kFps);
    WalkCaller caller(walk);
    tavencam::MotionState ms{};
    tavencam::init_motion_state(ms);
    constexpr int kBatch = 500;
    using Clock = std::chrono::steady_clock;
    std::vector<double> eval_ns, floor_ns;
    int frame = plain_playback_batch(caller, ms, 0, 200), floor_frame = frame;
    for (auto _ : state) {
        const auto a = Clock::now();
        frame = plain_playback_batch(caller, ms, frame, kBatch);
        const auto b = Clock::now();
        benchmark::DoNotOptimize(floor_batch(floor_frame, kBatch));
        const auto c = Clock::now();
        floor_frame = frame;
        eval_ns.push_back(std::chrono::duration<double, std::nano>(b - a).count() / kBatch);
        floor_ns.push_back(std::chrono::duration<double, std::nano>(c - b).count() / kBatch);
        state.SetIterationTime(eval_ns.back() * kBatch * 1e-9);
    }
    const double e = median(eval_ns), f = median(floor_ns);
    state.counters["step_ns"] = e;
    state.counters["floor_ns"] = f;
    state.counters["ratio"] = f > 0.0 ? e / f : 0.0;
}
BENCHMARK(engine_alone_step_vs_floor)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

/// A jump from frame 0 to frame 4001 on the engine alone (4000 replayed frames, then the
/// step at 4001), with the rate limits on (argument 1) or off (0); the replayed frame's
/// cost against the floor of the calls a replayed frame makes, in the same run.
void engine_alone_jump_4000(benchmark::State &state) {
    WalkTable walk(kTableFrames, kFps);
    const bool limits = state.range(0) != 0;
    walk.settings.limit_speed = limits ? 0.05 : 0.0;
    walk.settings.limit_ang_rate = limits ? 4.0 : 0.0;
    WalkCaller caller(walk);
    tavencam::MotionState ms{};
    tavencam::init_motion_state(ms);
    using Clock = std::chrono::steady_clock;
    std::vector<double> jump_ns, floor_ns;
    caller.step(ms, 0);
    caller.step(ms, 4001); // caches warm
    for (auto _ : state) {
        caller.step(ms, 0); // rewind: a restart at frame 0, nothing replayed
        const auto a = Clock::now();
        benchmark::DoNotOptimize(caller.step(ms, 4001));
        const auto b = Clock::now();
        benchmark::DoNotOptimize(limits ? floor_batch(1, 4000) : replay_floor_batch(1, 4000));
        const auto c = Clock::now();
        jump_ns.push_back(std::chrono::duration<double, std::nano>(b - a).count());
        floor_ns.push_back(std::chrono::duration<double, std::nano>(c - b).count());
        state.SetIterationTime(jump_ns.back() * 1e-9);
    }
    const double m = median(jump_ns), f = median(floor_ns);
    state.counters["jump_ms"] = m * 1e-6;
    state.counters["replayed_frame_ns"] = m / 4001.0;
    state.counters["floor_ns"] = f / 4000.0;
    state.counters["ratio"] = f > 0.0 ? (m / 4001.0) / (f / 4000.0) : 0.0;
}
BENCHMARK(engine_alone_jump_4000)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

#ifdef TC_HAVE_CALLGRIND
/// The instruction count ("summary:") of callgrind dump number `n` of this process.
long long callgrind_dump_count(int n) {
    const char *base = std::getenv("TAVENCAM_CALLGRIND_OUT");
    const std::string stem = base != nullptr && *base != '\0'
                                 ? std::string(base)
                                 : "callgrind.out." + std::to_string(getpid());
    std::ifstream in(stem + "." + std::to_string(n));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("summary: ", 0) == 0) return std::atoll(line.c_str() + 9);
    return -1;
}
#endif

void engine_callgrind_probe(benchmark::State &state) {
    Stage stage;
    if (!stage.open()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    const int frame = warm_up_batch(stage.host, 0, 200);
    for (auto _ : state) {
#ifdef TC_HAVE_CALLGRIND
        // Each batch alone between a reset and a dump of the counts (dump 1, 2, 3).
        CALLGRIND_ZERO_STATS;
        playback_batch(stage.host, frame, kProbeCount);
        CALLGRIND_DUMP_STATS_AT("playback_batch");
        benchmark::DoNotOptimize(floor_batch(frame, kProbeCount));
        CALLGRIND_DUMP_STATS_AT("floor_batch");
        benchmark::DoNotOptimize(nominal_floor_batch(frame, kProbeCount));
        CALLGRIND_DUMP_STATS_AT("nominal_floor_batch");
#else
        playback_batch(stage.host, frame, kProbeCount);
        benchmark::DoNotOptimize(floor_batch(frame, kProbeCount));
        benchmark::DoNotOptimize(nominal_floor_batch(frame, kProbeCount));
#endif
    }
    state.counters["per_batch"] = kProbeCount;
#ifdef TC_HAVE_CALLGRIND
    if (RUNNING_ON_VALGRIND == 0) return;
    const long long eval = callgrind_dump_count(1), real = callgrind_dump_count(2),
                    nominal = callgrind_dump_count(3);
    if (eval <= 0 || real <= 0 || nominal <= 0) {
        std::fprintf(stderr, "engine_callgrind_probe: cannot read the callgrind dumps (run in the "
                             "directory of callgrind.out.<pid>, or set TAVENCAM_CALLGRIND_OUT to "
                             "the --callgrind-out-file given)\n");
        return;
    }
    const double per = kProbeCount;
    state.counters["eval_ir"] = static_cast<double>(eval) / per;
    state.counters["floor_ir"] = static_cast<double>(real) / per;
    state.counters["nominal_floor_ir"] = static_cast<double>(nominal) / per;
    state.counters["ratio"] = static_cast<double>(eval) / static_cast<double>(real);
    state.counters["nominal_ratio"] = static_cast<double>(eval) / static_cast<double>(nominal);
    std::printf("callgrind, instructions per evaluation: %.0f; real-calls floor %.0f (ratio "
                "%.3f); nominal floor %.0f (ratio %.3f)\n",
                static_cast<double>(eval) / per, static_cast<double>(real) / per,
                static_cast<double>(eval) / static_cast<double>(real),
                static_cast<double>(nominal) / per,
                static_cast<double>(eval) / static_cast<double>(nominal));
#endif
}
BENCHMARK(engine_callgrind_probe)->Iterations(1);

/// A jump of the engine alone from frame 0 to frame 4001 with the rate limits on, as
/// engine_alone_jump_4000/1 makes it: the rewind before it, then the jump.
__attribute__((noinline)) void plain_jump_batch(WalkCaller &caller, tavencam::MotionState &state) {
    benchmark::DoNotOptimize(caller.step(state, 4001));
}

/// The engine alone under callgrind: kProbeCount playback steps, as many passes of the
/// real-calls floor, a 4000-frame jump with the rate limits on and 4000 passes of the
/// floor of its replayed frames, each batch between a reset and a dump of the counts
/// (dumps 1 to 4). Prints the instructions per step and per replayed frame and their
/// ratios to the floor.
void engine_alone_callgrind_probe(benchmark::State &state) {
    WalkTable walk(kTableFrames, kFps);
    WalkCaller caller(walk);
    tavencam::MotionState ms{};
    tavencam::init_motion_state(ms);
    WalkTable limited_walk(kTableFrames, kFps);
    limited_walk.settings.limit_speed = 0.05;
    limited_walk.settings.limit_ang_rate = 4.0;
    WalkCaller limited(limited_walk);
    tavencam::MotionState jump_state{};
    tavencam::init_motion_state(jump_state);
    const int frame = plain_playback_batch(caller, ms, 0, 200);
    limited.step(jump_state, 0);
    limited.step(jump_state, 4001); // caches warm
    for (auto _ : state) {
        limited.step(jump_state, 0); // rewind: a restart at frame 0, nothing replayed
#ifdef TC_HAVE_CALLGRIND
        CALLGRIND_ZERO_STATS;
        plain_playback_batch(caller, ms, frame, kProbeCount);
        CALLGRIND_DUMP_STATS_AT("plain_playback_batch");
        benchmark::DoNotOptimize(floor_batch(frame, kProbeCount));
        CALLGRIND_DUMP_STATS_AT("floor_batch");
        plain_jump_batch(limited, jump_state);
        CALLGRIND_DUMP_STATS_AT("plain_jump_batch");
        benchmark::DoNotOptimize(floor_batch(1, 4000));
        CALLGRIND_DUMP_STATS_AT("replay_floor_batch");
#else
        plain_playback_batch(caller, ms, frame, kProbeCount);
        benchmark::DoNotOptimize(floor_batch(frame, kProbeCount));
        plain_jump_batch(limited, jump_state);
        benchmark::DoNotOptimize(floor_batch(1, 4000));
#endif
    }
    state.counters["per_batch"] = kProbeCount;
#ifdef TC_HAVE_CALLGRIND
    if (RUNNING_ON_VALGRIND == 0) return;
    const long long step = callgrind_dump_count(1), step_floor = callgrind_dump_count(2),
                    jump = callgrind_dump_count(3), jump_floor = callgrind_dump_count(4);
    if (step <= 0 || step_floor <= 0 || jump <= 0 || jump_floor <= 0) {
        std::fprintf(stderr, "engine_alone_callgrind_probe: cannot read the callgrind dumps (run "
                             "in the directory of callgrind.out.<pid>, or set "
                             "TAVENCAM_CALLGRIND_OUT to the --callgrind-out-file given)\n");
        return;
    }
    const double step_ir = static_cast<double>(step) / kProbeCount;
    const double step_floor_ir = static_cast<double>(step_floor) / kProbeCount;
    const double frame_ir = static_cast<double>(jump) / 4001.0;
    const double frame_floor_ir = static_cast<double>(jump_floor) / 4000.0;
    state.counters["step_ir"] = step_ir;
    state.counters["step_floor_ir"] = step_floor_ir;
    state.counters["step_ratio"] = step_ir / step_floor_ir;
    state.counters["replayed_frame_ir"] = frame_ir;
    state.counters["replay_floor_ir"] = frame_floor_ir;
    state.counters["replay_ratio"] = frame_ir / frame_floor_ir;
    std::printf("callgrind, engine alone: instructions per playback step %.0f, floor %.0f "
                "(ratio %.3f); per replayed frame with limits on %.0f, floor %.0f (ratio %.3f)\n",
                step_ir, step_floor_ir, step_ir / step_floor_ir, frame_ir, frame_floor_ir,
                frame_ir / frame_floor_ir);
#endif
}
BENCHMARK(engine_alone_callgrind_probe)->Iterations(1);

} // namespace
