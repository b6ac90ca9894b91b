// Frame coherence of the engine's step on plain inputs: a frame is the same, bit for bit,
// however the caller reaches it (played in order, jumped to, rewound to, evaluated again,
// or first evaluated late), within the replay limit of time 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/default_sample.h"
#include "engine/pipeline.h"
#include "support/every_layer.h"
#include "support/allocation_counter.h"

namespace tavencam {
namespace {

constexpr double kFps = 30.0;
constexpr int kFrames = 400;

double frame(int n) {
    return n / kFps;
}

/// A walk that speeds up and slows down, bobs and turns, cut 2 units forward at 3 s,
/// with the shake amount animated: the caller's view of the item and its settings.
struct CutWalk {
    ParamSample base;

    static void keyed_at(void *, double t, KeyedMotion &k) {
        const double cut = t >= 3.0 ? 2.0 : 0.0;
        k.pos[0] = 1.4 * t + 0.8 * std::sin(0.7 * t) + cut;
        k.pos[1] = 1.6 + 0.05 * std::sin(3.0 * t);
        k.pos[2] = 0.8 * std::sin(0.4 * t);
        k.rot[0] = 0.6 * std::sin(0.5 * t);
        k.rot[1] = 0.1 * std::sin(0.9 * t);
        k.rot[2] = 0.05 * std::sin(1.3 * t);
        for (int i = 0; i < 3; ++i) k.wpos[i] = k.pos[i];
    }
    static void sample_at(void *context, double t, ParamSample &s) {
        s = static_cast<const CutWalk *>(context)->base;
        s.shake_amount *= 1.0 + 0.5 * std::sin(0.3 * t);
    }
};

/// Every layer and both springs on, the warm-up on, binding speed and turn-rate limits.
MotionSettings everything_on() {
    test::EngineInstance inst{};
    test::set_engine_defaults(inst);
    test::set_every_layer_acting(inst);
    inst.startup_enable = 1;
    inst.limit_speed = 0.05;
    inst.limit_ang_rate = 4.0;
    inst.trail_show = 1;
    return inst;
}

class EngineCoherence : public ::testing::Test {
protected:
    FinalMotion eval(MotionState &state, double t) const {
        StepInputs in{};
        in.time = t;
        in.frames_per_second = kFps;
        CutWalk::keyed_at(nullptr, t, in.keyed);
        CutWalk::sample_at(const_cast<CutWalk *>(&walk), t, in.sample);
        in.replay = &source;
        return evaluate_step(settings, state, in);
    }
    MotionState fresh_state() const {
        MotionState s{};
        init_motion_state(s);
        return s;
    }
    /// Every frame played in order from frame 0.
    std::vector<FinalMotion> played() const {
        MotionState s = fresh_state();
        std::vector<FinalMotion> out;
        for (int n = 0; n <= kFrames; ++n) out.push_back(eval(s, frame(n)));
        return out;
    }
    static void expect_same(const FinalMotion &got, const FinalMotion &want, const char *how,
                            int n) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(got.pos[i], want.pos[i]) << how << " frame " << n << " pos " << i;
            ASSERT_EQ(got.rot[i], want.rot[i]) << how << " frame " << n << " rot " << i;
        }
    }

    MotionSettings settings = everything_on();
    CutWalk walk{test::sample_of(settings)};
    ReplaySource source{&walk, CutWalk::keyed_at, CutWalk::sample_at};
};

TEST_F(EngineCoherence, TheSettingsBindAndTheCutTriggersTheGuard) {
    // The property below is only worth something when the limits and the guard act.
    MotionState s = fresh_state();
    MotionSettings free = settings;
    free.limit_speed = free.limit_ang_rate = 0.0;
    MotionState u = fresh_state();
    int differ = 0;
    bool guarded = false;
    for (int n = 0; n <= 120; ++n) {
        const FinalMotion a = eval(s, frame(n));
        StepInputs in{};
        in.time = frame(n);
        in.frames_per_second = kFps;
        CutWalk::keyed_at(nullptr, in.time, in.keyed);
        CutWalk::sample_at(&walk, in.time, in.sample);
        const FinalMotion b = evaluate_step(free, u, in);
        differ += a.pos[1] != b.pos[1] || a.rot[0] != b.rot[0];
        guarded = guarded || s.guard_active != 0;
    }
    EXPECT_GT(differ, 60) << "the limits do not bind";
    EXPECT_TRUE(guarded) << "the cut does not trigger the key guard";
}

TEST_F(EngineCoherence, EveryOrderOfEvaluationGivesThePlayedFrames) {
    const std::vector<FinalMotion> ref = played();
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        MotionState s = fresh_state();
        int n = static_cast<int>(rng() % (kFrames + 1)); // the first evaluation anywhere
        for (int k = 0; k < 120; ++k) {
            expect_same(eval(s, frame(n)), ref[n], "random order", n);
            if (HasFatalFailure()) return;
            switch (rng() % 6) {
            case 0:
                n = static_cast<int>(rng() % (kFrames + 1));
                break; // anywhere
            case 1:
                n += 2 + static_cast<int>(rng() % 60);
                break; // jump on
            case 2:
                n -= 1 + static_cast<int>(rng() % 80);
                break; // back
            case 3:
                break; // again
            default:
                n += 1;
                break; // play on
            }
            n = n < 0 ? 0 : (n > kFrames ? kFrames : n);
        }
    }
}

TEST_F(EngineCoherence, ReplayedFramesFillTheTrailAsPlayedFramesDo) {
    MotionState by_play = fresh_state();
    for (int n = 0; n <= 300; ++n) eval(by_play, frame(n));
    MotionState by_jump = fresh_state();
    eval(by_jump, frame(300));
    ASSERT_EQ(by_jump.trail_count, by_play.trail_count);
    EXPECT_EQ(by_jump.trail_head, by_play.trail_head);
    for (int i = 0; i < kTrailSize; ++i) {
        EXPECT_EQ(by_jump.trail[i].x, by_play.trail[i].x) << i;
        EXPECT_EQ(by_jump.trail[i].time, by_play.trail[i].time) << i;
    }
}

TEST_F(EngineCoherence, WithoutRateLimitsAJumpStillGivesThePlayedFrame) {
    // The replay leaves out the offsets nobody reads; the frame must not notice.
    settings.limit_speed = settings.limit_ang_rate = 0.0;
    settings.trail_show = 0;
    const std::vector<FinalMotion> ref = played();
    for (int n : {1, 2, 89, 90, 91, 250, kFrames}) {
        MotionState s = fresh_state();
        expect_same(eval(s, frame(n)), ref[n], "jump from nothing", n);
        MotionState r = fresh_state();
        eval(r, frame(kFrames));
        expect_same(eval(r, frame(n)), ref[n], "rewind", n);
    }
}

TEST_F(EngineCoherence, PlaybackJumpsAndRewindsAllocateNothing) {
    if (!test::AllocationCounter::available()) GTEST_SKIP() << "allocator owned by the sanitizer";
    MotionState s = fresh_state();
    eval(s, frame(0));
    for (int n : {1, 2, 3, 90, 91, 400, 5, 5, 6, 300, 0, 399}) {
        test::AllocationCounter counter;
        eval(s, frame(n));
        EXPECT_EQ(counter.count(), 0) << "at frame " << n;
    }
}

} // namespace
} // namespace tavencam
