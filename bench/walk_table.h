/// The benchmarks' walk for the engine alone, on plain inputs without the host: a camera
/// that varies its pace, bobs and turns, read frame by frame from a table, with every
/// setting at its default, and the caller's side of a step that reads it.
///
/// The host's keyed path is a spline through keys; the engine only sees the values, so a
/// smooth walk of about the same speed and turning stands in. The engine reads the table
/// through `ReplaySource` when it replays frames, and the caller hands it the evaluated
/// time's own inputs.
#ifndef TAVENCAM_BENCH_WALK_TABLE_H
#define TAVENCAM_BENCH_WALK_TABLE_H

#include "engine/pipeline.h"
#include "plugin/channels.h"
#include "plugin/instance.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace tavencam::bench {

struct WalkTable {
    double fps;                      ///< frames per second of the table
    std::vector<KeyedMotion> frames; ///< the keyed motion at frames 0, 1, ...
    long last_frame;                 ///< the table's last frame
    ParamSample sample{};            ///< the channels' values (the defaults), at every time
    MotionInstance settings{};       ///< every setting at its default

    /// A table of frames 0 to `frame_count` - 1.
    WalkTable(int frame_count, double frames_per_second)
        : fps(frames_per_second), last_frame(frame_count - 1) {
        frames.resize(static_cast<std::size_t>(frame_count));
        for (std::size_t n = 0; n < frames.size(); ++n) {
            const double t = static_cast<double>(n) / fps;
            KeyedMotion &k = frames[n];
            k.pos[0] = 0.8 * t + 0.3 * std::sin(0.9 * t);
            k.pos[1] = 1.6 + 0.02 * std::sin(5.0 * t);
            k.pos[2] = 0.4 * std::sin(0.3 * t);
            k.rot[0] = 0.5 * std::sin(0.2 * t);
            k.rot[1] = 0.05 * std::sin(0.7 * t);
            k.rot[2] = 0.0;
            for (int i = 0; i < 3; ++i) k.wpos[i] = k.pos[i];
        }
        set_instance_defaults(settings);
        for (const ParamChannel &row : kParamChannels) sample.*row.sample = settings.*row.field;
    }

    /// The keyed motion at time `t` (seconds): the table's nearest frame, clamped to the
    /// table. The engine replays whole frames only, which this gives exactly.
    static void keyed_at(void *context, double t, KeyedMotion &out) {
        const auto *walk = static_cast<const WalkTable *>(context);
        const long n = std::lround(t * walk->fps);
        out = walk->frames[static_cast<std::size_t>(
            n < 0 ? 0 : (n > walk->last_frame ? walk->last_frame : n))];
    }
    static void sample_at(void *context, double, ParamSample &out) {
        out = static_cast<const WalkTable *>(context)->sample;
    }
};

/// The caller's side of the engine alone: the inputs of a step, kept from one step to the
/// next as a caller whose settings do not change would keep them.
struct WalkCaller {
    WalkTable &walk;
    ReplaySource source{&walk, WalkTable::keyed_at, WalkTable::sample_at};
    StepInputs in{};

    explicit WalkCaller(WalkTable &w) : walk(w) {
        in.frames_per_second = w.fps;
        in.sample = walk.sample;
        in.replay = &source;
    }
    /// One step of the engine at whole frame `n` of the walk.
    inline __attribute__((always_inline)) FinalMotion step(MotionState &state, int n) {
        in.time = n / walk.fps;
        in.keyed = walk.frames[static_cast<std::size_t>(n)];
        return evaluate_step(walk.settings, state, in);
    }
    /// One evaluation at frame `x`, whole or not, with the keyed motion of the table's
    /// nearest frame.
    FinalMotion at(MotionState &state, double x) {
        const double whole = std::floor(x);
        in.time = x == whole ? whole / walk.fps : x / walk.fps;
        WalkTable::keyed_at(&walk, in.time, in.keyed);
        return evaluate_step(walk.settings, state, in);
    }
};

} // namespace tavencam::bench

#endif
