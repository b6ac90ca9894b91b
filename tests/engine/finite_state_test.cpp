// A non-finite input (a NaN key, an infinite envelope value) may spoil the frames where it
// occurs, but never the state: every stateful stage keeps its values finite, and the
// output is finite again from the first frame whose inputs are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/default_sample.h"
#include "engine/pipeline.h"
#include "support/every_layer.h"

namespace tavencam {
namespace {

constexpr double kFps = 30.0;
constexpr int kLast = 80;

/// Which input goes bad: one of the nine keyed values, or one animatable setting.
struct BadInput {
    int keyed;                   ///< 0..8: pos X Y Z, rot H P B, world X Y Z; -1 for a setting
    double ParamSample::*member; ///< the setting, when keyed is -1
    double value;                ///< NaN, +Inf or -Inf
    int first, last;             ///< the frames where it is bad
};

/// A turning walk with every setting at its base value, except the bad input on its frames.
struct Scene {
    ParamSample base;
    BadInput bad;

    bool bad_at(double t) const {
        const double n = std::round(t * kFps);
        return std::fabs(t * kFps - n) < 1e-6 && n >= bad.first && n <= bad.last;
    }
    static void keyed_at(void *context, double t, KeyedMotion &k) {
        const auto *scene = static_cast<const Scene *>(context);
        k.pos[0] = 1.3 * t;
        k.pos[1] = 1.6 + 0.05 * std::sin(3.0 * t);
        k.pos[2] = 0.5 * std::sin(0.4 * t);
        k.rot[0] = 0.6 * std::sin(0.5 * t);
        k.rot[1] = 0.1 * std::sin(0.9 * t);
        k.rot[2] = 0.0;
        for (int i = 0; i < 3; ++i) k.wpos[i] = k.pos[i];
        if (scene->bad.keyed >= 0 && scene->bad_at(t)) {
            double *values[9] = {&k.pos[0], &k.pos[1],  &k.pos[2],  &k.rot[0], &k.rot[1],
                                 &k.rot[2], &k.wpos[0], &k.wpos[1], &k.wpos[2]};
            *values[scene->bad.keyed] = scene->bad.value;
        }
    }
    static void sample_at(void *context, double t, ParamSample &s) {
        const auto *scene = static_cast<const Scene *>(context);
        s = scene->base;
        if (scene->bad.keyed < 0 && scene->bad_at(t)) s.*scene->bad.member = scene->bad.value;
    }
};

/// One evaluation of whole frame `n` of `scene`, as a host makes it: the frame's own inputs,
/// and the scene as the source of the frames the engine replays.
FinalMotion evaluate_frame(const MotionSettings &settings, MotionState &state, Scene &scene,
                           const ReplaySource &source, int n) {
    StepInputs in{};
    in.time = n / kFps;
    in.frames_per_second = kFps;
    Scene::keyed_at(&scene, in.time, in.keyed);
    Scene::sample_at(&scene, in.time, in.sample);
    in.replay = &source;
    return evaluate_step(settings, state, in);
}

/// Every layer, both springs and their curves, the rig's own terms, every limit, the trail.
MotionSettings everything_on() {
    test::EngineInstance inst{};
    test::set_engine_defaults(inst);
    test::set_every_layer_acting(inst);
    inst.rig_type = 1;
    inst.limit_speed = 0.05;
    inst.limit_ang_rate = 4.0;
    inst.limit_angle = 2.0;
    inst.trail_show = 1;
    return inst;
}

/// Every real of the state, trail points in use included, tested one by one here rather
/// than by the engine's own test.
bool every_value_finite(const MotionState &s) {
    const double *vectors[] = {s.velocity,           s.prev_velocity,     s.prev_position,
                               s.prev_rotation,      s.prev_pos_offset,   s.prev_rot_offset,
                               s.ang_velocity,       s.prev_ang_velocity, s.spring_pos,
                               s.spring_pos_vel,     s.spring_rot,        s.spring_rot_vel,
                               s.prev_world_position};
    for (const double *v : vectors)
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(v[i])) return false;
    const double reals[] = {s.last_time,  s.speed,        s.prev_speed,   s.turn_rate,
                            s.turn_tilt,  s.breath_phase, s.heart_phase,  s.fatigue_time,
                            s.lean,       s.startup_time, s.noise_seed_a, s.noise_seed_b,
                            s.start_time, s.guard_start};
    for (double v : reals)
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < s.trail_count; ++i) {
        const TrailPoint &p = s.trail[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
            !std::isfinite(p.time))
            return false;
    }
    return true;
}

bool finite(const FinalMotion &m) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(m.pos[i]) || !std::isfinite(m.rot[i])) return false;
    return true;
}

/// Evaluates frames first..kLast in order, then rewinds to frame 50 (a replay through the
/// bad frames), checking the state after every evaluation and the output of every frame
/// whose own inputs are finite.
void run_case(const MotionSettings &settings, Scene &scene, int first, const std::string &name) {
    const ReplaySource source{&scene, Scene::keyed_at, Scene::sample_at};
    MotionState state{};
    init_motion_state(state);
    auto eval = [&](int n) {
        const FinalMotion out = evaluate_frame(settings, state, scene, source, n);
        ASSERT_TRUE(every_value_finite(state)) << name << ", state after frame " << n;
        if (!scene.bad_at(n / kFps)) {
            ASSERT_TRUE(finite(out)) << name << ", output of frame " << n;
        }
    };
    for (int n = first; n <= kLast; ++n) {
        eval(n);
        if (::testing::Test::HasFatalFailure()) return;
    }
    eval(50);
}

TEST(FiniteState, NonFiniteInputsSpoilOnlyTheirOwnFrames) {
    const MotionSettings settings = everything_on();
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    const char *value_names[] = {"NaN", "+Inf", "-Inf"};
    const char *keyed_names[] = {"pos X", "pos Y",   "pos Z",   "rot H",  "rot P",
                                 "rot B", "world X", "world Y", "world Z"};
    // One frame, a range of frames, and the origin itself.
    const int spans[][2] = {{20, 20}, {20, 34}, {0, 0}};
    for (int v = 0; v < 3; ++v) {
        for (const auto &span : spans) {
            for (int input = 0; input < 9 + kParamCount; ++input) {
                Scene scene{test::sample_of(settings), {}};
                scene.bad = input < 9 ? BadInput{input, nullptr, values[v], span[0], span[1]}
                                      : BadInput{-1, test::animatable(input - 9).sample, values[v],
                                                 span[0], span[1]};
                const std::string name =
                    std::string(value_names[v]) + " in " +
                    (input < 9 ? keyed_names[input] : test::animatable(input - 9).channel) +
                    " at frames " + std::to_string(span[0]) + ".." + std::to_string(span[1]);
                run_case(settings, scene, 0, name + ", played from 0");
                if (::testing::Test::HasFatalFailure()) return;
                // First evaluated on the bad frame itself, as a render node might.
                run_case(settings, scene, span[0] > 0 ? span[0] : 1, name + ", first late");
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

/// Everything of two states a frame decides: the values, the values of the frame before,
/// the grid position and the whole trail ring.
void expect_same_state(const MotionState &a, const MotionState &b, const std::string &name) {
    EXPECT_EQ(std::memcmp(&a, &b, kStateValueBytes), 0) << name << ": values";
    EXPECT_EQ(a.before_valid, b.before_valid) << name;
    EXPECT_EQ(std::memcmp(a.before, b.before, kStateValueBytes), 0) << name << ": before";
    EXPECT_EQ(a.frame, b.frame) << name;
    EXPECT_EQ(a.trail_head, b.trail_head) << name;
    EXPECT_EQ(a.trail_count, b.trail_count) << name;
    EXPECT_EQ(std::memcmp(a.trail, b.trail, sizeof a.trail), 0) << name << ": trail";
}

// A jump replays the frames it skips; a replayed frame that leaves a non-finite value
// behind is taken back as a played one is, trail entry included, so the jump ends on the
// state and motion of playing every frame. The bad frames lie after the trail ring has
// filled, so that a bad frame overwrites an entry in use.
TEST(FiniteState, AJumpThroughBadFramesEndsWherePlayingEveryFrameEnds) {
    const MotionSettings settings = everything_on();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        BadInput bad;
        int from; ///< the frame played before the jump; -1: the jump starts a run
    };
    const Case cases[] = {
        {"NaN world X on one frame", {6, nullptr, nan, 300, 300}, -1},
        {"+Inf breathing rate on a span", {-1, &ParamSample::breathing_rate, inf, 300, 311}, -1},
        {"NaN pos Y on a span, jump from within the run", {1, nullptr, nan, 290, 296}, 280},
        {"-Inf rot H on the jump's first frame", {3, nullptr, -inf, 281, 281}, 280},
        {"NaN world Z on the frame before the jump's end", {8, nullptr, nan, 399, 399}, 280},
        {"NaN world X on the jump's last three frames", {6, nullptr, nan, 398, 400}, 280},
    };
    constexpr int kTo = 400;
    for (const Case &c : cases) {
        Scene scene{test::sample_of(settings), c.bad};
        const ReplaySource source{&scene, Scene::keyed_at, Scene::sample_at};
        auto eval = [&](MotionState &state, int n) {
            return evaluate_frame(settings, state, scene, source, n);
        };
        MotionState played{}, jumped{};
        init_motion_state(played);
        init_motion_state(jumped);
        FinalMotion by_playing{};
        for (int n = 0; n <= kTo; ++n) by_playing = eval(played, n);
        if (c.from >= 0)
            for (int n = 0; n <= c.from; ++n) eval(jumped, n);
        const FinalMotion by_jumping = eval(jumped, kTo);
        // Bit for bit: the motion of a bad frame is NaN on both ways.
        EXPECT_EQ(std::memcmp(&by_jumping, &by_playing, sizeof by_playing), 0) << c.name;
        expect_same_state(jumped, played, c.name);
    }
}

} // namespace
} // namespace tavencam
