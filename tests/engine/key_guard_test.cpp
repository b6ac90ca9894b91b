// The key guard: the jump thresholds, the fade window and its factor for a given state,
// and the guard in playback on plain inputs, through the engine's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/default_sample.h"
#include "engine/pipeline.h"
#include "engine/key_guard.h"

namespace tavencam {
namespace {

// key_guard_factor on its own: the window and the fade for a given state.
TEST(KeyGuardFactor, FadeWindowIsKeyGuardFramesLong) {
    MotionState s{};
    init_motion_state(s);
    s.needs_init = 0;
    s.step_count = 10;
    s.prev_speed = 1.0;
    const double zero[3] = {0, 0, 0};
    const double cut[3] = {2.0, 0, 0};
    const double ft = 1.0 / 30.0;
    EXPECT_EQ(key_guard_factor(s, cut, zero, 1.0, ft, 5.0, ft), 0.0);
    s.prev_position[0] = 2.0;
    struct Case {
        double t, dt, kgf, ft, factor;
        int active;
    } cases[] = {
        {1.0 + 2 * ft, ft, 5.0, ft, 0.16, 1},
        {1.0 + 2 * ft, 0.0, 5.0, ft, 0.16, 1},    // the same time again
        {1.0 + 2 * ft, ft / 4, 5.0, ft, 0.16, 1}, // a short step
        {1.0 + 2 * ft, ft, 10.0, ft, 0.04, 1},
        {1.005, ft, 0.5, 1.0 / 60.0, 0.25, 1}, // 0.5 frame is below the 0.01 s floor
        {1.0 + 5.5 * ft, ft, 5.0, ft, 1.0, 0}, // the fade is over
        {1.0 + 2 * ft, ft, 5.0, ft, 1.0, 0},   // and stays over
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(key_guard_factor(s, cut, zero, c.t, c.dt, c.kgf, c.ft), c.factor, 1e-12)
            << c.t << " " << c.dt << " " << c.kgf;
        EXPECT_EQ(s.guard_active, c.active);
    }
    // Switched off below half a frame, and never while the state awaits initialisation.
    s.prev_position[0] = 0.0;
    EXPECT_EQ(key_guard_factor(s, cut, zero, 2.0, ft, 0.4, ft), 1.0);
    s.needs_init = 1;
    EXPECT_EQ(key_guard_factor(s, cut, zero, 2.0, ft, 5.0, ft), 1.0);
    EXPECT_EQ(s.guard_active, 0);
}

TEST(KeyGuardFactor, ThresholdsOfPositionAndRotation) {
    const double ft = 1.0 / 30.0;
    struct Case {
        const char *name;
        int step_count;
        double prev_speed, dpos, drot;
        bool jump;
    } cases[] = {
        {"2 units at 1 unit/s", 2, 1.0, 2.0, 0.0, true},
        {"within three steps of motion", 2, 1.0, 0.1, 0.0, false},
        {"beyond three steps of motion", 2, 1.0, 0.111, 0.0, true},
        {"below 0.05 units", 2, 0.0, 0.049, 0.0, false},
        {"fast motion", 2, 30.0, 2.0, 0.0, false},
        {"first step after a start", 1, 1.0, 2.0, 0.0, false},
        {"rotation on the first step", 1, 0.0, 0.0, 0.151, true},
        {"rotation of 0.15", 5, 0.0, 0.0, 0.15, false},
    };
    for (const Case &c : cases) {
        MotionState s{};
        init_motion_state(s);
        s.needs_init = 0;
        s.step_count = c.step_count;
        s.prev_speed = c.prev_speed;
        s.speed = 61.0; // this step's own measurement, cut included
        s.spring_pos[1] = s.spring_rot_vel[2] = 0.5;
        const double pos[3] = {0, -c.dpos, 0};
        const double rot[3] = {0, 0, c.drot};
        const double f = key_guard_factor(s, pos, rot, 3.0, ft, 5.0, ft);
        EXPECT_EQ(f, c.jump ? 0.0 : 1.0) << c.name;
        EXPECT_EQ(s.guard_active, c.jump ? 1 : 0) << c.name;
        EXPECT_EQ(s.spring_pos[1], c.jump ? 0.0 : 0.5) << c.name;
        EXPECT_EQ(s.spring_rot_vel[2], c.jump ? 0.0 : 0.5) << c.name;
        EXPECT_EQ(s.speed, c.jump ? c.prev_speed : 61.0) << c.name;
    }
}

// ---- the guard in playback ------------------------------------------------------------

constexpr double kFps = 30.0;

/// A walk along +X that changes its pace at frame `change_frame` from `v1` to `v2` units
/// per second, and is cut 2 units forward over the `cut_ramp` frames that end at
/// `cut_frame` (no cut when `cut_ramp` is 0); it bobs, sways and turns a little.
struct GuardWalk {
    double v1, v2;
    int change_frame;
    int cut_frame, cut_ramp;

    KeyedMotion at(int n) const {
        const double t = n / kFps, tc = change_frame / kFps;
        double cut = 0.0;
        if (cut_ramp > 0 && n > cut_frame - cut_ramp)
            cut = n >= cut_frame ? 2.0 : 2.0 * (n - (cut_frame - cut_ramp)) / cut_ramp;
        KeyedMotion k{};
        k.pos[0] = (t <= tc ? v1 * t : v1 * tc + v2 * (t - tc)) + cut;
        k.pos[1] = 1.6 + 0.02 * std::sin(5.0 * t);
        k.pos[2] = 0.3 * std::sin(0.4 * t);
        k.rot[0] = 0.3 * std::sin(0.3 * t);
        k.rot[1] = 0.05 * std::sin(0.7 * t);
        for (int i = 0; i < 3; ++i) k.wpos[i] = k.pos[i];
        return k;
    }
};

/// Plays a walk frame by frame at default settings: every layer and both springs on.
class GuardPlayback {
public:
    explicit GuardPlayback(double key_guard_frames) {
        set_setting_defaults(inst_);
        inst_.key_guard_frames = key_guard_frames;
        sample_ = test::sample_of(inst_);
        init_motion_state(state);
    }
    /// The largest absolute offsets one frame writes.
    struct Offsets {
        double pos; ///< of the position, scene units
        double rot; ///< of the rotation, radians
    };
    /// Plays frame n (the frames before it must have been played).
    Offsets play(const GuardWalk &walk, int n) {
        StepInputs in{};
        in.time = n / kFps;
        in.frames_per_second = kFps;
        in.keyed = walk.at(n);
        in.sample = sample_;
        const FinalMotion out = evaluate_step(inst_, state, in);
        Offsets m{0.0, 0.0};
        for (int i = 0; i < 3; ++i) {
            m.pos = std::max(m.pos, std::fabs(out.pos[i] - in.keyed.pos[i]));
            m.rot = std::max(m.rot, std::fabs(out.rot[i] - in.keyed.rot[i]));
        }
        return m;
    }
    MotionState state{};

private:
    MotionSettings inst_{};
    ParamSample sample_{};
};

// A lasting change of pace reads as a jump on its first step, but it is motion: it is
// guarded once, for at most key_guard_frames frames, and the offsets come back for good.
TEST(KeyGuardInPlayback, AChangeOfPaceIsGuardedOnceAndReleased) {
    struct Case {
        const char *name;
        double v1, v2, kgf;
    } cases[] = {
        {"slowing walk into a run (the demo's turn)", 0.6, 4.0, 5.0},
        {"walk to run", 1.0, 4.0, 5.0},
        {"standing to run", 0.0, 4.0, 5.0},
        {"walk to a fast dolly, long guard", 1.2, 12.0, 10.0},
    };
    for (const Case &c : cases) {
        const GuardWalk walk{c.v1, c.v2, 60, 0, 0};
        GuardPlayback p(c.kgf);
        int guarded = 0, starts = 0, zero_after = 0;
        double last_start = 0.0;
        for (int n = 0; n <= 200; ++n) {
            const GuardPlayback::Offsets offset = p.play(walk, n);
            const bool started = p.state.guard_start != last_start;
            last_start = p.state.guard_start;
            if (n < walk.change_frame) continue;
            guarded += p.state.guard_active;
            starts += started;
            if (n >= walk.change_frame + c.kgf + 1 && offset.pos + offset.rot < 1e-5) ++zero_after;
        }
        EXPECT_EQ(starts, 1) << c.name << ": the change is detected once";
        EXPECT_GE(guarded, 1) << c.name;
        EXPECT_LE(guarded, c.kgf) << c.name;
        EXPECT_EQ(zero_after, 0) << c.name << ": frames without offsets after the guard";
    }
}

// A cut still triggers, at its first frame, however fast the walk and also soon after a
// change of pace. A cut keyed over a few frames, up to the guard's length, is one jump:
// it does not kick the springs when it ends, so the position offsets after it stay the
// size of those of the same walk without the cut.
TEST(KeyGuardInPlayback, ACutTriggersAndDoesNotKickTheSprings) {
    struct Case {
        const char *name;
        GuardWalk walk;
    } cases[] = {
        {"walking, cut in one frame", {1.2, 1.2, 0, 100, 1}},
        {"running, cut in one frame", {4.0, 4.0, 0, 100, 1}},
        {"cut twenty frames after a change of pace", {1.0, 4.0, 80, 100, 1}},
        {"cut keyed over three frames", {1.2, 1.2, 0, 100, 3}},
        {"cut keyed over the guard's five frames", {1.2, 1.2, 0, 100, 5}},
    };
    for (const Case &c : cases) {
        GuardWalk uncut = c.walk;
        uncut.cut_ramp = 0;
        GuardPlayback p(5.0), q(5.0);
        const int first = c.walk.cut_frame - c.walk.cut_ramp + 1;
        double after = 0.0, uncut_after = 0.0;
        for (int n = 0; n <= 160; ++n) {
            const GuardPlayback::Offsets offset = p.play(c.walk, n);
            const double uncut_offset = q.play(uncut, n).pos;
            if (n == first) {
                EXPECT_EQ(offset.pos + offset.rot, 0.0) << c.name << ": offsets on the cut";
                EXPECT_EQ(p.state.guard_start, n / kFps) << c.name;
            }
            if (n > c.walk.cut_frame + 5) {
                after = std::max(after, offset.pos);
                uncut_after = std::max(uncut_after, uncut_offset);
            }
        }
        EXPECT_LT(after, 1.5 * uncut_after) << c.name << ": the cut kicks the springs";
    }
}

// A change of pace that lasts through the whole fade is mended on every step of it, and
// the first step after the fade (the release step) takes the new pace up. A cut one step
// before that step, on it, or one step after it is guarded like a cut on any other step:
// its velocity is not taken for motion, so it does not kick the springs and the lean, and
// the position offsets after it stay the size of those of the same walk without the cut.
TEST(KeyGuardInPlayback, ACutAroundTheReleaseStepIsGuardedAndDoesNotKickTheSprings) {
    constexpr int kChange = 60; // a walk at 1 unit/s breaks into a run at 6 after frame 60
    for (int kgf : {1, 5, 20}) {
        // The fade starts on the run's first step, frame 61, and lasts kgf frames.
        const int release = kChange + 1 + kgf;
        for (int offset : {-1, 0, 1}) {
            const int cut = release + offset;
            const GuardWalk walk{1.0, 6.0, kChange, cut, 1};
            const GuardWalk uncut{1.0, 6.0, kChange, 0, 0};
            GuardPlayback p(kgf), q(kgf);
            double after = 0.0, uncut_after = 0.0;
            for (int n = 0; n <= cut + 100; ++n) {
                const double offset_pos = p.play(walk, n).pos;
                const double uncut_pos = q.play(uncut, n).pos;
                if (n == cut) {
                    EXPECT_EQ(p.state.guard_active, 1)
                        << "guard " << kgf << ", cut " << offset << ": the cut is not guarded";
                    EXPECT_LT(p.state.speed, 10.0)
                        << "guard " << kgf << ", cut " << offset << ": the cut's speed is kept";
                }
                if (n > cut) {
                    after = std::max(after, offset_pos);
                    uncut_after = std::max(uncut_after, uncut_pos);
                }
            }
            EXPECT_LT(after, 1.5 * uncut_after)
                << "guard " << kgf << ", cut " << offset << ": the cut kicks the springs";
        }
    }
}

} // namespace
} // namespace tavencam
