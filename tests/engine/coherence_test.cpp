// Frame coherence of the engine's step on plain inputs: a whole frame is the same, bit for
// bit, however the caller reaches it (played in order, jumped to from any distance,
// rewound to, evaluated again, between samples of a motion-blur renderer, or first
// evaluated late), and a time between frames gives the same motion in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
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
/// with the shake amount animated: the caller's view of the item and its settings. Its
/// keyed motion is not a number before `finite_from` seconds.
struct CutWalk {
    ParamSample base;
    double finite_from = -std::numeric_limits<double>::infinity();

    static void keyed_at(void *context, double t, KeyedMotion &k) {
        const auto *walk = static_cast<const CutWalk *>(context);
        const double cut = t >= 3.0 ? 2.0 : 0.0;
        k.pos[0] = 1.4 * t + 0.8 * std::sin(0.7 * t) + cut;
        k.pos[1] = 1.6 + 0.05 * std::sin(3.0 * t);
        k.pos[2] = 0.8 * std::sin(0.4 * t);
        k.rot[0] = 0.6 * std::sin(0.5 * t);
        k.rot[1] = 0.1 * std::sin(0.9 * t);
        k.rot[2] = 0.05 * std::sin(1.3 * t);
        for (int i = 0; i < 3; ++i) k.wpos[i] = k.pos[i];
        if (walk != nullptr && t < walk->finite_from)
            k.pos[0] = k.wpos[0] = std::numeric_limits<double>::quiet_NaN();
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
    /// One evaluation at t, in a scene whose first frame is `first_frame`. The walk is read
    /// through the callbacks the replay reads it with, as a host reads its channels: one
    /// function of time, computed when it is called. Called by name, its sines could be
    /// computed by the compiler for a time it knows (the first pass of a loop from a
    /// constant frame), rounded exactly, where a C library's sin may differ in the last
    /// bits for arguments this large (mingw-w64's by several units): the played frame would
    /// then get other inputs than the replay of the same frame.
    FinalMotion eval(MotionState &state, double t, int first_frame = 0) const {
        StepInputs in{};
        in.time = t;
        in.frames_per_second = kFps;
        in.first_frame = first_frame;
        source.keyed_at(source.context, t, in.keyed);
        source.sample_at(source.context, t, in.sample);
        in.replay = &source;
        return evaluate_step(settings, state, in);
    }
    MotionState fresh_state() const {
        MotionState s{};
        init_motion_state(s);
        return s;
    }
    /// The evaluation of t on a state that has evaluated nothing else.
    FinalMotion fresh(double t, int first_frame = 0) const {
        MotionState s = fresh_state();
        return eval(s, t, first_frame);
    }
    /// Every frame from `first` to `last` played in order, first evaluated at `first`.
    std::vector<FinalMotion> played(int first = 0, int last = kFrames, int first_frame = 0) const {
        MotionState s = fresh_state();
        std::vector<FinalMotion> out;
        for (int n = first; n <= last; ++n) out.push_back(eval(s, frame(n), first_frame));
        return out;
    }
    static void expect_same(const FinalMotion &got, const FinalMotion &want, const char *how,
                            double n) {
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

/// A random order of times, in frames, over the frames `first` to `last`: the shapes a
/// host's evaluations take. Plays, jumps both ways, repeats, a motion-blur renderer's
/// samples on both sides of a frame (before or after the frame itself), and single times
/// between frames.
std::vector<double> random_frames(std::mt19937 &rng, int first, int last, std::size_t count) {
    const auto any = [&] { return first + static_cast<int>(rng() % (last - first + 1)); };
    std::vector<double> out;
    int n = any();
    while (out.size() < count) {
        switch (rng() % 9) {
        case 0:
            n = any();
            break;
        case 1:
            n += 2 + static_cast<int>(rng() % 60);
            break;
        case 2:
            n -= 1 + static_cast<int>(rng() % 80);
            break;
        case 3:
            break; // the same frame again
        case 4:    // a renderer's samples, in the order it takes them
            out.insert(out.end(), {n - 0.25, n + 0.0, n + 0.25});
            break;
        case 5:
            out.insert(out.end(), {n + 0.0, n - 0.25, n + 0.25, n + 0.5});
            break;
        case 6:
            out.push_back(n + (1 + static_cast<int>(rng() % 999)) / 1000.0);
            break;
        default:
            n += 1;
            break;
        }
        n = std::clamp(n, first, last);
        out.push_back(n);
    }
    return out;
}

/// The time of frame x, whole or not: whole frames at n / fps, as the host computes them.
double time_of(double x) {
    return x == std::floor(x) ? frame(static_cast<int>(x)) : x / kFps;
}

// The property on the engine's own inputs: whatever was evaluated before, between frames
// or on them, a whole frame is the frame played from the origin, and a time between
// frames is what a state that has evaluated nothing else gives for it.
TEST_F(EngineCoherence, WholeFramesArePlayedAndTimesBetweenThemAreTheSameInAnyOrder) {
    const std::vector<FinalMotion> ref = played();
    std::map<std::uint64_t, FinalMotion> between;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        MotionState s = fresh_state();
        for (double x : random_frames(rng, 0, kFrames, 200)) {
            const FinalMotion got = eval(s, time_of(x));
            if (x == std::floor(x)) {
                expect_same(got, ref[static_cast<std::size_t>(x)], "whole frame", x);
            } else {
                const std::uint64_t key = std::bit_cast<std::uint64_t>(x);
                auto found = between.find(key);
                if (found == between.end()) found = between.emplace(key, fresh(time_of(x))).first;
                expect_same(got, found->second, "between frames", x);
            }
            if (HasFatalFailure()) return;
        }
    }
}

// Between frames the motion runs from one whole frame into the next: just after frame n it
// is frame n's, just before frame n + 1 it is that frame's, within a small part of the
// motion of one frame.
TEST_F(EngineCoherence, BetweenFramesTheMotionRunsFromOneFrameIntoTheNext) {
    const std::vector<FinalMotion> ref = played();
    const auto distance = [](const FinalMotion &a, const FinalMotion &b) {
        double d = 0.0;
        for (int i = 0; i < 3; ++i)
            d = std::max({d, std::fabs(a.pos[i] - b.pos[i]), std::fabs(a.rot[i] - b.rot[i])});
        return d;
    };
    MotionState s = fresh_state();
    double seam = 0.0, step = 0.0;
    for (int n = 0; n < kFrames; ++n) {
        eval(s, frame(n));
        if (n >= 88 && n <= 90) continue; // the cut is keyed between frames 89 and 90
        const double eps = 1e-4;
        // The run's first frame records no offsets for the rate limits to hold on to, so
        // the limits take hold from zero on its first step, as frame 1 does.
        if (n > 0) seam = std::max(seam, distance(eval(s, (n + eps) / kFps), ref[n]));
        seam = std::max(seam, distance(eval(s, (n + 1 - eps) / kFps), ref[n + 1]));
        step = std::max(step, distance(ref[n], ref[n + 1]));
    }
    EXPECT_LT(seam, 1e-3 * step);
}

// No distance is too far: a first evaluation, a scrub forward and a rewind over 4001 to
// 200000 frames each give the played frame and go on from it as playback does.
TEST_F(EngineCoherence, JumpsOfAnyLengthGiveThePlayedFrame) {
    const int distances[] = {4001, 6000, 50000, 200000};
    constexpr int kScrubFrom = 200;
    std::map<int, FinalMotion> want;
    for (int d : distances)
        for (int n : {d, d + 1, kScrubFrom + d, kScrubFrom + d + 1}) want[n] = {};
    {
        MotionState s = fresh_state();
        const int last = want.rbegin()->first;
        for (int n = 0; n <= last; ++n) {
            const FinalMotion out = eval(s, frame(n));
            auto found = want.find(n);
            if (found != want.end()) found->second = out;
        }
    }
    for (int d : distances) {
        MotionState first = fresh_state();
        expect_same(eval(first, frame(d)), want[d], "first evaluation", d);
        expect_same(eval(first, frame(d + 1)), want[d + 1], "after a first evaluation", d + 1);

        MotionState scrub = fresh_state();
        for (int n = 0; n <= kScrubFrom; ++n) eval(scrub, frame(n));
        const int to = kScrubFrom + d;
        expect_same(eval(scrub, frame(to)), want[to], "scrub forward", to);
        expect_same(eval(scrub, frame(to + 1)), want[to + 1], "after a scrub", to + 1);

        expect_same(eval(scrub, frame(d)), want[d], "rewind", d);
        expect_same(eval(scrub, frame(d + 1)), want[d + 1], "after a rewind", d + 1);
        if (HasFatalFailure()) return;
    }
}

// A scene whose frames start at -48 starts its runs there: its playback, random orders
// and render-farm chunks agree, bit for bit, on every frame of it.
TEST_F(EngineCoherence, ASceneStartingBeforeZeroIsCoherentFromItsFirstFrame) {
    constexpr int kFirst = -48, kLast = 300;
    const std::vector<FinalMotion> ref = played(kFirst, kLast, kFirst);
    const auto at = [&](double x) { return ref[static_cast<std::size_t>(x - kFirst)]; };
    for (int chunk : {-20, 1, 100, 200}) {
        MotionState s = fresh_state();
        for (int n = chunk; n <= kLast; ++n)
            expect_same(eval(s, frame(n), kFirst), at(n), "chunk", n);
        if (HasFatalFailure()) return;
    }
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        MotionState s = fresh_state();
        eval(s, frame(150), kFirst); // first evaluated late, then visiting negative frames
        for (double x : random_frames(rng, kFirst, kLast, 150)) {
            const FinalMotion got = eval(s, time_of(x), kFirst);
            if (x == std::floor(x))
                expect_same(got, at(x), "random order", x);
            else
                expect_same(got, fresh(time_of(x), kFirst), "between frames", x);
            if (HasFatalFailure()) return;
        }
    }
    // The origin matters: the same frame in a scene that starts at 0 is another one.
    const FinalMotion from_zero = fresh(frame(100), 0);
    EXPECT_NE(from_zero.rot[0], at(100).rot[0]);
}

// A scene numbered from late in a day of timecode (23:00:00 at 30 fps) starts its runs at
// its own first frame rather than 0, so a chunk replays its range only, and agrees with
// playback from there.
TEST_F(EngineCoherence, ASceneNumberedFarAfterZeroStartsAtItsFirstFrame) {
    constexpr int kFirst = 2484000, kLast = kFirst + 120;
    const std::vector<FinalMotion> ref = played(kFirst, kLast, kFirst);
    MotionState s = fresh_state();
    for (int n = kFirst + 60; n <= kLast; ++n)
        expect_same(eval(s, frame(n), kFirst), ref[static_cast<std::size_t>(n - kFirst)], "chunk",
                    n);
    EXPECT_EQ(s.start_time, frame(kFirst));
    EXPECT_EQ(s.step_count, kLast - kFirst + 1);
}

// A keyed motion that is not a number from the origin to frame 5 starts the run at frame
// 6, in playback and in a chunk alike.
TEST_F(EngineCoherence, ARunStartsAtTheFirstFrameWithAFiniteKeyedMotion) {
    walk.finite_from = frame(6) - 1e-9;
    const std::vector<FinalMotion> ref = played();
    for (int chunk : {3, 6, 7, 100}) {
        MotionState s = fresh_state();
        for (int n = chunk; n <= 140; ++n)
            if (n >= 6) expect_same(eval(s, frame(n)), ref[n], "chunk", n);
        expect_same(eval(s, frame(50)), ref[50], "rewind", 50);
        EXPECT_EQ(s.start_time, frame(6));
        if (HasFatalFailure()) return;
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

TEST_F(EngineCoherence, PlaybackJumpsRewindsAndTimesBetweenFramesAllocateNothing) {
    if (!test::AllocationCounter::available()) GTEST_SKIP() << "allocator owned by the sanitizer";
    MotionState s = fresh_state();
    eval(s, frame(0));
    for (double x : {1.0, 2.0, 2.25, 2.75, 3.0, 2.5, 90.0, 91.0, 400.0, 5.0, 5.0, 4.5, 6.0, 300.0,
                     0.0, 399.0, 12000.5, 12001.0}) {
        test::AllocationCounter counter;
        eval(s, time_of(x));
        EXPECT_EQ(counter.count(), 0) << "at frame " << x;
    }
}

} // namespace
} // namespace tavencam
